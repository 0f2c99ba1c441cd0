#include "art/Pictures.h"

#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

namespace {

QImage imageAt(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The windows' icons as Qt's own ICO reader gives them: both images, each at its own size, the
// mask turned into transparency round the mascot, so that a title bar or task bar shows the
// mascot with no square behind it.
TEST(Icon, QtsReaderGivesBothImagesWithTheirMasks)
{
    initPictures();
    for (const char* path : {Pictures::mainIcon, Pictures::aboutIcon}) {
        SCOPED_TRACE(path);
        const QIcon icon(QString::fromLatin1(path));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
        for (const int size : {32, 16}) {
            const QImage image = imageAt(icon, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
            EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        }
        // The small image is drawn for its size, not the large one shrunk.
        EXPECT_NE(imageAt(icon, 16), imageAt(icon, 32).scaled(16, 16)) << "16";
    }
}

}  // namespace
