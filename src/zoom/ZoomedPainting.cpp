#include "zoom/ZoomedPainting.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

constexpr const char* kOwnSquares = "poteslotPaintsItsOwnSquares";

}  // namespace

TZoomedPainting& TZoomedPainting::instance()
{
    static TZoomedPainting painting;
    return painting;
}

void TZoomedPainting::setZoom(int factor)
{
    if (factor == m_factor)
        return;
    if (m_factor == 1)
        qApp->installEventFilter(this);
    m_factor = factor;
    if (factor == 1)
        qApp->removeEventFilter(this);
}

void TZoomedPainting::paintsItsOwnSquares(QWidget* widget) { widget->setProperty(kOwnSquares, true); }

bool TZoomedPainting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || m_rendering || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->property(kOwnSquares).toBool())
        return false;
    const QRegion region = static_cast<QPaintEvent*>(event)->region();
    const QRect bounds = region.boundingRect();
    if (bounds.isEmpty())
        return false;

    // The painter on the window's backing store first: the 1x picture is painted while it is
    // open, into an image of its own.
    QPainter painter(widget);
    // What lies beneath a widget that does not cover its whole area shows through it: the picture
    // is of the whole window there, so its pixels come out as at 1x, edge for edge.
    QWidget* window = widget->window();
    const QPoint offset = widget->mapTo(window, QPoint(0, 0));
    // The display's own pixel ratio, the one the window has at 1x.
    const qreal ratio = widget->devicePixelRatioF() / m_factor;
    QImage picture(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Qt is inside this widget's paint event: the picture's own paint events for it are nested,
    // and would be refused as a recursive repaint.
    const bool inPaint = widget->testAttribute(Qt::WA_WState_InPaintEvent);
    widget->setAttribute(Qt::WA_WState_InPaintEvent, false);
    m_rendering = true;
    window->render(&picture, QPoint(), region.translated(offset),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_rendering = false;
    widget->setAttribute(Qt::WA_WState_InPaintEvent, inPaint);

    painter.setClipRegion(region);
    painter.drawImage(bounds.topLeft(), picture);  // nearest neighbour: each pixel an n x n square
    return true;
}
