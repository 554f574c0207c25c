#include "monitor/PollScheduler.h"

#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "app/QuitGuard.h"
#include "ecudata/BreakCheck.h"
#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/Edits.h"
#include "ecudata/FuelMode.h"
#include "ecudata/ParamFile.h"
#include "ecudata/RequestServer.h"
#include "ecudata/ZoneExchange.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "monitor/EcuIdentification.h"
#include "monitor/Monitor.h"
#include "support/Clock.h"

namespace monitor {

namespace {

using ecudata::EcuRequests;

enum Tab { TabGeneral = 0, TabModeling = 3, TabLambda = 4, TabMap = 5 };

// The countdowns in the order they are tested within a tick, with their reloads: a
// countdown with reload R fires every R + 1 ticks.
enum Countdown { Every4th, Every8th, Every18th, Every24th, Every54th, Every504th };
constexpr std::array<qint32, 6> Reloads{3, 7, 17, 23, 53, 503};

// A countdown below 1 is due: its actions run and it is reloaded (Reload); any other is
// lowered by 1.
bool Due(EcuRequests& r, Countdown c) {
    if (r.PollCountdown[c] < 1) {
        return true;
    }
    --r.PollCountdown[c];
    return false;
}

void Reload(EcuRequests& r, Countdown c) {
    r.PollCountdown[c] = Reloads[c];
}

// What still waits for the wire inside its own wait (a file's send and its questions) runs
// after a support::Yield, outside the tick that started it. (It is written out in place,
// not handed over in a closure: g++ 12 destroys a coroutine's closure argument twice.)

// A deferred write: a countdown above 0 is lowered by 1; when it falls below 1 the
// zone is read afresh and written.
// An edit made after choosing a parameter file goes after the file: its countdown waits
// while the file is queued, also where the link was held meanwhile (a calibration).
void StepZoneWrite(const Monitor& m, auto& countdown, bool& readFlag, bool& writeFlag) {
    if (countdown > 0 && m.ctx.ParamFilePending.isEmpty()) {
        countdown -= 1;
        if (countdown < 1) {
            readFlag = writeFlag = true;
        }
    }
}

// The model and compensation-table writes go out at once when their countdown falls
// below 2; a failed one is tried again nine expiries later, unless its edits were given
// up during the write (a file loaded meanwhile zeroes the countdown). An edit made during
// the write re-armed the countdown, and that edit is written next.
template <class Count, class Write>
support::Task<void> StepDirectWrite(Count& countdown, Write write) {
    if (countdown > 1) {
        countdown -= 1;
        if (countdown < 2) {
            const bool written = co_await write();
            if (!written) {
                countdown = countdown > 0 ? 10 : 0;
            } else if (countdown < 2) {
                countdown = 0;
            }
        }
    }
}

// Every read of a complete refresh has been served (the live record and the samples
// do not count).
bool CompleteReadDone(const EcuRequests& r) {
    return r.RefreshPending &&
           !(r.ReqReadMem3 || r.ReqReadEmus || r.ReqReadMem2 || r.ReqReadTblCor || r.ReqReadComp ||
             r.ReqReadDcol || r.ReqSaveFlash);
}

support::Task<void> RefreshAfterCompleteRead(Monitor& m) {
    EcuRequests& r = m.ctx.Requests;
    const quint64 breaks = m.ctx.Images.Break.serial;
    co_await support::Sleep(1e6 * support::TestTimeScale());
    // A break heard in the pause raised every read again: the pages wait for those.
    if (m.ctx.Images.Break.serial != breaks) {
        co_return;
    }
    m.pages.RefreshParamPages();
    if (!m.hooks.ModButtonHeld()) {
        m.hooks.UpdateCorTable(true);
    }
    ecudata::EcuModel model = m.ctx.Model();
    FixInjectorEnables(model);
    r.RefreshPending = false;
    r.FirstReadPending = false;
    m.ctx.DefaultParamPending = 0;
}

// A model that CalcTblCor refuses has been reported there and is not sent: sending the
// table as it stood would not be what the installer edited, and a retry would only
// repeat the message.
support::Task<bool> SendModel(Monitor& m) {
    ecudata::EcuImages& images = m.ctx.Images;
    ecudata::EcuModel model = m.ctx.Model();
    const comm::NoResendScope scope(m.ctx.Comm());
    if (!ecudata::CalcTblCor(images.TblCorEdit, images.ModPoints, m.ctx.Scale)) {
        co_return true;
    }
    const bool ok = co_await ecudata::SendTblCorTask(m.ctx.Comm(), model, m.ctx.DecimalSep);
    images.Blocks.WriteEnded(ecudata::EditBlock::Correction, ok, m.ctx.Comm().ExchangeRefused());
    co_return ok;
}

support::Task<bool> SendCompTbl(Monitor& m) {
    const comm::NoResendScope scope(m.ctx.Comm());
    co_return co_await ecudata::WriteCompTblTask(m.ctx.Comm(), m.ctx.Images,
                                                 m.ctx.Requests.CompWriteTable);
}

support::Task<void> SendQueuedParamFile(Monitor& m) {
    app::ProgramContext& ctx = m.ctx;
    const QString path = ctx.ParamFilePending;
    ctx.ParamFileSending = true;
    co_await support::Yield();
    bool sent = false;
    {
        const Timer2Pause pause(m.hooks);
        const comm::NoResendScope scope(ctx.Comm());
        support::Task<bool> send = m.hooks.FileParametriInvia(path);
        sent = co_await std::move(send);
    }
    if (sent) {
        // A set queued meanwhile (the fuel option during the send's question) stays.
        if (ctx.ParamFilePending == path) {
            ctx.ParamFilePending.clear();
        }
        ctx.ParamNoSend = 0; // it belonged to the file sent
        ctx.ParamFileSending = false;
    }
}

// A file's flash save whose reply or failure has come is taken at the next tick, whatever
// else waits: nothing (a break heard, another ECU found) comes between it and its telling.
// With everything pending dropped meanwhile (another ECU's No) it is not told.
support::Task<void> TakeFileSave(Monitor& m) {
    app::ProgramContext& ctx = m.ctx;
    if (!ctx.ParamFileSave.Sent() || ctx.ParamFileSave.UnderWay(ctx.Comm()) ||
        m.hooks.CalibrationTickUnderWay()) {
        co_return;
    }
    if (ctx.ParamFilePending.isEmpty()) {
        ctx.ParamFileSave.Forget();
        ctx.ParamFileSavePath.clear();
        co_return;
    }
    co_await SendQueuedParamFile(m);
}

support::Task<void> Every4thTick(Monitor& m, bool linkHeld) {
    EcuRequests& r = m.ctx.Requests;
    ecudata::EcuModel model = m.ctx.Model();
    if (!linkHeld) {
        co_await ecudata::ServeEcuRequestTask(m.ctx.Comm(), model,
                                              !m.ctx.ParamFilePending.isEmpty());
    }
    m.displays.ShowRpm();
    m.displays.ShowInjectionTimes();
    if (m.hooks.CurrentTab() == TabLambda) {
        m.hooks.MoveEmulaMarker();
    }
    StepZoneWrite(m, r.Mem2WriteCountdown, r.ReqReadMem2, r.ReqWriteMem2);
    // After a break the countdowns hold until the ECU answering is read and compared, and
    // while a queued file waits: edits made after it are written after it.
    if (linkHeld || ecudata::WritesHeld(model) || !m.ctx.ParamFilePending.isEmpty()) {
        co_return;
    }
    co_await StepDirectWrite(r.ModWriteCountdown, [&m] { return SendModel(m); });
    const bool compIdle = r.CompWriteCountdown == 0;
    co_await StepDirectWrite(r.CompWriteCountdown, [&m] { return SendCompTbl(m); });
    if (compIdle) {
        const comm::NoResendScope scope(m.ctx.Comm());
        co_await ecudata::RewriteUnsureSmagTask(m.ctx.Comm(), m.ctx.Images);
    }
}

support::Task<void> Every8thTick(Monitor& m, bool linkHeld) {
    EcuRequests& r = m.ctx.Requests;
    StepZoneWrite(m, r.Mem3WriteCountdown, r.ReqReadMem3, r.ReqWriteMem3);
    StepZoneWrite(m, r.EmulaWriteCountdown, r.ReqReadEmus, r.ReqWriteEmus);
    if (!r.ReqSaveFlash && !m.hooks.CalibrationReadsLive()) {
        r.ReqReadMem1 = true;
    }
    // A send cut by a break waits for its question, asked once the ECU answering is
    // identified (before its comparison); the file then goes once writes go on.
    const bool sendDue =
        m.ctx.ResendWaits() ? m.ctx.ResendDue() : !ecudata::WritesHeld(m.ctx.Model());
    if (!m.ctx.ParamFilePending.isEmpty() && !linkHeld && sendDue) {
        co_await SendQueuedParamFile(m);
    }
    m.displays.ShowLambda();
    const int tab = m.hooks.CurrentTab();
    if (tab == TabModeling) {
        m.hooks.VisualizzaPuntoInjTimeMod();
    }
    if (tab == TabMap) {
        m.hooks.VisualizzaPuntoInjTimeMap();
    }
    m.displays.ShowLevelLamps();
}

support::Task<void> Every18thTick(Monitor& m) {
    ecudata::EcuModel model = m.ctx.Model();
    if (ecudata::FuelSwitchDue(model)) {
        const comm::NoResendScope scope(m.ctx.Comm());
        co_await ecudata::SwitchFuelModeTask(m.ctx.Comm(), model);
    }
}

void Every24thTick(Monitor& m) {
    EcuRequests& r = m.ctx.Requests;
    if (!r.ReqSaveFlash && !m.hooks.CalibrationReadsLive()) {
        r.ReqReadMem2 = true;
    }
    m.displays.ShowEcuStatus();
    if (r.InjSetMode > 0) {
        ecudata::StepInjSet(m.ctx.Images, r);
    }
    m.hooks.ShowRpmBand();
    if (m.hooks.CurrentTab() == TabModeling) {
        m.hooks.ShowModLimits();
    }
}

// While acquisition is enabled the sample reads are raised at every 5th expiry, and
// not armed again while one of them is still pending.
void StepSampleReads(Monitor& m) {
    EcuRequests& r = m.ctx.Requests;
    if (r.SmplReadCountdown > 0) {
        r.SmplReadCountdown -= 1.0;
        if (r.SmplReadCountdown < 1.0) {
            r.ReqReadSmplGas = r.ReqReadSmplBnz = true;
        }
    } else if (m.hooks.AcquisitionEnabled() && !r.ReqReadSmplBnz && !r.ReqReadSmplGas) {
        r.SmplReadCountdown = 4.0;
    }
}

void Every54thTick(Monitor& m) {
    EcuRequests& r = m.ctx.Requests;
    if (m.ctx.Images.Mem3Changed) {
        m.pages.RefreshParamPages();
    }
    m.displays.ShowTemperatures();
    m.displays.ShowPressures();
    m.displays.ShowSupplyVoltage();
    const int tab = m.hooks.CurrentTab();
    if (tab == TabMap) {
        m.hooks.RefreshMapAcq(false);
    } else if (tab == TabModeling) {
        m.pages.PlotCorTableMod();
    }
    if (!r.ReqSaveFlash) {
        r.ReqReadMem3 = true;
    }
    StepSampleReads(m);
    if (m.ctx.DeveloperView) {
        m.hooks.DrawMapSample();
    }
    m.hooks.WatchUsbDevices();
}

support::Task<void> Every504thTick(Monitor& m) {
    co_await CaricaErroriEcu(m);
    comm::ClsComm& link = m.ctx.Comm();
    if (!link.RichiediIndVar()) {
        co_await ecudata::Request(link, comm::CMD_GET_ADR_VAR);
    }
}

} // namespace

void BlankLive(Monitor& m) {
    m.BlankedTab = m.hooks.CurrentTab();
    m.displays.BlankLive();
    m.hooks.BlankTaraReading();
    switch (m.hooks.CurrentTab()) {
    case TabLambda:
        m.hooks.MoveEmulaMarker();
        break;
    case TabModeling:
        m.hooks.VisualizzaPuntoInjTimeMod();
        break;
    case TabMap:
        m.hooks.VisualizzaPuntoInjTimeMap();
        break;
    default:
        break;
    }
}

support::Task<void> CaricaErroriEcu(Monitor& m) {
    co_await ecudata::Request(m.ctx.Comm(), comm::CMD_READ_ERR);
    m.displays.ShowErrorButton();
}

void FixInjectorEnables(ecudata::EcuModel& model) {
    const ecudata::Mem3Rec data = model.images.Mem3Data;
    const auto enable = [&model](std::size_t i, quint8 state) {
        ecudata::EditMem3(model, &ecudata::Mem3Rec::CylState, i, state);
    };
    for (std::size_t i = 0; i < data.CylState.size(); ++i) {
        if (data.CylState[i] != 0 && data.Cilindri <= int(i)) {
            enable(i, 0);
        }
    }
    if (data.CylState[0] == 0) {
        enable(0, 1);
    }
}

namespace {

// Plain functions, not the procedure's body: what needs no exchange stays out of it.
void SettleBreak(Monitor& m) {
    ecudata::EcuModel model = m.ctx.Model();
    const QByteArray testRecord = m.ctx.Comm().MemoDataCollaudo();
    if (ecudata::SettleAfterBreak(model, testRecord, m.ctx.ParamFilePending)) {
        ecudata::ForgetSmagWritten(m.ctx.Comm(), m.ctx.Images);
    }
}

support::Task<void> PollTick(Monitor& m) {
    EcuRequests& r = m.ctx.Requests;
    if (r.ErrorButtonStale) {
        r.ErrorButtonStale = false;
        m.displays.ShowErrorButton();
    }
    co_await TakeFileSave(m);
    // While the calibration's procedure is under way the countdowns and the displays go on,
    // but what would use the link or wait waits: the calibration goes first. The same while
    // a file's flash save awaits its reply: the link is busy with it.
    const bool held = m.hooks.CalibrationTickUnderWay() || m.ctx.ParamFileSave.Sent();
    // An update asked for from the About box starts once the ECU holds every edit and
    // no calibration is under way; a running calibration is undone first, as its Cancel
    // undoes it (by its own ticks).
    if (m.ctx.UpdateRequest && r.FirmwareOk && !held) {
        if (m.ctx.TaraState != 0) {
            m.hooks.AbortCalibration();
        } else if (AskedUpdateMayOpen(m)) {
            r.FirmwareOk = false;
        }
    }
    if (!r.FirmwareOk) {
        if (!held) {
            co_await CompareEcuFirmware(m);
        }
        co_return;
    }
    if (CompleteReadDone(r) && !held) {
        co_await RefreshAfterCompleteRead(m);
    }
    if (!held) {
        SettleBreak(m);
    }
    if (Due(r, Every4th)) {
        co_await Every4thTick(m, held);
        Reload(r, Every4th);
    }
    if (Due(r, Every8th)) {
        co_await Every8thTick(m, held);
        Reload(r, Every8th);
    }
    if (!held && Due(r, Every18th)) {
        co_await Every18thTick(m);
        Reload(r, Every18th);
    }
    if (Due(r, Every24th)) {
        Every24thTick(m);
        Reload(r, Every24th);
    }
    if (Due(r, Every54th)) {
        Every54thTick(m);
        Reload(r, Every54th);
    }
    if (!held && Due(r, Every504th)) {
        co_await Every504thTick(m);
        Reload(r, Every504th);
    }
}

// The live displays are emptied as the record goes stale (ClsComm::OnLiveLost) and stay
// so, as every display asks LiveStale before it shows; a tick empties them only where that
// has not been done (the record stale from the start, under the search splash too) or
// another tab is shown since.
void BlankOnceWhileStale(Monitor& m) {
    if (!m.ctx.Comm().LiveStale()) {
        m.BlankedTab.reset();
    } else if (m.BlankedTab != m.hooks.CurrentTab()) {
        BlankLive(m);
    }
}

} // namespace

// A tick never waits for the wire: it starts the tick's procedure, which sends and returns,
// and goes on when its exchange has ended. While one is under way the ticks count, show
// and serve nothing.
void PollSchedulerTick(Monitor& m) {
    BlankOnceWhileStale(m); // also while a procedure awaits a silent ECU
    // An end decided by a procedure (a box that closes the program) is carried out after
    // this tick: nothing more is asked of the ECU, no box raised again.
    if (m.ctx.PollProcedure.UnderWay() || m.ctx.QuitRequest) {
        return;
    }
    m.hooks.ElaboraMsgCom();
    app::TickMark& mark = m.ctx.Ticks.PollProcedure;
    mark.Begin();
    m.ctx.PollProcedure.Start(
        PollTick(m), [&mark] { mark.End(); }, support::Procedure::EndTold::AtOnceWhenNoWait);
}

} // namespace monitor
