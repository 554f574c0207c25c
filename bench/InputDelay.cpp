// lx735-bench-input: how long the installer's keys and clicks wait to be carried out, on
// the link timings the program ships with (reply wait 4 s, ten resends, Idle_usec 100 ms)
// and the ECU at the wire pace. The program's whole composition runs in process on
// simulated time (the explorer's driver, which measures each acting script line from its
// being fed to its being carried out), so the figures are the same on every run of a
// seed. A tab change is fed at seeded random moments in three situations: while the ECU
// answers, while it is silent (switched off, for a minute at a time, then back), and
// while a parameter file's send is under way (File > Load of the default set, again and
// again); and at moments of a silence that falls during a calibration (a tab change) and
// during the signal viewer's recording (one of its zoom and time-base buttons), each
// started again after the silence. Prints the median, the 99th percentile and the maximum
// of each.
// Run by hand; not a test.
//
//   lx735-bench-input [--lines N] [--seed S]

#include "explorer/InputDelays.h"
#include "explorer/Prng.h"
#include "explorer/ProgramDriver.h"
#include "sim/Ecu.h"
#include "sim/Frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using explorer::InputDelays;
using explorer::Prng;
using explorer::ProgramDriver;

constexpr int DefaultLines = 1000;
constexpr double GoalMaxUsec = 300e3;
// The shipped timings: COM1 fixed, every other setting the program's own default.
const QByteArray ShippedSetCom = "[SearchCom]\r\n 255 \r\n[Comport]\r\n1\r\n"
                                 "[AttesaGlobale_usec]\r\n4000000\r\n[NumResend]\r\n10\r\n"
                                 "[Idle_usec]\r\n100000\r\n";
constexpr double StartBoundUsec = 300e6;
// Far past the longest wait a tick that waited for the ECU could make (a lost exchange's
// eleven sends of 4 s, and the link's restart after).
constexpr double LineBoundUsec = 600e6;
constexpr double StallWallSec = 120;
// The moments: a gap drawn between the last line carried out and the next fed.
constexpr int AnsweringGapMs = 2000;
constexpr int SilentGapMs = 4000;
constexpr int FileGapMs = 400;
// A silence lasts a minute, past the lost exchange's resends and into the link's
// restart; the ECU then answers again until the link has read the live record twice.
constexpr double SilenceUsec = 60e6;
constexpr int LiveReadsBack = 2;
constexpr int PauseBetweenMs = 3000; // at most, after a silence or a file's send
const QString LoadedFile = QStringLiteral("$TREE/LNG/Default.Xar");
const QStringList TabChanges = {"tab SstMain 0", "tab SstMain 1", "tab SstMain 2",
                                "tab SstMain 3", "tab SstMain 4", "tab SstMain 5"};
const QStringList ViewerButtons = {"click FrmView.CmdZoomIn", "click FrmView.CmdZoomOut",
                                   "click FrmView.CmdSecDivP", "click FrmView.CmdSecDivM"};

void Print(const QString& text) {
    std::fputs(qPrintable(text + "\n"), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Stalled(const QString& what) {
    Print("the program stopped inside a wait of its own: " + what);
    std::_Exit(2);
}

struct Options {
    int lines = DefaultLines;
    quint64 seed = 1;
};

std::optional<Options> Parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        bool ok = i + 1 < args.size();
        if (ok && args[i] == "--lines") {
            o.lines = args[++i].toInt(&ok);
            ok = ok && o.lines > 0;
        } else if (ok && args[i] == "--seed") {
            o.seed = args[++i].toULongLong(&ok);
        } else {
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return o;
}

// One situation's program, its chance and what its lines waited. A tab change is fed at
// the first pump at or after its moment, also inside a wait of the program's (as an
// installer's click comes whatever the program is doing), if the situation still holds
// then; the next moment is drawn once the line has been carried out.
class Situation {
public:
    // choices: the acting lines fed, one drawn at each moment; developerView: the program
    // started with it on (the viewer's button is shown only then).
    Situation(QString name, std::uint64_t seed, int lines, QStringList choices, bool developerView)
        : name_(std::move(name)), chance_(seed), lines_(lines), choices_(std::move(choices)),
          developerView_(developerView) {}

    bool Start();
    std::uint64_t Count() const { return delays_.Count(); }
    bool Done() const { return Count() >= std::uint64_t(lines_); }
    ProgramDriver& Driver() { return *driver_; }

    // Called first at every pump, also inside a modal window's loop (the viewer's), where
    // what follows the window's opening must be done.
    void OnPump(std::function<void()> step) { onPump_ = std::move(step); }
    // The next moment, a gap of up to gapMs from now.
    void Arm(int gapMs);
    void Disarm() { feedAt_.reset(); }
    // No moment counts from then on.
    void CloseAt(double usec) { closesAtUsec_ = usec; }
    // Moments count only while a parameter file's send is under way; each send's first is
    // drawn as it starts.
    void WatchSends(int gapMs);
    int SendsEnded() const { return sendsEnded_; }
    // No line fed is waiting to be carried out.
    bool Settled() const { return fed_.isEmpty(); }
    double GapUsec(int maxMs) { return chance_.Range(0, maxMs) * 1000.0; }

    // Lets simulated time pass until the condition holds; False, told, past the bound.
    bool RunUntil(const std::function<bool()>& condition, double boundUsec, const QString& what);

    void PrintRow(double simulatedSec, double wallSec) const;
    double MaxUsec() const { return delays_.MaxUsec(); }

private:
    bool Open() const;
    void Pump(int depth);
    void TakeWait();

    QString name_;
    Prng chance_;
    int lines_;
    QStringList choices_;
    bool developerView_;
    InputDelays delays_;
    int boxes_ = 0;  // lines during whose wait the program raised a box
    int inWait_ = 0; // lines fed while one of the program's waits was under way
    int gapMs_ = 0;
    std::optional<double> feedAt_;
    double closesAtUsec_ = std::numeric_limits<double>::infinity();
    bool sendsOnly_ = false;
    bool sending_ = false;
    int sendsEnded_ = 0;
    std::function<void()> onPump_;
    QString fed_; // fed, not yet carried out
    std::size_t fedAfter_ = 0;
    // Last: it goes first, and its hooks may still tell a send's end as it goes.
    std::unique_ptr<ProgramDriver> driver_;
};

bool Situation::Start() {
    driver_ = std::make_unique<ProgramDriver>(true, Stalled, StallWallSec);
    driver_->setCom = ShippedSetCom;
    if (!driver_->Start(StartBoundUsec, developerView_)) {
        Print(name_ + ": the program did not read the ECU within the bound");
        return false;
    }
    driver_->onPump = [this](int depth) { Pump(depth); };
    return true;
}

void Situation::Arm(int gapMs) {
    gapMs_ = gapMs;
    if (Done()) {
        return;
    }
    feedAt_ = driver_->NowUsec() + GapUsec(gapMs);
}

void Situation::WatchSends(int gapMs) {
    gapMs_ = gapMs;
    sendsOnly_ = true;
    driver_->onLoadStart = [this](const QString&) {
        sending_ = true;
        Arm(gapMs_);
    };
    driver_->onLoadEnd = [this](const QString&, bool) {
        sending_ = false;
        ++sendsEnded_;
    };
}

bool Situation::Open() const {
    return driver_->NowUsec() < closesAtUsec_ && (!sendsOnly_ || sending_);
}

void Situation::Pump(int depth) {
    if (onPump_) {
        onPump_();
    }
    if (!fed_.isEmpty()) {
        TakeWait();
        return;
    }
    if (!feedAt_ || driver_->NowUsec() < *feedAt_) {
        return;
    }
    feedAt_.reset();
    if (!Open()) {
        return;
    }
    fed_ = choices_[chance_.Range(0, int(choices_.size()) - 1)];
    fedAfter_ = driver_->InputDelays().size();
    inWait_ += depth > 1 ? 1 : 0;
    driver_->Feed({fed_});
}

void Situation::TakeWait() {
    const std::vector<explorer::InputDelay>& waits = driver_->InputDelays();
    for (std::size_t i = fedAfter_; i < waits.size(); ++i) {
        if (waits[i].line == fed_) {
            delays_.Add(waits[i].usec, delays_.Count() + 1, waits[i].line);
            boxes_ += waits[i].box ? 1 : 0;
            fed_.clear();
            Arm(gapMs_);
            return;
        }
    }
}

bool Situation::RunUntil(const std::function<bool()>& condition, double boundUsec,
                         const QString& what) {
    if (driver_->RunUntil(condition, boundUsec)) {
        return true;
    }
    Print(QStringLiteral("%1: %2 within %3 s of simulated time")
              .arg(name_, what)
              .arg(boundUsec / 1e6));
    return false;
}

bool WhileAnswering(Situation& s) {
    s.Arm(AnsweringGapMs);
    while (!s.Done()) {
        const std::uint64_t count = s.Count();
        if (!s.RunUntil([&s, count] { return s.Count() > count; },
                        AnsweringGapMs * 1e3 + LineBoundUsec, "a line was not carried out")) {
            return false;
        }
    }
    return true;
}

// The link has read the live record since the log held from commands.
bool ReadAgain(sim::Ecu& ecu, qsizetype from) {
    const QList<quint8>& log = ecu.CommandLog();
    return std::count(log.begin() + from, log.end(), quint8(sim::CMD_READ_MEM1)) >= LiveReadsBack;
}

// The ECU answers again: the link has read the live record since it was switched on.
bool BackOn(Situation& s) {
    sim::Ecu& ecu = s.Driver().Ecu();
    const qsizetype from = ecu.CommandLog().size();
    ecu.SwitchOn();
    return s.RunUntil([&ecu, from] { return ReadAgain(ecu, from); }, StartBoundUsec,
                      "the link did not read the ECU again once it answered");
}

// What is under way as the ECU falls silent: started by its lines (none: the poll alone),
// under way while its test holds, ended after the silence by its end lines.
struct UnderWay {
    QString what;
    QStringList start;
    std::function<bool(ProgramDriver&)> holds;
    QStringList end;
};

// Feeds lines and lets the program take them: False, told, when they are not all carried
// out within the bound or the condition does not hold then.
bool Run(Situation& s, const QStringList& lines, const std::function<bool()>& then,
         const QString& what) {
    ProgramDriver& d = s.Driver();
    d.Feed(lines);
    return s.RunUntil([&d, &then] { return d.ScriptIdle() && (!then || then()); }, StartBoundUsec,
                      what);
}

// The ECU falls silent for a minute at a random moment of what is under way, again and
// again; lines are fed only in the silence.
bool SilentUnder(Situation& s, const UnderWay& u) {
    ProgramDriver& d = s.Driver();
    while (!s.Done()) {
        if (!u.start.isEmpty()) {
            if (!Run(
                    s, u.start, [&] { return u.holds(d); }, u.what + " did not start")) {
                return false;
            }
            d.RunFor(s.GapUsec(PauseBetweenMs));
            if (!u.holds(d)) {
                continue; // over before the silence: started again
            }
        }
        d.Ecu().SwitchOff();
        const double end = d.NowUsec() + SilenceUsec;
        s.CloseAt(end);
        s.Arm(SilentGapMs);
        const bool over = s.RunUntil(
            [&] { return (s.Done() || d.NowUsec() >= end) && s.Settled(); },
            SilenceUsec + LineBoundUsec, "a line fed in the silence was not carried out");
        s.Disarm();
        if (!over || !BackOn(s)) {
            return false;
        }
        if (!u.end.isEmpty() &&
            !Run(
                s, u.end, [&] { return !u.holds(d); }, u.what + " did not end")) {
            return false;
        }
        d.RunFor(s.GapUsec(PauseBetweenMs));
    }
    return true;
}

bool WhileSilent(Situation& s) {
    return SilentUnder(s, {});
}

// A calibration from the Calibration page's Start; a lost link ends it, two Cancels
// otherwise (a pause, then the abort).
bool CalibrationSilent(Situation& s) {
    return SilentUnder(s,
                       {"a calibration",
                        {"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart"},
                        [](ProgramDriver& d) { return d.Context().TaraState != 0; },
                        {"tab SstMain 2", "click CmdCalCancel", "click CmdCalCancel"}});
}

bool ViewerShown() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->objectName() == QLatin1String("FrmView") && w->isVisible();
    });
}

// The viewer from the General page's button, recording; the ECU falls silent for a minute
// at a random moment of it; closed once the ECU answers again, its recording not kept. The
// viewer is modal: from its opening to its close the round is stepped from the pumps inside
// its loop.
bool RecordingSilent(Situation& s) {
    ProgramDriver& d = s.Driver();
    enum class Step { Opening, Recording, Silent, Back, Closing, Over };
    while (!s.Done()) {
        Step step = Step::Opening;
        double at = 0;
        qsizetype from = 0;
        s.OnPump([&] {
            switch (step) {
            case Step::Opening:
                if (d.ScriptIdle() && ViewerShown()) {
                    at = d.NowUsec() + s.GapUsec(PauseBetweenMs);
                    step = Step::Recording;
                }
                break;
            case Step::Recording:
                if (d.NowUsec() >= at) {
                    d.Ecu().SwitchOff();
                    at = d.NowUsec() + SilenceUsec;
                    s.CloseAt(at);
                    s.Arm(SilentGapMs);
                    step = Step::Silent;
                }
                break;
            case Step::Silent:
                if ((s.Done() || d.NowUsec() >= at) && s.Settled()) {
                    s.Disarm();
                    from = d.Ecu().CommandLog().size();
                    d.Ecu().SwitchOn();
                    step = Step::Back;
                }
                break;
            case Step::Back:
                if (ReadAgain(d.Ecu(), from)) {
                    d.Feed({"answer No", "close FrmView", "until FrmView exists 0 60000"});
                    step = Step::Closing;
                }
                break;
            case Step::Closing:
                step = d.ScriptIdle() && !ViewerShown() ? Step::Over : step;
                break;
            case Step::Over:
                break;
            }
        });
        d.Feed({"tab SstMain 0", "click CmdView", "until FrmView visible 1 60000"});
        const bool over = s.RunUntil([&step] { return step == Step::Over; },
                                     StartBoundUsec + SilenceUsec + LineBoundUsec,
                                     "a recording's round did not end");
        s.OnPump(nullptr);
        if (!over) {
            return false;
        }
        d.RunFor(s.GapUsec(PauseBetweenMs));
    }
    return true;
}

// File > Load of the default set, again and again; a line fed while a send is under way
// counts, also one carried out after the send has ended.
bool DuringFileSend(Situation& s) {
    ProgramDriver& d = s.Driver();
    s.WatchSends(FileGapMs);
    while (!s.Done()) {
        const int ended = s.SendsEnded();
        d.Feed({QStringLiteral("file \"%1\"").arg(LoadedFile), "click MnuFileLoadConf"});
        if (!s.RunUntil([&s, ended] { return s.SendsEnded() > ended && s.Settled(); },
                        LineBoundUsec, "File > Load's send did not end")) {
            return false;
        }
        d.RunFor(s.GapUsec(PauseBetweenMs));
    }
    return true;
}

QString Ms(double usec) {
    return QString::number(usec / 1000, 'f', 1);
}

void Situation::PrintRow(double simulatedSec, double wallSec) const {
    Print(
        QStringLiteral("%1%2%3%4%5%6%7%8  %9")
            .arg(name_, -20)
            .arg(delays_.Count(), 6)
            .arg(Ms(delays_.Percentile(0.5)), 11)
            .arg(Ms(delays_.Percentile(0.99)), 11)
            .arg(Ms(delays_.MaxUsec()), 11)
            .arg(inWait_, 11)
            .arg(boxes_, 7)
            .arg(QStringLiteral("%1 / %2").arg(simulatedSec, 0, 'f', 0).arg(wallSec, 0, 'f', 1), 14)
            .arg(delays_.WorstLine()));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const std::optional<Options> options = Parse(application.arguments());
    if (!options) {
        Print("usage: lx735-bench-input [--lines N] [--seed S]");
        return 2;
    }
    Print(QStringLiteral("The wait from an acting script line (a tab change; in the viewer one of "
                         "its zoom and time-base buttons) to its being carried out, in simulated "
                         "time;\nthe shipped link timings (reply wait 4 s, 10 "
                         "resends, Idle_usec 100 ms), the ECU at the wire pace, seed %1.\n"
                         "in a wait: lines fed while a wait of the program's was under way (a "
                         "tick's, a button's);\nboxes: lines during whose wait the program raised "
                         "a box (the rig answers it at once).")
              .arg(options->seed));
    Print(QStringLiteral("%1%2%3%4%5%6%7%8  %9")
              .arg("situation", -20)
              .arg("lines", 6)
              .arg("median ms", 11)
              .arg("99th % ms", 11)
              .arg("max ms", 11)
              .arg("in a wait", 11)
              .arg("boxes", 7)
              .arg("sim / wall s", 14)
              .arg("worst line"));
    struct Kind {
        const char* name;
        bool (*run)(Situation&);
        const QStringList& lines;
        bool developerView;
    };
    const Kind kinds[] = {{"the ECU answers", WhileAnswering, TabChanges, false},
                          {"the ECU is silent", WhileSilent, TabChanges, false},
                          {"a file's send", DuringFileSend, TabChanges, false},
                          {"calibration, silent", CalibrationSilent, TabChanges, false},
                          {"recording, silent", RecordingSilent, ViewerButtons, true}};
    bool measured = true;
    double worstUsec = 0;
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        Situation s(kinds[k].name, options->seed * 3 + k, options->lines, kinds[k].lines,
                    kinds[k].developerView);
        QElapsedTimer wall;
        wall.start();
        const bool started = s.Start();
        const double startUsec = s.Driver().NowUsec();
        measured = measured && started && kinds[k].run(s);
        s.PrintRow((s.Driver().NowUsec() - startUsec) / 1e6, wall.elapsed() / 1000.0);
        if (const std::optional<QString>& wait = s.Driver().FirstWaitInTick()) {
            Print("  an event-loop wait inside a tick: " + *wait);
        }
        worstUsec = std::max(worstUsec, s.MaxUsec());
    }
    Print(QStringLiteral("goal: every maximum under %1 ms: %2")
              .arg(Ms(GoalMaxUsec), worstUsec < GoalMaxUsec ? "met" : "missed"));
    return measured ? 0 : 1;
}
