#pragma once

#include "game/ClockSeededRandom.h"
#include "game/SlotGame.h"

#include <QImage>
#include <QMainWindow>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class ClientArea;
class QAction;
class QTimer;
class QToolButton;
class QuitSignals;
class TAccessibleBox;
class TAccessibleNotice;
class TMainMenu;
class TMMTimer;
class TRndRectBtn;

// The main window: hosts the three reels, the mascot box, "Go", the three stop buttons and the
// menu; owns the game, its timers and its drawing. Every handler hands its event to one entry
// point of the game, and the game draws back through the SlotOperations below.
class TForm1 : public QMainWindow, private SlotOperations {
    Q_OBJECT

public:
    // Builds the window as its design says: components and their stored properties, then the
    // components' Loaded step (which arms MMTimer1), then FormCreate. Throws EMMTimerError when no
    // timer can be had, and no window exists then.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The client area below the menu bar, in pixels.
    static constexpr int kClientWidth = 166;
    static constexpr int kClientHeight = 81;

    // Components, named as in the window's design.
    QToolButton* GoButton = nullptr;
    TRndRectBtn* BT1 = nullptr;
    TRndRectBtn* BT2 = nullptr;
    TRndRectBtn* BT3 = nullptr;
    QTimer* Timer1 = nullptr;  // win show, 200 ms
    QTimer* Timer2 = nullptr;  // near-miss show, 200 ms
    TMMTimer* MMTimer1 = nullptr;  // spin tick, 30 ms, on the timer service's thread
    TMainMenu* MainMenu1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* About1 = nullptr;

    // Handlers, named as in the window's design.
    void FormCreate();
    void GoButtonClick();
    void BT1Click();
    void BT2Click();
    void BT3Click();
    void TimerActive(QObject* Sender);  // runs on the timer thread: hands the tick over
    void Timer1Timer();
    void Timer2Timer();
    void Exit1Click();
    void About1Click();

    const SlotGame& game() const { return m_game; }
    // What the window shows in its client area right now.
    const QImage& surface() const { return m_surface; }
    TRndRectBtn* stopButton(int reel) const;
    // Replaces the clock-seeded draw behind "Go", so a game can be replayed exactly.
    void setDraw(std::function<int()> draw) { m_scriptedDraw = std::move(draw); }
    // Whether the spin timer is switched on, as the game sees it.
    bool isSpinTimerOn() const { return m_spinOn; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // SlotOperations, the game's way of acting on the window.
    void DrawReel(int reel, int y, bool resting) override;
    void DrawMascot(MascotSheet sheet, int frame) override;
    void SetStopColour(int reel, TColor colour) override;
    void setTimer(SlotTimer timer, bool on) override;
    int draw0to5() override;

    void buildComponents();
    void switchSpinTimer(bool on);
    void processSpinTick(std::uint32_t arming);
    void stopAllTimers();
    void copyToSurface(const QImage& source, const QRect& from, QPoint to);
    void buildAccessibility();
    void announceOutcome(const Judgement& judgement);
    void announceStop(int reel);
    void stopClick(int reel);

    SlotGame m_game{*this};
    ClockSeededRandom m_random;
    std::function<int()> m_scriptedDraw;

    ClientArea* m_client = nullptr;
    QImage m_surface;
    QImage m_strip;
    std::array<QImage, 5> m_sheets;

    bool m_created = false;  // FormCreate has run: ticks may be processed from now on
    bool m_spinOn = false;  // the spin timer as the game switched it (GUI thread only)
    // Which arming of the spin timer a tick belongs to; a tick from an earlier arming is stale.
    std::atomic<std::uint32_t> m_spinArming{0};
    // A tick is on its way to the GUI thread; later ones are dropped until it has run, so a busy
    // GUI thread never builds up a backlog of ticks.
    std::atomic<bool> m_tickPending{false};
    QuitSignals* m_quitSignals = nullptr;

    std::array<TAccessibleBox*, 3> m_reelBoxes{};
    TAccessibleBox* m_mascotBox = nullptr;
    TAccessibleNotice* m_notice = nullptr;
    // The last stop of a game not yet judged: the outcome will tell it, or else the next "Go".
    QString m_untoldStop;
};
