#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Makes a shown top-level window the active one, so that its widgets can hold the keyboard focus.
// X11 and the offscreen platform let a program ask for that. A Wayland compositor activates a
// client only for input from its own seat, and a headless one has none, so there the application
// is told directly: what the tests look at is the window's own focus handling, not the
// compositor's policy.
inline bool activateForTest(QWidget& window)
{
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QApplication::setActiveWindow(&window);
        return QApplication::activeWindow() == &window;
    }
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}
