#pragma once
// Planting helpers that the tests of this stretch share.
#include "game_test_kit.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace gvda::testing::sub15 {

/// The big-endian halfword `v` at `at`.
inline void half(Harness& h, uint32_t at, int16_t v) {
    h.rdram.write(at, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)});
}

/// The double `value` at `at`, upper word first.
inline void plant_double(Harness& h, uint32_t at, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    h.rdram.write_words(at, {static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)});
}

/// A sine table of the test's own: entry i = sin(i / 4096 of a turn), 5120 entries.
inline void plant_sine(Harness& h) {
    std::vector<float> table(5120);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0));
    }
    h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
}

/// A fake body that only gives v0.
inline std::function<void(uint8_t*, velkor_context*)> gives(uint32_t v) {
    return [v](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, v); };
}

} // namespace gvda::testing::sub15
