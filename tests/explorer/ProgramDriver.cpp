#include "explorer/ProgramDriver.h"

#include "support/Clock.h"

namespace explorer {

namespace {

sim::EcuConfig EcuAt(bool wirePace) {
    sim::EcuConfig config = testing_support::SimRig::Quiet();
    config.fast = !wirePace;
    return config;
}

} // namespace

ProgramDriver::ProgramDriver(bool wirePace)
    : rig_(std::make_unique<testing_support::SimProgram>(EcuAt(wirePace))),
      noFile_([](QWidget*, const ui::FileDialogRequest&) { return QString(); }),
      noInput_([](const QString&, const QString&, const QString&) { return QString(); }) {}

ProgramDriver::~ProgramDriver() {
    rig_->StopTimers();
    script_.reset();
    rig_.reset();
}

bool ProgramDriver::Start(double boundUsec) {
    rig_->StageProgram();
    rig_->Stage({"LNG/Default.Xar", "LNG/DefaultCng.Xar"});
    rig_->Prepare();
    rig_->BuildProgram();
    app::FrmLX735& window = rig_->Window();
    script_ = std::make_unique<script::TestScript>(window, [this](const QString& text) {
        static const QString ran = QStringLiteral("command: ");
        if (text.startsWith(ran) && support::InputHeld() &&
            script::ActsAsInput(text.mid(ran.size()))) {
            actsInTick_ << text;
        }
        records_ << text;
    });
    rigPump_ = rig_->time.onPump;
    rig_->time.onPump = [this] { Pump(); };
    window.Show();
    rig_->StartTimers();
    return RunUntil(
        [this] {
            return Context().Images.Blocks.SettingsRead() &&
                   Context().Images.Blocks.Read(ecudata::EditBlock::Emula);
        },
        boundUsec);
}

void ProgramDriver::Pump() {
    if (rigPump_) {
        rigPump_();
    }
    if (onPump) {
        onPump(support::WaitDepth());
    }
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
        if (NowUsec() >= end) {
            return false;
        }
        support::WaitUsec(1000);
    }
    return true;
}

double ProgramDriver::NowUsec() const {
    return support::GetTimeUsec();
}

} // namespace explorer
