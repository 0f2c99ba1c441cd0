#include "zoom/ZoomedAccessibility.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QHash>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformwindow.h>

namespace {

// Measured from the window's own corner, which the platform holds in screen pixels: a position
// scaled down to the windows' designed measure and back up again would be rounded on the way.
QPoint nativeCorner(const QWindow* window)
{
    const QPlatformWindow* platform = window->handle();
    return platform ? platform->mapToGlobal(QPoint(0, 0))
                    : QHighDpi::toNativeGlobalPosition(window->position(), window);
}

QRect toScreenPixels(const QRect& rect, const QWindow* window)
{
    if (!window || rect.isNull())
        return rect;
    const qreal factor = QHighDpiScaling::factor(window);
    const QPoint offset = rect.topLeft() - window->mapToGlobal(QPoint(0, 0));
    return QRect(nativeCorner(window) + offset * factor, rect.size() * factor);
}

QPoint fromScreenPixels(QPoint point, const QWindow* window)
{
    if (!window)
        return point;
    const qreal factor = QHighDpiScaling::factor(window);
    return window->mapToGlobal(QPoint(0, 0)) + QPointF(point - nativeCorner(window)).toPoint() / factor;
}

class ScreenPixels;
// By the inner interface's id: an id stays with one interface as long as that lives.
QHash<QAccessible::Id, ScreenPixels*>& wrappers()
{
    // Never destroyed: Qt deletes the last interfaces as the process ends, after every static.
    static auto* all = new QHash<QAccessible::Id, ScreenPixels*>;
    return *all;
}

QAccessibleInterface* wrapped(QAccessibleInterface* inner);

// Qt's own interface for an object, with its rectangles (and its text's) in screen pixels. It
// takes the inner one's place in Qt's registry, so the bus, its events and its searches by point
// all meet this one.
//
// The inner one stays in the registry too, and Qt may delete the two in either order as the
// program ends: it is looked up by its id each time, never held by a pointer that may dangle.
class ScreenPixels final : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    explicit ScreenPixels(QAccessibleInterface* inner) : m_innerId(QAccessible::uniqueId(inner)) {}
    ~ScreenPixels() override
    {
        wrappers().remove(m_innerId);
        if (QAccessible::accessibleInterface(m_innerId))
            QAccessible::deleteAccessibleInterface(m_innerId);
    }

    // Only an interface that is valid is asked anything else, and its inner one is there then.
    bool isValid() const override { return inner() && inner()->isValid(); }
    QObject* object() const override { return inner() ? inner()->object() : nullptr; }
    QWindow* window() const override { return inner() ? inner()->window() : nullptr; }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = inner()->relations(match);
        for (auto& relation : found)
            relation.first = wrapped(relation.first);
        return found;
    }
    QAccessibleInterface* focusChild() const override { return wrapped(inner()->focusChild()); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Searched here, by the children's screen rectangles, the topmost first.
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* candidate = child(i);
            if (candidate && candidate->isValid() && !candidate->state().invisible && candidate->rect().contains(x, y))
                return candidate;
        }
        return nullptr;
    }
    QAccessibleInterface* parent() const override { return wrapped(inner()->parent()); }
    QAccessibleInterface* child(int index) const override { return wrapped(inner()->child(index)); }
    int childCount() const override { return inner()->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* outer = dynamic_cast<const ScreenPixels*>(child);
        return inner()->indexOfChild(outer ? outer->inner() : child);
    }
    QString text(QAccessible::Text t) const override { return inner()->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { inner()->setText(t, text); }
    QRect rect() const override { return toScreenPixels(inner()->rect(), inner()->window()); }
    QAccessible::Role role() const override { return inner()->role(); }
    QAccessible::State state() const override { return inner()->state(); }
    QColor foregroundColor() const override { return inner()->foregroundColor(); }
    QColor backgroundColor() const override { return inner()->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return innerText() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        return inner()->interface_cast(type);
    }
    void virtual_hook(int id, void* data) override { inner()->virtual_hook(id, data); }

    // The text, as the inner one has it; only its places are converted.
    void selection(int i, int* start, int* end) const override { innerText()->selection(i, start, end); }
    int selectionCount() const override { return innerText()->selectionCount(); }
    void addSelection(int start, int end) override { innerText()->addSelection(start, end); }
    void removeSelection(int i) override { innerText()->removeSelection(i); }
    void setSelection(int i, int start, int end) override { innerText()->setSelection(i, start, end); }
    int cursorPosition() const override { return innerText()->cursorPosition(); }
    void setCursorPosition(int position) override { innerText()->setCursorPosition(position); }
    QString text(int start, int end) const override { return innerText()->text(start, end); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return innerText()->textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return innerText()->textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return innerText()->textAtOffset(offset, type, start, end);
    }
    int characterCount() const override { return innerText()->characterCount(); }
    QRect characterRect(int offset) const override
    {
        return toScreenPixels(innerText()->characterRect(offset), inner()->window());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return innerText()->offsetAtPoint(fromScreenPixels(point, inner()->window()));
    }
    void scrollToSubstring(int start, int end) override { innerText()->scrollToSubstring(start, end); }
    QString attributes(int offset, int* start, int* end) const override
    {
        return innerText()->attributes(offset, start, end);
    }

private:
    QAccessibleInterface* inner() const { return QAccessible::accessibleInterface(m_innerId); }
    QAccessibleTextInterface* innerText() const { return inner()->textInterface(); }

    QAccessible::Id m_innerId;
};

QAccessibleInterface* wrapped(QAccessibleInterface* inner)
{
    if (!inner || dynamic_cast<ScreenPixels*>(inner))
        return inner;
    const QAccessible::Id id = QAccessible::uniqueId(inner);
    if (ScreenPixels* outer = wrappers().value(id))
        return outer;
    auto* outer = new ScreenPixels(inner);
    wrappers().insert(id, outer);
    // From now on Qt hands out this one for the object, and deletes it with the object.
    QAccessible::registerAccessibleInterface(outer);
    return outer;
}

// Every event reaches the bus about the wrapped object, whoever made the object's interface.
void passEventOn(QAccessibleEvent* event)
{
    if (QObject* object = event->object())
        wrapped(QAccessible::queryAccessibleInterface(object));
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

// Makes each new interface wrapped from the start: Qt's own one is made first, by the factories
// installed before this one, and registered under an id of its own.
bool g_makingInner = false;
QAccessibleInterface* wrappingFactory(const QString&, QObject* object)
{
    if (g_makingInner || !object)
        return nullptr;
    g_makingInner = true;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    g_makingInner = false;
    if (!inner || dynamic_cast<ScreenPixels*>(inner))
        return inner;
    auto* outer = new ScreenPixels(inner);
    wrappers().insert(QAccessible::uniqueId(inner), outer);
    return outer;  // registered for the object by Qt, in place of the inner one
}

}  // namespace

void installZoomedAccessibility()
{
    // Asked first, of all the factories: those installed since (a control's own) come before it.
    QAccessible::removeFactory(wrappingFactory);
    QAccessible::installFactory(wrappingFactory);
    QAccessible::installUpdateHandler(passEventOn);
    // The root of the program's tree, from which the bus finds its windows, and whatever was made
    // before: from here on the bus meets the wrapped ones only.
    wrapped(QAccessible::queryAccessibleInterface(QCoreApplication::instance()));
    for (QWidget* widget : QApplication::allWidgets())
        wrapped(QAccessible::queryAccessibleInterface(widget));
}
