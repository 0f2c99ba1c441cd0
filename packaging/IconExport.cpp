// poteicons: writes the main icon as the PNG sizes a desktop's icon theme asks for.
//   poteicons <output folder> <icon name> <size>...
// writes <output folder>/<size>x<size>/apps/<icon name>.png for each size.
//
// The icon is 16-colour pixel art, so every size is made from one of the icon's own images by a
// whole-number factor, each source pixel becoming a square block: no smoothing, no new colours,
// and the transparent pixels stay transparent.

#include "art/Pictures.h"

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<QImage> readIconImages(const char* path)
{
    std::vector<QImage> images;
    QImageReader reader(QString::fromLatin1(path));
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull() && image.width() == image.height())
            images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    return images;
}

// The largest image whose side divides the wanted size, so that the factor is a whole number and
// as small as it can be (48 comes from the 16x16 image, 64 from the 32x32 one).
const QImage* sourceFor(const std::vector<QImage>& images, int size)
{
    const QImage* best = nullptr;
    for (const QImage& image : images) {
        if (size % image.width() == 0 && (!best || image.width() > best->width()))
            best = &image;
    }
    return best;
}

QImage enlarge(const QImage& source, int factor)
{
    QImage out(source.width() * factor, source.height() * factor, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y / factor));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = in[x / factor];
    }
    return out;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: poteicons <output folder> <icon name> <size>...\n");
        return 2;
    }
    initPictures();
    const std::vector<QImage> images = readIconImages(Pictures::mainIcon);
    if (images.empty()) {
        std::fprintf(stderr, "poteicons: cannot decode %s\n", Pictures::mainIcon);
        return 1;
    }

    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString fileName = QString::fromLocal8Bit(argv[2]) + QStringLiteral(".png");
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        const QImage* source
            = (*end == '\0' && size > 0 && size <= 1024) ? sourceFor(images, static_cast<int>(size)) : nullptr;
        if (!source) {
            std::fprintf(stderr, "poteicons: no icon image scales to %s by a whole number\n", argv[i]);
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!root.mkpath(folder)) {
            std::fprintf(stderr, "poteicons: cannot make %s\n", qPrintable(root.filePath(folder)));
            return 1;
        }
        const QString path = root.filePath(folder + QLatin1Char('/') + fileName);
        if (!enlarge(*source, static_cast<int>(size) / source->width()).save(path, "PNG")) {
            std::fprintf(stderr, "poteicons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
