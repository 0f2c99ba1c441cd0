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
    const QImage strip = QImage(QString::fromLatin1(Pictures::reelStrip)).convertToFormat(QImage::Format_RGB32);
    m_strip = strip.scaled(strip.size() * m_zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_surface = QImage(kWidth * m_zoom, kHeight * m_zoom, QImage::Format_RGB32);
    m_surface.setDevicePixelRatio(m_zoom);
    m_surface.fill(QColor(0, 128, 0));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("BL-UI"));
}

void BaselineReels::tickReels()
{
    for (int i = 0; i < 3; ++i) {
        m_pos[i] -= kFullSpeed;
        if (m_pos[i] <= 0)
            m_pos[i] += kStripLoop;
        const int n = m_zoom;
        const qsizetype rowBytes = qsizetype(kCell) * n * 4;
        uchar* out = m_surface.bits() + qsizetype(kReelWindows[i].y() * n) * m_surface.bytesPerLine()
            + qsizetype(kReelWindows[i].x() * n) * 4;
        const uchar* in = m_strip.constBits() + qsizetype(m_pos[i] * n) * m_strip.bytesPerLine();
        for (int row = 0; row < kCell * n; ++row)
            std::memcpy(out + row * m_surface.bytesPerLine(), in + row * m_strip.bytesPerLine(), std::size_t(rowBytes));
        update(QRect(kReelWindows[i], QSize(kCell, kCell)));
    }
}

void BaselineReels::paintEvent(QPaintEvent* event)
{
    // Rectangle by rectangle: a spin tick dirties three 32x32 reels, and one copy of
    // their bounding box is large enough for Qt to split it over its thread pool and then
    // wait for the pool, a sleep and a wake-up on every tick.
    // In bands of 32 device rows, as the main window's zoomed copy: Qt hands a copy of more
    // than about 96 rows to its thread pool and waits for it.
    constexpr int kBandRows = 32;
    const int n = m_zoom;
    QPainter painter(this);
    for (const QRect& r : event->region()) {
        const QRect from(r.topLeft() * n, r.size() * n);
        for (int top = 0; top < from.height(); top += kBandRows) {
            const QRect band(from.x(), from.y() + top, from.width(), std::min(kBandRows, from.height() - top));
            painter.drawImage(QRectF(QPointF(r.topLeft()) + QPointF(0, qreal(top) / n), QSizeF(band.size()) / n),
                              m_surface, band);
        }
    }
}

BaselineWindow::BaselineWindow(int zoom, QWidget* parent) : QMainWindow(parent), m_reels(new BaselineReels(zoom, this))
{
    setWindowTitle(QStringLiteral("BL-UI"));
    setFont(interfaceFont(15));
    setCentralWidget(m_reels);
    menuBar()->addAction(QString::fromUtf8("終了"));
    menuBar()->addAction(QString::fromUtf8("説明"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}
