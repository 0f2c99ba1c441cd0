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
    // What the box shows as a small number (which symbol, which face), and the words for it. A
    // change is found by the number, so the words are only made when someone listens.
    using StateSource = std::function<int()>;
    using TextOf = std::function<QString(int)>;

    TAccessibleBox(const QString& name, const QString& description, StateSource state, TextOf textOf,
                   QWidget* parent);

    QString value() const { return m_textOf(m_state()); }
    // Tells assistive technology when the text has changed.
    void valueMayHaveChanged();

private:
    StateSource m_state;
    TextOf m_textOf;
    int m_lastState = 0;
};
