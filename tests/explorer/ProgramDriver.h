#pragma once

// The one place the explorer touches the rig: the program's whole composition on the
// simulated ECU, the test script fed from the rig's pump, simulated time passed. Every
// timer of the program (the script runner's and the link-step gate's recheck among them)
// and every posted event run on the rig's simulated clock, so a seed runs the same way
// whenever it runs.

#include "common/FileFaults.h"
#include "common/SimProgram.h"
#include "explorer/StallWatch.h"
#include "script/TestScript.h"
#include "support/MessageBox.h"
#include "ui/CommonDialog.h"
#include "ui/InputBox.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace explorer {

// An acting line's wait: from its being fed (or, queued behind another, from that one's
// being carried out) to its being carried out, less what the line itself takes (a press,
// a hold).
struct InputDelay {
    QString line;
    double usec = 0;
    // A box the program raised meanwhile: the installer answers it first. The rig answers
    // a box as it is raised, so none stands when a line is fed.
    bool box = false;
};

class ProgramDriver {
public:
    // A run that stops is told to onStall, which must not return: the simulated clock
    // far past the end of the explorer's wait, or standing still for the wall limit. The
    // ECU runs the firmware identity given (sim::Identity's text form).
    ProgramDriver(bool wirePace, StallHandler onStall, double stallWallSec,
                  const QString& identity = DayOlderIdentity);

    // The image's version of a day before the image's: the About box offers the update, so
    // that the update window can be opened as an installer opens it.
    static constexpr const char* DayOlderIdentity = "01.12 13/04/2011 LX735 SEQGAS T468";
    ~ProgramDriver();
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    // Builds and shows the program and starts its timers; True once the first read of
    // every block has come in within the bound (and the developer view, if asked, is on:
    // switched as the installer switches it, by its hot key and password).
    bool Start(double boundUsec, bool developerView);

    // Queued for the script runner, which takes them where it would take a user's line.
    // A line "engine CONTROL" is the installer's act on the vehicle (the key, the engine's
    // speed), in the simulator's control form ("engine set key 0"): it is taken once every
    // line fed before it has been carried out, and the lines after it wait for it.
    void Feed(const QStringList& lines);
    bool ScriptIdle() const { return script_ && script_->Idle() && held_.empty(); }
    // The longest the lines fed and not yet carried out may take: their own waits, and a
    // moment each.
    double LinesLeftUsec() const;

    // Called at every pump of simulated time, inside the program's waits too, with the
    // depth of waits under way (1: none of the program's).
    std::function<void(int depth)> onPump;

    // Called as a parameter file's load (File > Load's send, or the off-line take) starts
    // and as it ends, with what the load gave (True: the file is done with).
    std::function<void(const QString& path)> onLoadStart;
    std::function<void(const QString& path, bool done)> onLoadEnd;
    // Called as the program raises a box, before it is answered: what the installer did
    // up to then is looked at before the box, whatever else the same pump does after it.
    std::function<void()> onBox;
    // Called with each record of the script as it is made, inside the line that makes it
    // (a file dialog's answer before the program takes it).
    std::function<void(const QString& record)> onRecord;

    // BIN/SetCom.ini written over the rig's quick link timings, when set before Start:
    // the program's shipped timings, for one.
    std::optional<QByteArray> setCom;

    // Lets simulated time pass in 1 ms steps until the condition holds (True) or the
    // bound has passed.
    bool RunUntil(const std::function<bool()>& condition, double boundUsec);
    void RunFor(double usec) {
        RunUntil([] { return false; }, usec);
    }
    double NowUsec() const;

    sim::Ecu& Ecu() { return rig_->ecu; }
    app::ProgramContext& Context() { return *rig_->context; }
    app::FrmLX735& Window() { return rig_->Window(); }
    const calibration::TaraRun& Calibration() const { return *rig_->program->calibrationPages.run; }
    QString Tree() const { return rig_->tree.Path("").chopped(1); }
    // Every box shown so far (the rig answers those the script does not).
    const std::vector<testing_support::MsgBoxCapture::Box>& Boxes() const {
        return rig_->boxes.boxes;
    }
    // The button each of those boxes got, in the same order.
    const std::vector<int>& Answers() const { return answers_; }
    // What the script recorded: lines run or refused, answers given; and the engine lines
    // taken (as fed, or with " refused (why)").
    const QStringList& Records() const { return records_; }
    // Every acting line carried out so far, with its wait.
    const std::vector<InputDelay>& InputDelays() const { return inputDelays_; }
    // The first event-loop wait begun inside a link or poll tick, and in which; none may.
    const std::optional<QString>& FirstWaitInTick() const { return firstWaitInTick_; }

private:
    // A line fed and not yet carried out.
    struct Fed {
        QString line;
        bool acts = false;  // as the installer's keys and mouse do
        double dueUsec = 0; // fed, or the line before carried out
        std::size_t boxes = 0;
    };

    void Pump();
    void Release();
    void WatchLoads();
    void WatchWaitsInTicks();
    void TakeRecord(const QString& text);
    void Due(Fed& fed);

    std::unique_ptr<testing_support::SimProgram> rig_;
    // The folder "full" of the run's tree: every write below it fails as on a full disk.
    testing_support::FailWritesBelow fullDisk_;
    ui::ScopedFileDialogHandler noFile_;
    ui::ScopedInputBoxHandler noInput_;
    std::unique_ptr<script::TestScript> script_;
    std::unique_ptr<support::ScopedMsgBoxHandler> boxWatch_; // ahead of the script's answers
    QStringList records_;
    std::vector<int> answers_;
    std::deque<Fed> fed_;
    std::deque<QString> held_; // behind an engine line still to be taken
    std::vector<InputDelay> inputDelays_;
    std::optional<QString> firstWaitInTick_;
    std::function<void()> rigPump_;
    StallHandler onStall_;
    StallWatch stallWatch_;
    double untilUsec_ = -1; // the end of the explorer's wait under way (-1: none)
};

} // namespace explorer
