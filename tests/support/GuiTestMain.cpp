// The one main of every test program that needs a GUI application. The tests run on Qt's
// offscreen platform unless a platform is named (the Wayland runs name theirs), at a device pixel
// ratio of 1 so that grabbed pixels are the designed ones, with the interface face mapped as the
// program maps it, and in a scratch configuration folder, so that no test reads or writes the
// player's own settings. On Wayland the application object's destruction is bounded, as the
// program's is.

#include "art/Pictures.h"
#include "platform/Fonts.h"
#include "platform/WaylandExit.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    const QTemporaryDir config;
    if (!config.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    // As the program itself: the windows are laid out in screen pixels, whatever the desktop's
    // resolution setting and whatever the zoom.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    WaylandExitWatchdog watchdog;  // outlives the application object
    QApplication app(argc, argv);
    initPictures();
    mapInterfaceFace();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    watchdog.armOnWayland(result);
    return result;
}
