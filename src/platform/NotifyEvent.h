#pragma once

#include <functional>

class QObject;

// A click or timer notification: it carries the object that sent it and nothing else.
using TNotifyEvent = std::function<void(QObject* Sender)>;
