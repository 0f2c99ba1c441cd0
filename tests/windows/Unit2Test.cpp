#include "Unit2.h"
#include "Keys.h"
#include "controls/URLLabel.h"
#include "support/ActiveWindow.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opens the About box from the menu and runs `inside` once it is up; returns when it has closed.
// Counts how many dialogs were seen open and how many of them were destroyed by then.
struct Opening {
    int seen = 0;
    int destroyed = 0;
};

void openAbout(TForm1& form, Opening& opening, const std::function<void(TFhelp&)>& inside)
{
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<TFhelp*>(QApplication::activeModalWidget());
        if (!dialog)
            return;  // the caller then fails on `seen`
        ++opening.seen;
        QObject::connect(dialog, &QObject::destroyed, [&opening] { ++opening.destroyed; });
        inside(*dialog);
    });
    // A safety net so a broken close never hangs the suite.
    QTimer::singleShot(15000, &form, [] {
        if (auto* modal = QApplication::activeModalWidget())
            modal->close();
    });
    form.About1->trigger();
}

TEST(AboutDialog, IsLaidOutAsDesigned)
{
    TFhelp dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("プログラムについて"));
    EXPECT_EQ(dialog.size(), QSize(288, 185));
    EXPECT_TRUE(dialog.windowFlags() & Qt::Tool);
    EXPECT_EQ(dialog.OKButton->text(), QStringLiteral("O K"));
    EXPECT_EQ(dialog.OKButton->geometry(), QRect(224, 8, 57, 33));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Ver.2.1  1998"));
    EXPECT_EQ(dialog.Label6->text(), QString::fromUtf8("ぽてまるスロット"));
    EXPECT_TRUE(dialog.Label6->font().bold());
    EXPECT_EQ(dialog.Label6->font().pixelSize(), 18);
    EXPECT_EQ(dialog.Label2->text(), QString::fromUtf8("（１）「Ｇｏ」ボタンでスロットをスタートします。"));
    EXPECT_EQ(dialog.Label3->text(), QString::fromUtf8("（２）左の３つのボタンでぽてまるを揃えて下さい。"));
    EXPECT_EQ(dialog.Label8->pos(), QPoint(20, 128));
    EXPECT_EQ(dialog.URLLabel1->pos(), QPoint(32, 144));
    EXPECT_TRUE(dialog.URLLabel1->Executable());
    EXPECT_EQ(dialog.URLLabel1->HotColor(), clRed);
    EXPECT_EQ(dialog.URLLabel1->fontColor(), clBlue);
    EXPECT_TRUE(dialog.URLLabel1->font().underline());
    EXPECT_EQ(dialog.URLLabel1->text(), QString::fromLatin1(TFhelp::kHomePage));
    ASSERT_FALSE(dialog.Image1->pixmap().isNull());
    EXPECT_EQ(dialog.Image1->pixmap().size(), QSize(32, 32));

    // Top to bottom, no two components overlap.
    const std::vector<QWidget*> parts
        = {dialog.Image1, dialog.OKButton, dialog.Label6, dialog.Label1,    dialog.Label7, dialog.Label2,
           dialog.Label3, dialog.Label5,   dialog.Label8, dialog.URLLabel1, dialog.Label4};
    for (std::size_t a = 0; a < parts.size(); ++a)
        for (std::size_t b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE(parts[a]->geometry().intersects(parts[b]->geometry()))
                << "components " << a << " and " << b << " overlap";
    for (QWidget* part : parts) {
        const QRect r = part->geometry();
        EXPECT_TRUE(dialog.rect().contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " is not inside the dialog";
    }
}

TEST(AboutDialog, ClosesEveryWayAndIsGoneAfterwards)
{
    Window w;
    const std::function<void(TFhelp&)> ways[] = {
        [](TFhelp& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](TFhelp& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); },  // Enter right away
        [](TFhelp& d) { QTest::mouseClick(d.OKButton, Qt::LeftButton); },
        [](TFhelp& d) { d.close(); },  // the close box
    };
    int way = 0;
    for (const auto& close : ways) {
        Opening opening;
        bool focusedOk = false;
        openAbout(*w.form, opening, [&](TFhelp& d) {
            focusedOk = d.focusWidget() == d.OKButton;
            close(d);
        });
        EXPECT_EQ(opening.seen, 1) << "way " << way;
        EXPECT_EQ(opening.destroyed, 1) << "the dialog is destroyed when it closes, way " << way;
        EXPECT_TRUE(focusedOk) << "the OK button has the focus from the start, way " << way;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ++way;
    }
}

TEST(AboutDialog, TheLinkOpensItsAddressOnceAndTheDialogStaysOpen)
{
    Window w;
    QStringList opened;
    TURLLabel::setOpener([&](const QString& target) {
        opened << target;
        return true;
    });
    bool stillOpen = false;
    Opening opening;
    openAbout(*w.form, opening, [&](TFhelp& d) {
        QTest::mouseClick(d.URLLabel1, Qt::LeftButton);
        stillOpen = d.isVisible();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    TURLLabel::setOpener({});
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(TFhelp::kHomePage)});
    EXPECT_TRUE(stillOpen);
}

TEST(AboutDialog, TwoOpeningsAreTwoDialogsAndTheReelsSpinBehind)
{
    Window w;
    w.clickGo();
    Opening opening;
    int ticksWhileOpen = 0;
    for (int k = 0; k < 2; ++k) {
        openAbout(*w.form, opening, [&](TFhelp& d) {
            EXPECT_EQ(opening.destroyed, k) << "the earlier dialog is gone before the next one opens";
            const int before = w.state().TickCount;
            // The box is application-modal: "Go" and the stop buttons take no input while it is open.
            EXPECT_TRUE(d.isModal());
            EXPECT_EQ(QGuiApplication::modalWindow(), d.windowHandle());
            waitFor([&] { return w.state().TickCount > before + 3; }, 5000);
            ticksWhileOpen = w.state().TickCount - before;
            QTest::keyClick(&d, Qt::Key_Escape);
        });
    }
    EXPECT_EQ(opening.seen, 2);
    EXPECT_EQ(opening.destroyed, 2);
    EXPECT_GT(ticksWhileOpen, 3) << "the game keeps running behind the dialog";
}

// Opens the box mid-spin, then asks to quit the way `quit` does; the program must end at once
// (exec returns 0), with the box and the game's timers gone.
void expectQuitWithTheBoxOpen(const std::function<void(Window&, TFhelp&)>& quit)
{
    Window w;
    w.clickGo();
    ASSERT_TRUE(waitFor([&] { return w.form->MMTimer1->isArmed(); }));
    Opening opening;
    bool timersOffAtQuit = false;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, w.form.get(), [&] {
        timersOffAtQuit = !w.form->MMTimer1->isArmed() && !w.form->Timer1->isActive() && !w.form->Timer2->isActive();
    });
    QTimer::singleShot(0, w.form.get(), [&] { openAbout(*w.form, opening, [&](TFhelp& d) { quit(w, d); }); });
    QTimer lost;  // a lost request fails the test instead of hanging it
    lost.setSingleShot(true);
    QObject::connect(&lost, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    lost.start(15000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(opening.seen, 1);
    EXPECT_EQ(opening.destroyed, 1) << "the box closes with the program";
    EXPECT_TRUE(timersOffAtQuit);
    EXPECT_FALSE(w.form->isSpinTimerOn());
}

// A close request for the main window (as the platform delivers it: the window system asks the
// window to close) while the box is open ends the program as 終了 does. The X11 window manager's
// request is checked against the real program under openbox in the end-to-end tests.
TEST(AboutDialog, ACloseRequestForTheMainWindowQuitsWithTheBoxOpen)
{
    expectQuitWithTheBoxOpen([](Window& w, TFhelp&) { w.form->windowHandle()->close(); });
}

// The box is modal, so the main window's Ctrl+Q does not reach through it; the box has it too,
// and it quits as the main window's close box does with the box open.
TEST(AboutDialog, CtrlQQuitsWithTheBoxOpen)
{
    expectQuitWithTheBoxOpen([](Window&, TFhelp& d) {
        ASSERT_TRUE(activateForTest(d));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    });
}

// What a screen reader reads as the box opens: the rules and every key, in the box's language.
TEST(AboutDialog, ItsDescriptionGivesTheRulesAndEveryKey)
{
    TFhelp dialog;
    const QString said = dialog.accessibleDescription();
    for (const QLabel* rule : {dialog.Label7, dialog.Label2, dialog.Label3})
        EXPECT_TRUE(said.contains(rule->text())) << rule->text().toStdString();
    for (const QKeySequence& key :
         {Keys::go(), Keys::stop(1), Keys::stop(2), Keys::stop(3), Keys::about(), Keys::quit(), Keys::menu()})
        EXPECT_TRUE(said.contains(key.toString(QKeySequence::NativeText))) << key.toString().toStdString();
    for (const char* key : {"Tab", "Enter", "Esc", "Alt"})
        EXPECT_TRUE(said.contains(QString::fromLatin1(key))) << key;
}

}  // namespace
