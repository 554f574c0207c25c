#include "link/LinkStateMachine.h"

#include "link/ClsComm.h"
#include "link/Exchange.h"
#include "link/Frames.h"
#include "link/LinkHost.h"
#include "link/ReplyDispatch.h"
#include "link/RxTxLog.h"
#include "platform/FtdiDriver.h"
#include "support/Clock.h"
#include "support/MessageBox.h"

#include <algorithm>
#include <limits>

namespace comm {

namespace {

constexpr qint32 KeepAliveMs = 4000;
constexpr double RestartPauseUsec = 400000;
constexpr double FailedOpenPauseUsec = 200000;
constexpr quint8 LastSearchedCom = 9;
// Beyond the resends: the pause of an interrupted send, the ten-second hold after a
// flash end and a margin.
constexpr double WaitMarginUsec = 12e6;

QByteArray ProbeFrame() {
    return BuildMsg(ReqHeader, ReqByte2, CMD_GET_ECO, "ECO");
}

// A link without a host (a bare transport) has no one to show error boxes to.
bool DeveloperView(const ClsComm& link) {
    return link.Host() && link.Host()->DeveloperView();
}

void ShowLinkError(const ClsComm& link, const QString& text) {
    if (DeveloperView(link)) {
        support::MsgBoxOnce(text, support::vbCritical | support::vbOKOnly, LinkBoxTitle);
    }
}

void ClearBuffers(ClsComm& link) {
    link.InBuffer({});
    link.OutBuffer({});
}

void SendProbe(ClsComm& link) {
    link.CleanInputCom();
    link.CleanOutputCom();
    ClearBuffers(link);
    link.SendMsg(ProbeFrame());
    link.Silenzio(KeepAliveMs, true);
}

// The pause before the port is opened again is a deadline: the first step closes the
// port and pauses, the step after the pause searches (a state set meanwhile, a stop or a
// port choice, stands over it).
void StepRestart(ClsComm& link) {
    if (link.RestartPaused()) {
        link.RestartPaused(false);
        link.ComState(COM_SEARCH);
        link.WDogPresente(true);
        return;
    }
    link.CloseComPort();
    link.BreakBegun();
    // The ECU may have restarted while the link was lost, and a restarted ECU runs: a
    // mode that an earlier reply confirmed no longer holds.
    link.EcuState(ECU_RUN);
    link.LiveStale(true);
    link.RestartPaused(true);
    link.StepNotBefore(support::GetTimeUsec() + RestartPauseUsec * support::TestTimeScale());
}

void StepReady(ClsComm& link) {
    const bool keepAliveMode = link.EcuState() == ECU_RUN || link.EcuState() == ECU_SLAVE;
    if (link.Silenzio(KeepAliveMs, false) && keepAliveMode) {
        SendProbe(link);
    }
}

// The exchange failed (no reply in time, or bytes that can be no reply): resend, and
// once the resends are used up move the search on or report the lost link.
void FailExchange(ClsComm& link) {
    link.ExchangeTryEnded(false);
    if (ReSendMsg(link, link.OutBuffer())) {
        return;
    }
    if (link.FlagRicercaCom() < NoSearch) {
        // A silent port during a search: try the next one, without a word.
        link.FlagRicercaCom(link.FlagRicercaCom() + 1);
        link.CloseComPort();
        link.ComState(COM_SEARCH);
        return;
    }
    ShowLinkError(link, ErrWDog);
    link.InBuffer({});
    link.WDogPresente(true);
    link.NumWDogSend(static_cast<qint16>(std::min(link.NumWDogSend() + 1, 32767)));
    link.TimeCom_RSet();
    link.ComState(COM_ERROR);
}

// A write of the installer's settings whose try went unanswered is not sent again: a
// resend answered by another ECU would write into it what was meant for this one. The
// exchange fails; the link stays up, and the reply to its next request ends the break
// (the ECU is identified and read again before anything is written).
void DropUnansweredWrite(ClsComm& link) {
    link.ExchangeTryEnded(false);
    link.CleanInputCom();
    link.InBuffer({});
    link.CleanOutputCom();
    link.OutBuffer({});
    link.NumReSendState(0);
    link.ComState(COM_READY);
}

void StepWaitReply(ClsComm& link) {
    if (link.ReplyHeldUntil() > 0) {
        if (support::GetTimeUsec() < link.ReplyHeldUntil()) {
            link.LoadWDogSend();
            return;
        }
        link.HoldReplyUntil(0);
        link.EcuState(ECU_RUN);
        ReplyGood(link);
        // The keep-alive's silence counts from the exchange's end, not from the reply.
        link.Silenzio(KeepAliveMs, true);
        return;
    }
    if (link.Draining()) {
        return;
    }
    // The port is read before the deadline is judged: on a busy machine this step may
    // come late, and a reply already waiting in the port was answered, not lost.
    link.ReciveMsg();
    if (link.ComState() != COM_WAIT_REPLY) {
        return; // the device is gone: the link restarts
    }
    if (link.CtrlEndRecive()) {
        CheckReply(link);
        link.Silenzio(KeepAliveMs, true);
    } else if (!link.CkWDogSend()) {
        link.TryUnanswered();
        if (link.ExchangeResendsUnanswered() || link.FlagRicercaCom() < NoSearch) {
            FailExchange(link);
        } else {
            DropUnansweredWrite(link);
        }
    } else if (link.InBuffer().size() > MaxFrameSize) {
        // Longer than any reply can be (a device that chatters, or one that is not
        // ours): a damaged reply now, not a wait for the deadline.
        FailExchange(link);
    }
}

// Each open attempt on USB moves to the next cable, back to the first whenever the
// number of cables changes.
void CountFtdiDevices(ClsComm& link) {
    qint32 count = 0;
    if (link.Ftdi().FT_ListDevices(count) != platform::FT_OK || count <= 0) {
        link.FtDevCount(0);
        link.FtDevIndex(0);
        link.FtDevCountPrev(0);
        return;
    }
    link.FtDevCount(count);
    if (link.FtDevIndex() >= count - 1 || count != link.FtDevCountPrev()) {
        link.FtDevIndex(0);
        link.FtDevCountPrev(count);
    } else {
        link.FtDevIndex(link.FtDevIndex() + 1);
    }
    link.NumReSendState(0);
}

void StepSearch(ClsComm& link) {
    quint8 flag = link.FlagRicercaCom();
    if (flag < NoSearch) {
        if (flag == 1 && link.FtDevIndex() < link.FtDevCount() - 1) {
            flag = 0; // more cables to try before the COM ports
            link.FlagRicercaCom(flag);
        }
        link.UsbCom(flag == 0);
        link.ComPort(flag);
    }
    if (link.UsbCom()) {
        CountFtdiDevices(link);
    }
    if (link.SetComm()) {
        link.CleanInputCom();
        link.CleanOutputCom();
        ClearBuffers(link);
        link.ComState(COM_READY);
        link.SendMsg(ProbeFrame());
        link.Silenzio(KeepAliveMs, true);
        return;
    }
    link.ComState(COM_RESTART);
    if (link.FlagRicercaCom() < NoSearch) {
        link.StepNotBefore(support::GetTimeUsec() + FailedOpenPauseUsec * support::TestTimeScale());
        const quint8 current = link.FlagRicercaCom();
        link.FlagRicercaCom(current < LastSearchedCom ? current + 1 : 0);
    }
}

void StepStop(ClsComm& link) {
    link.BreakBegun(); // the port opened next may have another ECU at its end
    if (!link.CloseComPort()) {
        link.StepNotBefore(support::GetTimeUsec() + RestartPauseUsec);
    }
    link.WDogPresente(false);
    ClearBuffers(link);
}

class StepGuard {
public:
    explicit StepGuard(ClsComm& link) : link_(link) { link_.Stepping(true); }
    ~StepGuard() { link_.Stepping(false); }

private:
    ClsComm& link_;
};

class WaiterScope {
public:
    WaiterScope(ClsComm& link, ClsComm::ExchangeWaiter& waiter) : link_(link), waiter_(waiter) {
        link_.AddWaiter(waiter_);
    }
    ~WaiterScope() { link_.RemoveWaiter(waiter_); }

private:
    ClsComm& link_;
    ClsComm::ExchangeWaiter& waiter_;
};

void StepOnce(ClsComm& link) {
    StepGuard guard(link);
    if (link.ComState() != link.LastLoggedComState()) {
        link.WriteLog("C ", QString::number(link.ComState()));
        link.LastLoggedComState(link.ComState());
    }
    switch (link.ComState()) {
    case COM_RESTART:
        StepRestart(link);
        break;
    case COM_READY:
        StepReady(link);
        break;
    case COM_WAIT_REPLY:
        StepWaitReply(link);
        break;
    case COM_ERROR:
        link.ComState(COM_RESTART);
        break;
    case COM_SEARCH:
        StepSearch(link);
        break;
    case COM_STOP:
        StepStop(link);
        break;
    default:
        break; // sending, and the values never set
    }
}

double NextStateDueUsec(const ClsComm& link) {
    constexpr double Never = std::numeric_limits<double>::infinity();
    const double now = support::GetTimeUsec();
    switch (link.ComState()) {
    case COM_READY: {
        const bool keepAliveMode = link.EcuState() == ECU_RUN || link.EcuState() == ECU_SLAVE;
        // The silence has passed once the clock is beyond its end.
        return keepAliveMode ? std::max(now, link.SilenceDeadline() + 1) : Never;
    }
    case COM_WAIT_REPLY:
        if (link.ReplyHeldUntil() > 0) {
            return std::max(now, std::min(link.ReplyHeldUntil(), now + 1e6));
        }
        if (link.DrainUntil() > 0) {
            return std::max(now, link.DrainUntil());
        }
        return now < link.RxNotBefore() ? std::min(link.RxNotBefore(), link.ReplyDeadline() + 1)
                                        : now;
    case COM_SENDING:
    case COM_STOP:
        return Never; // the send's end, or a new state, wakes the pump
    default:
        return now;
    }
}

} // namespace

double WaitBoundUsec(const ClsComm& link, const QByteArray& frame) {
    const double sends = std::max<qint16>(link.NumReSend(), 0) + 1.0;
    const double perSend = frame.size() * link.AttesaByteTx_usec() + 2 * link.AttesaGlobale_usec() +
                           link.Idle_usec() + 1e6;
    return sends * perSend + WaitMarginUsec;
}

void ProcessComState(ClsComm& link) {
    if (link.Stepping()) {
        return;
    }
    if (support::GetTimeUsec() >= link.StepNotBefore()) {
        StepOnce(link);
    }
    // Outside the step: a frame that waited for the link goes out, or the exchange's end
    // is posted to the procedure that awaits it.
    if (Exchange* awaited = link.AwaitedExchange()) {
        awaited->Step();
    }
}

double NextStepDueUsec(const ClsComm& link) {
    const double due = std::max(NextStateDueUsec(link), link.StepNotBefore());
    const Exchange* awaited = link.AwaitedExchange();
    return awaited ? std::min(due, awaited->DueUsec()) : due;
}

LaterReply::~LaterReply() {
    Forget();
}

void LaterReply::Forget() {
    if (link_) {
        link_->RemoveWaiter(waiter_);
    }
    link_ = nullptr;
    waiter_ = {};
}

bool LaterReply::Send(ClsComm& link, const QByteArray& frame) {
    Forget();
    const double bound = WaitBoundUsec(link, frame);
    if (!link.SendMsg(frame)) {
        return false;
    }
    link_ = &link;
    waiter_.id = link.ExchangeId();
    link.AddWaiter(waiter_);
    deadlineUsec_ = support::GetTimeUsec() + bound;
    return true;
}

bool LaterReply::UnderWay(const ClsComm& link) const {
    const quint8 state = link.ComState();
    return link_ == &link && link.ExchangeId() == waiter_.id && !waiter_.good &&
           (state == COM_WAIT_REPLY || state == COM_SENDING);
}

std::optional<bool> LaterReply::Take(ClsComm& link) {
    if (!link_) {
        return std::nullopt;
    }
    if (UnderWay(link)) {
        if (support::GetTimeUsec() <= deadlineUsec_) {
            return std::nullopt;
        }
        link.ComState(COM_RESTART); // a link timer that stopped stepping: as SendMsgAndWait
    }
    const bool good = link_ == &link && waiter_.good;
    Forget();
    return good;
}

bool ReSendMsg(ClsComm& link, const QByteArray& frame) {
    const QByteArray again = frame;
    link.CleanInputCom();
    link.InBuffer({});
    link.CleanOutputCom();
    link.OutBuffer({});
    link.NumReSendState(link.NumReSendState() + 1);
    if (link.NumReSendState() <= link.NumReSend()) {
        link.ComState(COM_READY);
        link.SendMsg(again, true);
        return true;
    }
    link.NumReSendState(0);
    return false;
}

void ReplyGood(ClsComm& link) {
    const quint64 exchange = link.ExchangeId();
    link.NoReply(false);
    link.Heard(true);
    link.WDogPresente(false);
    link.NumWDogSend(0);
    link.NumReSendState(0);
    link.ComState(COM_READY);
    link.ExchangeSucceeded(exchange);
}

void CheckReply(ClsComm& link) {
    const QString failure = ReplyCheckFailure(link.InBuffer(), link.OutBuffer());
    link.ExchangeTryEnded(!failure.isEmpty() && failure != ErrRxCheckSum &&
                          failure != ErrEcoCommand);
    if (failure.isEmpty()) {
        if (link.TakeBreak() && link.Host()) {
            link.Host()->BreakHeard();
        }
        DispatchReply(link);
        if (link.ReplyHeldUntil() == 0) {
            ReplyGood(link);
        }
        return;
    }
    if (!ReSendMsg(link, link.OutBuffer())) {
        ShowLinkError(link, failure);
        link.ComState(COM_ERROR);
    }
}

bool WaitAwaitedEnded(ClsComm& link, const QByteArray& frame) {
    return link.AwaitedExchange() == nullptr ||
           support::WaitUntil([&link] { return link.AwaitedExchange() == nullptr; },
                              WaitBoundUsec(link, frame));
}

bool SendMsgAndWait(ClsComm& link, const QByteArray& frame, quint64* exchange) {
    if (!WaitAwaitedEnded(link, frame) || !link.SendMsg(frame)) {
        return false;
    }
    ClsComm::ExchangeWaiter waiter{link.ExchangeId()};
    if (exchange) {
        *exchange = waiter.id;
    }
    WaiterScope scope(link, waiter);
    // Each step that can end the exchange runs in an event (the link timer's tick).
    const bool ended = support::WaitUntil(
        [&] {
            return link.ComState() != COM_WAIT_REPLY || link.ExchangeId() != waiter.id ||
                   waiter.good;
        },
        WaitBoundUsec(link, frame));
    const bool timedOut = !ended;
    if (link.ComState() == COM_ERROR ||
        (timedOut && !waiter.good && link.ComState() == COM_WAIT_REPLY)) {
        link.ComState(COM_RESTART);
        return false;
    }
    return waiter.good;
}

} // namespace comm
