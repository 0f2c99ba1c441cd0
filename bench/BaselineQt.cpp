// bench_bl_qt: BL-Qt, a minimal Qt Widgets window of the main window's size that paints once and
// idles; the yardstick for start-up, memory and rest.
//   bench_bl_qt --first-frame LAUNCH_NS | --rest SECONDS
#include "FirstFrameProbe.h"
#include "ProbeSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

class PaintOnce : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 128, 0)); }
};

} // namespace

int main(int argc, char** argv)
{
    const std::int64_t launchNs = bench::option(argc, argv, "--first-frame", 0);
    const int restSeconds = static_cast<int>(bench::option(argc, argv, "--rest", 0));
    if (launchNs == 0 && restSeconds == 0) {
        std::fprintf(stderr, "usage: bench_bl_qt --first-frame LAUNCH_NS | --rest SECONDS\n");
        return 2;
    }
    if (restSeconds > 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    std::unique_ptr<FirstFrameProbe> firstFrame;
    if (launchNs > 0)
        firstFrame = std::make_unique<FirstFrameProbe>(launchNs);
    PaintOnce window;
    window.setWindowTitle(QStringLiteral("BL-Qt"));
    window.setFixedSize(166, 100);
    window.show();
    bench::result("probe", "bl-qt");
    if (launchNs > 0)
        return QApplication::exec();

    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    measureRest(restSeconds, 0);
    return 0;
}
