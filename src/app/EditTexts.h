#pragma once

// What the installer is told about the edits: a save refused before the ECU was read, a
// value the ECU refuses, a queued file that was loaded off-line only, edits the off-line
// images took. The texts come from the dictionary's section in the current language,
// these where it has none.

#include "ecudata/BreakCheck.h"
#include "ecudata/Edits.h"
#include "ecudata/ParamFile.h"

#include <QString>
#include <array>

namespace app {

struct ProgramContext;

// The name of a block of the ECU's settings, as the parameter-file messages give it.
QString BlockName(const ProgramContext& ctx, ecudata::ParamBlock block);
// The message after a parameter file that did not reach the ECU whole.
enum class LoadText { NotLoaded, NotWritten, SendAgain };
QString TextOf(const ProgramContext& ctx, LoadText text);
QString BlockName(const ProgramContext& ctx, ecudata::EditBlock block);

QString SaveNotReadText(const ProgramContext& ctx);
// The blocks whose writes the ECU refuses, named one a line, what the refusal holds up
// and the question whether to give their changes up.
QString RefusedText(const ProgramContext& ctx,
                    const std::array<bool, ecudata::EditBlockCount>& blocks);
QString LoadedOffLineText(const ProgramContext& ctx, const QString& path);
// Edits the off-line images took, replaced by the ECU's reads once back on line.
QString OffLineEditsText(const ProgramContext& ctx);
// After a break another ECU's settings (or lost ones): what differs, the file waiting and
// the question whether to write the pending changes into it.
QString OtherSettingsText(const ProgramContext& ctx, const ecudata::BreakVerdict& verdict);
// A save refused after a break until every block is read again, naming those still to read.
QString SaveBeforeRereadText(const ProgramContext& ctx, const ecudata::BreakCheck& check);
// A save while the question about pending changes after a break stands or waits.
QString SaveBeforeAnswerText(const ProgramContext& ctx);
// Acts on the ECU (ecudata::HeldAct bits) dropped as made for another ECU than the one
// answering, named one a line.
QString DroppedActsText(const ProgramContext& ctx, quint8 acts);
// A save whose file dialog stood across a break after which another ECU answered (or one
// not yet compared).
QString SaveAcrossBreakText(const ProgramContext& ctx);

} // namespace app
