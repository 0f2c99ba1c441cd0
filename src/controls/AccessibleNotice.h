#pragma once

#include <QString>
#include <QWidget>

// Tells a screen-reader user what a game came to, without the user moving anywhere. It is an
// invisible notification on the window: each announcement gives it the sentence as its name and
// shows it anew, and screen readers (Orca among them) speak a notification when it appears,
// whatever has the focus.
class TAccessibleNotice : public QWidget {
    Q_OBJECT

public:
    explicit TAccessibleNotice(QWidget* parent);

    void announce(const QString& sentence);
    QString lastAnnounced() const { return accessibleName(); }
};
