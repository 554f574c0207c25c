// A calibration stopped by the installer puts back what the run changed, never a setting
// the installer chose while it ran.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "sim/Memory.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

QByteArray Bytes(const QByteArray& zone, int first, int count) {
    return zone.mid(first, count);
}

bool EmulationOn(SimProgram& rig) {
    return (quint8(rig.ecu.Ram().zone2[sim::kZ2Flags]) & 0x02) != 0;
}

TEST(CalibrationUndo, KeepsTheSettingsChosenWhileItRan) {
    SimProgram rig;
    rig.StageProgram();
    rig.Prepare();
    rig.BuildProgram();
    rig.Start();
    for (const char* line : {"tab SstMain 1", "until CmbSwtchTemp text 35 60000", "tab SstMain 2",
                             "until CmdCalStart enabled 1 60000", "click CmdCalStart",
                             "until CmdCalCancel enabled 1 60000"}) {
        rig.Feed(line);
    }
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle() && rig.context->TaraState != 0; }, 120s));
    const sim::Memory before = rig.ecu.Ram();

    // The change-over temperature (zone 3) and rpm (zones 2 and 3) chosen during the run,
    // and in the ECU before the run is stopped.
    for (const char* line : {"tab SstMain 1", "choose CmbSwtchTemp 5", "choose CmbSwtchRpm 3"}) {
        rig.Feed(line);
    }
    const auto written = [&] {
        const sim::Memory& ram = rig.ecu.Ram();
        return Bytes(ram.zone3, sim::kZ3SwitchTemp, 1) !=
                   Bytes(before.zone3, sim::kZ3SwitchTemp, 1) &&
               Bytes(ram.zone2, sim::kZ2SwitchPeriod, 2) !=
                   Bytes(before.zone2, sim::kZ2SwitchPeriod, 2);
    };
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle() && written(); }, 60s))
        << rig.trace.join('\n').toStdString();
    const sim::Memory chosen = rig.ecu.Ram();

    for (const char* line : {"tab SstMain 2", "click CmdCalCancel", "click CmdCalCancel"}) {
        rig.Feed(line);
    }
    ASSERT_TRUE(WaitFor(
        [&] { return rig.context->TaraState == 0 && rig.ecu.Mode() == sim::EcuMode::Run; }, 120s))
        << rig.trace.join('\n').toStdString();
    RunFor(5s);
    const sim::Memory& after = rig.ecu.Ram();
    EXPECT_EQ(Bytes(after.zone3, sim::kZ3SwitchTemp, 1),
              Bytes(chosen.zone3, sim::kZ3SwitchTemp, 1));
    EXPECT_EQ(Bytes(after.zone3, sim::kZ3SwitchRpm, 2), Bytes(chosen.zone3, sim::kZ3SwitchRpm, 2));
    EXPECT_EQ(Bytes(after.zone2, sim::kZ2SwitchPeriod, 2),
              Bytes(chosen.zone2, sim::kZ2SwitchPeriod, 2));
    EXPECT_EQ(after.zone2[sim::kZ2Flags], before.zone2[sim::kZ2Flags]);
}

// The lambda emulation on, a calibration started (it switches the emulation off), then the
// emulation chosen on and off again while the run goes on, both written before the Cancel:
// the undo leaves it off, as the installer chose last.
TEST(CalibrationUndo, KeepsTheEmulationChosenWhileItRan) {
    SimProgram rig;
    rig.StageProgram();
    rig.Prepare();
    rig.BuildProgram();
    rig.Start();
    const auto emulationOn = [&] { return EmulationOn(rig); };
    const auto feedUntil = [&](std::initializer_list<const char*> lines, auto&& done) {
        for (const char* line : lines) {
            rig.Feed(line);
        }
        return WaitFor([&] { return rig.ScriptIdle() && done(); }, 120s);
    };
    ASSERT_TRUE(feedUntil({"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X", "tab SstMain 4",
                           "until CmbAbilEmula enabled 1 60000", "choose CmbAbilEmula 1"},
                          emulationOn));
    ASSERT_TRUE(
        feedUntil({"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart"},
                  [&] {
                      return rig.context->TaraState != 0 && !emulationOn() &&
                             rig.ecu.Mode() == sim::EcuMode::Slave;
                  }))
        << rig.trace.join('\n').toStdString();
    ASSERT_TRUE(feedUntil({"tab SstMain 4", "choose CmbAbilEmula 1"}, emulationOn));
    ASSERT_TRUE(feedUntil({"choose CmbAbilEmula 0"}, [&] {
        return !emulationOn() && rig.context->Images.Mem2Write.FlagsMask == 0;
    }));

    ASSERT_TRUE(feedUntil({"tab SstMain 2", "click CmdCalCancel", "click CmdCalCancel"}, [&] {
        return rig.context->TaraState == 0 && rig.ecu.Mode() == sim::EcuMode::Run;
    })) << rig.trace.join('\n').toStdString();
    RunFor(5s);
    EXPECT_FALSE(emulationOn()) << rig.trace.join('\n').toStdString();
    EXPECT_EQ(rig.trace.filter("lambda emulation", Qt::CaseInsensitive).size(), 0);
}

// The lambda emulation on, then chosen off just as a calibration starts, the choice still
// waiting when the run takes its backup: the undo leaves it off, as the installer chose.
TEST(CalibrationUndo, KeepsTheEmulationChosenAsItStarted) {
    sim::EcuConfig wire = SimRig::Quiet();
    wire.fast = false; // bytes at the line's pace: the choice still waits at the backup
    SimProgram rig(wire);
    rig.StageProgram();
    rig.Prepare();
    rig.BuildProgram();
    rig.Start();
    const auto emulationOn = [&] { return EmulationOn(rig); };
    const auto feed = [&](std::initializer_list<const char*> lines) {
        for (const char* line : lines) {
            rig.Feed(line);
        }
    };
    feed({"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X", "tab SstMain 4",
          "until CmbAbilEmula enabled 1 60000", "choose CmbAbilEmula 1"});
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle() && emulationOn(); }, 120s));
    RunFor(1s);
    // The filter's block goes out first; the emulation's choice waits behind it as the
    // run starts and takes its backup.
    feed({"choose CmbFiltro 1"});
    RunFor(9ms);
    feed({"choose CmbAbilEmula 0"});
    RunFor(27ms);
    feed({"tab SstMain 2", "click CmdCalStart"});
    ASSERT_TRUE(WaitFor(
        [&] {
            return rig.ScriptIdle() && rig.context->TaraState != 0 &&
                   rig.ecu.Mode() == sim::EcuMode::Slave &&
                   rig.context->Images.Mem2Write.FlagsMask == 0;
        },
        120s))
        << rig.trace.join('\n').toStdString();
    ASSERT_EQ(rig.trace.filter("emulazione lambda verr", Qt::CaseInsensitive).size(), 1)
        << "the run found the emulation on: " << rig.trace.join('\n').toStdString();

    feed({"click CmdCalCancel", "click CmdCalCancel"});
    ASSERT_TRUE(WaitFor(
        [&] {
            return rig.ScriptIdle() && rig.context->TaraState == 0 &&
                   rig.ecu.Mode() == sim::EcuMode::Run;
        },
        120s))
        << rig.trace.join('\n').toStdString();
    RunFor(5s);
    EXPECT_FALSE(emulationOn()) << rig.trace.join('\n').toStdString();
}

} // namespace
