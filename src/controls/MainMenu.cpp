#include "controls/MainMenu.h"

#include "controls/PixelScale.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Where an item's access key is marked: the index of the '&' before it, or -1.
qsizetype accessKeyMark(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return i;
        ++i;  // "&&" is a plain '&'
    }
    return -1;
}

// The menu bar's own look, over whatever style the application has. Only the bar's items differ:
// at rest they show their bare text, sized for it; in keyboard mode the chosen item is drawn as
// the style draws an item whose menu is open, its highlight, and the access keys are underlined
// as the style underlines them. In a zoomed window the bar's margins grow with its font, so that
// the bar is as tall, against the window, as at its designed size.
class KeyboardModeLook : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuBarItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem shown = *item;
        if (!showsAccessKeys(widget))
            shown.text = TMainMenu::bareText(shown.text);
        else if (inKeyboardMode(widget) && (shown.state & State_Selected))
            shown.state |= State_Sunken;
        QProxyStyle::drawControl(element, &shown, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuBarItem || !item || !widget || !item->icon.isNull() || item->text.isEmpty())
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        // Measured in the designed font and made n times larger, so that a zoomed bar is the
        // designed bar n times over; its text is set in the font n times its size.
        const int n = pixelScale(widget);
        QFont designed = widget->font();
        if (designed.pixelSize() > 0)
            designed.setPixelSize(std::max(1, designed.pixelSize() / n));
        const QString text = showsAccessKeys(widget) ? item->text : TMainMenu::bareText(item->text);
        const QSize contents = QFontMetrics(designed).size(Qt::TextShowMnemonic, text);
        return QProxyStyle::sizeFromContents(type, option, contents, widget) * n;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int designed = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_MenuBarPanelWidth:
        case PM_MenuBarItemSpacing:
        case PM_MenuBarHMargin:
        case PM_MenuBarVMargin: return designed * pixelScale(widget);
        default: return designed;
        }
    }

private:
    static bool inKeyboardMode(const QWidget* widget)
    {
        const auto* menu = qobject_cast<const TMainMenu*>(widget);
        return menu && menu->inKeyboardMode();
    }
    static bool showsAccessKeys(const QWidget* widget)
    {
        const auto* menu = qobject_cast<const TMainMenu*>(widget);
        return menu && menu->showsAccessKeys();
    }
};

// A screen reader names an item by its bare text, as the bar shows it at rest: Qt's own item
// would be named "終了(Q)". The rest is what Qt's menu bar items say.
class MenuItemInterface : public QAccessibleObject, public QAccessibleActionInterface {
public:
    MenuItemInterface(QAction* item, TMainMenu* menu) : QAccessibleObject(item), m_menu(menu) {}

    bool isValid() const override { return QAccessibleObject::isValid() && m_menu; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_menu.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return TMainMenu::bareText(item()->text());
        case QAccessible::Accelerator:
            // The item's shortcut; without one, its access key with Alt.
            if (!item()->shortcut().isEmpty())
                return item()->shortcut().toString(QKeySequence::NativeText);
            return QKeySequence::mnemonic(item()->text()).toString(QKeySequence::NativeText);
        default: return QString();
        }
    }

    QRect rect() const override
    {
        if (!m_menu)
            return QRect();
        const QRect geometry = m_menu->actionGeometry(item());
        return geometry.translated(m_menu->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        if (!m_menu || !m_menu->isVisible() || !item()->isVisible())
            s.invisible = true;
        if (!item()->isEnabled())
            s.disabled = true;
        if (m_menu && m_menu->inKeyboardMode() && m_menu->activeAction() == item())
            s.focused = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && item()->isEnabled())
            item()->trigger();
    }
    // As a desktop menu item carries them: its access key with Alt, the same as the way to it,
    // and its shortcut; the bus joins them into "mnemonic;path;accelerator".
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name != pressAction())
            return {};
        const QString mnemonic = QKeySequence::mnemonic(item()->text()).toString(QKeySequence::NativeText);
        const QString shortcut = item()->shortcut().toString(QKeySequence::NativeText);
        if (mnemonic.isEmpty())
            return shortcut.isEmpty() ? QStringList() : QStringList{shortcut};
        return {mnemonic, mnemonic, shortcut};
    }

private:
    QAction* item() const { return static_cast<QAction*>(object()); }

    QPointer<TMainMenu> m_menu;
};

// Watches the whole application for the bar: Qt's bar installs itself there, and removes itself,
// while it waits for a lone Alt's release, which would take a watch of its own along.
class EventWatch : public QObject {
public:
    using Handler = std::function<void(QObject*, QEvent*)>;
    EventWatch(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_handler(watched, event);
        return false;
    }

private:
    Handler m_handler;
};

QAccessibleInterface* menuItemFactory(const QString& className, QObject* object)
{
    auto* item = className == QLatin1String("QAction") ? qobject_cast<QAction*>(object) : nullptr;
    if (!item)
        return nullptr;
    for (QObject* owner : item->associatedObjects())
        if (auto* menu = qobject_cast<TMainMenu*>(owner))
            return new MenuItemInterface(item, menu);
    return nullptr;
}

}  // namespace

TMainMenu::TMainMenu(QWidget* parent) : QMenuBar(parent)
{
    static const bool installed = (QAccessible::installFactory(menuItemFactory), true);
    (void)installed;
    // One look for every bar, kept by the application: a widget uses its style until the very end
    // of its destruction, after its children are gone.
    static QPointer<KeyboardModeLook> look;
    if (!look) {
        look = new KeyboardModeLook;
        look->setParent(QCoreApplication::instance());
    }
    setStyle(look);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        if (now == this && before && before->window() == window())
            m_keyboardCameFrom = before;
    });
    // Mouse presses and Alt reach the widget under the pointer or with the focus, seldom the bar.
    m_watch = new EventWatch([this](QObject* watched, QEvent* event) { watchWindow(watched, event); }, this);
}

TMainMenu::~TMainMenu()
{
    // While QWidget destroys the bar's own children, events still pass the application's filters
    // and signals still arrive; by then this is no longer a TMainMenu. The watch and the focus
    // connection go first, while it still is.
    delete m_watch;
    disconnect(qApp, nullptr, this, nullptr);
}

QString TMainMenu::bareText(const QString& text)
{
    QString bare = text;
    const qsizetype mark = accessKeyMark(bare);
    // Japanese marks its access key as a Latin letter after the text: "終了(&Q)".
    if (mark >= 1 && mark + 2 < bare.size() && bare[mark - 1] == QLatin1Char('(') && bare[mark + 2] == QLatin1Char(')'))
        bare.remove(mark - 1, 4);
    else if (mark >= 0)
        bare.remove(mark, 1);
    return bare.replace(QLatin1String("&&"), QLatin1String("&"));
}

void TMainMenu::toggleKeyboardMode()
{
    // Qt hands the menu bar the keyboard, and takes it back, only on a lone Alt, which the bar
    // watches for on its window: F10 brings the window the events of one.
    QWidget* target = window();
    const QScopedValueRollback toggling(m_toggling, true);
    QKeyEvent check(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &check);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &up);
}

bool TMainMenu::eventFilter(QObject* watched, QEvent* event)
{
    // With a screen reader listening, Qt's bridge to it takes each key as it comes and hands a
    // copy on once the reader has heard it; the copy carries no time of its own. The bar's watch
    // has seen a lone Alt as it was typed, and would take the copy for another one and give the
    // keyboard straight back. Only the Alt toggleKeyboardMode sends is meant for it untimed.
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) && !m_toggling
        && QAccessible::isActive()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta) && key->timestamp() == 0)
            return false;
    }
    return QMenuBar::eventFilter(watched, event);
}

QAction* TMainMenu::accessKeyItem(const QKeyEvent& key) const
{
    const QString typed = key.text().toUpper();
    if (typed.size() != 1 || (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier)
        return nullptr;
    for (QAction* item : actions()) {
        const QString text = item->text();
        const qsizetype mark = accessKeyMark(text);
        if (mark >= 0 && text[mark + 1].toUpper() == typed[0] && !item->menu() && item->isEnabled()
            && item->isVisible())
            return item;
    }
    return nullptr;
}

bool TMainMenu::isOwnKey(const QKeyEvent& key) const
{
    switch (key.key()) {
    // Held for the next key, or a lock: no key of their own. Alt is Qt's way in and out.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right: return true;
    // Its shortcut gives the keyboard back.
    case Qt::Key_F10: return key.modifiers() == Qt::NoModifier;
    case Qt::Key_Return:
    case Qt::Key_Enter: return m_moved;
    default: return accessKeyItem(key) != nullptr;
    }
}

void TMainMenu::letGo()
{
    // Qt's Escape ends the keyboard mode and gives the keyboard back to where Qt took it from.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QMenuBar::keyPressEvent(&escape);
    if (!hasFocus())
        return;
    if (m_keyboardCameFrom)
        m_keyboardCameFrom->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

bool TMainMenu::event(QEvent* event)
{
    // A shortcut's key asks the focus first: the bar lets go, and the shortcut does its work.
    if (event->type() == QEvent::ShortcutOverride && inKeyboardMode()
        && !isOwnKey(*static_cast<QKeyEvent*>(event))) {
        letGo();
        return false;
    }
    return QMenuBar::event(event);
}

void TMainMenu::watchWindow(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The bar's own presses are its items'.
        if (inKeyboardMode() && watched != this && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window())
            letGo();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Alone: a press may come with Alt among its modifiers or not.
            const bool alt = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            setAltHeld(event->type() == QEvent::KeyPress && alt);
        }
        break;
    case QEvent::WindowDeactivate:
        // Alt+Tab: the release goes to another window.
        if (watched == window())
            setAltHeld(false);
        break;
    default: break;
    }
}

void TMainMenu::setAltHeld(bool held)
{
    if (held == m_altHeld)
        return;
    m_altHeld = held;
    if (!inKeyboardMode())
        relayout();
}

bool TMainMenu::passOn(QKeyEvent* event)
{
    QWidget* focus = window()->focusWidget();
    if (!focus || focus == this)
        return false;
    QCoreApplication::sendEvent(focus, event);
    return true;
}

void TMainMenu::keyPressEvent(QKeyEvent* event)
{
    if (!inKeyboardMode()) {
        if (!passOn(event))
            QMenuBar::keyPressEvent(event);
        return;
    }
    if (!isOwnKey(*event)) {
        letGo();
        if (!passOn(event))
            event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
        m_moved = true;
    // Qt only selects the item of an access key; one without a menu is chosen at once, as on the
    // desktop's menu bars, the way Qt chooses it on Return.
    if (QAction* item = accessKeyItem(*event)) {
        setActiveAction(item);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QMenuBar::keyPressEvent(&enter);
        event->accept();
        return;
    }
    QMenuBar::keyPressEvent(event);
}

void TMainMenu::keyReleaseEvent(QKeyEvent* event)
{
    // The release of a key that let go, Space's click among them.
    if (inKeyboardMode() || !passOn(event))
        QMenuBar::keyReleaseEvent(event);
}

void TMainMenu::focusInEvent(QFocusEvent* event)
{
    // The keyboard mode's texts are wider: the bar lays its items out again, before Qt chooses the
    // first of them (laying them out forgets the chosen one).
    m_moved = false;
    relayout();
    QMenuBar::focusInEvent(event);
}

void TMainMenu::focusOutEvent(QFocusEvent* event)
{
    QMenuBar::focusOutEvent(event);
    // The window lost the keyboard while the bar had it (F1 opened the About box, the player
    // went to another window): Qt ends the keyboard mode but leaves the bar the window's focus,
    // where Space and Enter would find no stop button when the window comes back. The keyboard
    // goes back where it came from, as after Escape.
    if (event->reason() == Qt::ActiveWindowFocusReason && window()->focusWidget() == this && m_keyboardCameFrom)
        m_keyboardCameFrom->setFocus(Qt::OtherFocusReason);
    relayout();
}

void TMainMenu::relayout()
{
    // The bar measures its items only when its style changes; the look's answer just did.
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &changed);
}
