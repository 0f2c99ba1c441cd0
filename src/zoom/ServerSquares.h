#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class QImage;
class QWidget;
class QWindow;
struct xcb_connection_t;

// A window on an X display shows a few changed rectangles of a widget's 1x picture (a spin tick's
// three reels) without Qt's painting: each is sent to the X server at 1x, and at a zoom of n the
// server itself draws every one of its pixels as an n x n square onto the window (RENDER, nearest
// neighbour). A tick then sends the 1x pixels at every zoom, where Qt's way paints the window's
// picture and sends n^2 times as many, and it takes no repaint of Qt's at all.
//
// Qt's picture of the window is behind there until Qt paints those rectangles again, which it is
// made to do before it shows that picture: when the window is exposed. Everywhere else (Wayland,
// no RENDER, a server that holds pixels otherwise, a window not on the screen) show() says no and
// the widget is updated as usual.
class TServerSquares : public QObject {
public:
    explicit TServerSquares(QWidget* widget);
    ~TServerSquares() override;

    // Shows the part of picture (the widget's 1x picture, drawn at its top left corner) on the
    // screen; false where this way is not open, and nothing was done.
    bool show(const QImage& picture, const QRect& part);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    bool open(QWindow* window, int factor, QSize pixels);
    void release();

    QWidget* m_widget;
    QWindow* m_window = nullptr;  // the window the server's resources below were made for
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_windowId = 0;
    std::uint32_t m_windowContext = 0;  // for sending pixels straight to it, at 1x
    std::uint32_t m_onScreen = 0;  // the window, as a picture the server draws onto
    std::uint32_t m_pixels = 0;  // the widget's 1x pixels at the server
    QSize m_pixelsSize;
    std::uint32_t m_oneX = 0;  // those pixels, as a picture drawn n times larger
    std::uint32_t m_context = 0;  // for sending them
    std::uint8_t m_depth = 0;  // the window's, and the pixels'
    int m_factor = 0;  // the enlargement m_oneX is drawn at
    bool m_refused = false;  // this display cannot: asked once
    // Where the widget lies in its window, and how many of the window's pixels make one of its
    // own: found again after a zoom, a move or a change of screen.
    bool m_placed = false;
    qreal m_ratio = 1;
    QPoint m_offset;
    // Where Qt's picture of the window is behind the screen, in the widget: a tick's few parts lie
    // close together, and painting all between them again costs nothing worth counting.
    QRect m_behind;
    std::vector<std::uint32_t> m_rows;  // one part's rows, packed for sending
};
