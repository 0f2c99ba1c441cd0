// bench_bl_qt: BL-Qt, a minimal Qt Widgets window of the main window's size that paints once and
// idles; the yardstick for start-up, memory and rest. It shows the main window's Japanese text
// ("終了 説明", its menu) in one label, in the same face at the same size, so that it starts the
// font system before its first frame as the main window must: a window without text skips
// fontconfig and the face altogether, which is most of a text window's start-up and memory.
//   bench_bl_qt --first-frame LAUNCH_NS | --rest SECONDS
#include "FirstFrameProbe.h"
#include "ProbeSupport.h"

#include "platform/Fonts.h"
#include "startup/DrawingTransport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

class PaintOnce : public QWidget {
public:
    PaintOnce() : m_label(QString::fromUtf8("終了 説明"), this)
    {
        m_label.setFont(interfaceFont(15));
        m_label.move(4, 2);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 128, 0)); }

private:
    QLabel m_label;
};

}  // namespace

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
    // Its pictures reach the X server the way the program's do.
    chooseDrawingTransport();

    QApplication app(argc, argv);
    std::unique_ptr<FirstFrameProbe> firstFrame;
    if (launchNs > 0)
        firstFrame = std::make_unique<FirstFrameProbe>(launchNs);
    mapInterfaceFace();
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
