#include "Unit2.h"
#include "support/ActiveWindow.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window, shown and active, so its keys reach it as a user's keys do.
struct ActiveWindow : Window {
    ActiveWindow() { EXPECT_TRUE(activateForTest(*form)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), key, modifiers);
    }
};

QStringList keyBindings(QObject* control)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    if (!iface || !iface->actionInterface())
        return {QStringLiteral("<no action>")};
    return iface->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction());
}

QAccessibleInterface* menuItem(TForm1& form, QAction* action)
{
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form.menuBar());
    for (int i = 0; bar && i < bar->childCount(); ++i)
        if (bar->child(i)->object() == action)
            return bar->child(i);
    return nullptr;
}

TEST(Keys, EachControlListsItsKeyAsThePressActionsBinding)
{
    ActiveWindow w;
    TForm1& f = *w.form;
    EXPECT_EQ(keyBindings(f.GoButton), QStringList{"G"});
    EXPECT_EQ(keyBindings(f.BT1), QStringList{"1"});
    EXPECT_EQ(keyBindings(f.BT2), QStringList{"2"});
    EXPECT_EQ(keyBindings(f.BT3), QStringList{"3"});
    // A menu item has no binding of its own; the bus then gives its accelerator.
    QAccessibleInterface* exit = menuItem(f, f.Exit1);
    QAccessibleInterface* about = menuItem(f, f.About1);
    ASSERT_TRUE(exit && about);
    EXPECT_EQ(exit->text(QAccessible::Accelerator), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(about->text(QAccessible::Accelerator), QStringLiteral("F1"));
}

TEST(Keys, AWholeGameByKeysAlone)
{
    ActiveWindow w;
    w.draws = {0};
    w.press(Qt::Key_G);
    ASSERT_TRUE(w.form->isSpinTimerOn()) << "G starts a game";
    EXPECT_EQ(QApplication::focusWidget(), w.form->BT1) << "the focus stays where it was";
    w.press(Qt::Key_G);  // a second Go while the reels spin is refused, as a click is
    EXPECT_EQ(w.state().StopCount, 0);

    // The number keys stop their reels at once, in any order, from the main keys and the keypad.
    w.press(Qt::Key_3);
    EXPECT_EQ(w.state().reel(3).Spinning, 0);
    EXPECT_EQ(w.state().reel(1).Spinning, 1);
    w.press(Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(w.state().reel(1).Spinning, 0);
    w.press(Qt::Key_2);
    EXPECT_EQ(w.state().reel(2).Spinning, 0);
    EXPECT_EQ(w.state().StopCount, 3);
    EXPECT_EQ(w.state().stopOrder(1), w.state().reel(3).StopTarget) << "reel 3 was stopped first";
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));

    w.press(Qt::Key_G);
    EXPECT_TRUE(w.form->isSpinTimerOn()) << "and G starts the next one";
}

// Space, Return and both Enters press the focused stop button and nothing else.
TEST(Keys, EveryEnterAndSpacePressTheFocusedStopButton)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* what;
    };
    const Case cases[] = {
        {Qt::Key_Space, Qt::NoModifier, "Space"},
        {Qt::Key_Return, Qt::NoModifier, "Return"},
        {Qt::Key_Enter, Qt::NoModifier, "Enter"},
        {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
    };
    for (const Case& c : cases) {
        ActiveWindow w;
        w.press(Qt::Key_G);
        ASSERT_TRUE(w.form->isSpinTimerOn());
        w.form->BT2->setFocus();
        w.press(c.key, c.modifiers);
        EXPECT_EQ(w.state().reel(2).Spinning, 0) << c.what;
        EXPECT_EQ(w.state().StopCount, 1) << c.what << " stops only the focused reel";
        EXPECT_TRUE(w.form->isSpinTimerOn()) << c.what;
    }
}

TEST(Keys, F1OpensTheAboutBoxAndCtrlQQuits)
{
    ActiveWindow w;
    int seen = 0;
    QTimer::singleShot(0, w.form.get(), [&] {
        if (auto* dialog = qobject_cast<TFhelp*>(QApplication::activeModalWidget())) {
            ++seen;
            dialog->close();
        }
    });
    QTimer::singleShot(15000, w.form.get(), [] {
        if (auto* modal = QApplication::activeModalWidget())
            modal->close();
    });
    w.press(Qt::Key_F1);
    EXPECT_EQ(seen, 1) << "F1 opens the About box";

    QSignalSpy quit(w.form->Exit1, &QAction::triggered);
    ASSERT_TRUE(activateForTest(*w.form));
    w.press(Qt::Key_G);
    ASSERT_TRUE(w.form->isSpinTimerOn());
    w.press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1) << "Ctrl+Q is 終了";
    EXPECT_FALSE(w.form->isSpinTimerOn()) << "quitting stops the spin first";
}

}  // namespace
