#pragma once

#include <QLabel>

// A picture holder that shows its pixmap in its top left corner, each of its pixels an n x n square
// while its window is zoomed n times. A QLabel would ask the icon for a picture at the larger size,
// a smoothed enlargement.
class IconPicture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};
