#include "startup/OpenDisplay.h"

#include "ProgramInfo.h"

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

namespace {

// Where stderr really goes while the display opens, and the handler that was in place before.
int g_stderr = -1;
QtMessageHandler g_previous = nullptr;

QByteArray noDisplayLine()
{
    const QByteArray x = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QByteArray line = POTESLOT_PROGRAM ": ";
    if (!platform.isEmpty()) {
        line += "cannot open a display with QT_QPA_PLATFORM=" + platform;
    } else if (x.isEmpty() && wayland.isEmpty()) {
        line += "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    } else {
        line += "cannot open the display";
        if (!wayland.isEmpty())
            line += " WAYLAND_DISPLAY=" + wayland;
        if (!x.isEmpty())
            line += " DISPLAY=" + x;
    }
    return line + '\n';
}

void whileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        if (g_previous)
            g_previous(type, context, text);
        return;
    }
    // Qt is about to abort from inside its own constructor: nothing may unwind or run
    // destructors from here, so say it in one line on the real stderr and leave at once.
    const QByteArray line = noDisplayLine();
    [[maybe_unused]] const auto written
        = ::write(g_stderr >= 0 ? g_stderr : STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
    ::_exit(kNoDisplayExitCode);
}

}  // namespace

std::unique_ptr<QApplication> openDisplay(int& argc, char* argv[])
{
    // What Qt and the display libraries write while the display opens waits in a scratch file:
    // when the display refuses, those lines about platform plugins are the noise the one line
    // replaces; when it opens, they follow on stderr as usual.
    std::FILE* held = std::tmpfile();
    std::fflush(stderr);
    g_stderr = ::dup(STDERR_FILENO);
    if (held && g_stderr >= 0)
        ::dup2(::fileno(held), STDERR_FILENO);
    g_previous = qInstallMessageHandler(whileOpening);

    auto app = std::make_unique<QApplication>(argc, argv);

    qInstallMessageHandler(g_previous);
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
    return app;
}
