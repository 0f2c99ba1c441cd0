// The converter that turns the pixel maps into BMP and ICO files. A map that is the wrong shape
// must stop the build with a message naming the place, never produce a shifted picture.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// One run of the converter. The tests expect exit code 0 for success and 1 for a refused map, and
// search errors, its raw standard error output, for the message.
struct ArtcResult {
    int exitCode;
    QByteArray errors;
};

// GoogleTest builds a new fixture for each test, so each has its own temporary directory, removed
// with m_dir, and files of the same name in two tests do not meet.
class Artc : public ::testing::Test {
protected:
    // Returns the full path for use as a converter argument. An existing file of that name is
    // replaced, which lets a loop reuse one name, and the file is closed on return, so the
    // converter reads complete contents.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Runs the converter as a process of its own and gives it 10 seconds to finish.
    ArtcResult artc(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral(ARTC_PATH), args);
        EXPECT_TRUE(process.waitForFinished(10000));
        return {process.exitCode(), process.readAllStandardError()};
    }

    QString out(const QString& name) const { return m_dir.filePath(name); }

    // A map of `frames` frames, each `size` rows of `row`.
    static QByteArray map(int frames, int size, const QByteArray& row,
                          const QByteArray& legend = "legend . 2\nlegend y 11\n")
    {
        QByteArray text = "# test\n" + legend;
        for (int f = 0; f < frames; ++f) {
            text += "frame " + QByteArray::number(f) + "\n";
            for (int y = 0; y < size; ++y)
                text += row + "\n";
        }
        return text;
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(Artc, WritesASheetOfThreeFrames)
{
    const QString in = write(QStringLiteral("ok.txt"), map(3, 32, QByteArray(31, '.') + "y"));
    const ArtcResult run = artc({QStringLiteral("bmp"), out(QStringLiteral("ok.bmp")), QStringLiteral("3"), in});
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    QFile bmp(out(QStringLiteral("ok.bmp")));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray bytes = bmp.readAll();
    // The headers take 14 + 40 + 64 = 118 bytes. Three frames of 32 rows make 96 rows, each 32
    // pixels at 4 bits, or 16 bytes: 1654 bytes in all.
    ASSERT_EQ(bytes.size(), 118 + 96 * 16);
    // Last pixel of a row is the low nibble of its 16th byte: yellow; the rest green.
    EXPECT_EQ(static_cast<unsigned char>(bytes[118 + 15]), 0x2Bu);
    EXPECT_EQ(static_cast<unsigned char>(bytes[118]), 0x22u);
}

TEST_F(Artc, RejectsMisshapenMaps)
{
    const QByteArray row(32, '.');
    // Each map breaks one rule, so its message can be tied to that rule. Three frames suit the bmp
    // run, which is told to expect 3, but are one short for strip.
    const struct {
        const char* what;
        QByteArray text;
        const char* mode;
        const char* message;
    } cases[] = {
        {"a row too short", map(3, 32, QByteArray(31, '.')), "bmp", ":5: row is 31 characters wide"},
        {"a frame too short", map(3, 31, row), "bmp", "rows, not 32"},
        {"a character not in the legend", map(3, 32, QByteArray(31, '.') + "q"), "bmp", "'q' is not in the legend"},
        {"too few frames", map(2, 32, row), "bmp", "has 2 frames, not 3"},
        {"too few reel cells", map(3, 32, row), "strip", "has 3 frames, not 4"},
        {"transparency in a bitmap", map(3, 32, row, "legend . transparent\n"), "bmp", "no transparency"},
        {"a bad colour index", map(3, 32, row, "legend . 16\n"), "bmp", "colour index must be 0..15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString in = write(QStringLiteral("bad.txt"), c.text);
        const QString mode = QString::fromLatin1(c.mode);
        // Only bmp takes a frame count, ahead of the input path; strip gets none and still has to
        // insist on 4 frames.
        const QStringList args = mode == QLatin1String("bmp")
            ? QStringList{mode, out(QStringLiteral("bad.bmp")), QStringLiteral("3"), in}
            : QStringList{mode, out(QStringLiteral("bad.bmp")), in};
        const ArtcResult run = artc(args);
        // Both the exact code and the message are checked, so a run that fails for some other
        // reason does not pass as a refusal.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.constData();
    }
}

TEST_F(Artc, IconNeedsA32AndA16PixelMap)
{
    const QString large = write(QStringLiteral("large.txt"), map(1, 32, QByteArray(32, '.'), "legend . transparent\n"));
    const QString small = write(QStringLiteral("small.txt"), map(1, 16, QByteArray(16, '.'), "legend . transparent\n"));
    EXPECT_EQ(artc({QStringLiteral("ico"), out(QStringLiteral("ok.ico")), large, small}).exitCode, 0);
    // A 6-byte header and two 16-byte entries make 38; the 32-pixel image adds 40 + 64 + 512 + 128
    // = 744 and the 16-pixel one 40 + 64 + 128 + 64 = 296, together 1078.
    EXPECT_EQ(QFile(out(QStringLiteral("ok.ico"))).size(), 1078);
    // Swapped: the 16-pixel map is read where 32 pixels are expected.
    const ArtcResult swapped = artc({QStringLiteral("ico"), out(QStringLiteral("bad.ico")), small, large});
    EXPECT_EQ(swapped.exitCode, 1);
    EXPECT_TRUE(swapped.errors.contains("not 32")) << swapped.errors.constData();
}

}  // namespace
