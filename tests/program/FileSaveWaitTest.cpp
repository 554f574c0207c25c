// A parameter file's flash save whose reply is long in coming: the installer's clicks run
// while it is awaited, the file is named only once the reply has come, and an edit made
// meanwhile is written after the file.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "sim/Faults.h"
#include "sim/Frame.h"
#include "sim/Memory.h"
#include "sim/Scales.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr double SaveReplyDelayUsec = 60e6; // within the save's reply wait

TEST(FileSaveWait, ClicksRunWhileTheSaveIsAwaitedAndTheFileIsNamedOnlyOnceSaved) {
    SimProgram rig;
    rig.StageProgram();
    rig.Stage({"LNG/Default.Xar"});
    rig.Prepare();
    rig.BuildProgram();
    rig.Start();
    ASSERT_TRUE(WaitFor(
        [&] {
            return rig.context->Images.Blocks.SettingsRead() &&
                   !rig.context->Requests.RefreshPending;
        },
        120s));
    sim::Fault late;
    late.kind = sim::FaultKind::Delay;
    late.command = sim::CMD_SAVE_FLASH;
    late.value = SaveReplyDelayUsec;
    rig.ecu.AddFault(late);

    const QString file = rig.tree.Path("LNG/Default.Xar");
    rig.Feed(QStringLiteral("file \"%1\"").arg(file));
    rig.Feed("click MnuFileLoadConf");
    // The installer acts the moment the save goes out, also inside the program's waits.
    const QList<quint8>& log = rig.ecu.CommandLog();
    const std::function<void()> pump = rig.time.onPump;
    double sentUsec = -1;
    rig.time.onPump = [&] {
        pump();
        if (sentUsec < 0 && log.contains(sim::CMD_SAVE_FLASH)) {
            sentUsec = rig.time.NowUsec();
            rig.Feed("tab SstMain 1");
            rig.Feed("choose CmbSwtchTemp \"45\"");
        }
    };
    ASSERT_TRUE(WaitFor([&] { return sentUsec >= 0 && rig.ScriptIdle(); }, 120s));
    rig.time.onPump = pump;
    const QStringList chosen = rig.trace.filter("command: choose CmbSwtchTemp");
    ASSERT_EQ(chosen.size(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_LT(chosen[0].section(' ', 0, 0).toDouble() - sentUsec, 5e6)
        << rig.trace.join('\n').toStdString();
    const auto named = [&] { return rig.Window().windowTitle().contains("Default.Xar"); };
    EXPECT_FALSE(named()) << "named before the save's reply";

    ASSERT_TRUE(WaitFor(named, 120s));
    EXPECT_GE(rig.time.NowUsec() - sentUsec, SaveReplyDelayUsec - 5e6);
    const auto temperature = [&] {
        return sim::GetU16(rig.ecu.Ram().zone3, sim::kZ3SwitchTemp) * sim::kTempC;
    };
    ASSERT_TRUE(WaitFor([&] { return qRound(temperature()) == 45; }, 120s))
        << rig.trace.join('\n').toStdString();
    EXPECT_GT(log.lastIndexOf(sim::CMD_WRT_MEM3), log.lastIndexOf(sim::CMD_SAVE_FLASH))
        << "the edit goes after the file";
}

} // namespace
