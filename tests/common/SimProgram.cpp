/*
 * Runs the whole program on the rig's simulated clock and traces each message box, input box and
 * file dialog it raises. Script lines go to a runner created when the first line is fed.
 */
#include "common/SimProgram.h"

#include "script/ScriptControls.h"

namespace testing_support {

SimProgram::SimProgram(const sim::EcuConfig& config, int com)
    : SimWindowBase(config, com),
      tracedBoxes_([this](const QString& prompt, int style, const QString& title) {
          Trace("box: " + script::Quoted(title) + " " + script::Quoted(prompt));
          // After tracing, the box passes on to the handler installed before this one, which gives
          // the answer.
          return tracedBoxes_.Previous()(prompt, style, title);
      }),
      tracedInputs_([this](const QString& prompt, const QString& title, const QString&) {
          Trace("input box: " + script::Quoted(title) + " " + script::Quoted(prompt));
          // Input boxes, like file dialogs, are traced and answered with an empty string.
          return QString();
      }),
      tracedFiles_([this](QWidget*, const ui::FileDialogRequest& request) {
          Trace("file dialog: " +
                QString(request.action == ui::FileDialogAction::Open ? "open " : "save ") +
                script::Quoted(request.initialFolder));
          return QString();
      }) {}

SimProgram::~SimProgram() {
    // Timers stop first; the script is dropped before the program because it was built on the
    // program's window.
    StopTimers();
    script_.reset();
    program.reset();
}

void SimProgram::BuildProgram() {
    program = std::make_unique<program::Program>(*context);
}

void SimProgram::Start() {
    Window().Show();
    StartTimers();
}

void SimProgram::Feed(const QString& line) {
    if (!script_) {
        script_ = std::make_unique<script::TestScript>(
            Window(), [this](const QString& text) { Trace(text); });
    }
    script_->Enqueue({line});
}

void SimProgram::Trace(const QString& text) {
    trace << QString::number(time.NowUsec(), 'f', 0) + " " + text;
}

} // namespace testing_support
