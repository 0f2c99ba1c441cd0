#include "art/BuiltInIcon.h"
#include "art/Pictures.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

QByteArray resourceBytes(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage imageAt(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

class BuiltInIconTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initPictures(); }

    // The icon read back from a file holding the bytes given.
    QIcon fromBytes(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("icon.ico"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        return builtInIcon(path.toLocal8Bit().constData());
    }

    QTemporaryDir m_dir;
};

// Qt's own ICO reader is the reference: the player must see the same icon either way.
TEST_F(BuiltInIconTest, EachIconIsPixelForPixelWhatQtsIconReaderGives)
{
    for (const char* path : {Pictures::mainIcon, Pictures::aboutIcon}) {
        SCOPED_TRACE(path);
        const QIcon ours = builtInIcon(path);
        const QIcon qts(QString::fromLatin1(path));
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
        for (const int size : {32, 16}) {
            const QImage image = imageAt(ours, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            EXPECT_EQ(image, imageAt(qts, size)) << size;
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
            EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        }
    }
}

// Every shortening of a good icon, down to nothing, and each header field the reader relies
// on set wrong: no icon, and no read past the file's end (the sanitized build checks that).
TEST_F(BuiltInIconTest, ABrokenIconFileGivesNoIcon)
{
    const QByteArray good = resourceBytes(Pictures::mainIcon);
    ASSERT_FALSE(fromBytes(good).isNull());
    for (qsizetype length = 0; length < good.size(); ++length)
        ASSERT_TRUE(fromBytes(good.left(length)).isNull()) << "cut to " << length << " bytes";

    const std::function<void(QByteArray&)> breaks[] = {
        [](QByteArray& b) { b[2] = 2; },  // a cursor, not an icon
        [](QByteArray& b) { b[4] = 0; },  // no images
        [](QByteArray& b) { b[4] = 3; },  // a third image the directory does not hold
        [](QByteArray& b) {
            b[6 + 12] = '\xff';
            b[6 + 15] = '\x7f';
        },  // the first image far past the end
        [](QByteArray& b) { b[6] = 24; },  // the directory's size against the image's own
        [](QByteArray& b) { b[38 + 14] = 8; },  // 8 bits a pixel
        [](QByteArray& b) { b[38 + 16] = 1; },  // compressed
        [](QByteArray& b) { b[38 + 8] = 32; },  // no mask rows
    };
    for (std::size_t i = 0; i < std::size(breaks); ++i) {
        QByteArray broken = good;
        breaks[i](broken);
        EXPECT_TRUE(fromBytes(broken).isNull()) << "break " << i;
    }
    EXPECT_TRUE(builtInIcon(":/art/NoSuchIcon.ico").isNull());
}

}  // namespace
