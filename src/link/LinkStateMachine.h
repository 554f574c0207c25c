#pragma once

// The link state machine: one step per tick of the program's 1 ms link timer finds
// and opens a port, probes it, keeps an idle link alive, collects and checks replies,
// resends, and restarts the port after a failure. Callers exchange frames with
// SendMsgAndWait, which lets the timer-driven steps finish the exchange.

#include "link/ClsComm.h"

#include <QByteArray>
#include <optional>

namespace comm {

// One step. A step never starts while another is running (a wait inside a step lets
// the event loop, and so the timer, run).
void ProcessComState(ClsComm& link);

// When the next step can do more than wait for a time it already knows: now while it
// has work (searching, restarting, reading a reply), the earliest known deadline while
// it only waits (the first read of a reply, the keep-alive), and +infinity while only
// new work can give it some (a frame sent, a state change: ClsComm::OnWork tells).
double NextStepDueUsec(const ClsComm& link);

// Sends the frame and waits until the link has finished with it. True only when the
// good reply to this frame has been dispatched; a failed exchange gives False (after
// an error the link is set to restart). The wait is bounded, so a link timer that has
// stopped cannot hold the caller forever. Never call it from inside a step. exchange, when
// given, receives the id of the exchange once the frame has gone out.
bool SendMsgAndWait(ClsComm& link, const QByteArray& frame, quint64* exchange = nullptr);

// A blocking send waits first for the exchange a procedure awaits to end (the procedure's
// frame went first); False when it has not ended within the frame's bound.
bool WaitAwaitedEnded(ClsComm& link, const QByteArray& frame);

// An exchange whose end a later tick takes instead of waiting for it: the frame goes out
// and the caller returns at once, so a reply that may be long in coming (the flash save's)
// holds neither the caller's tick nor the installer's input. It ends as SendMsgAndWait's
// would: its good reply, a failure, or the same bound passed (the link restarts then).
// Until it has ended the link is busy with it and takes no other frame.
class LaterReply {
public:
    LaterReply() = default;
    ~LaterReply();
    LaterReply(const LaterReply&) = delete;
    LaterReply& operator=(const LaterReply&) = delete;

    // Sends the frame; False when it could not go out (nothing is under way then).
    bool Send(ClsComm& link, const QByteArray& frame);
    // A frame was sent whose end has not been taken yet.
    bool Sent() const { return link_ != nullptr; }
    // Sent, and the link still waits for its reply (or sends it again).
    bool UnderWay(const ClsComm& link) const;
    // Nothing while under way (or nothing was sent); once it has ended, whether its good
    // reply came, and the exchange is forgotten.
    std::optional<bool> Take(ClsComm& link);
    // Forgets the exchange without taking its end (before its link goes).
    void Forget();

private:
    ClsComm* link_ = nullptr; // the link it was sent on, which marks its waiter
    ClsComm::ExchangeWaiter waiter_;
    double deadlineUsec_ = 0;
};

// The longest SendMsgAndWait waits over the frame's exchange: every send with twice the
// reply wait and the idle time, and a margin.
double WaitBoundUsec(const ClsComm& link, const QByteArray& frame);

// Sends the frame again unless its resends are used up (then False).
bool ReSendMsg(ClsComm& link, const QByteArray& frame);

// Tests the complete reply in InBuffer against OutBuffer: a good reply is dispatched
// and the link is ready again; a bad one is resent, or ends the exchange in error.
void CheckReply(ClsComm& link);
// The end of a good reply's exchange: the link ready again and its waiters marked.
void ReplyGood(ClsComm& link);

} // namespace comm
