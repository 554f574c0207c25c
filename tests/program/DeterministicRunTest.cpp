// The whole program in process on simulated time runs the same way every time: the same
// script against the same faults gives the same trace (each line's simulated time, the
// lines carried out or refused, the boxes) and leaves the ECU with the same memory. What
// a run on the real clock would let differ (the program's timers, the posted events,
// the script's pace) all runs on the rig's clock.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "sim/Faults.h"
#include "sim/Frame.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

struct RunResult {
    QStringList trace;
    QByteArray dump;
};

// A change-over temperature and rpm chosen, a write lost once and a reply garbled on
// the way, then OFFLINE, a choice made off-line, and the port chosen again.
RunResult ScriptedRun() {
    SimProgram rig;
    rig.StageProgram();
    rig.Prepare();
    rig.BuildProgram();
    rig.FailNext(sim::CMD_WRT_MEM3, 1);
    sim::Fault garble;
    garble.kind = sim::FaultKind::Garble;
    garble.command = sim::CMD_READ_MEM2;
    garble.skip = 3;
    rig.ecu.AddFault(garble);
    rig.Start();
    for (const char* line :
         {"tab SstMain 1", "until CmbSwtchTemp text 35 60000", "choose CmbSwtchTemp \"45\"",
          "choose CmbSwtchRpm \"2000\"", "until CmbSwtchTemp text 45 60000", "wait 3000",
          "read CmbSwtchRpm", "click MnuOffLine", "until TxtStatusBar(1) text \"COM STOP\" 60000",
          "choose CmbSwtchTemp \"40\"", "click MnuDevCom(1)", "wait 6000", "read CmbSwtchTemp",
          "no such line"}) {
        rig.Feed(line);
    }
    EXPECT_TRUE(WaitFor([&] { return rig.ScriptIdle(); }, 300s));
    RunFor(2s);
    return {rig.trace, rig.Dump()};
}

TEST(DeterministicRun, TheSameScriptGivesTheSameTraceAndEcu) {
    const RunResult first = ScriptedRun();
    const RunResult second = ScriptedRun();

    // The run did what it says: the lines ran, the refused one was refused.
    EXPECT_TRUE(first.trace.filter("command: choose CmbSwtchTemp \"45\"").size() == 1)
        << first.trace.join('\n').toStdString();
    EXPECT_EQ(first.trace.filter("command refused: no such line").size(), 1);
    EXPECT_EQ(first.trace.join('\n').toStdString(), second.trace.join('\n').toStdString());
    EXPECT_EQ(QCryptographicHash::hash(first.dump, QCryptographicHash::Sha256).toHex(),
              QCryptographicHash::hash(second.dump, QCryptographicHash::Sha256).toHex());
}

} // namespace
