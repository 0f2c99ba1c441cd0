#include "zoom/Zoom.h"

#include "zoom/DesignedGeometry.h"
#include "zoom/ZoomSetting.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The windows a zoom lays out again: the program's own windows and boxes, not its menus and tool
// tips, which open where the pointer is and go away again.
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

// The most a new player is shown of a screen: about a tenth of its width.
constexpr int kFirstShareOfWidth = 10;

// Only a desktop that lets a program place its own windows (X11) can take a grown window back
// onto the screen; a Wayland compositor places them itself.
bool placesItsOwnWindows() { return QGuiApplication::platformName() != QLatin1String("wayland"); }

}  // namespace

TZoom& TZoom::instance()
{
    static TZoom zoom;
    return zoom;
}

bool TZoom::start(std::optional<int> fromCommandLine)
{
    if (!m_watchingScreens) {
        m_watchingScreens = true;
        const auto watch
            = [this](QScreen* screen) { connect(screen, &QScreen::availableGeometryChanged, this, &TZoom::apply); };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
            watch(screen);
            apply();
        });
        connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TZoom::apply);
    }

    const bool valid = !fromCommandLine || isZoomInRange(*fromCommandLine);
    if (valid && fromCommandLine) {
        m_choice = *fromCommandLine;
    } else if (const std::optional<int> stored = storedZoom()) {
        m_choice = *stored;
    } else {
        const int designed = m_sizes.empty() ? 0 : m_sizes.front().width();
        m_choice = firstFactorFor(room().width(), designed);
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
    // Past what fits, nothing would change on the screen: say so, and remember nothing.
    if (choice > m_factor && fitting(choice) <= m_factor) {
        QApplication::beep();
        return;
    }
    m_choice = choice;
    apply();
    storeZoom(choice);
}

void TZoom::keepOnScreen(QSize designedSize)
{
    if (std::find(m_sizes.begin(), m_sizes.end(), designedSize) != m_sizes.end())
        return;
    m_sizes.push_back(designedSize);
    apply();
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
    // In the desktop's own measure, which a scale of the user's (QT_SCALE_FACTOR) has already
    // divided: the zoom fits the screen by both scales at once.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize TZoom::frame() const
{
    // The window manager's frame is drawn at its own size, whatever the zoom.
    QSize frame;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (isZoomable(window) && window->isVisible())
            frame = frame.expandedTo(window->frameGeometry().size() - window->size());
    return frame;
}

int TZoom::fitting(int choice) const
{
    // Every window's designed size: those kept in mind and those open now, at 1x.
    std::vector<QSize> sizes = m_sizes;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (isZoomable(window) && window->isVisible())
            sizes.push_back(window->size() / m_factor);
    return fittingFactor(choice, room(), sizes, frame());
}

void TZoom::apply()
{
    const int factor = fitting(m_choice);
    if (factor == m_factor)
        return;
    m_factor = factor;
    // Qt's own boxes (a message) have no design: they are set in the application's font, n times
    // its size, and lay themselves out around it.
    if (!m_applicationFont)
        m_applicationFont = QApplication::font();
    QFont font = *m_applicationFont;
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * factor);
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    QApplication::setFont(font);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (isZoomable(window))
            zoomWindow(window);
    emit factorChanged(factor);
}

void TZoom::zoomWindow(QWidget* window)
{
    std::erase_if(m_places, [](const Place& p) { return !p.window; });
    auto place = std::find_if(m_places.begin(), m_places.end(), [window](const Place& p) { return p.window == window; });
    const QPoint now = window->pos();
    // Moved since the zoom last placed it: where it stands now is the player's place.
    const QPoint players = place != m_places.end() && place->ours == now ? place->players : now;

    DesignedGeometry::zoomWindow(window, m_factor);
    if (!window->isVisible() || !placesItsOwnWindows())
        return;

    // Grown past the screen's right or bottom edge, it moves back in as far as it must; shrunk
    // again, it goes back towards where the player had it.
    const QRect screen = window->screen() ? window->screen()->availableGeometry() : room();
    const QSize outer = window->size() + (window->frameGeometry().size() - window->geometry().size());
    QPoint target = players;
    target.setX(std::max(screen.left(), std::min(target.x(), screen.right() + 1 - outer.width())));
    target.setY(std::max(screen.top(), std::min(target.y(), screen.bottom() + 1 - outer.height())));
    if (target != now)
        window->move(target);
    if (place == m_places.end())
        m_places.push_back({window, players, target});
    else
        *place = {window, players, target};
}
