#pragma once

#include <QImage>
#include <QMainWindow>
#include <QWidget>

// BL-UI's window: the main window's spin work done plainly on the user-interface thread. A
// client area of the main window's size shows an off-screen surface; every tick moves three
// reels on by a full-speed step and copies each reel's strip window into the surface with its
// own painter, then asks for that reel's rectangle to be repainted, as the game's three
// DrawReel calls do. Its paintEvent is the main window's client area's, line for line: when
// that changes, this must change with it, or the comparison no longer holds.
class BaselineReels : public QWidget {
public:
    explicit BaselineReels(QWidget* parent = nullptr);

    void tickReels();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_surface;
    QImage m_strip;
    int m_pos[3] = {128, 128, 128};
};

// BL-UI in the same kind of window as the main window: a top-level main window with the same
// menu bar ("終了", "説明" in the interface face at the same size) over the reels, so that what a
// frame costs the window system, and the font system's start, are the same on both sides.
class BaselineWindow : public QMainWindow {
public:
    explicit BaselineWindow(QWidget* parent = nullptr);

    BaselineReels& reels() { return *m_reels; }

private:
    BaselineReels* m_reels;
};
