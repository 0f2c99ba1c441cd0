// Start-up: the application object, the main window, the event loop.

#include "Unit1.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/Fonts.h"
#include "platform/OpenDisplay.h"
#include "platform/StartUpGuards.h"
#include "platform/Translations.h"
#include "platform/Zoom.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    guardStartUp();
    // Scale by whole numbers only, so the pixel art stays crisp and every rectangle keeps its place.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.exitCode)
        return *commandLine.exitCode;
    const std::unique_ptr<QApplication> app = openDisplay(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8("ぽてまるスロット"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.poteslot"));
    installTranslations();
    mapInterfaceFace();
    // A --zoom N holds for this run only; without one, the zoom the player last chose.
    TZoom::instance().start(commandLine.zoom);

    std::unique_ptr<TForm1> Form1;
    try {
        Form1 = std::make_unique<TForm1>();
    } catch (const std::exception& error) {
        // Without its spin timer the window cannot be built: say why, show no window, fail.
        showException(error);
        return 1;
    }
    Form1->show();
    return QApplication::exec();
}
