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

inline constexpr int kOutOfFilesExitCode = 1;
