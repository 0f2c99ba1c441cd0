#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The reels and the mascot box are pictures on the window's drawing surface, not widgets. Each
// gets one of these invisible stand-ins laid over it, so a screen reader can name it and read
// what it shows right now: the picture's name is its accessible name, what it shows is its text,
// which the desktop's accessibility bus carries through its Text interface.
class TAccessibleBox : public QWidget {
    Q_OBJECT

public:
    using ValueSource = std::function<QString()>;

    TAccessibleBox(const QString& name, const QString& description, ValueSource value, QWidget* parent);

    QString value() const { return m_value ? m_value() : QString(); }
    // Tells assistive technology when the text has changed.
    void valueMayHaveChanged();

private:
    ValueSource m_value;
    QString m_lastAnnounced;
};
