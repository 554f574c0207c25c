#pragma once

#include "support/Clock.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

// A simulated clock: time stands still until a wait idles, then passes by at most 1 ms
// a step (less, to the next timer due), so that time-outs of many seconds run in
// microseconds and the program's timers fire on time inside any wait. The program's
// timers (support::Timer, support::RunLater) made while it is installed run on it, never
// on the real clock. A modal dialog's event loop, entered deeper than the clock was
// installed, lets the time pass as a wait does, 1 ms a turn, also a dialog opened inside
// such a turn. Installed for its lifetime. Tests let
// time pass through testing_support::WaitFor and RunFor (common/Wait.h).
class FakeTime final : public support::TimeSource {
public:
    explicit FakeTime(double startUsec = 1e6);
    ~FakeTime() override;
    FakeTime(const FakeTime&) = delete;
    FakeTime& operator=(const FakeTime&) = delete;

    double NowUsec() override { return now_; }
    // One pass as the program's pump makes one: the posted Qt events (Qt holds back a
    // deferred deletion until the handler that asked for it has returned, as in the
    // program), then every timer due, in the order of due time and then of making (a
    // timer armed in this pass, or one whose time-out is under way, waits for the next),
    // then onPump (tests step a link or a simulated ECU there).
    void PumpEvents() override;
    void Idle(double maxUsec) override;
    // No pump: the timers it passes fire at the next pump, late, as after a real sleep.
    void Sleep(double usec) override { now_ += usec; }
    std::unique_ptr<support::TimerEngine> MakeTimer(std::function<void()> timeout) override;
    void RunLater(QObject& owner, int ms, std::function<void()> work) override;

    // Jumps the clock; the timers it passes fire at the next pump, late.
    void Advance(double usec) { now_ += usec; }

    int Pumps() const { return pumps_; }

    std::function<void()> onPump;

    struct Schedule;

private:
    // A turn of a modal loop: time passes and a pump runs, when the loop running now is
    // deeper than level. The pump may open a dialog of its own, whose loop the next turn
    // timer turns: Qt does not fire a timer again inside its own time-out.
    void ModalTurn(std::size_t turn);
    void ArmTurn(std::size_t turn, int level);

    double now_;
    int pumps_ = 0;
    std::shared_ptr<Schedule> schedule_;
    // One real timer for each modal loop nested in another's turn, and the loop level
    // above which it turns.
    std::vector<std::unique_ptr<QTimer>> modalTurns_;
    std::vector<int> turnLevels_;
    support::ScopedTimeSource scope_;
};

} // namespace testing_support
