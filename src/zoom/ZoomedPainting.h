#pragma once

#include <QObject>
#include <QSet>

class QImage;
class QPainter;
class QPoint;
class QRect;
class QWidget;

// While the windows are zoomed, every widget is painted as it is designed, at 1x, and shown with
// each of its pixels as an n x n square: the same picture as at 1x, only larger, text and outlines
// included, where Qt's own scaling would draw them afresh at the larger size. A widget that
// already paints its own pixels as squares at any scale says so (paintsItsOwnSquares) and is left
// to it: the main window's picture of the game is one, so a spin tick costs at n x what it costs
// at 1x, the reels' rectangles and no more.
class TZoomedPainting : public QObject {
    Q_OBJECT

public:
    static TZoomedPainting& instance();

    // Painting goes through here from a zoom above 1 on, and as Qt paints at 1 again.
    void setZoom(int factor);
    static void paintsItsOwnSquares(QWidget* widget);
    // Draws the part from of a 1x picture at to, each of its pixels a square of the painter's
    // whole-number pixel ratio: at 1x a plain copy. Where the painter draws onto pixels in memory
    // (a window's own picture) the rows are written there straight; else through the painter.
    // Cheaper than the painter's own scaling, which goes through a general transform per pixel.
    static void drawInSquares(QPainter& painter, QPoint to, const QImage& picture, const QRect& from);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TZoomedPainting() = default;

    int m_factor = 1;
    bool m_rendering = false;
    QSet<const QObject*> m_ownSquares;
};
