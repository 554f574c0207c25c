#pragma once

// A schedule: the steps of one run, each at a simulated time after the first read, with
// its script lines or its ECU fault. Written as a plan file that replays without the seed:
//
//     # lx735-explorer plan
//     pace wire|fast
//     view developer
//     ecu image
//     step 1250000 action config.temp
//     line tab SstMain 1
//     line choose CmbSwtchTemp 4
//     step 1300000 fault noise noise cmd=17 count=1 value=3
//     step 2000000 fault power power
//
// "$TREE" in a line stands for the run's application folder; a line "engine CONTROL" is an
// act on the vehicle (ProgramDriver::Feed).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace explorer {

struct Step {
    double atUsec = 0;
    QString row;       // the action or fault row that drew it
    QStringList lines; // an action's script lines
    QString fault;     // a fault in the simulator's text form, "power" or "move ..."
    bool IsFault() const { return !fault.isEmpty(); }
};

struct Plan {
    bool wirePace = false;
    // The developer view switched on first (its password hot key): the Lambda page, the
    // compensation window and the viewer are reached only in it.
    bool developerView = false;
    // The kind of ECU on the cable at the start (Tables.h's EcuKinds), empty for the first.
    QString ecu;
    std::vector<Step> steps;
    // Every row and invariant; without it (the suite's seeds) only the guarded ones: the rows
    // and checks added last still see a rare fault in a wide soak.
    bool wide = true;
};

// The schedule a seed draws: steps actions and faults; half the seeds at the wire's pace,
// half (crosswise) in the developer view; the ECU's kind taken in turn by the seeds above.
Plan DrawPlan(std::uint64_t seed, int steps, bool wide);

QString WritePlan(const Plan& plan);
std::optional<Plan> ParsePlan(const QString& text, QString* error);

} // namespace explorer
