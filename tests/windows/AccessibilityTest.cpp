#include "AccessibleTexts.h"
#include "Unit2.h"
#include "controls/AccessibleNotice.h"
#include "controls/AccessibleBox.h"
#include "controls/URLLabel.h"
#include "game/SlotGame.h"
#include "support/WindowFixture.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace {

QString text(QObject* object, QAccessible::Text t)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(t) : QStringLiteral("<no interface>");
}

QAccessibleInterface* childNamed(QObject* parent, const QString& name)
{
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(parent);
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
    // The window's own description names the keys of Go and the stops: Go takes no focus, so a
    // screen reader never lands on it to hear its key.
    EXPECT_EQ(text(&f, QAccessible::Description),
              QString::fromUtf8("Gキーで「Go」、1・2・3キーでリールを止めます。F1で遊び方"));
    // And so does the pane that holds the stop buttons, nameless, for the screen readers that
    // read it as the first button takes the focus and skip the window's description there.
    QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(f.centralWidget());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->role(), QAccessible::Pane);
    EXPECT_TRUE(pane->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(pane->text(QAccessible::Description), text(&f, QAccessible::Description));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.BT1)->parent()->object(), f.centralWidget());

    // Reached from the window's tree, as a screen reader walks it.
    for (int i = 1; i <= 3; ++i) {
        QAccessibleInterface* reel = childNamed(f.centralWidget(), QString::fromUtf8("リール%1").arg(i));
        ASSERT_NE(reel, nullptr) << "reel " << i;
        EXPECT_EQ(reel->role(), QAccessible::Graphic);
        EXPECT_FALSE(reel->text(QAccessible::Description).isEmpty());
        EXPECT_EQ(reel->text(QAccessible::Value), QString::fromUtf8("草の上で片方の羽を上げて立つぽてまる"))
            << "every reel starts on the standing mascot";
        // What the bus carries to a screen reader: the Text interface.
        ASSERT_NE(reel->textInterface(), nullptr);
        EXPECT_EQ(reel->textInterface()->text(0, -1), reel->text(QAccessible::Value));
        EXPECT_EQ(reel->textInterface()->characterCount(), reel->text(QAccessible::Value).size());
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
    ASSERT_TRUE(reel1 && mascot);

    w.clickGo();
    EXPECT_EQ(reel1->text(QAccessible::Value), QString::fromUtf8("回転中"));
    EXPECT_EQ(mascot->text(QAccessible::Value), QString::fromUtf8("リールを見つめている"));
    for (int i = 1; i <= 3; ++i)
        w.clickStop(i);  // from the standing mascot, all three rest on the blushing one
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    for (int i = 1; i <= 3; ++i) {
        QAccessibleInterface* reel = childNamed(w.form->centralWidget(), QString::fromUtf8("リール%1").arg(i));
        EXPECT_EQ(reel->text(QAccessible::Value), QString::fromUtf8("照れているぽてまる")) << "reel " << i;
    }
}

QAccessibleInterface* notice(TForm1& form)
{
    QAccessibleInterface* client = QAccessible::queryAccessibleInterface(form.centralWidget());
    for (int i = 0; client && i < client->childCount(); ++i)
        if (client->child(i)->role() == QAccessible::Notification)
            return client->child(i);
    return nullptr;
}

// What the three reels say, left to right, as the announcement lists them.
QString line(Window& w)
{
    QStringList shown;
    for (int i = 1; i <= 3; ++i)
        shown << childNamed(w.form->centralWidget(), QString::fromUtf8("リール%1").arg(i))->text(QAccessible::Value);
    return shown.join(QString::fromUtf8("、"));
}

// Waits until a stop of the reel would rest on another symbol than reel 1 did.
bool waitToDisagree(Window& w, int reel)
{
    return waitFor(
        [&] { return SlotGame::stopTargetFor(w.state().reel(reel).ReelPos) != w.state().reel(1).StopTarget; });
}

// Reel 1 at once, reel 2 once it would rest elsewhere, reel 3 at once: the first two disagree.
void playALoss(Window& w, int draw)
{
    w.draws = {draw};
    w.clickGo();
    w.clickStop(1);
    ASSERT_TRUE(waitToDisagree(w, 2));
    w.clickStop(2);
    w.clickStop(3);
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    ASSERT_NE(w.state().stopOrder(1), w.state().stopOrder(2));
}

TEST(Accessibility, EveryFinishedGameIsAnnouncedWithItsOutcomeAndLine)
{
    Window w;
    QAccessibleInterface* said = notice(*w.form);
    ASSERT_NE(said, nullptr);
    EXPECT_TRUE(said->state().invisible) << "nothing to say before the first game";
    const QString blushing = QString::fromUtf8("照れているぽてまる");

    w.draws = {3};
    w.clickGo();
    for (int i = 1; i <= 3; ++i)
        w.clickStop(i);  // all three rest on the blushing mascot
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    EXPECT_FALSE(said->state().invisible);
    EXPECT_EQ(said->text(QAccessible::Name), QString::fromUtf8("当たり！ %1、%1、%1").arg(blushing));

    // From the winning line, reels 1 and 2 stopped at once agree again and reel 3 spoils it.
    w.draws = {0};
    w.clickGo();
    EXPECT_EQ(said->text(QAccessible::Name), QString::fromUtf8("スタート")) << "the outcome is said once";
    w.clickStop(1);
    w.clickStop(2);
    ASSERT_TRUE(waitToDisagree(w, 3));
    w.clickStop(3);
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    EXPECT_EQ(said->text(QAccessible::Name), QString::fromUtf8("おしい！ ") + line(w));

    // A long drought: plain losses until the mascot is fired up, and the sentence says so.
    while (w.state().MissCount <= 10) {
        playALoss(w, 5);
        const QString sentence = said->text(QAccessible::Name);
        EXPECT_TRUE(sentence.startsWith(QString::fromUtf8("はずれ ") + line(w))) << sentence.toStdString();
        EXPECT_EQ(sentence.endsWith(QString::fromUtf8("。ぽてまるが燃えています")), w.state().MissCount > 10)
            << "game " << w.state().MissCount << ": " << sentence.toStdString();
    }
}

// Every announcement the window makes, in order.
struct Announcements : QObject {
    QStringList said;
    TAccessibleNotice* notice;
    explicit Announcements(TForm1& form) : notice(form.findChild<TAccessibleNotice*>())
    {
        notice->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            said << notice->lastAnnounced();
        return false;
    }
};

QString stopSaid(Window& w, const char* side, int reel)
{
    return QString::fromUtf8("%1のリール、%2")
        .arg(QString::fromUtf8(side), AccessibleTexts::symbolName(stripCellAt(w.state().reel(reel).StopTarget)));
}

// A reader hears each game start, once, and the stops that nothing else tells: the first two at
// once, the third with the outcome, or, when "Go" comes before the reels settle and the game goes
// unjudged, with the next game's start.
TEST(Accessibility, TheReaderHearsTheStartAndTheStopsOfEveryGame)
{
    Window w;
    Announcements heard(*w.form);
    w.draws = {0, 0};
    w.clickGo();
    w.clickGo();  // refused while the reels spin: nothing to say
    EXPECT_EQ(heard.said, QStringList{QString::fromUtf8("スタート")});
    w.clickStop(2);
    w.clickStop(2);  // taken already
    w.clickStop(1);
    const QStringList stops = {stopSaid(w, "真ん中", 2), stopSaid(w, "左", 1)};
    EXPECT_EQ(heard.said.mid(1), stops);
    w.clickStop(3);
    EXPECT_EQ(heard.said.size(), 3) << "the third stop comes with the outcome";
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    ASSERT_EQ(heard.said.size(), 4);
    EXPECT_TRUE(heard.said[3].endsWith(line(w))) << heard.said[3].toStdString();

    // "Go" at once after the third stop: the game is never judged, and its last stop is said.
    heard.said.clear();
    w.clickGo();
    for (int i = 1; i <= 3; ++i)
        w.clickStop(i);
    const QString third = stopSaid(w, "右", 3);
    w.clickGo();
    ASSERT_EQ(heard.said.size(), 4);
    EXPECT_EQ(heard.said[3], QString::fromUtf8("%1。判定なしでスタート").arg(third));
    for (int i = 1; i <= 3; ++i)
        w.clickStop(i);
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    EXPECT_EQ(heard.said.size(), 7) << "the new game ends as any: " << heard.said.join(" | ").toStdString();
}

TEST(Accessibility, TheAboutLinkIsALink)
{
    TFhelp dialog;
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(dialog.URLLabel1);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), QString::fromLatin1(TFhelp::kHomePage));
}

}  // namespace
