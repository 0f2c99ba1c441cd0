#include "Keys.h"
#include "Unit2.h"
#include "controls/MainMenu.h"
#include "support/ActiveWindow.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window, shown and active, so its keys reach it as a user's keys do. Shown on the screen
// first, as a player's window always is before it goes: weston 14 can crash on windows that come
// and go before it has shown them.
struct ActiveWindow : Window {
    ActiveWindow() { EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()) && activateForTest(*form)); }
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
    // A menu item's as the desktop's: its access key with Alt, the way to it, its shortcut.
    QAccessibleInterface* exit = menuItem(f, f.Exit1);
    QAccessibleInterface* about = menuItem(f, f.About1);
    ASSERT_TRUE(exit && about);
    EXPECT_EQ(exit->text(QAccessible::Accelerator), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(about->text(QAccessible::Accelerator), QStringLiteral("F1"));
    EXPECT_EQ(keyBindings(f.Exit1), (QStringList{"Alt+Q", "Alt+Q", "Ctrl+Q"}));
    EXPECT_EQ(keyBindings(f.About1), (QStringList{"Alt+A", "Alt+A", "F1"}));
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

// The other keys for Go and the stops: Shift+G (Caps Lock with Shift), and the keypad's 1, 2, 3
// with NumLock off, which arrive as its End, Down and Page Down. The main End and Down are not.
TEST(Keys, ShiftGAndTheKeypadWithoutNumLockPlayAsGAndTheNumbers)
{
    ActiveWindow w;
    w.draws = {0, 0};
    w.press(Qt::Key_G, Qt::ShiftModifier);
    ASSERT_TRUE(w.form->isSpinTimerOn()) << "Shift+G starts a game";
    const std::pair<Qt::Key, int> keypad[] = {{Qt::Key_PageDown, 3}, {Qt::Key_End, 1}, {Qt::Key_Down, 2}};
    for (const auto& [key, reel] : keypad) {
        w.press(key, Qt::KeypadModifier);
        EXPECT_EQ(w.state().reel(reel).Spinning, 0) << "the keypad stops reel " << reel;
    }
    EXPECT_EQ(w.state().StopCount, 3);
    EXPECT_EQ(w.state().stopOrder(1), w.state().reel(3).StopTarget) << "reel 3 was stopped first";
    EXPECT_FALSE(w.form->BT1->FocusMark()) << "a stop by the keypad moves no focus";
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));

    w.press(Qt::Key_G);
    ASSERT_TRUE(w.form->isSpinTimerOn());
    w.press(Qt::Key_End);
    w.press(Qt::Key_Down);
    w.press(Qt::Key_PageDown);
    EXPECT_EQ(w.state().StopCount, 0) << "the main End, Down and Page Down stop nothing";
}

// A lone Alt or F10 hands the keyboard to the menu bar, which shows it. A stray one before the
// game's keys quits nothing: each of those keys lets the bar go and does its work, Return and
// Enter on the first item, 終了, among them. Only a move to 終了 or its own key chooses it.
TEST(Keys, AfterAStrayAltOrF10TheGamesKeysPlayAndNothingQuits)
{
    using Press = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    const Press alt{Qt::Key_Alt, Qt::AltModifier};
    const Press f10{Qt::Key_F10, {}};
    const Press click{Qt::Key_unknown, {}};  // a click on the green area
    struct Case {
        const char* what;
        std::vector<Press> keys;
        int stops;  // stops taken by the end
    };
    const Case cases[] = {
        {"Alt G Space Space Space Return", {alt, {Qt::Key_G, {}}, {Qt::Key_Space, {}}, {Qt::Key_Space, {}},
                                            {Qt::Key_Space, {}}, {Qt::Key_Return, {}}}, 1},
        {"F10 G Return", {{Qt::Key_G, {}}, f10, {Qt::Key_Return, {}}}, 1},
        {"G Alt KP_Enter", {{Qt::Key_G, {}}, alt, {Qt::Key_Enter, Qt::KeypadModifier}}, 1},
        {"Alt G KP_End KP_Down KP_Next", {alt, {Qt::Key_G, {}}, {Qt::Key_End, Qt::KeypadModifier},
                                          {Qt::Key_Down, Qt::KeypadModifier}, {Qt::Key_PageDown, Qt::KeypadModifier}}, 3},
        {"G F10 KP_End KP_Down KP_Next", {{Qt::Key_G, {}}, f10, {Qt::Key_End, Qt::KeypadModifier},
                                          {Qt::Key_Down, Qt::KeypadModifier}, {Qt::Key_PageDown, Qt::KeypadModifier}}, 3},
        {"G F10 click Return", {{Qt::Key_G, {}}, f10, click, {Qt::Key_Return, {}}}, 1},
        {"G Alt 2 Alt 3", {{Qt::Key_G, {}}, alt, {Qt::Key_2, {}}, alt, {Qt::Key_3, {}}}, 2},
        {"G Alt Tab Space", {{Qt::Key_G, {}}, alt, {Qt::Key_Tab, {}}, {Qt::Key_Space, {}}}, 1},
    };
    for (const Case& c : cases) {
        ActiveWindow w;
        QSignalSpy quit(w.form->Exit1, &QAction::triggered);
        for (const auto& [key, modifiers] : c.keys) {
            if (key == Qt::Key_unknown)
                QTest::mouseClick(w.form->centralWidget(), Qt::LeftButton, {}, QPoint(150, 5));
            else
                w.press(key, modifiers);
        }
        EXPECT_EQ(quit.count(), 0) << c.what;
        EXPECT_FALSE(w.form->MainMenu1->inKeyboardMode()) << c.what;
        EXPECT_EQ(w.state().StopCount, c.stops) << c.what;
        EXPECT_TRUE(w.form->isSpinTimerOn()) << c.what << ": the game goes on";
    }
}

TEST(Keys, 終了IsChosenOnPurposeOnly)
{
    using Press = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    const std::pair<const char*, std::vector<Press>> cases[] = {
        {"F10 Right Left Return", {{Qt::Key_F10, {}}, {Qt::Key_Right, {}}, {Qt::Key_Left, {}}, {Qt::Key_Return, {}}}},
        {"Alt Right Left KP_Enter",
         {{Qt::Key_Alt, Qt::AltModifier}, {Qt::Key_Right, {}}, {Qt::Key_Left, {}}, {Qt::Key_Enter, Qt::KeypadModifier}}},
        {"F10 Q", {{Qt::Key_F10, {}}, {Qt::Key_Q, {}}}},
        {"Alt+Q", {{Qt::Key_Q, Qt::AltModifier}}},
        {"G Ctrl+Q", {{Qt::Key_G, {}}, {Qt::Key_Q, Qt::ControlModifier}}},
    };
    for (const auto& [what, keys] : cases) {
        ActiveWindow w;
        QSignalSpy quit(w.form->Exit1, &QAction::triggered);
        for (const auto& [key, modifiers] : keys)
            w.press(key, modifiers);
        EXPECT_EQ(quit.count(), 1) << what;
    }
}

// F1 in the menu's keyboard mode opens the About box: the window loses the keyboard, and when it
// comes back the keyboard is the stop buttons' again, not the menu bar's with nothing chosen.
TEST(Keys, AfterTheAboutBoxTheKeyboardIsTheStopButtonsAgain)
{
    ActiveWindow w;
    w.press(Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(w.form->MainMenu1->inKeyboardMode());
    bool opened = false;
    QTimer::singleShot(0, w.form.get(), [&] {
        if (auto* dialog = qobject_cast<TFhelp*>(QApplication::activeModalWidget())) {
            // The box has the keyboard, as the desktop gives it (a headless compositor would not).
            opened = QTest::qWaitForWindowExposed(dialog) && activateForTest(*dialog);
            dialog->close();
        }
    });
    w.press(Qt::Key_F1);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(activateForTest(*w.form));
    EXPECT_FALSE(w.form->MainMenu1->inKeyboardMode());
    EXPECT_EQ(QApplication::focusWidget(), w.form->BT1);
    w.press(Qt::Key_G);
    w.press(Qt::Key_Space);
    EXPECT_EQ(w.state().reel(1).Spinning, 0) << "Space stops the reel";
}

// The stop buttons show the focus ring once the player moves the focus or presses a button by
// key, and never for a player who only clicks.
TEST(Keys, TheFocusRingShowsFromTheFirstKeyThatMovesOrPresses)
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Tab, {}},   {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Right, {}}, {Qt::Key_Left, {}},
        {Qt::Key_Space, {}}, {Qt::Key_Return, {}},
        {Qt::Key_Enter, {}}, {Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        const std::string what = QKeySequence(key | modifiers).toString().toStdString();
        ActiveWindow w;
        const QImage unfocused = w.form->BT2->grab().toImage();
        w.press(key, modifiers);
        TRndRectBtn* focused = qobject_cast<TRndRectBtn*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr) << what;
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(w.form->stopButton(i)->FocusMark()) << what;
        // Every button shows the same face at rest: the focused one shows the ring on it.
        EXPECT_NE(focused->grab().toImage(), unfocused) << what;
    }
}

// Back to the mouse: a click, on a stop button or anywhere in the window, hides the ring again,
// and the next key that moves or presses brings it back.
TEST(Keys, AClickHidesTheFocusRingUntilTheNextKey)
{
    ActiveWindow w;
    const auto ringShown = [&] { return w.form->BT1->FocusMark() && w.form->BT3->FocusMark(); };
    for (const bool onAButton : {true, false}) {
        w.press(Qt::Key_Tab);
        ASSERT_TRUE(ringShown());
        const QImage withRing = w.form->BT2->grab().toImage();
        if (onAButton)
            w.clickStop(2);
        else
            QTest::mouseClick(w.form->centralWidget(), Qt::LeftButton, {}, QPoint(150, 5));
        for (int i = 1; i <= 3; ++i)
            EXPECT_FALSE(w.form->stopButton(i)->FocusMark()) << (onAButton ? "a stop button" : "the green area");
        if (onAButton) {
            EXPECT_NE(w.form->BT2->grab().toImage(), withRing) << "the clicked button has the focus, without a ring";
        }
        w.press(Qt::Key_Space);
        EXPECT_TRUE(ringShown()) << "Space brings it back";
        w.clickGo();
    }
}

TEST(Keys, AMousePlayerNeverSeesTheFocusRing)
{
    ActiveWindow w;
    const QRect stops(9, 47, 105, 29);
    const auto shown = [&] { return w.form->centralWidget()->grab(stops).toImage(); };
    const QImage atRest = shown();
    for (int game = 0; game < 2; ++game) {
        w.clickGo();
        for (int i = 1; i <= 3; ++i)
            w.clickStop(i);
        ASSERT_TRUE(waitFor([&] { return w.settled(); }));
        w.form->Timer1->stop();  // a win's colours aside, the buttons are as they were
        for (int i = 1; i <= 3; ++i)
            w.form->stopButton(i)->setColor(clPurple);
    }
    EXPECT_EQ(QApplication::focusWidget(), w.form->BT3) << "the last click took the focus";
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(w.form->stopButton(i)->FocusMark());
    EXPECT_EQ(shown(), atRest);
}

// The manual page and the README list every key of the game, as the program names it.
TEST(Keys, TheManualPageAndTheReadmeNameEveryKey)
{
    std::vector<QString> keys;
    for (const QKeySequence& key :
         {Keys::go(), Keys::stop(1), Keys::stop(2), Keys::stop(3), Keys::about(), Keys::quit(), Keys::menu(),
          QKeySequence(Qt::SHIFT | Qt::Key_G), QKeySequence(Qt::Key_End), QKeySequence(Qt::Key_PageDown)})
        keys.push_back(key.toString());
    for (const char* key : {"Alt+Q", "Alt+A", "Tab", "Space", "Enter", "Escape", "Alt"})
        keys.push_back(QString::fromLatin1(key));
    for (const char* path : {POTESLOT_MANUAL_PAGE, POTESLOT_README}) {
        QFile file(QString::fromUtf8(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        // The manual page writes a minus as "\-"; "Page Down" may be written "PgDown" by Qt.
        const QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        for (QString key : keys) {
            key.replace(QStringLiteral("PgDown"), QStringLiteral("Page Down"));
            EXPECT_TRUE(text.contains(key)) << path << " lacks " << key.toStdString();
        }
    }
}

}  // namespace
