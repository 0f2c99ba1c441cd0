#pragma once

#include <chrono>
#include <string>

// Whether the session bus at this address (DBUS_SESSION_BUS_ADDRESS's form: entries such as
// "unix:path=/run/user/1000/bus", separated by ';') took the connection and then gave no answer
// within the time: to the sign-in, to the first call every client makes, or to a question after
// it such as start-up asks. Such a bus (its
// daemon stopped or hung) would hold the program's start-up for ever, since the bus library
// waits on it without a limit. Only local sockets are tried, in order, as the bus library would;
// false when a bus answers, when none can be reached (the library gives up at once by itself),
// and for a kind of address this cannot try.
bool sessionBusIsSilent(const std::string& address, std::chrono::milliseconds within);

// Whether a screen reader's registry is there but takes no call within the time: the registry
// (or its bus, or the launcher on the session bus that tells where that bus is) stopped or hung.
// Qt's bridge would wait on it on the GUI thread, with no limit of the game's own, whenever the
// screen reader's bus runs, whether a screen reader is said to be on yet or not. The screen
// reader's bus is the one at `accessibilityAddress` (AT_SPI_BUS_ADDRESS) when given, otherwise
// the one the launcher on the session bus names. False when no such bus can be reached, and
// when its registry answers.
bool screenReaderIsStuck(const std::string& sessionAddress, const std::string& accessibilityAddress,
                         std::chrono::milliseconds within);
