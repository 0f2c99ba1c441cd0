#pragma once

#include <QStringList>

#include <optional>

// What the command line asks for. The game takes no file or other argument, only options.
struct CommandLine {
    std::optional<int> zoom;  // --zoom N: the window drawn N times its size
    std::optional<int> exitCode;  // set when the program is to end at once (help, version, a mistake)
    QString output;  // for stdout: the help or the version
    QString error;  // for stderr: what was wrong, and where to find help
};

inline constexpr int kUsageExitCode = 2;

// Reads the program's arguments (the program's name first). Needs a QCoreApplication for the help
// text; touches no display.
CommandLine parseCommandLine(const QStringList& arguments);

// Before the application object exists: parses argv under a short-lived QCoreApplication, prints
// what there is to print, and returns the result for main to act on.
CommandLine readCommandLine(int argc, char* argv[]);
