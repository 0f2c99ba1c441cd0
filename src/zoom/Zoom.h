#pragma once

#include "zoom/ZoomRange.h"

#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

class QScreen;
class QWidget;

// The whole-number zoom of every window of the program: 1 (as designed) to 4. Each window stays
// the one window it is, on the desktop and on the accessibility bus, for its whole life: a zoom
// change gives the screens a whole-number scale and resizes every window in place, its top left
// corner where it was. The windows keep their designed geometry; what the desktop, the screen
// reader and the pointer see is n times larger, and every pixel of the design is shown as an n x n
// square (TZoomedPainting), text included.
//
// The player chooses a zoom; the zoom in effect is the largest one, not above that choice, at
// which the program's windows fit the screen. The choice is kept, and comes back on a screen
// large enough for it.
class TZoom : public QObject {
    Q_OBJECT

public:
    static TZoom& instance();

    // Called once, after the application object exists and before the first window is shown:
    // the zoom given on the command line, for this run only; else the one the player last chose;
    // else one picked from the screen's size. False when the command line's value is not 1 to 4;
    // the next choice in that order is used then.
    bool start(std::optional<int> fromCommandLine);

    int factor() const { return m_factor; }  // the zoom in effect
    int choice() const { return m_choice; }  // the zoom asked for; above factor() where it does not fit
    // This run's choice, applied as far as it fits, keeping every window and its state; values
    // outside 1 to 4 are ignored. Remembers nothing.
    void setFactor(int choice);
    // The player's own choice: applied at once and remembered for the next start.
    void choose(int choice);
    void zoomIn() { choose(m_factor + 1); }
    void zoomOut() { choose(m_factor - 1); }
    void reset() { choose(kFewestZoom); }

    // The designed (1x) size of a window that must fit the screen at the zoom in effect, also
    // before it opens: the About box opens at the main window's zoom and must not run off.
    void keepOnScreen(QSize designedSize);

    // The largest zoom, not above choice, at which every size, n times larger, with the window
    // frame around it, fits the room.
    static int fittingFactor(int choice, const QRect& room, const std::vector<QSize>& sizes, QSize frame);
    // The zoom a new player starts at: the largest at which the main window is at most about a
    // tenth of the screen's width; 1 on every screen up to 1920 pixels wide.
    static int firstFactorFor(int screenWidth, int windowWidth);

signals:
    void factorChanged(int factor);

private:
    TZoom() = default;
    void apply();
    void applyToScreens(int factor);
    void refit();
    QRect room() const;
    QSize frame() const;

    int m_factor = kFewestZoom;
    int m_choice = kFewestZoom;
    std::vector<QSize> m_sizes;
    bool m_watchingScreens = false;
    bool m_applying = false;
};
