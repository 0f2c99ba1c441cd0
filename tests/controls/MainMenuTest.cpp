/*
 * Drives a TMainMenu with simulated keys and mouse in a small shown window, and judges it by what
 * can be observed: its picture, the focus, the actions triggered and the keys that reach the
 * widget below it. MenuWindow builds that window round whichever bar it is given, so a plain
 * QMenuBar can serve as the reference for pixels and geometry; Ours puts the TMainMenu in. Keys go
 * to whatever widget has the focus at that moment, so each test depends on the window being active
 * and the button focused before its first press. Cases in the longer tables get a new window each,
 * so no mode or focus carries over.
 */
#include "controls/MainMenu.h"

#include "platform/Fonts.h"
#include "support/ActiveWindow.h"

#include <QAccessible>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A button that keeps the keys it is given, Alt aside, which the way into the bar gives it.
class KeyedButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // In order of arrival. A test reads it to tell a key the bar kept from one that went on to the
    // button.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // With Alt recorded, entering the bar by Alt and then pressing G would leave two entries,
        // and the comparison with a list of G alone would fail.
        if (event->key() != Qt::Key_Alt)
            keys.append(event->key());
        // The base class still gets every key, so the button goes on behaving as an ordinary one.
        QPushButton::keyPressEvent(event);
    }
};

// A window with a menu bar of two items above a button that holds the focus, as the game's
// window has it: the bar is either ours or Qt's own, with the texts given.
struct MenuWindow {
    QMainWindow window;
    // These pointers own nothing: the window owns the bar and the button once they are set on it,
    // and the bar owns its actions, so all of them go with the window.
    QMenuBar* bar = nullptr;
    QAction* first = nullptr;
    QAction* second = nullptr;
    KeyedButton* button = nullptr;

    MenuWindow(QMenuBar* menuBar, const char* firstText, const char* secondText)
    {
        // The bar takes its font from the window. Two bars can only be compared pixel for pixel if
        // both are measured and drawn in the same face and size.
        window.setFont(interfaceFont(15));
        bar = menuBar;
        window.setMenuBar(bar);
        first = bar->addAction(QString::fromUtf8(firstText));
        second = bar->addAction(QString::fromUtf8(secondText));
        button = new KeyedButton(QStringLiteral("x"), &window);
        window.setCentralWidget(button);
        window.resize(166, 60);
        window.show();
        // Activation comes before setFocus because an inactive window has no application focus
        // widget, and press() would have no target. It is an EXPECT because a fatal assertion
        // returns from its function, which a constructor does not allow.
        EXPECT_TRUE(activateForTest(window));
        button->setFocus();
    }

    // Valid only when the bar was made as a TMainMenu, as Ours does. The cast is unchecked, so it
    // must not be called on a window holding a plain QMenuBar.
    TMainMenu* menu() const { return static_cast<TMainMenu*>(bar); }
    QImage picture() const { return bar->grab().toImage(); }
    // Sends a press and a release. The target is looked up anew at each call, so a run of presses
    // follows the focus as it moves between bar and button.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

// The default texts fix the access keys to Q and A, which later tests press by name.
struct Ours : MenuWindow {
    explicit Ours(const char* a = "終了(&Q)", const char* b = "説明(&A)") : MenuWindow(new TMainMenu, a, b) {}
};

TEST(MainMenu, TheBareTextLeavesOutTheAccessKey)
{
    // A bracketed key goes together with its brackets, so (&X) leaves nothing. In a(&b the bracket
    // never closes, so only the ampersand goes and a(b remains. A doubled ampersand stands for one
    // literal sign: Save && &Quit keeps one and loses the marker before Quit.
    const std::pair<const char*, const char*> cases[] = {
        {"終了(&Q)", "終了"}, {"&Quit", "Quit"}, {"Save && &Quit", "Save & Quit"},
        {"A && B", "A & B"},  {"説明", "説明"},  {"(&X)", ""},
        {"a(&b", "a(b"},
    };
    for (const auto& [text, bare] : cases)
        EXPECT_EQ(TMainMenu::bareText(QString::fromUtf8(text)), QString::fromUtf8(bare)) << text;
}

// At rest the bar is, pixel for pixel, a plain bar of the bare texts.
TEST(MainMenu, AtRestItIsThePlainBarOfTheBareTexts)
{
    const std::pair<std::pair<const char*, const char*>, std::pair<const char*, const char*>> cases[] = {
        {{"終了(&Q)", "説明(&A)"}, {"終了", "説明"}},
        {{"&Quit", "&About"}, {"Quit", "About"}},
    };
    for (const auto& [marked, bare] : cases) {
        Ours ours(marked.first, marked.second);
        MenuWindow plain(new QMenuBar, bare.first, bare.second);
        // Checked first and fatally: bars of different sizes cannot have equal pictures, and the
        // size is the clearer message.
        ASSERT_EQ(ours.bar->size(), plain.bar->size()) << marked.first;
        EXPECT_EQ(ours.picture(), plain.picture()) << marked.first;
        // The second item's place depends on the width of the first, so this also shows that the
        // first was measured without its access key.
        EXPECT_EQ(ours.bar->actionGeometry(ours.second), plain.bar->actionGeometry(plain.second)) << marked.first;
        // Hovered by the mouse, as a plain bar, too.
        QTest::mouseMove(ours.bar, ours.bar->actionGeometry(ours.first).center());
        QTest::mouseMove(plain.bar, plain.bar->actionGeometry(plain.first).center());
        EXPECT_EQ(ours.picture(), plain.picture()) << marked.first << " hovered";
    }
}

TEST(MainMenu, InKeyboardModeTheChosenItemIsHighlightedUntilTheKeyboardGoesBack)
{
    Ours w;
    // The reference for both ways out, Escape and a second toggle: either must restore this
    // picture exactly.
    const QImage atRest = w.picture();
    w.menu()->toggleKeyboardMode();
    ASSERT_TRUE(w.menu()->inKeyboardMode());
    EXPECT_EQ(w.bar->activeAction(), w.first);
    const QImage chosenFirst = w.picture();
    EXPECT_NE(chosenFirst, atRest);
    // The highlight is the palette's, and it lies on the chosen item.
    const QColor highlight = w.bar->palette().color(QPalette::Highlight);
    const QRect secondRect = w.bar->actionGeometry(w.second);
    // Two pixels in from the item's corner, to sample its background rather than its text.
    EXPECT_EQ(chosenFirst.pixelColor(w.bar->actionGeometry(w.first).topLeft() + QPoint(2, 2)), highlight);
    EXPECT_NE(chosenFirst.pixelColor(secondRect.topLeft() + QPoint(2, 2)), highlight);

    w.press(Qt::Key_Right);
    EXPECT_EQ(w.bar->activeAction(), w.second);
    EXPECT_EQ(w.picture().pixelColor(w.bar->actionGeometry(w.second).topLeft() + QPoint(2, 2)), highlight);

    w.press(Qt::Key_Escape);
    EXPECT_FALSE(w.menu()->inKeyboardMode());
    EXPECT_EQ(QApplication::focusWidget(), w.button) << "the keyboard goes back where it was";
    EXPECT_EQ(w.picture(), atRest);

    // A second toggle gives it back as well.
    w.menu()->toggleKeyboardMode();
    ASSERT_TRUE(w.menu()->inKeyboardMode());
    w.menu()->toggleKeyboardMode();
    EXPECT_EQ(QApplication::focusWidget(), w.button);
    EXPECT_EQ(w.picture(), atRest);
}

// Entering highlights the first item without making Return choose it; a move of the highlight is
// what arms Return.
TEST(MainMenu, ALoneAltHandsItTheKeyboardAndReturnChoosesOnlyAfterAMove)
{
    Ours w;
    QSignalSpy firstChosen(w.first, &QAction::triggered);
    QSignalSpy secondChosen(w.second, &QAction::triggered);
    // Press and release with no other key between them, which is what makes it a lone Alt.
    w.press(Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(w.menu()->inKeyboardMode()) << "a lone Alt";
    w.press(Qt::Key_Right);
    w.press(Qt::Key_Return);
    EXPECT_EQ(secondChosen.count(), 1) << "Return chooses the item moved to";
    EXPECT_FALSE(w.menu()->inKeyboardMode());
    EXPECT_EQ(QApplication::focusWidget(), w.button);

    // Back on the first item by a move: Return chooses it, keypad Enter too.
    for (const auto modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        // Right and then Left ends on the item it began with, so the move itself must count and
        // not a change of item. Each round enters afresh, since choosing ends the mode.
        w.menu()->toggleKeyboardMode();
        w.press(Qt::Key_Right);
        w.press(Qt::Key_Left);
        w.press(modifiers ? Qt::Key_Enter : Qt::Key_Return, modifiers);
    }
    // One for each round, Return and keypad Enter.
    EXPECT_EQ(firstChosen.count(), 2);
    EXPECT_TRUE(w.button->keys.isEmpty()) << "the bar's own keys stay the bar's";
}

// In keyboard mode every key that is not the bar's lets go: the keyboard goes back, the key goes
// on to where it went, and no item is chosen. Return and Enter are the bar's only after a move.
TEST(MainMenu, EveryOtherKeyLetsGoAndDoesItsOwnWork)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, {}},
        {Qt::Key_Tab, {}},    {Qt::Key_G, {}},                      {Qt::Key_X, {}},
        {Qt::Key_1, {}},      {Qt::Key_End, Qt::KeypadModifier},    {Qt::Key_Down, {}},
        {Qt::Key_Menu, {}},   {Qt::Key_F10, Qt::ShiftModifier},     {Qt::Key_Up, {}},
    };
    // The null pointer stands for entering by a lone Alt. Its cast gives both list elements the
    // same member pointer type, which the loop needs to deduce the list.
    for (const auto enter : {&TMainMenu::toggleKeyboardMode, static_cast<void (TMainMenu::*)()>(nullptr)}) {
        for (const Case& c : cases) {
            Ours w;
            QSignalSpy first(w.first, &QAction::triggered);
            QSignalSpy second(w.second, &QAction::triggered);
            if (enter)
                (w.menu()->*enter)();
            else
                w.press(Qt::Key_Alt, Qt::AltModifier);
            ASSERT_TRUE(w.menu()->inKeyboardMode());
            const std::string what = QKeySequence(c.key | c.modifiers).toString().toStdString();
            w.press(c.key, c.modifiers);
            EXPECT_FALSE(w.menu()->inKeyboardMode()) << what;
            EXPECT_EQ(first.count() + second.count(), 0) << what;
            // Tab's own work is to move the focus, so where the focus ends up is left open for it.
            // That the key reached the button is still checked below.
            if (c.key != Qt::Key_Tab) {
                EXPECT_EQ(QApplication::focusWidget(), w.button) << what;
            }
            // Exactly one entry: the key is neither swallowed by the leaving nor delivered twice.
            EXPECT_EQ(w.button->keys, QList<int>{c.key}) << what << " goes on to the button";
        }
    }
}

TEST(MainMenu, AShortcutsKeyLetsGoAndTheShortcutActs)
{
    Ours w;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), &w.window);
    QSignalSpy acted(shortcut, &QShortcut::activated);
    w.menu()->toggleKeyboardMode();
    w.press(Qt::Key_Minus, Qt::ControlModifier);
    // Once: leaving the mode neither eats the key nor makes the shortcut act twice.
    EXPECT_EQ(acted.count(), 1);
    EXPECT_FALSE(w.menu()->inKeyboardMode());
    EXPECT_EQ(QApplication::focusWidget(), w.button);
}

TEST(MainMenu, AMousePressInTheWindowLetsGo)
{
    Ours w;
    auto* plain = new QWidget(&w.window);  // an area that takes no focus, as the game's green one
    plain->setGeometry(0, w.bar->height(), 20, 20);
    // A child added to a window that is already shown stays hidden until it is shown itself.
    plain->show();
    // A click on the button could end the mode just by taking the focus. The plain widget takes
    // none, so there the press itself has to end it.
    for (QWidget* target : {static_cast<QWidget*>(plain), static_cast<QWidget*>(w.button)}) {
        w.menu()->toggleKeyboardMode();
        ASSERT_TRUE(w.menu()->inKeyboardMode());
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_FALSE(w.menu()->inKeyboardMode()) << target->metaObject()->className();
        EXPECT_EQ(QApplication::focusWidget(), w.button);
    }
}

// The access keys show while Alt is held, as on the desktop's own bars, before the bar has the
// keyboard; a chord with Alt shows them only while Alt alone is down.
TEST(MainMenu, TheAccessKeysShowWhileAltIsHeld)
{
    Ours w;
    const QImage atRest = w.picture();
    // Pressed and not released, so the checks that follow see Alt still down.
    QTest::keyPress(w.button, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(w.menu()->showsAccessKeys());
    EXPECT_FALSE(w.menu()->inKeyboardMode());
    EXPECT_NE(w.picture(), atRest);
    QTest::keyPress(w.button, Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(w.menu()->showsAccessKeys()) << "Alt+X is a chord";
    QTest::keyRelease(w.button, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(w.button, Qt::Key_Alt, Qt::NoModifier);
    // The X in between made it a chord, so releasing Alt does not hand the bar the keyboard as a
    // lone Alt would.
    EXPECT_FALSE(w.menu()->inKeyboardMode());
    EXPECT_EQ(w.picture(), atRest);
}

TEST(MainMenu, AnAccessKeyChoosesItsItemAtOnce)
{
    struct Case {
        bool keyboardMode;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // How often each item is expected to be triggered.
        int first, second;
    };
    // At rest the letter needs Alt; in keyboard mode it works bare or with Shift. X belongs to no
    // item, and a bare Q at rest is just a key for the button, so both choose nothing.
    const Case cases[] = {
        {false, Qt::Key_Q, Qt::AltModifier, 1, 0},  {false, Qt::Key_A, Qt::AltModifier, 0, 1},
        {true, Qt::Key_Q, Qt::NoModifier, 1, 0},    {true, Qt::Key_A, Qt::NoModifier, 0, 1},
        {true, Qt::Key_A, Qt::ShiftModifier, 0, 1}, {true, Qt::Key_X, Qt::NoModifier, 0, 0},
        {false, Qt::Key_Q, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        Ours w;
        QSignalSpy first(w.first, &QAction::triggered);
        QSignalSpy second(w.second, &QAction::triggered);
        if (c.keyboardMode)
            w.menu()->toggleKeyboardMode();
        w.press(c.key, c.modifiers);
        const std::string what = QKeySequence(c.key | c.modifiers).toString().toStdString()
            + (c.keyboardMode ? " in keyboard mode" : " at rest");
        EXPECT_EQ(first.count(), c.first) << what;
        EXPECT_EQ(second.count(), c.second) << what;
        if (c.first + c.second > 0) {
            EXPECT_FALSE(w.menu()->inKeyboardMode()) << what;
        }
    }
}

TEST(MainMenu, AScreenReaderNamesTheItemsByTheirBareText)
{
    Ours w;
    // Only the first item gets a shortcut, so the two items cover both answers to the accelerator
    // question below.
    w.first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Qt keeps and owns this interface and its children, so the test deletes none of them.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.bar);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->childCount(), 2);
    QAccessibleInterface* first = bar->child(0);
    QAccessibleInterface* second = bar->child(1);
    EXPECT_EQ(first->role(), QAccessible::MenuItem);
    EXPECT_EQ(first->text(QAccessible::Name), QString::fromUtf8("終了"));
    EXPECT_EQ(second->text(QAccessible::Name), QString::fromUtf8("説明"));
    EXPECT_EQ(first->text(QAccessible::Accelerator), QStringLiteral("Ctrl+Q")) << "its shortcut";
    EXPECT_EQ(second->text(QAccessible::Accelerator), QStringLiteral("Alt+A")) << "without one, its access key";
    EXPECT_EQ(first->parent()->object(), w.bar);
    EXPECT_EQ(bar->indexOfChild(second), 1);
    // Accessible rectangles are in screen coordinates, while actionGeometry is relative to the
    // bar, so the corner is mapped and the size kept.
    EXPECT_EQ(
        first->rect(),
        QRect(w.bar->mapToGlobal(w.bar->actionGeometry(w.first).topLeft()), w.bar->actionGeometry(w.first).size()));

    EXPECT_FALSE(first->state().focused);
    w.menu()->toggleKeyboardMode();
    // The same interface objects are asked again after the toggle: their state has to be read
    // live, not fixed when they were made.
    EXPECT_TRUE(first->state().focused) << "the chosen item, in keyboard mode";
    EXPECT_FALSE(second->state().focused);

    QSignalSpy chosen(w.second, &QAction::triggered);
    ASSERT_NE(second->actionInterface(), nullptr);
    // The press a screen reader would send must trigger the action itself, with no key or mouse
    // event involved.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen.count(), 1);
}

}  // namespace
