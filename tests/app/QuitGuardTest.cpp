// What a close does with edits still owed to the ECU and with a running calibration.

#include "app/QuitGuard.h"
#include "app/ProgramContext.h"

#include <gtest/gtest.h>

namespace app {
namespace {

struct Case {
    // Printed with any failed expectation, so the failing row can be told apart inside the loop.
    const char* what;
    QuitPhase phase; // None: a new request
    // The state snapshot the guard decides from; each row builds it with View and the helpers
    // below.
    QuitView view;
    // The step the guard must return for this phase and view.
    QuitStep step;
};

// The arguments run in field order, so View(false, false, true, true, false) reads as no
// calibration, none ending, edits owed, link up, no failure. Fields not set here keep QuitView's
// own defaults.
QuitView View(bool running, bool ending, bool pending, bool up, bool failed) {
    QuitView v;
    v.calibrationRunning = running;
    v.calibrationEnding = ending;
    v.writesPending = pending;
    v.linkUp = up;
    v.linkFailed = failed;
    return v;
}

// The ECU refuses a block's write: the edits cannot go out, as with the link down.
QuitView Refusing(QuitView v) {
    v.writeRefused = true;
    return v;
}

// The link went down this long ago and has not come back.
QuitView DownFor(QuitView v, double usec) {
    // Sets linkUp false and linkFailed true whatever the view said, so a row may pass a view built
    // with the link up and still get a lost link.
    v.linkUp = false;
    v.linkFailed = true;
    v.linkLostForUsec = usec;
    return v;
}

using enum QuitPhase;
using enum QuitStep;

// Rows are grouped by the phase given to the guard. The undo wait is probed on both sides of its
// bound: UndoLinkWaitUsec - 1 still gives Wait, while UndoLinkWaitUsec itself gives
// SayCalibrationNotUndone. A failed link with nothing owed still quits, and the same failure with
// edits owed asks first.
const Case Cases[] = {
    // A new request.
    {"nothing owed", None, View(false, false, false, true, false), Quit},
    {"nothing owed, link down", None, View(false, false, false, false, false), Quit},
    {"edits owed, link up", None, View(false, false, true, true, false), WriteFirst},
    {"edits owed, link down", None, View(false, false, true, false, false), AskQuitWithoutWriting},
    {"calibration running", None, View(true, false, true, true, false), AskCalibration},
    {"calibration running, link down", None, View(true, false, false, false, false),
     AskCalibration},
    {"edits owed, a write refused", None, Refusing(View(false, false, true, true, false)),
     AskQuitWithoutWriting},
    {"nothing owed, a write refused", None, Refusing(View(false, false, false, true, false)), Quit},
    {"returning to run mode", None, View(false, true, false, true, false), WriteFirst},
    {"returning to run mode, link down", None, View(false, true, false, false, false), Quit},
    // Writing the edits.
    {"still writing", Writes, View(false, false, true, true, false), Wait},
    {"written", Writes, View(false, false, false, true, false), Quit},
    {"written, though the link fell after", Writes, View(false, false, false, true, true), Quit},
    {"link fell while writing", Writes, View(false, false, true, true, true),
     AskQuitWithoutWriting},
    {"link down while writing", Writes, View(false, false, true, false, false),
     AskQuitWithoutWriting},
    {"a write refused while writing", Writes, Refusing(View(false, false, true, true, false)),
     AskQuitWithoutWriting},
    {"written, run mode still coming", Writes, View(false, true, false, true, false), Wait},
    // Undoing a calibration.
    {"abort under way", Calibration, View(true, false, false, true, false), Wait},
    {"abort written, run mode coming", Calibration, View(false, true, true, true, false), Wait},
    {"abort done", Calibration, View(false, false, true, true, false), WriteFirst},
    {"link back during the abort", Calibration, View(true, false, false, true, true), Wait},
    {"abort done on a link come back", Calibration, View(false, false, false, true, true),
     WriteFirst},
    {"link just down during the abort", Calibration, View(true, false, false, false, false), Wait},
    {"link down during the abort, waited for", Calibration,
     DownFor(View(true, false, false, true, false), UndoLinkWaitUsec - 1), Wait},
    {"link down past the wait", Calibration,
     DownFor(View(true, false, false, true, false), UndoLinkWaitUsec), SayCalibrationNotUndone},
    {"link down past the wait, run mode coming", Calibration,
     DownFor(View(false, true, false, true, false), UndoLinkWaitUsec), SayCalibrationNotUndone},
};

TEST(QuitGuard, StepsForEveryPhase) {
    for (const Case& c : Cases) {
        // None means no step is under way, so QuitRequested decides; any other phase goes to
        // QuitTick together with the view.
        const QuitStep step = c.phase == None ? QuitRequested(c.view) : QuitTick(c.phase, c.view);
        // Cast to int so a mismatch prints both steps as numbers next to the row's text.
        EXPECT_EQ(int(step), int(c.step)) << c.what;
    }
}

// Every kind of edit still on its way to the ECU holds a quit back.
TEST(QuitGuard, EveryPendingEditCounts) {
    // Each entry changes a single thing on a fresh context, and each one alone must make
    // WritesPending true.
    const std::function<void(ProgramContext&)> edits[] = {
        [](ProgramContext& c) { c.Images.Mem2Write.WantFlags(0x02, true); },
        [](ProgramContext& c) { c.Images.Mem2Write.HoursGas = -1.0; },
        [](ProgramContext& c) { c.Images.Mem3Write.SwitchTemp = 40; },
        [](ProgramContext& c) { c.Images.Mem3Write.CylTime[7] = 0; },
        [](ProgramContext& c) { c.Images.EmulaEdit.Set(86, 1); },
        [](ProgramContext& c) { c.Images.CompEdit[3].Set(31, 4); },
        [](ProgramContext& c) { c.Requests.ModWriteCountdown = 2; },
        [](ProgramContext& c) { c.Requests.InjSetMode = 2; }, // a cylinder set-up step
        [](ProgramContext& c) { c.Requests.ReqSaveFlash = true; },
        [](ProgramContext& c) { c.ParamFileSending = true; },
        [](ProgramContext& c) { c.ParamFilePending = "file.var"; },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        // A new context on each pass keeps one edit from leaking into the next. The first
        // expectation shows that an untouched context owes nothing.
        ProgramContext ctx;
        EXPECT_FALSE(WritesPending(ctx));
        edits[i](ctx);
        EXPECT_TRUE(WritesPending(ctx)) << "edit " << i;
    }
}

} // namespace
} // namespace app
