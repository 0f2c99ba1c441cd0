#pragma once

class QImage;
class QPainter;
class QPoint;
class QRect;
class QRegion;
class QWidget;

// How many screen pixels, across and down, each pixel of a window's design takes: 1 as designed,
// n while the window is zoomed n times. The zoom sets it on a window before laying the window out
// again; the controls read it to draw their designed faces as n x n squares.
int pixelScale(const QWidget* widget);
void setPixelScale(QWidget* window, int scale);

// A region of designed pixels, every pixel an n x n square.
QRegion scaledRegion(const QRegion& region, int n);

// Draws the part `from` of a picture of designed pixels n times larger, its top left corner at `to`
// in the painter's coordinates, each pixel a sharp square. Where the painter draws straight onto
// pixels in memory at a whole number of them for each of its own (a window's own picture), the
// rows are written there: a spin tick's reels are most of what a zoomed tick costs. Elsewhere
// through the painter, without smoothing.
void drawInSquares(QPainter& painter, QPoint to, const QImage& picture, const QRect& from, int n);
