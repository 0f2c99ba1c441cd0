#include "zoom/ZoomSetting.h"

#include "zoom/ZoomRange.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <cstdio>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The INI form on every desktop, so the file is one the player can read and mend by hand.
constexpr char kFolder[] = "PoteSlot";
constexpr char kFile[] = "PoteSlot.ini";
constexpr char kGroup[] = "[General]";
constexpr char kZoomKey[] = "zoom";
// Far more than the setting ever takes: anything larger is no file of ours.
constexpr qint64 kLargestFile = 64 * 1024;

// The home folder: HOME when it is an absolute path, otherwise the account's own.
QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return home;
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    const QString accountHome = QFile::decodeName(found->pw_dir);
    return QDir::isAbsolutePath(accountHome) ? accountHome : QString();
}

// The setting's value when the text is this setting's file: blank lines, comments, the one group
// and the zoom key, nothing else (an empty file is one too, with no value). nullopt otherwise.
std::optional<QByteArray> zoomIn(const QByteArray& text)
{
    QByteArray value;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || line == kGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != kZoomKey)
            return std::nullopt;
        value = line.mid(equals + 1).trimmed();
    }
    return value;
}

// The file's text, when it is a readable plain file of a sensible size (through a link too).
std::optional<QByteArray> readSettings(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kLargestFile)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(kLargestFile + 1);
}

bool refuse(const QString& why)
{
    static bool said = false;
    if (!said) {
        said = true;
        std::fprintf(stderr, "poteslot: the zoom is not remembered: %s\n", why.toLocal8Bit().constData());
    }
    return false;
}

}  // namespace

QString zoomSettingsFile()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config)) {
        const QString home = homeFolder();
        if (home.isEmpty())
            return {};
        config = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(config + QLatin1Char('/') + QLatin1String(kFolder) + QLatin1Char('/')
                           + QLatin1String(kFile));
}

std::optional<int> storedZoom()
{
    const QString path = zoomSettingsFile();
    const std::optional<QByteArray> text = path.isEmpty() ? std::nullopt : readSettings(path);
    const std::optional<QByteArray> value = text ? zoomIn(*text) : std::nullopt;
    if (!value)
        return std::nullopt;
    bool isNumber = false;
    const int factor = value->toInt(&isNumber);
    if (!isNumber || !isZoomInRange(factor))
        return std::nullopt;
    return factor;
}

bool storeZoom(int factor)
{
    const QString path = zoomSettingsFile();
    if (path.isEmpty())
        return refuse(QStringLiteral("there is no home folder to keep it in (HOME is not set, nor is one in the "
                                     "password database)"));

    // Write where the file really is: through a link the player made to a file of theirs, say.
    QString target = path;
    struct stat link {};
    if (::lstat(QFile::encodeName(path).constData(), &link) == 0) {
        if (S_ISLNK(link.st_mode)) {
            target = QFileInfo(path).canonicalFilePath();
            if (target.isEmpty())
                return refuse(path + QStringLiteral(" is a link to nothing, and nothing is made for it"));
        }
        const std::optional<QByteArray> text = readSettings(target);
        if (!text || !zoomIn(*text))
            return refuse(path + QStringLiteral(" is not this game's settings file, and is left as it is"));
    } else if (!QDir().mkpath(QFileInfo(path).path())) {
        return refuse(QStringLiteral("cannot make the folder ") + QFileInfo(path).path());
    }

    // A whole new file in place of the old at once: a full disk or a crash never leaves half a file.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return refuse(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString());
    file.write(QByteArray(kGroup) + '\n' + kZoomKey + '=' + QByteArray::number(factor) + '\n');
    if (!file.commit())
        return refuse(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString());
    return true;
}
