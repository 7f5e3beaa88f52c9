// Object support routines and debug-display switches.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The debug page number is the s8 `global::debug_text_suppress`; a non-zero s8
// `global::data_80330e98` suppresses the labelled-value print.
constexpr uint32_t debug_init_latch = 0x80330E90;  // s8
constexpr uint32_t volume_low = 0x80337E14;        // f32, game data
constexpr uint32_t volume_high = 0x80337E18;       // f32, game data
constexpr uint32_t sound_child_kind = 0x1300229C;

// Requests the entry's sound when the current object shows `frame` (negative: no test).
void frame_sound(uint8_t* rdram, velkor_context* ctx, uint32_t entry, uint32_t frame_offset) {
    const int8_t frame = lb(rdram, entry + frame_offset);
    if (frame < 0) {
        return;
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(frame));
    GVDA_CALL(func_802A0008);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::a0, lw(rdram, entry + 4));
        GVDA_CALL(func_802CA1E0);
    }
}

} // namespace

// Issues the sounds of the current object's animation from the table at a0.
GVDA_FUNC(func_802CA040) {
    const uint32_t obj = lw(rdram, global::current_object);
    const uint32_t entry = gpr(ctx, reg::a0) + 8 * object::animation_index::load(rdram, obj);
    if (lh(rdram, entry) != 1) {
        return;
    }
    frame_sound(rdram, ctx, entry, 2);
    frame_sound(rdram, ctx, entry, 3);
}

// Creates a child of the current object that carries sound request a0.
GVDA_FUNC(func_802CA144) {
    const uint32_t request = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, lw(rdram, global::current_object));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, sound_child_kind);
    GVDA_CALL(func_8029EDCC);
    object::behaviour_word_f4::store(rdram, gpr(ctx, reg::v0), request);
}

// Maps f12 onto 127 .. 0 between the two thresholds.
GVDA_FUNC(func_802CA2D4) {
    const float x = get_f32(ctx, 12);
    int32_t result;
    if (lwc1(rdram, volume_low) > x) {
        result = 127;
    } else if (x > lwc1(rdram, volume_high)) {
        result = 0;
    } else {
        result = trunc_w(((x - 1000.0f) / 1000.0f) * 64.0f + 60.0f);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(result));
}

GVDA_FUNC(func_802CA380) {}

GVDA_FUNC(func_802CA3A0) {}

// v0:v1 = a 64-bit zero.
GVDA_FUNC(func_802CA3B0) {
    set_gpr(ctx, reg::v0, 0);
    set_gpr(ctx, reg::v1, 0);
}

// Prints label a0 with value a1 when the debug display allows it.
GVDA_FUNC(func_802CA618) {
    if (lb(rdram, global::data_80330e98) == 0 && (lw(rdram, global::debug_flags) & 1) != 0) {
        set_gpr(ctx, reg::a2, gpr(ctx, reg::a1));
        set_gpr(ctx, reg::a1, gpr(ctx, reg::a0));
        set_gpr(ctx, reg::a0, global::debug_text_list);
        GVDA_CALL(func_802CA460);
    }
}

// Prints the cell indices of the reference object's position.
GVDA_FUNC(func_802CA918) {
    const uint32_t reference = lw(rdram, global::reference_object);
    set_f32(ctx, 12, object::pos_x::load(rdram, reference));
    set_f32(ctx, 14, object::pos_z::load(rdram, reference));
    GVDA_CALL(func_80381F08);
}

// Sets the debug-display flags up once.
GVDA_FUNC(func_802CABAC) {
    if (lb(rdram, debug_init_latch) != 0) {
        return;
    }
    sb(rdram, debug_init_latch, static_cast<uint8_t>(lb(rdram, debug_init_latch) + 1));
    sw(rdram, global::debug_flags, lb(rdram, global::data_8032d58c) != 0 ? 2 : 0);
    sw(rdram, global::data_8033d274, 0);
    sh(rdram, global::wall_queries, 0);
}

// Runs the printer of the debug page.
GVDA_FUNC(func_802CB1C0) {
    switch (lb(rdram, global::debug_text_suppress)) {
    case 1: GVDA_CALL(func_802CA8E8); break;
    case 2: GVDA_CALL(func_802CA6D0); break;
    case 3: GVDA_CALL(func_802CA94C); break;
    default: break;
    }
}
