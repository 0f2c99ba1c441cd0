#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// A failure that carries a message for the user. Event handlers let it escape to the
// application, which shows Message() and runs on.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString Message() const { return QString::fromUtf8(what()); }
};
