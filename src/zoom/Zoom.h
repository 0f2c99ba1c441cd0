#pragma once

#include "zoom/ZoomRange.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QWidget;
class TZoomHost;

// The whole-number zoom of every window of the program: 1 (as designed) to 4. At 1 nothing
// stands between the windows and the desktop; above 1 each window, the About box and the
// message boxes included, is shown through a TZoomHost as it appears.
class TZoom : public QObject {
    Q_OBJECT

public:
    static TZoom& instance();

    // Called once before the first window is shown: the zoom given on the command line, for this
    // run only, or else the one the player last chose. False when the command line's value is not
    // 1 to 4; the remembered zoom is used then.
    bool start(std::optional<int> fromCommandLine);

    int factor() const { return m_factor; }
    // Shows every window at this zoom from now on, keeping each window and its state; values
    // outside 1 to 4 are ignored. Remembers nothing.
    void setFactor(int factor);
    // The player's own choice: applied at once and remembered for the next start.
    void choose(int factor);
    void zoomIn() { choose(m_factor + 1); }
    void zoomOut() { choose(m_factor - 1); }
    void reset() { choose(kFewestZoom); }

    // The host that shows window on screen while zoomed, or null.
    TZoomHost* hostOf(const QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TZoom() = default;
    static bool isZoomable(const QWidget* widget);
    void host(QWidget* window);
    void unhost(TZoomHost* host);

    int m_factor = kFewestZoom;
    std::vector<QPointer<TZoomHost>> m_hosts;
};
