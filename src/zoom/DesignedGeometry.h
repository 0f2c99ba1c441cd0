#pragma once

class QFont;
class QPoint;
class QRect;
class QSize;
class QWidget;

// A window's design kept beside its widgets, so that the zoom can lay the window out at any whole
// number of times its designed size: every rectangle, place and font size n times, the pictures
// then drawn in n x n squares by the widgets themselves. Each call applies at once at the zoom in
// effect; zoomWindow lays out again everything a window was given.
namespace DesignedGeometry {

// The widget's rectangle in its parent, in designed pixels.
void place(QWidget* widget, const QRect& designed);
// Its top left corner only: the widget sizes itself to its contents (a label to its text).
void placeAt(QWidget* widget, const QPoint& designed);
// A window or area of fixed size.
void fixSize(QWidget* widget, const QSize& designed);
// Its font, with the designed size in pixels.
void setFont(QWidget* widget, const QFont& designed);

// Lays the window and every widget in it out at n times their design.
void zoomWindow(QWidget* window, int n);

}  // namespace DesignedGeometry
