// Music requests and sound-frame update.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t request_count = 0x8033323B; // u8
constexpr uint32_t current_music = 0x803331AF; // u8, 255 = none
constexpr uint32_t jingle_level = 0x8033322F;  // u8

void jingle(uint8_t* rdram, velkor_context* ctx, uint32_t number, uint8_t level) {
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, number);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80320544);
    sb(rdram, jingle_level, level);
    set_gpr(ctx, reg::a0, 50);
    GVDA_CALL(func_80320F68);
}

} // namespace

// Starts the music a0 (0 stops it) with the fade a1.
GVDA_FUNC(func_80320678) {
    const uint8_t number = static_cast<uint8_t>(gpr(ctx, reg::a0));
    const uint16_t fade = static_cast<uint16_t>(gpr(ctx, reg::a1));
    if (number == 0) {
        sb(rdram, current_music, 255);
    }
    set_gpr(ctx, reg::a0, number);
    set_gpr(ctx, reg::a1, fade);
    GVDA_CALL(func_8031E578);
}

// Stops the music with the fade a1 when a0 is the second byte of the second request.
GVDA_FUNC(func_80321CE4) {
    const uint8_t value = static_cast<uint8_t>(gpr(ctx, reg::a0));
    const uint16_t fade = static_cast<uint16_t>(gpr(ctx, reg::a1));
    if (lbu(rdram, request_count) != 0 && lbu(rdram, global::second_byte_stack_s) == value) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, fade);
        GVDA_CALL(func_80320678);
    }
}

// Keeps only the top request.
GVDA_FUNC(func_80321D38) {
    if (lbu(rdram, request_count) != 0) {
        sb(rdram, request_count, 1);
    }
}

GVDA_FUNC(func_80322078) { jingle(rdram, ctx, 1, 128); }
GVDA_FUNC(func_803220B4) { jingle(rdram, ctx, 29, 128); }
GVDA_FUNC(func_803220F0) { jingle(rdram, ctx, 27, 148); }
GVDA_FUNC(func_8032212C) { jingle(rdram, ctx, 18, 148); }
GVDA_FUNC(func_803221B8) { jingle(rdram, ctx, 20, 148); }
