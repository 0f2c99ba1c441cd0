#include "startup/StartApplication.h"

#include "ProgramInfo.h"
#include "Unit1.h"
#include "Unit2.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/ReaderKeys.h"
#include "platform/WaylandExit.h"
#include "startup/CommandLine.h"
#include "startup/DrawingTransport.h"
#include "startup/HeldStartUpOutput.h"
#include "startup/OpenDisplay.h"
#include "startup/ScaleFactor.h"
#include "startup/StartUpGuards.h"
#include "startup/Translations.h"
#include "zoom/Zoom.h"

StartedApplication::StartedApplication() = default;
StartedApplication::StartedApplication(StartedApplication&&) noexcept = default;
StartedApplication::~StartedApplication()
{
    if (mainWindow)
        letTheReaderAnswerHeldKeys();
    mainWindow.reset();
    if (!application)
        return;
    // The event loop ends only by quitting, with status 0.
    WaylandExitWatchdog watchdog;
    watchdog.armOnWayland(exitCode.value_or(0));
    application.reset();
}

StartedApplication startApplication(int& argc, char* argv[], const StartUpHooks& hooks)
{
    StartedApplication started;
    guardStartUp();
    if (hooks.beforeDisplay)
        hooks.beforeDisplay();
    // Scale by whole numbers only, so the pixel art stays crisp and every rectangle keeps its place.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // The windows are laid out in screen pixels, not by the desktop's resolution setting; and a
    // zoom gives the screens a scale that would otherwise shrink every measure made in points.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.exitCode) {
        started.exitCode = commandLine.exitCode;
        return started;
    }
    settleScaleFactor();
    chooseDrawingTransport();
    started.application = openDisplay(argc, argv);
    endInOneLineWhenOutOfFiles();
    handDrawingTransportBack();
    if (hooks.afterDisplay)
        hooks.afterDisplay();
    // Qt names the X window class after the application: an ASCII one that the desktop entry
    // names too. The desktop shows the program by that entry's name, ぽてまるスロット, and a
    // screen reader by the one the translations give.
    QApplication::setApplicationName(QStringLiteral(POTESLOT_WM_CLASS));
    QGuiApplication::setDesktopFileName(QStringLiteral(POTESLOT_DESKTOP_ID));
    installTranslations();
    mapInterfaceFace();
    // A --zoom N holds for this run only; without one, the zoom the player last chose, or one
    // that suits the screen. The About box may open at that zoom later: it must fit the screen too.
    TZoom::instance().keepOnScreen(QSize(TForm1::kClientWidth, TForm1::kClientHeight));
    TZoom::instance().keepOnScreen(QSize(TFhelp::kClientWidth, TFhelp::kClientHeight));
    TZoom::instance().start(commandLine.zoom);

    try {
        started.mainWindow = std::make_unique<TForm1>();
    } catch (const std::exception& error) {
        // Without its spin timer the window cannot be built: say why, show no window, fail.
        showException(error);
        started.exitCode = 1;
    }
    return started;
}
