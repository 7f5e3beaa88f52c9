#pragma once
// What the current-object helper routines share: the current and the reference object,
// argument set-up, and calls whose result is v0 or f0.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

namespace gvda::main7 {

/// The object that object code works on, re-read at each use since a callee may change it.
inline uint32_t cur(uint8_t* rdram) { return lw(rdram, records::global::current_object); }
/// The object that pushes, distances and height tests compare with.
inline uint32_t other(uint8_t* rdram) { return lw(rdram, records::global::reference_object); }

/// a0, a1, ... from the values given.
inline void set_args(velkor_context* ctx, std::initializer_list<uint32_t> values) {
    int r = reg::a0;
    for (const uint32_t v : values) {
        set_gpr(ctx, r++, v);
    }
}

/// A 16-bit value sign-extended to a register word.
inline uint32_t s16_word(int32_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))); }

} // namespace gvda::main7

/// Calls a game function after setting a0.. from the list; gives its v0.
#define CALL_ARGS(name, ...)                                                                                     \
    (::gvda::main7::set_args(ctx, {__VA_ARGS__}), GVDA_CALL(name), ::gvda::gpr(ctx, ::gvda::reg::v0))
/// Calls a game function with the arguments already set; gives its v0.
#define CALL_V0(name) (GVDA_CALL(name), ::gvda::gpr(ctx, ::gvda::reg::v0))
