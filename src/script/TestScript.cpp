/*
 * Reads script lines from a command file, queues them, and carries them out one per timer tick.
 * WatchFile takes the file when its folder changes, or on a slow timer, deletes it, and hands its
 * non-blank lines to Enqueue. Step either polls the pending line's step or takes the next queued
 * line, and RunLine passes that line through Split, Prepare and the verb table to a handler. The
 * handler's Outcome decides whether the line is recorded at once or waits as pending. The scoped
 * box, input and file handlers use answers queued by the answer, input and file lines, and fall
 * back to the handlers they replaced.
 */
#include "script/TestScript.h"

#include "script/ScriptControls.h"
#include "script/ScriptRunner.h"
#include "support/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>
#include <utility>

namespace script {

namespace {

// The command file is taken when its folder changes; the slow look is a fallback for
// a file system that tells no changes, kept rare so that the hook costs the program
// under test (and its benchmark) next to nothing.
constexpr int WatchIntervalMs = 1000;
constexpr int PendingIntervalMs = 5; // how often a line under way looks at the time

// The buttons a message box of this style shows, with their answers.
QList<QPair<QString, int>> BoxButtons(int style) {
    // Only the low three bits choose the button set, so other bits of the style are ignored here;
    // any value not listed gives the single OK button.
    switch (style & 7) {
    case support::vbOKCancel:
        return {{"OK", support::vbOK}, {"Cancel", support::vbCancel}};
    case support::vbYesNoCancel:
        return {{"Yes", support::vbYes}, {"No", support::vbNo}, {"Cancel", support::vbCancel}};
    case support::vbYesNo:
        return {{"Yes", support::vbYes}, {"No", support::vbNo}};
    default:
        return {{"OK", support::vbOK}};
    }
}

} // namespace

// A line that does not split, such as one with an unclosed quote, or an empty one, gives false;
// reading, waiting and answering verbs are not counted.
bool ActsAsInput(const QString& line) {
    static const QStringList verbs = {"click",  "dblclick", "rclick", "press",   "drag",
                                      "choose", "type",     "key",    "keydown", "keyup",
                                      "hold",   "slide",    "wheel",  "tab",     "close"};
    const std::optional<Words> words = script::Split(line);
    return words && !words->text.isEmpty() && verbs.contains(words->text[0]);
}

// Each handler takes its queued answer with std::exchange, so an answer serves one dialog only;
// with none queued, the call goes to the handler it replaced.
TestScript::Runner::Runner(QWidget& window, Recorder recorder)
    : mainWindow(window), record(std::move(recorder)),
      boxes([this](const QString& p, int s, const QString& t) { return AnswerBox(p, s, t); }),
      inputs([this](const QString& prompt, const QString& title, const QString& text) {
          if (!inputAnswer) {
              return inputs.Previous()(prompt, title, text);
          }
          const QString answer = *std::exchange(inputAnswer, std::nullopt);
          record("input box answered: " + script::Quoted(answer));
          return answer;
      }),
      files([this](QWidget* owner, const ui::FileDialogRequest& request) {
          if (!fileAnswer) {
              return files.Previous()(owner, request);
          }
          const QString answer = *std::exchange(fileAnswer, std::nullopt);
          // The filter says which dialog took the answer: a name queued for one dialog
          // may be taken by another that opens first.
          record("file dialog answered: " +
                 (answer.isEmpty() ? QStringLiteral("cancel") : script::Quoted(answer)) + " for " +
                 script::Quoted(request.filter));
          return answer;
      }) {
    // Word counts include the verb, and Prepare enforces them before any handler runs, so Until
    // may read w.text[4] (minimum 5) unchecked; Grab checks its optional third word itself.
    verbs = {
        {"click", {2, 5, &Runner::Click}},     {"dblclick", {2, 5, &Runner::DblClick}},
        {"rclick", {2, 5, &Runner::RClick}},   {"press", {3, 4, &Runner::Press}},
        {"drag", {4, 6, &Runner::Drag}},       {"choose", {3, 3, &Runner::Choose}},
        {"type", {3, 3, &Runner::Type}},       {"key", {3, 3, &Runner::Key}},
        {"keydown", {3, 3, &Runner::KeyDown}}, {"keyup", {3, 3, &Runner::KeyUp}},
        {"hold", {4, 4, &Runner::Hold}},       {"slide", {3, 3, &Runner::Slide}},
        {"tab", {3, 3, &Runner::Tab}},         {"close", {1, 2, &Runner::Close}},
        {"answer", {2, 2, &Runner::Answer}},   {"input", {2, 2, &Runner::Input}},
        {"file", {2, 2, &Runner::File}},       {"read", {2, 2, &Runner::Read}},
        {"grid", {2, 2, &Runner::Grid}},       {"items", {2, 2, &Runner::Items}},
        {"wait", {2, 2, &Runner::Wait}},       {"until", {5, 5, &Runner::Until}},
        {"grab", {2, 3, &Runner::Grab}},       {"window", {1, 1, &Runner::Window}},
        {"wheel", {3, 3, &Runner::Wheel}},
    };
    stepTimer.OnTimeout([this] { Step(); });
}

int TestScript::Runner::Nesting() const {
    // A modal dialog or a support wait opened by a line's handler nests a loop and raises this
    // number.
    return QThread::currentThread()->loopLevel() + support::WaitDepth();
}

// The timer is started afresh before every line: a timer does not fire again while its
// own event is being handled, and a fresh one can fire inside the line's nested loops.
void TestScript::Runner::Schedule(bool fresh) {
    // Nothing queued and nothing pending: the timer stops until Enqueue or RunLine schedules
    // again.
    if (queue.isEmpty() && !pending) {
        stepTimer.stop();
        return;
    }
    // A pending step is polled every 5 ms; queued lines are taken at 0 ms, as soon as the event
    // loop is free.
    const int interval = pending ? PendingIntervalMs : 0;
    // When not fresh, an active timer with the right interval is left alone, so adding lines does
    // not push back its next tick.
    if (fresh || !stepTimer.isActive() || stepTimer.interval() != interval) {
        stepTimer.start(interval);
    }
}

void TestScript::Runner::Step() {
    // Example: a click delivered at nesting 1 opens a modal dialog, whose loop runs at 2; a tick
    // there runs the next line, which can answer the dialog, while ticks back at 1 wait.
    if (!deliveries.isEmpty() && Nesting() <= deliveries.back()) {
        return; // the line before is still in its handler at this level
    }
    struct Delivery {
        // The nesting is pushed on entry and popped on scope exit, however the handler returns.
        Delivery(Runner& r) : runner(r) { runner.deliveries.append(runner.Nesting()); }
        ~Delivery() { runner.deliveries.removeLast(); }
        Runner& runner;
    };
    if (pending) {
        // A tick inside a nested loop opened by the step itself must not run that step again while
        // it is still on the stack.
        if (pendingBusy) {
            return;
        }
        pendingBusy = true;
        Schedule(true);
        std::optional<QString> end;
        {
            Delivery delivery(*this);
            end = pending->step();
        }
        pendingBusy = false;
        // A pending line is recorded only here, once its step ends; "wait 100" is logged as
        // "command: wait 100" after 100 ms.
        if (end) {
            record((end->isEmpty() ? "command: " : "command refused: ") + pending->line +
                   (end->isEmpty() ? QString() : " (" + *end + ")"));
            pending.reset();
            Schedule(false);
        }
        return;
    }
    if (queue.isEmpty()) {
        Schedule(false);
        return;
    }
    // The line is removed and the timer restarted before it runs, so a nested loop it opens can
    // deliver the next line.
    const QString line = queue.takeFirst();
    Schedule(true);
    Delivery delivery(*this);
    RunLine(line);
}

void TestScript::Runner::RunLine(const QString& line) {
    const std::optional<Words> words = script::Split(line);
    Outcome outcome = words ? Prepare(*words) : Outcome{"a quote is not closed", {}, {}};
    if (!outcome.refusal.isEmpty()) {
        record("command refused: " + line + " (" + outcome.refusal + ")");
        return;
    }
    // The "command:" record comes before act, so records made by act, such as "read:" lines,
    // follow it.
    if (outcome.step) {
        pending = Pending{line, std::move(outcome.step)};
        Schedule(false);
    } else {
        record("command: " + line);
    }
    if (outcome.act) {
        outcome.act();
    }
}

Outcome TestScript::Runner::Prepare(const Words& words) {
    // A comment returns an empty Outcome, with no refusal and no step, so RunLine records it as a
    // command.
    if (words.text.isEmpty() || words.text[0].startsWith('#')) {
        return {}; // a comment
    }
    const QString verb = words.text[0];
    const auto found = verbs.find(verb);
    if (found == verbs.end()) {
        return {"unknown command " + verb, {}, {}};
    }
    if (words.text.size() < found->minWords || words.text.size() > found->maxWords) {
        return {QStringLiteral("wrong number of words"), {}, {}};
    }
    return (this->*found->handler)(words);
}

int TestScript::Runner::AnswerBox(const QString& prompt, int style, const QString& title) {
    // Recorded and answered as every box is, then given the answer chosen for it.
    const int shown = boxes.Previous()(prompt, style, title);
    if (boxAnswers.isEmpty()) {
        return shown;
    }
    const QString chosen = boxAnswers.takeFirst();
    // The queued answer is used up even when it matches no button; the refusal is recorded and the
    // box's own answer is returned.
    for (const auto& [name, answer] : BoxButtons(style)) {
        if (name.compare(chosen, Qt::CaseInsensitive) == 0) {
            record("box answered: " + name);
            return answer;
        }
    }
    record("command refused: answer " + chosen + " (the box has no " + chosen + " button)");
    return shown;
}

Outcome TestScript::Runner::Answer(const Words& w) {
    // The name is checked against the four buttons here, and its canonical spelling is queued:
    // "answer yes" queues "Yes".
    for (const char* name : {"OK", "Cancel", "Yes", "No"}) {
        if (w.text[1].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return {{}, [this, name] { boxAnswers.append(QString::fromLatin1(name)); }, {}};
        }
    }
    return {"no button " + w.text[1], {}, {}};
}

Outcome TestScript::Runner::Input(const Words& w) {
    return {{}, [this, text = w.text[1]] { inputAnswer = text; }, {}};
}

Outcome TestScript::Runner::File(const Words& w) {
    // A quoted word is always a path, even "cancel"; only the bare word cancel queues "", which
    // the file handler returns as a cancel.
    if (!w.quoted[1] && w.text[1] != QLatin1String("cancel")) {
        return {QStringLiteral("FILE \"PATH\" or FILE cancel"), {}, {}};
    }
    return {{}, [this, path = w.quoted[1] ? w.text[1] : QString()] { fileAnswer = path; }, {}};
}

TestScript::TestScript(QWidget& mainWindow, Recorder record)
    : runner_(std::make_unique<Runner>(mainWindow, std::move(record))) {}

TestScript::~TestScript() = default;

void TestScript::WatchFile(const QString& path) {
    const auto take = [this, path] {
        QFile file(path);
        // A folder change or timer tick with no file present does nothing.
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
            return;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        file.close();
        // The file is deleted once read, so the watcher and the timer do not both take the same
        // lines.
        file.remove();
        QStringList kept;
        for (const QString& line : lines) {
            // Trimming also drops a "\r" left by the split on "\n".
            if (!line.trimmed().isEmpty()) {
                kept << line.trimmed();
            }
        }
        Enqueue(kept);
    };
    // Writers put the file in place whole, by a rename into its folder.
    runner_->watcher.addPath(QFileInfo(path).absolutePath());
    QObject::connect(&runner_->watcher, &QFileSystemWatcher::directoryChanged, take);
    runner_->watchTimer.OnTimeout(take);
    runner_->watchTimer.start(WatchIntervalMs);
    support::RunLater(runner_->watcher, 0, take); // a file put there before the start
}

void TestScript::Enqueue(const QStringList& lines) {
    runner_->queue += lines;
    // The timer starts if idle; an active tick is left as it is.
    runner_->Schedule(false);
}

bool TestScript::Idle() const {
    return runner_->queue.isEmpty() && !runner_->pending;
}

std::unique_ptr<TestScript> TestScriptFromEnvironment(QWidget& mainWindow,
                                                      TestScript::Recorder record) {
    // Without the environment variable no script is made, and the caller gets nullptr.
    const QString path = qEnvironmentVariable("LX735_TEST_COMMANDS");
    if (path.isEmpty()) {
        return nullptr;
    }
    auto script = std::make_unique<TestScript>(mainWindow, std::move(record));
    script->WatchFile(path);
    return script;
}

} // namespace script
