#pragma once

// The storage of the installer's edits (the door they go through is Edits.h): per block
// the elements edited with the values chosen, and which blocks have been read and which
// the ECU refuses.

#include <QtGlobal>
#include <array>
#include <cstddef>
#include <span>

namespace ecudata {

// One block's pending edits, element by element.
template <class T, std::size_t N> struct BlockEdits {
    std::array<T, N> value{};
    std::array<bool, N> edited{};

    bool Any() const {
        for (const bool e : edited) {
            if (e) {
                return true;
            }
        }
        return false;
    }
    void Set(std::size_t i, T v) {
        value[i] = v;
        edited[i] = true;
    }
    // Elements first.. take the values: each one an edit, even one equal to the read.
    // False (nothing stored) when they run past the block.
    bool SetRange(std::size_t first, std::span<const T> values) {
        if (first > N || values.size() > N - first) {
            return false;
        }
        for (std::size_t k = 0; k < values.size(); ++k) {
            Set(first + k, values[k]);
        }
        return true;
    }
    std::array<T, N> Merge(const std::array<T, N>& read) const {
        std::array<T, N> out = read;
        for (std::size_t i = 0; i < N; ++i) {
            if (edited[i]) {
                out[i] = value[i];
            }
        }
        return out;
    }
    void ClearCarried(const BlockEdits& carried) {
        for (std::size_t i = 0; i < N; ++i) {
            if (carried.edited[i] && edited[i] && value[i] == carried.value[i]) {
                edited[i] = false;
            }
        }
    }
    void Clear() { edited.fill(false); }
};

// The blocks the installer edits, each read (or refused) on its own.
enum class EditBlock {
    Mem2,
    Mem3,
    Emula,
    CompGasTemp, // the compensation tables in the order of their ids 1..4
    CompRidTemp,
    CompPress,
    CompSmag,
    Correction,
};
inline constexpr std::size_t EditBlockCount = 8;

inline EditBlock CompBlock(int id) {
    return EditBlock(int(EditBlock::CompGasTemp) + id - 1);
}

// Which blocks hold what the ECU (or a file loaded off-line) gave, and whose writes the
// ECU refused. A block stays read through a link restart: its editors go on showing the
// last read with the pending edits.
struct BlockStates {
    std::array<bool, EditBlockCount> read{};
    // A write refused since the block's last good write; told once until that.
    std::array<bool, EditBlockCount> refused{};
    std::array<bool, EditBlockCount> told{};

    bool Read(EditBlock b) const { return read[std::size_t(b)]; }
    void SetRead(EditBlock b) { read[std::size_t(b)] = true; }
    // Every block a parameter file must carry: the records, the compensation tables and
    // the correction table (a file may lack the emulation block).
    bool SettingsRead() const;

    // The end of a write of the block: a good one clears its refusal; a failed one whose
    // every try the ECU answered with a refusal marks it.
    void WriteEnded(EditBlock b, bool ok, bool refused);
    // The refused blocks not yet told; marks them told.
    std::array<bool, EditBlockCount> TakeUntold();
    bool AnyRefused() const;
    // The installer gave the block's refused edits up: nothing of it is refused any more.
    void ClearRefusal(EditBlock b);
};

} // namespace ecudata
