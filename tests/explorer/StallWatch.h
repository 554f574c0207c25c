#pragma once

// A run that stops: the program caught in a wait of its own that never ends. Simulated
// time then either goes on inside that wait, past the explorer's own bound, or stands
// still (a loop that pumps no time). Either way nothing returns to the explorer, so the
// run is told from where it is stuck and the process ends there.

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace explorer {

// Told once, from the pump or from the watch's own thread; it must not return.
using StallHandler = std::function<void(const QString& what)>;

// Past the end of the explorer's wait a wait of the program's may still run: a flash save
// on the rig's link waits out three sends of 150 s each. Far beyond that, it never ends.
inline constexpr double StallGraceUsec = 30 * 60e6;

// Watches simulated time from a thread of its own: one that stands still for the wall
// limit is a stall.
class StallWatch {
public:
    StallWatch(StallHandler stalled, double wallLimitSec);
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // The simulated clock at a pump.
    void Moved(double nowUsec);

private:
    void Watch();

    StallHandler stalled_;
    const double wallLimitSec_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    double nowUsec_ = -1;
    std::thread thread_; // last: it starts once the rest is made
};

} // namespace explorer
