// A close during a calibration: the undo goes out first, waits for a link that comes back,
// and says what it could not put back; a change made meanwhile is not given up without a
// question.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "sim/Faults.h"
#include "sim/Memory.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

const QString NotUndone = "The link to the ECU was lost while the calibration was being undone";
const QString AskWithoutWriting = "Close the program without writing them?";
const QString EmulationLeftOff = "lambda emulation";
constexpr quint8 EmulationOn = 0x02;

qsizetype Boxes(const SimProgram& rig, const QString& text) {
    return rig.trace.filter(text).size();
}

std::string Trace(const SimProgram& rig) {
    return rig.trace.join('\n').toStdString();
}

bool EmulationInEcu(SimProgram& rig) {
    return (quint8(rig.ecu.Ram().zone2[sim::kZ2Flags]) & EmulationOn) != 0;
}

void FeedAll(SimProgram& rig, std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
        rig.Feed(line);
    }
}

void StartRig(SimProgram& rig) {
    rig.StageProgram();
    rig.Prepare();
    rig.BuildProgram();
    rig.Start();
}

// The lambda emulation on (the Lambda page is the developer view's), then a calibration
// started: it has switched the emulation off and put the ECU in slave mode.
void CalibrateWithTheEmulationOn(SimProgram& rig) {
    FeedAll(rig, {"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X", "tab SstMain 4",
                  "until CmbAbilEmula enabled 1 60000", "choose CmbAbilEmula 1"});
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle() && EmulationInEcu(rig); }, 120s))
        << Trace(rig);
    FeedAll(rig, {"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart"});
    ASSERT_TRUE(WaitFor(
        [&] {
            return rig.context->TaraState != 0 && !EmulationInEcu(rig) &&
                   rig.ecu.Mode() == sim::EcuMode::Slave;
        },
        120s))
        << Trace(rig);
}

TEST(CloseDuringCalibration, AChangeMadeWhileTheUndoFailsIsAskedAbout) {
    SimProgram rig;
    StartRig(rig);
    FeedAll(rig, {"tab SstMain 1", "until CmbSwtchTemp text 35 60000", "tab SstMain 2",
                  "until CmdCalStart enabled 1 60000", "click CmdCalStart"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->TaraState != 0; }, 120s));

    // The ECU falls silent for good as the close undoes the calibration; the injectors'
    // sensibility is stepped meanwhile.
    const std::optional<sim::Fault> silence = sim::ParseFault("silence count=forever");
    ASSERT_TRUE(silence);
    rig.ecu.AddFault(*silence);
    FeedAll(rig, {"answer Yes", "close", "tab SstMain 1", "click CmdTpyInj",
                  "key FrmInjSet.SldBadBit Right"});
    ASSERT_TRUE(WaitFor([&] { return Boxes(rig, NotUndone) > 0; }, 300s)) << Trace(rig);
    ASSERT_TRUE(rig.trace.filter("command: key FrmInjSet.SldBadBit").size() == 1) << Trace(rig);
    EXPECT_TRUE(WaitFor([&] { return Boxes(rig, AskWithoutWriting) > 0; }, 60s)) << Trace(rig);
}

// The close comes while a port search holds the link: the undo waits for the ECU the search
// finds again, and puts back the emulation, the correction table and the run mode.
TEST(CloseDuringCalibration, TheUndoWaitsForTheLinkAPortSearchBringsBack) {
    SimProgram rig;
    StartRig(rig);
    const sim::Memory before = rig.ecu.Ram();
    CalibrateWithTheEmulationOn(rig);
    if (HasFatalFailure()) {
        return;
    }
    FeedAll(rig, {"click MnuSearcCom", "answer Yes", "close"});
    ASSERT_TRUE(WaitFor([&] { return rig.Window().IsUnloaded(); }, 300s)) << Trace(rig);
    EXPECT_EQ(Boxes(rig, NotUndone), 0) << Trace(rig);
    EXPECT_TRUE(EmulationInEcu(rig)) << Trace(rig);
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Run);
    EXPECT_EQ(rig.ecu.Ram().correction.toHex().toStdString(),
              before.correction.toHex().toStdString());
}

// The ECU never answers again: the close ends after its bounded wait, and its box names the
// emulation left off besides the slave mode and the table.
TEST(CloseDuringCalibration, AnUndoThatCannotBeDoneNamesTheEmulationLeftOff) {
    SimProgram rig;
    StartRig(rig);
    CalibrateWithTheEmulationOn(rig);
    if (HasFatalFailure()) {
        return;
    }
    // The ECU falls silent for good once the close is answered (before, its lost link's
    // boxes would take the answer); watched from the rig's pump, as the answer may come
    // inside a wait of the program.
    const std::optional<sim::Fault> silence = sim::ParseFault("silence count=forever");
    ASSERT_TRUE(silence);
    rig.time.onPump = [&, pump = rig.time.onPump] {
        pump();
        if (rig.ecu.PendingFaults() == 0 && Boxes(rig, "box answered: Yes") > 0) {
            rig.ecu.AddFault(*silence);
        }
    };
    FeedAll(rig, {"answer Yes", "close"});
    ASSERT_TRUE(WaitFor([&] { return rig.Window().IsUnloaded(); }, 300s)) << Trace(rig);
    const QStringList said = rig.trace.filter(NotUndone);
    ASSERT_EQ(said.size(), 1) << Trace(rig);
    EXPECT_TRUE(said.front().contains(EmulationLeftOff, Qt::CaseInsensitive)) << Trace(rig);
    EXPECT_FALSE(EmulationInEcu(rig));
}

// A Start pressed once the close has undone the calibration, before the program ends: the
// close is decided, so no new run puts the ECU back in slave mode with the emulation off.
TEST(CloseDuringCalibration, AStartPressedAsTheUndoEndsIsRefused) {
    SimProgram rig;
    StartRig(rig);
    CalibrateWithTheEmulationOn(rig);
    if (HasFatalFailure()) {
        return;
    }
    bool pressed = false;
    rig.time.onPump = [&, pump = rig.time.onPump] {
        pump();
        if (!pressed && rig.context->TaraState == 0 && Boxes(rig, "box answered: Yes") > 0) {
            pressed = true;
            rig.Feed("click CmdCalStart");
        }
    };
    FeedAll(rig, {"answer Yes", "close"});
    ASSERT_TRUE(WaitFor([&] { return rig.Window().IsUnloaded(); }, 300s)) << Trace(rig);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(rig.trace.filter("command refused: click CmdCalStart").size(), 1) << Trace(rig);
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Run) << Trace(rig);
    EXPECT_TRUE(EmulationInEcu(rig)) << Trace(rig);
}

// No calibration under way, a change still being written as the close comes: a Start
// pressed while the close writes it is refused, so the program never ends with a run it
// has begun (the ECU in slave mode) and nobody to undo it.
TEST(CloseDuringCalibration, AStartPressedWhileTheCloseWritesIsRefused) {
    SimProgram rig;
    StartRig(rig);
    FeedAll(rig, {"tab SstMain 1", "until CmbSwtchTemp text 35 60000", "tab SstMain 2",
                  "until CmdCalStart enabled 1 60000", "tab SstMain 1"});
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle(); }, 120s)) << Trace(rig);
    const QByteArray before = rig.ecu.Ram().zone3.mid(sim::kZ3SwitchTemp, 1);
    // Zone 3's write is answered late: the close waits for it.
    const std::optional<sim::Fault> late = sim::ParseFault("delay cmd=17 count=1 value=600000");
    ASSERT_TRUE(late);
    rig.ecu.AddFault(*late);
    FeedAll(rig, {"choose CmbSwtchTemp 5", "close", "tab SstMain 2", "click CmdCalStart"});
    ASSERT_TRUE(WaitFor([&] { return rig.Window().IsUnloaded(); }, 300s)) << Trace(rig);
    EXPECT_EQ(rig.trace.filter("command refused: click CmdCalStart").size(), 1) << Trace(rig);
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Run) << Trace(rig);
    EXPECT_NE(rig.ecu.Ram().zone3.mid(sim::kZ3SwitchTemp, 1), before) << Trace(rig);
}

// A close given up (its question answered No) gives Start back.
TEST(CloseDuringCalibration, StartComesBackWhenTheCloseIsGivenUp) {
    SimProgram rig;
    StartRig(rig);
    FeedAll(rig, {"tab SstMain 1", "until CmbSwtchTemp text 35 60000", "tab SstMain 2",
                  "until CmdCalStart enabled 1 60000", "tab SstMain 1"});
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle(); }, 120s)) << Trace(rig);
    // Zone 3's write is answered too late, twice: the close asks whether to end without it.
    const std::optional<sim::Fault> late = sim::ParseFault("delay cmd=17 count=2 value=1500000");
    ASSERT_TRUE(late);
    rig.ecu.AddFault(*late);
    FeedAll(rig, {"choose CmbSwtchTemp 5", "answer No", "close", "tab SstMain 2"});
    ASSERT_TRUE(
        WaitFor([&] { return Boxes(rig, AskWithoutWriting) > 0 && rig.ScriptIdle(); }, 120s))
        << Trace(rig);
    FeedAll(rig, {"until CmdCalStart enabled 1 60000", "click CmdCalStart"});
    ASSERT_TRUE(WaitFor([&] { return rig.ScriptIdle(); }, 120s)) << Trace(rig);
    EXPECT_EQ(rig.trace.filter("command refused").size(), 0) << Trace(rig);
    EXPECT_FALSE(rig.Window().IsUnloaded());
    EXPECT_NE(rig.context->TaraState, 0) << Trace(rig);
}

// Off-line, a close during a calibration (the ECU in slave mode) waits for the link to undo it; the
// installer opens the viewer meanwhile and leaves it open past that wait. The viewer pauses the
// poll whose tick ends a close: the close waits for the viewer instead of taking the input away
// from it, and once the installer closes it, says what it could not put back and ends.
TEST(CloseDuringCalibration, AViewerOpenAsTheUndoGivesUpIsClosedAndTheCloseEnds) {
    SimProgram rig;
    StartRig(rig);
    FeedAll(rig, {"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X", "tab SstMain 2",
                  "until CmdCalStart enabled 1 60000", "click CmdCalStart"});
    ASSERT_TRUE(WaitFor(
        [&] { return rig.context->TaraState != 0 && rig.ecu.Mode() == sim::EcuMode::Slave; }, 120s))
        << Trace(rig);
    FeedAll(rig, {"click MnuOffLine"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->OffLineMode && rig.ScriptIdle(); }, 60s))
        << Trace(rig);
    // A viewer whose close is refused would hold this test's waits for good (they pump
    // inside its modal loop): it is ended from here, so that the test fails, not hangs.
    rig.time.onPump = [&, pump = rig.time.onPump] {
        pump();
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal && !rig.trace.filter("command refused: close FrmView").isEmpty()) {
            modal->done(0);
        }
    };
    FeedAll(rig, {"answer Yes", "close", "tab SstMain 0", "click CmdView",
                  "until FrmView visible 1 5000", "wait 30000", "close FrmView"});
    ASSERT_TRUE(WaitFor([&] { return rig.Window().IsUnloaded(); }, 300s)) << Trace(rig);
    EXPECT_EQ(rig.trace.filter("command refused").size(), 0) << Trace(rig);
    EXPECT_EQ(Boxes(rig, NotUndone), 1) << Trace(rig);
}

} // namespace
