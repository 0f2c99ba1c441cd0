#include "controls/AccessibleBox.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <utility>

namespace {

// A picture that reads as one line of text: screen readers read a Text interface (Orca's flat
// review reads it where the picture lies); the bus carries no Value interface for words.
class AccessibleBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleBoxInterface(TAccessibleBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    // Read-only text: no caret to speak of, no selection.
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shown();
        startOffset = qBound(0, startOffset, static_cast<int>(all.size()));
        endOffset = endOffset < 0 ? static_cast<int>(all.size())
                                  : qBound(startOffset, endOffset, static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return 0; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QString shown() const { return static_cast<TAccessibleBox*>(widget())->value(); }
};

QAccessibleInterface* boxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TAccessibleBox") && object && object->isWidgetType())
        return new AccessibleBoxInterface(static_cast<TAccessibleBox*>(object));
    return nullptr;
}

}  // namespace

TAccessibleBox::TAccessibleBox(const QString& name, const QString& description, int state, TextOf textOf,
                               QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_textOf(std::move(textOf))
{
    static const bool installed = (QAccessible::installFactory(boxFactory), true);
    (void)installed;
    setAccessibleName(name);
    setAccessibleDescription(description);
    // Seen by assistive technology only: clicks and painting go straight through to the window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // It never paints, so it stays out of every repaint of the reel or mascot under it: without
    // this, each spin tick would run three paint events that draw nothing.
    setUpdatesEnabled(false);
}

void TAccessibleBox::setState(int now)
{
    // Kept up to date even while nobody listens, so a screen reader that starts later is told
    // what text a change replaced: one number per reel and tick, words only for a listener.
    if (now == m_state)
        return;
    const int before = std::exchange(m_state, now);
    if (!QAccessible::isActive())
        return;
    const QString beforeText = m_textOf(before);
    const QString nowText = m_textOf(now);
    if (beforeText == nowText)
        return;  // another frame of the same face
    // The whole text is replaced: the bus sends it as a deletion and an insertion.
    QAccessibleTextUpdateEvent event(this, 0, beforeText, nowText);
    QAccessible::updateAccessibility(&event);
}
