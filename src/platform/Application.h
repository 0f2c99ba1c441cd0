#pragma once

#include <QString>

#include <exception>
#include <functional>

// The application's default handler for an exception that leaves an event handler: it shows the
// message and the program runs on. Tests put a recorder in place of the message box.
using ExceptionReporter = std::function<void(const QString& message)>;

void setExceptionReporter(ExceptionReporter reporter);
void showException(const std::exception& error);

// Runs one event handler's body. Qt must never see an exception unwind through its event loop,
// so every handler of our windows goes through here.
template <class Handler> void guarded(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        showException(std::runtime_error(QT_TRANSLATE_NOOP("TForm1", "Unknown error")));
    }
}
