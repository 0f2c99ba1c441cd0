#pragma once

#include <QObject>

class QWidget;

// The desktop's usual zoom keys on a window: Ctrl+Plus (or Ctrl+=) zooms in, Ctrl+Minus zooms
// out, Ctrl+0 goes back to the designed size. Each press is the player's choice of zoom.
class TZoomKeys : public QObject {
    Q_OBJECT

public:
    explicit TZoomKeys(QWidget* window);
};
