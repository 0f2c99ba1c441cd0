#pragma once

#include <QByteArray>

#include <cstdio>

// While one lives, Qt and the libraries under it may end the process themselves: Qt by a fatal
// message from inside a constructor, GLib by SIGTRAP when it has no descriptors left for its
// wake-up pipe, a sanitizer by SIGABRT after its report. What they write on stderr meanwhile, and
// what Qt says, is held; when they give up for want of descriptors, one line says so in its place
// and the status is 1. Otherwise what was held goes on to stderr, when this ends or before the
// process does. Made where a descriptor for the scratch file is still to be had; where none is,
// that one line and status 1 at once.
class HeldStartUpOutput {
public:
    // `whyFatal` gives the line that replaces what Qt said when it gives up (nothing: Qt's own
    // words follow what was held).
    explicit HeldStartUpOutput(QByteArray (*whyFatal)() = nullptr);
    ~HeldStartUpOutput();
    HeldStartUpOutput(const HeldStartUpOutput&) = delete;
    HeldStartUpOutput& operator=(const HeldStartUpOutput&) = delete;

private:
    std::FILE* m_held = nullptr;
};

// The one line for a start that ran out of descriptors, naming the limit.
const QByteArray& outOfFilesLine();

// From here on, for as long as the program runs: Qt starts threads of its own whenever it needs
// them (to paint a large window in parts, say), and GLib ends the process by SIGTRAP when a new
// thread's event loop finds no descriptors left. One line after GLib's then says why, and the
// status is 1.
void endInOneLineWhenOutOfFiles();

inline constexpr int kOutOfFilesExitCode = 1;
