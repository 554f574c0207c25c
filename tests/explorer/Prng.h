#pragma once

// The explorer's only source of chance: splitmix64 on the seed, so that a seed draws the
// same schedule on every machine and in every process.

#include <cstdint>

namespace explorer {

class Prng {
public:
    explicit Prng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [low, high].
    int Range(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // True with this chance in percent.
    bool Percent(int chance) { return Range(0, 99) < chance; }

private:
    std::uint64_t state_;
};

// FNV-1a, for the trace's and the dump's hashes.
inline std::uint64_t Fnv(const char* data, std::size_t size,
                         std::uint64_t h = 0xcbf29ce484222325ull) {
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
    }
    return h;
}

} // namespace explorer
