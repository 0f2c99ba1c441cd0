#include "Keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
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

}  // namespace

namespace Keys {

QKeySequence go() { return QKeySequence(Qt::Key_G); }
QKeySequence stop(int reel) { return QKeySequence(Qt::Key_0 + reel); }
QKeySequence quit() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }
QKeySequence about() { return QKeySequence(Qt::Key_F1); }

void install(QWidget& window, QAbstractButton& goButton, const std::array<QAbstractButton*, 3>& stops,
             QAction& quitItem, QAction& aboutItem)
{
    auto* clicker = new ClickAtOnce(&window);
    const auto bind = [clicker](QAbstractButton& button, const QKeySequence& key) {
        button.setShortcut(key);
        button.installEventFilter(clicker);
    };
    bind(goButton, go());
    for (int i = 1; i <= 3; ++i)
        bind(*stops[static_cast<std::size_t>(i - 1)], stop(i));
    quitItem.setShortcut(quit());
    aboutItem.setShortcut(about());
}

}  // namespace Keys
