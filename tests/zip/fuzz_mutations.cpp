/*
 * Makes reproducible damaged copies of a seed buffer: each starts from the intact seed and takes
 * one to four random edits (a bit flip, a byte change, a cut, or a boundary value written over
 * it), so a given rngSeed yields the same batch.
 */
#include "zip_fuzz.h"

#include <random>

std::vector<std::vector<uint8_t>> velkorFuzzMutations(const std::vector<uint8_t>& seed, size_t count, uint32_t rngSeed) {
    std::mt19937 rng(rngSeed);
    std::vector<std::vector<uint8_t>> out;
    out.reserve(count);
    static constexpr uint32_t kSmash[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0x10000};
    for (size_t i = 0; i < count; i++) {
        std::vector<uint8_t> m = seed;
        const int edits = 1 + int(rng() % 4);
        // A cut may leave nothing, and the next edit would then take a remainder by zero.
        for (int e = 0; e < edits && !m.empty(); e++) {
            const size_t at = rng() % m.size();
            switch (rng() % 5) {
            case 0: m[at] ^= uint8_t(1u << (rng() % 8)); break;
            case 1: m[at] = uint8_t(rng()); break;
            case 2: m.resize(rng() % (m.size() + 1)); break;
            default: {
                const uint32_t v = kSmash[rng() % std::size(kSmash)];
                const size_t width = (rng() % 2) ? 4 : 2;
                for (size_t b = 0; b < width && at + b < m.size(); b++) {
                    m[at + b] = uint8_t(v >> (8 * b));
                }
                break;
            }
            }
        }
        out.push_back(std::move(m));
    }
    return out;
}
