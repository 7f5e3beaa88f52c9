// Float control register and float-to-integer conversions of recompiled code.
//
// The control register keeps only its rounding mode, per game thread (0 nearest even,
// 1 toward zero, 2 toward +infinity, 3 toward -infinity). The host's own rounding mode
// is never changed.
#pragma once

#include <cstdint>

namespace velkor::fpu {

/// cfc1 of the control register: the mode field; every other bit reads 0.
uint32_t cfc1();
/// ctc1 of the control register: keeps the mode field (value & 3).
void ctc1(uint32_t value);

/// Conversions to a signed 32-bit integer; NaN and values outside the range give INT32_MIN.
int32_t cvt_w(double value); // by the current mode
int32_t trunc_w(double value);
int32_t round_w(double value); // halves to even
int32_t ceil_w(double value);
int32_t floor_w(double value);

/// Conversions to a signed 64-bit integer; NaN and values outside the range give INT64_MIN.
int64_t cvt_l(double value); // by the current mode
int64_t trunc_l(double value);
int64_t round_l(double value); // halves to even
int64_t ceil_l(double value);
int64_t floor_l(double value);

} // namespace velkor::fpu
