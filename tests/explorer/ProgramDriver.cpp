#include "explorer/ProgramDriver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace explorer {

namespace {

sim::EcuConfig EcuAt(bool wirePace) {
    sim::EcuConfig config = testing_support::SimRig::Quiet();
    config.fast = !wirePace;
    return config;
}

constexpr double Never = std::numeric_limits<double>::infinity();
// While a script line is queued, time passes in steps of this (the runner takes one line
// per event-loop turn).
constexpr double ScriptStepUsec = 1000;

} // namespace

bool ProgramDriver::TimerFilter::eventFilter(QObject*, QEvent* event) {
    return event->type() == QEvent::Timer; // played on simulated time
}

double ProgramDriver::Clock::NowUsec() {
    return driver_.rig_->time.NowUsec();
}

void ProgramDriver::Clock::PumpEvents() {
    driver_.rig_->time.PumpEvents();
}

void ProgramDriver::Clock::Idle(double maxUsec) {
    const double now = NowUsec();
    double step = maxUsec > 0 ? maxUsec : 1;
    if (!driver_.ScriptIdle()) {
        step = std::min(step, ScriptStepUsec);
    }
    step = std::min(step, driver_.NextDueUsec() - now);
    driver_.rig_->time.Advance(std::max(step, 1.0));
}

ProgramDriver::ProgramDriver(bool wirePace)
    : rig_(std::make_unique<testing_support::SimProgram>(EcuAt(wirePace))),
      noFile_([](QWidget*, const ui::FileDialogRequest&) { return QString(); }),
      noInput_([](const QString&, const QString&, const QString&) { return QString(); }) {}

ProgramDriver::~ProgramDriver() {
    rig_->StopTimers();
    clockScope_.reset();
    script_.reset();
    rig_.reset();
}

bool ProgramDriver::Start(double boundUsec) {
    rig_->StageProgram();
    rig_->Stage({"LNG/Default.Xar", "LNG/DefaultCng.Xar"});
    rig_->Prepare();
    rig_->BuildProgram();
    app::FrmLX735& window = rig_->Window();
    for (QTimer* timer : {&window.Timer1(), &window.Timer2(), &window.Timer3()}) {
        timer->installEventFilter(&filter_);
    }
    played_ = {{&window.Timer1(), [&window] { window.Timer1_Timer(); }},
               {&window.Timer2(), [&window] { window.Timer2_Timer(); }}};
    script_ = std::make_unique<script::TestScript>(
        window, [this](const QString& text) { records_ << text; });
    rig_->time.onPump = [this] { Pump(); };
    clockScope_ = std::make_unique<support::ScopedTimeSource>(clock_);
    window.Show();
    rig_->StartTimers();
    playing_ = true;
    return RunUntil(
        [this] {
            return Context().Images.Blocks.SettingsRead() &&
                   Context().Images.Blocks.Read(ecudata::EditBlock::Emula);
        },
        boundUsec);
}

// A timer started or given a new interval since it was last seen runs from now.
void ProgramDriver::Refresh(Played& played, double now) {
    const bool running = playing_ && played.timer->isActive();
    if (running && (!played.running || played.timer->interval() != played.interval)) {
        played.interval = played.timer->interval();
        played.dueUsec = now + played.interval * 1000.0;
    }
    played.running = running;
}

double ProgramDriver::NextDueUsec() {
    const double now = NowUsec();
    double due = nextDueUsec ? nextDueUsec() : Never;
    for (Played& played : played_) {
        Refresh(played, now);
        if (played.running) {
            due = std::min(due, played.dueUsec);
        }
    }
    return due;
}

void ProgramDriver::Pump() {
    ++pumps_;
    // One time for the pump: a tick that waits does not move the others' turns.
    const double now = NowUsec();
    for (Played& played : played_) {
        Refresh(played, now);
        if (!played.running || now < played.dueUsec) {
            continue;
        }
        played.dueUsec = now + played.interval * 1000.0;
        played.tick();
        // A tick that set the interval started the timer afresh at its end.
        Refresh(played, NowUsec());
    }
    if (onPump) {
        onPump(support::WaitDepth());
    }
    // The script runner's turn, and the events the program posted.
    QCoreApplication::processEvents();
}

void ProgramDriver::Feed(const QStringList& lines) {
    QStringList fed;
    for (QString line : lines) {
        fed << line.replace("$TREE", Tree());
    }
    script_->Enqueue(fed);
}

bool ProgramDriver::RunUntil(const std::function<bool()>& condition, double boundUsec) {
    const double end = NowUsec() + boundUsec;
    while (!condition()) {
        const double now = NowUsec();
        if (now >= end) {
            return false;
        }
        clock_.PumpEvents();
        if (!condition()) {
            clock_.Idle(end - now);
        }
    }
    return true;
}

double ProgramDriver::NowUsec() const {
    return support::GetTimeUsec();
}

} // namespace explorer
