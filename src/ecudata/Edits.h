#pragma once

// The one door to the installer's edits. Every block the installer edits (zone 2, zone 3,
// the emulation block, the four compensation tables, the nine-point model and its
// correction table) is the ECU's last read plus the pending edits of its fields. Pages
// show that merge; a write sends it as it stands when it goes out; a read never replaces
// a field that has an edit pending. An edit holds the value chosen (a byte, a cell, a
// bit's wanted state), never a difference, so a write sent again cannot undo it.
//
// Every edit, from every page, dialog and procedure, goes through the functions below:
// they refuse a block not yet read from this ECU (nor loaded from a file off-line),
// store the value and arm the block's write countdown with the arm the editor gives. The
// poll scheduler runs the countdown out and the request server writes the block.
//
// A write carries a snapshot of its block's edits; they stay pending while it is on the
// wire, so a close waits for it and shows it as unwritten if it fails. Its good reply
// clears each carried field whose edit is still the carried value (a field edited again
// meanwhile stays pending); a refused or lost write keeps them all.
//
// To add a setting: give its control a handler that calls EditMem3 (or the function of
// its block) with the field, the value chosen and the arm of its editor, and a fill that
// shows ShownMem3 (or the block's Shown...) only once CanEdit says the block is read.
//
//     if (!ecudata::EditMem3(model, &Mem3Rec::SwitchTemp, 45.0)) { /* not read yet */ }
//
// Request-and-wait sequences (the calibration, the update, a parameter file) store what
// they send through the same door with NoArm and send it themselves; DropEdits gives up
// the pending edits of a block that a file, a procedure or the installer replaces.

#include "ecudata/BlockEdits.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuModel.h"
#include "ecudata/EcuRequests.h"

#include <span>
#include <type_traits>

namespace ecudata {

// The write countdowns the editors arm (poll ticks of the countdown's step).
inline constexpr double ArmChoice = 1.0; // zone 2 or 3: a choice, a typed value, a key
inline constexpr double ArmDragged =
    4.0; // zone 3: a dragged scroll bar, the injector and level dialogs
inline constexpr double ArmModel = 2.0; // the nine-point model
inline constexpr int ArmEmula = 1;
inline constexpr int ArmComp = 6;
inline constexpr double NoArm = 0.0; // a procedure that sends what it stores itself

// The block holds what the ECU gave (or a file loaded off-line): its editors may edit it.
bool CanEdit(const EcuImages& images, EditBlock block);

// Arms a write countdown; NoArm leaves it as it is.
void ArmWrite(double& countdown, double arm);

// Zone 3: one field, or one element of an array field.
template <class T>
bool EditMem3(EcuModel& m, T Mem3Rec::*field, std::type_identity_t<T> value,
              double arm = ArmChoice) {
    if (!CanEdit(m.images, EditBlock::Mem3)) {
        return false;
    }
    m.images.Mem3Write.*field = value;
    ArmWrite(m.requests.Mem3WriteCountdown, arm);
    return true;
}
template <class T, std::size_t N>
bool EditMem3(EcuModel& m, std::array<T, N> Mem3Rec::*field, std::size_t i,
              std::type_identity_t<T> value, double arm = ArmChoice) {
    if (!CanEdit(m.images, EditBlock::Mem3) || i >= N) {
        return false;
    }
    (m.images.Mem3Write.*field)[i] = value;
    ArmWrite(m.requests.Mem3WriteCountdown, arm);
    return true;
}

// Zone 2: the fuel mode asked for, option bits to their wanted state, the change-over
// rpm as a period of the ECU clock, the reset of both service-hour counters.
bool EditMem2Mode(EcuModel& m, quint8 mode, double arm = ArmChoice);
bool EditMem2Flags(EcuModel& m, quint8 bits, bool on, double arm = ArmChoice);
bool EditMem2SwitchRpmPeriod(EcuModel& m, double period, double arm = ArmChoice);
bool ResetMem2Hours(EcuModel& m, double arm = ArmChoice);

// The nine-point model; its write sends the correction table made from it.
bool EditModel(EcuModel& m, const ModRec& points, double arm = ArmModel);

// Gives up the pending edits of a block, those on the wire included: their countdown and
// raised write go too, so no retry writes them over what replaced them. Zone 3's take the
// injector set-up step with them.
void DropEdits(EcuModel& m, EditBlock block);

// A whole correction table that a procedure sends itself (SendTblCor): a model write still
// due would rebuild the cells its model covers, so it is given up.
bool SetCorrection(EcuModel& m, const TblCor& table);

// Elements of the emulation block or of a compensation table (id 1..4) from first on, as
// the editor set them: every one becomes an edit, even one equal to the last read, so
// that a later act wins element by element over a file queued before it. No elements
// only arm the write. A table's countdown writes that table, or all four when another
// table is already waiting.
bool EditEmulaBytes(EcuModel& m, std::size_t first, std::span<const quint8> bytes,
                    int arm = ArmEmula);
bool EditCompCells(EcuModel& m, int id, std::size_t first, std::span<const qint32> cells,
                   int arm = ArmComp);

// Whether anything the installer did has yet to reach the ECU: a block with edits (its
// write on the wire included), an injector set-up step, a model write, a flash save.
bool EditsPending(const EcuImages& images, const EcuRequests& requests);

} // namespace ecudata
