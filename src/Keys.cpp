#include "Keys.h"

#include "controls/MainMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QShortcutEvent>

namespace {

// A button's own shortcut presses it with a 100 ms animation and clicks only then; a stop must
// land on the tick the key was pressed, as a click or Space does, so the key clicks at once.
class ClickAtOnce : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            static_cast<QAbstractButton*>(watched)->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// With NumLock off the keypad's 1, 2 and 3 arrive as its End, Down and Page Down. Qt's shortcuts
// cannot tell those from the main End, Down (an arrow) and Page Down, so they are caught as they
// reach a stop button, where the keyboard is while a game is played.
constexpr std::array<Qt::Key, 3> kKeypadWithoutNumLock = {Qt::Key_End, Qt::Key_Down, Qt::Key_PageDown};

class KeypadStops : public QObject {
public:
    KeypadStops(const std::array<QAbstractButton*, 3>& stops, QObject* parent) : QObject(parent), m_stops(stops)
    {
        for (QAbstractButton* button : m_stops)
            button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            if (const int reel = Keys::keypadStop(*static_cast<QKeyEvent*>(event))) {
                m_stops[static_cast<std::size_t>(reel - 1)]->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::array<QAbstractButton*, 3> m_stops;
};

// Another key for what a control does: clicks it at once, as its own key does.
void alsoOn(QWidget& window, const QKeySequence& key, QAbstractButton& button)
{
    auto* shortcut = new QShortcut(key, &window);
    QObject::connect(shortcut, &QShortcut::activated, &button, &QAbstractButton::click);
}

}  // namespace

namespace Keys {

QKeySequence go() { return QKeySequence(Qt::Key_G); }
QKeySequence stop(int reel) { return QKeySequence(Qt::Key_0 + reel); }
QKeySequence quit() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }
QKeySequence about() { return QKeySequence(Qt::Key_F1); }
QKeySequence menu() { return QKeySequence(Qt::Key_F10); }

int keypadStop(const QKeyEvent& key)
{
    if (!(key.modifiers() & Qt::KeypadModifier))
        return 0;
    for (std::size_t i = 0; i < kKeypadWithoutNumLock.size(); ++i)
        if (key.key() == kKeypadWithoutNumLock[i])
            return static_cast<int>(i) + 1;
    return 0;
}

void install(QWidget& window, QAbstractButton& goButton, const std::array<QAbstractButton*, 3>& stops,
             QAction& quitItem, QAction& aboutItem, TMainMenu& menuBar)
{
    auto* clicker = new ClickAtOnce(&window);
    const auto bind = [clicker](QAbstractButton& button, const QKeySequence& key) {
        button.setShortcut(key);
        button.installEventFilter(clicker);
    };
    bind(goButton, go());
    // G whether the letter comes capital or not: Shift+G, as Caps Lock with Shift gives it.
    alsoOn(window, QKeySequence(Qt::SHIFT | Qt::Key_G), goButton);
    for (int i = 1; i <= 3; ++i)
        bind(*stops[static_cast<std::size_t>(i - 1)], stop(i));
    new KeypadStops(stops, &window);
    quitItem.setShortcut(quit());
    aboutItem.setShortcut(about());
    auto* toMenu = new QShortcut(menu(), &window);
    QObject::connect(toMenu, &QShortcut::activated, &menuBar, &TMainMenu::toggleKeyboardMode);
}

void installInAboutBox(QWidget& box, QAction& quitItem)
{
    auto* shortcut = new QShortcut(quit(), &box);
    QObject::connect(shortcut, &QShortcut::activated, &quitItem, &QAction::trigger);
}

}  // namespace Keys
