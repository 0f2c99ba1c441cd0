#pragma once

#include <QObject>

// A non-visual part of a form. Its owner is its Qt parent, which destroys it. Once the form's
// stored properties have all been set, finishReading() tells every component through Loaded(),
// the moment at which a component may act on the whole set of its properties.
class TComponent : public QObject {
    Q_OBJECT

public:
    explicit TComponent(QObject* owner = nullptr);

    virtual void Loaded();
};

// The last step of building a form from its description: every component among the form's
// descendants gets Loaded(), in creation order. The first exception stops the step and reaches
// the caller, as a failed form load would.
void finishReading(QObject* form);
