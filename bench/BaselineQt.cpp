// bench_bl_qt: BL-UI's window at rest, the yardstick for start-up, memory and rest: a main
// window with the same menu bar as the program's, over BL-UI's reels, painted once and then idle.
// The menu's Japanese text starts the font system before the first frame, as the main window's
// does; the reels' picture is the program's own.
//   bench_bl_qt --first-frame LAUNCH_NS | --rest SECONDS [--rest-after S]
#include "BaselineReels.h"
#include "FirstFrameProbe.h"
#include "ProbeSupport.h"

#include "platform/Fonts.h"
#include "startup/DrawingTransport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    const std::int64_t launchNs = bench::option(argc, argv, "--first-frame", 0);
    const int restSeconds = static_cast<int>(bench::option(argc, argv, "--rest", 0));
    const int restAfter = static_cast<int>(bench::option(argc, argv, "--rest-after", 0));
    if (launchNs == 0 && restSeconds == 0) {
        std::fprintf(stderr, "usage: bench_bl_qt --first-frame LAUNCH_NS | --rest SECONDS [--rest-after SECONDS]\n");
        return 2;
    }
    if (restSeconds > 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Its pictures reach the X server the way the program's do.
    chooseDrawingTransport();

    QApplication app(argc, argv);
    std::unique_ptr<FirstFrameProbe> firstFrame;
    if (launchNs > 0)
        firstFrame = std::make_unique<FirstFrameProbe>(launchNs);
    mapInterfaceFace();
    BaselineWindow window;
    window.show();
    bench::result("probe", "bl-ui-window");
    if (launchNs > 0)
        return QApplication::exec();

    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    measureRest(restSeconds, 0, restAfter);
    return 0;
}
