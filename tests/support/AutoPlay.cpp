// Linked into a copy of the program: once the event loop runs, it plays the real main window the
// way POTESLOT_AUTOPLAY says and reports on stdout, so a fault test can act on the running
// program from outside (send it a signal, start it without a Japanese font).
//   spin   "Go", no stops; prints "spinning" once the reels turn
//   win    "Go" and the three stops before the first tick (every reel lands on the same symbol);
//          prints "win show" once the show has taken a step
//   fonts  prints the faces the window and the About box got, draws both, then quits by "終了"
//   raise-at-start  raises SIGTERM while the application object is being made, before any window
// When the program quits it prints which timers were still on. With POTESLOT_AUTOPLAY_LOG set, the
// lines go to that file instead (for a run whose standard descriptors were closed).

#include "Unit1.h"
#include "Unit2.h"
#include "controls/NewCtrls.h"
#include "controls/RndRectBtn.h"
#include "platform/Application.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <cstdio>

namespace {

TForm1* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TForm1*>(top))
            return form;
    return nullptr;
}

void say(const QString& line)
{
    const QByteArray logPath = qgetenv("POTESLOT_AUTOPLAY_LOG");
    if (logPath.isEmpty()) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        return;
    }
    if (std::FILE* log = std::fopen(logPath.constData(), "a")) {
        std::fprintf(log, "%s\n", line.toUtf8().constData());
        std::fclose(log);
    }
}

QString faceOf(const QWidget* widget) { return QFontInfo(widget->font()).family(); }

void reportFonts(TForm1& form)
{
    const QImage window = form.grab().toImage();
    say(QStringLiteral("main window face: ") + faceOf(&form));
    say(QStringLiteral("Go button face: ") + faceOf(form.GoButton));
    TFhelp about(&form);
    const QImage aboutPicture = about.grab().toImage();
    say(QStringLiteral("About face: ") + faceOf(about.Label2));
    say(QStringLiteral("drawn: %1x%2 and %3x%4")
            .arg(window.width())
            .arg(window.height())
            .arg(aboutPicture.width())
            .arg(aboutPicture.height()));
}

void startAutoPlay()
{
    setExceptionReporter([](const QString& message) { std::fprintf(stderr, "%s\n", message.toUtf8().constData()); });
    if (qgetenv("POTESLOT_AUTOPLAY") == "raise-at-start") {
        say(QStringLiteral("raising SIGTERM before the window"));
        std::raise(SIGTERM);
        say(QStringLiteral("still starting after SIGTERM"));
    }
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        TForm1* form = mainWindow();
        if (form == nullptr) {
            say(QStringLiteral("no main window"));
            QCoreApplication::exit(3);
            return;
        }
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, form, [form] {
            say(QStringLiteral("timers at quit: spin %1, win show %2, near miss %3")
                    .arg(form->MMTimer1->isArmed() || form->isSpinTimerOn() ? "on" : "off",
                         form->Timer1->isActive() ? "on" : "off", form->Timer2->isActive() ? "on" : "off"));
        });

        const QByteArray mode = qgetenv("POTESLOT_AUTOPLAY");
        if (mode == "fonts") {
            reportFonts(*form);
            form->Exit1->trigger();
            return;
        }
        form->GoButton->click();
        if (mode == "win") {
            form->BT1->click();
            form->BT2->click();
            form->BT3->click();
        }
        auto* poll = new QTimer(form);
        QObject::connect(poll, &QTimer::timeout, form, [form, poll, win = mode == "win"] {
            const TSlotState& s = form->game().state();
            if (win ? form->Timer1->isActive() && s.ShowStep > 0 : s.TickCount >= 3) {
                poll->stop();
                say(win ? QStringLiteral("win show") : QStringLiteral("spinning"));
            }
        });
        poll->start(5);
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startAutoPlay)
