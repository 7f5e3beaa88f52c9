// Event-flag objects and a talking object's state handlers.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t state_handlers = 0x803300AC;   // game image
constexpr uint32_t switch_burst = 0x80330094;     // game image
constexpr uint32_t talk_offset = 0x80337900;      // f32 of the game image
constexpr uint32_t third_region_height = 0x24;    // s16 of the water-region list
constexpr uint32_t trigger_code = 0x0080023C;
constexpr uint32_t o_loops = 0x104;

uint32_t third_height(uint8_t* rdram) { return lw(rdram, global::water_regions) + third_region_height; }
bool flag_set(uint8_t* rdram) { return (lhu(rdram, global::event_flags) & 1) != 0; }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void add(uint8_t* rdram, uint32_t offset, int32_t n) {
    const uint32_t o = current(rdram);
    set_object_s32(rdram, o, offset, object_s32(rdram, o, offset) + n);
}

void fragments(uint8_t* rdram, velkor_context* ctx, float scale, uint32_t parameter) {
    STRETCH16_CALL(func_802AE0CC, 20, 138, f32_to_bits(scale), parameter);
}
void pieces(uint8_t* rdram, velkor_context* ctx, float size) { STRETCH16_CALL(func_802AAE8C, 0, 0, f32_to_bits(size)); }
void sound(uint8_t* rdram, velkor_context* ctx, uint32_t bits) { STRETCH16_CALL(func_802CA1E0, bits); }
uint32_t animation_ended(uint8_t* rdram, velkor_context* ctx, uint32_t animation) { return STRETCH16_CALL(func_802A5288, animation); }

// Once the flag is set: the region height on the first frame, and the object hides.
void hide_with_height(uint8_t* rdram, velkor_context* ctx, int16_t height) {
    if (timer(rdram) == 0) {
        sh(rdram, third_height(rdram), static_cast<uint16_t>(height));
    }
    GVDA_CALL(func_8029F6BC);
}

} // namespace

// The object that disappears once the switch flag is set.
GVDA_FUNC(func_802A6CF4) {
    if (flag_set(rdram)) {
        hide_with_height(rdram, ctx, 3000);
    } else {
        GVDA_CALL(func_803839CC);
    }
}

// The switch: the player's trigger lowers the third water region for 50 frames, then sets the flag.
GVDA_FUNC(func_802A6D64) {
    if (flag_set(rdram)) {
        hide_with_height(rdram, ctx, 700);
        return;
    }
    const uint32_t o = current(rdram);
    if (object::state::load(rdram, o) == 0) {
        if (object::reference_distance::load(rdram, o) < 500.0f && player::action::load(rdram, player::address) == trigger_code) {
            add(rdram, 0x14C, 1);
            STRETCH16_CALL(func_802A32AC, switch_burst);
            fragments(rdram, ctx, 0.3f, 3);
            sound(rdram, ctx, 0x30008081);
            GVDA_CALL(func_8029F6BC);
        }
        return;
    }
    if (timer(rdram) < 50) {
        const uint32_t at = third_height(rdram);
        sh(rdram, at, static_cast<uint16_t>(lh(rdram, at) - 1));
        STRETCH16_CALL(func_802CA190, 0x41160001);
    } else {
        sh(rdram, global::event_flags, static_cast<uint16_t>(lhu(rdram, global::event_flags) | 1));
        GVDA_CALL(func_803220F0);
        add(rdram, 0x14C, 1);
    }
}

// The talking object's state handlers by state.
GVDA_FUNC(func_802A7170) { STRETCH16_CALL(func_802A3E30, state_handlers); }

// Appears with sounds and pieces, loops animation 2 four times, plays 10, then turns to the player.
GVDA_FUNC(func_802A78D8) {
    const int32_t sub = object::sub_state::load(rdram, current(rdram));
    if (sub == 0) {
        if (timer(rdram) == 0) {
            set_object_s32(rdram, current(rdram), o_loops, 0);
            sound(rdram, ctx, 0x50168081);
            sound(rdram, ctx, 0x91424081);
            STRETCH16_CALL(func_802A50FC, 1);
            pieces(rdram, ctx, 100.0f);
            object::interaction_kind_s32::store(rdram, current(rdram), 8);
            GVDA_CALL(func_802A05D4);
        }
        if (animation_ended(rdram, ctx, 2) != 0) {
            add(rdram, o_loops, 1);
        }
        if (object_s32(rdram, current(rdram), o_loops) >= 4) {
            add(rdram, 0x150, 1);
        }
    } else if (sub == 1) {
        if (animation_ended(rdram, ctx, 10) != 0) {
            add(rdram, 0x150, 1);
            object::interaction_kind_s32::store(rdram, current(rdram), 2);
            GVDA_CALL(func_802A05B4);
        }
    } else {
        STRETCH16_CALL(func_8029F4B4, 11);
        const uint32_t turned = STRETCH16_CALL(func_8029E5EC, static_cast<uint32_t>(object::reference_angle::load(rdram, current(rdram))), 2048);
        if (turned == 1) {
            object::state::store(rdram, current(rdram), 2);
        }
    }
}

// The talk; when it ends the object bursts away and the state becomes 8.
GVDA_FUNC(func_802A7A60) {
    STRETCH16_CALL(func_8029F4B4, 2);
    if (STRETCH16_CALL(func_802A4BE4, 2, 2, 162, 116) == 0) {
        return;
    }
    STRETCH16_CALL(func_802CA144, 0x5147C081);
    GVDA_CALL(func_8029F6BC);
    GVDA_CALL(func_802A05B4);
    pieces(rdram, ctx, 200.0f);
    fragments(rdram, ctx, 3.0f, 4);
    STRETCH16_CALL(func_802A50FC, 1);
    set_f32(ctx, 12, 2000.0f);
    set_f32(ctx, 14, lwc1(rdram, talk_offset));
    set_args(ctx, {0, 0, f32_to_bits(-4500.0f), f32_to_bits(200.0f)});
    GVDA_CALL(func_802A5588);
    object::state::store(rdram, current(rdram), 8);
}

// On frame 60 of the state exactly.
GVDA_FUNC(func_802A7B1C) {
    if (timer(rdram) == 60) {
        STRETCH16_CALL(func_80321BAC, 1046);
    }
}
