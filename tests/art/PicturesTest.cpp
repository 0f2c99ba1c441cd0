#include "art/Pictures.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The standard 16-colour palette, index order, as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> kStandardPalette{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr int kBlack = 0;
constexpr int kGreen = 2;
constexpr int kYellow = 11;

QByteArray resourceBytes(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::uint32_t le16(const QByteArray& b, int at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}

std::uint32_t le32(const QByteArray& b, int at) { return le16(b, at) | le16(b, at + 2) << 16; }

// A BITMAPINFOHEADER, its palette and its 4-bit pixels, wherever they sit in a file.
struct Dib {
    QByteArray bytes;
    int header = 0;  // offset of the BITMAPINFOHEADER
    int pixels = 0;  // offset of the bottom row of colour indices
    int width = 0;
    int height = 0;  // rows of colour (an icon's header counts the mask too; this does not)

    int rowBytes() const { return (width * 4 + 31) / 32 * 4; }

    // Colour index at (x, y), y counted from the top as the game reads a picture.
    int index(int x, int y) const
    {
        const auto byte = static_cast<std::uint8_t>(bytes[pixels + (height - 1 - y) * rowBytes() + x / 2]);
        return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }

    std::vector<int> area(int left, int top, int w, int h) const
    {
        std::vector<int> out;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x)
                out.push_back(index(x, y));
        return out;
    }

    void expectStandardHeaderAndPalette(int headerHeight) const
    {
        EXPECT_EQ(le32(bytes, header), 40u);
        EXPECT_EQ(le32(bytes, header + 4), static_cast<std::uint32_t>(width));
        EXPECT_EQ(le32(bytes, header + 8), static_cast<std::uint32_t>(headerHeight));  // positive: bottom-up
        EXPECT_EQ(le16(bytes, header + 12), 1u);  // planes
        EXPECT_EQ(le16(bytes, header + 14), 4u);  // bits per pixel
        EXPECT_EQ(le32(bytes, header + 16), 0u);  // BI_RGB
        const std::uint32_t used = le32(bytes, header + 32);
        EXPECT_TRUE(used == 0 || used == 16) << used;
        for (int i = 0; i < 16; ++i) {
            const int at = header + 40 + 4 * i;
            const std::uint32_t rgb = static_cast<std::uint8_t>(bytes[at + 2]) << 16
                | static_cast<std::uint8_t>(bytes[at + 1]) << 8 | static_cast<std::uint8_t>(bytes[at]);
            EXPECT_EQ(rgb, kStandardPalette[static_cast<std::size_t>(i)]) << "palette entry " << i;
            EXPECT_EQ(bytes[at + 3], 0) << "palette entry " << i;
        }
    }
};

struct BitmapCase {
    const char* path;
    int height;
    int frames;
    int background;
};

void PrintTo(const BitmapCase& c, std::ostream* os) { *os << c.path; }

// The reel strip: four cells and the copy of the first; the five mascot sheets: three frames each.
const BitmapCase kBitmaps[] = {
    {Pictures::reelStrip, 160, 5, kBlack},  {Pictures::watchSheet, 96, 3, kGreen},
    {Pictures::idleSheet, 96, 3, kGreen},   {Pictures::sulkSheet, 96, 3, kGreen},
    {Pictures::danceSheetA, 96, 3, kGreen}, {Pictures::danceSheetB, 96, 3, kGreen},
};

Dib bitmapDib(const QByteArray& bytes)
{
    return {bytes, 14, static_cast<int>(le32(bytes, 10)), static_cast<int>(le32(bytes, 18)),
            static_cast<int>(le32(bytes, 22))};
}

class Bitmap : public ::testing::TestWithParam<BitmapCase> {
protected:
    void SetUp() override
    {
        bytes = resourceBytes(GetParam().path);
        ASSERT_FALSE(bytes.isEmpty()) << GetParam().path << " is not among the built-in pictures";
        dib = bitmapDib(bytes);
    }
    QByteArray bytes;
    Dib dib;
};

TEST_P(Bitmap, IsAnUncompressed16ColourBitmapInTheStandardPalette)
{
    const int height = GetParam().height;
    const int expectedSize = 14 + 40 + 64 + 16 * height;  // 32 pixels at 4 bits: 16 bytes a row
    EXPECT_EQ(bytes.size(), expectedSize);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(bytes, 2), static_cast<std::uint32_t>(expectedSize));
    EXPECT_EQ(le32(bytes, 10), 14u + 40u + 64u);
    EXPECT_EQ(dib.width, 32);
    EXPECT_EQ(dib.height, height);
    dib.expectStandardHeaderAndPalette(height);
}

// Row 31 and column 31 of a sheet frame never reach the mascot box, so they stay green. A reel
// cell's first and last rows meet the neighbouring symbols on the strip: kept black, no symbol
// runs into the next one while the reel slides.
TEST_P(Bitmap, EveryFrameSitsOnItsBackground)
{
    const int bg = GetParam().background;
    const bool reel = bg == kBlack;
    for (int f = 0; f < GetParam().frames; ++f) {
        const int top = f * 32;
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(dib.index(i, top + 31), bg) << "frame " << f << " bottom row, x " << i;
            if (reel) {
                EXPECT_EQ(dib.index(i, top), bg) << "frame " << f << " top row, x " << i;
            } else {
                EXPECT_EQ(dib.index(31, top + i), bg) << "frame " << f << " column 31, y " << i;
            }
        }
        for (const auto& [x, y] : {std::pair{0, 0}, {30, 0}, {0, 30}, {30, 30}})
            EXPECT_EQ(dib.index(x, top + y), bg) << "frame " << f << " corner " << x << "," << y;
    }
}

TEST_P(Bitmap, EveryFrameShowsTheYellowMascotAndDiffersFromTheOthers)
{
    // Compare what is shown: a reel's whole cell, a sheet's top-left 31x31.
    const int shown = GetParam().background == kGreen ? 31 : 32;
    const int distinct = GetParam().background == kGreen ? 3 : 4;  // not the strip's wrap copy
    std::vector<std::vector<int>> frames;
    for (int f = 0; f < distinct; ++f) {
        frames.push_back(dib.area(0, f * 32, shown, shown));
        int yellow = 0;
        for (const int index : frames.back())
            yellow += index == kYellow;
        EXPECT_GT(yellow, 150) << "frame " << f << " has hardly any of the mascot in it";
    }
    for (int a = 0; a < distinct; ++a)
        for (int b = a + 1; b < distinct; ++b)
            EXPECT_NE(frames[static_cast<std::size_t>(a)], frames[static_cast<std::size_t>(b)])
                << "frames " << a << " and " << b << " are the same picture";
}

TEST_P(Bitmap, QtDecodesItAtItsSizeWithTheBackgroundColour)
{
    const QImage image(QString::fromLatin1(GetParam().path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, GetParam().height));
    const QRgb bg = 0xFF000000u | kStandardPalette[static_cast<std::size_t>(GetParam().background)];
    EXPECT_EQ(image.pixel(0, 0), bg);
    EXPECT_EQ(image.pixel(31, GetParam().height - 1), bg);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Bitmap, ::testing::ValuesIn(kBitmaps), [](const auto& info) {
    std::string name = QString::fromLatin1(info.param.path).mid(6).toStdString();
    return name.substr(0, name.find('.'));
});

// Offsets 0 and 128 must show the same symbol, so a reel slides off the sunglasses straight
// back onto the standing mascot.
TEST(ReelStrip, LastCellRepeatsTheFirstSoTheReelWraps)
{
    const Dib dib = bitmapDib(resourceBytes(Pictures::reelStrip));
    ASSERT_EQ(dib.height, 160);
    EXPECT_EQ(dib.area(0, 128, 32, 32), dib.area(0, 0, 32, 32));
}

struct IconImage {
    int size;
    int bytes;
    int offset;
};

constexpr IconImage kIconImages[2] = {{32, 744, 38}, {16, 296, 38 + 744}};

struct IconCase {
    const char* path;
};

void PrintTo(const IconCase& c, std::ostream* os) { *os << c.path; }

class Icon : public ::testing::TestWithParam<IconCase> {
protected:
    void SetUp() override
    {
        bytes = resourceBytes(GetParam().path);
        ASSERT_EQ(bytes.size(), 1078) << GetParam().path;
    }

    Dib image(const IconImage& image) const
    {
        return {bytes, image.offset, image.offset + 40 + 64, image.size, image.size};
    }

    // Mask bit of (x, y), y from the top: 1 where the background shows through.
    int maskBit(const IconImage& image, int x, int y) const
    {
        const int rowBytes = (image.size + 31) / 32 * 4;
        const int mask = image.offset + 40 + 64 + image.size * image.size / 2;
        const auto byte = static_cast<std::uint8_t>(bytes[mask + (image.size - 1 - y) * rowBytes + x / 8]);
        return byte >> (7 - x % 8) & 1;
    }

    QByteArray bytes;
};

TEST_P(Icon, DirectoryListsThe32And16PixelImagesIn16Colours)
{
    EXPECT_EQ(le16(bytes, 0), 0u);
    EXPECT_EQ(le16(bytes, 2), 1u);  // an icon, not a cursor
    EXPECT_EQ(le16(bytes, 4), 2u);
    for (int i = 0; i < 2; ++i) {
        const int entry = 6 + 16 * i;
        const IconImage& expected = kIconImages[i];
        SCOPED_TRACE("image " + std::to_string(expected.size));
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[entry]), expected.size);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[entry + 1]), expected.size);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[entry + 2]), 16);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[entry + 3]), 0);
        EXPECT_EQ(le16(bytes, entry + 4), 1u);
        EXPECT_EQ(le16(bytes, entry + 6), 4u);
        EXPECT_EQ(le32(bytes, entry + 8), static_cast<std::uint32_t>(expected.bytes));
        EXPECT_EQ(le32(bytes, entry + 12), static_cast<std::uint32_t>(expected.offset));
        // The header counts colour and mask rows together.
        image(expected).expectStandardHeaderAndPalette(2 * expected.size);
    }
}

TEST_P(Icon, BackgroundIsTransparentAndTheMiddleIsDrawn)
{
    for (const IconImage& img : kIconImages) {
        SCOPED_TRACE("image " + std::to_string(img.size));
        const Dib dib = image(img);
        const int last = img.size - 1;
        for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(maskBit(img, x, y), 1) << "corner " << x << "," << y;
        EXPECT_EQ(maskBit(img, img.size / 2, img.size / 2), 0);
        // Windows draws a masked pixel as screen XOR colour: it has to be black to vanish.
        for (int y = 0; y < img.size; ++y) {
            for (int x = 0; x < img.size; ++x) {
                if (maskBit(img, x, y) == 1) {
                    ASSERT_EQ(dib.index(x, y), kBlack) << "transparent pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST_P(Icon, QtOffersBothSizesWithATransparentCorner)
{
    const QIcon icon(QString::fromLatin1(GetParam().path));
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    for (const int size : {32, 16}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, Icon, ::testing::Values(IconCase{Pictures::mainIcon}, IconCase{Pictures::aboutIcon}),
                         [](const auto& info) {
                             return info.param.path == Pictures::mainIcon ? std::string("MainIcon")
                                                                          : std::string("AboutIcon");
                         });

TEST(Icons, TheAboutDialogsIconIsNotTheMainIcon)
{
    const QByteArray main = resourceBytes(Pictures::mainIcon);
    const QByteArray about = resourceBytes(Pictures::aboutIcon);
    // Compare each image's colours, so a copy with other headers would not pass either.
    for (const IconImage& img : kIconImages)
        EXPECT_NE(main.mid(img.offset + 104, img.size * img.size / 2),
                  about.mid(img.offset + 104, img.size * img.size / 2))
            << "image " << img.size;
}

// This executable links poteart like the program does; everything must be reachable without
// any file beside the executable.
TEST(Pictures, EveryPathIsBuiltIn)
{
    initPictures();  // a second call, after main's, must do no harm
    for (const char* path : Pictures::all) {
        QFile file(QString::fromLatin1(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        EXPECT_GT(file.size(), 0) << path;
    }
}

}  // namespace
