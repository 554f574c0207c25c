// The calibration run's buttons, its start and every way it ends, the states that wait
// for a button, and the helpers the state procedures share.

#include "calibration/TaraRun.h"

#include "app/CalibrationTexts.h"
#include "app/FrmLX735.h"
#include "app/LinkStepGate.h"
#include "app/ProgramContext.h"
#include "calibration/CalibrationPage.h"
#include "calibration/ModelingPage.h"
#include "calibration/TaraRunShared.h"
#include "ecudata/EcuModel.h"
#include "ecudata/Edits.h"
#include "ecudata/ParamFile.h"
#include "ecudata/RecordTables.h"
#include "ecudata/RequestServer.h"
#include "ecudata/ZoneExchange.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "support/Clock.h"
#include "support/Cursor.h"
#include "support/MessageBox.h"

#include <algorithm>
#include <limits>

namespace calibration {

using namespace tara_run;

namespace {

constexpr quint8 EmulationFlag = 0x02;
const QString EmulationWarning =
    QStringLiteral("Attenzione l'emulazione lambda verr\u00e0 disabilitata");
constexpr double StartSettleUsec = 1e6;
constexpr double ModeSettleUsec = 250000;
constexpr double StoreHoldUsec = 4e6;

// A to-write copy of zone 2 that holds none of the fields yet.
ecudata::Mem2Rec NoFields() {
    ecudata::Mem2Rec own;
    ecudata::ResetMem2Write(own);
    return own;
}

} // namespace

TaraRun::TaraRun(app::ProgramContext& ctx, app::FrmLX735& window, ModelingPage& model,
                 CalibrationPage& page, TaraValues& tara)
    : ctx_(ctx), window_(window), model_(model), page_(page), tara_(tara), state_(ctx.TaraState) {
    window_.Timer3().setTimerType(Qt::PreciseTimer);
}

TaraRun::~TaraRun() {
    work_.Stop();
    ctx_.Ticks.Calibration.End();
}

QString TaraRun::LogPath() const {
    return ctx_.AppFolder + QStringLiteral("/BIN/TaraCorr.txt");
}

void TaraRun::RefreshTaraLimits() {
    const auto& types = ctx_.Tables.TblInjType;
    if (!types.empty()) {
        const ecudata::InjTypeRec& type =
            types[ecudata::FindInjType(ctx_.Tables, ctx_.Images.Mem3Data.InjType)];
        TaraLimLow = type.CalLimit1;
        TaraLimHigh = type.CalLimit2;
    }
}

// ---- Buttons

void TaraRun::CmdCalStart_Click() {
    if (storing_) {
        return;
    }
    page_.EnableStart(false);
    switch (State()) {
    case TaraState::Idle:
        resultStored_ = false;
        leftForOther_ = false;
        Set(TaraState::Start);
        TaraNotReadyCount = 0;
        noTypeSaid_ = false;
        abortRequested_ = false;
        StartTicks();
        TaraAbortFlag = 0;
        break;
    case TaraState::Paused:
        Set(TaraSavedState);
        break;
    case TaraState::LoadPrompt:
        Set(TaraState::LoadStart);
        TaraTicks = ctx_.TaraParams.TaraPar26;
        TaraConfirmFlag = 0;
        break;
    case TaraState::LoadStart:
        TaraConfirmFlag = 1;
        break;
    case TaraState::Confirm:
        // Nor while the run's or the poll's procedure holds the link, a frame goes out, the
        // link is lost or a break is checked: the next tick that may write stores.
        if (TickUnderWay() || !app::LinkStepGate(ctx_).Open() || !LinkUp() || WritesWait()) {
            storeRequested_ = true;
        } else {
            StartWork(StoreResult());
        }
        return;
    case TaraState::Result:
    case TaraState::LoadResult:
        Set(TaraState::Confirm);
        break;
    default:
        break;
    }
    page_.EnableStart(true);
}

void TaraRun::CmdCalCancel_Click() {
    if (storing_) {
        return;
    }
    switch (State()) {
    case TaraState::Idle:
        // No run to pause: a click landing before the idle tick disables the button,
        // right after a store, must not abort the run that has ended.
        break;
    case TaraState::Paused:
    case TaraState::Result:
    case TaraState::LoadResult:
    case TaraState::Abort:
        EnterAbort();
        break;
    case TaraState::LoadPrompt:
        Set(TaraState::Confirm);
        break;
    default:
        TaraSavedState = State();
        Set(TaraState::Paused);
        RunTaraPaused();
        break;
    }
}

void TaraRun::Abort() {
    // A result being stored ends in the idle state, which returns the ECU to run mode.
    if (State() == TaraState::Idle || storing_) {
        return;
    }
    EnterAbort();
    // A state procedure waiting further up the stack may still set its next state: the
    // tick holds the abort until the run has ended.
    abortRequested_ = true;
    // Ticks already going keep their pace: asked again at every poll tick (an update
    // waiting for the abort), a restart would put the next tick off each time.
    if (!Ticking()) {
        StartTicks();
    }
}

// ---- The end of a run

void TaraRun::Enter(TaraState next) {
    if (State() != workState_ && next != TaraState::Abort) {
        if (State() == TaraState::Paused) {
            TaraSavedState = next;
        }
        return;
    }
    Set(next);
    workState_ = next;
}

void TaraRun::EnterAbort() {
    Set(TaraState::Abort);
    TaraAbortFlag = 1;
}

void TaraRun::EndRun(RunEnd how) {
    // A stored result is the installer's now: nothing is left to restore.
    TaraBackupTaken = false;
    storeRequested_ = false; // a Start held for the ECU belonged to this run
    resultStored_ = how == RunEnd::Stored;
    if (how == RunEnd::Restored) {
        TaraNotReadyCount = 0;
        page_.ResetTaraProgress();
    }
    Enter(TaraState::Idle);
}

support::Task<void> TaraRun::StoreResult() {
    storing_ = true;
    const support::CursorOverride hourglass(Qt::WaitCursor);
    support::Task<bool> gas = SetSupplyMode(SupplyGas);
    const bool set = co_await std::move(gas);
    if (!set) {
        storing_ = false;
        co_return;
    }
    support::Sleep hold = Pause(StoreHoldUsec);
    co_await hold;
    EndRun(RunEnd::Stored);
    storing_ = false;
}

support::Task<void> TaraRun::RunTaraAbort() {
    page_.SetMessage(ctx_.Texts.MsgTara[15]);
    page_.EnableCancel(false);
    page_.EnableStart(true);
    ecudata::EcuImages& img = ctx_.Images;
    if (!TaraBackupTaken) {
        EndRun(RunEnd::Restored); // nothing was changed
        co_return;
    }
    // After a break nothing goes out before the ECU answering is identified and compared:
    // the next tick tries again.
    if (WritesWait()) {
        co_return;
    }
    // An ECU not known to be the one the backup was taken from (another one, or one
    // answering after OFFLINE and a port choice) gets nothing: none of the backup, nor the
    // fuel request and the slave and run toggles the put-back goes through. The installer is
    // told all that was not put back.
    if (BackupFromOtherEcu()) {
        const bool emulationNotBack = EmulationToPutBack();
        EndRun(RunEnd::Restored);
        leftForOther_ = true;
        TellNotPutBack(emulationNotBack);
        co_return;
    }
    if (img.Mem2Data.EcuRunState != 1) {
        support::Task<void> toSlave = ToggleEcuMode();
        co_await std::move(toSlave);
    }
    support::Task<bool> slave = ReadMem2Until(1);
    co_await std::move(slave);
    if (WritesWait()) {
        co_return;
    }

    // What the run changed goes back: the correction table, then zone 2's fuel and lambda
    // emulation. The run changes nothing else in the zones, so a setting the installer
    // chose meanwhile, written or still waiting, is kept. A write that fails leaves the
    // images as read, and the next tick of the abort tries again.
    support::Task<bool> table = RestoreCorrectionTable();
    const bool restored = co_await std::move(table);
    if (!restored) {
        co_return;
    }
    support::Task<bool> zone2 = RestoreMem2();
    const bool back = co_await std::move(zone2);
    if (!back) {
        co_return;
    }
    if (img.Mem2Data.EcuRunState != 0) {
        support::Task<void> toRun = ToggleEcuMode();
        co_await std::move(toRun);
    }
    support::Task<bool> running = ReadMem2Until(0);
    co_await std::move(running);
    EndRun(RunEnd::Restored);
}

bool TaraRun::EmulationToPutBack() const {
    return TaraBackupTaken && (Mem2TaraBackup.Flags & EmulationFlag) != 0 &&
           !EmulationChosenInRun();
}

bool TaraRun::EmulationChosenInRun() const {
    const ecudata::EcuImages& img = ctx_.Images;
    return ((img.Mem2FlagsChosen | img.Mem2Write.FlagsMask) & EmulationFlag) != 0;
}

bool TaraRun::BackupFromOtherEcu() const {
    return ctx_.Images.Break.otherEcuSerial > TaraBackupBreak;
}

support::Task<bool> TaraRun::RestoreMem2() {
    ecudata::Mem2Rec own = NoFields();
    own.ModeReq = SupplyPetrol;
    if (EmulationToPutBack()) {
        own.WantFlags(EmulationFlag, true);
    }
    return WriteMem2Own(own);
}

support::Task<bool> TaraRun::RestoreCorrectionTable() {
    ecudata::EcuImages& img = ctx_.Images;
    ecudata::EcuModel model = ctx_.Model();
    // A table never read was never written by the run either (its model edits were
    // refused): there is nothing to put back.
    if (!ecudata::CanEdit(img, ecudata::EditBlock::Correction)) {
        co_return true;
    }
    ecudata::TblCor table = img.TblCorEdit;
    std::copy(TblCorTaraCopy.begin(), TblCorTaraCopy.end() - 1, table.begin());
    ecudata::SetCorrection(model, table);
    comm::ClsComm& link = ctx_.Comm();
    // A try that gets no reply is not sent again: another ECU answering the resend would
    // get this one's table.
    const comm::NoResendScope scope(link);
    support::Task<bool> send = ecudata::SendTblCorTask(link, model, ctx_.DecimalSep);
    const bool ok = co_await std::move(send);
    img.Blocks.WriteEnded(ecudata::EditBlock::Correction, ok, link.ExchangeRefused());
    if (ok) {
        ecudata::FixTblCor(img);
        RedrawModel();
    }
    co_return ok;
}

support::Task<void> TaraRun::ToggleEcuMode() {
    // A toggle left unanswered is not sent again: another ECU may answer the resend.
    const comm::NoResendScope scope(ctx_.Comm());
    support::Task<bool> toggle = ecudata::ToggleEcuModeTask(ctx_.Comm(), ctx_.Images);
    co_await std::move(toggle);
    support::Sleep settle = Pause(ModeSettleUsec);
    co_await settle;
}

support::Task<bool> TaraRun::ReadMem2Until(quint8 runState) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        support::Task<bool> read =
            ecudata::ParsedRead(ctx_.Comm(), comm::CMD_READ_MEM2, ctx_.Images);
        co_await std::move(read);
        if (ctx_.Images.Mem2Data.EcuRunState == runState) {
            co_return true;
        }
        support::Sleep pause = Pause(ModeSettleUsec);
        co_await pause;
    }
    co_return false;
}

support::Task<void> TaraRun::RunTaraIdle() {
    page_.SetStep(QString());
    QString message = ctx_.Texts.MsgTara[1];
    if (resultStored_) {
        message.prepend(app::TextOf(ctx_, app::CalibrationText::ResultStored) + CrLf + CrLf);
    }
    page_.SetMessage(message);
    page_.EnableCancel(false);
    page_.EnableStart(true);
    page_.FullWidth();
    // An ECU the run ended on as another one's is left in the mode it holds.
    const bool slave = ctx_.Images.Mem2Data.EcuRunState == 1 && !leftForOther_;
    if (slave && !WritesWait()) {
        const comm::NoResendScope scope(ctx_.Comm());
        support::Task<bool> toRun = ecudata::ToggleEcuModeTask(ctx_.Comm(), ctx_.Images);
        co_await std::move(toRun);
    }
    page_.AnimateTaraProgress();
    // The tick goes on until zone 2 shows the ECU back in run mode (or the link stops),
    // and for a run started meanwhile.
    if (State() == TaraState::Idle && (!slave || ctx_.Comm().ComState() == app::COM_STOP)) {
        window_.Timer3().stop();
    }
}

// ---- The start

support::Task<void> TaraRun::TaraInizio() {
    StepFrame("00");
    page_.SetMessage(ctx_.Texts.MsgTara[3]);
    ecudata::EcuImages& img = ctx_.Images;
    // After a break the backup, and every write of the start, waits until the ECU answering
    // is identified and compared: taken before, it could hold another ECU's blocks dated as
    // this one's, and a later break back to the first ECU would put them into it.
    if (WritesWait()) {
        co_return;
    }
    if (!TaraBackupTaken) {
        TaraBackupTaken = true;
        Mem2TaraBackup = img.Mem2Data;
        TaraBackupBreak = img.Break.serial;
        // A flag chosen and still waiting is not in the backup: it stands over the put-back.
        img.Mem2FlagsChosen = img.Mem2Write.FlagsMask;
    }
    tara_.TaraCycPress = tara_.TaraCycTemp = 0;
    const auto& types = ctx_.Tables.TblInjType;
    if (types.empty()) {
        // Without an injector type the result is checked without time limits.
        TaraLimLow = -std::numeric_limits<double>::infinity();
        TaraLimHigh = std::numeric_limits<double>::infinity();
        if (!noTypeSaid_) {
            noTypeSaid_ = true;
            support::MsgBox(QStringLiteral("TaraInizio_Err - No injector type in the "
                                           "configuration file: no time limits apply."),
                            support::vbExclamation, ctx_.Texts.AppTitle);
        }
    } else {
        RefreshTaraLimits();
    }
    std::copy(img.TblCorRead.begin(), img.TblCorRead.end() - 1, TblCorTaraCopy.begin());
    if (img.Mem2Data.Flags & EmulationFlag) {
        support::MsgBox(EmulationWarning, support::vbCritical | support::vbOKOnly,
                        ctx_.Texts.AppTitle);
        ctx_.Comm().LoadWDogSend();
        ecudata::Mem2Rec own = NoFields();
        own.WantFlags(EmulationFlag, false);
        support::Task<bool> off = WriteMem2Own(own);
        co_await std::move(off);
    }
    // A write left unanswered just now: the ECU answering is checked before slave mode.
    if (WritesWait()) {
        co_return;
    }
    if (img.Mem2Data.EcuRunState != 1) {
        const comm::NoResendScope scope(ctx_.Comm());
        support::Task<bool> toSlave = ecudata::ToggleEcuModeTask(ctx_.Comm(), img);
        const bool toggled = co_await std::move(toSlave);
        if (toggled) {
            img.Mem2Data.EcuRunState = 1;
        }
    } else {
        Enter(TaraState::WaitTemp);
    }
    page_.ResetTaraProgress();
    support::Sleep settle = Pause(StartSettleUsec);
    co_await settle;
}

// ---- The states that wait for a button

void TaraRun::RunTaraPaused() {
    page_.SetStep(QString());
    page_.SetMessage(ctx_.Texts.MsgTara[20] + CrLf + CrLf + ctx_.Texts.MsgTara[12]);
    page_.EnableCancel(true);
    page_.EnableStart(true);
    page_.ResetTaraProgress();
}

support::Task<void> TaraRun::RunTaraConfirm() {
    if (storeRequested_) {
        if (!WritesWait()) {
            storeRequested_ = false;
            support::Task<void> store = StoreResult();
            co_await std::move(store);
        }
        co_return;
    }
    page_.SetStep(QString());
    page_.SetMessage(ctx_.Texts.MsgTara[16] + CrLf + CrLf + ctx_.Texts.MsgTara[17]);
    page_.EnableCancel(true);
    page_.EnableStart(true);
    page_.ResetTaraProgress();
}

void TaraRun::RunTaraResult() {
    const auto& t = ctx_.Texts.MsgTara;
    page_.SetStep(QString());
    QString text = t[20] + CrLf + CrLf + t[21];
    const int appended[] = {0, 23, 22, 25, 24};
    if (TaraError >= 1 && TaraError <= 4) {
        text += CrLf + CrLf + t[appended[TaraError]];
    } else if (TaraError == 5 || TaraError == 6) {
        text = t[26] + CrLf + CrLf + t[TaraError == 5 ? 28 : 29];
    }
    page_.SetMessage(text + CrLf + CrLf + t[12]);
    page_.EnableCancel(true);
    page_.EnableStart(true);
    page_.ResetTaraProgress();
}

// The load step and the replace-first prompt: no transition leads there; they show their
// texts and leave by the buttons.
support::Task<void> TaraRun::RunTaraLoadPrompt() {
    StepFrame("04");
    page_.SetMessage(ctx_.Texts.MsgTara[11] + CrLf + CrLf + ctx_.Texts.MsgTara[12]);
    if (ctx_.Images.Mem2Data.FuelState != SupplyPetrol) {
        support::Task<bool> petrol = SetSupplyMode(SupplyPetrol);
        co_await std::move(petrol);
    }
}

void TaraRun::RunTaraReplaceFirst() {
    page_.SetMessage(QStringLiteral("Replace first step"));
    Enter(TaraState::Confirm);
}

// ---- Helpers of the states

void TaraRun::StepFrame(const char* step) {
    page_.EnableCancel(true);
    page_.EnableStart(false);
    page_.SetStep(CrLf + ctx_.Texts.MsgTara[2] + QLatin1String(step));
}

support::Task<bool> TaraRun::SetSupplyMode(quint8 mode) {
    ecudata::Mem2Rec own = NoFields();
    own.ModeReq = mode;
    return WriteMem2Own(own);
}

// The run's own zone-2 fields go alone: the installer's pending edits keep their write,
// which comes after a parameter file chosen before them.
support::Task<bool> TaraRun::WriteMem2Own(ecudata::Mem2Rec own) {
    if (WritesWait() || !ecudata::CanEdit(ctx_.Images, ecudata::EditBlock::Mem2)) {
        co_return false;
    }
    const comm::NoResendScope scope(ctx_.Comm()); // as the put-back's table write
    support::Task<bool> write = ecudata::WriteMem2OwnTask(ctx_.Comm(), ctx_.Images, own);
    const bool written = co_await std::move(write);
    co_return written;
}

void TaraRun::RedrawModel() {
    model_.PlottaMatricePuntiMod(false);
    model_.AggiornaStatoPuntoMod();
    model_.DrawRefLineMod();
}

} // namespace calibration
