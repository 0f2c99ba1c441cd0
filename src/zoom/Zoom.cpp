#include "zoom/Zoom.h"

#include "zoom/ZoomHost.h"
#include "zoom/ZoomSetting.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

TZoom& TZoom::instance()
{
    static TZoom zoom;
    return zoom;
}

bool TZoom::start(std::optional<int> fromCommandLine)
{
    const bool valid = !fromCommandLine || isZoomInRange(*fromCommandLine);
    setFactor(valid && fromCommandLine ? *fromCommandLine : storedZoom());
    return valid;
}

void TZoom::setFactor(int factor)
{
    if (!isZoomInRange(factor) || factor == m_factor)
        return;
    const int before = m_factor;
    m_factor = factor;
    if (before == kFewestZoom)
        qApp->installEventFilter(this);

    // Owners before the windows they own, so a dialog's host can sit on its owner's host.
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    std::stable_sort(windows.begin(), windows.end(),
                     [](const QWidget* a, const QWidget* b) { return !a->parentWidget() && b->parentWidget(); });
    for (QWidget* window : windows) {
        if (!isZoomable(window) || !window->isVisible())
            continue;
        TZoomHost* shownBy = hostOf(window);
        if (factor == kFewestZoom) {
            if (shownBy)
                unhost(shownBy);
        } else if (shownBy) {
            shownBy->setFactor(factor);
        } else {
            host(window);
        }
    }
    if (factor == kFewestZoom)
        qApp->removeEventFilter(this);
}

void TZoom::choose(int factor)
{
    if (!isZoomInRange(factor) || factor == m_factor)
        return;
    setFactor(factor);
    storeZoom(factor);
}

TZoomHost* TZoom::hostOf(const QWidget* window) const
{
    for (const QPointer<TZoomHost>& h : m_hosts)
        if (h && h->window1x() == window)
            return h;
    return nullptr;
}

bool TZoom::isZoomable(const QWidget* widget)
{
    if (!widget || !widget->isWindow() || qobject_cast<const TZoomHost*>(widget))
        return false;
    // Menus, tool tips and the like stay as Qt shows them: they open at the pointer.
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool: return true;
    default: return false;
    }
}

bool TZoom::eventFilter(QObject* watched, QEvent* event)
{
    // A window about to appear is hosted before it reaches the desktop: Qt sends Show before it
    // maps the window, and a window kept off the desktop is never mapped.
    if (event->type() == QEvent::Show && m_factor > kFewestZoom && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (isZoomable(window)) {
            if (TZoomHost* shownBy = hostOf(window))
                shownBy->show();
            else
                host(window);
        }
    }
    return false;
}

void TZoom::host(QWidget* window)
{
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    auto* shownBy = new TZoomHost(window, m_factor, owner ? hostOf(owner) : nullptr);
    m_hosts.erase(std::remove(m_hosts.begin(), m_hosts.end(), nullptr), m_hosts.end());
    m_hosts.emplace_back(shownBy);
    // Qt keeps a window off the desktop "visible": it goes on painting, taking input and running
    // its timers, it just has no place on the screen.
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    // At once, not later: the main window goes away after the event loop has ended.
    connect(window, &QObject::destroyed, shownBy, [shownBy] { delete shownBy; });
    shownBy->show();
}

void TZoom::unhost(TZoomHost* shownBy)
{
    QWidget* window = shownBy->window1x();
    m_hosts.erase(std::remove(m_hosts.begin(), m_hosts.end(), shownBy), m_hosts.end());
    const QPoint centre = shownBy->frameGeometry().center();
    // Back onto the desktop: Qt maps a window again only when it is shown anew. A hide and show
    // is nothing to the game, which keeps running (no handler watches either).
    window->removeEventFilter(shownBy);
    window->hide();
    window->setAttribute(Qt::WA_DontShowOnScreen, false);
    window->move(centre - QPoint(window->width() / 2, window->height() / 2));
    window->show();
    shownBy->hide();
    shownBy->deleteLater();
}
