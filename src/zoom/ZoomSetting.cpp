#include "zoom/ZoomSetting.h"

#include "zoom/ZoomRange.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
std::optional<QByteArray> zoomIn(QByteArray text)
{
    // An editor may begin the file with UTF-8's byte-order mark.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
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

// The system's reason in English, as the line it goes into is: the player's language would mix
// two languages in one line.
QString systemReason(int error)
{
    const char* reason = ::strerrordesc_np(error);
    return reason != nullptr ? QString::fromUtf8(reason) : QStringLiteral("error %1").arg(error);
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

// Makes the setting's folder and whatever leads to it, but never a home: a configuration folder
// under a home that is not there stays unmade, even where the rights would allow it (as root).
// One the user named in XDG_CONFIG_HOME is made as the XDG rules have it, the user's alone. The
// reason it could not be made, or nothing.
QString makeFolderFor(const QString& file)
{
    const QString folder = QFileInfo(file).path();
    if (!QDir::isAbsolutePath(qEnvironmentVariable("XDG_CONFIG_HOME"))) {
        const QString home = QFileInfo(QFileInfo(folder).path()).path();
        if (!QFileInfo(home).isDir())
            return QStringLiteral("the home folder ") + home + QStringLiteral(" is not there");
    }
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at) && at != QFileInfo(at).path(); at = QFileInfo(at).path())
        missing.prepend(at);
    for (const QString& made : missing) {
        const mode_t mode = made == folder ? 0777 : 0700;
        if (::mkdir(QFile::encodeName(made).constData(), mode) != 0 && errno != EEXIST)
            return QStringLiteral("cannot make the folder ") + made + QStringLiteral(": ") + systemReason(errno);
    }
    return {};
}

// Writes the whole text to a new file beside `target` and only then puts it in the old one's
// place, so that a full disk, a failing device or a crash leaves the old file as it was. Every
// step is checked, the reason for the first one that fails is returned, and the new file is then
// removed. QSaveFile does the same but tells why in Qt's words in the player's language only,
// where the line it goes into is English.
QString replaceWhole(const QString& target, const QByteArray& text)
{
    const QByteArray path = QFile::encodeName(target);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = path + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return systemReason(errno);
    }
    if (fd < 0)
        return systemReason(EEXIST);
    const auto fail = [&](int error, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.constData());
        return systemReason(error);
    };
    // The player's own rights on the old file carry over; a file system that keeps none (FAT) is
    // no reason to keep the old zoom.
    struct stat old {};
    if (::stat(path.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + done, static_cast<size_t>(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC, true);
        done += n;
    }
    // On the disk before it replaces the old: some file systems say only here that it did not fit.
    // One that cannot sync a file says so and is no failure.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail(errno, true);
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno, false);
    if (::rename(temporary.constData(), path.constData()) != 0)
        return fail(errno, false);
    return {};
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
    } else if (const QString why = makeFolderFor(path); !why.isEmpty()) {
        return refuse(why);
    }
    const QByteArray text = QByteArray(kGroup) + '\n' + kZoomKey + '=' + QByteArray::number(factor) + '\n';
    if (const QString why = replaceWhole(target, text); !why.isEmpty())
        return refuse(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + why);
    return true;
}
