/*
 * Asks Qt's accessibility interfaces, not the widgets, what a screen reader would be told about
 * the main window and the about dialog. Buttons and the link are queried straight from their
 * objects, while reels and the mascot are found by name among the central widget's children. The
 * spin test also drives the game through Window and reads the values during the spin and again
 * once the reels rest.
 */
#include "AccessibleBox.h"
#include "AppTestSupport.h"
#include "Unit2.h"
#include "controls/URLLabel.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace {

QString text(QObject* object, QAccessible::Text t)
{
    // The placeholder text turns a missing interface into a readable mismatch in the comparison,
    // with no null pointer followed.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(t) : QStringLiteral("<no interface>");
}

QAccessibleInterface* childNamed(QObject* parent, const QString& name)
{
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(parent);
    // Looks at direct children only. Testing root in the condition makes a parent without an
    // interface give null, just as an unmatched name does.
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(QAccessible::Name) == name)
            return root->child(i);
    return nullptr;
}

TEST(Accessibility, ButtonsReelsAndMascotHaveJapaneseNamesAndDescriptions)
{
    Window w;
    TForm1& f = *w.form;
    EXPECT_EQ(text(f.GoButton, QAccessible::Name), QStringLiteral("Go"));
    EXPECT_EQ(text(f.GoButton, QAccessible::Description), QString::fromUtf8("スロットをスタートします"));
    EXPECT_EQ(text(f.BT1, QAccessible::Name), QString::fromUtf8("ストップ1"));
    EXPECT_EQ(text(f.BT1, QAccessible::Description), QString::fromUtf8("左のリールを止めます"));
    EXPECT_EQ(text(f.BT2, QAccessible::Description), QString::fromUtf8("真ん中のリールを止めます"));
    EXPECT_EQ(text(f.BT3, QAccessible::Description), QString::fromUtf8("右のリールを止めます"));

    // Reached from the window's tree, as a screen reader walks it.
    for (int i = 1; i <= 3; ++i) {
        QAccessibleInterface* reel = childNamed(f.centralWidget(), QString::fromUtf8("リール%1").arg(i));
        ASSERT_NE(reel, nullptr) << "reel " << i;
        EXPECT_EQ(reel->role(), QAccessible::Graphic);
        EXPECT_FALSE(reel->text(QAccessible::Description).isEmpty());
        EXPECT_EQ(reel->text(QAccessible::Value), QString::fromUtf8("草の上で片方の羽を上げて立つぽてまる"))
            << "every reel starts on the standing mascot";
    }
    QAccessibleInterface* mascot = childNamed(f.centralWidget(), QString::fromUtf8("ぽてまる"));
    ASSERT_NE(mascot, nullptr);
    EXPECT_EQ(mascot->text(QAccessible::Value), QString::fromUtf8("待っている"));
}

TEST(Accessibility, AReelTellsItsSymbolOnceItRests)
{
    Window w;
    QAccessibleInterface* reel1 = childNamed(w.form->centralWidget(), QString::fromUtf8("リール1"));
    QAccessibleInterface* mascot = childNamed(w.form->centralWidget(), QString::fromUtf8("ぽてまる"));
    // Both interfaces are fetched before the spin and read after clickGo, so their values have to
    // follow the game's state.
    ASSERT_TRUE(reel1 && mascot);

    w.clickGo();
    // Read without waiting: the spinning texts must be in place by the time clickGo returns.
    EXPECT_EQ(reel1->text(QAccessible::Value), QString::fromUtf8("回転中"));
    EXPECT_EQ(mascot->text(QAccessible::Value), QString::fromUtf8("リールを見つめている"));
    for (int i = 1; i <= 3; ++i)
        w.clickStop(i);  // from the standing mascot, all three rest on the blushing one
    // The resting symbols are compared only once settled() holds, as a reel may still be moving
    // when clickStop returns.
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    for (int i = 1; i <= 3; ++i) {
        QAccessibleInterface* reel = childNamed(w.form->centralWidget(), QString::fromUtf8("リール%1").arg(i));
        EXPECT_EQ(reel->text(QAccessible::Value), QString::fromUtf8("照れているぽてまる")) << "reel " << i;
    }
}

TEST(Accessibility, TheAboutLinkIsALink)
{
    TFhelp dialog;
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(dialog.URLLabel1);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), QString::fromLatin1(TFhelp::kHomePage));
}

} // namespace
