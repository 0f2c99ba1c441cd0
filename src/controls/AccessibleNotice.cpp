#include "controls/AccessibleNotice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* noticeFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TAccessibleNotice") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

}  // namespace

TAccessibleNotice::TAccessibleNotice(QWidget* parent) : QWidget(parent)
{
    static const bool installed = (QAccessible::installFactory(noticeFactory), true);
    (void)installed;
    // Heard, never seen or clicked: it draws nothing over the window and takes no input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setUpdatesEnabled(false);
    hide();
}

void TAccessibleNotice::announce(const QString& sentence)
{
    // Hidden first, so that every announcement, the same sentence as last time included, is a
    // fresh appearance on the bus.
    hide();
    setAccessibleName(sentence);
    show();
}
