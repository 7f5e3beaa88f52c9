#include "velkor/fpu/fpu.h"

#include <cmath>

namespace velkor::fpu {

namespace {

thread_local uint32_t rounding_mode = 0;

// `value` (already integral) as an int32, or INT32_MIN when it is NaN or out of range.
int32_t to_int32(double value) {
    if (std::isnan(value) || value < -2147483648.0 || value > 2147483647.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// The same for int64; 2^63 is the first double past the range.
int64_t to_int64(double value) {
    if (std::isnan(value) || value < -9223372036854775808.0 || value >= 9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(value);
}

double nearest_even(double value) {
    const double below = std::floor(value);
    const double fraction = value - below; // exact for every double
    if (fraction > 0.5) {
        return below + 1.0;
    }
    if (fraction < 0.5) {
        return below;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

// `value` rounded to an integral double by the current mode.
double by_mode(double value) {
    switch (rounding_mode) {
    case 1:
        return std::trunc(value);
    case 2:
        return std::ceil(value);
    case 3:
        return std::floor(value);
    default:
        return nearest_even(value);
    }
}

} // namespace

uint32_t cfc1() { return rounding_mode; }

void ctc1(uint32_t value) { rounding_mode = value & 3; }

int32_t cvt_w(double value) { return to_int32(by_mode(value)); }
int32_t trunc_w(double value) { return to_int32(std::trunc(value)); }
int32_t round_w(double value) { return to_int32(nearest_even(value)); }
int32_t ceil_w(double value) { return to_int32(std::ceil(value)); }
int32_t floor_w(double value) { return to_int32(std::floor(value)); }

int64_t cvt_l(double value) { return to_int64(by_mode(value)); }
int64_t trunc_l(double value) { return to_int64(std::trunc(value)); }
int64_t round_l(double value) { return to_int64(nearest_even(value)); }
int64_t ceil_l(double value) { return to_int64(std::ceil(value)); }
int64_t floor_l(double value) { return to_int64(std::floor(value)); }

} // namespace velkor::fpu
