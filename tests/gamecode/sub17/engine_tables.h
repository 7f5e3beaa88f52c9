// Test planting of the engine segment's trigonometric tables, from double-precision values.
#pragma once

#include "game_test_kit.h"
#include "gvda/records.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace gvda::testing {

/// Plants 5120 sine entries (entry k = sin of k sixteenths of an angle unit).
inline void plant_sine_table(Rdram& rdram) {
    std::vector<float> values(records::sine_table_entries);
    for (size_t k = 0; k < values.size(); ++k) {
        values[k] = static_cast<float>(std::sin(static_cast<double>(k) * 2.0 * std::numbers::pi / 4096.0));
    }
    rdram.plant_table<float>(records::sine_table, std::span<const float>(values));
}

/// Plants the 1025 arctangent entries (entry k = the angle of tangent k / 1024).
inline void plant_arctangent_table(Rdram& rdram) {
    std::vector<int16_t> values(1025);
    for (size_t k = 0; k < values.size(); ++k) {
        values[k] = static_cast<int16_t>(std::lround(std::atan(static_cast<double>(k) / 1024.0) * 32768.0 /
                                                     std::numbers::pi));
    }
    rdram.plant_table<int16_t>(records::global::arctangent_table, std::span<const int16_t>(values));
}

/// The planted sine and cosine of a binary angle, as the game's code reads them.
inline double table_sine(uint32_t angle) {
    return static_cast<float>(std::sin(static_cast<double>((angle & 0xFFFF) >> 4) * 2.0 * std::numbers::pi / 4096.0));
}
inline double table_cosine(uint32_t angle) {
    return static_cast<float>(
        std::sin(static_cast<double>(((angle & 0xFFFF) >> 4) + 1024) * 2.0 * std::numbers::pi / 4096.0));
}

} // namespace gvda::testing
