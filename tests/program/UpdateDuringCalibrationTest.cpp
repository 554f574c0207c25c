// The firmware update window and a calibration under way: asked for from the About box, the
// window opens once the calibration is undone, so that leaving it (which ends the program)
// leaves the ECU as the installer had set it; opened by the identification, it has the link to
// itself while it stands.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "sim/Faults.h"
#include "sim/Memory.h"

#include <QApplication>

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

// The identification opens the window itself when the ECU answering after a break runs an
// older firmware: while it stands, the calibration's ticks leave the link to it.
TEST(UpdateDuringCalibration, TheWindowOpenedAtIdentificationHasTheLinkToItself) {
    SimProgram rig;
    rig.StageProgram();
    rig.Prepare();
    rig.BuildProgram();
    rig.Start();
    FeedAll(rig, {"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart"});
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle() && rig.context->TaraState != 0; }, 120s))
        << rig.trace.join('\n').toStdString();

    // Watched from the rig's pump: the window's loop runs inside the poll tick.
    std::optional<double> openedAt;
    std::optional<QList<quint8>> sentWhileOpen;
    rig.time.onPump = [&, pump = rig.time.onPump] {
        pump();
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != "FrmUpdate" || sentWhileOpen) {
            return;
        }
        if (!openedAt) {
            openedAt = rig.time.NowUsec();
            rig.ecu.ClearCommandLog();
        } else if (rig.time.NowUsec() - *openedAt >= 3e6) {
            sentWhileOpen = rig.ecu.CommandLog();
        }
    };
    rig.ecu.SetIdentity(*sim::Identity::Parse("01.11 14/04/2011 LX735 SEQGAS T468"));
    const std::optional<sim::Fault> silence = sim::ParseFault("silence count=6");
    ASSERT_TRUE(silence);
    rig.ecu.AddFault(*silence);
    FeedAll(rig, {"until FrmUpdate exists 1 120000", "wait 4000", "click FrmUpdate.CmdEsc",
                  "click FrmUpdate.CmdEsc"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->QuitRequest; }, 300s))
        << rig.trace.join('\n').toStdString();
    ASSERT_TRUE(sentWhileOpen.has_value()) << rig.trace.join('\n').toStdString();
    EXPECT_EQ(*sentWhileOpen, QList<quint8>{});
}

} // namespace
