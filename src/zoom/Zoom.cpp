#include "zoom/Zoom.h"

#include "zoom/OneXHinting.h"
#include "zoom/ZoomSetting.h"
#include "zoom/ZoomedAccessibility.h"
#include "zoom/ZoomedPainting.h"

#include <QApplication>
#include <QBackingStore>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtGui/private/qwindow_p.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <algorithm>

namespace {

// The windows a zoom resizes: the program's own windows and boxes, not its menus and tool tips,
// which open where the pointer is and go away again.
bool isZoomable(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool: return true;
    default: return false;
    }
}

QPlatformWindow* platformWindowOf(const QWidget* widget)
{
    return widget->windowHandle() ? widget->windowHandle()->handle() : nullptr;
}

// The most a new player is shown of a screen: about a tenth of its width.
constexpr int kFirstShareOfWidth = 10;

}  // namespace

TZoom& TZoom::instance()
{
    static TZoom zoom;
    return zoom;
}

bool TZoom::start(std::optional<int> fromCommandLine)
{
    installZoomedAccessibility();
    if (!m_watchingScreens) {
        m_watchingScreens = true;
        const auto watch
            = [this](QScreen* screen) { connect(screen, &QScreen::availableGeometryChanged, this, &TZoom::refit); };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
            watch(screen);
            QHighDpiScaling::setScreenFactor(screen, m_factor);
            refit();
        });
        connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TZoom::refit);
    }

    const bool valid = !fromCommandLine || isZoomInRange(*fromCommandLine);
    if (valid && fromCommandLine) {
        m_choice = *fromCommandLine;
    } else if (const std::optional<int> stored = storedZoom()) {
        m_choice = *stored;
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int width = screen && screen->handle() ? screen->handle()->availableGeometry().width() : 0;
        const int designed = m_sizes.empty() ? 0 : m_sizes.front().width();
        m_choice = firstFactorFor(width, designed);
    }
    apply();
    return valid;
}

void TZoom::setFactor(int choice)
{
    if (!isZoomInRange(choice))
        return;
    m_choice = choice;
    apply();
}

void TZoom::choose(int choice)
{
    if (!isZoomInRange(choice) || choice == m_choice)
        return;
    m_choice = choice;
    apply();
    storeZoom(choice);
}

void TZoom::keepOnScreen(QSize designedSize)
{
    if (std::find(m_sizes.begin(), m_sizes.end(), designedSize) != m_sizes.end())
        return;
    m_sizes.push_back(designedSize);
    refit();
}

int TZoom::fittingFactor(int choice, const QRect& room, const std::vector<QSize>& sizes, QSize frame)
{
    for (int n = std::clamp(choice, kFewestZoom, kMostZoom); n > kFewestZoom; --n) {
        const bool fits = std::all_of(sizes.begin(), sizes.end(), [&](QSize size) {
            return size.width() * n + frame.width() <= room.width()
                && size.height() * n + frame.height() <= room.height();
        });
        if (fits || room.isEmpty())
            return n;
    }
    return kFewestZoom;
}

int TZoom::firstFactorFor(int screenWidth, int windowWidth)
{
    if (windowWidth <= 0)
        return kFewestZoom;
    return std::clamp(screenWidth / kFirstShareOfWidth / windowWidth, kFewestZoom, kMostZoom);
}

QRect TZoom::room() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->handle() ? screen->handle()->availableGeometry() : QRect();
}

QSize TZoom::frame() const
{
    // The window manager's frame is drawn in the screen's own pixels, whatever the zoom.
    QSize frame;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!isZoomable(window) || !window->isVisible())
            continue;
        if (const QPlatformWindow* platform = platformWindowOf(window)) {
            const QMargins margins = platform->frameMargins();
            frame = frame.expandedTo(QSize(margins.left() + margins.right(), margins.top() + margins.bottom()));
        }
    }
    return frame;
}

void TZoom::refit() { apply(); }

void TZoom::applyToScreens(int factor)
{
    for (QScreen* screen : QGuiApplication::screens())
        QHighDpiScaling::setScreenFactor(screen, factor);
}

void TZoom::apply()
{
    // Giving the screens their scale reports a change of their geometry, which comes back here.
    if (m_applying)
        return;
    const QScopedValueRollback applying(m_applying, true);
    installZoomedAccessibility();
    std::vector<QSize> sizes = m_sizes;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (isZoomable(window) && window->isVisible())
            sizes.push_back(window->size());
    const int factor = fittingFactor(m_choice, room(), sizes, frame());
    if (factor == m_factor)
        return;

    // Where each window's top left corner is now, in the screen's own pixels: it stays there.
    struct Placed {
        QPointer<QWidget> window;
        QPoint topLeft;
    };
    std::vector<Placed> placed;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (const QPlatformWindow* platform = platformWindowOf(window))
            placed.push_back({window, platform->geometry().topLeft()});

    // Read from the screens at 1x, and only when leaving 1x: a game that stays at 1x never loads
    // a font for it, about a twentieth of its start-up.
    if (m_factor == kFewestZoom)
        keepOneXHinting();
    m_factor = factor;
    applyToScreens(factor);
    TZoomedPainting::instance().setZoom(factor);

    for (const Placed& p : placed) {
        QWidget* window = p.window;
        QPlatformWindow* platform = window ? platformWindowOf(window) : nullptr;
        if (!platform)
            continue;
        QWindow* handle = window->windowHandle();
        const QSize size = QHighDpi::toNativePixels(window->size(), handle);
        QRect native(p.topLeft, size);
        if (isZoomable(window) && platform->screen()) {
            // Kept on the screen: a window grown past its right or bottom edge moves back in.
            const QRect screenRoom = platform->screen()->availableGeometry();
            const QMargins margins = platform->frameMargins();
            native.moveLeft(std::max(screenRoom.left() + margins.left(),
                                     std::min(native.left(), screenRoom.right() + 1 - margins.right() - size.width())));
            native.moveTop(
                std::max(screenRoom.top() + margins.top(),
                         std::min(native.top(), screenRoom.bottom() + 1 - margins.bottom() - size.height())));
        }
        platform->propagateSizeHints();
        // The place given is the window's own, not its frame's, whichever way it was placed first.
        QWindowPrivate::get(handle)->positionPolicy = QWindowPrivate::WindowFrameExclusive;
        platform->setGeometry(native);
        if (QBackingStore* store = window->backingStore())
            store->resize(window->size());
        // What Qt does when a window moves to a screen of another pixel ratio: every widget hears of
        // it (styles and fonts drop what they drew at the old ratio) and the whole window is drawn
        // anew. Its handler is a private slot, so it is reached by name.
        QMetaObject::invokeMethod(handle, "handleScreenChange", Qt::DirectConnection);
    }
    emit factorChanged(factor);
}
