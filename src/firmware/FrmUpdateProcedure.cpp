// The update procedure behind Next: start, read-back, flash phase, write-back, save.

#include "app/LinkLogRestart.h"
#include "app/LinkStepGate.h"
#include "app/ProgramContext.h"
#include "ecudata/BreakCheck.h"
#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/FirmwareImage.h"
#include "ecudata/ParamFile.h"
#include "ecudata/UnfinishedUpdate.h"
#include "ecudata/ZoneExchange.h"
#include "firmware/FlashBlocks.h"
#include "firmware/FlashProgramming.h"
#include "firmware/FrmUpdate.h"
#include "firmware/UpdateFixUps.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "support/Clock.h"
#include "support/Cursor.h"
#include "support/FileRoutines.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"
#include "support/Timer.h"
#include "ui/Controls.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <vector>

namespace firmware {

namespace {

constexpr int StartBarWidth = 45;
constexpr int EndBarMargin = 90;
constexpr int FlashEndToggles = 21;
constexpr int EndToggles = 10;
constexpr double ProbeFailPauseUsec = 100000;
constexpr int ProbeFailPauses = 11;
constexpr double SaveFlashWaitUsec = 6e6;
// Compensation tables: read from the ECU from firmware 01.39 on, written back likewise.
constexpr qint16 FirstCompFirmware = 139;
constexpr quint8 OptionFlagCleared = 0x01;
const QString CrLf = QStringLiteral("\r\n");
constexpr int EraseTickMs = 1000;
// Identifications of the ECU answering after a break, each begun again when another break
// comes while it runs.
constexpr int IdentifyTries = 3;

const QString PhaseInit = QStringLiteral("Inizialization ");
const QString PhaseErase = QStringLiteral("Erase Flash ");
const QString PhaseWrite = QStringLiteral("Write Memory");
const QString PhaseWriteEnd = QStringLiteral("Write End");
const QString PhaseConfig = QStringLiteral("Configuration ");
const QString PhaseSave = QStringLiteral("Save Flash ");
const QString PhaseEnd = QStringLiteral("End UpGrade ");

enum WriteBackPayload { PayloadMem2, PayloadMem3, PayloadEmula, PayloadDcol };

// Clears the flag while it lives: the handler's re-entry guard.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};

} // namespace

void FrmUpdate::CmdUpdate_Click() {
    if (busy_ || nextQueued_) {
        return;
    }
    // A press taken inside a tick or a link step (the restart's pause, a probe's bytes)
    // would run the procedure under it, and the link cannot step again until the
    // procedure returns: the press is carried out once the gate opens. The poll tick that
    // opened this window stays under way below its modal loop; the gate does not wait
    // for that one.
    cmdUpdate_->setEnabled(false);
    nextQueued_ = true;
    app::LinkStepGate(ctx_).RunWhenOpen(*this, [this] {
        nextQueued_ = false;
        RunNext();
    });
}

void FrmUpdate::RunNext() {
    const BusyScope busy(busy_);
    cmdUpdate_->setEnabled(false);
    // Past the first press, nothing goes to an ECU answering after a break before it is
    // identified again.
    const bool started = updateState_ != 0 || resume_ != Resume::None;
    if (started && !SameEcu()) {
        if (!otherEcu_) {
            SetMessage(ctx_.Texts.MsgComError);
            cmdUpdate_->setEnabled(true);
        }
        return;
    }
    ReadLiveData();
    switch (resume_) {
    case Resume::FlashPhase:
        FlashPhase();
        break;
    case Resume::WriteBack:
        WriteBack();
        break;
    case Resume::None:
        if (updateState_ == 0) {
            FirstPress();
        } else if (updateState_ == 1) {
            SecondPress();
        }
        break;
    }
    cmdUpdate_->setEnabled(true);
}

bool FrmUpdate::ReadLiveData() {
    WaitForLink(link_);
    return ecudata::SendRequest(link_, comm::CMD_READ_MEM1);
}

bool FrmUpdate::Ready() const {
    const ecudata::Mem1Rec& live = ctx_.Images.Mem1Data;
    return live.Rpm == 0 && live.StatusKey == 0;
}

void FrmUpdate::FirstPress() {
    if (!ReadLiveData()) {
        SetMessage(ctx_.Texts.MsgComError);
        for (int i = 0; i < ProbeFailPauses; ++i) {
            support::PauseUsec(ProbeFailPauseUsec);
        }
        LeaveAsked();
        return;
    }
    if (Ready()) {
        if (!TakeFirstIdentity()) {
            SetMessage(ctx_.Texts.MsgComError);
            return;
        }
        updateState_ = 1;
        SetMessage(ctx_.Texts.MsgUpdate[5]);
    } else {
        updateState_ = 0;
        SetMessage(CrLf + ctx_.Texts.MsgConfirm);
    }
}

namespace {

QString ShownEcu(const comm::ClsComm& link) {
    return ecudata::ShownIdentity(link.FirmwareEcuVersStr(), link.FirmwareEcuDataStr(),
                                  link.DescProgettoEcu_CODICE());
}

QString ShownPath(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// A question whose default is No; the reply deadline refreshed after it.
bool YesTo(comm::ClsComm& link, const QString& question) {
    const int answer = support::MsgBox(
        question, support::vbYesNo | support::vbQuestion | support::vbDefaultButton2,
        FrmUpdateTitle);
    link.LoadWDogSend();
    return answer == support::vbYes;
}

QString ShownImage(const comm::ClsComm& link) {
    return ecudata::ShownIdentity(link.FirmwareFleVersStr(), link.FirmwareFleDataStr(),
                                  link.DescProgettoFle_CODICE());
}

} // namespace

void FrmUpdate::SecondPress() {
    if (!Ready()) {
        updateState_ = 0;
        SetMessage(CrLf + ctx_.Texts.MsgConfirm);
        ShowButtons(true, true);
        ShowStrip(false);
        return;
    }
    // Nothing has changed in the ECU yet: a damaged image, a failed read, backup or record
    // stops here.
    if (!ImageChecked()) {
        ShowButtons(false, true);
        return;
    }
    if (!ReadBack()) {
        SetMessage(ctx_.Texts.MsgComError);
        ShowButtons(false, true);
        return;
    }
    // A break during the read-back: it must be the first press's ECU's.
    if (!SameEcu()) {
        Failed(Resume::None);
        return;
    }
    ChooseEarlierBackup();
    if (!ErasedEcuAccepted()) {
        LeaveAsked();
        return;
    }
    if (!SaveBackup() || !RecordUpdate()) {
        ShowButtons(false, true);
        return;
    }
    FlashPhase();
}

// The image is read again, and the very read that is checked is the one the flash gets:
// a file changed since the window opened is never flashed unchecked.
bool FrmUpdate::ImageChecked() {
    const std::optional<QStringList> addresses = ecudata::LoadFirmwareImage(link_);
    ShowIdentities();
    if (addresses && ImageFitsFlash(link_, *addresses) &&
        !ecudata::IsBlankImageIdentity(link_.FirmwareFle())) {
        return true;
    }
    link_.LoadWDogSend();
    SetMessage(ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::ImageDamaged)
                   .arg(ShownPath(ctx_.FirmwareFilePath),
                        ShownPath(ecudata::FlashIniPath(ctx_.AppFolder))));
    return false;
}

// This ECU may be one whose installation an unfinished update kept: erased, or showing
// the firmware recorded before or written by that update. Neither the firmware nor the
// test record tells which ECU a backup came from, so each such backup goes in only on the
// installer's Yes; every other record stays as it is.
void FrmUpdate::ChooseEarlierBackup() {
    standing_ = ecudata::ReadUnfinishedUpdates(ctx_.AppFolder).standing;
    taken_.reset();
    restoreFrom_.clear();
    const QString ecu = ShownEcu(link_);
    const bool erased = ecudata::IsErasedIdentity(link_.FirmwareEcu());
    for (auto r = standing_.crbegin(); r != standing_.crend(); ++r) {
        if ((erased || ecu == r->ecu || ecu == r->image) && EarlierBackupTaken(*r)) {
            taken_ = *r;
            restoreFrom_ = ctx_.AppFolder + u'/' + r->backup;
            return;
        }
    }
}

bool FrmUpdate::EarlierBackupTaken(const ecudata::UnfinishedUpdate& record) {
    const auto text = [this](ecudata::UpdateText t) {
        return ecudata::UpdateTextOf(ctx_.ObjLingue, t);
    };
    const QString unknown = text(ecudata::UpdateText::Unknown);
    const QByteArray now = DcolWritePayload(savedDcol_);
    const QString same = record.testRecord.isEmpty() ? text(ecudata::UpdateText::NoTestRecordToSee)
                         : record.testRecord == now  ? text(ecudata::UpdateText::SameTestRecord)
                                                     : text(ecudata::UpdateText::OtherTestRecord);
    const QString question =
        text(ecudata::UpdateText::EarlierBackupAsk)
            .arg(ShownPath(ctx_.AppFolder + u'/' + record.backup),
                 record.date.isEmpty() ? unknown : record.date, record.ecu,
                 record.testRecord.isEmpty() ? unknown
                                             : ecudata::ShownTestRecord(record.testRecord),
                 ecudata::ShownTestRecord(now), same);
    return YesTo(link_, question);
}

// An erased ECU says nothing of what it was: only the record of the backup it takes can,
// and any image that record does not vouch for is the installer's call.
bool FrmUpdate::ErasedEcuAccepted() const {
    if (!ecudata::IsErasedIdentity(link_.FirmwareEcu())) {
        return true;
    }
    const bool vouched =
        taken_ && !taken_->ecuProject.isEmpty() &&
        taken_->ecuProject.compare(link_.DescProgettoFle_CODICE(), Qt::CaseInsensitive) == 0 &&
        link_.FirmwareFleVersNum() >= taken_->ecuVersion;
    if (vouched) {
        return true;
    }
    const QString recorded =
        taken_ ? taken_->ecu : ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::Unknown);
    const QString question =
        ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::ErasedEcuAsk)
            .arg(recorded, ShownImage(link_));
    return YesTo(link_, question);
}

// Before anything changes in the ECU, and read back: with no record there is no erase.
bool FrmUpdate::RecordUpdate() {
    ecudata::UnfinishedUpdate record;
    record.ecu = ShownEcu(link_);
    record.ecuProject = link_.DescProgettoEcu_CODICE();
    record.ecuVersion = link_.FirmwareEcuVersNum();
    record.image = ShownImage(link_);
    record.backup = backup_;
    record.testRecord = DcolWritePayload(savedDcol_);
    record.date = backupDate_;
    QString why;
    if (!ecudata::AddUnfinishedUpdate(ctx_.AppFolder, record, &why)) {
        RecordRefused(why);
        return false;
    }
    recorded_ = true;
    return true;
}

// The box and the message of a record that cannot be written: the update stops there.
void FrmUpdate::RecordRefused(const QString& why) {
    const QString text =
        ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::RecordNotWritten)
            .arg(ShownPath(ecudata::UnfinishedUpdatePath(ctx_.AppFolder)), why);
    support::MsgBox(text, support::vbExclamation, FrmUpdateTitle);
    link_.LoadWDogSend();
    SetMessage(text);
}

// An update that stops before its erase leaves nothing to put back: its record goes.
void FrmUpdate::DropRecordIfNotErased() {
    if (recorded_ && !eraseSent_ && ecudata::ClearUnfinishedUpdate(ctx_.AppFolder, backup_)) {
        recorded_ = false;
    }
}

// Where the installation's parameters are kept while the update is unfinished.
QString FrmUpdate::ParamsAreIn() const {
    const QString backup = restoreFrom_.isEmpty() ? ctx_.AppFolder + u'/' + backup_ : restoreFrom_;
    return ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::ParamsAreIn)
        .arg(ShownPath(backup));
}

// Every parameter zone into the window's copies, three tries each. A read that fails
// ends the read-back, so that data never read are never written back.
bool FrmUpdate::ReadBack() {
    ecudata::EcuImages& images = ctx_.Images;
    ecudata::EcuModel model = ctx_.Model();
    const auto parsedRead = [&](quint8 command) {
        return Retry(link_, [&] { return ecudata::SendParsedRead(link_, command, images); });
    };
    if (!parsedRead(comm::CMD_READ_MEM2)) {
        return false;
    }
    savedMem2_ = images.Mem2Data;
    if (!parsedRead(comm::CMD_READ_MEM3)) {
        return false;
    }
    savedMem3_ = images.Mem3Data;
    FixUpSavedRecords(savedMem2_, savedMem3_, link_.FirmwareEcuVersNum(),
                      link_.FirmwareEcuDataStr());
    ctx_.Scale.RpmClock = ecudata::GetRpmClock(savedMem2_.Flags);
    if (!parsedRead(comm::CMD_READ_EMUS)) {
        return false;
    }
    savedEmula_ = images.EmulaBlkData;
    if (!Retry(link_, [&] { return ecudata::ReadTblCor(link_, model); })) {
        return false;
    }
    // The ECU's table as read, for the backup and the write-back: a restore of the image,
    // not an edit (a model write still due builds its cells from the model when it goes).
    images.TblCorEdit = images.TblCorRead;
    if (link_.FirmwareEcuVersNum() < FirstCompFirmware) {
        const QString defaults = ecudata::DefaultXarPath(ctx_.AppFolder);
        if (!support::IsFilePresent(defaults)) {
            return false;
        }
        ecudata::LoadCompTblsFile(defaults, images);
    } else if (!Retry(link_, [&] { return ecudata::ReadCompTbls(link_, images); })) {
        return false;
    }
    if (!Retry(link_, [&] { return ecudata::SendRequest(link_, comm::CMD_READ_DCOL_FL); })) {
        return false;
    }
    savedDcol_ = link_.MemoDataCollaudo();
    // What the pending edits are compared with after the window: this ECU before the erase.
    ecudata::NoteUpdateReadBack(images, savedDcol_,
                                link_.FirmwareEcuVersNum() >= FirstCompFirmware);
    return true;
}

// The read-back as a parameter file, before anything is erased: whatever happens to the
// link later, the installer can send it to the ECU. It takes a name no standing record
// names, so that no backup still to be put back is ever replaced.
bool FrmUpdate::SaveBackup() {
    ecudata::EcuImages images = ctx_.Images;
    ecudata::EcuRequests requests = ctx_.Requests;
    ecudata::ConfigScale scale = ctx_.Scale;
    images.Mem2Data = savedMem2_;
    images.Mem2Data.Flags &= static_cast<quint8>(~OptionFlagCleared);
    images.Mem3Data = savedMem3_;
    images.EmulaBlkData = savedEmula_;
    ecudata::ResetMemToWrite(images);
    ecudata::EcuModel model{images, requests, scale};
    const QDateTime now = QDateTime::currentDateTime();
    const ecudata::ParamFileInfo info{app::ReleaseText, ctx_.Texts.AppTitle,
                                      app::LocaleGeneralDate(now)};
    const std::optional<QString> name = ecudata::FreeBackupName(ctx_.AppFolder);
    if (!name) {
        RecordRefused(QStringLiteral("the file there cannot be read"));
        return false;
    }
    backup_ = *name;
    backupDate_ = app::LocaleGeneralDate(now);
    if (!ecudata::SaveParamFile(ctx_.AppFolder + u'/' + backup_, model, info, ctx_.DecimalSep)) {
        link_.LoadWDogSend();
        return false;
    }
    if (!BackupsKept().isEmpty()) {
        SetMessage(BackupsKept());
    }
    return true;
}

// The backups of earlier updates that stay, and where this update's read-back is; empty
// when none stays.
QString FrmUpdate::BackupsKept() const {
    QStringList kept;
    for (const ecudata::UnfinishedUpdate& r : standing_) {
        if (!taken_ || r.backup != taken_->backup) {
            kept << ShownPath(ctx_.AppFolder + u'/' + r.backup);
        }
    }
    if (kept.isEmpty()) {
        return {};
    }
    return ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::BackupsKept)
        .arg(kept.join(QStringLiteral(", ")), ShownPath(ctx_.AppFolder + u'/' + backup_));
}

// The buttons give way to the progress strip, its bar at the start width.
void FrmUpdate::StartStrip(const QString& caption) {
    ShowButtons(false, false);
    ShowStrip(true);
    SetBarWidth(StartBarWidth);
    SetPhase(caption);
}

void FrmUpdate::FlashPhase() {
    const support::CursorOverride hourglass(Qt::WaitCursor);
    StartStrip(PhaseInit);
    if (!Guarded([this] { return SetEcuPrg(link_); })) {
        DropRecordIfNotErased();
        Failed(Resume::None);
        return;
    }
    SetPhase(PhaseErase);
    if (!Guarded([this] { return EraseShowingWait(); })) {
        Failed(Resume::None);
        return;
    }
    SetPhase(PhaseWrite);
    const double backBar = ui::WidthTwips(*lblBackBar_);
    const qint32 largFlash = link_.LargFlash();
    leaveWhileWaiting_ = false;
    BlockLoopView view;
    view.progress = [&](qint64 offset) {
        SetBarWidth(BlockProgressWidth(backBar, largFlash, offset));
    };
    view.linkDown = [this](bool down) { ShowLinkDown(down); };
    view.givenUp = [this] { return leaveWhileWaiting_ || otherEcu_; };
    view.sameEcu = [this] { return SameEcu(); };
    const BlockLoopResult blocks = WriteFlashBlocks(link_, view);
    if (otherEcu_) {
        ShowOtherEcu();
        return;
    }
    if (blocks.abandoned) {
        updateState_ = 4;
        ShowButtons(false, false);
        ShowStrip(false);
        Leave(false);
        return;
    }
    if (blocks.notWritten > 0) {
        // The ECU must not restart on a partial image: Next erases and writes again.
        Failed(Resume::FlashPhase);
        SetMessage(ctx_.Texts.MsgComError + CrLf + CrLf +
                   support::Text(support::ProgramText::BlocksNotWritten).arg(blocks.notWritten));
        return;
    }
    SetPhase(PhaseWriteEnd);
    if (!SameEcu()) {
        Failed(Resume::FlashPhase);
        return;
    }
    WriteFlashEnd(link_);
    ToggleBar(FlashEndToggles);
    ecudata::LoadFirmwareInfo(link_);
    ShowIdentities();
    BuildWriteBack();
    WriteBack();
}

// A silent erase can take long: the message says how long it has waited and the longest
// it will.
bool FrmUpdate::EraseShowingWait() {
    const QString before = lblMsg_->text();
    const double longestUsec = EraseWaitBoundUsec(link_);
    const double startUsec = support::GetTimeUsec();
    const auto show = [&] {
        const auto seconds = [](double usec) {
            return QString::number(std::ceil(usec / 1e6), 'f', 0);
        };
        SetMessage(ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::EraseWaiting)
                       .arg(QString::number(std::floor((support::GetTimeUsec() - startUsec) / 1e6),
                                            'f', 0),
                            seconds(longestUsec)));
    };
    show();
    support::Timer tick;
    tick.setInterval(EraseTickMs);
    tick.OnTimeout(show);
    tick.start();
    eraseSent_ = true;
    const bool erased = EraseFlash(link_);
    tick.stop();
    SetMessage(before);
    return erased;
}

// Building a zone's payload consumes its saved copy (the copy becomes the no-edit
// markers), so each is built once and kept for a repeated write-back.
void FrmUpdate::BuildWriteBack() {
    ecudata::EcuImages& images = ctx_.Images;
    images.Mem2Data = savedMem2_;
    savedMem2_.Flags &= static_cast<quint8>(~OptionFlagCleared);
    savedMem2_.FlagsMask = 0xFF; // every flag as saved
    images.Mem2Data.Flags = 0;
    writeBack_.clear();
    writeBack_.insert(PayloadMem2, ecudata::BuildMem2(images.Mem2Data, savedMem2_));
    images.Mem3Data = savedMem3_;
    writeBack_.insert(PayloadMem3,
                      ecudata::BuildMem3(images.Mem3Data, savedMem3_, ctx_.Scale, ctx_.Requests));
    writeBack_.insert(PayloadEmula, ecudata::ByteArrayToStr(savedEmula_));
    writeBack_.insert(PayloadDcol, DcolWritePayload(savedDcol_));
    writeBackStep_ = 0;
}

void FrmUpdate::WriteBack() {
    const support::CursorOverride hourglass(Qt::WaitCursor);
    StartStrip(PhaseConfig);
    ecudata::EcuModel model = ctx_.Model();
    const auto send = [this](quint8 command, const QByteArray& payload = {}) {
        return [this, command, payload] { return ecudata::SendRequest(link_, command, payload); };
    };
    const bool withComp = link_.FirmwareEcuVersNum() >= FirstCompFirmware;
    // The compensation tables go once, their result not looked at.
    std::vector<std::function<bool()>> steps = {
        send(comm::CMD_WRT_MEM2, writeBack_[PayloadMem2]),
        send(comm::CMD_WRT_MEM3, writeBack_[PayloadMem3]),
        send(comm::CMD_WRIT_EMUS, writeBack_[PayloadEmula]),
        [&] { return ecudata::WriteTblCor(link_, model); },
        [&] {
            if (withComp) {
                WaitForLink(link_);
                ecudata::WriteCompTbl(link_, ctx_.Images, 0);
            }
            return true;
        },
        send(comm::CMD_WRIT_DCOL, writeBack_[PayloadDcol]),
        send(comm::CMD_CANC_SMPL_BNZ),
        send(comm::CMD_CANC_SMPL_GAS),
        send(comm::CMD_CANC_ERR),
    };
    if (!restoreFrom_.isEmpty()) {
        // The earlier backup's blocks in place of the read-back's: the test record,
        // which the file does not hold, stays the read-back's.
        constexpr auto FileBlocks = 5;
        steps.erase(steps.begin(), steps.begin() + FileBlocks);
        steps.insert(steps.begin(), [this] { return SendEarlierBackup(); });
    }
    for (; writeBackStep_ < static_cast<int>(steps.size()); ++writeBackStep_) {
        ProgressRun();
        const std::function<bool()>& step = steps[static_cast<size_t>(writeBackStep_)];
        if (!Retry(link_, [&] { return Guarded(step); })) {
            Failed(Resume::WriteBack);
            return;
        }
    }
    const bool saved = SaveFlash();
    if (otherEcu_) {
        ShowOtherEcu();
        return;
    }
    Finish(saved);
}

// The ECU has just been identified as running the image: the file goes to it whole, each
// block written and read back, the ECU's service hours kept.
bool FrmUpdate::SendEarlierBackup() {
    ctx_.Requests.FirmwareOk = true;
    ecudata::EcuModel model = ctx_.Model();
    return ecudata::SendParamFile(restoreFrom_, link_, model, 0).Complete();
}

bool FrmUpdate::SaveFlash() {
    SetPhase(PhaseSave);
    const bool saved = Retry(link_, [this] {
        return Guarded([this] {
            link_.AttesaGlobale_usec(SaveFlashWaitUsec);
            const bool ok = ecudata::SendRequest(link_, comm::CMD_SAVE_FLASH, QByteArray(1, '\0'));
            link_.AttesaGlobale_usec_Default();
            return ok;
        });
    });
    ProgressRun();
    return saved;
}

// The firmware is in place; a failed save is told, but the update stands.
void FrmUpdate::Finish(bool saved) {
    SetPhase(PhaseEnd);
    SetBarWidth(ui::WidthTwips(*lblBackBar_) - EndBarMargin);
    ToggleBar(EndToggles);
    ctx_.Requests.FirmwareOk = true;
    updateState_ = 4;
    resume_ = Resume::None;
    if (!saved) {
        SetMessage(ctx_.Texts.MsgComError + CrLf + CrLf + ParamsAreIn());
    } else {
        // The installation is back and saved: this update's record goes, and the record of
        // the earlier backup it wrote back. Every other record stays.
        QStringList done{ctx_.Texts.MsgUpdate[6]};
        QStringList cleared{backup_};
        if (taken_) {
            cleared << taken_->backup;
        }
        for (const QString& backup : cleared) {
            QString why;
            if (!ecudata::ClearUnfinishedUpdate(ctx_.AppFolder, backup, &why)) {
                done << ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::RecordNotCleared)
                            .arg(ShownPath(ecudata::UnfinishedUpdatePath(ctx_.AppFolder)), why,
                                 ShownPath(ctx_.AppFolder + u'/' + backup));
            }
        }
        if (!BackupsKept().isEmpty()) {
            done << BackupsKept();
        }
        if (!restoreFrom_.isEmpty()) {
            done << ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::TestRecordLost)
                        .arg(ShownPath(restoreFrom_));
        }
        SetMessage(done.join(CrLf + CrLf));
    }
    ShowButtons(false, true);
    ShowStrip(false);
}

void FrmUpdate::Failed(Resume resume) {
    if (otherEcu_) {
        ShowOtherEcu();
        return;
    }
    resume_ = resume;
    // After the erase the installation lives in the backup alone until it is written back.
    SetMessage(resume == Resume::WriteBack ? ctx_.Texts.MsgComError + CrLf + CrLf + ParamsAreIn()
                                           : ctx_.Texts.MsgComError);
    ShowStrip(false);
    ShowButtons(resume != Resume::None, true);
    if (resume != Resume::None) {
        ctx_.Requests.FirmwareOk = false;
    }
}

// The ECU the update is for, as the first press reads it; the breaks counted from there.
bool FrmUpdate::TakeFirstIdentity() {
    const quint64 breaks = link_.TermsNow().breaks;
    WaitForLink(link_);
    const bool read = ecudata::ReadEcuIdentityNow(link_) && ReadTestRecord();
    if (!read || link_.BreakPending()) {
        return false;
    }
    firstEcu_ = link_.FirmwareEcu();
    firstTestRecord_ = link_.MemoDataCollaudo();
    breaksKnown_ = breaks;
    otherEcu_ = false;
    return true;
}

bool FrmUpdate::ReadTestRecord() {
    return Retry(link_, [this] { return ecudata::SendRequest(link_, comm::CMD_READ_DCOL_FL); });
}

// A try left unanswered, or a restart of the link, since the ECU was last identified.
bool FrmUpdate::BreakSince() const {
    const comm::ClsComm::SendTerms terms = link_.TermsNow();
    return terms.breakBefore || terms.breaks != breaksKnown_;
}

// Whether what follows may go to the ECU answering: after a break it is identified again
// first. False as well while it cannot be (the step then fails as unanswered).
bool FrmUpdate::SameEcu() {
    if (otherEcu_) {
        return false;
    }
    if (!BreakSince()) {
        return true;
    }
    switch (IdentifyAgain()) {
    case EcuVerdict::Same:
        return true;
    case EcuVerdict::Other:
        StopForOtherEcu();
        return false;
    case EcuVerdict::Unknown:
        break;
    }
    return false;
}

FrmUpdate::EcuVerdict FrmUpdate::IdentifyAgain() {
    for (int attempt = 0; attempt < IdentifyTries; ++attempt) {
        const quint64 breaks = link_.TermsNow().breaks;
        WaitForLink(link_);
        // After the erase the test record is the flash's default: the identity alone tells.
        const bool read = ecudata::ReadEcuIdentityNow(link_) && (eraseSent_ || ReadTestRecord());
        if (read && !link_.BreakPending() && link_.TermsNow().breaks == breaks) {
            ShowIdentities();
            breaksKnown_ = breaks;
            return Judge();
        }
    }
    return EcuVerdict::Unknown;
}

// Before the erase the ECU is the first press's, firmware and test record alike. After it,
// an erased ECU is the one this update left so; one running the image's firmware may be it
// (written to its end) or another vehicle already updated: the installer tells.
FrmUpdate::EcuVerdict FrmUpdate::Judge() {
    if (!eraseSent_) {
        const bool same =
            link_.FirmwareEcu() == firstEcu_ && link_.MemoDataCollaudo() == firstTestRecord_;
        return same ? EcuVerdict::Same : EcuVerdict::Other;
    }
    if (ecudata::IsErasedIdentity(link_.FirmwareEcu())) {
        return EcuVerdict::Same;
    }
    return ShownEcu(link_) == ShownImage(link_) && TakenOnYes() ? EcuVerdict::Same
                                                                : EcuVerdict::Other;
}

bool FrmUpdate::TakenOnYes() {
    const QString backup = restoreFrom_.isEmpty() ? ctx_.AppFolder + u'/' + backup_ : restoreFrom_;
    const QString question =
        ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::ImageEcuAsk)
            .arg(ShownImage(link_), ShownPath(ecudata::UnfinishedUpdatePath(ctx_.AppFolder)),
                 ShownPath(backup));
    return YesTo(link_, question);
}

// A write into the ECU: only once it is known to be the one the update is for, and never
// sent again after a try left unanswered (the next try identifies the ECU first).
bool FrmUpdate::Guarded(const std::function<bool()>& write) {
    if (!SameEcu()) {
        return false;
    }
    const comm::NoResendScope noResend(link_);
    return write();
}

// Another vehicle answers: nothing more goes to it. An update stopped before its erase left
// nothing to put back; after it, the record names the backup of the ECU it was for.
void FrmUpdate::StopForOtherEcu() {
    otherEcu_ = true;
    DropRecordIfNotErased();
    ctx_.Images.Break.readBack.reset();
    ShowOtherEcu();
}

void FrmUpdate::ShowOtherEcu() {
    resume_ = Resume::None;
    updateState_ = 5; // Esc leaves; the program ends
    ctx_.Requests.FirmwareOk = false;
    QString text = ecudata::UpdateTextOf(ctx_.ObjLingue, ecudata::UpdateText::OtherEcu);
    if (eraseSent_) {
        text += CrLf + CrLf + ParamsAreIn();
    }
    SetMessage(text);
    ShowStrip(false);
    ShowButtons(false, true);
}

} // namespace firmware
