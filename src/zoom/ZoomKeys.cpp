/*
 * Turns each row of a fixed key table into a QShortcut on the given window, whose activation calls
 * that row's member function on the shared TZoom.
 */
#include "zoom/ZoomKeys.h"

#include "zoom/Zoom.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <array>

namespace {

struct ZoomKey {
    QKeySequence keys;
    void (TZoom::*choice)();
};

// Ctrl+= is Ctrl+Plus without the Shift that many layouts need for "+"; the keypad's keys
// match these too.
const std::array<ZoomKey, 4>& zoomKeys()
{
    // Built on first call, since standard keys come from the platform's theme, which needs the
    // application running.
    static const std::array<ZoomKey, 4> keys = {{
        {QKeySequence(QKeySequence::ZoomIn), &TZoom::zoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), &TZoom::zoomIn},
        {QKeySequence(QKeySequence::ZoomOut), &TZoom::zoomOut},
        {QKeySequence(Qt::CTRL | Qt::Key_0), &TZoom::reset},
    }};
    return keys;
}

}  // namespace

TZoomKeys::TZoomKeys(QWidget* window) : QObject(window)
{
    for (const ZoomKey& key : zoomKeys()) {
        // The window owns the shortcut and deletes it.
        auto* shortcut = new QShortcut(key.keys, window);
        const auto choice = key.choice;
        connect(shortcut, &QShortcut::activated, this, [choice] { (TZoom::instance().*choice)(); });
    }
}
