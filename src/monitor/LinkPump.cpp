#include "monitor/LinkPump.h"

#include "app/ProgramContext.h"
#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/Edits.h"
#include "ecudata/EmulaBlock.h"
#include "ecudata/ParamRecords.h"
#include "link/LinkStateMachine.h"
#include "monitor/Monitor.h"
#include "support/Clock.h"

#include <limits>

namespace monitor {

namespace {

using ecudata::EcuRequests;

// The first error read comes 104 identified ticks after the link is up again.
constexpr std::array<qint32, 6> StoppedPollCountdowns{3, 7, 17, 23, 53, 103};

// A zone's read waits while its write is pending, the correction table while a model
// write is due and the compensation tables while a table write is due.
void RaisePeriodicReads(EcuRequests& r) {
    r.ReqReadMem1 = true;
    r.ReqReadMem2 = r.ReqReadMem2 || !r.ReqWriteMem2;
    r.ReqReadMem3 = r.ReqReadMem3 || !r.ReqWriteMem3;
    r.ReqReadEmus = r.ReqReadEmus || !r.ReqWriteEmus;
    r.ReqReadTblCor = r.ReqReadTblCor || r.ModWriteCountdown < 1.0;
    r.ReqReadComp = r.ReqReadComp || r.CompWriteCountdown < 1;
    r.ReqReadSmplGas = r.ReqReadSmplBnz = true;
    r.RefreshPending = r.FirstReadPending = true;
    r.ReqReadDcol = true;
}

// Off-line the local images play the ECU: every pending edit goes into them, whatever
// became of its countdown or write (the dialogs arm some with other values than the
// pages do, a write may have been given back by a failure, a model write may be waiting
// for its retry). Nothing stays pending off-line. The model goes in apart (TakeEditsIn).
void ApplyPendingEdits(Monitor& m) {
    ecudata::EcuImages& images = m.ctx.Images;
    EcuRequests& r = m.ctx.Requests;
    if (ecudata::Mem2EditsPending(images.Mem2Write)) {
        ecudata::BuildMem2(images.Mem2Data, images.Mem2Write);
        // A counter reset asked for off-line leaves the counter at 0: -1 is a request to
        // the ECU, never an hour count.
        for (double* hours : {&images.Mem2Data.HoursGas, &images.Mem2Data.HoursBenz}) {
            if (*hours < 0) {
                *hours = 0;
            }
        }
    }
    if (ecudata::Mem3EditsPending(images.Mem3Write)) {
        ecudata::BuildMem3(images.Mem3Data, images.Mem3Write, m.ctx.Scale, r);
    }
    if (images.EmulaEdit.Any()) {
        images.EmulaBlkData = ecudata::ShownEmula(images);
        images.EmulaEdit.Clear();
    }
    for (const ecudata::CompTblInfo& info : ecudata::CompTables) {
        auto& edits = images.CompEdit[std::size_t(info.id - 1)];
        if (edits.Any()) {
            ecudata::CompTable(images, info.id) = ecudata::ShownCompTable(images, info.id);
            ecudata::ClampCompTbl(ecudata::CompTable(images, info.id), info.form);
            edits.Clear();
        }
    }
}

void ClearPendingWrites(app::ProgramContext& ctx) {
    EcuRequests& r = ctx.Requests;
    r.ReqWriteMem2 = r.ReqWriteMem3 = r.ReqWriteEmus = false;
    r.ReqSaveFlash = r.ReqCancSmplGas = r.ReqCancSmplBnz = r.ReqEcuMode = false;
    r.ReqCancErr = false;
    r.ReqSwitchFuelMode = 0;
    r.SmplReadCountdown = r.Mem2WriteCountdown = r.Mem3WriteCountdown = 0.0;
    r.ModWriteCountdown = 0.0;
    r.CompWriteCountdown = r.EmulaWriteCountdown = 0;
    ecudata::ResetMemToWrite(ctx.Images);
    r.InjSetMode = 0;
    r.InjSetState = -1;
    r.InjSetIndex = 0;
}

// Whatever the local images take here never reaches the ECU: its reads replace them once
// the link is back. Nothing between taking the edits in and clearing their writes lets
// the installer act: an edit made then would keep no write. The model comes last, as its
// refusal is told in a box: an edit made there keeps its own write for the next flush.
void TakeEditsIn(Monitor& m) {
    app::ProgramContext& ctx = m.ctx;
    ctx.OffLineEditsUnsent =
        ctx.OffLineEditsUnsent || ecudata::EditsPending(ctx.Images, ctx.Requests);
    const bool model = ctx.Requests.ModWriteCountdown > 0;
    ApplyPendingEdits(m);
    ClearPendingWrites(ctx);
    if (model) {
        ecudata::CalcTblCor(ctx.Images.TblCorEdit, ctx.Images.ModPoints, ctx.Scale);
    }
}

} // namespace

void FlushStopped(Monitor& m) {
    app::ProgramContext& ctx = m.ctx;
    m.hooks.WatchUsbDevices();
    // The queued file first: its boxes let the installer act, and what comes after takes
    // that in (or, with a port chosen meanwhile, leaves it to the ECU).
    if (!ctx.ParamFilePending.isEmpty()) {
        // Off-line nothing goes on the wire: the send ends without a wait.
        support::RunToEnd(m.hooks.FileParametriInvia(ctx.ParamFilePending),
                          std::numeric_limits<double>::infinity());
        ctx.ParamFilePending.clear();
        ctx.ParamNoSend = 0;
        ctx.ParamFileSending = false;
    }
    if (!ctx.OffLineMode) {
        return;
    }
    TakeEditsIn(m);
    ctx.Requests.PollCountdown = StoppedPollCountdowns;
}

void EndOffLine(Monitor& m) {
    app::ProgramContext& ctx = m.ctx;
    ctx.OffLineMode = false;
    ecudata::EcuImages& images = ctx.Images;
    images.Blocks.MarkAllUnread();
    images.Break.fromEcu.fill(false); // no earlier read to compare the ECU's first with
    ++images.CompTblReads;            // the tables' window shows them as not read
    // Edits made off-line and not yet taken in are off-line work too: told, never sent.
    ctx.OffLineEditsUnsent = ctx.OffLineEditsUnsent || ecudata::EditsPending(images, ctx.Requests);
    ecudata::EcuModel model = ctx.Model();
    for (std::size_t b = 0; b < ecudata::EditBlockCount; ++b) {
        ecudata::DropEdits(model, ecudata::EditBlock(b));
    }
    ClearPendingWrites(ctx);
    // A file queued off-line and not loaded yet goes to the ECU, as one queued now; the
    // default set meant for the off-line pages goes nowhere (the poll's procedure may have
    // held its load back until the link came back). One queued on line before the stop was
    // meant for the ECU read then, and there is no read left to tell the ECU answering now
    // by: it goes nowhere and is told as unsent, as when the stop's flush took it in.
    const bool unsent = ctx.ParamFileQueuedOnLine && !ctx.ParamFileForImagesOnly &&
                        !ctx.ParamFilePending.isEmpty() && !ctx.ParamFileSave.Sent();
    if (unsent) {
        ctx.OffLineFile = ctx.ParamFilePending;
        ctx.OffLineFileUnsent = true;
        ctx.ParamFileResend.reset();
    }
    if (ctx.ParamFileForImagesOnly || unsent) {
        ctx.ParamFilePending.clear();
        ctx.ParamNoSend = 0;
        ctx.ParamFileSending = false;
        ctx.ParamFileForImagesOnly = false;
    }
    ctx.ParamFileQueuedOnLine = true;
}

void LinkPumpTick(Monitor& m) {
    comm::ClsComm& link = m.ctx.Comm();
    if (link.ComState() == comm::COM_RESTART || link.ComState() == comm::COM_STOP) {
        RaisePeriodicReads(m.ctx.Requests);
        m.ctx.Requests.FirmwareOk = false;
        m.Connecting = true;
        // The stop of a close or of a port switch is no off-line work: the images take
        // nothing then.
        // The poll's and the calibration's procedures end first: their bookkeeping is done
        // before the flush reads the edits and requests (the stop ends their exchange at the
        // next step).
        if (link.ComState() == comm::COM_STOP && m.ctx.OffLineMode &&
            !m.ctx.Ticks.PollProcedure.BusyInThisLoop() &&
            !m.ctx.Ticks.Calibration.BusyInThisLoop()) {
            FlushStopped(m);
        }
    }
    comm::ProcessComState(link);
    m.hooks.AggiornaStatoCom();
}

} // namespace monitor
