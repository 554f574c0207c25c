#pragma once

// The blocks the installer edits, as wire bytes: as the program would send them, which of
// their bytes hold a pending edit, and as the ECU holds them. Beside them the one list of
// fields the ECU changes by itself, which no check compares.

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace app {
struct ProgramContext;
}
namespace sim {
class Ecu;
struct Memory;
} // namespace sim

namespace explorer {

// Indexed as ecudata::EditBlock: zone 2, zone 3, emulation, the four compensation tables
// by id, the correction table.
using Blocks = std::array<QByteArray, 8>;

const char* BlockName(int block);

// The program's one list (ecudata::ChangedByEcu): zone 2's fuel state, run/slave mode and
// service hours; zone 3's cylinders' states.
bool ChangedByEcu(int block, int byte);

// The bytes of the same block whose values a byte is worked out with: the change-over
// rpm goes out as a period of a constant of the coil and cylinder counts (zone 3) or of
// the ECU clock flag (zone 2).
std::vector<int> WorkedOutWith(int block, int byte);
// Whether the change-over rpm of the block (zone 2 or 3) holds an edit of its own. Without
// one its bytes follow the counts and the rpm the ECU or a file gives: not a choice.
bool RpmEdited(const app::ProgramContext& ctx, int block);

// What the program shows and would send now (a block not read is left empty).
Blocks ProgramBlocks(const app::ProgramContext& ctx);
// The bytes (non-zero) that a pending edit decides.
Blocks EditedBytes(const app::ProgramContext& ctx);
Blocks MemoryBlocks(const sim::Memory& memory);
// The correction table shown (worked out from the model while its write waits), made
// consistent as a file's load makes it.
QByteArray ConsistentCorrectionBytes(const app::ProgramContext& ctx);
// The correction table a pending model write sends: every cell worked out from the model
// (empty: none pending, or none the wire takes).
QByteArray ModelTableBytes(const app::ProgramContext& ctx);

// The blocks a load of the file sends, as the file holds them (the correction table made
// consistent as a load makes it); with correctionOnly (a model's table queued with the
// file) the correction table alone. All empty for a file that cannot be read.
Blocks FileBlocks(const QString& path, const app::ProgramContext& ctx, bool correctionOnly);

} // namespace explorer
