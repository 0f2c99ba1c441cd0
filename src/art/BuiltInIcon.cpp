#include "art/BuiltInIcon.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cstdint>
#include <optional>

namespace {

constexpr int kDirectoryBytes = 6;
constexpr int kEntryBytes = 16;
constexpr int kInfoHeaderBytes = 40;
constexpr int kPaletteBytes = 16 * 4;

// Little-endian reads that fail, rather than run past the end, on a short file.
std::optional<std::uint32_t> le16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}

std::optional<std::uint32_t> le32(const QByteArray& b, qsizetype at)
{
    const auto low = le16(b, at);
    const auto high = le16(b, at + 2);
    if (!low || !high)
        return std::nullopt;
    return *low | *high << 16;
}

// The image at `at`: a BITMAPINFOHEADER of twice the icon's height (colour rows, then mask
// rows), 16 palette entries, 4-bit colour rows and 1-bit mask rows, both bottom to top, each
// row padded to four bytes; a mask bit of 1 lets the background show through.
QImage iconImage(const QByteArray& bytes, qsizetype at, int size)
{
    const auto headerBytes = le32(bytes, at);
    const auto width = le32(bytes, at + 4);
    const auto height = le32(bytes, at + 8);
    const auto bitsPerPixel = le16(bytes, at + 14);
    const auto compression = le32(bytes, at + 16);
    if (!headerBytes || *headerBytes != kInfoHeaderBytes || width != std::uint32_t(size)
        || height != std::uint32_t(2 * size) || bitsPerPixel != 4u || compression != 0u)
        return {};
    const qsizetype palette = at + kInfoHeaderBytes;
    const qsizetype colourRowBytes = (size * 4 + 31) / 32 * 4;
    const qsizetype maskRowBytes = (size + 31) / 32 * 4;
    const qsizetype colours = palette + kPaletteBytes;
    const qsizetype mask = colours + colourRowBytes * size;
    if (mask + maskRowBytes * size > bytes.size())
        return {};

    const auto byte = [&](qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); };
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        const qsizetype colourRow = colours + (size - 1 - y) * colourRowBytes;
        const qsizetype maskRow = mask + (size - 1 - y) * maskRowBytes;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            if (byte(maskRow + x / 8) >> (7 - x % 8) & 1) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            const int index = x % 2 == 0 ? byte(colourRow + x / 2) >> 4 : byte(colourRow + x / 2) & 0x0F;
            const qsizetype entry = palette + index * 4;  // blue, green, red, unused
            line[x] = qRgb(byte(entry + 2), byte(entry + 1), byte(entry));
        }
    }
    return image;
}

}  // namespace

QIcon builtInIcon(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto reserved = le16(bytes, 0);
    const auto type = le16(bytes, 2);
    const auto count = le16(bytes, 4);
    if (reserved != 0u || type != 1u || count.value_or(0) == 0)
        return {};

    QIcon icon;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const qsizetype entry = kDirectoryBytes + qsizetype(i) * kEntryBytes;
        const auto at = le32(bytes, entry + 12);  // the entry's last field: none, and no entry
        if (!at)
            return {};
        const int size = static_cast<std::uint8_t>(bytes[entry]);
        const QImage image = iconImage(bytes, qsizetype(*at), size);
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
