#include "zoom/DesignedGeometry.h"

#include "controls/PixelScale.h"
#include "zoom/Zoom.h"

#include <QFont>
#include <QLayout>
#include <QVariant>
#include <QWidget>

namespace {

// The design rides on each widget as a property, so that it lives and dies with the widget.
constexpr char kRect[] = "designedRect";
constexpr char kAt[] = "designedAt";
constexpr char kSize[] = "designedSize";
constexpr char kFont[] = "designedFont";

void applyFont(QWidget* widget, int n)
{
    const QVariant designed = widget->property(kFont);
    if (!designed.isValid())
        return;
    QFont font = designed.value<QFont>();
    font.setPixelSize(font.pixelSize() * n);
    widget->setFont(font);
}

void applyGeometry(QWidget* widget, int n)
{
    if (const QVariant size = widget->property(kSize); size.isValid())
        widget->setFixedSize(size.toSize() * n);
    if (const QVariant rect = widget->property(kRect); rect.isValid()) {
        const QRect r = rect.toRect();
        widget->setGeometry(QRect(r.topLeft() * n, r.size() * n));
    } else if (const QVariant at = widget->property(kAt); at.isValid()) {
        widget->move(at.toPoint() * n);
        widget->adjustSize();
    }
}

// A window is built at the zoom in effect, and its controls draw at it from the start.
int zoomOf(QWidget* widget)
{
    const int n = TZoom::instance().factor();
    if (pixelScale(widget) != n)
        setPixelScale(widget->window(), n);
    return n;
}

}  // namespace

namespace DesignedGeometry {

void place(QWidget* widget, const QRect& designed)
{
    widget->setProperty(kRect, designed);
    applyGeometry(widget, zoomOf(widget));
}

void placeAt(QWidget* widget, const QPoint& designed)
{
    widget->setProperty(kAt, designed);
    applyGeometry(widget, zoomOf(widget));
}

void fixSize(QWidget* widget, const QSize& designed)
{
    widget->setProperty(kSize, designed);
    applyGeometry(widget, zoomOf(widget));
}

void setFont(QWidget* widget, const QFont& designed)
{
    widget->setProperty(kFont, designed);
    applyFont(widget, zoomOf(widget));
    // A label sized to its text measures itself again in the new font.
    if (widget->property(kAt).isValid())
        applyGeometry(widget, zoomOf(widget));
}

void zoomWindow(QWidget* window, int n)
{
    setPixelScale(window, n);
    // Fonts first, from the window down, so that every widget sized by its text measures itself
    // in the font it is then shown in.
    QList<QWidget*> widgets{window};
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->window() == window)  // not the widgets of another window it owns (a box)
            widgets.append(child);
    for (QWidget* widget : widgets)
        applyFont(widget, n);
    for (QWidget* widget : widgets)
        applyGeometry(widget, n);
    // A window sized by its layout (the main window, around its menu bar and client area) takes
    // its new size now, not on the event loop's next pass: the zoom places it by that size.
    if (QLayout* layout = window->layout())
        layout->activate();
    window->update();
}

}  // namespace DesignedGeometry
