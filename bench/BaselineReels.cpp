#include "BaselineReels.h"

#include "art/Pictures.h"
#include "platform/Fonts.h"

#include <QLayout>
#include <QMenuBar>

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr int kWidth = 166;
constexpr int kHeight = 81;
constexpr int kCell = 32;
constexpr int kStripLoop = 128;
constexpr int kFullSpeed = 8;
constexpr QPoint kReelWindows[3] = {QPoint(10, 10), QPoint(46, 10), QPoint(82, 10)};
}  // namespace

BaselineReels::BaselineReels(QWidget* parent) : QWidget(parent)
{
    initPictures();
    m_strip = QImage(QString::fromLatin1(Pictures::reelStrip)).convertToFormat(QImage::Format_RGB32);
    m_surface = QImage(kWidth, kHeight, QImage::Format_RGB32);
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
        QPainter painter(&m_surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(kReelWindows[i], m_strip, QRect(0, m_pos[i], kCell, kCell));
        painter.end();
        update(QRect(kReelWindows[i], QSize(kCell, kCell)));
    }
}

void BaselineReels::paintEvent(QPaintEvent* event)
{
    // Rectangle by rectangle: a spin tick dirties three 32x32 reels, and one copy of
    // their bounding box is large enough for Qt to split it over its thread pool and then
    // wait for the pool, a sleep and a wake-up on every tick.
    QPainter painter(this);
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), m_surface, r);
}

BaselineWindow::BaselineWindow(QWidget* parent) : QMainWindow(parent), m_reels(new BaselineReels(this))
{
    setWindowTitle(QStringLiteral("BL-UI"));
    setFont(interfaceFont(15));
    setCentralWidget(m_reels);
    menuBar()->addAction(QString::fromUtf8("終了"));
    menuBar()->addAction(QString::fromUtf8("説明"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}
