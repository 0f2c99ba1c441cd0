#pragma once

#include <QMenuBar>
#include <QPointer>

// The window's menu bar: Qt's own, with its keyboard mode made visible and safe. A lone Alt (or
// toggleKeyboardMode, for F10) hands it the keyboard: the first item is highlighted and every
// item shows its access key underlined. There Left and Right move, an item's access key chooses,
// Return chooses the item the player has moved to, Escape, Alt or F10 give the keyboard back.
//
// Every other key lets go of the keyboard and does its own work where the keyboard came from: G
// starts a game, Space, Return and Enter press the focused stop button, the keypad stops. A
// stray Alt or F10 is easily pressed and easily missed, and Enter is a stop key: the first item is
// 終了, and Return on it without a move would end a game in the middle. A desktop menu bar opens
// its first menu on such a Return, which costs nothing; a bar of commands has nothing as harmless
// to do, so the Return goes to the game. A mouse press anywhere in the window lets go as well.
//
// At rest the bar shows each item's bare text: "終了(&Q)" as "終了", "&Quit" as "Quit", so the
// bar a mouse player sees is the one designed; while Alt is held, and in keyboard mode, the access
// keys show. Alt with an access key chooses its item at once.
class TMainMenu : public QMenuBar {
    Q_OBJECT

public:
    explicit TMainMenu(QWidget* parent = nullptr);
    ~TMainMenu() override;

    // The keyboard is the menu bar's: after a lone Alt or toggleKeyboardMode.
    bool inKeyboardMode() const { return hasFocus(); }
    // The items show their access keys: in keyboard mode, and while Alt is held down.
    bool showsAccessKeys() const { return inKeyboardMode() || m_altHeld; }
    // What F10 does: hands the keyboard to the menu bar, or back when the bar has it.
    void toggleKeyboardMode();

    // An item's text without its access key, as the bar shows it at rest and a screen reader
    // names the item: "終了(&Q)" gives "終了", "&Quit" "Quit", "A && B" "A & B".
    static QString bareText(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void relayout();
    // The keys the bar answers in keyboard mode; any other lets go of the keyboard.
    bool isOwnKey(const QKeyEvent& key) const;
    // The item whose access key this is, or none.
    QAction* accessKeyItem(const QKeyEvent& key) const;
    // Ends the keyboard mode, the keyboard going back where it came from, as after Escape.
    void letGo();
    // Every event of the application, for mouse presses and Alt in the bar's window.
    void watchWindow(QObject* watched, QEvent* event);
    void setAltHeld(bool held);
    // A key sent to the bar after it let go goes on to where the keyboard went.
    bool passOn(QKeyEvent* event);

    QPointer<QWidget> m_keyboardCameFrom;  // where the keyboard goes back to
    QObject* m_watch = nullptr;  // the application-wide watch for the bar's window
    bool m_moved = false;  // Left or Right since the bar took the keyboard
    bool m_altHeld = false;
    bool m_toggling = false;  // toggleKeyboardMode's own lone Alt on its way
};
