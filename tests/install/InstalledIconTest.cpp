// The installed hicolor icons against the main icon they are made from: every size must be one of
// the icon's own images with each pixel grown into a whole square block, colours and
// transparency untouched, because smoothing would blur the 16-colour pixel art.

#include "art/Pictures.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

struct IconSize {
    int size;
    int source;  // which of the icon's images it must come from
};

void PrintTo(const IconSize& s, std::ostream* os) { *os << s.size << "px"; }

// 48 is not a whole multiple of 32, so it is the 16-pixel image three times over.
constexpr IconSize kSizes[] = {{16, 16}, {32, 32}, {48, 16}, {64, 32}, {128, 32}, {256, 32}};

std::map<int, QImage> iconImagesBySide()
{
    initPictures();
    std::map<int, QImage> images;
    QImageReader reader(QString::fromLatin1(Pictures::mainIcon));
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QImage image = reader.read();
        if (!image.isNull())
            images[image.width()] = image.convertToFormat(QImage::Format_ARGB32);
    }
    return images;
}

// Two pixels look the same when both are fully transparent, whatever colour a file stores behind
// a zero alpha, or when colour and alpha agree.
bool samePixel(QRgb a, QRgb b) { return qAlpha(a) == qAlpha(b) && (qAlpha(a) == 0 || a == b); }

class InstalledIcon : public testing::TestWithParam<IconSize> {};

TEST_P(InstalledIcon, IsItsSourceImageGrownInWholePixelBlocks)
{
    const IconSize s = GetParam();
    const auto images = iconImagesBySide();
    ASSERT_TRUE(images.count(s.source)) << "the main icon has no " << s.source << "px image";
    const QImage& source = images.at(s.source);

    // The comparison below only proves that transparency survives if the source has some.
    bool sourceHasTransparency = false;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            sourceHasTransparency = sourceHasTransparency || qAlpha(source.pixel(x, y)) == 0;
    ASSERT_TRUE(sourceHasTransparency);

    const QString path = QStringLiteral(ICON_ROOT "/%1x%1/apps/" APP_ID ".png").arg(s.size);
    QImage installed(path);
    ASSERT_FALSE(installed.isNull()) << "cannot read " << path.toStdString();
    ASSERT_EQ(installed.width(), s.size);
    ASSERT_EQ(installed.height(), s.size);
    ASSERT_TRUE(installed.hasAlphaChannel());
    installed = installed.convertToFormat(QImage::Format_ARGB32);

    const int factor = s.size / s.source;
    int wrong = 0;
    for (int y = 0; y < s.size; ++y) {
        for (int x = 0; x < s.size; ++x) {
            const QRgb want = source.pixel(x / factor, y / factor);
            const QRgb got = installed.pixel(x, y);
            if (!samePixel(want, got) && wrong++ == 0) {
                ADD_FAILURE() << "first wrong pixel at (" << x << ", " << y << "): #" << std::hex << got
                              << " where the source has #" << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels that are not a block copy of the " << s.source << "px image";
}

INSTANTIATE_TEST_SUITE_P(Hicolor, InstalledIcon, testing::ValuesIn(kSizes),
                         [](const testing::TestParamInfo<IconSize>& info) {
                             return "Size" + std::to_string(info.param.size);
                         });

}  // namespace
