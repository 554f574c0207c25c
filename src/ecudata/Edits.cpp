/*
 * Each edit function checks that its block was read, stores the chosen value in the block's edit
 * holder (a to-write copy, a BlockEdits or ModPoints) and arms the block's countdown. DropEdits
 * empties those holders and countdowns, and EditsPending looks across all of them.
 */
#include "ecudata/Edits.h"

#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/ParamRecords.h"

#include <algorithm>

namespace ecudata {

bool CanEdit(const EcuImages& images, EditBlock block) {
    return images.Blocks.Read(block);
}

// A zero or negative arm (NoArm) leaves a running countdown as it is; a positive one restarts it,
// so a countdown at 0.5 edited again with ArmChoice is back at 1.0.
void ArmWrite(double& countdown, double arm) {
    if (arm > 0) {
        countdown = arm;
    }
}

namespace {

// The same rule for the countdowns counted in whole poll ticks (emulation, compensation).
void ArmTicks(qint32& countdown, int arm) {
    if (arm > 0) {
        countdown = arm;
    }
}

// A zone-2 edit: the change is made on the to-write copy.
template <class Change> bool EditMem2(EcuModel& m, double arm, Change change) {
    if (!CanEdit(m.images, EditBlock::Mem2)) {
        return false;
    }
    // Only the to-write copy changes; Mem2Data keeps the last read.
    change(m.images.Mem2Write);
    ArmWrite(m.requests.Mem2WriteCountdown, arm);
    return true;
}

} // namespace

bool EditMem2Mode(EcuModel& m, quint8 mode, double arm) {
    return EditMem2(m, arm, [mode](Mem2Rec& copy) { copy.ModeReq = mode; });
}

bool EditMem2Flags(EcuModel& m, quint8 bits, bool on, double arm) {
    if (!EditMem2(m, arm, [bits, on](Mem2Rec& copy) { copy.WantFlags(bits, on); })) {
        return false;
    }
    // Bits accumulate and only after an accepted edit; a refused one leaves the chosen set
    // unchanged.
    m.images.Mem2FlagsChosen |= bits;
    return true;
}

bool EditMem2SwitchRpmPeriod(EcuModel& m, double period, double arm) {
    return EditMem2(m, arm, [period](Mem2Rec& copy) { copy.SwitchRpmPeriod = period; });
}

bool ResetMem2Hours(EcuModel& m, double arm) {
    return EditMem2(m, arm, [](Mem2Rec& copy) { copy.HoursGas = copy.HoursBenz = ResetCounter; });
}

bool EditEmulaBytes(EcuModel& m, std::size_t first, std::span<const quint8> bytes, int arm) {
    // A range the edit holder refuses returns False before the countdown is armed.
    if (!CanEdit(m.images, EditBlock::Emula) || !m.images.EmulaEdit.SetRange(first, bytes)) {
        return false;
    }
    ArmTicks(m.requests.EmulaWriteCountdown, arm);
    return true;
}

bool EditCompCells(EcuModel& m, int id, std::size_t first, std::span<const qint32> cells, int arm) {
    // The id is checked before CompBlock and the index id - 1 are used, so CompEdit is only
    // reached with 0..3.
    if (id < 1 || id > int(CompTables.size()) || !CanEdit(m.images, CompBlock(id)) ||
        !m.images.CompEdit[std::size_t(id - 1)].SetRange(first, cells)) {
        return false;
    }
    EcuRequests& r = m.requests;
    // Example: table 2 edited with the countdown at 0 sets CompWriteTable 2; editing table 2 again
    // keeps 2; table 3 before it runs out sets 0, and it stays 0 until the countdown ends.
    if (arm > 0) {
        // One table waiting is written alone; two different ones, all four.
        if (r.CompWriteCountdown == 0) {
            r.CompWriteTable = id;
        } else if (r.CompWriteTable != id) {
            r.CompWriteTable = 0;
        }
        r.CompWriteCountdown = arm;
    }
    return true;
}

bool EditModel(EcuModel& m, const ModRec& points, double arm) {
    if (!CanEdit(m.images, EditBlock::Correction)) {
        return false;
    }
    // Only the points are stored; the correction table is built from them when the model write
    // goes out.
    m.images.ModPoints = points;
    ArmWrite(m.requests.ModWriteCountdown, arm);
    return true;
}

void DropEdits(EcuModel& m, EditBlock block) {
    EcuImages& img = m.images;
    EcuRequests& r = m.requests;
    switch (block) {
    case EditBlock::Mem2:
        ResetMem2Write(img.Mem2Write);
        r.Mem2WriteCountdown = 0;
        r.ReqWriteMem2 = false;
        return;
    case EditBlock::Mem3:
        ResetMem3Write(img.Mem3Write);
        r.Mem3WriteCountdown = 0;
        r.ReqWriteMem3 = false;
        // The injector set-up step moves the cylinders towards the count and modes it
        // replaces: carried out after them, it would switch on cylinders beyond the count.
        r.InjSetMode = 0;
        r.InjSetIndex = 0;
        r.InjSetState = -1;
        return;
    case EditBlock::Emula:
        img.EmulaEdit.Clear();
        r.EmulaWriteCountdown = 0;
        r.ReqWriteEmus = false;
        return;
    case EditBlock::Correction:
        r.ModWriteCountdown = 0;
        img.TblCorEdit = img.TblCorRead;
        // Back to the read table; FixTblCor then rebuilds ModPoints from it, so the model shown
        // matches what the ECU holds.
        FixTblCor(img);
        return;
    default: {
        // Every other block is a compensation table; the index relies on the four following
        // CompGasTemp in EditBlock's order.
        img.CompEdit[std::size_t(block) - std::size_t(EditBlock::CompGasTemp)].Clear();
        const bool left = std::any_of(img.CompEdit.begin(), img.CompEdit.end(),
                                      [](const auto& edits) { return edits.Any(); });
        // The countdown survives only while another table still has edits; CompWriteTable is left
        // as it was.
        r.CompWriteCountdown = left ? r.CompWriteCountdown : 0;
        return;
    }
    }
}

bool SetCorrection(EcuModel& m, const TblCor& table) {
    if (!CanEdit(m.images, EditBlock::Correction)) {
        return false;
    }
    m.requests.ModWriteCountdown = 0;
    m.images.TblCorEdit = table;
    return true;
}

bool EditsPending(const EcuImages& images, const EcuRequests& r) {
    const bool compEdits = std::any_of(images.CompEdit.begin(), images.CompEdit.end(),
                                       [](const auto& edits) { return edits.Any(); });
    // A model counts only while its countdown runs, so one stored with NoArm is not reported; a
    // pending flash save counts though it holds no edit.
    return Mem2EditsPending(images.Mem2Write) || Mem3EditsPending(images.Mem3Write) ||
           images.EmulaEdit.Any() || compEdits || r.InjSetMode > 0 || r.ModWriteCountdown > 0 ||
           r.ReqSaveFlash;
}

} // namespace ecudata
