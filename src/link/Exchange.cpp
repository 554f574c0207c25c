#include "link/Exchange.h"

#include "link/LinkStateMachine.h"
#include "support/Clock.h"
#include "support/Task.h"

namespace comm {

Exchange::Exchange(ClsComm& link, QByteArray frame)
    : link_(link), frame_(std::move(frame)), terms_(link.TermsNow()) {}

Exchange::~Exchange() {
    if (link_.AwaitedExchange() == this) {
        link_.AwaitedExchange(nullptr);
    }
    if (sent_) {
        link_.RemoveWaiter(waiter_);
    }
}

bool Exchange::await_suspend(std::coroutine_handle<> h) {
    // One awaited exchange at a time: a second one (a fault of ours) fails at once. A
    // stopped link (off-line) takes no frame until the installer picks a port again.
    if (link_.AwaitedExchange() != nullptr || frame_.isEmpty() || link_.ComState() == COM_STOP) {
        return false;
    }
    handle_ = h;
    readyByUsec_ = support::GetTimeUsec() + ReadyWaitUsec;
    link_.AwaitedExchange(this);
    JudgeAt(readyByUsec_);
    if (link_.ComState() == COM_READY && !link_.Stepping() && !TrySend()) {
        link_.AwaitedExchange(nullptr);
        return false;
    }
    return true;
}

bool Exchange::TrySend() {
    boundUsec_ = support::GetTimeUsec() + WaitBoundUsec(link_, frame_);
    if (!link_.SendFrame(frame_, false, terms_)) {
        return false;
    }
    sent_ = true;
    waiter_ = {link_.ExchangeId(), false};
    link_.AddWaiter(waiter_);
    JudgeAt(boundUsec_);
    return true;
}

void Exchange::Step() {
    if (ended_) {
        return;
    }
    if (!sent_) {
        if (link_.ComState() == COM_READY) {
            if (!TrySend()) {
                End(false);
            }
        } else if (support::GetTimeUsec() > readyByUsec_) {
            End(false);
        }
        return;
    }
    const quint8 state = link_.ComState();
    const bool onWire = (state == COM_WAIT_REPLY || state == COM_SENDING) &&
                        link_.ExchangeId() == waiter_.id && !waiter_.good;
    if (onWire) {
        if (support::GetTimeUsec() <= boundUsec_) {
            return;
        }
        // A link that stopped stepping in time: as after a blocking send, it restarts.
        link_.ComState(COM_RESTART);
        End(false);
        return;
    }
    if (state == COM_ERROR) {
        link_.ComState(COM_RESTART);
    }
    End(waiter_.good && state != COM_ERROR);
}

double Exchange::DueUsec() const {
    return (sent_ ? boundUsec_ : readyByUsec_) + 1;
}

// Judged at its deadlines also when no step comes (a link timer that stopped): every
// exchange ends within its bound.
void Exchange::JudgeAt(double usec) {
    const double ms = (usec - support::GetTimeUsec()) / 1000.0 + 1;
    support::PostWhileAlive(alive_, ms > 0 ? static_cast<int>(ms) : 0, [this] { Step(); });
}

void Exchange::End(bool good) {
    ended_ = true;
    good_ = good;
    if (link_.AwaitedExchange() == this) {
        link_.AwaitedExchange(nullptr);
    }
    const std::coroutine_handle<> h = handle_;
    support::PostWhileAlive(alive_, 0, [h] { h.resume(); });
}

} // namespace comm
