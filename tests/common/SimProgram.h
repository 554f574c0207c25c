#pragma once

// The program's whole composition (program::Program, as main makes it) on the rig's
// prepared context: the main window with every library's pages, every callback slot
// filled by the program, and every timer of the program on the rig's simulated clock.
// The test script runs on the window as in the program, fed line by line by the rig and
// carried out by the script runner's own rule as simulated time passes.

#include "common/SimWindow.h"
#include "monitor/LivePage.h"
#include "program/Program.h"
#include "script/TestScript.h"
#include "support/MessageBox.h"
#include "ui/CommonDialog.h"
#include "ui/InputBox.h"

#include <QStringList>
#include <memory>

namespace testing_support {

class SimProgram : public SimWindowBase {
public:
    explicit SimProgram(const sim::EcuConfig& config = Quiet(), int com = 1);
    ~SimProgram() override;

    // The program on the context (after Prepare); its window not yet shown.
    void BuildProgram();
    // Shows the window and enables its timers, as main does.
    void Start();

    app::FrmLX735& Window() { return program->window; }
    monitor::LivePage& Live() { return *program->liveMonitor.live; }

    // Queues a line of the test script (script/TestScript.h); it runs when the runner
    // takes it, at a pump of the simulated clock, inside a wait or a dialog as the
    // runner's rule allows.
    void Feed(const QString& line);
    // Nothing fed is left to run or under way.
    bool ScriptIdle() const { return !script_ || script_->Idle(); }

    // What the run showed, each line stamped with the simulated time in µs: every line
    // of the script as the runner records it (carried out, refused, the readings, the
    // boxes and dialogs it answered) and every message box, input box and file dialog
    // the program raised (the input boxes and file dialogs the script did not answer
    // are cancelled; the boxes get their first button, as in every test run).
    QStringList trace;

    std::unique_ptr<program::Program> program;

protected:
    app::FrmLX735* Shown() override { return program ? &program->window : nullptr; }

private:
    void Trace(const QString& text);

    support::ScopedMsgBoxHandler tracedBoxes_;
    ui::ScopedInputBoxHandler tracedInputs_;
    ui::ScopedFileDialogHandler tracedFiles_;
    std::unique_ptr<script::TestScript> script_;
};

} // namespace testing_support
