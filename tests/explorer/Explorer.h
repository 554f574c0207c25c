#pragma once

// One run: a plan played against one program and one simulated ECU, the invariants
// checked at quiescence and after a close, and what the run saw.

#include "explorer/Plan.h"
#include "explorer/StallWatch.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace explorer {

struct RowCount {
    int ran = 0;
    int inWait = 0; // fed while one of the program's waits was under way
    // Wall time from its steps to the next step (its cost; the start and the end phase are
    // no row's).
    double wallMs = 0;
};

// An acting line's wait to be carried out, and what the input-delay invariant judges:
// none where a box was to be answered first.
struct ActWait {
    QString line;
    double usec = 0;
    std::optional<double> judgedUsec;
};

struct RunResult {
    std::uint64_t traceHash = 0;
    std::uint64_t dumpHash = 0;
    QStringList violations; // "invariant: what broke"
    QStringList trace;
    std::map<QString, RowCount> rows;
    std::vector<ActWait> acts;

    // The invariant the first violation breaks and when it was checked (the parenthesis
    // that ends it, if any), for the shrink: a plan that breaks it at another moment shows
    // another fault.
    QString FirstInvariant() const {
        if (violations.isEmpty()) {
            return {};
        }
        const QString& first = violations.first();
        const QString when = first.endsWith(')') ? first.mid(first.lastIndexOf('(')) : QString();
        return first.section(':', 0, 0) + ' ' + when;
    }
};

// A run that stops (see StallWatch) is told to onStall and does not return.
RunResult RunPlan(const Plan& plan, const StallHandler& onStall);

} // namespace explorer
