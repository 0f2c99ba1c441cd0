#include "zoom/ZoomedPainting.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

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

void TZoomedPainting::paintsItsOwnSquares(QWidget* widget)
{
    TZoomedPainting& painting = instance();
    painting.m_ownSquares.insert(widget);
    connect(widget, &QObject::destroyed, &painting, [widget] { instance().m_ownSquares.remove(widget); });
}

namespace {

// One row of the picture, each pixel n times over: most of what a zoomed spin tick costs. The n
// copies are spelled out, as the compiler leaves a loop over them rolled.
template <int N> void widenRow(const QRgb* in, QRgb* out, int width)
{
    for (int x = 0; x < width; ++x, out += N) {
        const QRgb pixel = in[x];
        [&]<std::size_t... I>(std::index_sequence<I...>) { ((out[I] = pixel), ...); }(std::make_index_sequence<N>{});
    }
}

void widenRow(const QRgb* in, QRgb* out, int width, int n)
{
    switch (n) {
    case 1: std::memcpy(out, in, static_cast<std::size_t>(width) * sizeof(QRgb)); break;
    case 2: widenRow<2>(in, out, width); break;
    case 3: widenRow<3>(in, out, width); break;
    case 4: widenRow<4>(in, out, width); break;
    default:
        for (int x = 0; x < width; ++x)
            std::fill_n(out + x * n, n, in[x]);
    }
}

// Rows of pixels in memory, first the top left one's.
struct Rows {
    uchar* first = nullptr;
    qsizetype stride = 0;
};

// Where the painter draws onto pixels in memory (Qt's own picture of a window, or an image) at
// exactly n of them for each of the painter's, in a format that holds the picture's pixels as they
// are: the rows under a rectangle of the painter's at `to`, `size` of those pixels large. None
// where it draws otherwise, or where the rectangle does not lie whole on the pixels.
std::optional<Rows> rowsUnder(QPainter& painter, QPoint to, QSize size, int n)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return std::nullopt;
    // A clip of the painter's own, an opacity or a blend are the painter's to apply. (The region
    // being painted is not one: what is written lies inside it.)
    if (painter.hasClipping() || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    auto* pixels = static_cast<QImage*>(engine->paintDevice());
    // Shared, it would be copied on the first write, away from under the painter.
    if (!pixels->isDetached()
        || (pixels->format() != QImage::Format_RGB32 && pixels->format() != QImage::Format_ARGB32_Premultiplied))
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() != n || transform.m22() != n)
        return std::nullopt;
    const QPointF at = transform.map(QPointF(to));
    const QPoint corner(qRound(at.x()), qRound(at.y()));
    if (QPointF(corner) != at || !pixels->rect().contains(QRect(corner, size)))
        return std::nullopt;
    const qsizetype stride = pixels->bytesPerLine();
    return Rows{pixels->bits() + corner.y() * stride + corner.x() * qsizetype(sizeof(QRgb)), stride};
}

// The styles make the pictures they keep for buttons and frames at the application's pixel
// ratio, the largest of its screens', whatever they are drawn on; and they keep one picture for
// every ratio. While a zoomed window's 1x picture is drawn they must make them at 1x, as at 1x:
// else the Go button's face is drawn at n x, then shrunk into the 1x picture. Qt keeps that ratio
// in a private member; an explicit instantiation may name it, the one place C++ waives access.
qreal& applicationRatio();
template <qreal* Ratio> struct ApplicationRatio {
    friend qreal& applicationRatio() { return *Ratio; }
};
template struct ApplicationRatio<&QGuiApplicationPrivate::m_maxDevicePixelRatio>;

// Copies a picture onto the painter at `to`, `rows` of its rows at a time: Qt hands a copy of
// more than about 96 rows of the screen to its thread pool and waits for it, a sleep and a
// wake-up of several threads (and at first their start) for one small copy.
void drawInBands(QPainter& painter, QPointF to, const QImage& picture, int rows)
{
    const qreal ratio = picture.devicePixelRatio();
    for (int top = 0; top < picture.height(); top += rows) {
        const QRect band(0, top, picture.width(), std::min(rows, picture.height() - top));
        painter.drawImage(to + QPointF(0, top / ratio), picture, band);
    }
}

// The most rows of the screen one copy onto a painter covers.
constexpr int kBandRows = 32;

}  // namespace

void TZoomedPainting::drawInSquares(QPainter& painter, QPoint to, const QImage& picture, const QRect& from)
{
    // Asked once: Qt looks a zoomed screen's factor up by name each time.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int n = static_cast<int>(std::lround(ratio / picture.devicePixelRatio()));
    const QSize size = from.size() * n;
    const bool squares = n >= 1 && picture.format() == QImage::Format_RGB32 && picture.rect().contains(from);
    // Straight onto the window's own pixels where the painter draws onto them: no picture made
    // first and copied again, the dearest part of a zoomed tick.
    const std::optional<Rows> direct = squares ? rowsUnder(painter, to, size, n) : std::nullopt;
    if (!direct && (!squares || n == 1)) {
        painter.drawImage(QRectF(to, QSizeF(from.size()) / picture.devicePixelRatio()), picture, from);
        return;
    }
    // Else into a picture of the painter's own ratio, kept from one paint to the next: a spin
    // tick asks for the same three reels every time.
    static QImage enlarged;
    if (!direct && enlarged.size() != size)
        enlarged = QImage(size, QImage::Format_RGB32);
    const Rows out = direct ? *direct : Rows{enlarged.bits(), enlarged.bytesPerLine()};
    const std::size_t rowBytes = static_cast<std::size_t>(size.width()) * sizeof(QRgb);
    for (int y = 0; y < from.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(from.y() + y)) + from.x();
        uchar* first = out.first + y * n * out.stride;
        widenRow(in, reinterpret_cast<QRgb*>(first), from.width(), n);
        for (int i = 1; i < n; ++i)
            std::memcpy(first + i * out.stride, first, rowBytes);
    }
    if (direct)
        return;
    // The picture is copied onto the painter pixel for pixel, in bands: every reel and tick.
    enlarged.setDevicePixelRatio(ratio);
    drawInBands(painter, to, enlarged, kBandRows);
}

bool TZoomedPainting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || m_rendering || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (m_ownSquares.contains(widget))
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
    {
        const QScopedValueRollback oneX(applicationRatio(), ratio);
        window->render(&picture, QPoint(), region.translated(offset),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    m_rendering = false;
    widget->setAttribute(Qt::WA_WState_InPaintEvent, inPaint);

    painter.setClipRegion(region);
    // Nearest neighbour, each pixel an n x n square; in bands of whole picture rows, as a zoomed
    // reel is.
    drawInBands(painter, bounds.topLeft(), picture, std::max(1, kBandRows / m_factor));
    return true;
}
