#pragma once

class QWidget;

// While a screen reader listens to the keyboard, Qt's bridge to it holds each key the window
// gets until the reader says whether it takes the key (the bridge waits at most a tenth of a
// second), and then hands the key on to the window it came to. A key it still holds when the
// program ends, or whose window has gone by then, is never given back: the key is lost and its
// copy never freed. Both calls here wait the reader's answers out. With no reader on, neither
// waits.

// Before the windows go at the end: lets the held keys come back to them.
void letTheReaderAnswerHeldKeys();

// For a box closed by a key (Escape, Return, Space): deletes it once the reader has answered for
// that key's release, hidden until then. The box's parent may still take it down first.
void deleteOnceTheReaderAnswered(QWidget* box);
