#pragma once

#include <QLabel>

// A picture holder that shows its pixmap at the pixmap's own size in its top left corner, pixel for
// pixel at any zoom. A QLabel asks its picture again at the screen's ratio, which when zoomed is a
// smoothed enlargement, then shrunk into the 1x picture the zoom shows in squares.
class IconPicture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};
