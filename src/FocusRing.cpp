#include "FocusRing.h"

#include "Keys.h"
#include "controls/RndRectBtn.h"

#include <QKeyEvent>

namespace {

bool movesOrPresses(const QKeyEvent& key)
{
    // The keypad's Down with NumLock off stops a reel; it moves nothing.
    if (Keys::keypadStop(key))
        return false;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

}  // namespace

FocusRing::FocusRing(const std::array<TRndRectBtn*, 3>& buttons, QObject* parent) : QObject(parent), m_buttons(buttons)
{
    for (TRndRectBtn* button : m_buttons)
        button->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    // The key reaches the button that has the focus before the button acts on it, so the ring is
    // there by the time the focus has moved or the button is down.
    if (!m_shown && event->type() == QEvent::KeyPress && movesOrPresses(*static_cast<QKeyEvent*>(event))) {
        m_shown = true;
        for (TRndRectBtn* button : m_buttons) {
            button->removeEventFilter(this);
            button->setFocusMark(true);
        }
    }
    return QObject::eventFilter(watched, event);
}
