// Counted spawner, placement from globals, spinning object, swinging object and walker actions.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t reported = 0x88;    // s32 count the spawned objects report back
constexpr uint32_t spawned = 0xFC;     // s32
constexpr uint32_t yaw_speed = 0x114;  // s32
constexpr uint32_t swing_speed = 0x11C; // s32
constexpr uint32_t swing_started = 0x100000;

uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

int32_t word(uint8_t* rdram, uint32_t field) { return lw_s(rdram, active(rdram) + field); }
void set_word(uint8_t* rdram, uint32_t field, int32_t value) {
    sw(rdram, active(rdram) + field, static_cast<uint32_t>(value));
}

void start_animation_at(uint8_t* rdram, velkor_context* ctx, uint32_t index, float rate) {
    set_gpr(ctx, reg::a0, index);
    set_gpr(ctx, reg::a1, f32_to_bits(rate));
    GVDA_CALL(func_8029F514);
}

} // namespace

// Per-frame routine: spawns up to five objects, at most two ahead of those that reported back,
// and the last one with a music cue once five have reported.
GVDA_FUNC(func_802C5224) {
    const int32_t current = action(rdram);
    if (current == 0) {
        if (object::reference_distance::load(rdram, active(rdram)) < 1000.0f) {
            if (word(rdram, reported) < 5) {
                if (word(rdram, spawned) != 5 && word(rdram, spawned) - word(rdram, reported) < 2) {
                    spawn(rdram, ctx, 84, 0x130027F4);
                    set_word(rdram, spawned, word(rdram, spawned) + 1);
                }
                set_action(rdram, 1);
            }
            if (word(rdram, reported) > 4) {
                const uint32_t child = spawn(rdram, ctx, 84, 0x1300277C);
                set_gpr(ctx, reg::a0, child);
                set_gpr(ctx, reg::a1, active(rdram));
                GVDA_CALL(func_802A5228);
                set_action(rdram, 2);
                GVDA_CALL(func_803220F0);
            }
        }
    } else if (current == 1) {
        if (timer(rdram) > 60) {
            set_action(rdram, 0);
        }
    }
}

// Per-frame routine: placed from the globals.
GVDA_FUNC(func_802C53EC) { GVDA_CALL(func_802A3C18); }

// Per-frame routine of a spinning object: the primary object standing on it turns it by its
// distance and heading; left alone it runs down and snaps back to 0.
GVDA_FUNC(func_802C5890) {
    const uint32_t primary = lw(rdram, global::reference_object);
    set_action(rdram, object::standing_on::load(rdram, primary) == active(rdram) ? 0 : 1);
    const int32_t current = action(rdram);
    if (current == 1) {
        const int32_t magnitude = static_cast<int32_t>(CALL_A0(func_802A3674, static_cast<uint32_t>(
                                                                                  object::rotation_x::load(rdram, active(rdram)))));
        if (magnitude < 3000 || timer(rdram) >= 16) {
            set_word(rdram, yaw_speed, 0);
            const uint32_t o = active(rdram);
            const int16_t sign = lh(rdram, o + 0xD2);
            const int32_t yaw = object::rotation_x::load(rdram, o);
            if (sign <= 0) {
                if (yaw < -199) {
                    set_word(rdram, yaw_speed, 200);
                } else {
                    object::rotation_x::store(rdram, o, 0);
                }
            }
            if (sign > 0) {
                if (yaw >= 200) {
                    set_word(rdram, yaw_speed, -200);
                } else {
                    object::rotation_x::store(rdram, o, 0);
                }
            }
        }
    } else if (current == 0) {
        const uint32_t o = active(rdram);
        const float turn = object::reference_distance::load(rdram, o) * cosine(rdram, static_cast<uint16_t>(lh(rdram, o + 0x162)));
        set_word(rdram, yaw_speed, trunc_w(turn));
        object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + word(rdram, yaw_speed));
    }
    const uint32_t o = active(rdram);
    object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + word(rdram, yaw_speed));
}

// Per-frame routine of the swinging object: its five actions.
GVDA_FUNC(func_802C6348) {
    switch (static_cast<uint32_t>(action(rdram))) {
    case 0: GVDA_CALL(func_802C6150); break;
    case 1: GVDA_CALL(func_802C61D4); break;
    case 2: GVDA_CALL(func_802C6278); break;
    case 3: GVDA_CALL(func_802C62BC); break;
    case 4: GVDA_CALL(func_802C6328); break;
    default: break;
    }
}

// Action 0 of the swinging object: armed until hit; held while the player is in one of two
// actions.
GVDA_FUNC(func_802C6150) {
    const uint32_t player_action = player::action::load(rdram, player::address);
    if (player_action == 6443 || player_action == 6444) {
        set_action(rdram, 4);
        return;
    }
    set_word(rdram, swing_speed, 1024);
    if (object::interaction::load(rdram, active(rdram)) & swing_started) {
        set_action(rdram, 1);
    }
}

// Action 1: the swing down, to -0x4000.
GVDA_FUNC(func_802C61D4) {
    if (timer(rdram) == 0) {
        CALL_A0(func_802CA1E0, 0x300E8081);
    }
    set_word(rdram, swing_speed, word(rdram, swing_speed) - 256);
    const uint32_t o = active(rdram);
    object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) + word(rdram, swing_speed));
    if (object::rotation_z::load(rdram, o) < -0x4000) {
        object::rotation_z::store(rdram, o, -0x4000);
        set_action(rdram, 2);
    }
}

// Action 3: back up by 1024 a frame, ending at the first frame at 1 or more.
GVDA_FUNC(func_802C62BC) {
    const uint32_t o = active(rdram);
    object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) + 1024);
    if (object::rotation_z::load(rdram, o) >= 1) {
        object::rotation_z::store(rdram, o, 0);
        set_action(rdram, 0);
        object::interaction::store(rdram, active(rdram), object::interaction::load(rdram, active(rdram)) & ~swing_started);
    }
}

// Walker action: turns in place for 32 frames, then walks until frame 43.
GVDA_FUNC(func_802C6EC8) {
    if (object::sub_state::load(rdram, active(rdram)) != 0) {
        object::forward_speed::store(rdram, active(rdram), 3.0f);
        if (timer(rdram) > 42) {
            set_action(rdram, 1);
        }
    } else {
        object::forward_speed::store(rdram, active(rdram), 0.0f);
        start_animation_at(rdram, ctx, 0, 1.0f);
        if (timer(rdram) >= 32) {
            object::sub_state::store(rdram, active(rdram), object::sub_state::load(rdram, active(rdram)) + 1);
        } else {
            const uint32_t o = active(rdram);
            object::heading::store(rdram, o, object::heading::load(rdram, o) + 1024);
        }
    }
    GVDA_CALL(func_802C6CA0);
}

// Walker action: stands with animation 1, then action 4 at its end.
GVDA_FUNC(func_802C7254) {
    object::forward_speed::store(rdram, active(rdram), 0.0f);
    start_animation_at(rdram, ctx, 1, 1.0f);
    if (CALL_V0(func_8029FF04) != 0) {
        set_action(rdram, 4);
    }
}
