#pragma once

#include <QKeySequence>

#include <array>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QWidget;
class TMainMenu;

// The keyboard's way through a game: a key for "Go", one for each stop button, the usual keys for
// quitting, for the About box and for the menu bar. Each key is the shortcut of its button or
// menu item, so assistive technology lists it as that control's key binding; the other keys that
// do the same (Shift+G, the keypad without NumLock) act beside it.
namespace Keys {

// Not Space, Enter or Return: those press the focused stop button.
QKeySequence go();
// The reel's number 1..3, on the main keys or the keypad.
QKeySequence stop(int reel);
QKeySequence quit();
QKeySequence about();
// Hands the keyboard to the menu bar, as a lone Alt does.
QKeySequence menu();
// The reel 1..3 a keypad key stops with NumLock off (its End, Down, Page Down), or 0.
int keypadStop(const QKeyEvent& key);

// Gives each control of the main window its keys; the keys act while window is active.
void install(QWidget& window, QAbstractButton& go, const std::array<QAbstractButton*, 3>& stops, QAction& quit,
             QAction& about, TMainMenu& menu);

// The About box is modal, so the main window's keys do not reach through it: Ctrl+Q quits from
// the box too, as the main window's close box does.
void installInAboutBox(QWidget& box, QAction& quit);

}  // namespace Keys
