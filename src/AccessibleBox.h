#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The reels and the mascot box are pictures on the window's drawing surface, not widgets. Each
// gets one of these invisible stand-ins laid over it, so a screen reader can name it and read
// what it shows right now.
class TAccessibleBox : public QWidget {
    Q_OBJECT

public:
    using ValueSource = std::function<QString()>;

    TAccessibleBox(const QString& name, const QString& description, ValueSource value, QWidget* parent);

    QString value() const { return m_value ? m_value() : QString(); }
    // Tells assistive technology that the value may have changed; cheap when none listens.
    void valueMayHaveChanged();

private:
    ValueSource m_value;
    QString m_lastAnnounced;
};
