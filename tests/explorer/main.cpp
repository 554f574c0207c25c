// lx735-explorer: seeded schedules of installer actions and ECU faults against the whole
// program on simulated time, invariants checked at quiescence.
//
//   lx735-explorer --seeds FIRST:COUNT [--steps N] [--jobs J] [--plans DIR]
//   lx735-explorer --keyed BLOCK:COUNT [...]   the commit-keyed block of CI (seeds printed)
//   lx735-explorer --replay PLAN
//   lx735-explorer --shrink PLAN

#include "explorer/Explorer.h"
#include "explorer/InputDelays.h"
#include "explorer/Plan.h"
#include "explorer/Tables.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

using namespace explorer;

struct Options {
    quint64 first = 1;
    quint64 count = 0;
    int steps = 30;
    int jobs = 0;
    QString plans;
    QString replay;
    QString shrink;
    bool child = false;
    bool wide = false;  // every row and invariant, faults still open included
    int keyedBlock = 0; // --keyed: the block of COUNT seeds keyed on the commit, from 1
};

void Print(const QString& text) {
    std::fputs((text + "\n").toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// A run that stopped cannot return (it is stuck inside the program's waits): the process
// tells it and ends at once, with no destructor that could wait on the program. A child's
// parent tells the seed and runs the rest in a new child.
constexpr int StalledExit = 3;
[[noreturn]] void EndStalled(const QString& lines, int code) {
    Print(lines);
    std::_Exit(code);
}

// A child tells its first violated invariant on this line, for the shrink.
const QString FirstInvariantLine = QStringLiteral("first-invariant ");

QString Hex(quint64 value) {
    return QStringLiteral("%1").arg(value, 16, 16, QChar('0'));
}

std::optional<Options> Parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString value = args.value(i + 1);
        bool ok = true;
        if (a == "--seeds") {
            o.first = value.section(':', 0, 0).toULongLong(&ok);
            o.count = ok ? value.section(':', 1, 1).toULongLong(&ok) : 0;
            ++i;
        } else if (a == "--keyed") {
            o.keyedBlock = value.section(':', 0, 0).toInt(&ok);
            o.count = ok ? value.section(':', 1, 1).toULongLong(&ok) : 0;
            ok = ok && o.keyedBlock > 0;
            ++i;
        } else if (a == "--steps") {
            o.steps = value.toInt(&ok);
            ++i;
        } else if (a == "--jobs") {
            o.jobs = value.toInt(&ok);
            ++i;
        } else if (a == "--plans") {
            o.plans = value;
            ++i;
        } else if (a == "--replay") {
            o.replay = value;
            ++i;
        } else if (a == "--shrink") {
            o.shrink = value;
            ++i;
        } else if (a == "--wide") {
            o.wide = true;
        } else if (a == "--child") {
            o.child = true;
        } else {
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    if (o.count == 0 && o.replay.isEmpty() && o.shrink.isEmpty()) {
        return std::nullopt;
    }
    return o;
}

// The commit the sources are at: asked of git at run time, so that each commit tries seeds
// of its own; a clean clone in CI has its history. Without git (an exported tree, or a
// checkout git will not read) the commit CI names, else none.
QString Commit() {
    QProcess git;
    git.start("git", {"-C", QStringLiteral(LX735_SOURCE_DIR), "rev-parse", "--short=8", "HEAD"});
    if (git.waitForFinished(10000) && git.exitStatus() == QProcess::NormalExit &&
        git.exitCode() == 0) {
        const QString commit = QString::fromLatin1(git.readAllStandardOutput()).trimmed();
        if (!commit.isEmpty()) {
            return commit;
        }
    }
    for (const char* name : {"LX735_COMMIT", "GITHUB_SHA", "CI_COMMIT_SHA"}) {
        const QString commit = qEnvironmentVariable(name).left(8);
        if (!commit.isEmpty()) {
            return commit;
        }
    }
    return {};
}

// The first seed of a commit-keyed block: a range of its own above the fixed seeds for
// every commit; without a commit, one fixed range (said so).
quint64 KeyedFirst(int block, quint64 count) {
    const QString commit = Commit();
    bool ok = false;
    const quint64 key = commit.toULongLong(&ok, 16);
    const quint64 base = 1000000 + (ok ? key % 1000000 : 0) * 100;
    const quint64 first = base + quint64(block - 1) * count;
    Print(QStringLiteral("keyed on commit %1: seeds %2:%3")
              .arg(ok ? commit : QStringLiteral("unknown (no git, no LX735_COMMIT)"))
              .arg(first)
              .arg(count));
    return first;
}

QString Verdict(const RunResult& r) {
    return r.violations.isEmpty() ? QStringLiteral("ok") : "VIOLATION " + r.violations.join("; ");
}

// The seeds that ran each kind of ECU count as a row of their own (a row's name is one word).
QString EcuRow(const QString& kind) {
    return QStringLiteral("ecu:") + EcuKindNamed(kind).name;
}

// A row's wall time to the next step, in all and a step's mean.
QString Wall(const RowCount& c) {
    return QStringLiteral(" wall %1 s (%2 ms a step)")
        .arg(c.wallMs / 1000, 0, 'f', 1)
        .arg(c.ran > 0 ? c.wallMs / c.ran : 0, 0, 'f', 1);
}

void PrintRows(const std::map<QString, RowCount>& rows) {
    for (const ActionRow& row : ActionTable()) {
        const RowCount c = rows.count(row.name) ? rows.at(row.name) : RowCount{};
        Print(QStringLiteral("row action %1 ran %2 in-wait %3%4")
                  .arg(QLatin1String(row.name))
                  .arg(c.ran)
                  .arg(c.inWait)
                  .arg(Wall(c)));
    }
    for (const FaultRow& row : FaultTable()) {
        const RowCount c = rows.count(row.name) ? rows.at(row.name) : RowCount{};
        Print(QStringLiteral("row fault %1 ran %2 in-wait %3%4")
                  .arg(QLatin1String(row.name))
                  .arg(c.ran)
                  .arg(c.inWait)
                  .arg(Wall(c)));
    }
    for (const ScenarioRow& row : ScenarioTable()) {
        const QString name = QLatin1String(row.name);
        const RowCount c = rows.count(name) ? rows.at(name) : RowCount{};
        const QString moved = name + ":moved";
        Print(QStringLiteral("row scenario %1 ran %2 in-wait %3%4, its move after the request %5")
                  .arg(name)
                  .arg(c.ran)
                  .arg(c.inWait)
                  .arg(Wall(c))
                  .arg(rows.count(moved) ? rows.at(moved).ran : 0));
    }
    for (const EcuKind& kind : EcuKinds()) {
        const QString name = EcuRow(kind.name);
        Print(QStringLiteral("row ecu %1 ran %2")
                  .arg(kind.name)
                  .arg(rows.count(name) ? rows.at(name).ran : 0));
    }
}

struct Totals {
    quint64 seeds = 0;
    quint64 violations = 0;
    quint64 tagged = 0;
    std::map<QString, RowCount> rows;
    std::map<QString, quint64> seedsBroken; // by invariant: the seeds that broke it
    InputDelays delays;                     // every acting line's wait
    InputDelays judged;                     // as the input-delay invariant judges it

    void Take(const RunResult& r, quint64 seed) {
        QSet<QString> broken;
        for (const QString& violation : r.violations) {
            broken.insert(violation.section(':', 0, 0));
        }
        for (const QString& invariant : broken) {
            ++seedsBroken[invariant];
        }
        for (const ActWait& act : r.acts) {
            delays.Add(act.usec, seed, act.line);
            if (act.judgedUsec) {
                judged.Add(*act.judgedUsec, seed, act.line);
            }
        }
    }
};

void PrintDelays(const Totals& totals) {
    Print("input delay, every acting line: " + totals.delays.Summary());
    Print("input delay, judged (no box first): " + totals.judged.Summary());
}

std::optional<Plan> ReadPlan(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Print("cannot read " + path);
        return std::nullopt;
    }
    QString why;
    std::optional<Plan> plan = ParsePlan(QString::fromUtf8(file.readAll()), &why);
    if (!plan) {
        Print(path + ": " + why);
    }
    return plan;
}

bool WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

int Replay(const QString& path, bool child) {
    const std::optional<Plan> plan = ReadPlan(path);
    if (!plan) {
        return 2;
    }
    const RunResult r = RunPlan(*plan, [&path, child](const QString& what) {
        QString lines = QStringLiteral("plan %1 VIOLATION stall: %2").arg(path, what);
        if (child) {
            lines += "\n" + FirstInvariantLine + "stall";
        }
        EndStalled(lines, 1);
    });
    if (child) {
        Print(FirstInvariantLine + r.FirstInvariant());
        return r.violations.isEmpty() ? 0 : 1;
    }
    for (const QString& line : r.trace) {
        Print("  " + line);
    }
    Totals totals;
    totals.Take(r, 0);
    PrintDelays(totals);
    Print(QStringLiteral("plan %1 trace %2 dump %3 %4")
              .arg(path, Hex(r.traceHash), Hex(r.dumpHash), Verdict(r)));
    return r.violations.isEmpty() ? 0 : 1;
}

// The invariant a plan breaks first, "stall" if its run stops, "" if none: replayed in a
// child of its own, since a run that stops ends its process.
QString FirstInvariantOf(const Plan& plan) {
    QTemporaryDir dir;
    const QString path = dir.filePath("candidate.plan");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WritePlan(plan).toUtf8()) < 0) {
        return QStringLiteral("unwritable candidate");
    }
    file.close();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--replay", path, "--child"});
    child.waitForFinished(-1);
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n');
    for (const QString& line : lines) {
        if (line.startsWith(FirstInvariantLine)) {
            return line.mid(FirstInvariantLine.size()).trimmed();
        }
    }
    return QStringLiteral("crash");
}

// Drops steps, last first, while the same invariant still fails; again until none goes.
int Shrink(const QString& path) {
    std::optional<Plan> plan = ReadPlan(path);
    if (!plan) {
        return 2;
    }
    const QString broken = FirstInvariantOf(*plan);
    if (broken.isEmpty()) {
        Print("the plan breaks no invariant: nothing to shrink");
        return 1;
    }
    Print("shrinking on " + broken);
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (std::size_t i = plan->steps.size(); i-- > 0;) {
            Plan fewer = *plan;
            fewer.steps.erase(fewer.steps.begin() + std::ptrdiff_t(i));
            if (FirstInvariantOf(fewer) == broken) {
                plan = fewer;
                dropped = true;
                Print(QStringLiteral("  dropped step %1, %2 left").arg(i).arg(plan->steps.size()));
            }
        }
    }
    const QString out = path + ".shrunk";
    WriteFile(out, WritePlan(*plan));
    Print(WritePlan(*plan));
    Print("written " + out);
    return 0;
}

// A child's row counts and totals, for its parent to sum.
QString ChildTotals(const Totals& totals) {
    QStringList lines;
    for (const auto& [name, count] : totals.rows) {
        lines << QStringLiteral("row x %1 ran %2 in-wait %3 wall %4")
                     .arg(name)
                     .arg(count.ran)
                     .arg(count.inWait)
                     .arg(count.wallMs, 0, 'f', 1);
    }
    for (const auto& [invariant, seeds] : totals.seedsBroken) {
        lines << QStringLiteral("broken %1 %2").arg(invariant).arg(seeds);
    }
    lines << totals.delays.Told("all") << totals.judged.Told("judged");
    lines << QStringLiteral("total %1 %2 %3")
                 .arg(totals.seeds)
                 .arg(totals.violations)
                 .arg(totals.tagged);
    return lines.join('\n');
}

// A failing seed's plan, kept under --plans: the words to add to its line.
QString KeepPlan(const Options& o, quint64 seed, const Plan& plan, const QString& violations) {
    if (o.plans.isEmpty()) {
        return {};
    }
    QDir().mkpath(o.plans);
    const QString path = QStringLiteral("%1/seed-%2.plan").arg(o.plans).arg(seed);
    WriteFile(path, "# seed " + QString::number(seed) + ": " + violations + "\n" + WritePlan(plan));
    return " plan " + path;
}

// The seeds in a child, one after another. A seed whose run stops ends the child: the
// child tells what stopped and its totals of the seeds before.
void RunSeeds(const Options& o, Totals& totals) {
    for (quint64 seed = o.first; seed < o.first + o.count; ++seed) {
        const Plan plan = DrawPlan(seed, o.steps, o.wide);
        const RunResult r = RunPlan(plan, [&totals](const QString& what) {
            EndStalled("stalled: " + what + "\n" + ChildTotals(totals), StalledExit);
        });
        ++totals.seeds;
        totals.Take(r, seed);
        for (const auto& [name, count] : r.rows) {
            totals.rows[name].ran += count.ran;
            totals.rows[name].inWait += count.inWait;
            totals.rows[name].wallMs += count.wallMs;
        }
        ++totals.rows[EcuRow(plan.ecu)].ran;
        QString line = QStringLiteral("seed %1 trace %2 dump %3 %4")
                           .arg(seed)
                           .arg(Hex(r.traceHash), Hex(r.dumpHash), Verdict(r));
        if (!r.violations.isEmpty()) {
            ++totals.violations;
            line += KeepPlan(o, seed, plan, r.violations.join("; "));
        }
        Print(line);
    }
}

// One line of a child's: its row counts and totals summed, its seed lines passed on.
void TakeChildLine(const QString& line, Totals& totals) {
    if (totals.delays.Take("all", line) || totals.judged.Take("judged", line)) {
        return;
    }
    const QStringList w = line.split(' ');
    if (line.startsWith("broken ") && w.size() == 3) {
        totals.seedsBroken[w[1]] += w[2].toULongLong();
    } else if (line.startsWith("row ") && w.size() == 9) {
        totals.rows[w[2]].ran += w[4].toInt();
        totals.rows[w[2]].inWait += w[6].toInt();
        totals.rows[w[2]].wallMs += w[8].toDouble();
    } else if (line.startsWith("total ") && w.size() == 4) {
        totals.seeds += w[1].toULongLong();
        totals.violations += w[2].toULongLong();
        totals.tagged += w[3].toULongLong();
    } else if (!line.isEmpty()) {
        Print(line);
    }
}

// What a child has still to tell: the seeds from next to end.
struct Share {
    quint64 next = 0;
    quint64 end = 0;
    QString stalled; // what stopped, as the child said before it ended
};

// The seeds split over child processes. Their lines are read as they come: a child whose
// pipe is left full stops until it is read, and the jobs would run one after another. A
// child that ends before its last seed (a run that stopped, a crash) has the seed it was
// on told as a violation, with its plan, and the seeds after it run in a new child.
void RunJobs(const Options& o, Totals& totals) {
    const quint64 jobs = std::clamp<quint64>(quint64(std::max(o.jobs, 1)), 1, o.count);
    std::vector<std::unique_ptr<QProcess>> children;
    QEventLoop loop;
    quint64 running = 0;
    std::function<void(quint64, quint64)> start = [&](quint64 first, quint64 count) {
        auto share = std::make_shared<Share>(Share{first, first + count, {}});
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess* process = child.get();
        const auto take = [process, share, &totals](const QString& line) {
            static const QString seed = QStringLiteral("seed ");
            static const QString stalled = QStringLiteral("stalled: ");
            if (line.startsWith(seed)) {
                share->next = line.section(' ', 1, 1).toULongLong() + 1;
            }
            if (line.startsWith(stalled)) {
                share->stalled = line.mid(stalled.size());
            } else {
                TakeChildLine(line, totals);
            }
        };
        const auto takeLines = [process, take] {
            while (process->canReadLine()) {
                take(QString::fromLocal8Bit(process->readLine()).trimmed());
            }
        };
        QObject::connect(process, &QProcess::readyReadStandardOutput, takeLines);
        QObject::connect(process, &QProcess::finished, [=, &o, &totals, &running, &loop, &start] {
            takeLines();
            take(QString::fromLocal8Bit(process->readAll()).trimmed());
            if (share->next < share->end) {
                const quint64 seed = share->next;
                const QString what =
                    share->stalled.isEmpty()
                        ? QStringLiteral("crash: the process running it ended %1")
                              .arg(process->exitStatus() == QProcess::CrashExit
                                       ? QStringLiteral("by a crash")
                                       : "with exit code " + QString::number(process->exitCode()))
                        : "stall: " + share->stalled;
                ++totals.seeds;
                ++totals.violations;
                ++totals.seedsBroken[what.section(':', 0, 0)];
                Print(QStringLiteral("seed %1 trace none dump none VIOLATION %2")
                          .arg(seed)
                          .arg(what) +
                      KeepPlan(o, seed, DrawPlan(seed, o.steps, o.wide), what));
                if (seed + 1 < share->end) {
                    start(seed + 1, share->end - seed - 1);
                }
            }
            if (--running == 0) {
                loop.quit();
            }
        });
        QStringList args{"--seeds", QStringLiteral("%1:%2").arg(first).arg(count), "--steps",
                         QString::number(o.steps), "--child"};
        if (!o.plans.isEmpty()) {
            args << "--plans" << o.plans;
        }
        if (o.wide) {
            args << "--wide";
        }
        ++running;
        child->start(QCoreApplication::applicationFilePath(), args);
        if (!child->waitForStarted(-1)) { // its seeds count as failed, not as passed
            Print(QStringLiteral("seeds %1:%2 not run: %3")
                      .arg(first)
                      .arg(count)
                      .arg(child->errorString()));
            totals.seeds += count;
            totals.violations += count;
            share->next = share->end;
            --running;
        }
        children.push_back(std::move(child));
    };
    quint64 first = o.first;
    for (quint64 j = 0; j < jobs; ++j) {
        const quint64 count = o.count / jobs + (j < o.count % jobs ? 1 : 0);
        start(first, count);
        first += count;
    }
    if (running > 0) {
        loop.exec();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const std::optional<Options> options = Parse(application.arguments());
    if (!options) {
        Print("usage: lx735-explorer --seeds FIRST:COUNT [--steps N] [--jobs J] [--plans DIR] "
              "[--wide]\n"
              "       lx735-explorer --keyed BLOCK:COUNT [--steps N] [--jobs J] [--plans DIR]\n"
              "       lx735-explorer --replay PLAN | --shrink PLAN");
        return 2;
    }
    if (!options->replay.isEmpty()) {
        return Replay(options->replay, options->child);
    }
    if (!options->shrink.isEmpty()) {
        return Shrink(options->shrink);
    }
    Options run = *options;
    if (run.keyedBlock > 0) {
        run.first = KeyedFirst(run.keyedBlock, run.count);
    }
    Totals totals;
    if (run.child) {
        RunSeeds(run, totals);
        Print(ChildTotals(totals));
        return 0;
    }
    // Every seed runs in a child, also with one job: a run that stops ends its process.
    run.jobs = run.jobs > 0 ? run.jobs : QThread::idealThreadCount();
    RunJobs(run, totals);
    PrintRows(totals.rows);
    PrintDelays(totals);
    for (const auto& [invariant, seeds] : totals.seedsBroken) {
        Print(QStringLiteral("invariant %1 broken in %2 seeds").arg(invariant).arg(seeds));
    }
    Print(QStringLiteral("%1 seeds, %2 violations, %3 tagged")
              .arg(totals.seeds)
              .arg(totals.violations)
              .arg(totals.tagged));
    return totals.violations > 0 ? 1 : 0;
}
