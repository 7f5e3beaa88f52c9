// Object behaviours: table-driven walkers and a walker with its music.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t walker1_states = 0x80330CB0; // routine table of the game image
constexpr uint32_t walker2_states = 0x80330CC4; // routine table of the game image
constexpr uint32_t walker1_hitbox = 0x80330C74; // game image
constexpr uint32_t view_subject_object = global::anchored_object; // word 0x8032DF30
constexpr uint32_t sprint_distance = 0x80337DCC; // f32 of the game image
constexpr uint32_t walker_music = 1046;

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
void animate(uint8_t* rdram, velkor_context* ctx, float rate) { STRETCH16_CALL(func_8029F514, 0, f32_to_bits(rate)); }

} // namespace

// Table-driven walker, kind 1.
GVDA_FUNC(func_802C4F30) {
    STRETCH16_CALL(func_802A34A4, current(rdram), walker1_hitbox);
    set_real(rdram, 0xDC, real(rdram, 0xF8) * 60.0f);
    GVDA_CALL(func_802A2320);
    STRETCH16_CALL(func_802A3E30, walker1_states);
    STRETCH16_CALL(func_802A2348, 78);
    GVDA_CALL(func_802C3748);
    set_field(rdram, 0x134, 0);
}

// Table-driven walker, kind 2.
GVDA_FUNC(func_802C51D4) {
    GVDA_CALL(func_802A2320);
    STRETCH16_CALL(func_802A3E30, walker2_states);
    STRETCH16_CALL(func_802A2348, 78);
    GVDA_CALL(func_802C3748);
    set_field(rdram, 0x134, 0);
}

// State 3 once the player is farther than 1000.
GVDA_FUNC(func_802C6278) {
    if (real(rdram, 0x15C) > 1000.0f) {
        set_field(rdram, 0x14C, 3);
    }
}

// Footstep sound of the walker on its two key frames.
GVDA_FUNC(func_802C6CA0) {
    bool first;
    bool second;
    if (real(rdram, 0xB8) < 5.0f) {
        first = STRETCH16_CALL(func_802A0008, 0) != 0;
        second = STRETCH16_CALL(func_802A0008, 23) != 0;
    } else {
        first = STRETCH16_CALL(func_802A0050, 0, 3) != 0;
        second = STRETCH16_CALL(func_802A0050, 23, 3) != 0;
    }
    if (first || second) {
        STRETCH16_CALL(func_802CA1E0, 0x50155081);
    }
}

// Walker waiting at home; the talking one starts its music when the player comes near.
GVDA_FUNC(func_802C6D6C) {
    animate(rdram, ctx, 1.0f);
    GVDA_CALL(func_802A184C);
    if (field(rdram, 0x144) != 0) {
        sw(rdram, view_subject_object, current(rdram));
        set_f32(ctx, 12, 2.0f);
        GVDA_CALL(func_8029F430);
        if (field(rdram, 0x150) != 0) {
            if (STRETCH16_CALL(func_802A4BE4, 2, 1, 162, 114) != 0) {
                set_field(rdram, 0x14C, 2);
            }
        } else if (real(rdram, 0x15C) < 600.0f) {
            set_field(rdram, 0x150, field(rdram, 0x150) + 1);
            STRETCH16_CALL(func_80320E3C, 0, 60, 40);
        } else {
            GVDA_CALL(func_802A184C);
            set_field(rdram, 0x184, 3);
        }
    } else if (real(rdram, 0x15C) < 500.0f) {
        set_field(rdram, 0x14C, 1);
    }
    GVDA_CALL(func_802C6CA0);
}

// Walker running after the player.
GVDA_FUNC(func_802C710C) {
    animate(rdram, ctx, 1.0f);
    set_real(rdram, 0xB8, 3.0f);
    STRETCH16_CALL(func_8029E5EC, static_cast<uint32_t>(field(rdram, 0x160)), 512);
    if (field(rdram, 0x154) > 30) {
        const int32_t d = static_cast<int32_t>(STRETCH16_CALL(func_802A11A8, static_cast<uint32_t>(field(rdram, 0x160)),
                                                              static_cast<uint32_t>(field(rdram, 0xC8))));
        if (d < 8192) {
            if (lwc1(rdram, sprint_distance) > real(rdram, 0x15C)) {
                set_real(rdram, 0xB8, 9.0f);
                animate(rdram, ctx, 3.0f);
            }
            if (real(rdram, 0x15C) < 300.0f) {
                set_field(rdram, 0x14C, 3);
            }
        }
    }
    GVDA_CALL(func_802C6CA0);
    set_f32(ctx, 12, 1000.0f);
    GVDA_CALL(func_802A7384);
    if (gpr(ctx, reg::v0) != 0) {
        set_field(rdram, 0x14C, 0);
        STRETCH16_CALL(func_80321BAC, walker_music);
    }
}

// Removes the walker's music entry on frame 60 of the state.
GVDA_FUNC(func_802C7998) {
    if (field(rdram, 0x154) == 60) {
        STRETCH16_CALL(func_80321BAC, walker_music);
    }
}
