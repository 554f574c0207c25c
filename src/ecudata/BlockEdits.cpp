/*
 * Keeps, per edit block, whether it has been read and whether the ECU refused its writes. A
 * refusal set by WriteEnded is handed out once through TakeUntold, until a good write or
 * ClearRefusal resets it.
 */
#include "ecudata/BlockEdits.h"

namespace ecudata {

bool BlockStates::SettingsRead() const {
    for (std::size_t b = 0; b < EditBlockCount; ++b) {
        // The emulation block is skipped because a parameter file may lack it.
        if (EditBlock(b) != EditBlock::Emula && !read[b]) {
            return false;
        }
    }
    return true;
}

void BlockStates::WriteEnded(EditBlock b, bool ok, bool wasRefused) {
    const std::size_t i = std::size_t(b);
    if (ok) {
        // Clearing told as well lets a later refusal of this block be told again.
        refused[i] = told[i] = false;
    } else if (wasRefused) {
        refused[i] = true;
    }
}

std::array<bool, EditBlockCount> BlockStates::TakeUntold() {
    std::array<bool, EditBlockCount> untold{};
    for (std::size_t i = 0; i < EditBlockCount; ++i) {
        // Example: refused and not yet told gives true here and sets told, so the next call gives
        // false.
        untold[i] = refused[i] && !told[i];
        told[i] = told[i] || untold[i];
    }
    return untold;
}

bool BlockStates::AnyRefused() const {
    for (const bool r : refused) {
        if (r) {
            return true;
        }
    }
    return false;
}

void BlockStates::ClearRefusal(EditBlock b) {
    refused[std::size_t(b)] = told[std::size_t(b)] = false;
}

} // namespace ecudata
