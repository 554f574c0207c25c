// The firmware update asked for from the About box while a calibration runs: leaving its
// window ends the program, and the ECU is left as the installer had set it, not with the
// calibration's working settings.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "sim/Memory.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr quint8 EmulationOn = 0x02;

bool EmulationInEcu(SimProgram& rig) {
    return (quint8(rig.ecu.Ram().zone2[sim::kZ2Flags]) & EmulationOn) != 0;
}

void FeedAll(SimProgram& rig, std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
        rig.Feed(line);
    }
}

TEST(UpdateDuringCalibration, LeavingTheWindowEndsWithTheCalibrationUndone) {
    // The ECU's firmware a day older than the image's: the About box offers the update.
    SimProgram rig(SimRig::WithIdentity("01.12 13/04/2011 LX735 SEQGAS T468"));
    rig.StageProgram();
    rig.Prepare();
    rig.BuildProgram();
    rig.Start();
    // The Lambda page is the developer view's.
    FeedAll(rig, {"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X", "tab SstMain 4",
                  "until CmbAbilEmula enabled 1 60000", "choose CmbAbilEmula 1"});
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle() && EmulationInEcu(rig); }, 120s))
        << rig.trace.join('\n').toStdString();

    // The calibration switches the emulation off as it starts.
    FeedAll(rig, {"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->TaraState != 0 && !EmulationInEcu(rig); }, 120s))
        << rig.trace.join('\n').toStdString();

    FeedAll(rig, {"click MnuInfoAbout", "until FrmStartUp.CmdUpdateFrm visible 1 60000",
                  "click FrmStartUp.CmdUpdateFrm", "until FrmUpdate exists 1 120000",
                  "click FrmUpdate.CmdEsc", "click FrmUpdate.CmdEsc"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->QuitRequest; }, 300s))
        << rig.trace.join('\n').toStdString();
    RunFor(2s);
    EXPECT_EQ(rig.trace.filter("command refused").size(), 0) << rig.trace.join('\n').toStdString();
    EXPECT_EQ(rig.context->TaraState, 0);
    EXPECT_TRUE(EmulationInEcu(rig)) << "the emulation the installer chose is back on";
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Run);
}

} // namespace
