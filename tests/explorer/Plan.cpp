/*
 * Draws a plan from a seed, writes it as text and parses that text back. DrawPlan takes the pace,
 * the view and the ECU kind from the seed's low bits, then advances the time by a drawn gap at
 * each step and adds either a multi-step scenario (wide plans only), a fault, or an action. An
 * action's lines are preceded by Reach's lines from a Screen that Follow keeps up to date. The
 * order of the Prng calls fixes every seed's plan, so reordering them changes the plan of every
 * seed.
 */
#include "explorer/Plan.h"

#include "explorer/Prng.h"
#include "explorer/Tables.h"

namespace explorer {

namespace {

// Mostly close together, so that a step lands inside the waits of the one before.
double DrawGapUsec(Prng& r) {
    // The split is 50% from 0 to 40 ms, 30% from 40 to 800 ms, and 20% from 0.8 to 6 s. Range is
    // inclusive at both ends.
    const int kind = r.Range(0, 99);
    if (kind < 50) {
        return r.Range(0, 40) * 1000.0;
    }
    if (kind < 80) {
        return r.Range(40, 800) * 1000.0;
    }
    return r.Range(800, 6000) * 1000.0;
}

// Of the steps drawn, the share of scenarios: each of them several steps long.
constexpr int ScenarioPercent = 3;

// A scenario the seed's ECU can run: one that waits for the update window only where the
// update is offered.
const ScenarioRow& DrawScenario(Prng& r, bool updateOffered) {
    std::vector<const ScenarioRow*> rows;
    for (const ScenarioRow& row : ScenarioTable()) {
        if (updateOffered || !row.needsUpdate) {
            rows.push_back(&row);
        }
    }
    return *rows[std::size_t(r.Range(0, int(rows.size()) - 1))];
}

void Follow(const ActionRow& row, const QStringList& lines, Screen& screen) {
    // For a "page" row, everything from the third word of its first line is read as the new page
    // number, and it becomes 0 if that text is not a number.
    if (QString(row.name) == "page") {
        screen.page = lines.value(0).section(' ', 2).toInt();
    } else if (QString(row.name) == "comp.close") {
        screen.compWindow = false;
    }
}

} // namespace

Plan DrawPlan(std::uint64_t seed, int steps, bool wide) {
    Prng r(seed);
    Plan plan;
    // Bit 0 of the seed chooses the pace, bit 1 the view, and seed/4 the ECU kind in turn. For
    // example, seed 7 gives the wire pace, the developer view and ECU index 1 modulo the number of
    // kinds.
    plan.wirePace = seed % 2 == 1;
    plan.developerView = seed / 2 % 2 == 1;
    plan.wide = wide;
    plan.ecu = wide ? EcuKinds()[seed / 4 % EcuKinds().size()].name : QString();
    Screen screen;
    double at = 0;
    for (int n = 0; n < steps; ++n) {
        at += DrawGapUsec(r);
        Step step;
        step.atUsec = at;
        // A scenario's steps are timed relative to its start and are shifted by at. The first step
        // carries the row name and the later ones the name with '+', and at moves to the last step
        // so the next gap counts from there.
        if (wide && r.Percent(ScenarioPercent)) {
            const ScenarioRow& row = DrawScenario(r, EcuKindNamed(plan.ecu).offersUpdate);
            std::vector<Step> drawn = row.draw(r);
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                drawn[i].atUsec += at;
                drawn[i].row = i == 0 ? QString(row.name) : QString(row.name) + '+';
                plan.steps.push_back(drawn[i]);
            }
            at = plan.steps.back().atUsec;
            // Their lines leave the window on a page of their own.
            screen.page = AnyPage;
            continue;
        }
        if (r.Percent(30)) {
            const FaultRow* drawn = nullptr;
            // The fault row is drawn again until it suits a plan that is not wide.
            do {
                drawn = &FaultTable()[r.Range(0, int(FaultTable().size()) - 1)];
            } while (!wide && drawn->wide);
            const FaultRow& row = *drawn;
            step.row = row.name;
            step.fault = row.draw(r);
        } else {
            const ActionRow& row = DrawAction(r, wide);
            step.row = row.name;
            const QStringList lines = row.lines(r);
            // Reach's lines come first so that the row's own lines run where the row needs them.
            // Follow then updates the screen from the row's own lines only.
            step.lines = Reach(row, screen) + lines;
            Follow(row, lines, screen);
        }
        plan.steps.push_back(step);
    }
    return plan;
}

QString WritePlan(const Plan& plan) {
    // The time is truncated to whole µs. The view and the ECU are written only when set, and wide
    // is never written, so a parsed plan keeps its default.
    QString text = "# lx735-explorer plan\n";
    text += plan.wirePace ? "pace wire\n" : "pace fast\n";
    if (plan.developerView) {
        text += "view developer\n";
    }
    if (!plan.ecu.isEmpty()) {
        text += "ecu " + plan.ecu + "\n";
    }
    for (const Step& step : plan.steps) {
        text += QStringLiteral("step %1 %2 %3\n")
                    .arg(qint64(step.atUsec))
                    .arg(step.IsFault() ? "fault" : "action")
                    .arg(step.IsFault() ? step.row + " " + step.fault : step.row);
        for (const QString& line : step.lines) {
            text += "line " + line + "\n";
        }
    }
    return text;
}

std::optional<Plan> ParsePlan(const QString& text, QString* error) {
    Plan plan;
    int number = 0;
    // number counts every raw line, including skipped ones, so an error names the line in the
    // file. A later pace, view or ecu line overrides an earlier one.
    for (const QString& raw : text.split('\n')) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QString word = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (word == "pace") {
            plan.wirePace = rest == "wire";
        } else if (word == "view") {
            plan.developerView = rest == "developer";
        } else if (word == "ecu") {
            plan.ecu = rest;
        } else if (word == "step") {
            bool ok = false;
            Step step;
            step.atUsec = rest.section(' ', 0, 0).toDouble(&ok);
            const QString kind = rest.section(' ', 1, 1);
            const QString what = rest.section(' ', 2);
            if (!ok || (kind != "fault" && kind != "action") || what.isEmpty()) {
                *error =
                    QStringLiteral(
                        "line %1: a step is \"step USEC action ROW\" or \"step USEC fault TEXT\"")
                        .arg(number);
                return std::nullopt;
            }
            // For a fault, the first word is the row and the rest is the fault text. For example,
            // "step 1300000 fault noise noise cmd=17 count=1 value=3" gives the row "noise" and
            // the fault "noise cmd=17 count=1 value=3".
            step.row = kind == "fault" ? what.section(' ', 0, 0) : what;
            if (kind == "fault") {
                step.fault = what.section(' ', 1);
            }
            plan.steps.push_back(step);
        } else if (word == "line" && !plan.steps.empty() && !plan.steps.back().IsFault()) {
            plan.steps.back().lines << rest;
        } else {
            *error = QStringLiteral("line %1: unknown \"%2\"").arg(number).arg(word);
            return std::nullopt;
        }
    }
    return plan;
}

} // namespace explorer
