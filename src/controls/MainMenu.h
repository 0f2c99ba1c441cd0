#pragma once

#include <QMenuBar>
#include <QPointer>

// The window's menu bar: Qt's own, with its keyboard mode made visible and safe. A lone Alt (or
// toggleKeyboardMode, for F10) hands it the keyboard: the chosen item is highlighted and every
// item shows its access key underlined. There Left and Right move, Return or an item's access key
// chooses, Escape or Alt give the keyboard back. Space does nothing: everywhere else in the window
// it presses a stop button, and a stray Alt before it must never choose an item.
//
// At rest the bar shows each item's bare text: "終了(&Q)" as "終了", "&Quit" as "Quit", so the
// bar a mouse player sees is the one designed. Alt with an access key chooses its item at once.
class TMainMenu : public QMenuBar {
    Q_OBJECT

public:
    explicit TMainMenu(QWidget* parent = nullptr);

    // The keyboard is the menu bar's: after a lone Alt or toggleKeyboardMode.
    bool inKeyboardMode() const { return hasFocus(); }
    // What F10 does: hands the keyboard to the menu bar, or back when the bar has it.
    void toggleKeyboardMode();

    // An item's text without its access key, as the bar shows it at rest and a screen reader
    // names the item: "終了(&Q)" gives "終了", "&Quit" "Quit", "A && B" "A & B".
    static QString bareText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void relayout();

    QPointer<QWidget> m_keyboardCameFrom;  // where the keyboard goes back to
};
