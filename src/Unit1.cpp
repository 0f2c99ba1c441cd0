#include "Unit1.h"

#include "AccessibleTexts.h"
#include "FocusRing.h"
#include "Keys.h"
#include "Unit2.h"
#include "art/Pictures.h"
#include "base/PeriodicTimerService.h"
#include "controls/AccessibleBox.h"
#include "controls/AccessibleNotice.h"
#include "controls/MainMenu.h"
#include "controls/NewCtrls.h"
#include "controls/RndRectBtn.h"
#include "platform/Application.h"
#include "platform/CloseRequests.h"
#include "platform/ColorToRGB.h"
#include "platform/Component.h"
#include "platform/Fonts.h"
#include "platform/ReaderKeys.h"
#include "controls/PixelScale.h"
#include "platform/QuitSignals.h"
#include "zoom/DesignedGeometry.h"
#include "zoom/ZoomKeys.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <utility>

namespace {

// The fixed geometry of the client area, (left, top)-(right, bottom) with right and bottom
// exclusive, as QRect(left, top, width, height).
constexpr std::array<QRect, 3> kReelWindows = {QRect(10, 10, 32, 32), QRect(46, 10, 32, 32), QRect(82, 10, 32, 32)};
constexpr std::array<QRect, 3> kReelFrames = {QRect(9, 9, 34, 34), QRect(45, 9, 34, 34), QRect(81, 9, 34, 34)};
constexpr QRect kMascotBox(124, 10, 31, 31);
constexpr int kCell = kStripCell;  // a reel symbol, and a frame of a mascot sheet
constexpr int kFrameShown = 31;  // the last row and column of a frame are never shown

constexpr QRect kGoButton(123, 46, 36, 31);
constexpr std::array<QRect, 3> kStopButtons = {QRect(9, 47, 33, 29), QRect(45, 47, 33, 29), QRect(81, 47, 33, 29)};

constexpr int kShowInterval = 200;
constexpr std::uint32_t kSpinInterval = 30;
constexpr int kFontPixels = 15;

// A reel's state for the screen reader: the cell it rests on, or spinning; a face is its sheet
// and frame in one number.
constexpr int kSpinning = -1;
constexpr int kFramesPerSheet = 3;

constexpr int faceState(MascotSheet sheet, int frame) { return static_cast<int>(sheet) * kFramesPerSheet + frame; }

QString reelText(int state)
{
    return state == kSpinning ? AccessibleTexts::spinning() : AccessibleTexts::symbolName(state);
}

QString faceText(int state)
{
    return AccessibleTexts::faceName(static_cast<MascotSheet>(state / kFramesPerSheet), state % kFramesPerSheet);
}

QImage loadPicture(const char* path)
{
    QImage image(QString::fromLatin1(path));
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The client area paints the window's surface, each of its pixels an n x n square while zoomed;
// everything on it is drawn by the game.
class ClientArea : public QWidget {
public:
    ClientArea(const QImage& surface, QWidget* parent) : QWidget(parent), m_surface(surface)
    {
        static const bool installed = (QAccessible::installFactory(accessibleClientArea), true);
        (void)installed;
        DesignedGeometry::fixSize(this, QSize(TForm1::kClientWidth, TForm1::kClientHeight));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // A part of the surface has changed: it is painted on the event loop's next pass.
    void showChange(const QRect& part)
    {
        const int n = pixelScale(this);
        update(QRect(part.topLeft() * n, part.size() * n));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Rectangle by rectangle: a spin tick dirties three reels, and one copy of their
        // bounding box is large enough for Qt to split it over its thread pool and then wait for
        // the pool, a sleep and a wake-up on every tick.
        QPainter painter(this);
        const int n = pixelScale(this);
        const QRect surface = m_surface.rect();
        for (const QRect& r : event->region()) {
            // The designed pixels under the rectangle, whole ones.
            const QRect designed
                = QRect(QPoint(r.left() / n, r.top() / n), QPoint(r.right() / n, r.bottom() / n)).intersected(surface);
            drawInSquares(painter, designed.topLeft() * n, m_surface, designed, n);
        }
    }

private:
    // A pane, where a plain widget is a filler that screen readers pass over: Orca 48 reads the
    // description of the pane around the focused stop button as the window comes up, and says
    // nothing of the window's own there, counting the window as what had the focus before it.
    // Older Orca reads the window's and passes over a pane without a name: the keys come once.
    static QAccessibleInterface* accessibleClientArea(const QString&, QObject* object)
    {
        if (auto* area = dynamic_cast<ClientArea*>(object))
            return new QAccessibleWidget(area, QAccessible::Pane);
        return nullptr;
    }

    const QImage& m_surface;
};

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    // This thread draws every tick the timer thread hands over; on a busy machine it must not
    // wait out another program's time slice first.
    PeriodicTimerService::requestPromptWakeups(PeriodicTimerService::kDrawingSlice);
    buildComponents();
    finishReading(this);  // MMTimer1 arms here, as a component read from the design does
    FormCreate();
}

TForm1::~TForm1()
{
    // No tick may reach a window that is going away.
    stopAllTimers();
}

void TForm1::buildComponents()
{
    initPictures();
    setWindowTitle(tr("ぽてまるｽﾛｯﾄ"));
    setWindowIcon(QIcon(QString::fromLatin1(Pictures::mainIcon)));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    DesignedGeometry::setFont(this, interfaceFont(kFontPixels));

    m_strip = loadPicture(Pictures::reelStrip);
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        m_sheets[i] = loadPicture(Pictures::sheets[i]);
    m_surface = QImage(kClientWidth, kClientHeight, QImage::Format_RGB32);
    m_surface.fill(toQColor(clGreen));

    m_client = new ClientArea(m_surface, this);
    QPalette green = m_client->palette();
    green.setColor(QPalette::Window, toQColor(clGreen));
    m_client->setPalette(green);
    setCentralWidget(m_client);

    MainMenu1 = new TMainMenu(this);
    setMenuBar(MainMenu1);
    // Each item's access key is marked in its text; the bar shows it only in keyboard mode.
    Exit1 = MainMenu1->addAction(tr("終了(&Q)"));
    About1 = MainMenu1->addAction(tr("説明(&A)"));
    connect(Exit1, &QAction::triggered, this, [this] { guarded([this] { Exit1Click(); }); });
    connect(About1, &QAction::triggered, this, [this] { guarded([this] { About1Click(); }); });

    GoButton = new QToolButton(m_client);
    GoButton->setText(QStringLiteral("Go"));
    DesignedGeometry::place(GoButton, kGoButton);
    GoButton->setFocusPolicy(Qt::NoFocus);
    connect(GoButton, &QToolButton::clicked, this, [this] { guarded([this] { GoButtonClick(); }); });

    const std::array<void (TForm1::*)(), 3> clicks = {&TForm1::BT1Click, &TForm1::BT2Click, &TForm1::BT3Click};
    std::array<TRndRectBtn*, 3> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new TRndRectBtn(m_client);
        DesignedGeometry::place(button, kStopButtons[i]);
        button->setColor(clPurple);
        button->setEllipseWidth(40);
        button->setEllipseHeight(40);
        button->setFocusMark(false);
        button->setFocusPolicy(Qt::StrongFocus);
        const auto click = clicks[i];
        connect(button, &QPushButton::clicked, this, [this, click] { guarded([this, click] { (this->*click)(); }); });
        buttons[i] = button;
    }
    BT1 = buttons[0];
    BT2 = buttons[1];
    BT3 = buttons[2];
    setTabOrder(BT1, BT2);
    setTabOrder(BT2, BT3);

    // Precise: Qt's default timer may step up to 5 % early or late, and an eight-step show
    // would then end a tenth of a second off its 1.6 s.
    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(kShowInterval);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    Timer2 = new QTimer(this);
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(kShowInterval);
    connect(Timer2, &QTimer::timeout, this, [this] { guarded([this] { Timer2Timer(); }); });

    // Enabled stays at its default, so the design read arms it; FormCreate switches it off.
    MMTimer1 = new TMMTimer(this);
    MMTimer1->setInterval(kSpinInterval);
    MMTimer1->setOnTimer([this](QObject* sender) { TimerActive(sender); });

    buildAccessibility();
    Keys::install(*this, *GoButton, {BT1, BT2, BT3}, *Exit1, *About1, *MainMenu1);
    new FocusRing({BT1, BT2, BT3}, this);

    m_quitSignals = new QuitSignals([this] { guarded([this] { Exit1Click(); }); }, this);
    // A close request, or its X window destroyed by another client, quits also while the About
    // box is open.
    new CloseRequests(this);
    new TZoomKeys(this);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    BT1->setFocus();  // first in tab order: it has the focus when the window first becomes active
}

void TForm1::buildAccessibility()
{
    setAccessibleDescription(AccessibleTexts::windowDescription());
    m_client->setAccessibleDescription(AccessibleTexts::windowDescription());
    GoButton->setAccessibleName(QStringLiteral("Go"));
    GoButton->setAccessibleDescription(AccessibleTexts::goDescription());
    for (int i = 1; i <= 3; ++i) {
        TRndRectBtn* button = stopButton(i);
        button->setAccessibleName(AccessibleTexts::stopName(i));
        button->setAccessibleDescription(AccessibleTexts::stopDescription(i));

        auto* box = new TAccessibleBox(AccessibleTexts::reelName(i), AccessibleTexts::reelDescription(i),
                                       stripCellAt(m_game.state().reel(i).ReelPos), reelText, m_client);
        DesignedGeometry::place(box, kReelWindows[static_cast<std::size_t>(i - 1)]);
        m_reelBoxes[static_cast<std::size_t>(i - 1)] = box;
    }
    m_mascotBox = new TAccessibleBox(AccessibleTexts::mascotName(), AccessibleTexts::mascotDescription(),
                                     faceState(MascotSheet::Image3, 0), faceText, m_client);
    DesignedGeometry::place(m_mascotBox, kMascotBox);
    m_notice = new TAccessibleNotice(m_client);
    // After the mascot box among the window's children: a point on the mascot finds the mascot.
    DesignedGeometry::place(m_notice, kMascotBox);
}

void TForm1::announceOutcome(const Judgement& judgement)
{
    m_untoldStop.clear();
    std::array<QString, 3> shown;
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = AccessibleTexts::symbolName(judgement.line[i]);
    m_notice->announce(AccessibleTexts::outcome(judgement.outcome, judgement.firedUp, shown));
}

void TForm1::FormCreate()
{
    stopAllTimers();
    m_game.state() = TSlotState{};
    m_random.seedFromClock();

    // The resting picture: black reel frames, the standing mascot in every reel, the idle face.
    QPainter painter(&m_surface);
    for (const QRect& frame : kReelFrames)
        painter.fillRect(frame, Qt::black);
    painter.end();
    for (int i = 1; i <= 3; ++i)
        DrawReel(i, m_game.state().reel(i).ReelPos, true);
    DrawMascot(MascotSheet::Image3, 0);

    m_created = true;
}

TRndRectBtn* TForm1::stopButton(int reel) const
{
    switch (reel) {
    case 1: return BT1;
    case 2: return BT2;
    case 3: return BT3;
    default: return nullptr;
    }
}

void TForm1::announceStop(int reel)
{
    const TSlotState& s = m_game.state();
    const QString sentence = AccessibleTexts::stopTaken(reel, stripCellAt(s.reel(reel).StopTarget));
    // The third stop is told by the outcome, which follows as the reels settle; a player
    // presses nothing between, and a notice now would be cut short by it.
    if (s.StopCount < 3)
        m_notice->announce(sentence);
    else
        m_untoldStop = sentence;
}

void TForm1::GoButtonClick()
{
    const TSlotState& s = m_game.state();
    // Refused while any reel still accepts a stop.
    const bool starts = s.reel(1).Spinning + s.reel(2).Spinning + s.reel(3).Spinning == 0;
    m_game.startGame();
    if (starts) {
        // A "Go" before the reels settled ends the last game unjudged, as the rules have it: its
        // last stop is said here, or the player hears nothing of that game at all.
        m_notice->announce(m_untoldStop.isEmpty() ? AccessibleTexts::gameStarted()
                                                  : AccessibleTexts::startedBeforeJudgement(m_untoldStop));
        m_untoldStop.clear();
    }
}

void TForm1::BT1Click() { stopClick(1); }
void TForm1::BT2Click() { stopClick(2); }
void TForm1::BT3Click() { stopClick(3); }

void TForm1::stopClick(int reel)
{
    const int before = m_game.state().StopCount;
    m_game.requestStop(reel);
    if (m_game.state().StopCount != before)
        announceStop(reel);
}
void TForm1::Timer1Timer() { m_game.winShowStep(); }
void TForm1::Timer2Timer() { m_game.nearMissStep(); }

void TForm1::TimerActive(QObject*)
{
    // The game and the window belong to the GUI thread: the tick only says that it happened.
    if (m_tickPending.exchange(true))
        return;
    const std::uint32_t arming = m_spinArming.load();
    QMetaObject::invokeMethod(
        this, [this, arming] { processSpinTick(arming); }, Qt::QueuedConnection);
}

void TForm1::processSpinTick(std::uint32_t arming)
{
    m_tickPending = false;
    // A tick that was on its way when the spin timer went off would move a settled line on, or
    // judge a game twice: drop it.
    if (!m_created || !m_spinOn || arming != m_spinArming.load())
        return;
    std::optional<Judgement> judged;
    guarded([this, &judged] { judged = m_game.spinTick(); });
    // Shown now rather than on the event loop's next pass: the frame reaches the screen sooner
    // after its deadline, and the tick costs one pass of the loop instead of two.
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
    if (judged)
        announceOutcome(*judged);  // this tick settled the last reel and judged the game
}

void TForm1::Exit1Click()
{
    stopAllTimers();
    QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The close box, the window manager's close and Alt+F4 all quit the game the same way.
    event->accept();
    guarded([this] { Exit1Click(); });
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMaximized))
        return;
    // Where the platform draws a maximise box all the same (Qt's own title bar on Wayland), a
    // fixed-size window has nothing to grow into: it takes the state back.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // By now Qt has accepted the compositor's maximised size for the window but not yet drawn at
    // its own; a strict compositor (weston) ends the connection of a maximised window that draws
    // smaller. A fresh window surface, shown unmaximised, leaves that state behind unused.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        hide();
        show();
    }
}

void TForm1::About1Click()
{
    auto dialog = std::make_unique<TFhelp>(this);
    Keys::installInAboutBox(*dialog, *Exit1);
    dialog->exec();
    deleteOnceTheReaderAnswered(dialog.release());
}

void TForm1::stopAllTimers()
{
    switchSpinTimer(false);
    if (Timer1)
        Timer1->stop();
    if (Timer2)
        Timer2->stop();
}

void TForm1::switchSpinTimer(bool on)
{
    if (!MMTimer1)
        return;
    if (!on) {
        m_spinOn = false;
        MMTimer1->setEnabled(false);
        return;
    }
    if (m_spinOn && MMTimer1->isArmed())
        return;  // already running: keep its phase
    m_spinOn = true;
    m_spinArming.fetch_add(1);
    // A timer the service refused stays "enabled" without running; switching it off first makes
    // this "Go" try again instead of leaving the reels frozen until a restart.
    if (MMTimer1->Enabled() && !MMTimer1->isArmed())
        MMTimer1->setEnabled(false);
    MMTimer1->setEnabled(true);
    // The spin timer goes on at "Go" only, which sets all three reels going: each says so at
    // once, before the first tick draws it.
    for (TAccessibleBox* box : m_reelBoxes)
        box->setState(kSpinning);
}

void TForm1::setTimer(SlotTimer timer, bool on)
{
    QTimer* show = nullptr;
    switch (timer) {
    case SlotTimer::Spin: switchSpinTimer(on); return;
    case SlotTimer::WinShow: show = Timer1; break;
    case SlotTimer::NearMiss: show = Timer2; break;
    }
    if (!on)
        show->stop();
    else if (!show->isActive())
        show->start();
}

int TForm1::draw0to5() { return m_scriptedDraw ? m_scriptedDraw() : m_random.draw0to5(); }

void TForm1::copyToSurface(const QImage& source, const QRect& from, QPoint to)
{
    const QRect target(to, from.size());
    if (source.format() == m_surface.format() && source.depth() == 32 && source.rect().contains(from)
        && m_surface.rect().contains(target)) {
        // The pictures and the surface are all 32-bit RGB: a copy is a few rows of plain pixels,
        // three times a tick, without a painter's set-up around each.
        const qsizetype rowBytes = qsizetype(from.width()) * 4;
        uchar* out = m_surface.bits() + qsizetype(to.y()) * m_surface.bytesPerLine() + qsizetype(to.x()) * 4;
        const uchar* in = source.constBits() + qsizetype(from.y()) * source.bytesPerLine() + qsizetype(from.x()) * 4;
        for (int row = 0; row < from.height(); ++row)
            std::memcpy(out + row * m_surface.bytesPerLine(), in + row * source.bytesPerLine(), std::size_t(rowBytes));
    } else {
        QPainter painter(&m_surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(to, source, from);
    }
    m_client->showChange(target);
}

void TForm1::DrawReel(int reel, int y, bool resting)
{
    if (reel < 1 || reel > 3)
        return;
    // Positions just below 0 show the strip's last rows, which continue into its first cell:
    // the strip loops every 128 rows, so the copy never reads outside the picture.
    const int top = ((y % kStripLoop) + kStripLoop) % kStripLoop;
    copyToSurface(m_strip, QRect(0, top, kCell, kCell), kReelWindows[static_cast<std::size_t>(reel - 1)].topLeft());
    if (TAccessibleBox* box = m_reelBoxes[static_cast<std::size_t>(reel - 1)])
        box->setState(resting ? stripCellAt(y) : kSpinning);
}

void TForm1::DrawMascot(MascotSheet sheet, int frame)
{
    if (frame < 0 || frame > 2)
        return;
    const QImage& picture = m_sheets[static_cast<std::size_t>(sheet)];
    copyToSurface(picture, QRect(0, frame * kCell, kFrameShown, kFrameShown), kMascotBox.topLeft());
    if (m_mascotBox)
        m_mascotBox->setState(faceState(sheet, frame));
}

void TForm1::SetStopColour(int reel, TColor colour)
{
    if (TRndRectBtn* button = stopButton(reel))
        button->setColor(colour);
}
