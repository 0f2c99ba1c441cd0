#include "Keys.h"

#include "controls/MainMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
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

// With NumLock off the keypad's 1, 2 and 3 are End, Down and Page Down: they stop the reels all
// the same, and only the keypad's do.
constexpr std::array<Qt::Key, 3> kKeypadWithoutNumLock = {Qt::Key_End, Qt::Key_Down, Qt::Key_PageDown};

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
    for (int i = 1; i <= 3; ++i) {
        QAbstractButton& button = *stops[static_cast<std::size_t>(i - 1)];
        bind(button, stop(i));
        alsoOn(window, QKeySequence(Qt::KeypadModifier | kKeypadWithoutNumLock[static_cast<std::size_t>(i - 1)]),
               button);
    }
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
