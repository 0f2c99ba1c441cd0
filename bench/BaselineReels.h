#pragma once

#include <QImage>
#include <QMainWindow>
#include <QWidget>

// BL-UI's window: the main window's spin work done plainly on the user-interface thread. A
// client area of the main window's size shows an off-screen surface; every tick moves three
// reels on by a full-speed step and copies each reel's strip window into the surface as rows of
// plain pixels, as the main window's copyToSurface does, then asks for that reel's rectangle to
// be repainted, as the game's three DrawReel calls do. Its paintEvent copies the dirty
// rectangles in the same 32-row bands as the main window's: when that changes, this must change
// with it, or the comparison no longer holds.
//
// At a zoom n it does the same work at that scale as the zoomed main window, the plain way for a
// Qt window: laid out at n times its design (the menu's face n times as large too), the reels'
// n x rectangles repainted through Qt's backing store, each drawn by QPainter from the design's
// pixels enlarged without smoothing.
class BaselineReels : public QWidget {
public:
    explicit BaselineReels(int zoom = 1, QWidget* parent = nullptr);

    void tickReels();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_zoom;
    QImage m_surface;
    QImage m_strip;
    int m_pos[3] = {128, 128, 128};
};

// BL-UI in the same kind of window as the main window: a top-level main window with the same
// menu bar ("終了", "説明" in the interface face at the same size) over the reels, so that what a
// frame costs the window system, and the font system's start, are the same on both sides.
class BaselineWindow : public QMainWindow {
public:
    explicit BaselineWindow(int zoom = 1, QWidget* parent = nullptr);

    BaselineReels& reels() { return *m_reels; }

private:
    BaselineReels* m_reels;
};
