// The firmware update is for one ECU: the cable moved to another vehicle's ECU of the same
// firmware during the update window (or just before the identification that opens it) gets
// nothing of the first ECU, and the update's record stays until its backup is back in the
// ECU it came from. Two simulated ECUs swap places on the line, each kept whole (RAM, the
// copy saved in flash, the flash itself).

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "ecudata/BreakCheck.h"
#include "sim/Faults.h"
#include "sim/Frame.h"
#include "sim/Memory.h"
#include "sim/Scales.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// Older than the image (01.12): its identification opens the update window.
const QString OlderFirmware = "01.11 14/04/2011 LX735 SEQGAS T468";
const QString Completed = "Firmware update completed.";
const QString OtherVehicle = "it is another vehicle";
const QString NotWritten = "Blocks not written";
const QString Record = "BIN/UpdateUnfinished.ini";

// An installation of the vehicle's own: its test record (not the factory one, which an
// erase restores), change-over temperature and a correction cell.
void Install(sim::Ecu& ecu, const QByteArray& testRecord, int switchTempC, int cellShift) {
    for (sim::Memory* m : {&ecu.Ram(), &ecu.Saved()}) {
        m->testRecord = testRecord.leftJustified(sim::kTestRecordSize, ' ');
        sim::PutU16(m->zone3, sim::kZ3SwitchTemp, int(switchTempC / sim::kTempC));
        m->SetCorrectionCell(20, m->CorrectionCell(20) + cellShift);
    }
    // Engine stopped, key off: an update may start.
    ecu.Engine().rpm = 0;
    ecu.Engine().key = false;
}

// All of an ECU the program can change.
struct EcuState {
    sim::Memory ram;
    sim::Memory saved;
    QByteArray flash;
    QByteArray errors;

    bool operator==(const EcuState&) const = default;
};

EcuState StateOf(sim::Ecu& ecu) {
    return {ecu.Ram(), ecu.Saved(),
            ecu.FlashBytes(sim::kFlashFirst, sim::kFlashLast - sim::kFlashFirst + 1),
            ecu.ErrorBytes()};
}

bool Changes(quint8 command) {
    switch (command) {
    case sim::CMD_WRT_MEM2:
    case sim::CMD_WRT_MEM3:
    case sim::CMD_WRIT_EMUS:
    case sim::CMD_WRT_TBL_COR:
    case sim::CMD_WRITE_COMP_GAS_TEMP:
    case sim::CMD_WRITE_COMP_RID_TEMP:
    case sim::CMD_WRITE_COMP_PRES_GAS:
    case sim::CMD_WRITE_CMP_SMAG:
    case sim::CMD_WRIT_DCOL:
    case sim::CMD_SAVE_FLASH:
    case sim::CMD_SET_ECU_PRG:
    case sim::CMD_ERASE_FLASH:
    case sim::CMD_WRT_FLASH_ZONE:
    case sim::CMD_WRT_FLASH_END:
    case sim::CMD_CANC_ERR:
    case sim::CMD_CANC_SMPL_BNZ:
    case sim::CMD_CANC_SMPL_GAS:
        return true;
    default:
        return false;
    }
}

QWidget* UpdateWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "FrmUpdate" && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

QString UpdateMessage() {
    const QWidget* window = UpdateWindow();
    const QLabel* label = window ? window->findChild<QLabel*>("LblMsg") : nullptr;
    return label ? label->text() : QString();
}

// One step of a run: once ready holds, act, and the next step waits.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};

class UpdateCableMove : public ::testing::Test {
protected:
    // A runs firmwareA, B the older one; each has an installation of its own. search: the
    // program starts with a port search, which A's identification ends.
    void Start(const QString& firmwareA, bool search = false) {
        rig = std::make_unique<SimProgram>(SimRig::WithIdentity(firmwareA));
        Install(rig->ecu, "VEHICLE A 4711", 35, 7);
        Install(other, "VEHICLE B 0815", 40, -5);
        rig->StageProgram();
        rig->tree.Write("BIN/SetCom.ini", SimRig::QuickSetCom(search));
        rig->Stage({"LNG/Default.Xar"});
        rig->Prepare();
        rig->BuildProgram();
        rig->Start();
    }

    // The update window's modal loop runs below the test's own waits: the steps run from
    // the rig's pump, and the run ends once the last has acted and the window is closed. A
    // step not ready in time fails the run, and Esc is pressed to close the window.
    void Run(std::vector<Step> steps) {
        constexpr double StepBoundUsec = 300e6;
        std::size_t at = 0;
        double deadline = rig->time.NowUsec() + StepBoundUsec;
        QString failed;
        const std::function<void()> pump = rig->time.onPump;
        rig->time.onPump = [&] {
            pump();
            if (at >= steps.size()) {
                return;
            }
            if (steps[at].ready()) {
                deadline = rig->time.NowUsec() + StepBoundUsec;
                steps[at++].act();
            } else if (rig->time.NowUsec() > deadline) {
                failed = QStringLiteral("step %1 not reached; the window shows: %2")
                             .arg(at)
                             .arg(UpdateMessage());
                at = steps.size();
                Press("CmdEsc");
                Press("CmdEsc");
            }
        };
        const bool ended = WaitFor([&] { return at >= steps.size() && !UpdateWindow(); }, 1800s);
        rig->time.onPump = pump;
        ASSERT_TRUE(ended);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n"
                                      << rig->trace.join('\n').toStdString();
    }

    void Press(const char* button) { rig->Feed(QStringLiteral("click FrmUpdate.%1").arg(button)); }

    static Step Shows(const QString& part, std::function<void()> act) {
        return {[part] { return UpdateMessage().contains(part); }, std::move(act)};
    }

    // The window open for A, Next twice; the first block writes after blocksA go
    // unanswered, three tries with the link alive: the installer's Yes leaves them
    // unwritten and the window offers Next again.
    std::vector<Step> CutAfterBlocks(int blocksA) {
        return {
            {[] { return UpdateWindow() != nullptr; }, [this] { Press("CmdUpdate"); }},
            Shows("Ready",
                  [this, blocksA] {
                      sim::Fault cut;
                      cut.command = sim::CMD_WRT_FLASH_ZONE;
                      cut.skip = blocksA;
                      cut.count = sim::kForever;
                      rig->ecu.AddFault(cut);
                      rig->Feed("answer Yes");
                      Press("CmdUpdate");
                  }),
        };
    }

    // The cable goes to the other ECU: the two swap places on the line.
    void MoveCable() {
        std::swap(rig->ecu, other);
        rig->ecu.ClearCommandLog();
        atMove = StateOf(rig->ecu);
    }

    // The cable moves at the next request of command, which goes unanswered.
    std::vector<Step> MoveAt(int command) {
        return {
            {[] { return true; },
             [this, command] {
                 sim::Fault fault;
                 fault.command = command;
                 rig->ecu.AddFault(fault);
             }},
            {[this] { return rig->ecu.PendingFaults() == 0; }, [this] { MoveCable(); }},
        };
    }

    // Some time on, what the other ECU holds is taken and the window left.
    std::vector<Step> LeaveLater() {
        return {
            {[this] { return rig->time.NowUsec() > atOther + 10e6; },
             [this] {
                 afterMove = StateOf(rig->ecu);
                 Press("CmdEsc");
                 Press("CmdEsc");
             }},
        };
    }

    Step ShowsOtherVehicle() {
        return Shows(OtherVehicle, [this] { atOther = rig->time.NowUsec(); });
    }

    void ExpectOtherEcuUntouched() {
        EXPECT_TRUE(afterMove == atMove) << "the other ECU's memory changed";
        QList<quint8> changing = rig->ecu.CommandLog();
        changing.removeIf([](quint8 command) { return !Changes(command); });
        EXPECT_EQ(changing, QList<quint8>{}) << "sent to the other ECU";
    }

    bool RecordStands() { return QFile::exists(rig->tree.Path(Record)); }

    std::unique_ptr<SimProgram> rig;
    sim::Ecu other{SimRig::WithIdentity(OlderFirmware)};
    EcuState atMove;
    EcuState afterMove;
    double atOther = 0;
};

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A erased and flashed in part; B on the cable and Next: B is told apart (neither erased
// nor running the image) and gets nothing, the record of A's backup stays.
TEST_F(UpdateCableMove, NextOnAnotherEcuAfterACutFlashSendsItNothing) {
    Start(OlderFirmware);
    Run(CutAfterBlocks(6) +
        std::vector<Step>{Shows(NotWritten,
                                [this] {
                                    rig->ecu.ClearFaults();
                                    MoveCable();
                                    Press("CmdUpdate");
                                }),
                          ShowsOtherVehicle()} +
        LeaveLater());
    ExpectOtherEcuUntouched();
    EXPECT_TRUE(RecordStands());
}

// The same ECU after the cut: it is identified before anything is sent, and the update
// completes and clears its record.
TEST_F(UpdateCableMove, NextOnTheSameEcuAfterACutFlashCompletes) {
    Start(OlderFirmware);
    QList<quint8> log;
    Run(CutAfterBlocks(6) + std::vector<Step>{
                                Shows(NotWritten,
                                      [this] {
                                          rig->ecu.ClearFaults();
                                          rig->ecu.ClearCommandLog();
                                          Press("CmdUpdate");
                                      }),
                                Shows(Completed,
                                      [&] {
                                          log = rig->ecu.CommandLog();
                                          Press("CmdEsc");
                                      }),
                            });
    const qsizetype identified = log.indexOf(sim::CMD_READ_FIRMWARE);
    const qsizetype programming = log.indexOf(sim::CMD_SET_ECU_PRG);
    ASSERT_GE(programming, 0);
    EXPECT_TRUE(identified >= 0 && identified < programming) << "identified before it is sent";
    EXPECT_FALSE(RecordStands());
    EXPECT_EQ(rig->ecu.Ram().testRecord, QByteArray("VEHICLE A 4711").leftJustified(16, ' '));
}

// A flashed to its end, the cable moved at a write-back step (that write left unanswered,
// A holding it or not): B, running the old firmware, gets none of A's installation, also
// where the window opened on the identification that ended a port search (a write left
// unanswered is never sent again, as in any other window).
class UpdateCableMoveInWriteBack : public UpdateCableMove,
                                   public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(UpdateCableMoveInWriteBack, GivesTheOtherEcuNothing) {
    const auto [command, search] = GetParam();
    Start(OlderFirmware, search);
    Run(std::vector<Step>{
            {[] { return UpdateWindow() != nullptr; }, [this] { Press("CmdUpdate"); }},
            Shows("Ready", [this] { Press("CmdUpdate"); }),
        } +
        MoveAt(command) + std::vector<Step>{ShowsOtherVehicle()} + LeaveLater());
    ExpectOtherEcuUntouched();
    EXPECT_TRUE(RecordStands());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UpdateCableMoveInWriteBack,
    ::testing::Combine(::testing::Values(sim::CMD_WRT_MEM2, sim::CMD_WRT_MEM3, sim::CMD_WRIT_EMUS,
                                         sim::CMD_WRIT_DCOL, sim::CMD_SAVE_FLASH),
                       ::testing::Bool()));

// An edit pending for A when the cable moves to B, whose older firmware opens the update
// window: after the update the installer is asked about the edit, and No leaves B's own
// installation as the update put it back.
TEST_F(UpdateCableMove, AnEditPendingBeforeTheWindowIsAskedAboutAfterIt) {
    Start("01.12 14/04/2011 LX735 SEQGAS T468");
    ASSERT_TRUE(WaitFor(
        [&] {
            return rig->context->Images.Blocks.SettingsRead() &&
                   !rig->context->Requests.RefreshPending;
        },
        120s));
    rig->Feed("tab SstMain 1");
    rig->Feed("choose CmbSwtchTemp \"45\"");
    ASSERT_TRUE(WaitFor([&] { return rig->ScriptIdle(); }, 120s));
    EcuState updated;
    Run(MoveAt(sim::kAnyCommand) +
        std::vector<Step>{
            {[] { return UpdateWindow() != nullptr; }, [this] { Press("CmdUpdate"); }},
            Shows("Ready", [this] { Press("CmdUpdate"); }),
            Shows(Completed,
                  [&] {
                      updated = StateOf(rig->ecu);
                      rig->Feed("answer No");
                      Press("CmdEsc");
                  }),
        });
    const ecudata::BreakCheck& check = rig->context->Images.Break;
    ASSERT_TRUE(WaitFor(
        [&] { return rig->context->Requests.FirmwareOk && !check.checking && rig->ScriptIdle(); },
        300s))
        << rig->trace.join('\n').toStdString();
    RunFor(5s);
    EXPECT_EQ(rig->trace.filter("holds other settings").size(), 1)
        << rig->trace.join('\n').toStdString();
    EXPECT_EQ(sim::GetU16(rig->ecu.Ram().zone3, sim::kZ3SwitchTemp), int(40 / sim::kTempC));
    EXPECT_EQ(sim::GetU16(rig->ecu.Saved().zone3, sim::kZ3SwitchTemp), int(40 / sim::kTempC));
    EXPECT_TRUE(StateOf(rig->ecu).saved == updated.saved);
}

} // namespace
