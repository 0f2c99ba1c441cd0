#include "startup/OpenDisplay.h"

#include "ProgramInfo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Where stderr really goes while the display opens, the scratch file that holds it meanwhile,
// and the handler that was in place before.
int g_stderr = -1;
int g_heldFd = -1;
QtMessageHandler g_previous = nullptr;
// Made before the display opens: a signal handler may have to write it.
QByteArray g_outOfFilesLine;

// What Qt says while the display opens, held until it is known whether it opened: then passed on
// as usual, or left unsaid for the one line that says what failed.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::mutex g_heldLock;
std::vector<HeldMessage> g_held;

// What Qt was asked to open, read before it reads (and takes away) its own options: the display
// platforms by name, in the order Qt tries them (none: its default), and the X display.
QStringList g_askedPlatforms;
QString g_askedXDisplay;

QString optionValue(int argc, char* argv[], const char* option)
{
    // Qt takes its options with one dash or two.
    for (int i = 1; i + 1 < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-')
            ++arg;
        if (std::strcmp(arg, option) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

void readWhatIsAsked(int argc, char* argv[])
{
    QString platforms = optionValue(argc, argv, "-platform");
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    g_askedPlatforms.clear();
    for (const QString& platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "name:option=value,…": the name alone.
        const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty())
            g_askedPlatforms << name;
    }
    g_askedXDisplay = optionValue(argc, argv, "-display");
    if (g_askedXDisplay.isEmpty())
        g_askedXDisplay = qEnvironmentVariable("DISPLAY");
}

struct PlatformPlugin {
    QString path;  // canonical
    QStringList keys;
};

// The display platforms this Qt has: the plugins in the platforms folders it looks in, by the
// names their metadata gives. The metadata is read from the files; none of them is loaded.
std::vector<PlatformPlugin> platformsQtHas()
{
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    std::vector<PlatformPlugin> found;
    for (const QString& folder : folders) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
            if (!meta.value(QLatin1String("IID"))
                     .toString()
                     .contains(QLatin1String("QPlatformIntegrationFactoryInterface")))
                continue;
            PlatformPlugin plugin{file.canonicalFilePath(), {}};
            for (const QJsonValue& key :
                 meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
                plugin.keys << key.toString();
            const bool known = std::any_of(found.begin(), found.end(),
                                           [&](const PlatformPlugin& p) { return p.path == plugin.path; });
            if (!plugin.keys.isEmpty() && !known)
                found.push_back(plugin);
        }
    }
    return found;
}

// The platforms Qt tried when it was asked for none: the platform plugins it has loaded.
QStringList platformsLoaded(const std::vector<PlatformPlugin>& has)
{
    QStringList loaded;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* paths) {
            if (info->dlpi_name != nullptr && *info->dlpi_name != '\0')
                static_cast<QStringList*>(paths)->append(QString::fromLocal8Bit(info->dlpi_name));
            return 0;
        },
        &loaded);
    QStringList platforms;
    for (const QString& path : loaded) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        for (const PlatformPlugin& plugin : has) {
            if (plugin.path == canonical && !platforms.contains(plugin.keys.first()))
                platforms << plugin.keys.first();
        }
    }
    return platforms;
}

bool xDisplayOpens(const QString& name)
{
    xcb_connection_t* connection = ::xcb_connect(name.toLocal8Bit().constData(), nullptr);
    const bool opens = ::xcb_connection_has_error(connection) == 0;
    ::xcb_disconnect(connection);
    return opens;
}

bool waylandDisplayOpens(const QString& name)
{
    wl_display* display = ::wl_display_connect(name.toLocal8Bit().constData());
    if (display != nullptr)
        ::wl_display_disconnect(display);
    return display != nullptr;
}

constexpr int kDescriptorsToOpenADisplay = 4;

// Whether fewer than `wanted` descriptors can be opened now: tried, and given back at once.
bool freeDescriptorsBelow(int wanted)
{
    std::vector<int> opened;
    while (static_cast<int>(opened.size()) < wanted) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            break;
        opened.push_back(fd);
    }
    const bool below = static_cast<int>(opened.size()) < wanted;
    for (const int fd : opened)
        ::close(fd);
    return below;
}

// Why Qt could not open a display: for each platform it tried, whether it has it at all, and
// whether the display that platform opens can be reached.
QByteArray whyNoDisplay()
{
    // Out of descriptors, Qt finds no platform at all (it cannot even read their folder) or
    // cannot load the one it found, and nothing else matters. Whether it was, a descriptor
    // asked for now tells.
    const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int lack = spare < 0 ? errno : 0;
    if (spare >= 0)
        ::close(spare);
    if (lack == ENFILE)
        return POTESLOT_PROGRAM ": the system has too many open files to start the program\n";
    if (lack == EMFILE)
        return g_outOfFilesLine;

    const std::vector<PlatformPlugin> has = platformsQtHas();
    QStringList names;
    for (const PlatformPlugin& plugin : has)
        names << plugin.keys;
    const QStringList tried = g_askedPlatforms.isEmpty() ? platformsLoaded(has) : g_askedPlatforms;
    // Qt had platforms but loaded none: short of descriptors, it could not open their files.
    if (tried.isEmpty() && !has.empty() && freeDescriptorsBelow(kDescriptorsToOpenADisplay))
        return g_outOfFilesLine;
    QStringList reasons;
    for (const QString& platform : tried) {
        QString reason;
        if (!names.contains(platform, Qt::CaseInsensitive)) {
            reason = QStringLiteral("Qt has no display platform \"%1\"").arg(platform);
            if (!names.isEmpty())
                reason += QStringLiteral(" (it has %1)").arg(names.join(QStringLiteral(", ")));
        } else if (platform.compare(QLatin1String("xcb"), Qt::CaseInsensitive) == 0) {
            if (g_askedXDisplay.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
                reason
                    = QStringLiteral("no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
            else if (g_askedXDisplay.isEmpty())
                reason = QStringLiteral("no X display to open the window on (DISPLAY is not set)");
            else if (!xDisplayOpens(g_askedXDisplay))
                reason = QStringLiteral("cannot open the X display ") + g_askedXDisplay;
        } else if (platform.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive)) {
            const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
            if (!waylandDisplayOpens(name))
                reason = QStringLiteral("cannot connect to the Wayland display ") + name;
        }
        // The platform is there and so is its display. Opening it takes a few descriptors at
        // once (the connection, the event loop's wake-up, the plugins' files), given back when
        // it failed: with fewer than those free, the limit is what stopped it.
        if (reason.isEmpty() && freeDescriptorsBelow(kDescriptorsToOpenADisplay))
            return g_outOfFilesLine;
        if (reason.isEmpty())
            reason = QStringLiteral("Qt's display platform \"%1\" did not start").arg(platform);
        if (!reasons.contains(reason))
            reasons << reason;
    }
    if (reasons.isEmpty())
        reasons << QStringLiteral("cannot open a display to show the window on");
    return QByteArray(POTESLOT_PROGRAM ": ") + reasons.join(QStringLiteral("; ")).toLocal8Bit() + '\n';
}

void whileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt is about to abort from inside its own constructor: nothing may unwind or run
        // destructors from here, so say it in one line on the real stderr and leave at once.
        const QByteArray line = whyNoDisplay();
        [[maybe_unused]] const auto written
            = ::write(g_stderr >= 0 ? g_stderr : STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
        ::_exit(kNoDisplayExitCode);
    }
    std::lock_guard lock(g_heldLock);
    g_held.push_back({type, context.category, text});
}

QByteArray outOfFilesLine()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return QByteArray(POTESLOT_PROGRAM ": too many open files to start the program (the limit is ")
        + QByteArray::number(static_cast<qulonglong>(limit.rlim_cur)) + ", ulimit -n)\n";
}

// A library that gives up while the display opens ends the process itself: GLib, out of
// descriptors for its wake-up pipe, by SIGTRAP; a sanitizer by SIGABRT, after its report. What
// they wrote is in the scratch file. Out of descriptors, the one line says so in its place and
// the status is the one for no display; otherwise what they wrote goes to the real stderr and the
// signal takes its course. Only async-signal-safe calls here.
void onEndWhileOpening(int signo)
{
    const int out = g_stderr >= 0 ? g_stderr : STDERR_FILENO;
    int pipe[2];
    if (::pipe(pipe) != 0 && errno == EMFILE) {
        [[maybe_unused]] const auto written
            = ::write(out, g_outOfFilesLine.constData(), static_cast<size_t>(g_outOfFilesLine.size()));
        ::_exit(kNoDisplayExitCode);
    }
    if (g_heldFd >= 0 && g_stderr >= 0 && ::lseek(g_heldFd, 0, SEEK_SET) == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(g_heldFd, buffer, sizeof buffer)) > 0)
            [[maybe_unused]] const auto written = ::write(out, buffer, static_cast<size_t>(n));
    }
    ::signal(signo, SIG_DFL);
    ::raise(signo);
}

// The display opened: what Qt said meanwhile goes where it would have gone.
void passOnHeldMessages()
{
    std::vector<HeldMessage> held;
    {
        std::lock_guard lock(g_heldLock);
        held.swap(g_held);
    }
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
        if (g_previous)
            g_previous(m.type, context, m.text);
        else
            qt_message_output(m.type, context, m.text);
    }
}

}  // namespace

std::unique_ptr<QApplication> openDisplay(int& argc, char* argv[])
{
    // What the display libraries write themselves while the display opens waits in a scratch
    // file: when the display refuses, those lines are noise the one line replaces; when it opens,
    // they follow on stderr as usual. Where no descriptor is left for it, they go to stderr.
    g_outOfFilesLine = outOfFilesLine();
    readWhatIsAsked(argc, argv);
    std::FILE* held = std::tmpfile();
    std::fflush(stderr);
    g_stderr = held ? ::dup(STDERR_FILENO) : -1;
    if (held && g_stderr >= 0 && ::dup2(::fileno(held), STDERR_FILENO) >= 0)
        g_heldFd = ::fileno(held);
    struct sigaction ending {};
    ending.sa_handler = onEndWhileOpening;
    sigemptyset(&ending.sa_mask);
    struct sigaction abortBefore {
    }, trapBefore{};
    ::sigaction(SIGABRT, &ending, &abortBefore);
    ::sigaction(SIGTRAP, &ending, &trapBefore);
    g_previous = qInstallMessageHandler(whileOpening);

    auto app = std::make_unique<QApplication>(argc, argv);

    qInstallMessageHandler(g_previous);
    ::sigaction(SIGABRT, &abortBefore, nullptr);
    ::sigaction(SIGTRAP, &trapBefore, nullptr);
    g_heldFd = -1;
    std::fflush(stderr);
    if (g_stderr >= 0) {
        ::dup2(g_stderr, STDERR_FILENO);
        ::close(g_stderr);
        g_stderr = STDERR_FILENO;
    }
    if (held) {
        std::rewind(held);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, held)) > 0)
            std::fwrite(buffer, 1, n, stderr);
        std::fclose(held);
    }
    passOnHeldMessages();
    return app;
}
