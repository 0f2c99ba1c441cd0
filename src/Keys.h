#pragma once

#include <QKeySequence>

#include <array>

class QAbstractButton;
class QAction;
class QWidget;

// The keyboard's way through a game: a key for "Go", one for each stop button, and the usual
// keys for quitting and for the About box. Each key is the shortcut of its button or menu
// item, so assistive technology lists it as that control's key binding.
namespace Keys {

// Not Space, Enter or Return: those press the focused stop button.
QKeySequence go();
// The reel's number 1..3, on the main keys or the keypad.
QKeySequence stop(int reel);
QKeySequence quit();
QKeySequence about();

// Gives each control of the main window its key; the keys act while window is active.
void install(QWidget& window, QAbstractButton& go, const std::array<QAbstractButton*, 3>& stops, QAction& quit,
             QAction& about);

}  // namespace Keys
