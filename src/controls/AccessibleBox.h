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
    // What the box shows is a small number (which symbol, which face), and these are the words
    // for it. A change is found by the number, so the words are only made when someone listens.
    using TextOf = std::function<QString(int)>;

    TAccessibleBox(const QString& name, const QString& description, int state, TextOf textOf, QWidget* parent);

    int state() const { return m_state; }
    QString value() const { return m_textOf(m_state); }
    // What the picture shows now, as whoever drew it knows; assistive technology hears of a change.
    void setState(int state);

private:
    int m_state;
    TextOf m_textOf;
};
