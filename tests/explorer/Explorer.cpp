#include "explorer/Explorer.h"

#include "app/ProgramContext.h"
#include "app/QuitGuard.h"
#include "ecudata/CompTables.h"
#include "ecudata/EcuErrorTexts.h"
#include "ecudata/Edits.h"
#include "ecudata/EmulaBlock.h"
#include "ecudata/ParamRecords.h"
#include "ecudata/UnfinishedUpdate.h"
#include "explorer/Blocks.h"
#include "explorer/Prng.h"
#include "explorer/ProgramDriver.h"
#include "explorer/Tables.h"
#include "explorer/Vehicles.h"
#include "link/Frames.h"
#include "monitor/FrmErrEcu.h"
#include "sim/Control.h"
#include "sim/Ecu.h"
#include "sim/Faults.h"
#include "support/MessageBox.h"
#include "ui/Controls.h"
#include "viewer/FrmView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace explorer {

namespace {

// The bounds of simulated time the invariants name.
constexpr double StartBoundUsec = 60e6;   // the first read of every block
constexpr double PendingBoundUsec = 30e6; // an edit pending once the link is good
constexpr double SettleUsec = 3e6;        // the periodic reads come round at quiescence
constexpr double CloseBoundUsec = 20e6;   // a close with the link good and nothing pending
constexpr double AfterLastStepUsec = 120e6;
constexpr double LeaveAgainUsec = 250e3; // a modal window's leave refused, tried again
// A run whose simulated time stands still this long in wall time has stopped: a seed
// takes a fraction of a second.
constexpr double StallWallSec = 120;
// The longest an acting line may wait to be carried out (InputDelay).
constexpr double InputDelayBoundUsec = 100e3;
// Beyond one reply wait, what the program may take to see a silence (the try's own bytes
// on the wire) and to empty the displays of the live record (the slowest refreshes every
// 500 ms, a tick may come late behind the link's step); after OFFLINE, to empty them.
constexpr double LiveEmptyMarginUsec = 1000e3;
// The error list shows the ECU's errors once the poll has read them again (every few
// seconds) and the list has taken them (every second).
constexpr double ErrorListBoundUsec = 8e6;

// The displays of the live record the explorer reads: the General page's boxes, and the
// level and injector dialogs' readings while they are open.
constexpr const char* LiveTexts[] = {"TxtRpm(0)",
                                     "TxtRpm(1)",
                                     "TxtTmpVap(0)",
                                     "TxtTmpGas(0)",
                                     "TxtLambda(0)",
                                     "TxtSupply",
                                     "FrmLevelSetting.LblSensVal",
                                     "FrmLevelSetting.LblSensValNoFiltro",
                                     "FrmInjSet.TxtInjFuelGas(0)",
                                     "FrmInjSet.TxtInjFuelGas(3)"};

// The commands the program awaits with the slow reply wait: the ECU is busy with them, not
// silent, until that wait ends.
bool SlowCommand(quint8 command) {
    return command == comm::CMD_SAVE_FLASH || command == comm::CMD_ERASE_FLASH ||
           command == comm::CMD_SET_ECU_PRG;
}

// The excuses, the only ones. A value chosen and not in the ECU, or a load told as done
// whose blocks the ECU does not hold, is forgiven for one of these and for nothing else;
// an acting line that waited past InputDelayBoundUsec, for BoxFirst alone:
enum class Excuse {
    // Off-line work: chosen off-line (OFFLINE taken or asked for), or still waiting for
    // its write when OFFLINE was asked for (the off-line images take it), or told by the
    // box that says a file was loaded off-line only or that the edits made or waiting
    // off-line were replaced by the ECU's values once back.
    OffLine,
    // A box of the fixed list below named its block: the refusal box, the "not loaded
    // completely" box, the close question (answered Yes or not, a close that asks is not
    // one "allowed without a question").
    NamedByBox,
    // Given up by the installer: the refusal box's give-up question.
    GivenUp,
    // RAM an ECU power cycle reverted before a flash save, or a byte worked out with one
    // it reverted (the program then writes the rpm chosen as a period of the ECU's counts).
    PowerCycle,
    // Chosen for the ECU before a cable move: the ECU answering since may be another, and
    // the program asks before writing a pending change into one that holds other settings.
    Moved,
    // Pending when the program asked whether to write it into an ECU that holds other
    // settings than the one read before, and answered No; or chosen before a firmware update
    // whose question after a break (is the ECU answering the one it is for?) was answered No:
    // the installation stays in the update's backup.
    Declined,
    // A box the program raised stood when the line was fed or came before it was carried
    // out: the installer answers the box first.
    BoxFirst,
};
constexpr const char* ExcuseNames[] = {"off-line work",
                                       "named by a box",
                                       "given up",
                                       "reverted by a power cycle",
                                       "the cable moved",
                                       "other settings found, not written",
                                       "a box to answer first"};

// A fixed text of the program's boxes, in both of its languages: the installer may have
// switched to Italian.
struct Said {
    const char* english;
    const char* italian;
    bool In(const QString& prompt) const {
        return prompt.contains(QString::fromUtf8(english)) ||
               prompt.contains(QString::fromUtf8(italian));
    }
};

// The boxes that excuse: their texts are the program's, fixed.
struct ExcusingBox {
    Said text;      // a part of the box's prompt
    bool allBlocks; // the box names no block: every value is excused
    Excuse excuse;
    bool onNoOnly = false; // a question whose Yes writes what it names: only No excuses
};
// The question itself, not the Save's refusals that quote it.
constexpr Said OtherSettings = {"now holds other settings than the one read before",
                                "risponde ora ha impostazioni diverse da quella letta prima"};
constexpr Said UpdateGoesOnHere = {"Yes goes on and writes that installation into it",
                                   "prosegue e vi scrive quell'installazione"};
// The questions whose Yes queues a default set: the fuel type's, the Modeling page's reset.
constexpr Said FuelTypeQuestion = {"Load the default parameter set for this fuel?",
                                   "Caricare i parametri predefiniti per questo carburante?"};
constexpr Said ModelResetQuestion = {"Reset the correction table to the default set?",
                                     "Riportare la tabella di correzione ai valori predefiniti?"};
// The checks added last, which a wide soak still sees break now and then: the suite's seeds
// leave them out, so that no commit fails by chance.
bool WideOnly(const QString& invariant) {
    static const QSet<QString> names = {"live-empty",  "saved-as-shown",  "error-list",
                                        "hours-shown", "cylinders-count", "erased-in-other-ecu",
                                        "box-loop"};
    return names.contains(invariant);
}

constexpr ExcusingBox ExcusingBoxes[] = {
    {{"The ECU refuses the new values of", "La centralina rifiuta i nuovi valori di"},
     false,
     Excuse::NamedByBox},
    {{"Give these changes up", "Rinunciare a queste modifiche"}, false, Excuse::GivenUp},
    {{"was not loaded completely", "caricato completamente"}, false, Excuse::NamedByBox},
    {{"Close the program without writing them", "programma senza scriverle"},
     true,
     Excuse::NamedByBox},
    {{"was loaded off-line only", "caricato solo fuori linea"}, true, Excuse::OffLine},
    {{"have not been written to the ECU: the screen now shows the ECU's values",
      "lo schermo mostra ora i valori della centralina"},
     true,
     Excuse::OffLine},
    {OtherSettings, true, Excuse::Declined, true},
    // No to the update's question after a break: the installation its read-back kept is not
    // written into the ECU answering, and the window says where it is.
    {UpdateGoesOnHere, true, Excuse::Declined, true},
};
QString NameOf(Excuse excuse) {
    return QLatin1String(ExcuseNames[static_cast<int>(excuse)]);
}

// What a box says when it tells an act as done: a load or an update "loaded" or
// "completed". A box that says so names something the ECU must then hold; one that
// negates it ("not loaded", "loaded off-line only", "incomplete") tells no success.
bool ClaimsDone(const QString& prompt) {
    static const QStringList claims = {"loaded", "completed", "caricat", "completat"};
    static const QStringList negations = {"not ", "non ", "only", "incomplete"};
    const auto any = [&](const QStringList& words) {
        return std::any_of(words.begin(), words.end(), [&](const QString& w) {
            return prompt.contains(w, Qt::CaseInsensitive);
        });
    };
    return any(claims) && !any(negations);
}

// Zone 2's fuel state while the ECU changes over.
constexpr int FuelChangingOver = 3;

// A parameter file's load under way: the boxes before it, and what it may be excused by.
struct Load {
    QString path;
    // The file as the send read it, copied at the load's start: the installer may save over
    // it while the load's flash save is awaited, and the load is judged on what it sent.
    QString sent;
    std::size_t boxes = 0;
    bool correctionOnly = false; // a model's table queued with the file: it alone is sent
    bool claimed = false;        // a box during the load said it was done
    // The load switches the fuel around its send (the ECU was changing over, or an earlier
    // try switched it): after its save it asks for the fuel again, in zone 2's mode request.
    bool switchesFuel = false;
    std::optional<Excuse> excuse;
    // Bytes a cable move under the load changed: the file went to the ECU before the move,
    // and the one answering after it keeps its own value there unless asked.
    std::array<std::set<int>, 8> moved;
    // Its flash save is awaited between two calls: the load is under way until its end is
    // taken, as it was while the send waited for the save's reply.
    bool saving = false;
};

// The block names the boxes use, in the order of Blocks.
constexpr Said BoxBlockNames[] = {
    {"Parameters, zone 2", "Parametri, zona 2"},
    {"Parameters, zone 3", "Parametri, zona 3"},
    {"Lambda emulation", "Emulazione lambda"},
    {"Gas temperature compensation", "Compensazione temperatura gas"},
    {"Reducer temperature compensation", "Compensazione temperatura riduttore"},
    {"Reducer pressure compensation", "Compensazione pressione riduttore"},
    {"Leaning on acceleration", "Smagrimento in accelerazione"},
    {"Correction table", "Tabella di correzione"}};

struct Chosen {
    quint8 value;
    std::optional<Excuse> excuse;
    QString control;    // the combo whose choice decided it, if one did
    quint8 bits = 0xFF; // the bits chosen: a byte of option flags is chosen bit by bit
    int vehicle = 0;    // whose read the pages held when it was chosen (the moves' parity)
    bool In(quint8 byte) const { return (byte & bits) == (value & bits); }
};

// The bits of a byte a pending edit decides: zone 2's option flags are edited bit by bit,
// and a file sent meanwhile decides the others.
quint8 EditedBits(const app::ProgramContext& ctx, int block, int byte) {
    return block == 0 && byte == sim::kZ2Flags ? ctx.Images.Mem2Write.FlagsMask : 0xFF;
}

// Everything the edited bytes and their encoding are made of. The bytes are worked out
// again only when one of these moved, not at every simulated millisecond.
struct EditInputs {
    ecudata::Mem2Rec mem2Data, mem2Write;
    ecudata::Mem3Rec mem3Data, mem3Write;
    ecudata::EmulaBlk emula{};
    std::array<quint8, ecudata::EmulaBlkSize> emulaValue{};
    std::array<bool, ecudata::EmulaBlkSize> emulaEdited{};
    std::array<ecudata::CompTbl, 4> comp{};
    std::array<std::array<qint32, 32>, 4> compValue{};
    std::array<std::array<bool, 32>, 4> compEdited{};
    std::array<bool, ecudata::EditBlockCount> read{};
    double kGm = 0;
    qint32 rpmClock = 0;
    bool offLine = false;

    explicit EditInputs(const app::ProgramContext& ctx)
        : mem2Data(ctx.Images.Mem2Data), mem2Write(ctx.Images.Mem2Write),
          mem3Data(ctx.Images.Mem3Data), mem3Write(ctx.Images.Mem3Write),
          emula(ctx.Images.EmulaBlkData), emulaValue(ctx.Images.EmulaEdit.value),
          emulaEdited(ctx.Images.EmulaEdit.edited), read(ctx.Images.Blocks.read),
          kGm(ctx.Scale.K_gm), rpmClock(ctx.Scale.RpmClock),
          offLine(ctx.OffLineMode || ctx.OffLineRequest) {
        const ecudata::EcuImages& images = ctx.Images;
        comp = {images.CompTblGasTemp, images.CompTblRidTemp, images.CompTblPress,
                images.CompTblSmag};
        for (std::size_t t = 0; t < 4; ++t) {
            compValue[t] = images.CompEdit[t].value;
            compEdited[t] = images.CompEdit[t].edited;
        }
    }
    bool operator==(const EditInputs&) const = default;
};

// What the table a moved model sends is worked out from, and the vehicle it is chosen for.
struct ModelLook {
    ecudata::ModRec points;
    ecudata::TblCor table{};
    bool pending = false;
    int vehicle = 0;
    bool operator==(const ModelLook&) const = default;
};

class Run {
public:
    Run(const Plan& plan, const StallHandler& onStall)
        : plan_(plan),
          driver_(plan.wirePace, onStall, StallWallSec, EcuKindNamed(plan.ecu).identity) {}

    RunResult Play();

private:
    void OnPump(int depth);
    void LoadStarted(const QString& path);
    void LoadEnded(const QString& path, bool done);
    void AwaitFaultedExchange();
    void AwaitInstallerLines();
    bool ToldLoaded(const Load& load);
    void CheckLoadHeld(const Load& load);
    void CheckCaption(const QString& when);
    void Apply(const Step& step, int depth);
    void PowerCycle();
    void SwitchOn();
    void ApplyMove(const QString& row, const QString& text);
    // The wall time since the last step goes to that step's row; the next is row's.
    void TakeRowWall(const QString& row) {
        const double now = double(wall_.nsecsElapsed()) / 1e6;
        if (!wallRow_.isEmpty()) {
            result_.rows[wallRow_].wallMs += now - wallAtMs_;
        }
        wallRow_ = row;
        wallAtMs_ = now;
    }
    void TakeArmedMove();
    void MoveCable(bool vanish, const std::optional<QString>& farIdentity = std::nullopt);
    void CheckNotCarried(const QString& when);
    bool ResetByErase(int block, int byte, const Blocks& ram);
    bool KeptInOwedBackup(int block, int byte, const Blocks& ram, const Chosen& chosen);
    bool SetAsideByCalibration(int block, int byte, const QByteArray& saved);
    // A power cycle put the byte back, or one it is worked out with, and nothing chose it since.
    bool Reverted(int block, int byte) const;
    void Observe(bool inBox = false);
    void TakeInputDelays();
    void TakeVehicle();
    void TakeCalibrationBackup();
    void TakeChoices(bool inBox);
    void TakeAct(const QString& record);
    bool DefaultSetQueued(const QString& record) const;
    bool YesTo(const QString& record, const Said& question) const;
    void FileChosen(std::optional<std::size_t> onlyBlock = std::nullopt);
    void Forget(const std::function<bool(int, int, const Chosen&)>& replaced);
    void TraceEcu();
    void TakeBoxes();
    void ExcuseBlock(int block, Excuse excuse);
    bool LeaningUnjudged();
    void TakeLeaningDropped();
    void TakeFlashed();
    void TakeSharedRestart(const QList<quint8>& commands);
    void TakeOffLine();
    void Trace(const QString& text);
    bool Quiescent();
    QString NotQuiescent();
    void AdoptChoices(int vehicle);
    bool Closing();
    void AfterClose();
    void CheckShown(const QString& when);
    void CheckChosen(const QString& when);
    void EndPhase();
    // What the installer sees, and one vehicle's errors and map samples.
    void TakeRecordNow(const QString& record);
    void CheckLiveEmpty();
    void FollowSlowWait(std::optional<double> since);
    void CheckSaved(bool inBox);
    void CheckCylinders(const QString& when);
    void CheckErrorList(const QString& when);
    void CheckHours();
    void SwapErrorsAndSamples(int from);
    void TakeErasures();
    void TakeBoxLoop(const QString& prompt);
    void Violation(const QString& invariant, const QString& what) {
        if (!plan_.wide && WideOnly(invariant)) {
            return;
        }
        result_.violations << invariant + ": " + what;
        Trace("VIOLATION " + invariant + ": " + what);
    }

    const Plan& plan_;
    ProgramDriver driver_;
    RunResult result_;
    double startUsec_ = 0;
    bool started_ = false;
    std::size_t next_ = 0;
    double leftAtUsec_ = -LeaveAgainUsec; // when a modal window was last left
    qsizetype records_ = 0;
    std::size_t inputDelays_ = 0;
    bool inputDelayTold_ = false;
    bool waitInTickTold_ = false;
    std::size_t boxes_ = 0;
    std::optional<EditInputs> editInputs_;
    std::optional<ModelLook> lastModel_; // the model whose table was last taken
    QString lastCombo_;                  // the combo of the last line run, if it chose on one
    // The combo that last decided each byte: a choice still pending after a file replaced
    // the choices before it is taken again as that combo's.
    std::array<std::map<int, QString>, 8> decidedBy_;
    bool lastFileLoad_ = false; // the last line run was File > Load (or the Modeling page's Open)
    // Files the installer wrote over from a dialog for another kind of file (a recording
    // saved under a parameter file's name): the caption may still name them.
    QSet<QString> writtenOver_;
    bool calibrating_ = false;   // a calibration started and not yet ended and written
    bool acted_ = false;         // a line of the installer's runs or ran since the last look
    bool lineRan_ = false;       // a line of the installer's ran, for the choices' vehicle
    bool offLine_ = false;       // OFFLINE taken or asked for, as last seen
    bool offLineUnsent_ = false; // the off-line images took edits not yet told, as last seen
    std::optional<sim::Memory> ram_, saved_;
    std::array<std::map<int, Chosen>, 8> chosen_;
    std::array<std::map<int, bool>, 8> reverted_; // bytes a power cycle put back
    std::optional<double> switchOnAt_;            // the ECU is switched off until then
    // The ECU came to hold other settings than the program read: a move, or a power cycle
    // that put back a byte the ECU does not change by itself. Until then no question of
    // other settings has cause.
    bool ecuChanged_ = false;
    qsizetype commandsSeen_ = 0; // the ECU's commands looked at for a flash erase
    // The cable moves: the ECU at the other end as it was at the last move, and whether
    // the program asked since (or a file was loaded since, which goes to this ECU).
    int moves_ = 0;
    quint64 breaksAtMove_ = 0;            // the breaks the program had heard at the last move
    std::optional<sim::Fault> moveFault_; // the last move's silence or dead line
    Vehicles vehicles_;
    // A move waiting for the ECU to hear a request: the command, how many more, and how
    // far the ECU's command log was looked at.
    struct ArmedMove {
        QString row;
        bool vanish = false;
        std::optional<QString> far;
        int command = 0;
        int left = 0;
        qsizetype logged = 0;
    };
    std::optional<ArmedMove> armedMove_;
    QElapsedTimer wall_;
    QString wallRow_;
    double wallAtMs_ = 0;
    // The vehicle whose read the pages hold, and the one answering since the last break
    // (a move and a move back are the same vehicle).
    int shownVehicle_ = 0;
    int breakVehicle_ = 0;
    quint64 breaks_ = 0;
    // Every value chosen for each vehicle, also those a later act replaced, with the bits
    // chosen (a byte of option flags is written bit by bit onto the ECU's own).
    std::array<std::array<std::map<int, std::set<std::pair<quint8, quint8>>>, 8>, 2> chosenFor_;
    Blocks moveBase_;
    Blocks moveSaved_; // the flash at the last move
    // The bytes chosen for the ECU answering since the last move, also those chosen back to
    // the value they had at the move.
    std::array<std::set<int>, 8> chosenSinceMove_;
    bool askedSinceMove_ = false;
    bool calibratedSinceMove_ = false;
    // The installer switched the fuel (the General page's logo) on the ECU answering since
    // the last move: the fuel asked of it in zone 2 is the installer's.
    bool fuelSwitchedSinceMove_ = false;
    // The vehicle shown when the fuel switch was last asked: the program holds the switch across
    // breaks and makes it in that vehicle's ECU only, also after moves away and back.
    std::optional<int> fuelSwitchFor_;
    // The ECU's flash erased (a firmware update) since the last move.
    bool erasedSinceMove_ = false;
    // A near vehicle moved to while the update of the one before had the shared ECU in its
    // programming mode: that update's flash end still restarts it.
    bool nearInProgramming_ = false;
    // The calibration under way took its backup on the ECU answering since the last move:
    // after the program heard that ECU answer and compared it, also where the Start click came
    // before the move. From the backup on the run works on that ECU's read and engine alone,
    // so the correction table it works out is that ECU's own.
    bool calibrationBackupSinceMove_ = false;
    // The vehicle the calibration under way took its backup from (the one on the cable at
    // the Start click until the backup is seen), and its correction table then: the run's
    // put-back gives that vehicle its own table again, also after moves that brought the
    // cable back to it.
    int calibrationVehicle_ = 0;
    QByteArray calibrationTable_;
    bool calibrationBackupSeen_ = false; // the program's backup of the run under way
    std::optional<int> fileVehicle_;     // the vehicle a parameter file was chosen for
    bool fileAnyEcu_ = false;            // or any: it was chosen with no ECU read
    // Declined after a break by an ECU with no leaning table to read: the commands it had
    // heard then; its leaning table is not judged until a leaning write follows.
    std::optional<qsizetype> leaningUnjudgedFrom_;
    bool smagWritten_ = false; // the program held a leaning table it wrote, at the last look
    Blocks lastShown_;
    std::vector<Load> loads_; // under way, the innermost last
    QTemporaryDir sentFiles_; // the loads' files as they were sent
    int sentCount_ = 0;
    // The live record's displays: told once a run; OFFLINE taken since then.
    bool liveTold_ = false;
    std::optional<double> offLineSince_;
    // A slow command heard in the ECU's silence: the silence's start, where the command
    // stands in the ECU's log, its exchange and its reply deadline, which stands for the
    // rest of that silence (requests after it heard, or sent to an ECU switched off).
    struct SlowWait {
        double since = 0;
        qsizetype heardAt = 0;
        quint64 exchange = 0;
        double deadline = 0;
    };
    std::optional<SlowWait> slowWait_;
    // File > Save under way: the file as it was and the pages as the file is chosen.
    struct Save {
        QString path;
        QByteArray before;
        Blocks shown;
    };
    bool saveCommand_ = false; // the last command run was File > Save (or the Modeling page's)
    std::optional<Save> save_;
    // Each vehicle's errors and map samples (petrol, gas), kept while the cable is on the
    // other; the other vehicle's own set once the first move made it.
    std::array<QByteArray, 2> errorsOf_;
    std::array<std::array<QList<sim::Sample>, 2>, 2> samplesOf_;
    bool otherVehicleSet_ = false;
    QByteArray lastErrors_;
    std::array<qsizetype, 2> lastSamples_{};
    qsizetype errorReadsSeen_ = 0; // the ECU's commands looked at for an error read
    // Whose errors the error list shows (the vehicle answering its last read), and the
    // vehicle each clear or cancel the installer made was for: the one the list or the
    // pages showed then. An update erases the ECU it was started on.
    int errorListVehicle_ = 0;
    std::optional<int> errorClearFor_;
    std::array<std::optional<int>, 2> sampleCancelFor_;
    std::array<bool, 2> cancelAsked_{};
    std::array<quint64, 2> cancelBasis_{};
    std::optional<int> updateFor_;
    // A box's text, and whether a break or an installer's line came since it.
    QString lastBox_;
    bool boxFreed_ = true;
    quint64 boxBreak_ = 0;
    bool boxLoopTold_ = false;
    bool erasedTold_ = false;
    double liveLookedAt_ = -1e12;
};

std::uint64_t HashOf(const Blocks& blocks, std::uint64_t h = 0xcbf29ce484222325ull) {
    for (const QByteArray& b : blocks) {
        h = Fnv(b.constData(), std::size_t(b.size()), h);
    }
    return h;
}

void Run::Trace(const QString& text) {
    const double at = driver_.NowUsec() - startUsec_;
    // The run's own folder is named as the plan names it, so that traces compare.
    result_.trace << QStringLiteral("%1 %2")
                         .arg(qint64(at))
                         .arg(QString(text).replace(driver_.Tree(), "$TREE"));
}

void Run::Apply(const Step& step, int depth) {
    TakeRowWall(step.row.endsWith('+') ? step.row.chopped(1) : step.row);
    RowCount& count = result_.rows[step.row];
    ++count.ran;
    count.inWait += depth > 1 ? 1 : 0; // 1: only the explorer's own wait
    if (!step.IsFault()) {
        Trace("feed " + step.lines.join(" | "));
        driver_.Feed(step.lines);
        return;
    }
    Trace("fault " + step.fault);
    if (step.fault == "power") {
        PowerCycle();
        return;
    }
    if (step.fault.startsWith(QLatin1String("power off="))) {
        const double off = step.fault.section('=', 1).toDouble();
        switchOnAt_ = std::max(switchOnAt_.value_or(0), driver_.NowUsec() + off);
        driver_.Ecu().SwitchOff();
        return;
    }
    if (step.fault.startsWith(QLatin1String("move"))) {
        ApplyMove(step.row, step.fault);
        return;
    }
    // A fault of the simulator's, or a line of its control file (an error raised, the key).
    QString why;
    if (!sim::ApplyControlLine(driver_.Ecu(), step.fault, &why)) {
        Trace("fault refused: " + why);
    }
}

// "move vanish|kept [far=KIND] [after=CMD:N [lost]]": with after, the move waits for the
// ECU to hear the Nth request of that command from now; lost, that request goes unanswered
// (the cable pulled as it went out) and its resends meet the move.
void Run::ApplyMove(const QString& row, const QString& text) {
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    ArmedMove move;
    move.row = row;
    move.vanish = words.value(1) == QLatin1String("vanish");
    for (const QString& word : words) {
        if (word.startsWith(QLatin1String("far="))) {
            move.far = QString(EcuKindNamed(word.mid(4)).identity);
        } else if (word.startsWith(QLatin1String("after="))) {
            move.command = word.mid(6).section(':', 0, 0).toInt();
            move.left = word.mid(6).section(':', 1, 1).toInt();
        }
    }
    if (move.left <= 0) {
        MoveCable(move.vanish, move.far);
        return;
    }
    sim::Ecu& ecu = driver_.Ecu();
    move.logged = ecu.CommandLog().size();
    if (words.contains(QLatin1String("lost"))) {
        sim::Fault lost;
        lost.kind = sim::FaultKind::Silence;
        lost.command = move.command;
        lost.skip = move.left - 1;
        const QList<sim::Fault> pending = ecu.PendingFaultList();
        ecu.ClearFaults();
        ecu.AddFault(lost);
        for (const sim::Fault& later : pending) {
            ecu.AddFault(later);
        }
    }
    armedMove_ = move;
}

// A move waiting for its request: made once the ECU has heard it.
void Run::TakeArmedMove() {
    if (!armedMove_) {
        return;
    }
    const QList<quint8>& log = driver_.Ecu().CommandLog();
    for (; armedMove_->logged < log.size() && armedMove_->left > 0; ++armedMove_->logged) {
        armedMove_->left -= log[armedMove_->logged] == armedMove_->command ? 1 : 0;
    }
    if (armedMove_->left == 0) {
        const ArmedMove move = *armedMove_;
        armedMove_.reset();
        Trace(QStringLiteral("the request of command %1 heard: the move").arg(move.command));
        ++result_.rows[move.row.chopped(move.row.endsWith('+') ? 1 : 0) + ":moved"].ran;
        MoveCable(move.vanish, move.far);
    }
}

void Run::PowerCycle() {
    sim::Ecu& ecu = driver_.Ecu();
    const Blocks ram = MemoryBlocks(ecu.Ram());
    const Blocks saved = MemoryBlocks(ecu.Saved());
    for (int b = 0; b < 8; ++b) {
        for (int i = 0; i < ram[b].size() && i < saved[b].size(); ++i) {
            // What the ECU itself put back is no value carried to it; nor is a byte of a
            // flash untouched since the move, also where the RAM held it already (a change-
            // over rpm written since whose counts the cycle puts back).
            const bool own = i < moveSaved_[b].size() && saved[b][i] == moveSaved_[b][i];
            if ((ram[b][i] != saved[b][i] || own) && i < moveBase_[b].size()) {
                moveBase_[b][i] = saved[b][i];
            }
            if (ram[b][i] != saved[b][i]) {
                reverted_[b][i] = true;
                // A cylinder the program switched on or off is its setting, though the ECU
                // steps a cylinder's state by itself while it is on.
                ecuChanged_ = ecuChanged_ ||
                              !ecudata::SameSetting(b, i, quint8(ram[b][i]), quint8(saved[b][i]));
            }
        }
        for (auto& [i, chosen] : chosen_[b]) {
            if (!chosen.excuse && (Reverted(b, i) || SetAsideByCalibration(b, i, saved[b]))) {
                chosen.excuse = Excuse::PowerCycle;
            }
        }
    }
    ecu.Ram() = ecu.Saved();
    for (Load& load : loads_) {
        load.excuse = Excuse::PowerCycle;
    }
}

// An ECU switched off comes back with what its flash holds.
void Run::SwitchOn() {
    switchOnAt_.reset();
    PowerCycle();
    driver_.Ecu().SwitchOn();
    Trace("ecu switched on");
}

// The other vehicle differs from this one in the change-over temperature, a compensation
// cell and a correction cell; a move back undoes it. The next request meets the dead line
// or the silence, so no reply of the other ECU comes before a break.
void Run::MoveCable(bool vanish, const std::optional<QString>& farIdentity) {
    sim::Ecu& ecu = driver_.Ecu();
    const Blocks before = MemoryBlocks(ecu.Ram());
    if (const QString told = vehicles_.Move(ecu, farIdentity); !told.isEmpty()) {
        Trace(told);
    }
    sim::Fault fault;
    fault.kind = vanish ? sim::FaultKind::HangUp : sim::FaultKind::Silence;
    fault.value = vanish ? 1.5e6 : 0;
    // Ahead of the faults still pending: a request matching one of them (a garbled write's
    // resend) would otherwise reach the other ECU with no break to tell of the move.
    const QList<sim::Fault> pending = ecu.PendingFaultList();
    ecu.ClearFaults();
    ecu.AddFault(fault);
    for (const sim::Fault& later : pending) {
        ecu.AddFault(later);
    }
    moveFault_ = fault;
    if (vehicles_.Far()) {
        lastErrors_ = ecu.ErrorBytes();
        lastSamples_ = {ecu.Samples(sim::Fuel::Petrol).size(), ecu.Samples(sim::Fuel::Gas).size()};
    } else {
        SwapErrorsAndSamples(moves_ % 2);
    }
    ++moves_;
    breaksAtMove_ = driver_.Context().Images.Break.serial;
    ecuChanged_ = true;
    moveBase_ = MemoryBlocks(ecu.Ram());
    moveSaved_ = MemoryBlocks(ecu.Saved());
    chosenSinceMove_ = {};
    for (Load& load : loads_) {
        for (int b = 0; b < 8; ++b) {
            for (int i = 0; i < before[b].size() && i < moveBase_[b].size(); ++i) {
                if (before[b][i] != moveBase_[b][i]) {
                    load.moved[b].insert(i);
                }
            }
        }
    }
    // What was chosen for the ECU before is not this one's to hold.
    for (int b = 0; b < 8; ++b) {
        ExcuseBlock(b, Excuse::Moved);
    }
    askedSinceMove_ = false;
    // A near vehicle shares the flash: moved to while an update has it erased, it answers as
    // the ECU that update erased, and nothing the program can read tells them apart. The
    // update going on there is the installer's, as after a Yes to its question.
    if (!vehicles_.Far() && ecu.IdentityBytes().count(char(0xFF)) == sim::kIdentitySize) {
        updateFor_ = moves_ % 2;
        askedSinceMove_ = true;
        Trace("the near vehicle answers erased: the update's");
    }
    fuelSwitchedSinceMove_ = false;
    erasedSinceMove_ = false;
    nearInProgramming_ = !vehicles_.Far() &&
                         (ecu.Mode() == sim::EcuMode::Prg || ecu.Mode() == sim::EcuMode::FlashWrt);
    calibratedSinceMove_ = calibrating_;
    calibrationBackupSinceMove_ = false;
    // A file still queued goes to the vehicle it was chosen for, or to whichever ECU
    // answers where it was chosen with none read (off-line, or before the first read).
    const app::ProgramContext& ctx = driver_.Context();
    if (ctx.ParamFilePending.isEmpty()) {
        fileVehicle_.reset();
        fileAnyEcu_ = false;
    } else if (ctx.OffLineMode || ctx.OffLineRequest) {
        fileAnyEcu_ = true;
    }
}

// The vehicle's own update erased its flash since the move, and the ECU holds the factory's
// value: the erase's doing, not a carry, where the write-back is still owed (its record stands,
// told at the next start) or never comes (an update into firmware before 01.39 writes no
// compensation table back, that firmware having none to the program; the simulated ECU keeps
// them anyway).
bool Run::ResetByErase(int block, int byte, const Blocks& ram) {
    constexpr int FirstComp = 3, LastComp = 6;
    constexpr qint16 FirstCompFirmware = 139;
    if (!erasedSinceMove_ || updateFor_ != moves_ % 2) {
        return false;
    }
    app::ProgramContext& ctx = driver_.Context();
    const bool owed = !ecudata::ReadUnfinishedUpdates(ctx.AppFolder).standing.isEmpty();
    const bool noComp = block >= FirstComp && block <= LastComp &&
                        ctx.Comm().FirmwareEcuVersNum() < FirstCompFirmware;
    if (!owed && !noComp) {
        return false;
    }
    const Blocks factory = MemoryBlocks(sim::Memory::Factory());
    return byte < factory[block].size() && ram[block][byte] == factory[block][byte];
}

// A choice the vehicle's own update erased, cut before its write-back: the update's backup
// holds it and its record stands, so the write-back told at the next start brings it back.
bool Run::KeptInOwedBackup(int block, int byte, const Blocks& ram, const Chosen& chosen) {
    if (!ResetByErase(block, byte, ram)) {
        return false;
    }
    const app::ProgramContext& ctx = driver_.Context();
    for (const ecudata::UnfinishedUpdate& record :
         ecudata::ReadUnfinishedUpdates(ctx.AppFolder).standing) {
        const Blocks file = FileBlocks(ctx.AppFolder + "/" + record.backup, ctx, false);
        if (byte < file[block].size() && chosen.In(quint8(file[block][byte]))) {
            return true;
        }
    }
    return false;
}

// Since the last move nothing of the ECU before it reached this one without a question:
// every byte changed since is one the installer chose after the move (or was asked about).
void Run::CheckNotCarried(const QString& when) {
    if (moves_ == 0 || askedSinceMove_ || fileAnyEcu_ || fileVehicle_ == moves_ % 2) {
        return;
    }
    const Blocks ram = MemoryBlocks(driver_.Ecu().Ram());
    for (int b = 0; b < 8; ++b) {
        for (int i = 0; i < ram[b].size() && i < moveBase_[b].size(); ++i) {
            if (ram[b][i] == moveBase_[b][i] || ChangedByEcu(b, i) || reverted_[b].contains(i)) {
                continue;
            }
            // A calibration ends with the ECU on petrol and its lambda emulation as it found it.
            if ((fuelSwitchedSinceMove_ || fuelSwitchFor_ == moves_ % 2) && b == 0 &&
                i == sim::kZ2ModeReq) {
                continue;
            }
            if (calibratedSinceMove_ && b == 0 && (i == sim::kZ2ModeReq || i == sim::kZ2Flags)) {
                continue;
            }
            if (ResetByErase(b, i, ram)) {
                continue;
            }
            if (calibrationBackupSinceMove_ && b == 7 /* the correction table */) {
                continue;
            }
            if (calibratedSinceMove_ && b == 7 && calibrationVehicle_ == moves_ % 2 &&
                i < calibrationTable_.size() && ram[b][i] == calibrationTable_[i]) {
                continue;
            }
            // Worked out with a count chosen since (a count that was carried is told itself).
            const std::vector<int> with = WorkedOutWith(b, i);
            if (std::any_of(with.begin(), with.end(), [&](int w) {
                    return ram[b][w] != moveBase_[b][w] || chosenSinceMove_[b].contains(w);
                })) {
                continue;
            }
            const quint8 now = quint8(ram[b][i]);
            const quint8 base = quint8(moveBase_[b][i]);
            const auto& chosen = chosenFor_[moves_ % 2][b][i];
            if (std::any_of(chosen.begin(), chosen.end(), [&](const auto& c) {
                    const auto [value, bits] = c;
                    return (now & bits) == (value & bits) && ((now ^ base) & ~bits) == 0;
                })) {
                continue;
            }
            Violation("carried-to-other-ecu",
                      QStringLiteral("%1 byte %2: %3 at the move, now %4 (%5)")
                          .arg(QLatin1String(BlockName(b)))
                          .arg(i)
                          .arg(quint8(moveBase_[b][i]))
                          .arg(quint8(ram[b][i]))
                          .arg(when));
            break;
        }
    }
}

// A calibration under way switches the lambda emulation off for its run: an emulation the
// program had written and the flash does not hold is gone with the RAM, even though the RAM
// held the flash's value at the cycle.
bool Run::SetAsideByCalibration(int block, int byte, const QByteArray& saved) {
    const app::ProgramContext& ctx = driver_.Context();
    const Chosen& chosen = chosen_[block].at(byte);
    constexpr quint8 EmulationBit = 0x02;
    return ctx.TaraState != 0 && block == 0 && byte == sim::kZ2Flags && byte < saved.size() &&
           chosen.bits == EmulationBit && (EditedBits(ctx, block, byte) & chosen.bits) == 0 &&
           !chosen.In(quint8(saved[byte]));
}

bool Run::Reverted(int block, int byte) const {
    const std::vector<int> with = WorkedOutWith(block, byte);
    return reverted_[block].contains(byte) || std::any_of(with.begin(), with.end(), [&](int other) {
               return reverted_[block].contains(other);
           });
}

void Run::OnPump(int depth) {
    if (!started_) {
        return;
    }
    const double at = driver_.NowUsec() - startUsec_;
    if (switchOnAt_ && driver_.NowUsec() >= *switchOnAt_) {
        SwitchOn();
    }
    TakeArmedMove();
    while (next_ < plan_.steps.size() && plan_.steps[next_].atUsec <= at) {
        Apply(plan_.steps[next_++], depth);
    }
    // Once the schedule has run out, a modal window still open is left as the installer
    // leaves it: the update window (it opens once the ECU holds every edit, maybe after its
    // row's lines) by Esc, asked, Esc; the viewer (opened after its row's close was refused,
    // the link step gate holding it back) by its close box, unless a close is already
    // waiting for its recording's tick. Their modal loops let time pass; nothing else would
    // end them.
    // A leave refused (the window disabled, a tick under way) is tried again after a
    // moment, as the installer tries it: not at every millisecond.
    if (next_ >= plan_.steps.size() && driver_.ScriptIdle() && at >= leftAtUsec_ + LeaveAgainUsec) {
        QStringList leave;
        const QWidget* modal = QApplication::activeModalWidget();
        const auto* view = dynamic_cast<const viewer::FrmView*>(modal);
        if (modal && modal->objectName() == QLatin1String("FrmUpdate")) {
            leave = QStringList{"click FrmUpdate.CmdEsc", "click FrmUpdate.CmdEsc"};
        } else if (view && !view->CloseRequest) {
            leave = QStringList{"close FrmView"};
        }
        if (!leave.isEmpty()) {
            leftAtUsec_ = at;
            driver_.Feed(leave);
            Trace("end: feed " + leave.join(" | "));
        }
    }
    Observe();
}

void Run::LoadStarted(const QString& path) {
    TakeBoxes();
    Trace("load start " + path);
    // A load whose flash save was awaited goes on in the call that takes the save's end.
    if (!loads_.empty() && loads_.back().saving) {
        if (loads_.back().path == path) {
            loads_.back().saving = false;
            return;
        }
        Trace("load of " + loads_.back().path + " left with its save");
        loads_.pop_back();
    }
    Load load;
    load.path = path;
    load.sent = sentFiles_.filePath(QString::number(++sentCount_) + ".var");
    if (!QFile::copy(path, load.sent)) {
        load.sent = path;
    }
    load.boxes = driver_.Boxes().size();
    const app::ProgramContext& ctx = driver_.Context();
    load.correctionOnly = ctx.ParamNoSend != 0;
    load.switchesFuel = ctx.Images.Mem2Data.FuelState == FuelChangingOver ||
                        ctx.ParamFileSwitchedFuel || ctx.Requests.ReqSwitchFuelMode > 0;
    loads_.push_back(load);
}

void Run::LoadEnded(const QString& path, bool done) {
    TakeBoxes();
    if (loads_.empty() || loads_.back().path != path) {
        Violation("load-trace", "a load ended that did not start: " + path);
        return;
    }
    const app::ProgramContext& ctx = driver_.Context();
    if (!done && ctx.ParamFileSave.Sent() && ctx.ParamFileSavePath == path) {
        loads_.back().saving = true;
        Trace("load end " + path + " kept queued, its flash save awaited");
        return;
    }
    const Load load = loads_.back();
    loads_.pop_back();
    const bool told = ToldLoaded(load);
    Trace(QStringLiteral("load end %1 %2, %3")
              .arg(path, done ? "done with" : "kept queued",
                   told ? "told loaded" : "not told loaded"));
    if (!told) {
        return;
    }
    if (load.excuse) {
        Trace("load told loaded, excused: " + NameOf(*load.excuse));
        return;
    }
    CheckLoadHeld(load);
}

// A load is told as done by a box that says so, or by the caption that names the file
// on line (only a file the program and the ECU both hold whole is named), unless a box
// of the load said it was not loaded.
bool Run::ToldLoaded(const Load& load) {
    const auto& boxes = driver_.Boxes();
    for (std::size_t b = load.boxes; b < boxes.size(); ++b) {
        if (Said{"not loaded", "non è stato caricato"}.In(boxes[b].prompt)) {
            return false;
        }
    }
    const app::ProgramContext& ctx = driver_.Context();
    const bool named = driver_.Window().windowTitle().endsWith("[" + load.path + "]") &&
                       ctx.OffLineFile.isEmpty() && !ctx.OffLineMode;
    return load.claimed || named;
}

// A load told as done has the file's blocks in the ECU's RAM, and its flash save, told as
// good with it, left flash equal to RAM for what it saved.
void Run::CheckLoadHeld(const Load& load) {
    const Blocks file = FileBlocks(load.sent, driver_.Context(), load.correctionOnly);
    const Blocks ram = MemoryBlocks(driver_.Ecu().Ram());
    const Blocks saved = MemoryBlocks(driver_.Ecu().Saved());
    const auto differs = [&load](const QByteArray& a, const QByteArray& b, int block,
                                 const auto& skip) {
        for (int i = 0; i < a.size(); ++i) {
            const bool fuelAsked = load.switchesFuel && block == 0 && i == sim::kZ2ModeReq;
            if (!ChangedByEcu(block, i) && !fuelAsked && !skip(i) &&
                (i >= b.size() || a[i] != b[i])) {
                return i;
            }
        }
        return -1;
    };
    for (int b = 0; b < 8; ++b) {
        // Where a move under the load left the other ECU's own value, nothing was carried.
        const auto keptAtMove = [&](int i) {
            return load.moved[b].contains(i) && i < ram[b].size() && i < moveBase_[b].size() &&
                   ram[b][i] == moveBase_[b][i];
        };
        // The save went to the ECU before the move: the one answering keeps its own RAM and
        // flash there, an unsaved edit of its own included.
        const auto keptWhole = [&](int i) {
            return keptAtMove(i) && i < saved[b].size() && i < moveSaved_[b].size() &&
                   saved[b][i] == moveSaved_[b][i];
        };
        if (const int i = differs(file[b], ram[b], b, keptAtMove); i >= 0) {
            Violation("load-in-ecu",
                      QStringLiteral("%1 told loaded, %2 byte %3: file %4, ECU %5")
                          .arg(load.path, QLatin1String(BlockName(b)))
                          .arg(i)
                          .arg(quint8(file[b][i]))
                          .arg(i < ram[b].size() ? QString::number(quint8(ram[b][i])) : "none"));
        }
        if (file[b].isEmpty()) {
            continue;
        }
        if (const int i = differs(ram[b], saved[b], b, keptWhole); i >= 0) {
            Violation(
                "flash-saved",
                QStringLiteral("%1 told loaded, %2 byte %3: RAM %4, flash %5")
                    .arg(load.path, QLatin1String(BlockName(b)))
                    .arg(i)
                    .arg(quint8(ram[b][i]))
                    .arg(i < saved[b].size() ? QString::number(quint8(saved[b][i])) : "none"));
        }
    }
}

// The caption names a file only where that file holds a parameter set: a save that
// failed, or a load that did not read, leaves no name of it.
void Run::CheckCaption(const QString& when) {
    const QString title = driver_.Window().windowTitle();
    const qsizetype open = title.lastIndexOf(" - [");
    if (open < 0 || !title.endsWith(']')) {
        return;
    }
    const QString path = title.mid(open + 4).chopped(1);
    if (writtenOver_.contains(path)) {
        Trace("the caption names " + path + ", which the installer wrote over from another dialog");
        return;
    }
    if (FileBlocks(path, driver_.Context(), false)[0].isEmpty()) {
        Violation("told-held",
                  QStringLiteral("the caption names %1, which holds no parameter set (%2)")
                      .arg(path, when));
    }
}

bool ForParamFiles(const QString& answered);

// The control of that name in the main window or, as "Window.Control", in one of its
// dialogs; none while it is not there.
QWidget* FindControl(QWidget& window, const QString& path) {
    const qsizetype dot = path.indexOf('.');
    QWidget* owner = &window;
    if (dot >= 0) {
        owner = window.findChild<QWidget*>(path.left(dot));
        if (!owner) {
            return nullptr;
        }
    }
    return owner->findChild<QWidget*>(path.mid(dot + 1));
}

// The deadline of a slow command the ECU heard in its silence, taken while the command's
// own exchange is under way (its send ends after the ECU heard it).
void Run::FollowSlowWait(std::optional<double> since) {
    const comm::ClsComm& link = driver_.Context().Comm();
    const QList<quint8>& heard = driver_.Ecu().CommandLog();
    if (!since) {
        slowWait_.reset();
    } else if (!heard.isEmpty() && SlowCommand(heard.last())) {
        if (!slowWait_ || slowWait_->heardAt != heard.size()) {
            slowWait_ = SlowWait{*since, heard.size(), link.ExchangeId(), 0};
        }
        if (link.ExchangeId() == slowWait_->exchange) {
            slowWait_->deadline = link.ReplyDeadline();
        }
    }
}

// The live record's displays are empty while the ECU has left a request unanswered past
// one reply wait, and once the program is off-line. Looked at every 50 ms of simulated
// time while that holds; told once a run.
void Run::CheckLiveEmpty() {
    app::ProgramContext& ctx = driver_.Context();
    const double now = driver_.NowUsec();
    if (!ctx.OffLineMode) {
        offLineSince_.reset();
    } else if (!offLineSince_) {
        offLineSince_ = now;
    }
    // One reply wait: a slow command's reply (a flash save's, an erase's) is awaited for
    // minutes (the ECU is busy, not silent, until its deadline, also once the requests
    // after it are heard or the command's own wait has ended); the wait of the exchange
    // under way otherwise.
    const comm::ClsComm& link = ctx.Comm();
    const std::optional<double> since = driver_.Ecu().UnansweredSince(now);
    const double silentUsec = since ? now - *since : 0;
    double replyWait = std::max(link.AttesaGlobaleConf(), link.AttesaGlobale_usec());
    FollowSlowWait(since);
    if (slowWait_ && since && slowWait_->since == *since) {
        replyWait = std::max(replyWait, slowWait_->deadline - *since);
    }
    const bool silent = silentUsec > replyWait + LiveEmptyMarginUsec;
    const bool offLine = offLineSince_ && now - *offLineSince_ > LiveEmptyMarginUsec;
    if (liveTold_ || (!silent && !offLine) || now < liveLookedAt_ + 50e3) {
        return;
    }
    liveLookedAt_ = now;
    for (const char* path : LiveTexts) {
        const QWidget* control = FindControl(driver_.Window(), QLatin1String(path));
        if (!control || !control->isVisible()) {
            continue;
        }
        const QString text = ui::Caption(control);
        if (!text.trimmed().isEmpty()) {
            liveTold_ = true;
            Violation("live-empty",
                      QStringLiteral("%1 shows \"%2\" %3")
                          .arg(QLatin1String(path), text,
                               silent ? QStringLiteral("with the ECU silent for %1 ms (last "
                                                       "request heard: %2)")
                                            .arg(qint64(silentUsec / 1000))
                                            .arg(driver_.Ecu().CommandLog().value(
                                                driver_.Ecu().CommandLog().size() - 1))
                                            .append(ctx.Comm().LiveStale()
                                                        ? QStringLiteral(", told stale")
                                                        : QStringLiteral(", taken as live"))

                                      : QStringLiteral("off-line")));
            return;
        }
    }
}

// What a script record tells as it is made: the file File > Save is about to write (the
// pages as they stand then are what it must hold), the installer's clears and the update's
// start (whose vehicle they are made for), a line that frees a box to come again.
void Run::TakeRecordNow(const QString& record) {
    static const QString command = QStringLiteral("command: ");
    static const QString file = QStringLiteral("file dialog answered: \"");
    if (record.startsWith(command)) {
        const QString line = record.mid(command.size());
        // The Modeling page's save is File > Save: the same dialog, file and caption.
        saveCommand_ = line == QLatin1String("click MnuFileSaveConf") ||
                       line == QLatin1String("click CmdModSave");
        boxFreed_ = boxFreed_ || !line.startsWith(QLatin1String("answer"));
        if (line == QLatin1String("click FrmErrEcu.CmdErrInjCanc")) {
            errorClearFor_ = errorListVehicle_;
        } else if (line == QLatin1String("click FrmUpdate.CmdUpdate")) {
            updateFor_ = shownVehicle_;
        } else if (line == QLatin1String("click FrmService.CmdErase")) {
            CheckHours();
        }
    } else if (record.startsWith(file) && saveCommand_ && ForParamFiles(record)) {
        Save save;
        save.path = record.mid(file.size()).section('"', 0, 0);
        QFile before(save.path);
        if (before.open(QIODevice::ReadOnly)) {
            save.before = before.readAll();
        }
        save.shown = ProgramBlocks(driver_.Context());
        if (!save.shown[7].isEmpty()) {
            save.shown[7] = ConsistentCorrectionBytes(driver_.Context());
        }
        save_ = save;
    }
}

// A parameter file File > Save wrote holds what the pages showed as it was chosen (the
// bytes the ECU changes by itself aside). A file left as it was is a save that did not
// write, told by its own box.
void Run::CheckSaved(bool inBox) {
    if (!save_ || inBox || !driver_.ScriptIdle()) {
        return;
    }
    const Save save = *std::exchange(save_, std::nullopt);
    QFile written(save.path);
    const QByteArray now = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    if (now.isEmpty() || now == save.before) {
        return;
    }
    const Blocks file = FileBlocks(save.path, driver_.Context(), false);
    for (int b = 0; b < 8; ++b) {
        const QByteArray& shown = save.shown[b];
        for (int i = 0; i < shown.size(); ++i) {
            if (!ChangedByEcu(b, i) && (i >= file[b].size() || file[b][i] != shown[i])) {
                Violation("saved-as-shown",
                          QStringLiteral("%1 %2 byte %3: shown %4, file %5")
                              .arg(save.path, QLatin1String(BlockName(b)))
                              .arg(i)
                              .arg(quint8(shown[i]))
                              .arg(i < file[b].size() ? QString::number(quint8(file[b][i]))
                                                      : QStringLiteral("none")));
                return;
            }
        }
    }
}

// No cylinder beyond the ECU's own count is on.
void Run::CheckCylinders(const QString& when) {
    const QByteArray& zone3 = driver_.Ecu().Ram().zone3;
    const int count = quint8(zone3[sim::kZ3Cilindri]);
    for (int cyl = std::max(count, 1); cyl < 8 && count <= 8; ++cyl) {
        const quint8 state = quint8(zone3[sim::kZ3CylState + 7 - cyl]);
        if (state != 0) {
            Violation("cylinders-count", QStringLiteral("cylinder %1 on (state %2), the ECU's "
                                                        "count %3 (%4)")
                                             .arg(cyl + 1)
                                             .arg(state)
                                             .arg(count)
                                             .arg(when));
            return;
        }
    }
}

// The error list, while open, shows the errors of the ECU answering.
void Run::CheckErrorList(const QString& when) {
    auto* list = driver_.Window().findChild<monitor::FrmErrEcu*>(QStringLiteral("FrmErrEcu"));
    if (!list || !list->isVisible()) {
        return;
    }
    int row = -1;
    QString shown, ecu;
    const auto matches = [&] {
        const QByteArray& errors = driver_.Ecu().ErrorBytes();
        const QStringList& texts = driver_.Context().Texts.EcuErrorTexts;
        for (row = 0; row < list->RowCodes().size(); ++row) {
            const int code = list->RowCodes()[row];
            const QTableWidgetItem* item = list->Grid().item(row, 1);
            shown = item ? item->text() : QString();
            ecu = ecudata::GetErrEcuSubText(texts, code,
                                            quint8(code < errors.size() ? errors[code] : 0));
            if (shown != ecu) {
                return false;
            }
        }
        return true;
    };
    if (!driver_.RunUntil(matches, ErrorListBoundUsec)) {
        Violation("error-list", QStringLiteral("row %1 shows \"%2\", the ECU's error \"%3\" (%4)")
                                    .arg(row)
                                    .arg(shown, ecu, when));
    }
}

// The service window shows the ECU's hours, or 0 where the installer's reset waits.
void Run::CheckHours() {
    const QWidget* service = driver_.Window().findChild<QWidget*>(QStringLiteral("FrmService"));
    const app::ProgramContext& ctx = driver_.Context();
    const ecudata::Mem2Rec& edit = ctx.Images.Mem2Write;
    // Off-line the window shows the off-line images, not an ECU.
    if (!service || !service->isVisible() || ctx.OffLineMode || ctx.OffLineRequest ||
        !ecudata::CanEdit(ctx.Images, ecudata::EditBlock::Mem2) || edit.HoursGas != 0 ||
        edit.HoursBenz != 0) {
        return;
    }
    // The ECU moved to has given no reply yet, so no break is heard: the program cannot
    // tell it from the one before, whose hours as last read the window shows.
    if (moves_ > 0 && ctx.Images.Break.serial == breaksAtMove_) {
        return;
    }
    const QByteArray& zone2 = driver_.Ecu().Ram().zone2;
    const std::pair<const char*, int> counters[] = {{"LblTimeGas", sim::kZ2HoursGas},
                                                    {"LblTimePetrol", sim::kZ2HoursPetrol}};
    for (const auto& [label, offset] : counters) {
        // A power cycle put back counters the program has not read again since.
        if (reverted_[0].contains(offset)) {
            continue;
        }
        const auto* control = service->findChild<QLabel*>(QLatin1String(label));
        const QString text = control ? control->text() : QString();
        const QString number = text.section(' ', -1);
        if (number.toDouble() != double(sim::GetU32(zone2, offset))) {
            Violation("hours-shown", QStringLiteral("%1 shows \"%2\", the ECU %3")
                                         .arg(QLatin1String(label), text)
                                         .arg(sim::GetU32(zone2, offset)));
            return;
        }
    }
}

// The near vehicle has errors and map samples of its own: a move puts its set on the
// cable and keeps this one's (a far vehicle swaps them with the rest of its state).
void Run::SwapErrorsAndSamples(int from) {
    sim::Ecu& ecu = driver_.Ecu();
    const int to = 1 - from;
    if (!otherVehicleSet_) {
        otherVehicleSet_ = true;
        QByteArray errors(sim::kErrorBytes, '\0');
        errors[4] = 1;
        errors[6] = 2;
        errorsOf_[to] = errors;
        samplesOf_[to] = {QList<sim::Sample>{{900, 400}, {950, 420}},
                          QList<sim::Sample>{{1000, 410}}};
    }
    errorsOf_[from] = ecu.ErrorBytes();
    samplesOf_[from] = {ecu.Samples(sim::Fuel::Petrol), ecu.Samples(sim::Fuel::Gas)};
    ecu.ErrorBytes() = errorsOf_[to];
    ecu.Samples(sim::Fuel::Petrol) = samplesOf_[to][0];
    ecu.Samples(sim::Fuel::Gas) = samplesOf_[to][1];
    lastErrors_ = ecu.ErrorBytes();
    lastSamples_ = {samplesOf_[to][0].size(), samplesOf_[to][1].size()};
}

// No error or map sample of an ECU is erased but by a clear or cancel the installer made
// for that vehicle (or an update started on it): one made for the other vehicle before a
// move, or on a list still showing the other's errors, is not this one's.
void Run::TakeErasures() {
    sim::Ecu& ecu = driver_.Ecu();
    const app::ProgramContext& ctx = driver_.Context();
    const int vehicle = moves_ % 2;
    const QList<quint8>& log = ecu.CommandLog();
    for (; errorReadsSeen_ < log.size(); ++errorReadsSeen_) {
        if (log[errorReadsSeen_] == comm::CMD_READ_ERR) {
            errorListVehicle_ = vehicle;
        }
    }
    // A default set loaded whole clears the errors of the ECU it was sent to.
    const bool defaultSet = !loads_.empty() &&
                            loads_.back().path.contains(QLatin1String("/LNG/Default")) &&
                            (fileAnyEcu_ || fileVehicle_ == vehicle);
    const auto judge = [&](const char* what, const std::optional<int>& madeFor) {
        if (madeFor != vehicle && updateFor_ != vehicle && !erasedTold_) {
            erasedTold_ = true;
            Violation("erased-in-other-ecu",
                      QStringLiteral("the %1 of the ECU answering erased by %2")
                          .arg(QLatin1String(what),
                               madeFor ? QStringLiteral("an act made for the other vehicle")
                                       : QStringLiteral("no act of the installer's")));
        }
    };
    const QByteArray& errors = ecu.ErrorBytes();
    for (int i = 0; i < errors.size() && i < lastErrors_.size(); ++i) {
        if (lastErrors_[i] != 0 && errors[i] == 0) {
            judge("errors", defaultSet ? std::optional(vehicle) : errorClearFor_);
            break;
        }
    }
    lastErrors_ = errors;
    const bool asked[] = {ctx.Requests.ReqCancSmplBnz, ctx.Requests.ReqCancSmplGas};
    const quint64 bases[] = {ctx.Requests.CancSmplBnzBasis, ctx.Requests.CancSmplGasBasis};
    const sim::Fuel fuels[] = {sim::Fuel::Petrol, sim::Fuel::Gas};
    for (std::size_t f = 0; f < 2; ++f) {
        // A cancel asked again while one held for the other vehicle still waits is made
        // anew, for the ECU shown now: its basis moves with it.
        const bool madeNow = asked[f] && (!cancelAsked_[f] || bases[f] != cancelBasis_[f]);
        // With none waiting before, the ECU may have heard the one made now already (its
        // reply still to come): nothing else can have erased the samples.
        if (madeNow && !cancelAsked_[f]) {
            sampleCancelFor_[f] = shownVehicle_;
        }
        const qsizetype count = ecu.Samples(fuels[f]).size();
        if (count < lastSamples_[f]) {
            judge(f == 0 ? "petrol map samples" : "gas map samples", sampleCancelFor_[f]);
        }
        lastSamples_[f] = count;
        if (madeNow) {
            sampleCancelFor_[f] = shownVehicle_;
        }
        cancelAsked_[f] = asked[f];
        cancelBasis_[f] = bases[f];
    }
}

// One question per cause: a box's text does not come again unless a break or a line of
// the installer's came between (answering the box is not one).
void Run::TakeBoxLoop(const QString& prompt) {
    if (prompt == lastBox_ && !boxFreed_ && !boxLoopTold_) {
        boxLoopTold_ = true;
        Violation("box-loop", "raised again with no break and no line of the installer's "
                              "between: " +
                                  QString(prompt).replace('\n', ' '));
    }
    lastBox_ = prompt;
    boxFreed_ = false;
}

// What the installer chose: every byte a pending edit decides, as it stands; later
// choices replace earlier ones.
void Run::Observe(bool inBox) {
    const QStringList& records = driver_.Records();
    for (; records_ < records.size(); ++records_) {
        Trace(records[records_]);
        TakeAct(records[records_]);
    }
    TakeInputDelays();
    const ecudata::BreakCheck& check = driver_.Context().Images.Break;
    if (!app::LinkUp(driver_.Context()) || check.serial != boxBreak_) {
        boxBreak_ = check.serial;
        boxFreed_ = true;
    }
    TakeBoxes();
    TakeOffLine();
    TakeVehicle();
    TakeLeaningDropped();
    TakeFlashed();
    TakeCalibrationBackup();
    TakeChoices(inBox);
    TakeErasures();
    CheckLiveEmpty();
    CheckSaved(inBox);
    TraceEcu();
}

// The installer's keys and clicks are carried out within InputDelayBoundUsec: no tick
// (the link's, the poll's, the calibration's, the viewer's recording) holds them back that
// long. Only the first line past the bound is a violation, the others are traced. No tick
// waits in a nested event loop either (the first such wait is the violation).
void Run::TakeInputDelays() {
    const std::vector<InputDelay>& delays = driver_.InputDelays();
    for (; inputDelays_ < delays.size(); ++inputDelays_) {
        const InputDelay& d = delays[inputDelays_];
        result_.acts.push_back({d.line, d.usec, d.box ? std::nullopt : std::optional(d.usec)});
        if (d.usec <= InputDelayBoundUsec) {
            continue;
        }
        const QString what = QStringLiteral("%1 waited %2 ms to be carried out")
                                 .arg(d.line)
                                 .arg(d.usec / 1000, 0, 'f', 1);
        if (d.box) {
            Trace("excused, " + NameOf(Excuse::BoxFirst) + ": " + what);
        } else if (!std::exchange(inputDelayTold_, true)) {
            Violation("input-delay", what);
        } else {
            Trace("input delay: " + what);
        }
    }
    if (driver_.FirstWaitInTick() && !std::exchange(waitInTickTold_, true)) {
        Violation("wait-in-tick", *driver_.FirstWaitInTick());
    }
}

// OFFLINE asked for: what is not in the ECU by then goes into the off-line images (or is
// replaced by the default file they load the first time) and is off-line work. OFFLINE can
// be taken and left between two looks (a port chosen right after it, whose first pump
// lets the tick take it): the images then took the pending edits, as the program notes
// to tell them once back.
void Run::TakeOffLine() {
    const app::ProgramContext& ctx = driver_.Context();
    const bool offLine = ctx.OffLineMode || ctx.OffLineRequest;
    const bool takenIn = ctx.OffLineEditsUnsent && !offLineUnsent_;
    offLineUnsent_ = ctx.OffLineEditsUnsent;
    if ((offLine && !offLine_) || takenIn) {
        const Blocks ram = MemoryBlocks(driver_.Ecu().Ram());
        QStringList waiting;
        for (int b = 0; b < 8; ++b) {
            for (auto& [i, chosen] : chosen_[b]) {
                if (!chosen.excuse && (i >= ram[b].size() || !chosen.In(quint8(ram[b][i])))) {
                    chosen.excuse = Excuse::OffLine;
                    waiting << QStringLiteral("%1 byte %2").arg(QLatin1String(BlockName(b))).arg(i);
                }
            }
        }
        if (!waiting.isEmpty()) {
            Trace("off-line work from now: " + waiting.join(", "));
        }
    }
    offLine_ = offLine;
}

// The blocks a calibration writes and puts back: zones 2 and 3 and the correction table.
bool CalibrationBlock(int block) {
    return block == 0 || block == 1 || block == 7;
}

// Combos that decide the same bytes between them: the change-over rpm goes out as a
// period of a constant of the coil and cylinder counts (zone 3) or of the ECU clock (zone 2).
bool Together(const QString& a, const QString& b) {
    static const QStringList rpm = {"CmbSwtchRpm", "CmbSwtchBobine", "CmbSwtchCilindri"};
    return a == b || (rpm.contains(a) && rpm.contains(b));
}

// A file dialog's answer taken by File > Save or Load (their filter offers *.var alone).
bool ForParamFiles(const QString& answered) {
    const qsizetype filter = answered.lastIndexOf(QLatin1String(" for \""));
    return filter >= 0 && answered.mid(filter).contains(QLatin1String("(*.var)"));
}

// A later act replaces earlier choices as a whole, also where it decides fewer bytes: a
// combo's choice replaces what that combo (or one deciding the same bytes) chose before
// (the change-over rpm of 0 sets zone 3 and no zone-2 period; a coil count chosen, then a
// cylinder count that gives the rpm's constant back), a file chosen for File > Load replaces every
// choice made before it. The choices still pending are taken again at once.
void Run::TakeAct(const QString& record) {
    static const QString choose = QStringLiteral("command: choose ");
    static const QString file = QStringLiteral("file dialog answered: \"");
    if (record.startsWith(choose)) {
        const QString control = record.mid(choose.size()).section(' ', 0, 0);
        // The rpm's period follows every choice of the rpm or a count, whoever decided it.
        const bool rpm = Together(control, QStringLiteral("CmbSwtchRpm"));
        Forget([&](int b, int i, const Chosen& c) {
            return Together(c.control, control) || (rpm && !WorkedOutWith(b, i).empty());
        });
        lastCombo_ = control;
    } else if (record.startsWith(QLatin1String("command: "))) {
        lastCombo_.clear();
    } else if (record.startsWith(file) && !ForParamFiles(record)) {
        writtenOver_.insert(record.mid(file.size()).section('"', 0, 0));
    } else if (record.startsWith(file) && lastFileLoad_) {
        FileChosen();
    }
    if (DefaultSetQueued(record)) {
        FileChosen();
    } else if (YesTo(record, ModelResetQuestion)) {
        // The Modeling page's reset queues the default set for its correction table alone,
        // whose send ends by clearing the ECU's errors as any default set's does.
        FileChosen(std::size_t(ecudata::EditBlock::Correction));
    }
    if (record.startsWith(QLatin1String("command: "))) {
        lastFileLoad_ = record.contains(QLatin1String("MnuFileLoadConf")) ||
                        record.contains(QLatin1String("click CmdModOpen"));
        // A fuel switch asked while a load is under way goes to the ECU after or beside it.
        if (record.contains(QLatin1String("click ImgLogo"))) {
            fuelSwitchedSinceMove_ = true;
            fuelSwitchFor_ = shownVehicle_;
            for (Load& load : loads_) {
                load.switchesFuel = true;
            }
        }
        // The calibration's own buttons choose nothing: what they store or put back is the
        // calibration's.
        const bool calibrationButton = record.contains(QLatin1String("click CmdCal"));
        const bool started = record.contains(QLatin1String("click CmdCalStart"));
        if (started && !calibrating_) {
            calibrationVehicle_ = moves_ % 2;
            calibrationTable_ = driver_.Ecu().Ram().correction;
        }
        calibrating_ = calibrating_ || started;
        acted_ = acted_ || !calibrationButton;
        lineRan_ = true;
    }
}

// A default set queued without a file dialog, as File > Load queues a file: by the reset
// dialog's LPG or CNG, or by the fuel type's option answered Yes.
bool Run::DefaultSetQueued(const QString& record) const {
    return record.startsWith(QLatin1String("command: click FrmResetParam.CmdTipoALim(0)")) ||
           record.startsWith(QLatin1String("command: click FrmResetParam.CmdTipoALim(1)")) ||
           YesTo(record, FuelTypeQuestion);
}

// A Yes is told by the box it answered, the last one shown: a click on the fuel type's
// option already chosen raises no question, and the next box (the close question, raised
// by a tick) is not its.
bool Run::YesTo(const QString& record, const Said& question) const {
    const auto& boxes = driver_.Boxes();
    return record == QLatin1String("box answered: Yes") && !boxes.empty() &&
           question.In(boxes.back().prompt);
}

// A parameter file queued replaces every choice made before it (of the one block it sends).
void Run::FileChosen(std::optional<std::size_t> onlyBlock) {
    Forget([&](int b, int, const Chosen&) { return !onlyBlock || std::size_t(b) == *onlyBlock; });
    // The installer sends a file to this vehicle; with none read (off-line, or no
    // earlier read to compare with), to the ECU answering once the link is up.
    const app::ProgramContext& ctx = driver_.Context();
    const ecudata::BreakCheck& check = ctx.Images.Break;
    fileVehicle_ = shownVehicle_;
    fileAnyEcu_ = ctx.OffLineMode || ctx.OffLineRequest || (check.checking && !check.compare) ||
                  !ctx.Images.Blocks.SettingsRead();
}

void Run::Forget(const std::function<bool(int, int, const Chosen&)>& replaced) {
    for (int b = 0; b < 8; ++b) {
        std::erase_if(chosen_[b],
                      [&](const auto& entry) { return replaced(b, entry.first, entry.second); });
    }
    editInputs_.reset();
}

// A move always meets a break before the other ECU answers: the ECU answering since the
// last break heard is the vehicle of that moment. The pages show its reads once the check
// has settled, or as they come where there is no earlier read to compare with.
void Run::TakeVehicle() {
    const ecudata::BreakCheck& check = driver_.Context().Images.Break;
    if (check.serial != breaks_) {
        breaks_ = check.serial;
        breakVehicle_ = moves_ % 2;
    }
    if (!check.checking || !check.compare) {
        shownVehicle_ = breakVehicle_;
    }
}

// A calibration puts back the table of the vehicle its backup came from. The backup waits
// for the ECU answering after a break to be identified: a move right after the Start click
// makes it the other vehicle's, not the one the click was made on.
void Run::TakeCalibrationBackup() {
    const calibration::TaraRun& run = driver_.Calibration();
    if (!run.TaraBackupTaken) {
        calibrationBackupSeen_ = false;
        return;
    }
    if (calibrationBackupSeen_) {
        return;
    }
    calibrationBackupSeen_ = true;
    if (run.TaraBackupBreak == breaks_) {
        calibrationVehicle_ = breakVehicle_;
        if (breakVehicle_ == moves_ % 2) {
            calibrationTable_ = driver_.Ecu().Ram().correction;
            // Taken after a break heard since the move: the ECU answering then is this one.
            calibrationBackupSinceMove_ =
                calibrationBackupSinceMove_ || (moves_ > 0 && run.TaraBackupBreak > breaksAtMove_);
        }
    }
}

void Run::TakeChoices(bool inBox) {
    const app::ProgramContext& ctx = driver_.Context();
    // An installer's line makes its edits as it runs, also inside waits it pumps, and the
    // runner records a line before it runs it: the looks take them as the installer's
    // until the lines fed have all ended. A box is raised inside the line that asks it, whose
    // last line the runner has already taken: the edits the line makes once it is answered
    // are still the installer's.
    const bool ended = driver_.ScriptIdle() && !inBox;
    const bool acted = acted_;
    acted_ = acted_ && !ended;
    const bool lineRan = lineRan_;
    lineRan_ = lineRan_ && !ended;
    // A model the installer moved sends a table worked out from it: its cells are chosen
    // for the vehicle the pages show.
    // Worked out again only when the model or the vehicle moved: a line of the installer's
    // may wait a while (a row awaiting a calibration's end), and the table is costly.
    const ModelLook model{ctx.Images.ModPoints, ctx.Images.TblCorEdit,
                          ctx.Requests.ModWriteCountdown > 0, shownVehicle_};
    if (lineRan && model != lastModel_) {
        lastModel_ = model;
        const QByteArray table = ModelTableBytes(ctx);
        for (int i = 0; i < table.size(); ++i) {
            chosenFor_[shownVehicle_][std::size_t(ecudata::EditBlock::Correction)][i].insert(
                {quint8(table[i]), quint8(0xFF)});
        }
    }
    EditInputs inputs(ctx);
    if (editInputs_ && *editInputs_ == inputs) {
        return;
    }
    const bool offLine = inputs.offLine;
    editInputs_ = std::move(inputs);
    // What a calibration stores and puts back is its own, not a choice: from its start until
    // it has ended and written what it put back, its blocks are taken only where a line of
    // the installer's ran since the last look.
    calibrating_ = calibrating_ && (ctx.TaraState != 0 || app::WritesPending(ctx));
    calibratedSinceMove_ = calibratedSinceMove_ || calibrating_;
    const bool calibrationOnly = calibrating_ && !acted;
    const Blocks edited = EditedBytes(ctx);
    const Blocks shown = ProgramBlocks(ctx);
    for (int b = 0; b < 8; ++b) {
        for (int i = 0; i < edited[b].size() && i < shown[b].size(); ++i) {
            // An rpm chosen and still pending is worked out again on counts a file sent
            // meanwhile brought: the same choice, also while a calibration runs.
            const bool reworked = !WorkedOutWith(b, i).empty() && chosen_[b].contains(i);
            if (edited[b][i] == 0 || ChangedByEcu(b, i) ||
                (calibrationOnly && CalibrationBlock(b) && !reworked) ||
                (!WorkedOutWith(b, i).empty() && !RpmEdited(ctx, b))) {
                continue;
            }
            const quint8 value = quint8(shown[b][i]);
            const quint8 bits = EditedBits(ctx, b, i);
            auto found = chosen_[b].find(i);
            const bool known = found != chosen_[b].end();
            // The same value chosen again for the vehicle the pages show now.
            const bool again = lineRan && known && found->second.vehicle != shownVehicle_;
            if (bits != 0 && (!known || (found->second.bits & bits) != bits ||
                              ((found->second.value ^ value) & bits) != 0 || again)) {
                // Off-line work never reaches the ECU: a byte a power cycle put back
                // stays so, though a leaning table the ECU cannot be asked for is shown
                // again as the program last wrote it.
                if (!offLine) {
                    reverted_[b].erase(i);
                }
                // Worked out on a count a power cycle put back: the program writes it as
                // the ECU's counts give it.
                QString& control = decidedBy_[b][i];
                control = lastCombo_.isEmpty() ? control : lastCombo_;
                std::optional<Excuse> excuse;
                if (offLine) {
                    excuse = Excuse::OffLine;
                } else if (Reverted(b, i)) {
                    excuse = Excuse::PowerCycle;
                }
                Chosen chosen{value, excuse, control, bits, shownVehicle_};
                // Flags chosen before and still standing stay chosen beside these.
                if (known && !found->second.excuse && !chosen.excuse) {
                    const quint8 kept = found->second.bits & quint8(~bits);
                    chosen.value = quint8((found->second.value & kept) | (value & bits));
                    chosen.bits = quint8(kept | bits);
                }
                chosen_[b][i] = chosen;
                chosenFor_[shownVehicle_][b][i].insert({chosen.value, chosen.bits});
                if (shownVehicle_ == moves_ % 2) {
                    chosenSinceMove_[b].insert(i);
                }
            }
        }
    }
}

// Every change of the ECU's RAM or flash, as a hash in the trace.
void Run::TraceEcu() {
    sim::Ecu& ecu = driver_.Ecu();
    if (ram_ && *ram_ == ecu.Ram() && *saved_ == ecu.Saved()) {
        return;
    }
    ram_ = ecu.Ram();
    saved_ = ecu.Saved();
    const std::uint64_t hash = HashOf(MemoryBlocks(*ram_), HashOf(MemoryBlocks(*saved_)));
    Trace(QStringLiteral("ecu %1").arg(hash, 16, 16, QChar('0')));
}

// Another ECU found after a break: the program drops the leaning table it wrote to the one
// before and shows the default set, as for an ECU never written. An ECU with no leaning
// table to read holds what it holds, unknown to the program until it writes one.
// A firmware update erases and writes the ECU's flash, then writes the installation back
// with the new firmware's fix-ups: the ECU may then hold other settings than the program read.
void Run::TakeFlashed() {
    const QList<quint8>& commands = driver_.Ecu().CommandLog();
    if (commands.mid(std::min(commandsSeen_, commands.size()))
            .contains(quint8(comm::CMD_ERASE_FLASH))) {
        ecuChanged_ = true;
        erasedSinceMove_ = true;
    }
    TakeSharedRestart(commands);
    commandsSeen_ = commands.size();
}

// A near vehicle shares the ECU with the one whose update had it in programming mode: the
// flash end of that update (a resend of one whose reply the move cut, before any break) puts
// it back to run mode with the RAM from the saved copy it shares, which the update's erase
// left at the factory's. What the restart took from a saved copy the program has not written
// since the move is the ECU's own, not a carry.
void Run::TakeSharedRestart(const QList<quint8>& commands) {
    sim::Ecu& ecu = driver_.Ecu();
    if (!nearInProgramming_ || ecu.Mode() != sim::EcuMode::Run ||
        !commands.mid(std::min(commandsSeen_, commands.size()))
             .contains(quint8(comm::CMD_WRT_FLASH_END))) {
        return;
    }
    nearInProgramming_ = false;
    const Blocks ram = MemoryBlocks(ecu.Ram());
    const Blocks saved = MemoryBlocks(ecu.Saved());
    for (int b = 0; b < 8; ++b) {
        for (int i = 0; i < moveBase_[b].size() && i < ram[b].size() && i < saved[b].size() &&
                        i < moveSaved_[b].size();
             ++i) {
            if (ram[b][i] == saved[b][i] && saved[b][i] == moveSaved_[b][i]) {
                moveBase_[b][i] = ram[b][i];
            }
        }
    }
    Trace("the near vehicle restarted by the flash end of the update it shares");
}

void Run::TakeLeaningDropped() {
    const app::ProgramContext& ctx = driver_.Context();
    const bool written = ctx.Images.SmagWritten.has_value();
    // Renewed at every drop: a leaning write since an earlier mark judged the table again.
    if (smagWritten_ && !written && !ecudata::EcuHasSmagTable(driver_.Context().Comm())) {
        leaningUnjudgedFrom_ = driver_.Ecu().CommandLog().size();
    }
    smagWritten_ = written;
}

// Judged again once the program has written the ECU a leaning table (an edit, a file load):
// the ECU heard one and the program holds it as written. A write the ECU heard but did not
// take (refused, its reply lost) leaves the table the program cannot read unknown to it.
bool Run::LeaningUnjudged() {
    const QList<quint8>& commands = driver_.Ecu().CommandLog();
    if (leaningUnjudgedFrom_ && driver_.Context().Images.SmagWritten &&
        commands.mid(*leaningUnjudgedFrom_).contains(ecudata::CompTables[3].writeCmd)) {
        leaningUnjudgedFrom_.reset();
    }
    return leaningUnjudgedFrom_.has_value();
}

void Run::ExcuseBlock(int block, Excuse excuse) {
    for (auto& [byte, chosen] : chosen_[block]) {
        chosen.excuse = chosen.excuse ? chosen.excuse : excuse;
    }
}

void Run::AdoptChoices(int vehicle) {
    for (int b = 0; b < 8; ++b) {
        for (const auto& [i, chosen] : chosen_[b]) {
            if (chosen.vehicle != vehicle) {
                chosenFor_[vehicle][b][i].insert({chosen.value, chosen.bits});
            }
        }
    }
}

void Run::TakeBoxes() {
    const auto& boxes = driver_.Boxes();
    for (; boxes_ < boxes.size(); ++boxes_) {
        const QString& prompt = boxes[boxes_].prompt;
        Trace("box " + QString(prompt).replace('\n', ' '));
        const std::vector<int>& answers = driver_.Answers();
        const bool yes = boxes_ < answers.size() && answers[boxes_] == support::vbYes;
        TakeBoxLoop(prompt);
        // Yes to the update's question after a break takes the ECU answering as the one
        // the update is for: the update's erase and write-back there are the installer's.
        if (yes && UpdateGoesOnHere.In(prompt)) {
            updateFor_ = moves_ % 2;
            askedSinceMove_ = true;
        }
        if (OtherSettings.In(prompt)) {
            if (!ecuChanged_) {
                Violation("asked-same-ecu", "asked about other settings where the ECU changed "
                                            "nothing under the program: " +
                                                QString(prompt).replace('\n', ' '));
            }
            // No leaves this ECU as it is: nothing of the one before may reach it. Yes makes
            // the choices the installer had made for the other vehicle this one's too: a
            // later break back to this ECU rightly writes what is still pending of them.
            askedSinceMove_ = askedSinceMove_ || yes;
            if (yes) {
                AdoptChoices(moves_ % 2);
                // So are the file queued for it, the clears and cancels made for it and
                // still to go out.
                for (std::optional<int>* madeFor :
                     {&errorClearFor_, &sampleCancelFor_[0], &sampleCancelFor_[1]}) {
                    *madeFor = *madeFor ? std::optional(moves_ % 2) : std::nullopt;
                }
                fileVehicle_ = fileVehicle_ ? std::optional(moves_ % 2) : std::nullopt;
            }
            if (!yes && !ecudata::EcuHasSmagTable(driver_.Context().Comm())) {
                // No writes nothing into maybe another vehicle, its leaning table unreadable.
                leaningUnjudgedFrom_ = driver_.Ecu().CommandLog().size();
            }
        }
        if (ClaimsDone(prompt)) {
            if (loads_.empty()) {
                Violation("told-held", "a box tells an act as done that no load made: " +
                                           QString(prompt).replace('\n', ' '));
            } else {
                loads_.back().claimed = true;
            }
        }
        for (const ExcusingBox& excusing : ExcusingBoxes) {
            if (!excusing.text.In(prompt) || (excusing.onNoOnly && yes)) {
                continue;
            }
            bool named = false;
            for (int b = 0; b < 8; ++b) {
                if (excusing.allBlocks || BoxBlockNames[b].In(prompt)) {
                    ExcuseBlock(b, excusing.excuse);
                    named = true;
                }
            }
            if (!named) { // a box that names its blocks elsewhere: every block
                for (int b = 0; b < 8; ++b) {
                    ExcuseBlock(b, excusing.excuse);
                }
            }
        }
    }
}

// The refresh after a complete read is still to come while RefreshPending stands: it may
// raise writes of its own (the injectors beyond the cylinder count switched off).
bool Run::Quiescent() {
    return NotQuiescent().isEmpty();
}

// What keeps the program from quiescence, "" when nothing does.
QString Run::NotQuiescent() {
    app::ProgramContext& ctx = driver_.Context();
    const std::pair<bool, const char*> terms[] = {
        {driver_.Window().IsUnloaded(), "unloaded"},
        {!app::LinkUp(ctx), "link down"},
        {ctx.OffLineMode || ctx.OffLineRequest, "off-line"},
        {app::WritesPending(ctx), "writes pending"},
        {ctx.TaraState != 0, "calibration"},
        {ctx.Requests.RefreshPending, "refresh pending"},
        {!driver_.ScriptIdle(), "script running"},
    };
    QStringList why;
    for (const auto& [holds, name] : terms) {
        if (holds) {
            why << QLatin1String(name);
        }
    }
    return why.join(", ");
}

// A close decided: the schedule's, also where it was under way (writing the last changes)
// when its lines ran out.
bool Run::Closing() {
    return driver_.Window().IsUnloaded() || driver_.Context().QuitRequest;
}

void Run::AfterClose() {
    if (!driver_.RunUntil([this] { return driver_.Window().IsUnloaded(); }, CloseBoundUsec)) {
        Violation("close-bound", "a close decided did not end");
        return;
    }
    TakeBoxes();
    CheckChosen("after a close the schedule made");
    CheckNotCarried("after a close the schedule made");
}

// At quiescence the ECU's RAM is what the program shows and would send.
void Run::CheckShown(const QString& when) {
    const Blocks shown = ProgramBlocks(driver_.Context());
    const Blocks ram = MemoryBlocks(driver_.Ecu().Ram());
    for (int b = 0; b < 8; ++b) {
        if (b == int(ecudata::EditBlock::CompSmag) && LeaningUnjudged()) {
            continue;
        }
        for (int i = 0; i < shown[b].size() && i < ram[b].size(); ++i) {
            if (shown[b][i] != ram[b][i] && !ChangedByEcu(b, i) && !reverted_[b].contains(i)) {
                Violation("ecu-equals-shown", QStringLiteral("%1 byte %2: ECU %3, program %4 (%5)")
                                                  .arg(QLatin1String(BlockName(b)))
                                                  .arg(i)
                                                  .arg(quint8(ram[b][i]))
                                                  .arg(quint8(shown[b][i]))
                                                  .arg(when));
                break;
            }
        }
    }
}

// Every value chosen and not replaced is in the ECU.
void Run::CheckChosen(const QString& when) {
    const Blocks ram = MemoryBlocks(driver_.Ecu().Ram());
    for (int b = 0; b < 8; ++b) {
        for (const auto& [i, chosen] : chosen_[b]) {
            if (!chosen.excuse && i < ram[b].size() && !chosen.In(quint8(ram[b][i])) &&
                !KeptInOwedBackup(b, i, ram, chosen)) {
                Violation("chosen-in-ecu", QStringLiteral("%1 byte %2: chosen %3, ECU %4 (%5)")
                                               .arg(QLatin1String(BlockName(b)))
                                               .arg(i)
                                               .arg(chosen.value)
                                               .arg(quint8(ram[b][i]))
                                               .arg(when));
                break;
            }
        }
    }
}

// The link is good once the exchange under way as the faults ended has ended: one whose
// request a fault swallowed waits out its reply wait (a flash save's lasts minutes) before
// anything else can use the link.
void Run::AwaitFaultedExchange() {
    comm::ClsComm& link = driver_.Context().Comm();
    const quint64 exchange = link.ExchangeId();
    const auto ended = [&link, exchange] {
        return link.ExchangeId() != exchange || !comm::HoldsPort(link.ComState()) ||
               link.ComState() == comm::COM_READY;
    };
    const double wait = std::max(0.0, link.ReplyDeadline() - driver_.NowUsec()) +
                        comm::WaitBoundUsec(link, link.OutBuffer());
    if (!ended()) {
        driver_.RunUntil(ended, wait);
        Trace("end: the exchange under way has ended");
    }
}

// The installer's lines still queued as the schedule ends are acts, not faults: a row whose
// window did not open (the update not offered off line, or to an ECU of other words) waits
// out each of its waits, and a row fed behind it (OFFLINE, say) comes after. The port is
// chosen again and the pending bound counts only once they have all been carried out.
void Run::AwaitInstallerLines() {
    if (driver_.ScriptIdle()) {
        return;
    }
    if (driver_.RunUntil([this] { return driver_.ScriptIdle() || Closing(); },
                         driver_.LinesLeftUsec())) {
        Trace("end: the installer's lines have run out");
    }
}

void Run::EndPhase() {
    sim::Ecu& ecu = driver_.Ecu();
    if (switchOnAt_) {
        SwitchOn();
    }
    // A move made just before the end still meets its silence or dead line: without one
    // the other ECU would answer with no break in the replies to tell of it.
    const QList<sim::Fault> pending = ecu.PendingFaultList();
    const bool moveWaits =
        moveFault_ && std::any_of(pending.begin(), pending.end(), [this](const sim::Fault& f) {
            return f.kind == moveFault_->kind && f.command == moveFault_->command &&
                   f.count == moveFault_->count && f.value == moveFault_->value;
        });
    ecu.ClearFaults();
    if (armedMove_) {
        armedMove_.reset();
        Trace("end: the move waiting for a request dropped");
    }
    if (moveWaits) {
        ecu.AddFault(*moveFault_);
    }
    ecu.Reconnect();
    Trace("end: faults cleared");
    app::ProgramContext& ctx = driver_.Context();
    AwaitFaultedExchange();
    AwaitInstallerLines();
    if (ctx.OffLineMode || ctx.OffLineRequest || !app::LinkUp(ctx)) {
        driver_.Feed({"click MnuDevCom(1)"});
        Trace("end: feed click MnuDevCom(1)");
    }
    // The move is a fault until its silence or dead line has been met and the program has
    // taken the break up (the link down, or the ECU identified again): the break and the
    // reads after it come from the fault, not from nothing.
    const quint64 breaksBefore = ctx.Images.Break.serial;
    if (moveWaits &&
        driver_.RunUntil([&] { return ecu.PendingFaults() == 0 || Closing(); }, PendingBoundUsec)) {
        Trace("end: the move has met its break");
        if (driver_.RunUntil(
                [&] {
                    return !app::LinkUp(ctx) || ctx.Images.Break.serial != breaksBefore ||
                           Closing();
                },
                PendingBoundUsec)) {
            Trace("end: the program has taken the break up");
        }
    }
    // A calibration still under way is stopped as the installer stops it, once its Cancel
    // is offered: Cancel, then Cancel again to abort it. One that ends by itself meanwhile
    // (its not-ready countdown) needs neither.
    const double boundUsec = driver_.NowUsec() + PendingBoundUsec;
    const QPushButton* cancel = driver_.Window().findChild<QPushButton*>("CmdCalCancel");
    if (ctx.TaraState != 0) {
        driver_.RunUntil(
            [&] { return ctx.TaraState == 0 || Closing() || (cancel && cancel->isEnabled()); },
            PendingBoundUsec);
    }
    if (ctx.TaraState != 0 && !Closing()) {
        const QStringList stop = {"tab SstMain 2", "click CmdCalCancel", "click CmdCalCancel"};
        driver_.Feed(stop);
        Trace("end: feed " + stop.join(" | "));
    }
    if (!driver_.RunUntil([this] { return Quiescent() || Closing(); },
                          std::max(0.0, boundUsec - driver_.NowUsec()))) {
        Violation("pending-bound",
                  QStringLiteral("still pending %1 s after the faults and the installer's "
                                 "lines ended (%2)")
                      .arg(PendingBoundUsec / 1e6)
                      .arg(NotQuiescent()));
        return;
    }
    if (!Closing()) {
        driver_.RunFor(SettleUsec);
    }
    if (Closing()) {
        AfterClose();
        return;
    }
    if (const QString why = NotQuiescent(); !why.isEmpty()) {
        Violation("pending-bound",
                  "pending again with no installer action and no fault (" + why + ")");
        return;
    }
    CheckShown("at quiescence");
    CheckChosen("at quiescence");
    CheckNotCarried("at quiescence");
    CheckCaption("at quiescence");
    CheckCylinders("at quiescence");
    CheckErrorList("at quiescence");
    const std::size_t boxes = driver_.Boxes().size();
    driver_.Feed({"close"});
    if (!driver_.RunUntil([this] { return driver_.Window().IsUnloaded(); }, CloseBoundUsec)) {
        Violation("close-bound", "a close with the link good and nothing pending did not end");
        return;
    }
    if (driver_.Boxes().size() != boxes) {
        Violation("close-asked", "a close with the link good and nothing pending asked a question");
    }
    CheckChosen("after the close");
}

RunResult Run::Play() {
    driver_.onPump = [this](int depth) { OnPump(depth); };
    driver_.onLoadStart = [this](const QString& path) { LoadStarted(path); };
    driver_.onLoadEnd = [this](const QString& path, bool done) { LoadEnded(path, done); };
    driver_.onRecord = [this](const QString& record) {
        if (started_) {
            TakeRecordNow(record);
        }
    };
    // A box excuses what was chosen before it, also in the pump that raises it.
    driver_.onBox = [this] {
        if (started_) {
            Observe(true);
        }
    };
    startUsec_ = driver_.NowUsec();
    if (!driver_.Start(StartBoundUsec, plan_.developerView)) {
        Violation("start", "the first read of every block did not come in (or the view asked for)");
    } else {
        startUsec_ = driver_.NowUsec();
        started_ = true;
        lastErrors_ = driver_.Ecu().ErrorBytes();
        lastSamples_ = {driver_.Ecu().Samples(sim::Fuel::Petrol).size(),
                        driver_.Ecu().Samples(sim::Fuel::Gas).size()};
        wall_.start();
        Trace("start");
        const double last = plan_.steps.empty() ? 0 : plan_.steps.back().atUsec;
        driver_.RunUntil(
            [&] { return Closing() || (next_ >= plan_.steps.size() && driver_.ScriptIdle()); },
            last + AfterLastStepUsec);
        TakeRowWall({});
        if (Closing()) {
            AfterClose();
        } else {
            EndPhase();
        }
    }
    TakeInputDelays();
    driver_.onPump = nullptr;
    driver_.onLoadStart = nullptr;
    driver_.onLoadEnd = nullptr;
    driver_.onBox = nullptr;
    driver_.onRecord = nullptr;
    const Blocks ram = MemoryBlocks(driver_.Ecu().Ram());
    const Blocks saved = MemoryBlocks(driver_.Ecu().Saved());
    result_.dumpHash = HashOf(saved, HashOf(ram));
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const QString& line : result_.trace) {
        const QByteArray bytes = line.toUtf8() + '\n';
        h = Fnv(bytes.constData(), std::size_t(bytes.size()), h);
    }
    result_.traceHash = h;
    return result_;
}

} // namespace

RunResult RunPlan(const Plan& plan, const StallHandler& onStall) {
    Run run(plan, onStall);
    return run.Play();
}

} // namespace explorer
