// Player state routines: one-shot sounds, action changes, input flags and per-frame copies.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

using frames_since_a = Field<uint8_t, 0x28>;
using frames_since_b = Field<uint8_t, 0x29>;
constexpr uint32_t blink_mask = 0x8032DAE0; // 64 bits, the upper word first

constexpr uint32_t button_a = 0x8000, button_b = 0x4000, button_z = 0x2000;

uint32_t camera_record(uint8_t* rdram, uint32_t player_record) {
    return lw(rdram, player::area::load(rdram, player_record) + 0x24);
}

void switch_camera(uint8_t* rdram, velkor_context* ctx, uint32_t camera, uint32_t mode) {
    set_gpr(ctx, reg::a0, camera);
    set_gpr(ctx, reg::a1, mode);
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(func_80286188);
}

void restore_camera_mode(uint8_t* rdram, velkor_context* ctx, uint32_t player_record) {
    const uint32_t camera = camera_record(rdram, player_record);
    switch_camera(rdram, ctx, camera, lbu(rdram, camera + 0x01));
}

void call_80248CE8(uint8_t* rdram, velkor_context* ctx, uint32_t which) {
    set_gpr(ctx, reg::a0, which);
    GVDA_CALL(func_80248CE8);
}

// The sound of a0/a1, replaced by `swap` under state flag 0x4.
uint32_t terrain_sound(uint8_t* rdram, velkor_context* ctx, uint32_t swap) {
    const uint32_t sound = gpr(ctx, reg::a1);
    const bool swapped = (player::state_flags::load(rdram, gpr(ctx, reg::a0)) & 0x4) != 0;
    set_gpr(ctx, reg::a2, 1);
    return swapped ? swap : sound;
}

// Clears bits 0xE of `flags`, and 0x10 too when none of 0xF is left.
uint32_t drop_blink_bits(uint32_t flags) {
    flags &= ~0xEu;
    if ((flags & 0xF) == 0) {
        flags &= ~0x10u;
    }
    return flags;
}

void count_frames(uint8_t* rdram, uint32_t record, uint32_t offset, bool reset) {
    const uint8_t frames = lbu(rdram, record + offset);
    sb(rdram, record + offset, reset ? 0 : frames == 255 ? 255 : static_cast<uint8_t>(frames + 1));
}

} // namespace

// Queues sound a1 once per flag mask a2.
GVDA_FUNC(func_80251120) {
    const uint32_t record = gpr(ctx, reg::a0), sound = gpr(ctx, reg::a1), mask = gpr(ctx, reg::a2);
    if ((player::state_flags::load(rdram, record) & mask) != 0) {
        return;
    }
    set_gpr(ctx, reg::a0, sound);
    set_gpr(ctx, reg::a1, player::object::load(rdram, record) + object::sound_position);
    GVDA_CALL(func_8031EB00);
    player::state_flags::store(rdram, record, player::state_flags::load(rdram, record) | mask);
}

// Terrain sound a1, or 0x04299081 under state flag 0x4.
GVDA_FUNC(func_802514AC) {
    set_gpr(ctx, reg::a1, terrain_sound(rdram, ctx, 0x04299081));
    GVDA_CALL(func_80251310);
}

// Terrain sound a1, or 0x042B9081 under state flag 0x4.
GVDA_FUNC(func_80251574) {
    set_gpr(ctx, reg::a1, terrain_sound(rdram, ctx, 0x042B9081));
    GVDA_CALL(func_80251310);
}

// One-shot terrain sound a1, or 0x042B9081 under state flag 0x4.
GVDA_FUNC(func_802515D8) {
    set_gpr(ctx, reg::a1, terrain_sound(rdram, ctx, 0x042B9081));
    GVDA_CALL(func_80251444);
}

// Camera and music follow-ups of the action of player a0.
GVDA_FUNC(func_802521A0) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t action = player::action::load(rdram, record);
    const uint8_t mode = lbu(rdram, camera_record(rdram, record));
    if (action == 0x0C000227) {
        call_80248CE8(rdram, ctx, 2);
        sh(rdram, global::camera_flags_a, lhu(rdram, global::camera_flags_a) & ~0x2000);
        switch_camera(rdram, ctx, camera_record(rdram, record), 0xFFFFFFFF);
    } else if (action == 0x0C000203) {
        call_80248CE8(rdram, ctx, 2);
    }
    if ((action & 0x6000) == 0 && (mode == 3 || mode == 8)) {
        restore_camera_mode(rdram, ctx, record);
    }
}

// Turns player a0 away from the downhill direction and changes its action to
// 0x03000885; v0 = 1.
GVDA_FUNC(func_8025229C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const int16_t facing = player::facing_yaw::load(rdram, record);
    sw(rdram, player::object::load(rdram, record) + 0x110, static_cast<uint32_t>(static_cast<int32_t>(facing)));
    const float speed = player::forward_speed::load(rdram, record);
    if (speed > 0.0f) {
        const uint16_t l = static_cast<uint16_t>(player::floor_yaw::load(rdram, record) - 0x8000);
        const uint16_t d = static_cast<uint16_t>(facing - l);
        const float x = speed * sine(rdram, d);
        const float z = speed * cosine(rdram, d) * 0.75f;
        set_f32(ctx, 12, z * z + x * x);
        GVDA_CALL(func_80323A50);
        player::forward_speed::store(rdram, record, get_f32(ctx, 0));
        set_f32(ctx, 12, z);
        set_f32(ctx, 14, x);
        GVDA_CALL(func_8037A9A8);
        player::facing_yaw::store(rdram, record, static_cast<int16_t>(l + gpr(ctx, reg::v0)));
    }
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, 0x03000885);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80253178);
}

// Releases the held object, then changes player a0's action to a1 with argument a2.
GVDA_FUNC(func_80253178) {
    const uint32_t record = gpr(ctx, reg::a0), action = gpr(ctx, reg::a1), argument = gpr(ctx, reg::a2);
    GVDA_CALL(func_8024C894);
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, argument);
    GVDA_CALL(func_80252CF4);
}

// Restores the camera mode, clears three angles and idles player a0 (holding or not).
GVDA_FUNC(func_802533E4) {
    const uint32_t record = gpr(ctx, reg::a0);
    restore_camera_mode(rdram, ctx, record);
    set_gpr(ctx, reg::a0, record + 0x32);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, player::held_object::load(rdram, record) != 0 ? 0x00000442 : 0x04000440);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80252CF4);
}

// Turns the controller's buttons into player a0's input flags.
GVDA_FUNC(func_80253838) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t pad = player::controller::load(rdram, record);
    const uint16_t pressed = controller::buttons_pressed::load(rdram, pad);
    const uint16_t held = controller::buttons_held::load(rdram, pad);
    uint16_t input = player::input::load(rdram, record);
    if ((pressed & button_a) != 0) {
        input |= 0x0002;
    }
    if ((held & button_a) != 0) {
        input |= 0x0080;
    }
    if (player::squash_timer::load(rdram, record) == 0) {
        if ((pressed & button_b) != 0) {
            input |= 0x2000;
        }
        if ((held & button_z) != 0) {
            input |= 0x4000;
        }
        if ((pressed & button_z) != 0) {
            input |= 0x8000;
        }
    }
    player::input::store(rdram, record, input);
    count_frames(rdram, record, frames_since_a::offset, (input & 0x0002) != 0);
    count_frames(rdram, record, frames_since_b::offset, (input & 0x2000) != 0);
}

// Copies player a0's action, angles and position into its two linked records.
GVDA_FUNC(func_802542B4) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t action = player::action::load(rdram, record);
    sw(rdram, player::body_state::load(rdram, record), action);
    sw(rdram, player::area_camera::load(rdram, record), action);
    set_gpr(ctx, reg::a0, player::area_camera::load(rdram, record) + 0x10);
    set_gpr(ctx, reg::a1, record + 0x2C);
    GVDA_CALL(func_8037893C);
    if ((player::state_flags::load(rdram, record) & 0x2000000) == 0) {
        set_gpr(ctx, reg::a0, player::area_camera::load(rdram, record) + 0x04);
        set_gpr(ctx, reg::a1, record + 0x3C);
        GVDA_CALL(func_80378800);
    }
}

// Counts player a0's countdown down with its sequence cues; v0 = the state flags with
// the blink bits of this count taken out.
GVDA_FUNC(func_802543E8) {
    const uint32_t record = gpr(ctx, reg::a0);
    uint32_t copy = player::state_flags::load(rdram, record);
    uint16_t countdown = player::timer::load(rdram, record);
    if (countdown == 0) {
        set_gpr(ctx, reg::v0, copy);
        return;
    }
    const uint32_t action = player::action::load(rdram, record);
    const bool holding_action =
        action == 0x20001305 || action == 0x20001306 || action == 0x00001308 || action == 0x00001371;
    if (countdown <= 60 || !holding_action) {
        countdown = static_cast<uint16_t>(countdown - 1);
        player::timer::store(rdram, record, countdown);
    }
    if (countdown == 0) {
        GVDA_CALL(func_80249448);
        player::state_flags::store(rdram, record, drop_blink_bits(player::state_flags::load(rdram, record)));
    }
    if (countdown == 60) {
        GVDA_CALL(func_80249404);
    }
    if (countdown < 64) {
        const uint64_t mask = ld(rdram, blink_mask);
        if ((mask & (uint64_t{1} << countdown)) != 0) {
            copy = drop_blink_bits(copy);
        }
    }
    set_gpr(ctx, reg::v0, copy);
}
