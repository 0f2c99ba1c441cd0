#pragma once

#include <QApplication>

#include <memory>

// Makes the application object, which opens the display. Where no display can be opened (none
// named, or one that refuses), Qt would abort the process after several lines about platform
// plugins; this says so in one line on stderr and ends the program with status 1 instead.
std::unique_ptr<QApplication> openDisplay(int& argc, char* argv[]);
