#include "controls/PixelScale.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr char kScaleProperty[] = "pixelScale";

// One row of the picture, each pixel n times over. The n copies are spelled out, as the compiler
// leaves a loop over them rolled.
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

// Where the painter draws onto 32-bit pixels in memory (Qt's own picture of a window, or an image)
// with a whole number of them for each of its own, and nothing of its own to apply (a clip, an
// opacity, a blend): the rows under `size` of those pixels at `to`, and that number. None where
// it draws otherwise, or where the rectangle does not lie whole on the pixels being painted.
std::optional<std::pair<Rows, int>> rowsUnder(QPainter& painter, QPoint to, QSize size)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return std::nullopt;
    if (painter.hasClipping() || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    auto* pixels = static_cast<QImage*>(engine->paintDevice());
    // Shared, it would be copied on the first write, away from under the painter.
    if (!pixels->isDetached()
        || (pixels->format() != QImage::Format_RGB32 && pixels->format() != QImage::Format_ARGB32_Premultiplied))
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    const int ratio = static_cast<int>(std::lround(transform.m11()));
    if (transform.type() > QTransform::TxScale || ratio < 1 || transform.m11() != ratio || transform.m22() != ratio)
        return std::nullopt;
    const QPointF at = transform.map(QPointF(to));
    const QPoint corner(qRound(at.x()), qRound(at.y()));
    const QRect target(corner, size * ratio);
    if (QPointF(corner) != at || !pixels->rect().contains(target))
        return std::nullopt;
    // The part of the window being painted, cut to a widget's shape: written past, a rounded
    // button would show its corners.
    const QRegion painted = engine->systemClip();
    if (!painted.isEmpty() && !(painted.intersected(target) == QRegion(target)))
        return std::nullopt;
    const qsizetype stride = pixels->bytesPerLine();
    return std::pair{Rows{pixels->bits() + corner.y() * stride + corner.x() * qsizetype(sizeof(QRgb)), stride}, ratio};
}

}  // namespace

int pixelScale(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    const int scale = window ? window->property(kScaleProperty).toInt() : 0;
    return std::max(scale, 1);
}

void setPixelScale(QWidget* window, int scale) { window->setProperty(kScaleProperty, std::max(scale, 1)); }

QRegion scaledRegion(const QRegion& region, int n)
{
    if (n == 1)
        return region;
    QRegion scaled;
    for (const QRect& r : region)
        scaled += QRect(r.topLeft() * n, r.size() * n);
    return scaled;
}

void drawInSquares(QPainter& painter, QPoint to, const QImage& picture, const QRect& from, int n)
{
    const bool plain = picture.format() == QImage::Format_RGB32 && picture.rect().contains(from) && n >= 1;
    const auto direct = plain ? rowsUnder(painter, to, from.size() * n) : std::nullopt;
    if (!direct) {
        // The painter scales without smoothing: each pixel still comes out as a square.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(to, from.size() * n), picture, from);
        painter.restore();
        return;
    }
    const auto [out, ratio] = *direct;
    const int square = n * ratio;
    const std::size_t rowBytes = static_cast<std::size_t>(from.width() * square) * sizeof(QRgb);
    for (int y = 0; y < from.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(from.y() + y)) + from.x();
        uchar* first = out.first + y * square * out.stride;
        widenRow(in, reinterpret_cast<QRgb*>(first), from.width(), square);
        for (int i = 1; i < square; ++i)
            std::memcpy(first + i * out.stride, first, rowBytes);
    }
}
