/*
 * Draws three reels into a design-size image and shows it enlarged. Each tickReels call moves the
 * positions, copies strip rows into the surface and asks for repaints; paintEvent later copies the
 * dirty parts of that surface to the widget. The surface is the only link between the two, so a
 * repaint shows the latest tick.
 */
#include "BaselineReels.h"

#include "art/Pictures.h"
#include "platform/Fonts.h"

#include <QLayout>
#include <QMenuBar>

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kWidth = 166;
constexpr int kHeight = 81;
constexpr int kCell = 32;
constexpr int kStripLoop = 128;
constexpr int kFullSpeed = 8;
constexpr QPoint kReelWindows[3] = {QPoint(10, 10), QPoint(46, 10), QPoint(82, 10)};
}  // namespace

BaselineReels::BaselineReels(int zoom, QWidget* parent) : QWidget(parent), m_zoom(std::max(1, zoom))
{
    initPictures();
    // tickReels copies raw four-byte pixels, so the strip and the surface must share this format.
    m_strip = QImage(QString::fromLatin1(Pictures::reelStrip)).convertToFormat(QImage::Format_RGB32);
    m_surface = QImage(kWidth, kHeight, QImage::Format_RGB32);
    m_surface.fill(QColor(0, 128, 0));
    setFixedSize(kWidth * m_zoom, kHeight * m_zoom);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("BL-UI"));
}

void BaselineReels::tickReels()
{
    for (int i = 0; i < 3; ++i) {
        m_pos[i] -= kFullSpeed;
        // Positions run from 128 down to 8: from 8 the step gives 0, which wraps to 128 at once.
        // The copy can therefore start at row 128 and needs a strip of at least 160 rows.
        if (m_pos[i] <= 0)
            m_pos[i] += kStripLoop;
        const qsizetype rowBytes = qsizetype(kCell) * 4;
        uchar* out = m_surface.bits() + qsizetype(kReelWindows[i].y()) * m_surface.bytesPerLine()
            + qsizetype(kReelWindows[i].x()) * 4;
        const uchar* in = m_strip.constBits() + qsizetype(m_pos[i]) * m_strip.bytesPerLine();
        for (int row = 0; row < kCell; ++row)
            std::memcpy(out + row * m_surface.bytesPerLine(), in + row * m_strip.bytesPerLine(), std::size_t(rowBytes));
        update(QRect(kReelWindows[i] * m_zoom, QSize(kCell, kCell) * m_zoom));
    }
}

void BaselineReels::paintEvent(QPaintEvent* event)
{
    // Rectangle by rectangle: a spin tick dirties three reels, and one copy of their bounding box
    // is large enough for Qt to split it over its thread pool and then wait for the pool, a sleep
    // and a wake-up on every tick.
    const int n = m_zoom;
    QPainter painter(this);
    for (const QRect& r : event->region()) {
        // At zoom 2 the second reel's dirty rectangle, 64 square at (92, 20), becomes 32 square at
        // (46, 10) in the surface.
        const QRect from(r.topLeft() / n, QSize((r.width() + n - 1) / n, (r.height() + n - 1) / n));
        painter.drawImage(QRect(from.topLeft() * n, from.size() * n), m_surface, from);
    }
}

BaselineWindow::BaselineWindow(int zoom, QWidget* parent) : QMainWindow(parent), m_reels(new BaselineReels(zoom, this))
{
    setWindowTitle(QStringLiteral("BL-UI"));
    setFont(interfaceFont(15 * std::max(1, zoom)));
    setCentralWidget(m_reels);
    menuBar()->addAction(QString::fromUtf8("終了"));
    menuBar()->addAction(QString::fromUtf8("説明"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}
