/*
 * Supplies the program's clock and its waits through a swappable TimeSource: a real source reads
 * the monotonic clock and drives the Qt event loop, and ScopedTimeSource replaces it for a scope.
 * The event-loop waits run through PumpUntil or WaitUntil, which pump events, test for the end,
 * then idle for the time left. WaitScope keeps the process-wide wait count and reports a wait
 * begun while TickScope's counter is above zero to the installed hook.
 */
#include "support/Clock.h"

#include "platform/Clock.h"
#include "support/Timer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace support {

namespace {

// Below this a wait sleeps: a timer has whole milliseconds.
constexpr double TimerResolutionUsec = 1000.0;

class RealTimeSource final : public TimeSource {
public:
    double NowUsec() override { return platform::SteadyNowUsec(); }
    void PumpEvents() override {
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents();
        }
    }
    // Sleeps until the next event (a due timer, input, a socket) or the time's end,
    // whichever is first; the whole milliseconds by the event loop, the rest by a sleep.
    void Idle(double maxUsec) override {
        QCoreApplication* app = QCoreApplication::instance();
        // With no application, or less than a timer's millisecond left, it sleeps instead, capped
        // at 1000 us: 400 us left sleeps 400 us.
        if (!app || maxUsec < TimerResolutionUsec) {
            platform::SleepUsec(std::min(maxUsec, TimerResolutionUsec));
            return;
        }
        // Created once; the QPointer turns null if the application deletes the timer, and a new
        // one is then made.
        if (!wake_) {
            wake_ = new QTimer(app); // the application owns it
            wake_->setSingleShot(true);
            wake_->setTimerType(Qt::PreciseTimer);
        }
        // Truncates to whole milliseconds (2500 us starts a 2 ms timer); the timer's expiry ends
        // WaitForMoreEvents, so the call never blocks past the wait's end. The cap keeps the int
        // conversion in range.
        wake_->start(static_cast<int>(std::min(maxUsec / TimerResolutionUsec, 1e9)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void IdleUntilEvent(double maxUsec) override { Idle(maxUsec); }
    void Sleep(double usec) override { platform::SleepUsec(usec); }

private:
    QPointer<QTimer> wake_;
};

RealTimeSource realSource;
TimeSource* current = &realSource;
int waitDepth = 0;

int ticksUnderWay = 0;
std::function<void(const QString&)> waitInTickHook;

// Counts the waits under way for as long as one runs, and tells one begun inside a tick.
struct WaitScope {
    WaitScope(const char* what, double usec) {
        if (ticksUnderWay > 0 && waitInTickHook) {
            waitInTickHook(QStringLiteral("%1 of %2 us").arg(QLatin1String(what)).arg(usec));
        }
        ++waitDepth;
    }
    ~WaitScope() { --waitDepth; }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

// Pumps events until the clock reaches target; a reading equal to target ends the wait
// only when equalEnds.
void PumpUntil(TimeSource& source, double target, bool equalEnds, const char* what) {
    // The hook is told the time left until target.
    const WaitScope scope(what, target - source.NowUsec());
    for (;;) {
        source.PumpEvents();
        const double now = source.NowUsec();
        // WaitSec passes equalEnds, so a reading exactly at its target ends it; WaitUsec must pass
        // the target strictly.
        if (now > target || (equalEnds && now == target)) {
            return;
        }
        source.Idle(target - now);
    }
}

void PumpFor(double us, const char* what) {
    TimeSource& source = *current;
    PumpUntil(source, source.NowUsec() + us, false, what);
}

} // namespace

std::unique_ptr<TimerEngine> TimeSource::MakeTimer(std::function<void()> timeout) {
    return MakeQtTimer(std::move(timeout));
}

void TimeSource::RunLater(QObject& owner, int ms, std::function<void()> work) {
    QTimer::singleShot(ms, &owner, std::move(work));
}

void TimeSource::Sleep(double usec) {
    // Loops because Idle may return early on an event; a simulated source moves its clock here.
    const double end = NowUsec() + usec;
    while (NowUsec() < end) {
        Idle(end - NowUsec());
    }
}

TimeSource& CurrentTimeSource() {
    return *current;
}

// Nested scopes restore correctly only when destroyed in reverse order of creation.
ScopedTimeSource::ScopedTimeSource(TimeSource& source) : previous_(current) {
    current = &source;
}

ScopedTimeSource::~ScopedTimeSource() {
    current = previous_;
}

int WaitDepth() {
    return waitDepth;
}

double GetTimeUsec() {
    return current->NowUsec();
}

void WaitUsec(const double& us) {
    PumpFor(us, "WaitUsec");
}

void SleepUsec(double us) {
    if (us > 0) {
        current->Sleep(us);
    }
}

void WaitSec(const double& seconds) {
    TimeSource& source = *current;
    const double target = source.NowUsec() + seconds * 1e6;
    // Unlike WaitUsec, a zero or negative length returns before any event is pumped.
    if (target <= source.NowUsec()) {
        return;
    }
    PumpUntil(source, target, true, "WaitSec");
}

double ParseTimeScale(const QString& text) {
    bool ok = false;
    const double scale = text.trimmed().toDouble(&ok);
    // "0.1" gives 0.1; "0", "2", "abc" or an empty text give 1.0.
    return ok && scale > 0 && scale <= 1 ? scale : 1.0;
}

double TestTimeScale() {
    return ParseTimeScale(qEnvironmentVariable("LX735_TEST_TIME_SCALE"));
}

void PauseUsec(double us) {
    // With a scale of 0.1, a 500000 us pause waits 50000 us.
    PumpFor(us * TestTimeScale(), "PauseUsec");
}

bool WaitUntil(const std::function<bool()>& done, double maxUsec) {
    const WaitScope scope("WaitUntil", maxUsec);
    TimeSource& source = *current;
    const double target = source.NowUsec() + maxUsec;
    for (;;) {
        source.PumpEvents();
        // Tested after the pump and before the time check, so a condition met on the last pass
        // still returns true.
        if (done()) {
            return true;
        }
        const double now = source.NowUsec();
        if (now > target) {
            return false;
        }
        source.IdleUntilEvent(target - now);
    }
}

TickScope::TickScope() {
    ++ticksUnderWay;
}

TickScope::~TickScope() {
    --ticksUnderWay;
}

bool TickUnderWay() {
    return ticksUnderWay > 0;
}

void OnWaitInTick(std::function<void(const QString& what)> hook) {
    waitInTickHook = std::move(hook);
}

} // namespace support
