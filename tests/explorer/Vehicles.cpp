#include "explorer/Vehicles.h"

#include <utility>

namespace explorer {

namespace {

// The near vehicle: three bytes off the first one's, undone by the move back. The ECU keeps
// everything else, also what the program wrote into it on either vehicle.
void NearChange(sim::Memory& m, int step) {
    sim::PutU16(m.zone3, sim::kZ3SwitchTemp, sim::GetU16(m.zone3, sim::kZ3SwitchTemp) + step);
    m.compGasTemp[5] = char(m.compGasTemp[5] + step);
    m.SetCorrectionCell(20, m.CorrectionCell(20) + step);
}

// Another installation over the same engine: other temperatures and injector times,
// compensation and correction cells, a Lambda output cell, and its own test record.
void FarChange(sim::Memory& m) {
    sim::PutU16(m.zone3, sim::kZ3SwitchTemp, sim::GetU16(m.zone3, sim::kZ3SwitchTemp) + 4);
    for (int c = 0; c < 4; ++c) {
        const int at = sim::kZ3CylTime + 2 * (7 - c);
        sim::PutU16(m.zone3, at, sim::GetU16(m.zone3, at) + 3 + c);
    }
    for (int i = 3; i < 9; ++i) {
        m.compGasTemp[i] = char(m.compGasTemp[i] + 2);
        m.compRidTemp[i] = char(m.compRidTemp[i] - 1);
    }
    for (int cell = 18; cell < 30; ++cell) {
        m.SetCorrectionCell(cell, m.CorrectionCell(cell) + 6);
    }
    m.emulation[10] = char(m.emulation[10] + 1);
    m.testRecord = QByteArray("VEHICLE B 00002 ").left(sim::kTestRecordSize);
}

constexpr int FlashSize = int(sim::kFlashLast - sim::kFlashFirst + 1);

} // namespace

Vehicles::State Vehicles::Take(sim::Ecu& ecu) {
    State s;
    s.ram = ecu.Ram();
    s.saved = ecu.Saved();
    s.errors = ecu.ErrorBytes();
    s.samples[0] = ecu.Samples(sim::Fuel::Petrol);
    s.samples[1] = ecu.Samples(sim::Fuel::Gas);
    s.flash = ecu.FlashBytes(sim::kFlashFirst, FlashSize);
    s.mode = ecu.Mode();
    return s;
}

void Vehicles::Put(sim::Ecu& ecu, const State& s) {
    ecu.Ram() = s.ram;
    ecu.Saved() = s.saved;
    ecu.ErrorBytes() = s.errors;
    ecu.Samples(sim::Fuel::Petrol) = s.samples[0];
    ecu.Samples(sim::Fuel::Gas) = s.samples[1];
    ecu.SetFlashBytes(sim::kFlashFirst, s.flash);
    ecu.SetMode(s.mode);
}

// Run mode, its flash saved, errors 5 and 7 standing, a few samples of each fuel.
Vehicles::State Vehicles::Far(State s, const QString& identity) {
    FarChange(s.ram);
    FarChange(s.saved);
    s.ram = s.saved;
    s.mode = sim::EcuMode::Run;
    s.errors.fill('\0');
    s.errors[5] = 1;
    s.errors[7] = 2;
    for (QList<sim::Sample>& fuel : s.samples) {
        fuel.clear();
    }
    for (int i = 0; i < 6; ++i) {
        s.samples[0].append({quint16(300 + 40 * i), quint16(200 + 30 * i)});
        s.samples[1].append({quint16(330 + 40 * i), quint16(210 + 30 * i)});
    }
    s.flash = QByteArray(FlashSize, char(0xFF));
    if (const std::optional<sim::Identity> id = sim::Identity::Parse(identity)) {
        s.flash.replace(int(sim::kIdentityAddress - sim::kFlashFirst), sim::kIdentitySize,
                        id->Bytes());
    }
    return s;
}

QString Vehicles::Move(sim::Ecu& ecu, const std::optional<QString>& farIdentity) {
    if (!built_) {
        built_ = true;
        if (farIdentity) {
            other_ = Far(Take(ecu), *farIdentity);
        }
    }
    ++moves_;
    if (!other_) {
        const int step = moves_ % 2 == 1 ? 1 : -1;
        NearChange(ecu.Ram(), step);
        NearChange(ecu.Saved(), step);
        return farIdentity ? QStringLiteral("the other vehicle is the near one built before")
                           : QString();
    }
    State here = Take(ecu);
    Put(ecu, *other_);
    other_ = std::move(here);
    // What the vehicle leaving holds of its own beside its blocks: an error clear or a
    // sample cancel that reached it shows here.
    const int errors = int(other_->errors.size() - other_->errors.count('\0'));
    return QStringLiteral("the far vehicle swapped in; the one off the cable holds %1 errors, "
                          "%2 petrol and %3 gas samples")
        .arg(errors)
        .arg(other_->samples[0].size())
        .arg(other_->samples[1].size());
}

} // namespace explorer
