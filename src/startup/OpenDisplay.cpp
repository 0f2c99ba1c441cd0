#include "startup/OpenDisplay.h"

#include "ProgramInfo.h"
#include "startup/HeldStartUpOutput.h"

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
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <vector>

namespace {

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
        return outOfFilesLine();

    const std::vector<PlatformPlugin> has = platformsQtHas();
    QStringList names;
    for (const PlatformPlugin& plugin : has)
        names << plugin.keys;
    const QStringList tried = g_askedPlatforms.isEmpty() ? platformsLoaded(has) : g_askedPlatforms;
    // Qt had platforms but loaded none: short of descriptors, it could not open their files.
    if (tried.isEmpty() && !has.empty() && freeDescriptorsBelow(kDescriptorsToOpenADisplay))
        return outOfFilesLine();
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
            return outOfFilesLine();
        if (reason.isEmpty())
            reason = QStringLiteral("Qt's display platform \"%1\" did not start").arg(platform);
        if (!reasons.contains(reason))
            reasons << reason;
    }
    if (reasons.isEmpty())
        reasons << QStringLiteral("cannot open a display to show the window on");
    return QByteArray(POTESLOT_PROGRAM ": ") + reasons.join(QStringLiteral("; ")).toLocal8Bit() + '\n';
}

}  // namespace

std::unique_ptr<QApplication> openDisplay(int& argc, char* argv[])
{
    // What the display libraries write themselves while the display opens is held: when the
    // display refuses, those lines are noise the one line replaces; when it opens, they follow on
    // stderr as usual.
    readWhatIsAsked(argc, argv);
    const HeldStartUpOutput held(whyNoDisplay);
    return std::make_unique<QApplication>(argc, argv);
}
