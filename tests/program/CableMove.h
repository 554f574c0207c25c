#pragma once

// Two ECUs of the same firmware, the cable moved from the first (A) to the second (B) in one
// of two ways: the port vanishing for a while (a cable pulled from the PC) or the port kept
// while the ECU stays silent once. The fixture runs the whole program on the rig and compares
// an ECU's memories byte by byte.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "ecudata/BreakCheck.h"
#include "ecudata/Edits.h"
#include "ecudata/ParamRecords.h"
#include "sim/Faults.h"
#include "sim/Frame.h"
#include "sim/Memory.h"
#include "sim/Scales.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cable_move {

using namespace testing_support;
using namespace std::chrono_literals;

enum class Move { PortVanishes, SilenceOnce };

inline const char* MoveName(Move move) {
    return move == Move::PortVanishes ? "port vanishes" : "ECU silent once";
}

// Vehicle B: the same firmware, another installation (change-over temperature, a gas
// temperature compensation cell, a correction cell).
inline void OtherVehicle(sim::Memory& m) {
    sim::PutU16(m.zone3, sim::kZ3SwitchTemp, int(40 / sim::kTempC));
    m.compGasTemp[5] = char(m.compGasTemp[5] + 3);
    m.SetCorrectionCell(20, m.CorrectionCell(20) + 7);
}

// The blocks the installer edits, in the order of ecudata::EditBlock.
inline std::array<QByteArray, 8> Blocks(const sim::Memory& m) {
    return {m.zone2,       m.zone3,     m.emulation, m.compGasTemp,
            m.compRidTemp, m.compPress, m.compSmag,  m.correction};
}

// The first setting where the ECU differs from the expected one (the bytes the ECU changes
// by itself left out), "" for none.
inline std::string Differs(const sim::Memory& now, const sim::Memory& expected) {
    const auto a = Blocks(now);
    const auto b = Blocks(expected);
    for (int k = 0; k < 8; ++k) {
        for (qsizetype i = 0; i < a[k].size() && i < b[k].size(); ++i) {
            if (!ecudata::SameSetting(k, int(i), quint8(a[k][i]), quint8(b[k][i]))) {
                return QStringLiteral("block %1 byte %2: %3, expected %4")
                    .arg(k)
                    .arg(i)
                    .arg(quint8(a[k][i]))
                    .arg(quint8(b[k][i]))
                    .toStdString();
            }
        }
        if (a[k].size() != b[k].size()) {
            return "sizes differ";
        }
    }
    return {};
}

inline bool IsWrite(quint8 command) {
    switch (command) {
    case sim::CMD_WRT_MEM2:
    case sim::CMD_WRT_MEM3:
    case sim::CMD_WRT_TBL_COR:
    case sim::CMD_SAVE_FLASH:
    case sim::CMD_WRITE_COMP_RID_TEMP:
    case sim::CMD_WRITE_COMP_GAS_TEMP:
    case sim::CMD_WRITE_COMP_PRES_GAS:
    case sim::CMD_WRIT_EMUS:
    case sim::CMD_WRITE_CMP_SMAG:
        return true;
    default:
        return false;
    }
}

class CableMove : public ::testing::TestWithParam<Move> {
protected:
    void SetUp() override {
        rig.StageProgram();
        rig.Stage({"LNG/Default.Xar"});
        if (ShippedTimings()) {
            // The port alone: the program's own reply wait (4 s) and resends (10).
            rig.tree.Write("BIN/SetCom.ini", "[SearchCom]\r\n 255 \r\n[Comport]\r\n1\r\n");
        }
        rig.Prepare();
        rig.BuildProgram();
        rig.time.onPump = [this, pump = rig.time.onPump] {
            pump();
            Step();
        };
        rig.Start();
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto& r = rig.context->Requests;
                return rig.context->Images.Blocks.SettingsRead() &&
                       rig.context->Images.Blocks.Read(ecudata::EditBlock::Emula) &&
                       !r.RefreshPending;
            },
            120s));
    }

    // The link's timings as shipped rather than the rig's quick ones.
    virtual bool ShippedTimings() const { return false; }

    // Runs the lines and waits until they have all run.
    void Do(const QStringList& lines) {
        for (const QString& line : lines) {
            rig.Feed(line);
        }
        ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle(); }, 120s))
            << rig.trace.join('\n').toStdString();
    }

    // The move: the next request (of command, or any) meets the silence or the dead line,
    // and at that moment the ECU becomes vehicle B (or stays itself without change).
    void MoveCable(const std::function<void(sim::Memory&)>& change,
                   int command = sim::kAnyCommand) {
        ArmMove(change, command);
        ASSERT_TRUE(WaitFor([&] { return moved; }, 120s));
    }

    // The move made by the next request (of command, or any), without waiting for it: from
    // a step of the simulated time (inside a modal window's loop). An ECU silent for good
    // (silentUsec) meets every request after it until the test clears the faults.
    void ArmMove(const std::function<void(sim::Memory&)>& change, int command = sim::kAnyCommand,
                 double silentUsec = 0) {
        sim::Fault fault;
        fault.command = command;
        if (GetParam() == Move::PortVanishes) {
            fault.kind = sim::FaultKind::HangUp;
            fault.value = silentUsec > 0 ? silentUsec : 3e6;
        } else {
            fault.kind = sim::FaultKind::Silence;
        }
        rig.ecu.AddFault(fault);
        movedAt = rig.ecu.CommandLog().size();
        moveChange = change;
        moveArmed = true;
        moved = false;
        silentFor = silentUsec;
    }

    // At every step of the simulated time, also inside the program's nested waits and
    // windows: B from the request that met the move on; then whatever the test watches.
    void Step() {
        if (moveArmed && rig.ecu.PendingFaults() == 0) {
            moveArmed = false;
            moved = true;
            if (moveChange) {
                moveChange(rig.ecu.Ram());
                moveChange(rig.ecu.Saved());
            }
            ramAfterMove = rig.ecu.Ram();
            savedAfterMove = rig.ecu.Saved();
            if (silentFor > 0) {
                if (GetParam() == Move::SilenceOnce) {
                    sim::Fault silence;
                    silence.count = sim::kForever;
                    rig.ecu.AddFault(silence);
                }
                silentUntil = rig.time.NowUsec() + silentFor;
            }
        }
        if (silentUntil > 0 && rig.time.NowUsec() >= silentUntil) {
            silentUntil = 0;
            rig.ecu.ClearFaults();
        }
        if (onStep) {
            onStep();
        }
    }

    // A pending zone-3 edit: the change-over temperature chosen (not yet written).
    void ChooseTemperature(const QString& value) {
        Do({"tab SstMain 1", QStringLiteral("choose CmbSwtchTemp \"%1\"").arg(value)});
    }

    bool Settled() {
        const auto& r = rig.context->Requests;
        const auto& b = rig.context->Images.Break;
        return r.FirmwareOk && !b.checking && !b.asking && rig.ScriptIdle() &&
               !ecudata::EditsPending(rig.context->Images, r);
    }

    void RunUntilSettled() {
        ASSERT_TRUE(WaitFor([&] { return Settled(); }, 120s)) << rig.trace.join('\n').toStdString();
        RunFor(3s); // periodic reads and countdowns that may still write
    }

    int Questions() const { return int(rig.trace.filter("holds other settings").size()); }

    // The command log from the move on: the first write comes after the ECU was identified
    // and every block read again.
    void ExpectNoWriteBeforeReread() const {
        const QList<quint8>& log = rig.ecu.CommandLog();
        qsizetype firstWrite = -1;
        for (qsizetype i = movedAt; i < log.size(); ++i) {
            if (IsWrite(log[i])) {
                firstWrite = i;
                break;
            }
        }
        if (firstWrite < 0) {
            return;
        }
        const QList<quint8> before = log.mid(movedAt, firstWrite - movedAt);
        for (const quint8 read :
             {sim::CMD_READ_FIRMWARE, sim::CMD_READ_MEM2, sim::CMD_READ_MEM3, sim::CMD_READ_EMUS,
              sim::CMD_READ_TBL_COR, sim::CMD_READ_COMP_GAS_TEMP, sim::CMD_READ_COMP_RID_TEMP,
              sim::CMD_READ_COMP_PRES_GAS, sim::CMD_READ_DCOL_FL}) {
            EXPECT_TRUE(before.contains(read)) << "write before read " << int(read);
        }
    }

    QString Title() { return rig.Window().windowTitle(); }
    QString Shown(const QString& combo) { return rig.Get<QComboBox>(combo).currentText(); }

    SimProgram rig;
    qsizetype movedAt = 0;
    sim::Memory ramAfterMove;
    sim::Memory savedAfterMove;
    bool moved = false;
    std::function<void()> onStep;
    // No ECU on the cable (a move's silentUsec not yet over).
    bool NothingAnswers() const { return silentUntil > 0; }

private:
    std::function<void(sim::Memory&)> moveChange;
    bool moveArmed = false;
    double silentFor = 0;
    double silentUntil = 0;
};

} // namespace cable_move
