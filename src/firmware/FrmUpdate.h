#pragma once

// The firmware update window: it re-programs the ECU's flash from the firmware image
// and keeps the ECU's parameters across it. The identification shows it modally; its
// one result is FirmwareOk (True lets the program go on with the re-programmed ECU,
// False ends the program).
//
// Next runs the whole procedure inside its handler: a two-press start (engine stopped,
// key off), the image's check, the read-back of every parameter zone (saved as a backup
// file too), the record of the unfinished update, programming mode, erase (the window
// counting the seconds of a slow one), the block writes and the end of the write, the
// write-back of the parameters, the clears, and the save into the ECU's flash, which
// clears the record. Esc asks first and leaves at the second press; it does nothing while
// the procedure runs, but while the block writes wait for a link that is down one press
// leaves. After a flash phase with blocks left unwritten, or a failed write-back, Next
// repeats what failed.
//
// The image is read and checked again at the second press, before anything is sent to
// the ECU, and that read is what the flash gets. Each update writes its read-back to a
// backup of its own and records it (BIN/UpdateUnfinished.ini) before the erase; no record,
// no erase. While an earlier update's record stands, its backup may hold the only copy of
// an installation: an ECU that may be the one it came from (erased, or running either
// recorded firmware) is given it only on the installer's Yes, and then the write-back
// sends every block of it, keeping the ECU's service hours. An erased ECU is programmed
// without a question only with an image of the taken record's project, not older than
// its firmware.
//
// The update is for one ECU. After any break in the replies inside the window nothing is
// sent before the ECU answering is identified again: before the erase it must show the
// firmware and test record read at the first press; after it, it must be erased, or run
// the image's firmware and be taken on the installer's Yes. Any other ECU is another
// vehicle: the window stops and sends it nothing. The writes into the ECU are never sent
// again after a try left unanswered (a flash block goes only to an ECU in programming mode).

#include "ecudata/EmulaBlock.h"
#include "ecudata/FirmwareImage.h"
#include "ecudata/ParamRecords.h"
#include "ecudata/UnfinishedUpdate.h"
#include "support/Timer.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QFrame;

namespace app {
struct ProgramContext;
}
namespace comm {
class ClsComm;
}

namespace firmware {

class FrmUpdate : public QDialog {
public:
    // ending: called as the window is left without an update (the program then ends), so
    // that nothing more is taken from the installer that the end would drop.
    explicit FrmUpdate(app::ProgramContext& context, std::function<void()> ending = {},
                       QWidget* parent = nullptr);
    // While the window holds the link its breaks are its own; once it closes the ECU is
    // read whole again, and the window's read-back compared with the read before it.
    ~FrmUpdate() override;

    void Form_Load();
    void CmdUpdate_Click();
    void CmdEsc_Click();
    void Timer1_Timer();

    int UpdateState() const { return updateState_; }
    bool Busy() const { return busy_; }
    // Every caption the progress strip showed, in order.
    const QStringList& PhaseLog() const { return phaseLog_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The procedure behind a Next press, once the link-step gate has opened.
    void RunNext();
    // What Next does after a failure that can be repeated.
    enum class Resume { None, FlashPhase, WriteBack };

    // Window (FrmUpdate.cpp; its controls in FrmUpdateDesign).
    void BindControls();
    void ShowIdentities();
    void SetMessage(const QString& text);
    void SetPhase(const QString& caption);
    void SetBarWidth(double twips);
    void ProgressRun();
    void ToggleBar(int times);
    void ShowButtons(bool next, bool esc);
    void ShowStrip(bool shown);
    void Leave(bool firmwareOk);
    void LeaveAsked();
    void ShowLinkDown(bool down);

    // Procedure (FrmUpdateProcedure.cpp).
    bool ReadLiveData();
    bool Ready() const;
    void FirstPress();
    void SecondPress();
    bool ImageChecked();
    bool ReadBack();
    void ChooseEarlierBackup();
    bool EarlierBackupTaken(const ecudata::UnfinishedUpdate& record);
    bool ErasedEcuAccepted() const;
    bool SaveBackup();
    bool RecordUpdate();
    void RecordRefused(const QString& why);
    void DropRecordIfNotErased();
    bool EraseShowingWait();
    bool SendEarlierBackup();
    QString ParamsAreIn() const;
    QString BackupsKept() const;
    void StartStrip(const QString& caption);
    void FlashPhase();
    void BuildWriteBack();
    void WriteBack();
    bool SaveFlash();
    void Finish(bool saved);
    void Failed(Resume resume);
    // The ECU answering after a break (FrmUpdateProcedure.cpp).
    enum class EcuVerdict { Same, Other, Unknown };
    bool TakeFirstIdentity();
    bool ReadTestRecord();
    bool BreakSince() const;
    bool SameEcu();
    EcuVerdict IdentifyAgain();
    EcuVerdict Judge();
    bool TakenOnYes();
    bool Guarded(const std::function<bool()>& write);
    void StopForOtherEcu();
    void ShowOtherEcu();

    app::ProgramContext& ctx_;
    std::function<void()> ending_;
    comm::ClsComm& link_;
    int updateState_ = 0;
    bool busy_ = false;
    bool nextQueued_ = false; // a Next press waits for the link-step gate
    // The block loop waits for the link; Esc then leaves (leaveWhileWaiting_).
    bool waitingForLink_ = false;
    bool leaveWhileWaiting_ = false;
    QString messageBeforeLinkDown_;
    Resume resume_ = Resume::None;
    double barWidth_ = 0;
    QStringList phaseLog_;
    support::Timer timer1_;

    ecudata::Mem2Rec savedMem2_;
    ecudata::Mem3Rec savedMem3_;
    ecudata::EmulaBlk savedEmula_{};
    QByteArray savedDcol_;
    // The write-back's payloads, built once (building resets the saved copies to their
    // no-edit markers), and the step a repeated write-back starts from.
    QList<QByteArray> writeBack_;
    int writeBackStep_ = 0;
    // The records standing when the update began, the one whose backup the write-back
    // sends (the installer's Yes), and that backup's path (empty: the read-back).
    QList<ecudata::UnfinishedUpdate> standing_;
    std::optional<ecudata::UnfinishedUpdate> taken_;
    QString restoreFrom_;
    // This update's backup (relative to the program's folder) and its date; whether its
    // record is written, and whether the erase has been sent.
    QString backup_;
    QString backupDate_;
    bool recorded_ = false;
    bool eraseSent_ = false;
    // The ECU as read at the first press, the link's breaks counted when the ECU answering
    // was last identified, and whether another ECU was found answering.
    QString firstEcu_;
    QByteArray firstTestRecord_;
    quint64 breaksKnown_ = 0;
    bool otherEcu_ = false;

    // The controls the procedures use, bound once when the window is built.
    QLabel* lblRelEcu_;
    QLabel* lblRelFle_;
    QLabel* lblRelEcuVal_;
    QLabel* lblRelFleVal_;
    QLabel* lblMsg_;
    QPushButton* cmdUpdate_;
    QPushButton* cmdEsc_;
    QLabel* lblBackBar_;
    QFrame* shpBarUpDate_;
};

// Shows the window modally for the identification; FirmwareOk holds its result. ending
// as for the window.
void ShowFrmUpdate(app::ProgramContext& context, std::function<void()> ending = {});

} // namespace firmware
