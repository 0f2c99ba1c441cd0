#include "AccessibleBox.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class AccessibleBoxInterface : public QAccessibleWidget {
public:
    explicit AccessibleBoxInterface(TAccessibleBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<TAccessibleBox*>(widget())->value();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* boxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TAccessibleBox") && object && object->isWidgetType())
        return new AccessibleBoxInterface(static_cast<TAccessibleBox*>(object));
    return nullptr;
}

} // namespace

TAccessibleBox::TAccessibleBox(const QString& name, const QString& description, ValueSource value, QWidget* parent)
    : QWidget(parent), m_value(std::move(value))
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

void TAccessibleBox::valueMayHaveChanged()
{
    if (!QAccessible::isActive())
        return;
    const QString now = value();
    if (now == m_lastAnnounced)
        return;
    m_lastAnnounced = now;
    QAccessibleValueChangeEvent event(this, now);
    QAccessible::updateAccessibility(&event);
}
