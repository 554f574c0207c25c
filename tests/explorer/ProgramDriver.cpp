#include "explorer/ProgramDriver.h"

#include "calibration/TaraRun.h"
#include "script/ScriptWords.h"
#include "sim/Control.h"
#include "support/Clock.h"

#include <QApplication>
#include <QDir>
#include <algorithm>

namespace explorer {

namespace {

// Tells the send's end; one stopped on the way (a new link, the close) ends kept queued,
// as the program keeps the file.
struct LoadEndTeller {
    ProgramDriver* driver;
    QString path;
    bool done = false;
    bool ended = false;
    ~LoadEndTeller() {
        if (driver->onLoadEnd) {
            driver->onLoadEnd(path, ended && done);
        }
    }
};

support::Task<bool> WatchedLoad(ProgramDriver* driver, QString path, support::Task<bool> send) {
    LoadEndTeller teller{driver, path};
    teller.done = co_await std::move(send);
    teller.ended = true;
    co_return teller.done;
}

sim::EcuConfig EcuAt(bool wirePace, const QString& identity) {
    sim::EcuConfig config = testing_support::SimRig::WithIdentity(identity);
    config.fast = !wirePace;
    return config;
}

// What a line takes itself at most: a press, a hold or a wait lasts as long as it says, an
// until as long as it may wait.
double OwnLengthUsec(const QString& line) {
    const std::optional<script::Words> words = script::Split(line);
    if (!words || words->text.isEmpty()) {
        return 0;
    }
    const QString& verb = words->text[0];
    const int at = verb == QLatin1String("wait")    ? 1
                   : verb == QLatin1String("press") ? 2
                   : verb == QLatin1String("hold")  ? 3
                   : verb == QLatin1String("until") ? 4
                                                    : -1;
    return at > 0 ? script::Number(words->text.value(at)).value_or(0) * 1000.0 : 0;
}

// Beyond its own length, a line is carried out between two ticks.
constexpr double LineAllowanceUsec = 1e6;

} // namespace

ProgramDriver::ProgramDriver(bool wirePace, StallHandler onStall, double stallWallSec,
                             const QString& identity)
    : rig_(std::make_unique<testing_support::SimProgram>(EcuAt(wirePace, identity))),
      fullDisk_(rig_->tree.Path("full")),
      noFile_([](QWidget*, const ui::FileDialogRequest&) { return QString(); }),
      noInput_([](const QString&, const QString&, const QString&) { return QString(); }),
      onStall_(std::move(onStall)), stallWatch_(onStall_, stallWallSec) {}

ProgramDriver::~ProgramDriver() {
    support::OnWaitInTick(nullptr);
    rig_->StopTimers();
    boxWatch_.reset();
    script_.reset();
    rig_.reset();
}

bool ProgramDriver::Start(double boundUsec, bool developerView) {
    rig_->StageProgram();
    if (setCom) {
        rig_->tree.Write("BIN/SetCom.ini", *setCom);
    }
    // The files of the program's folder the rows' windows read: the files File > Load
    // offers, and the viewer's channel settings.
    rig_->Stage({"LNG/Default.Xar", "LNG/DefaultCng.Xar", "LNG/OsciConfig.ini"});
    QDir().mkpath(rig_->tree.Path("full"));
    rig_->Prepare();
    rig_->BuildProgram();
    WatchLoads();
    app::FrmLX735& window = rig_->Window();
    script_ = std::make_unique<script::TestScript>(window, [this](const QString& text) {
        records_ << text;
        TakeRecord(text);
        if (onRecord) {
            onRecord(text);
        }
    });
    WatchWaitsInTicks();
    boxWatch_ = std::make_unique<support::ScopedMsgBoxHandler>(
        [this](const QString& prompt, int style, const QString& title) {
            if (onBox) {
                onBox();
            }
            const int answer = boxWatch_->Previous()(prompt, style, title);
            answers_.push_back(answer);
            return answer;
        });
    rigPump_ = rig_->time.onPump;
    rig_->time.onPump = [this] { Pump(); };
    window.Show();
    rig_->StartTimers();
    if (developerView) {
        Feed({"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X"});
    }
    return RunUntil(
               [this] {
                   return Context().Images.Blocks.SettingsRead() &&
                          Context().Images.Blocks.Read(ecudata::EditBlock::Emula) && ScriptIdle();
               },
               boundUsec) &&
           Context().DeveloperView == developerView;
}

void ProgramDriver::WatchLoads() {
    auto& load = rig_->program->liveMonitor.hooks.FileParametriInvia;
    load = [this, send = load.Target()](const QString& path) {
        if (onLoadStart) {
            onLoadStart(path);
        }
        return WatchedLoad(this, path, send(path));
    };
}

// Replaces the rig's hook: the explorer tells the first such wait as a violation of its own.
void ProgramDriver::WatchWaitsInTicks() {
    support::OnWaitInTick([this](const QString& what) {
        if (firstWaitInTick_) {
            return;
        }
        const app::MainTicks& ticks = Context().Ticks;
        const QString tick = ticks.Timer1 && ticks.Timer2
                                 ? QStringLiteral("the link and poll ticks")
                             : ticks.Timer1 ? QStringLiteral("the link tick")
                                            : QStringLiteral("the poll tick");
        const QWidget* modal = QApplication::activeModalWidget();
        firstWaitInTick_ =
            QStringLiteral("%1 inside %2 (modal window: %3)")
                .arg(what, tick, modal ? modal->objectName() : QStringLiteral("none"));
    });
}

// The lines are carried out in the order fed, each recorded once, carried out or refused.
void ProgramDriver::TakeRecord(const QString& text) {
    if (fed_.empty()) {
        return;
    }
    const Fed& head = fed_.front();
    if (text != "command: " + head.line &&
        !text.startsWith("command refused: " + head.line + " (")) {
        return;
    }
    if (head.acts) {
        const double usec = std::max(0.0, NowUsec() - head.dueUsec - OwnLengthUsec(head.line));
        inputDelays_.push_back({head.line, usec, Boxes().size() > head.boxes});
    }
    fed_.pop_front();
    if (!fed_.empty()) {
        Due(fed_.front());
    }
}

void ProgramDriver::Due(Fed& fed) {
    fed.dueUsec = NowUsec();
    fed.boxes = Boxes().size();
}

void ProgramDriver::Pump() {
    const double now = NowUsec();
    stallWatch_.Moved(now);
    // Only a wait of the program's own pumps this late: the explorer's has ended.
    if (untilUsec_ >= 0 && now > untilUsec_ + StallGraceUsec) {
        const QWidget* modal = QApplication::activeModalWidget();
        onStall_(QStringLiteral("the program's waits went on %1 s past the end of the explorer's "
                                "wait (modal window: %2)")
                     .arg(StallGraceUsec / 1e6)
                     .arg(modal ? modal->objectName() : QStringLiteral("none")));
    }
    if (rigPump_) {
        rigPump_();
    }
    if (!held_.empty()) {
        Release();
    }
    if (onPump) {
        onPump(support::WaitDepth());
    }
}

void ProgramDriver::Feed(const QStringList& lines) {
    for (QString line : lines) {
        held_.push_back(line.replace("$TREE", Tree()));
    }
    Release();
}

// The script's lines up to the next engine line go to the runner; the engine line is
// taken once they have all been carried out.
void ProgramDriver::Release() {
    static const QString engine = QStringLiteral("engine ");
    QStringList fed;
    while (!held_.empty()) {
        const QString line = held_.front();
        if (line.startsWith(engine)) {
            if (!fed_.empty() || !fed.isEmpty()) {
                break;
            }
            QString why;
            const bool taken = sim::ApplyControlLine(Ecu(), line.mid(engine.size()), &why);
            // Recorded apart from the script's lines: it chooses nothing in the program.
            records_ << (taken ? line : line + " refused (" + why + ")");
            held_.pop_front();
            continue;
        }
        fed << line;
        fed_.push_back({line, script::ActsAsInput(line)});
        if (fed_.size() == 1) {
            Due(fed_.front());
        }
        held_.pop_front();
    }
    if (!fed.isEmpty()) {
        script_->Enqueue(fed);
    }
}

bool ProgramDriver::RunUntil(const std::function<bool()>& condition, double boundUsec) {
    const double end = NowUsec() + boundUsec;
    untilUsec_ = end;
    bool held = condition();
    while (!held && NowUsec() < end) {
        support::WaitUsec(1000);
        held = condition();
    }
    untilUsec_ = -1;
    return held;
}

double ProgramDriver::LinesLeftUsec() const {
    double usec = 0;
    for (const Fed& fed : fed_) {
        usec += OwnLengthUsec(fed.line) + LineAllowanceUsec;
    }
    for (const QString& line : held_) {
        usec += OwnLengthUsec(line) + LineAllowanceUsec;
    }
    return usec;
}

double ProgramDriver::NowUsec() const {
    return support::GetTimeUsec();
}

} // namespace explorer
