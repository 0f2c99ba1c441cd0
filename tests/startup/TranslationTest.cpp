// Both languages of the interface, as the windows really build themselves with each one loaded:
// every text fits the rectangle it is drawn in, and the English one leaves no Japanese behind,
// in what the player reads or in what a screen reader says.

#include "Unit2.h"
#include "controls/MainMenu.h"
#include "controls/URLLabel.h"
#include "startup/Translations.h"
#include "support/ActiveWindow.h"
#include "support/Needs.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

bool hasJapanese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// Everything a window says: its caption, the texts on its parts, its menu, and what the
// accessibility interface of each part gives a screen reader.
QStringList textsOf(QWidget& window)
{
    QStringList texts = {window.windowTitle()};
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* w : widgets) {
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        for (const QAction* action : w->actions())
            texts << action->text();
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
            texts << a->text(QAccessible::Name) << a->text(QAccessible::Description) << a->text(QAccessible::Value);
    }
    return texts;
}

// A text fits when its size in the part's own font is no larger than the part's contents.
void expectFits(const QWidget& part, const QString& text, const char* what)
{
    const QSize needed = QFontMetrics(part.font()).size(Qt::TextShowMnemonic, text);
    const QSize room = part.contentsRect().size();
    EXPECT_LE(needed.width(), room.width()) << what << " \"" << text.toStdString() << "\"";
    EXPECT_LE(needed.height(), room.height()) << what << " \"" << text.toStdString() << "\"";
}

struct LanguageCase {
    InterfaceLanguage language;
    const char* caption;
    const char* aboutCaption;
    const char* stop1;
    const char* qtCancel;  // a button of Qt's own message boxes
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.caption; }

class InBothLanguages : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override { installTranslations(GetParam().language); }
    // The other tests read the Japanese source texts.
    void TearDown() override { installTranslations(InterfaceLanguage::Japanese); }
};

TEST_P(InBothLanguages, TheMainWindowSpeaksItAndEveryTextFits)
{
    Window w;
    TForm1& form = *w.form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(form.BT1->accessibleName(), QString::fromUtf8(GetParam().stop1));
    expectFits(*form.GoButton, form.GoButton->text(), "Go button");

    // The menu stays one row of items inside the 166-pixel window; a second row would push the
    // reels down and out of their places.
    // So it does in keyboard mode, where every item shows its access key too.
    TMainMenu* bar = form.MainMenu1;
    EXPECT_EQ(form.width(), TForm1::kClientWidth);
    const QList<QAction*> items = bar->actions();
    ASSERT_EQ(items.size(), 2);
    ASSERT_TRUE(activateForTest(form));
    for (const bool keyboardMode : {false, true}) {
        if (keyboardMode)
            bar->toggleKeyboardMode();
        ASSERT_EQ(bar->inKeyboardMode(), keyboardMode);
        for (QAction* item : items) {
            const QString shown = keyboardMode ? item->text() : TMainMenu::bareText(item->text());
            const QRect r = bar->actionGeometry(item);
            EXPECT_TRUE(bar->rect().contains(r)) << shown.toStdString() << " leaves the menu bar";
            EXPECT_EQ(r.top(), bar->actionGeometry(items.first()).top()) << shown.toStdString() << " wrapped";
            EXPECT_LE(QFontMetrics(bar->font()).size(Qt::TextShowMnemonic, shown).width(), r.width())
                << shown.toStdString();
        }
    }
    bar->toggleKeyboardMode();
    if (GetParam().language == InterfaceLanguage::English) {
        for (const QString& text : textsOf(form))
            EXPECT_FALSE(hasJapanese(text)) << "untranslated: " << text.toStdString();
    }
}

TEST_P(InBothLanguages, TheAboutBoxSpeaksItAndEveryTextFitsItsPlace)
{
    NEEDS_DESIGN_FONT();  // the rectangles are laid out for its metrics
    TFhelp dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(GetParam().aboutCaption));
    const std::vector<QLabel*> labels = {dialog.Label6, dialog.Label1, dialog.Label7, dialog.Label2,
                                         dialog.Label3, dialog.Label5, dialog.Label8, dialog.Label4};
    std::vector<QWidget*> parts = {dialog.Image1, dialog.OKButton, dialog.URLLabel1};
    for (QLabel* label : labels) {
        expectFits(*label, label->text(), "label");
        parts.push_back(label);
    }
    expectFits(*dialog.URLLabel1, dialog.URLLabel1->text(), "link");
    expectFits(*dialog.OKButton, dialog.OKButton->text(), "OK button");
    for (std::size_t a = 0; a < parts.size(); ++a) {
        EXPECT_TRUE(dialog.rect().contains(parts[a]->geometry())) << "part " << a << " leaves the dialog";
        for (std::size_t b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE(parts[a]->geometry().intersects(parts[b]->geometry()))
                << "parts " << a << " and " << b << " overlap";
    }
    if (GetParam().language == InterfaceLanguage::English) {
        for (const QString& text : textsOf(dialog))
            EXPECT_FALSE(hasJapanese(text)) << "untranslated: " << text.toStdString();
    }
}

// The error message box is Qt's: its buttons speak the same language as the game.
TEST_P(InBothLanguages, QtsOwnButtonsFollow)
{
    if (GetParam().language == InterfaceLanguage::Japanese)
        NEEDS_QT_TRANSLATION("qtbase_ja");
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QString::fromUtf8(GetParam().qtCancel));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, InBothLanguages,
    ::testing::Values(LanguageCase{InterfaceLanguage::Japanese, "ぽてまるｽﾛｯﾄ", "プログラムについて", "ストップ1",
                                   "キャンセル"},
                      LanguageCase{InterfaceLanguage::English, "Potemaru Slot", "About", "Stop 1", "Cancel"}),
    [](const auto& info) { return info.param.language == InterfaceLanguage::English ? "English" : "Japanese"; });

// The user's interface languages in their order of preference, as QLocale::uiLanguages gives them.
TEST(ChooseLanguage, TheFirstLanguageTheGameSpeaksWinsAndJapaneseIsTheDefault)
{
    const struct {
        QStringList uiLanguages;
        InterfaceLanguage expected;
    } cases[] = {
        {{"en-US", "en-Latn-US", "en"}, InterfaceLanguage::English},
        {{"en-GB"}, InterfaceLanguage::English},
        {{"ja-JP", "ja-Jpan-JP", "ja"}, InterfaceLanguage::Japanese},
        {{"C"}, InterfaceLanguage::Japanese},
        {{"POSIX"}, InterfaceLanguage::Japanese},
        {{"ja", "en"}, InterfaceLanguage::Japanese},  // LANGUAGE=ja:en
        {{"en", "ja"}, InterfaceLanguage::English},  // LANGUAGE=en:ja over LANG=ja_JP
        {{"fr-FR", "fr", "en"}, InterfaceLanguage::English},
        {{"de-DE", "de"}, InterfaceLanguage::Japanese},
        {{}, InterfaceLanguage::Japanese},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseLanguage(c.uiLanguages), c.expected) << c.uiLanguages.join(',').toStdString();
}

}  // namespace
