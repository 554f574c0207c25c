/*
 * Connects the Timer facade to whatever engine the current time source makes, and supplies a
 * QTimer-backed engine for the program itself. Each Timer keeps its own interval, single-shot flag
 * and type, and passes all three to its engine on every start. The engine calls back into Fire,
 * which runs the installed time-out.
 */
#include "support/Timer.h"

#include "support/Clock.h"

#include <QTimer>

namespace support {

namespace {

class QtTimerEngine final : public TimerEngine {
public:
    explicit QtTimerEngine(std::function<void()> timeout) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(timeout));
    }
    void Start(int ms, bool singleShot, Qt::TimerType type) override {
        timer_.setSingleShot(singleShot);
        timer_.setTimerType(type);
        timer_.start(ms);
    }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<TimerEngine> MakeQtTimer(std::function<void()> timeout) {
    return std::make_unique<QtTimerEngine>(std::move(timeout));
}

// engine_ is owned by the timer, so the captured this stays valid for as long as the engine that
// calls it exists.
Timer::Timer() : engine_(CurrentTimeSource().MakeTimer([this] { Fire(); })) {}

Timer::~Timer() = default;

void Timer::setInterval(int ms) {
    interval_ = ms;
    // A stopped timer only stores the interval. A running one is re-armed, so its next time-out
    // counts from now.
    if (isActive()) {
        start();
    }
}

void Timer::start(int ms) {
    interval_ = ms;
    start();
}

void Timer::Fire() {
    // A copy: the time-out may destroy the timer's owner, and the timer with it.
    const std::function<void()> timeout = timeout_;
    if (timeout) {
        timeout();
    }
}

void RunLater(QObject& owner, int ms, std::function<void()> work) {
    CurrentTimeSource().RunLater(owner, ms, std::move(work));
}

} // namespace support
