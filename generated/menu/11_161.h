#pragma once
// Calling and text helpers shared by the menu segment's game functions.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

namespace gvda::menu {

/// Calls `callee` through its slot with the word arguments a0.. and returns its v0.
inline uint32_t call_with(uint8_t* rdram, velkor_context* ctx, fn::Id callee, std::initializer_list<uint32_t> args) {
    int r = reg::a0;
    for (const uint32_t value : args) {
        set_gpr(ctx, r++, value);
    }
    callee_slots[callee](rdram, ctx);
    return gpr(ctx, reg::v0);
}

/// A 16-bit argument as the game passes it: sign-extended.
inline uint32_t s16(int32_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))); }

/// Copies `count` bytes from `from` to `to`, first byte first.
inline void copy_bytes(uint8_t* rdram, uint32_t from, uint32_t to, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        sb(rdram, to + i, lbu(rdram, from + i));
    }
}

/// Appends a call of the display list `list` at the display-list head.
inline void call_list(uint8_t* rdram, uint32_t list) { records::append_command(rdram, 0x06000000, list); }

} // namespace gvda::menu
