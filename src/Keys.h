#pragma once

#include <QKeySequence>

class TForm1;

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

void install(TForm1& form);

} // namespace Keys
