#pragma once

// How the windows' pictures reach an X server. Qt sends them through shared memory (MIT-SHM) by
// default, and waits for the server to say it has taken each one before it draws again: two more
// wake-ups of the GUI thread and one of Qt's X reader for every frame, for pictures of a few
// kilobytes a tick (three reels) that a plain request carries as cheaply. So the program draws
// without it: QT_XCB_NO_MITSHM=1, unless the user set that variable. Qt turns shared memory off
// for any value of it, so the user's own 0 is taken to mean "on" and the variable is dropped.
// Call before the application object exists, while main is the only thread.
void chooseDrawingTransport();

// Once the display is open (Qt has read the variable), the environment is the user's again, so
// that what the game starts (the browser the About box opens) draws as the user chose.
void handDrawingTransportBack();
