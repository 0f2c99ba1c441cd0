#pragma once

#include <QObject>

#include <array>

class TRndRectBtn;

// The stop buttons are designed without a focus ring, and a player who plays with the mouse never
// sees one. From a key that moves the focus or presses the focused button (Tab, an arrow, Space,
// Enter) the ring shows on whichever stop button has the focus, as the desktop shows its focus
// marks once the keyboard is used; a click in the window hides it again until the next such key.
class FocusRing : public QObject {
public:
    FocusRing(const std::array<TRndRectBtn*, 3>& buttons, QObject* parent);

    bool shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(bool shown);

    std::array<TRndRectBtn*, 3> m_buttons;
    bool m_shown = false;
};
