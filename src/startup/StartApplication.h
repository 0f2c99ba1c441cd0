#pragma once

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>

class TForm1;

// What start-up leaves for the event loop: the application object and the main window, not yet
// shown; or the status the program ends with at once (help, version, a mistake on the command
// line, no display, no timer).
struct StartedApplication {
    std::unique_ptr<QApplication> application;
    std::unique_ptr<TForm1> mainWindow;  // destroyed before the application object
    std::optional<int> exitCode;

    StartedApplication();
    StartedApplication(StartedApplication&&) noexcept;
    // Keys a screen reader still holds are let back first (ReaderKeys). The main window goes
    // next, then the application object, its destruction bounded on Wayland
    // (WaylandExitWatchdog).
    ~StartedApplication();
};

// The benchmarks' way into start-up: they time it from outside and plant faults in it. The
// program itself passes none.
struct StartUpHooks {
    std::function<void()> beforeDisplay;  // before the application object exists
    std::function<void()> afterDisplay;  // once it exists, before the window is built
};

// The program's start-up, step for step, as main runs it: the process guards, the command line,
// the scale factor, the display, the names the desktop knows the program by, the language, the
// interface face, the zoom, and the main window. argc must outlive the application object, as Qt
// requires.
StartedApplication startApplication(int& argc, char* argv[], const StartUpHooks& hooks = {});
