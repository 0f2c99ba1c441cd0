#include "platform/ReaderKeys.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The bridge's own limit on a reader's answer, and a margin for the answer to be handed on.
constexpr std::chrono::milliseconds kReaderAnswerTime = 150ms;
// Keys that go on coming (one held down, repeating) hold the end no longer than this.
constexpr std::chrono::milliseconds kLongestWait = 1s;

// Ends the wait once no key has come for the reader's answer time: installed last, it sees each
// key as it arrives, before the bridge takes it, and again as the bridge hands it on.
class KeysGoneQuiet : public QObject {
public:
    explicit KeysGoneQuiet(QEventLoop& wait) : m_wait(wait)
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(kReaderAnswerTime);
        connect(&m_quiet, &QTimer::timeout, &m_wait, &QEventLoop::quit);
        m_quiet.start();
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            m_quiet.start();
        return false;
    }

private:
    QEventLoop& m_wait;
    QTimer m_quiet;
};

}  // namespace

void letTheReaderAnswerHeldKeys()
{
    if (!QAccessible::isActive())
        return;
    QEventLoop wait;
    const KeysGoneQuiet quiet(wait);
    QTimer::singleShot(kLongestWait, &wait, &QEventLoop::quit);
    wait.exec();
}

void deleteOnceTheReaderAnswered(QWidget* box)
{
    if (!QAccessible::isActive()) {
        delete box;
        return;
    }
    box->hide();
    QTimer::singleShot(kReaderAnswerTime, box, [box] { delete box; });
}
