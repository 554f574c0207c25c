#include "support/Task.h"

#include "support/Clock.h"
#include "support/Timer.h"

#include <QCoreApplication>
#include <cmath>

namespace support {

Task<void> Procedure::Drive(Task<void> task, Procedure* self, quint64 run) {
    co_await std::move(task);
    if (self->starting_) {
        co_return; // Start tells it, once the task has returned
    }
    // The procedure outlives its task (it destroys it), and the post dies with it.
    PostWhileAlive(self->alive_, 0, [self, run] {
        if (self->run_ == run && self->ended_) {
            std::exchange(self->ended_, {})();
        }
    });
}

bool Procedure::Start(Task<void> task, std::function<void()> ended, EndTold told) {
    if (UnderWay()) {
        return false;
    }
    ended_ = std::move(ended);
    task_ = Drive(std::move(task), this, ++run_);
    starting_ = told == EndTold::AtOnceWhenNoWait;
    task_.Resume();
    const bool atOnce = std::exchange(starting_, false);
    if (atOnce && task_.Done() && ended_) {
        std::exchange(ended_, {})();
    }
    return true;
}

void Procedure::Stop() {
    ++run_;
    ended_ = {};
    task_ = Task<void>();
}

void PostWhileAlive(const std::shared_ptr<int>& alive, int ms, std::function<void()> work) {
    QObject* owner = QCoreApplication::instance();
    if (!owner) {
        return;
    }
    RunLater(*owner, ms, [weak = std::weak_ptr<int>(alive), work = std::move(work)] {
        if (!weak.expired()) {
            work();
        }
    });
}

Sleep::Sleep(double us) : us_(us) {}

Sleep::~Sleep() = default;

void Sleep::await_suspend(std::coroutine_handle<> h) {
    const int ms = us_ > 0 ? static_cast<int>(std::ceil(us_ / 1000.0)) : 0;
    // The awaiter lives in the suspended frame: a frame destroyed first takes the post.
    PostWhileAlive(alive_, ms, [h] { h.resume(); });
}

bool RunToEnd(Task<void> task, double maxUsec) {
    Procedure procedure;
    bool ended = false;
    procedure.Start(std::move(task), [&ended] { ended = true; });
    // A task that never had to wait is done without a pass of the event loop.
    return !procedure.UnderWay() || WaitUntil([&ended] { return ended; }, maxUsec);
}

} // namespace support
