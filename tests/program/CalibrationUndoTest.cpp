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

} // namespace
