#include "zoom/ZoomSetting.h"
#include "zoom/Zoom.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString settingsFile()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("PoteSlot/PoteSlot.ini"));
}

void writeSettings(const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.flush();
    // QSettings rereads a file only when its time or size changed, and within one second a
    // rewrite of the same length looks unchanged; a real start reads it afresh anyway.
    static int rewrites = 0;
    file.setFileTime(QDateTime::currentDateTime().addSecs(-10 * ++rewrites), QFileDevice::FileModificationTime);
}

QByteArray readSettings()
{
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ZoomSetting : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(settingsFile()); }
    void TearDown() override
    {
        TZoom::instance().setFactor(1);
        QFile::remove(settingsFile());
    }
};

TEST_F(ZoomSetting, MissingMeansDesignedSizeAndNothingIsWritten)
{
    EXPECT_EQ(storedZoom(), std::nullopt);
    EXPECT_TRUE(TZoom::instance().start(std::nullopt));
    EXPECT_EQ(TZoom::instance().factor(), 1);
    EXPECT_FALSE(QFileInfo::exists(settingsFile())) << "only the player's choice writes the file";
}

TEST_F(ZoomSetting, NonsenseFallsBackToDesignedSizeAndStaysAsItWas)
{
    const QByteArray cases[] = {
        "[General]\nzoom=banana\n", "[General]\nzoom=7\n",   "[General]\nzoom=0\n",
        "[General]\nzoom=-2\n",     "[General]\nzoom=2.5\n", "[General]\nzoom=\n",
        "[General]\nzoom=3, 4\n",   "[General]\nzum=3\n",    QByteArray("\xff\xfe\x00\x01zoom\x00=3", 11),
    };
    for (const QByteArray& contents : cases) {
        writeSettings(contents);
        EXPECT_EQ(storedZoom(), std::nullopt) << contents.constData();
        TZoom::instance().start(std::nullopt);
        EXPECT_EQ(TZoom::instance().factor(), 1) << contents.constData();
        EXPECT_EQ(readSettings(), contents) << "a bad setting is left alone until the player chooses";
    }
}

TEST_F(ZoomSetting, UnreadableFileFallsBackToDesignedSize)
{
    writeSettings("[General]\nzoom=3\n");
    QFile::setPermissions(settingsFile(), QFileDevice::Permissions());
    if (QFile(settingsFile()).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_EQ(storedZoom(), std::nullopt);
    QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ZoomSetting, PlayersChoiceSurvivesARestart)
{
    TZoom::instance().choose(3);
    EXPECT_EQ(TZoom::instance().factor(), 3);
    TZoom::instance().setFactor(1);  // what a new run starts from
    EXPECT_EQ(storedZoom(), 3);
    TZoom::instance().start(std::nullopt);
    EXPECT_EQ(TZoom::instance().factor(), 3);
    EXPECT_TRUE(readSettings().contains("zoom=3")) << readSettings().constData();
}

TEST_F(ZoomSetting, ChoosingMendsANonsenseSetting)
{
    writeSettings("[General]\nzoom=banana\n");
    TZoom::instance().start(std::nullopt);
    TZoom::instance().zoomIn();
    EXPECT_EQ(TZoom::instance().factor(), 2);
    EXPECT_EQ(storedZoom(), 2);
}

TEST_F(ZoomSetting, CommandLineWinsForThisRunAndIsNotRemembered)
{
    writeSettings("[General]\nzoom=3\n");
    EXPECT_TRUE(TZoom::instance().start(2));
    EXPECT_EQ(TZoom::instance().factor(), 2);
    EXPECT_EQ(readSettings(), QByteArray("[General]\nzoom=3\n"));

    TZoom::instance().setFactor(1);
    EXPECT_FALSE(TZoom::instance().start(7)) << "7 is no zoom";
    EXPECT_EQ(TZoom::instance().factor(), 3) << "the remembered zoom is used instead";
}

TEST_F(ZoomSetting, KeysStopAtTheEndsAndWriteOnlyChanges)
{
    TZoom& zoom = TZoom::instance();
    zoom.zoomOut();
    EXPECT_EQ(zoom.factor(), 1);
    EXPECT_FALSE(QFileInfo::exists(settingsFile())) << "no change, nothing chosen";
    for (int i = 0; i < 5; ++i)
        zoom.zoomIn();
    EXPECT_EQ(zoom.factor(), 4);
    EXPECT_EQ(storedZoom(), 4);
    zoom.reset();
    EXPECT_EQ(zoom.factor(), 1);
    EXPECT_EQ(storedZoom(), 1);
}

}  // namespace
