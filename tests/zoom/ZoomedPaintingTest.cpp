#include "zoom/ZoomedPainting.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace {

// A small picture whose every pixel is its own colour.
QImage numbered()
{
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(20 * x, 30 * y, 7 * (x + y)));
    return picture;
}

constexpr QRgb kBackground = 0xff123456;

struct Target {
    std::string name;
    int n;  // the target's pixel ratio
    // Paints with painter onto a fresh target filled with kBackground; the target's pixels.
    std::function<QImage(int n, const std::function<void(QPainter&)>&)> paint;
};

QImage ontoImage(QImage::Format format, int n, const std::function<void(QPainter&)>& draw)
{
    QImage image(40, 30, format);
    image.fill(kBackground);
    image.setDevicePixelRatio(n);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage ontoPixmap(int n, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(40, 30);
    pixmap.fill(QColor::fromRgb(kBackground));
    pixmap.setDevicePixelRatio(n);
    QPainter painter(&pixmap);
    draw(painter);
    painter.end();
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class DrawInSquares : public ::testing::TestWithParam<Target> {};

// Onto pixels in memory (written straight) and onto anything else (through the painter), at
// every ratio, under a painter moved off the corner: each pixel of the part asked for becomes an
// n x n square where the painter's point lies, and nothing around it changes.
TEST_P(DrawInSquares, EachPixelBecomesASquareWhereThePainterPutsItAndNothingElseChanges)
{
    const Target& target = GetParam();
    const int n = target.n;
    const QImage picture = numbered();
    const QRect from(2, 1, 4, 3);
    const QPoint to(3, 2);
    const QPoint moved(1, 2);
    const QImage shown = target.paint(n, [&](QPainter& painter) {
        painter.translate(moved);
        TZoomedPainting::drawInSquares(painter, to, picture, from);
    });
    const QRect drawn(QPoint((to + moved) * n), from.size() * n);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb expected = drawn.contains(x, y)
                ? picture.pixel(from.x() + (x - drawn.x()) / n, from.y() + (y - drawn.y()) / n)
                : kBackground;
            ASSERT_EQ(shown.pixel(x, y), expected) << target.name << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, DrawInSquares,
    ::testing::Values(
        Target{"RGB32 image 1x", 1, [](int n, auto draw) { return ontoImage(QImage::Format_RGB32, n, draw); }},
        Target{"RGB32 image 2x", 2, [](int n, auto draw) { return ontoImage(QImage::Format_RGB32, n, draw); }},
        Target{"premultiplied image 3x", 3,
               [](int n, auto draw) { return ontoImage(QImage::Format_ARGB32_Premultiplied, n, draw); }},
        Target{"RGB32 image 4x", 4, [](int n, auto draw) { return ontoImage(QImage::Format_RGB32, n, draw); }},
        Target{"RGB32 image 5x", 5, [](int n, auto draw) { return ontoImage(QImage::Format_RGB32, n, draw); }},
        // Pixels of another format go through the painter.
        Target{"RGB888 image 2x", 2, [](int n, auto draw) { return ontoImage(QImage::Format_RGB888, n, draw); }},
        // A pixmap is written as the image it holds, where it holds one.
        Target{"pixmap 1x", 1, ontoPixmap}, Target{"pixmap 3x", 3, ontoPixmap}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Where the painter does not map the picture's pixels onto whole squares of its own, the part
// goes through the painter, scaled as the painter asks.
TEST(DrawInSquaresElsewhere, APainterScaledByAHalfDrawsThePartScaledAsItAsks)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(kBackground);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.scale(1.5, 1.5);
    TZoomedPainting::drawInSquares(painter, QPoint(0, 0), numbered(), QRect(0, 0, 4, 4));
    painter.end();
    // 4 pixels, at 1.5 x 2 screen pixels each: 12 wide, the first square 3 wide.
    EXPECT_EQ(image.pixel(2, 2), numbered().pixel(0, 0));
    EXPECT_EQ(image.pixel(11, 11), numbered().pixel(3, 3));
    EXPECT_EQ(image.pixel(12, 12), kBackground);
}

TEST(DrawInSquaresElsewhere, APainterClippedKeepsItsClip)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(kBackground);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 2, 4));  // the left half of the part
    TZoomedPainting::drawInSquares(painter, QPoint(0, 0), numbered(), QRect(0, 0, 4, 4));
    painter.end();
    EXPECT_EQ(image.pixel(3, 7), numbered().pixel(1, 3));
    EXPECT_EQ(image.pixel(4, 0), kBackground);
    EXPECT_EQ(image.pixel(7, 7), kBackground);
}

}  // namespace
