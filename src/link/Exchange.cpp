#include "link/Exchange.h"

#include "link/LinkStateMachine.h"
#include "support/Clock.h"
#include "support/Task.h"

namespace comm {

Exchange::Exchange(ClsComm& link, QByteArray frame)
    : link_(link), frame_(std::move(frame)), terms_(link.TermsNow()) {
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    deadline_.OnTimeout([this] { AtDeadline(); });
}

Exchange::~Exchange() {
    Leave();
    if (sent_) {
        link_.RemoveWaiter(waiter_);
    }
}

bool Exchange::await_suspend(std::coroutine_handle<> h) {
    // A stopped link (off-line) takes no frame until the installer picks a port again.
    if (frame_.isEmpty() || link_.ComState() == COM_STOP) {
        return false;
    }
    handle_ = h;
    link_.QueueExchange(this);
    if (link_.AwaitedExchange() != this) {
        return true; // its turn comes when the exchanges before it have ended
    }
    if (!Begin()) {
        Leave();
        return false;
    }
    return true;
}

// Its turn: it waits at most ReadyWaitUsec for the link, and goes out at once when ready.
bool Exchange::Begin() {
    begun_ = true;
    readyByUsec_ = support::GetTimeUsec() + ReadyWaitUsec;
    JudgeAt(readyByUsec_);
    return link_.ComState() != COM_READY || link_.Stepping() || TrySend();
}

// Off the link's queue; the next exchange's turn is taken at once (a posted step).
void Exchange::Leave() {
    const bool first = link_.AwaitedExchange() == this;
    link_.DropExchange(this);
    Exchange* next = link_.AwaitedExchange();
    if (first && next) {
        support::PostWhileAlive(next->alive_, 0, [next] { next->Step(); });
    }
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
    if (ended_ || link_.AwaitedExchange() != this) {
        return;
    }
    if (!begun_) {
        if (!Begin()) {
            End(false);
        }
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
    if (!begun_) {
        return 0; // its turn has come: now
    }
    return (sent_ ? boundUsec_ : readyByUsec_) + 1;
}

// Judged at its deadline also when no step comes (a link timer that stopped): every
// exchange ends within its bound. One deadline stands at a time (the send's replaces the
// turn's), and it goes with the exchange's end: an exchange ended early leaves no timer.
void Exchange::JudgeAt(double usec) {
    const double ms = (usec - support::GetTimeUsec()) / 1000.0 + 1;
    deadline_.start(ms > 0 ? static_cast<int>(ms) : 0);
}

// A time-out that came before its deadline (a timer may run early) is set again, so that
// the exchange is judged once its time has passed.
void Exchange::AtDeadline() {
    Step();
    if (begun_ && !ended_) {
        JudgeAt(sent_ ? boundUsec_ : readyByUsec_);
    }
}

void Exchange::End(bool good) {
    ended_ = true;
    deadline_.stop();
    good_ = good;
    Leave();
    const std::coroutine_handle<> h = handle_;
    support::PostWhileAlive(alive_, 0, [h] { h.resume(); });
}

} // namespace comm
