#pragma once

// The vehicles the cable goes between. The simulated ECU stands for the one on the cable;
// the other's whole state waits here and is swapped in at a move. A near vehicle differs
// in three bytes (the change-over temperature, a compensation and a correction cell); a
// far one in its installation, its test record, its errors, its map samples and maybe its
// firmware identity.

#include "sim/Ecu.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace explorer {

class Vehicles {
public:
    // The other vehicle put on the cable. The first move builds it from the one there:
    // far (with the identity text given) or near. Tells what it did, for the trace.
    QString Move(sim::Ecu& ecu, const std::optional<QString>& farIdentity);
    // A far vehicle swaps its errors and map samples with its blocks.
    bool Far() const { return other_.has_value(); }

private:
    struct State {
        sim::Memory ram, saved;
        QByteArray errors;
        QList<sim::Sample> samples[2];
        QByteArray flash;
        sim::EcuMode mode = sim::EcuMode::Run;
    };
    static State Take(sim::Ecu& ecu);
    static void Put(sim::Ecu& ecu, const State& state);
    static State Far(State state, const QString& identity);

    bool built_ = false;
    int moves_ = 0;
    // Far: the vehicle off the cable; near: none, the move changes the three bytes in place.
    std::optional<State> other_;
};

} // namespace explorer
