#include "zoom/ZoomSetting.h"
#include "zoom/Zoom.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built here from the environment instead of asking zoomSettingsFile(), so a wrong path in the
// tested code shows as a failure. The tests remove and rewrite this file; with XDG_CONFIG_HOME
// empty it would lie under the working directory.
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
    // The bytes must reach the file before its time is set: a buffered write done on closing would
    // stamp it with the current time again.
    file.flush();
    // QSettings rereads a file only when its time or size changed, and within one second a
    // rewrite of the same length looks unchanged; a real start reads it afresh anyway.
    static int rewrites = 0;
    // The first file is dated 10 seconds back, the second 20 and so on, so rewrites in quick
    // succession do not share a time.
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
    // No case yields a whole number from 1 to 4 under the key zoom: a word, three numbers out of
    // range, a fraction, an empty value, a comma, which QSettings reads as a list, and a misspelt
    // key. The last is binary and contains zero bytes, so its length of 11 is given; without it
    // the text would end after two bytes.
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
    // The file holds a valid 3, so an empty answer can only come from the failed read.
    EXPECT_EQ(storedZoom(), std::nullopt);
    QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ZoomSetting, PlayersChoiceSurvivesARestart)
{
    // choose() both applies the zoom and stores it, while setFactor() only applies it: that is why
    // the 3 is still in the file after the factor drops to 1.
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
    // A refused value is reported by the result, yet start() still sets a zoom, here the stored 3.
    EXPECT_FALSE(TZoom::instance().start(7)) << "7 is no zoom";
    EXPECT_EQ(TZoom::instance().factor(), 3) << "the remembered zoom is used instead";
}

TEST_F(ZoomSetting, KeysStopAtTheEndsAndWriteOnlyChanges)
{
    TZoom& zoom = TZoom::instance();
    zoom.zoomOut();
    EXPECT_EQ(zoom.factor(), 1);
    EXPECT_FALSE(QFileInfo::exists(settingsFile())) << "no change, nothing chosen";
    // Three steps lead from 1 to 4; the other two must leave it there.
    for (int i = 0; i < 5; ++i)
        zoom.zoomIn();
    EXPECT_EQ(zoom.factor(), 4);
    EXPECT_EQ(storedZoom(), 4);
    // Reset counts as a choice: it stores 1 and does not remove the setting.
    zoom.reset();
    EXPECT_EQ(zoom.factor(), 1);
    EXPECT_EQ(storedZoom(), 1);
}

// Files the game did not write, where its own would be: never written over, and a link that leads
// nowhere gets no target. A link to a file of the game's own is written through, and stays a link.
TEST_F(ZoomSetting, NeverWritesOverAFileItDidNotWriteNorMakesALinksTarget)
{
    const QByteArray passwd = "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n";
    // Its zoom=2 would be valid by itself; the extra key is what sets this file apart from the
    // game's own.
    const QByteArray otherIni = "[General]\nzoom=2\ntheme=dark\n";
    const QByteArray ours = "[General]\nzoom=3\n";
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const struct {
        const char* what;
        bool link;  // the settings file is a link to `target`, or `target`'s text is in the file itself
        const char* target;  // empty: a link to nothing
        QByteArray contents;
        bool written;
    } cases[] = {
        {"a link to a copy of a system file", true, "passwd", passwd, false},
        {"a link to another program's settings", true, "other.ini", otherIni, false},
        {"a link to nothing", true, "", {}, false},
        {"a link to a folder", true, "folder", {}, false},
        {"a system file's text in the file itself", false, "passwd", passwd, false},
        {"another program's settings in the file itself", false, "other.ini", otherIni, false},
        {"a link to the game's own settings", true, "mine.ini", ours, true},
        {"the game's own settings", false, "mine.ini", ours, true},
        {"an empty file", false, "empty.ini", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a link takes away the link and not its target, so the target is removed
        // separately below; some names come up in more than one case.
        QFile::remove(settingsFile());
        QDir().mkpath(QFileInfo(settingsFile()).path());
        // An empty name stands for a path that no case creates, so finding it later would mean
        // storeZoom() had followed the dangling link and made the file.
        const QString target = *c.target ? elsewhere.filePath(QString::fromLatin1(c.target))
                                         : elsewhere.filePath(QStringLiteral("never-made"));
        QFile::remove(target);
        if (std::string(c.target) == "folder") {
            QDir().mkpath(target);
        } else if (*c.target) {
            QFile file(c.link ? target : settingsFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        if (c.link) {
            ASSERT_TRUE(QFile::link(target, settingsFile()));
        }

        EXPECT_EQ(storeZoom(2), c.written);
        const QString holds = c.link ? target : settingsFile();
        if (c.written) {
            QFile file(holds);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("[General]\nzoom=2\n"));
            EXPECT_EQ(storedZoom(), 2);
        } else if (*c.target && std::string(c.target) != "folder") {
            QFile file(holds);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.contents) << "written over";
        }
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("never-made")))) << "a link's target made";
        // Saving by renaming a new file into place would turn the link into a plain file; this
        // catches it.
        EXPECT_EQ(QFileInfo(settingsFile()).isSymLink(), c.link);
        if (!c.written) {
            EXPECT_EQ(storedZoom(), std::nullopt) << "not read as a choice of the player's";
        }
    }
}

// An editor may save the file with UTF-8's byte-order mark: the setting is read past it, and the
// file stays the game's own to write.
TEST_F(ZoomSetting, ReadsPastAByteOrderMark)
{
    writeSettings("\xEF\xBB\xBF[General]\nzoom=3\n");
    EXPECT_EQ(storedZoom(), 3);
    EXPECT_TRUE(storeZoom(2));
    EXPECT_EQ(readSettings(), QByteArray("[General]\nzoom=2\n"));
}

// Reading follows a link, but only to a plain file: a pipe (or a device) would never end, and a
// file written in its place would replace it.
TEST_F(ZoomSetting, ALinkToAPipeReadsAsNothingChosenAndIsLeftAlone)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString pipe = elsewhere.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QDir().mkpath(QFileInfo(settingsFile()).path());
    ASSERT_TRUE(QFile::link(pipe, settingsFile()));
    // Opening a pipe for reading blocks while nothing has it open for writing, so a reader that
    // did not check the file type first would hang here.
    EXPECT_EQ(storedZoom(), std::nullopt);
    EXPECT_FALSE(storeZoom(2));
    EXPECT_FALSE(QFileInfo(pipe).isFile()) << "the pipe was replaced by a file";
}

// Puts an environment variable back as it was when the test ends.
struct KeptVariable {
    // The name is kept as a pointer, so it must outlive the object; string literals do. wasSet is
    // needed because qgetenv() gives an empty array both for an unset variable and for an empty
    // one.
    explicit KeptVariable(const char* name) : name(name), was(qgetenv(name)), wasSet(qEnvironmentVariableIsSet(name)) {}
    ~KeptVariable()
    {
        if (wasSet)
            qputenv(name, was);
        else
            qunsetenv(name);
    }
    const char* name;
    QByteArray was;
    bool wasSet;
};

// The XDG rules: a relative XDG_CONFIG_HOME is ignored, and without a usable HOME the account's
// own home from the password database is the one.
TEST(ZoomSettingsFile, FollowsTheXdgRules)
{
    const KeptVariable config("XDG_CONFIG_HOME");
    const KeptVariable home("HOME");
    // Looked up by user id, so the answer does not depend on HOME. The record belongs to the C
    // library and a later lookup may overwrite it, hence the copy of the folder name below.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const QString accountHome = QFile::decodeName(account->pw_dir);
    const QString tail = QStringLiteral("/PoteSlot/PoteSlot.ini");
    const struct {
        const char* config;  // null: not set
        const char* home;
        QString file;
    } cases[] = {
        {"/srv/config", "/home/player", QStringLiteral("/srv/config") + tail},
        {nullptr, "/home/player", QStringLiteral("/home/player/.config") + tail},
        {"", "/home/player", QStringLiteral("/home/player/.config") + tail},
        {"relative/config", "/home/player", QStringLiteral("/home/player/.config") + tail},
        {"./config", "/home/player", QStringLiteral("/home/player/.config") + tail},
        {nullptr, nullptr, accountHome + QStringLiteral("/.config") + tail},
        {nullptr, "", accountHome + QStringLiteral("/.config") + tail},
        {"relative", "relative-home", accountHome + QStringLiteral("/.config") + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.config ? c.config : "(unset)")
                     + " HOME=" + (c.home ? c.home : "(unset)"));
        if (c.config)
            qputenv("XDG_CONFIG_HOME", c.config);
        else
            qunsetenv("XDG_CONFIG_HOME");
        if (c.home)
            qputenv("HOME", c.home);
        else
            qunsetenv("HOME");
        // The expected path is cleaned too: an account home of / would otherwise give
        // //.config/PoteSlot/PoteSlot.ini.
        EXPECT_EQ(zoomSettingsFile().toStdString(), QDir::cleanPath(c.file).toStdString());
    }
}

// A home is never made, even with the rights to make it (as root); a configuration folder the user
// named is, with what leads to it, and is the user's alone as the XDG rules have it.
TEST(ZoomSettingsFile, MakesNoHomeButTheNamedConfigurationFolder)
{
    const KeptVariable config("XDG_CONFIG_HOME");
    const KeptVariable home("HOME");
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString missingHome = scratch.filePath(QStringLiteral("missing/home"));
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(missingHome));
    EXPECT_FALSE(storeZoom(2));
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("missing"))));

    const QString madeConfig = scratch.filePath(QStringLiteral("named/config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(madeConfig));
    EXPECT_TRUE(storeZoom(2));
    EXPECT_EQ(storedZoom(), 2);
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(madeConfig).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u) << "a configuration folder is its user's alone";
}

}  // namespace
