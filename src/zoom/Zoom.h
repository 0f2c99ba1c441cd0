#pragma once

#include "zoom/ZoomRange.h"

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

class QScreen;
class QWidget;

// The whole-number zoom of every window of the program: 1 (as designed) to 4. Each window stays
// the one window it is, on the desktop and on the accessibility bus, for its whole life: a zoom
// change lays every window out again at n times its design (DesignedGeometry), its top left corner
// where it was, moved only as far as the screen needs and back to the player's own place when it
// shrinks again. The pictures are drawn with every designed pixel an n x n square; text is set in
// the font n times its size, so it stays sharp. Since every widget really is where it is drawn,
// the pointer, the screen reader and a magnifier find each one there.
//
// The player chooses a zoom; the zoom in effect is the largest one, not above that choice, at
// which the program's windows fit the screen. A choice beyond what fits is refused, with the
// desktop's beep; a choice made on a larger screen, or on the command line, comes back on a screen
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
    // The player's own choice: applied at once and remembered for the next start. A larger zoom
    // than fits the screen is not taken.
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
    int fitting(int choice) const;
    void zoomWindow(QWidget* window);
    QRect room() const;
    QSize frame() const;

    // Where the player put a window, and where the zoom then had to put it to keep it on the
    // screen: while it stands there, a smaller zoom takes it back to the player's place.
    struct Place {
        QPointer<QWidget> window;
        QPoint players;
        QPoint ours;
    };

    int m_factor = kFewestZoom;
    int m_choice = kFewestZoom;
    std::vector<QSize> m_sizes;
    std::vector<Place> m_places;
    std::optional<QFont> m_applicationFont;  // as Qt chose it, for its own boxes
    bool m_watchingScreens = false;
};
