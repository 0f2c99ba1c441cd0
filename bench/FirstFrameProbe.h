#pragma once

#include <QObject>

#include <cstdint>

// Start-up to first frame: watches every window's first expose, lets it paint and flush, makes
// sure the display has taken the picture (a round trip on X11), then writes the time since the
// launcher started the process and the memory figures, and ends the program.
class FirstFrameProbe : public QObject {
public:
    explicit FirstFrameProbe(std::int64_t launchNs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int64_t m_launchNs;
    bool m_done = false;
};

// Waits until the display server has handled every request sent so far, the picture included.
// Nothing on a platform other than X11.
void syncWithDisplay();

// Peak and current resident memory and the private (unique) part, from /proc, as key=value lines.
void reportMemory();

// Rest: the process's CPU time and the wake-ups of the GUI thread (and of the timer service's
// thread, when serviceTid is not 0) over the given time with the event loop running, then quits.
void measureRest(int seconds, long serviceTid, int afterSeconds);
