#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread, so a session logging out or a
// Ctrl+C in the terminal quits the game the same orderly way as its own "終了".
//
// The handlers are process-wide and stay for the life of the process: main installs them on its
// first line, and nothing ever puts the default actions back, so a second signal while the window
// is being torn down cannot kill the program. While no window listens (start-up before the
// window, or after the window has gone) there is nothing to stop, and a quit signal ends the
// process at once with status 0. A signal the parent set to be ignored (nohup, a shell's
// background job) stays ignored; one it blocked is taken again. A GUI thread that does not get
// to the quit soon (held up inside Qt) does not hold it: the process then ends itself, with
// status 0 all the same.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the process-wide handlers; does nothing when they are in place already. Main
    // calls it first thing; a window built without it gets no quit signals.
    static void install();

    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void()> m_onQuit;
    QSocketNotifier* m_notifier = nullptr;
};
