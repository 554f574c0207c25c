#pragma once

// The exchange a procedure awaits: `co_await comm::Exchange(link, frame)` sends the frame
// (at once when the link is ready, else at the first step that finds it ready, within the
// same 500 ms a blocking send waits) and suspends the procedure; the link's steps carry it
// with its resend rule (taken when the exchange is made) and its reply deadline, and once
// it has ended (its good reply dispatched, refused or unanswered after the resends, the
// link stopped or restarted, or the bound of a blocking wait passed) its resumption is
// posted, never run inside a step. True only when the good reply came; a stopped link
// (off-line) fails it at once. The link carries one awaited exchange at a time, the others
// in the order they were made (their 500 ms count from their turn); destroying a suspended
// procedure cancels its exchange (the link finishes a frame on the wire by itself).

#include "link/ClsComm.h"
#include "support/Timer.h"

#include <QByteArray>
#include <coroutine>
#include <memory>

namespace comm {

class Exchange {
public:
    Exchange(ClsComm& link, QByteArray frame);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool await_ready() const noexcept { return false; }
    // False (the procedure goes on at once) when the frame could not go out.
    bool await_suspend(std::coroutine_handle<> h);
    bool await_resume() const noexcept { return good_; }

    // The id of the exchange once its frame went out (0 before).
    quint64 Id() const { return waiter_.id; }

    // For the link's steps: sends a frame still waiting for the link once it is ready, and
    // ends the exchange once the link has finished with it.
    void Step();
    // When a step must come at the latest for Step to judge the exchange's time.
    double DueUsec() const;

private:
    bool Begin();
    void Leave();
    bool TrySend();
    void JudgeAt(double usec);
    void AtDeadline();
    void End(bool good);

    ClsComm& link_;
    QByteArray frame_;
    const ClsComm::SendTerms terms_; // the resend rule and the breaks when it was made
    std::coroutine_handle<> handle_;
    ClsComm::ExchangeWaiter waiter_;
    bool begun_ = false;
    bool sent_ = false;
    bool ended_ = false;
    bool good_ = false;
    double readyByUsec_ = 0;
    double boundUsec_ = 0;
    support::Timer deadline_;                               // when Step must judge it at the latest
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // posts die with the awaiter
};

} // namespace comm
