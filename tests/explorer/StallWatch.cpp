/*
 * A watcher thread checks once a second the simulated clock that pumps report through Moved. If
 * that value stays the same for the wall limit, it calls the stall handler once and exits. The
 * destructor sets the stop flag under the mutex and wakes the thread, which then returns without
 * calling the handler.
 */
#include "explorer/StallWatch.h"

#include <chrono>

namespace explorer {

StallWatch::StallWatch(StallHandler stalled, double wallLimitSec)
    : stalled_(std::move(stalled)), wallLimitSec_(wallLimitSec), thread_([this] { Watch(); }) {}

StallWatch::~StallWatch() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StallWatch::Moved(double nowUsec) {
    const std::lock_guard lock(mutex_);
    nowUsec_ = nowUsec;
}

void StallWatch::Watch() {
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::duration<double>(wallLimitSec_);
    std::unique_lock lock(mutex_);
    // The starting value is -1, so a run that never pumps also counts as stalled once the limit
    // passes.
    double seen = nowUsec_;
    auto since = Clock::now();
    // A change is seen only at a one-second check. With a 10 s limit, the handler fires about 10
    // to 12 s after the clock's last move.
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
        if (nowUsec_ != seen) {
            seen = nowUsec_;
            since = Clock::now();
        } else if (Clock::now() - since >= limit) {
            // The lock is released before the handler runs. The handler never returns, so Moved
            // would otherwise block forever on the mutex.
            lock.unlock();
            stalled_(QStringLiteral("simulated time stood still for %1 s of wall time")
                         .arg(wallLimitSec_));
            return;
        }
    }
}

} // namespace explorer
