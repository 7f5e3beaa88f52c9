#include "gvda/game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gvda {

namespace detail {
uint64_t checked_rdram_size = 0;
} // namespace detail

namespace {

thread_local uint32_t rounding_mode = 0;

constexpr int32_t invalid_conversion = INT32_MIN;

// Rounded `value` (already integral) as an int32, or the invalid result.
int32_t to_int32(double value) {
    if (std::isnan(value) || value < -2147483648.0 || value > 2147483647.0) {
        return invalid_conversion;
    }
    return static_cast<int32_t>(value);
}

double nearest_even(double value) {
    const double below = std::floor(value);
    const double fraction = value - below; // exact for every value this wide
    if (fraction > 0.5) {
        return below + 1.0;
    }
    if (fraction < 0.5) {
        return below;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

} // namespace

void not_implemented(const char* name) {
    std::fflush(stdout);
    std::fprintf(stderr, "not implemented: %s\n", name);
    std::fflush(stderr);
    std::quick_exit(1);
}

void set_checked_rdram_size(uint64_t limit) { detail::checked_rdram_size = limit; }

void outside_rdram(uint32_t vram) {
    std::fflush(stdout);
    std::fprintf(stderr, "Game memory access outside RDRAM at 0x%08X\n", vram);
    std::fflush(stderr);
    std::quick_exit(1);
}

uint32_t cfc1() { return rounding_mode; }

void ctc1(uint32_t value) { rounding_mode = value & 3; }

int32_t trunc_w(double value) { return to_int32(std::trunc(value)); }
int32_t round_w(double value) { return to_int32(nearest_even(value)); }
int32_t ceil_w(double value) { return to_int32(std::ceil(value)); }
int32_t floor_w(double value) { return to_int32(std::floor(value)); }

int32_t cvt_w(double value) {
    switch (rounding_mode) {
    case 1:
        return trunc_w(value);
    case 2:
        return ceil_w(value);
    case 3:
        return floor_w(value);
    default:
        return round_w(value);
    }
}

} // namespace gvda
