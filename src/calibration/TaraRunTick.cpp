// The calibration tick: its 250 ms pace around the link's own steps, the run's procedure,
// the live reads, the readiness test, the dispatch to the state procedures and the
// developer read-outs.

#include "calibration/TaraRun.h"

#include "app/FrmLX735.h"
#include "app/LinkStepGate.h"
#include "app/ProgramContext.h"
#include "calibration/CalibrationPage.h"
#include "calibration/TaraRunShared.h"
#include "ecudata/BreakCheck.h"
#include "ecudata/ZoneExchange.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "support/Clock.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"
#include "support/OwnTexts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace calibration {

namespace {

constexpr double TickUsec = 1e6 / TicksPerSecond;
// A tick held back by a link step looks again this soon.
constexpr double RetryUsec = 1000;
constexpr double ReadReplyWaitUsec = 1e6;
constexpr int ReadTries = 3;

// The run's reads wait for their reply less than the configured wait, on every try sent
// while it lives; the configured wait comes back on every path out, also when the
// procedure is dropped.
class ReadReplyWait {
public:
    explicit ReadReplyWait(comm::ClsComm& link) : link_(link) {
        link_.AttesaGlobale_usec(ReadReplyWaitUsec);
    }
    ~ReadReplyWait() { link_.AttesaGlobale_usec_Default(); }
    ReadReplyWait(const ReadReplyWait&) = delete;
    ReadReplyWait& operator=(const ReadReplyWait&) = delete;

private:
    comm::ClsComm& link_;
};

// Our texts: the dictionary's section in the current language, these where it has none.
const support::OwnSection RunOwn{
    QStringLiteral("[CalibrationRun]"),
    {QStringLiteral("The link to the ECU was lost"),
     QStringLiteral("The result is kept: Start and Cancel act once the ECU answers again."),
     QStringLiteral("The ECU answering may not be the one the calibration started on: nothing was "
                    "put back into it. Not put back:"),
     QStringLiteral("the calibration's correction table"),
     QStringLiteral("the fuel requested (petrol)"),
     QStringLiteral("run mode (the calibration put the ECU it started on in slave mode)"),
     QStringLiteral("the lambda emulation the calibration switched off"),
     QStringLiteral(
         "Check these in the ECU the calibration started on, or send its parameter file.")}};
const QString& RunSection = RunOwn.Marker();
const QStringList& RunTexts = RunOwn.English();
enum RunText {
    LinkLost,
    ResultKept,
    NotPutBack,
    NotBackTable,
    NotBackFuel,
    NotBackRunMode,
    NotBackEmulation,
    NotBackCheck,
};

} // namespace

// ---- The pace

void TaraRun::StartTicks() {
    dueUsec_ = support::GetTimeUsec() + TickUsec;
    Arm(dueUsec_);
}

void TaraRun::Arm(double atUsec) {
    const double now = support::GetTimeUsec();
    wakeUsec_ = std::max(atUsec, now);
    window_.Timer3().start(static_cast<int>(std::ceil((wakeUsec_ - now) / 1000)));
}

void TaraRun::Timer3_Timer() {
    // The tick starts the procedure and returns: a wait inside it is a fault.
    const support::TickScope tick;
    // The procedure under way (a tick's or the store's) sets the next tick going when it
    // ends.
    if (TickUnderWay()) {
        return;
    }
    // The update window re-programs the ECU: the link is its own while it stands.
    if (ctx_.Images.Break.updating) {
        Arm(support::GetTimeUsec() + TickUsec);
        return;
    }
    // A link step, a frame going out or the poll's procedure holds the link: the tick
    // waits for it.
    if (!app::LinkStepGate(ctx_).Open()) {
        Arm(support::GetTimeUsec() + RetryUsec);
        return;
    }
    // The timer runs meanwhile: the procedure may stop it (the idle state's last tick).
    Arm(dueUsec_ + TickUsec);
    StartWork(Tick());
}

bool TaraRun::Ticking() const {
    return window_.Timer3().isActive();
}

bool TaraRun::TickUnderWay() const {
    return static_cast<bool>(ctx_.Ticks.Calibration);
}

void TaraRun::StartWork(support::Task<void> work) {
    workState_ = State();
    ctx_.Ticks.Calibration.Begin();
    work_.Start(std::move(work), [this] { WorkEnded(); });
}

void TaraRun::WorkEnded() {
    ctx_.Ticks.Calibration.End();
    if (window_.Timer3().isActive()) {
        dueUsec_ = std::max(dueUsec_ + TickUsec, support::GetTimeUsec());
        Arm(dueUsec_);
    }
}

// ---- One tick

support::Task<void> TaraRun::Tick() {
    // A button pressed while the reads are under way counts from the next tick, as one
    // pressed after the tick did: this tick judges, and works for, the state it began in
    // (workState_).
    bool abortFlagged = TaraAbortFlag != 0;
    const bool modelWriteDue = ctx_.Requests.ModWriteCountdown > 0;
    // A reference: it counts on as the reads are answered.
    const quint32& liveReplies = ctx_.Images.AcceptedReplies[comm::CMD_READ_MEM1];
    samples_.BeforeReads(modelWriteDue, liveReplies);
    // The live rpm takes its scale from zone 3: a record parsed before zone 3 is held (read
    // or loaded from a file) reads 0 whatever the engine does (a Start pressed right after
    // connecting).
    const bool rpmScaled = ctx_.Images.Blocks.Read(ecudata::EditBlock::Mem3);
    const bool reading = !modelWriteDue && !ctx_.ParamFileSending;
    bool liveRead = false;
    if (reading) {
        support::Task<bool> live = RequestMem(comm::CMD_READ_MEM1);
        liveRead = co_await std::move(live);
        support::Task<bool> zone2 = RequestMem(comm::CMD_READ_MEM2);
        co_await std::move(zone2);
    }
    samples_.AfterReads(ctx_.Images.Mem2Data.FuelState, liveReplies);
    freshSample_ = samples_.Sample(liveRead, liveReplies);
    // Reads held back for a write judge the engine by the values last read.
    // A run that finds another ECU answering after a break measured the engine before it:
    // it ends, and puts back none of the backup into this one.
    if (TaraBackupTaken && BackupFromOtherEcu() && workState_ != TaraState::Abort) {
        EnterAbort();
        workState_ = TaraState::Abort;
        abortFlagged = true;
    }
    const TaraReadiness readiness = Readiness(!reading || liveRead, rpmScaled);
    const std::optional<TaraNotReady> notReady = TaraNotReadyWhy(readiness);
    if (abortFlagged || !notReady) {
        support::Task<void> work = StateWork();
        co_await std::move(work);
        // A pause taken while the state's work awaited the ECU shows over what that work
        // showed.
        if (State() == TaraState::Paused && workState_ != TaraState::Paused) {
            RunTaraPaused();
        }
    } else if (*notReady == TaraNotReady::LinkLost && HoldsResult()) {
        ShowResultKept();
    } else if (TaraNotReadyCounts(*notReady, readiness)) {
        RunTaraNotReady(*notReady);
    }
    // A run waiting for the ECU (its link, its first reads) can be stopped meanwhile.
    if (notReady && TaraAbortFlag == 0) {
        page_.EnableCancel(true);
    }
    if (abortRequested_) {
        if (State() == TaraState::Idle) {
            abortRequested_ = false;
        } else if (State() != TaraState::Abort) {
            EnterAbort();
        }
    }
    if (ctx_.DeveloperView) {
        ShowReadouts();
    }
}

// A link that holds no port (restarting, searching, stopped) could only wait to fail: the
// read fails at once. The configured reply wait comes back after the tries.
support::Task<bool> TaraRun::RequestMem(quint8 command) {
    comm::ClsComm& link = ctx_.Comm();
    if (!comm::HoldsPort(link.ComState())) {
        co_return false;
    }
    const ReadReplyWait wait(link);
    bool ok = false;
    for (int attempt = 0; attempt < ReadTries && !ok; ++attempt) {
        support::Task<bool> read = ecudata::ParsedRead(link, command, ctx_.Images);
        ok = co_await std::move(read);
    }
    co_return ok;
}

TaraReadiness TaraRun::Readiness(bool liveRead, bool rpmScaled) const {
    const ecudata::EcuImages& img = ctx_.Images;
    return {workState_,
            img.Mem1Data.Rpm,
            TaraNotReadyCount,
            img.Mem1Data.StatusKey,
            img.Mem2Data.EcuRunState == 1,
            liveRead,
            LinkUp(),
            rpmScaled};
}

bool TaraRun::WritesWait() const {
    return ecudata::WritesHeld(ctx_.Model()) || ctx_.Comm().BreakPending();
}

bool TaraRun::LinkUp() const {
    return comm::HoldsPort(ctx_.Comm().ComState());
}

support::Task<void> TaraRun::StateWork() {
    switch (workState_) {
    case TaraState::Idle:
        return RunTaraIdle();
    case TaraState::Paused:
        RunTaraPaused();
        break;
    case TaraState::Start:
        return TaraInizio();
    case TaraState::WaitTemp:
        return RunTaraWaitTemp();
    case TaraState::Settle:
        RunTaraSettle();
        break;
    case TaraState::SampleRef:
        RunTaraSampleRef(false);
        break;
    case TaraState::WaitRpm:
        return RunTaraWaitRpm(false);
    case TaraState::SampleMax:
        RunTaraSampleRef(true);
        break;
    case TaraState::MaxCycle:
        return RunTaraCycle(Phase::Max);
    case TaraState::MaxPause:
        return RunTaraPause(Phase::Max);
    case TaraState::WaitRpmMin:
        return RunTaraWaitRpm(true);
    case TaraState::MinCycle:
        return RunTaraCycle(Phase::Min);
    case TaraState::MinPause:
        return RunTaraPause(Phase::Min);
    case TaraState::LoadPrompt:
    case TaraState::LoadSample:
    case TaraState::LoadStart:
    case TaraState::LoadCycle:
    case TaraState::LoadPause:
        // The load step: nothing leads into it; its entry state shows and waits.
        return RunTaraLoadPrompt();
    case TaraState::Confirm:
        return RunTaraConfirm();
    case TaraState::Result:
    case TaraState::LoadResult:
        RunTaraResult();
        break;
    case TaraState::Abort:
        return RunTaraAbort();
    case TaraState::ReplaceFirst:
        RunTaraReplaceFirst();
        break;
    default:
        // No procedure (4, 5, above 24): the abort runs at the next tick.
        Enter(TaraState::Abort);
        break;
    }
    return {};
}

// ---- Not ready

QString TaraRun::NotReadyText(TaraNotReady why) const {
    switch (why) {
    case TaraNotReady::LinkLost:
        return support::SectionTexts(ctx_.ObjLingue, RunSection, RunTexts)[LinkLost];
    case TaraNotReady::KeyOff:
        return ctx_.Texts.MsgTara[18];
    case TaraNotReady::EngineStopped:
        return ctx_.Texts.MsgTara[19];
    case TaraNotReady::NotSlave:
        return ctx_.Texts.MsgTara[30];
    case TaraNotReady::NoRecord:
    case TaraNotReady::RpmUnknown:
    case TaraNotReady::Counting:
        break;
    }
    return page_.Message(); // the cause that started the countdown stays told
}

bool TaraRun::HoldsResult() const {
    const TaraState shown = State() == TaraState::Paused ? TaraSavedState : State();
    return shown == TaraState::Confirm || shown == TaraState::Result ||
           shown == TaraState::LoadResult;
}

void TaraRun::ShowResultKept() {
    const QStringList texts = support::SectionTexts(ctx_.ObjLingue, RunSection, RunTexts);
    page_.SetMessage(texts[LinkLost] + tara_run::CrLf + tara_run::CrLf + texts[ResultKept]);
}

void TaraRun::TellNotPutBack(bool emulation) {
    const QStringList texts = support::SectionTexts(ctx_.ObjLingue, RunSection, RunTexts);
    QString text = texts[NotPutBack];
    for (const RunText line : {NotBackTable, NotBackFuel, NotBackRunMode, NotBackEmulation}) {
        if (line != NotBackEmulation || emulation) {
            text += tara_run::CrLf + "- " + texts[line];
        }
    }
    text += tara_run::CrLf + tara_run::CrLf + texts[NotBackCheck];
    app::ProgramContext& ctx = ctx_;
    app::LinkStepGate(ctx_).RunWhenOpen(window_, [&ctx, text] {
        support::MsgBox(text, support::vbExclamation, ctx.Texts.AppTitle);
        ctx.Comm().LoadWDogSend();
    });
}

void TaraRun::RunTaraNotReady(TaraNotReady why) {
    page_.SetMessage(NotReadyText(why), true);
    if (workState_ == TaraState::WaitTemp) {
        Enter(TaraState::Abort);
        return;
    }
    if (CountNotReady(TaraNotReadyCount)) {
        Enter(TaraState::Abort);
    }
}

void TaraRun::ShowReadouts() {
    const ecudata::ModRec& m = ctx_.Images.ModPoints;
    const std::pair<int, double> values[] = {{0, m.Offset},
                                             {1, tara_.TaraCorr},
                                             {2, tara_.TaraCycTime},
                                             {3, tara_.TaraMaxRefTime},
                                             {4, tara_.TaraRefTime},
                                             {5, tara_.TaraLoadTime},
                                             {6, m.Alfa},
                                             {7, m.Offset},
                                             {10, tara_.TaraCycPress},
                                             {11, tara_.TaraCycTemp}};
    for (const auto& [i, v] : values) {
        page_.ShowValue(i, v);
    }
}

} // namespace calibration
