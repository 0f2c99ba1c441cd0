#include "FocusRing.h"

#include "Keys.h"
#include "controls/RndRectBtn.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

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
    // Keys reach the focused button, and a click anywhere in the window, on the green area or "Go" too, reaches the widget under it.
    qApp->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    // The key reaches the button that has the focus before the button acts on it, so the ring is
    // there by the time the focus has moved or the button is down.
    if (!m_shown && event->type() == QEvent::KeyPress && movesOrPresses(*static_cast<QKeyEvent*>(event))
        && std::find(m_buttons.begin(), m_buttons.end(), watched) != m_buttons.end())
        show(true);
    else if (m_shown && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
             && static_cast<QWidget*>(watched)->window() == m_buttons[0]->window())
        show(false);
    return QObject::eventFilter(watched, event);
}

void FocusRing::show(bool shown)
{
    m_shown = shown;
    for (TRndRectBtn* button : m_buttons)
        button->setFocusMark(shown);
}
