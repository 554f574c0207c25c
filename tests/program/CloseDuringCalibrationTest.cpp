// A close during a calibration, with the ECU falling silent while the calibration is being
// undone: a change made meanwhile is not given up without a question.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "sim/Faults.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

const QString NotUndone = "The link to the ECU was lost while the calibration was being undone";
const QString AskWithoutWriting = "Close the program without writing them?";

qsizetype Boxes(const SimProgram& rig, const QString& text) {
    return rig.trace.filter(text).size();
}

TEST(CloseDuringCalibration, AChangeMadeWhileTheUndoFailsIsAskedAbout) {
    SimProgram rig;
    rig.StageProgram();
    rig.Prepare();
    rig.BuildProgram();
    rig.Start();
    rig.Feed("tab SstMain 1");
    rig.Feed("until CmbSwtchTemp text 35 60000");
    rig.Feed("tab SstMain 2");
    rig.Feed("until CmdCalStart enabled 1 60000");
    rig.Feed("click CmdCalStart");
    ASSERT_TRUE(WaitFor([&] { return rig.context->TaraState != 0; }, 120s));

    // The ECU falls silent for a while as the close undoes the calibration; the injectors'
    // sensibility is stepped once it answers again.
    const std::optional<sim::Fault> silence = sim::ParseFault("silence count=6");
    ASSERT_TRUE(silence);
    rig.ecu.AddFault(*silence);
    for (const char* line : {"answer Yes", "close", "tab SstMain 1", "click CmdTpyInj",
                             "key FrmInjSet.SldBadBit Right"}) {
        rig.Feed(line);
    }
    ASSERT_TRUE(WaitFor([&] { return Boxes(rig, NotUndone) > 0; }, 300s))
        << rig.trace.join('\n').toStdString();
    ASSERT_TRUE(rig.trace.filter("command: key FrmInjSet.SldBadBit").size() == 1)
        << rig.trace.join('\n').toStdString();
    EXPECT_TRUE(WaitFor([&] { return Boxes(rig, AskWithoutWriting) > 0; }, 60s))
        << rig.trace.join('\n').toStdString();
}

} // namespace
