// Pelbo's object interactions.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

constexpr uint32_t action_thrown_back = 0x010208B8;
constexpr uint32_t action_flag_22 = 0x400000;
constexpr uint32_t action_0x04000440 = 0x04000440;
constexpr uint32_t action_0x133d = 0x133D;
constexpr uint32_t action_0x130a = 0x130A;

// The handlers store one of these two values in the touched object's interaction field.
constexpr uint32_t interaction_taken = 0x8000;
constexpr uint32_t interaction_hit_back = 0xC001;
// This is an address, not the value itself; the word is loaded from it at the time of the throw.
constexpr uint32_t knock_back_value = 0x80336410; // word of the game image

constexpr uint32_t behaviour_carried = 0x13000708;
constexpr uint32_t behaviour_dropped = 0x1300346C;
constexpr uint32_t behaviour_not_pushed = 0x13001850;

// Two bits, tested with a mask, so either one is enough.
constexpr uint16_t input_use = 0x2002;
constexpr uint16_t input_taken = 0x0800;
constexpr uint32_t flag_landed_on = 0x100;

// The record at the player's +0x98: the drop point's x and z.
using drop_x = Field<float, 0x18>;
using drop_z = Field<float, 0x20>;

uint32_t call2(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, uint32_t a0, uint32_t a1) {
    return call(rdram, ctx, slot, {a0, a1});
}

// The speed is passed as its raw float bits in the third integer argument. The callers here give
// negative speeds, -14 or -10.
void push_away(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t obj, float speed) {
    call(rdram, ctx, GVDA_SLOT(func_8024D578), {m, obj, f32_to_bits(speed)});
}

void set_s32(uint8_t* rdram, uint32_t at, uint32_t value) { sw(rdram, at, value); }

} // namespace

// v0 the angle from Pelbo to the object a1.
GVDA_FUNC(func_8024C16C) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    const float dx = object::pos_x::load(rdram, obj) - player::pos_x::load(rdram, m);
    const float dz = object::pos_z::load(rdram, obj) - player::pos_z::load(rdram, m);
    // The z difference goes first and the x difference second. The angle is whatever the call
    // leaves in v0, which the caller compares with Pelbo's facing.
    set_f32(ctx, 12, dz);
    set_f32(ctx, 14, dx);
    GVDA_CALL(func_8037A9A8);
}

// Drops the object Pelbo holds at the drop point.
GVDA_FUNC(func_8024C6C0) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t held = player::held_object::load(rdram, m);
    if (held == 0) {
        return;
    }
    // The script constant is a segmented address, so it is converted before it is compared with
    // the script pointer stored in the object.
    set_gpr(ctx, reg::a0, behaviour_carried);
    GVDA_CALL(func_80277F50);
    if (gpr(ctx, reg::v0) == object::behaviour_script::load(rdram, held)) {
        GVDA_CALL(func_8024934C);
    }
    call2(rdram, ctx, GVDA_SLOT(func_8029E1B0), held, behaviour_dropped);
    // Only x and z come from the drop point; the height and heading are Pelbo's own.
    const uint32_t drop = player::body_state::load(rdram, m);
    object::pos_x::store(rdram, held, drop_x::load(rdram, drop));
    object::pos_y::store(rdram, held, player::pos_y::load(rdram, m));
    object::pos_z::store(rdram, held, drop_z::load(rdram, drop));
    object::heading::store(rdram, held, player::facing_yaw::load(rdram, m));
    // Cleared last, so a second call finds nothing held and returns at once.
    player::held_object::store(rdram, m, 0);
}

// v0 the object touching Pelbo's object with interaction type a1, or 0.
GVDA_FUNC(func_8024CBFC) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t type = gpr(ctx, reg::a1);
    const uint32_t body = player::object::load(rdram, m);
    uint32_t found = 0;
    for (int32_t i = 0; i < object::contact_count::load(rdram, body); ++i) {
        const uint32_t other = lw(rdram, object::contacts::at(body) + 4 * static_cast<uint32_t>(i));
        // The whole type must be equal, not just share a bit, and the first match in list order
        // wins. An empty contact list gives 0.
        if (object::interaction_kind::load(rdram, other) == type) {
            found = other;
            break;
        }
    }
    set_gpr(ctx, reg::v0, found);
}

// Bounces Pelbo off the object a1 with vertical speed a2.
GVDA_FUNC(func_8024D0B4) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    // Pelbo is put on top of the object first: an object at height 200 with a hit height of 64
    // places him at 264.
    player::pos_y::store(rdram, m, object::pos_y::load(rdram, obj) + object::hit_height::load(rdram, obj));
    // a2 already holds the bits of a float, so the word is stored without conversion.
    sw(rdram, player::vel_y::at(m), gpr(ctx, reg::a2));
    player::state_flags::store(rdram, m, player::state_flags::load(rdram, m) & ~flag_landed_on);
    play_at_pelbo(rdram, ctx, m, 0x0459B081);
}

// Interaction handler: Pelbo is thrown back from the object a2.
GVDA_FUNC(func_8024E9D0) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a2);
    // A throw in progress isn't restarted: the handler returns 0 and changes neither Pelbo nor the
    // object.
    if (player::action::load(rdram, m) == action_thrown_back) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_8024C894);
    object::interaction::store(rdram, obj, interaction_taken);
    player::interact_object::store(rdram, m, obj);
    player::used_object::store(rdram, m, obj);
    // Pelbo is turned to face against the object's heading, so 0x1000 gives 0x9000. The negative
    // forward speed below then carries him backward, along that heading.
    player::facing_yaw::store(rdram, m, static_cast<int16_t>(object::heading::load(rdram, obj) + 0x8000));
    set_s32(rdram, player::fall_rate::at(m), lw(rdram, knock_back_value));
    player::forward_speed::store(rdram, m, -24.0f);
    player::vel_y::store(rdram, m, 12.0f);
    play_at_pelbo(rdram, ctx, m, 0x2410C081);
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_802521A0);
    set_action(rdram, ctx, m, action_thrown_back);
    set_gpr(ctx, reg::v0, 1);
}

// Interaction handler: a hit from the object a2, or a touch that marks the touch flag.
GVDA_FUNC(func_8024F4AC) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a2);
    const uint32_t v = call2(rdram, ctx, GVDA_SLOT(func_8024C1D8), m, obj);
    // A hit with bit 2 still goes on to the touch flag test and returns 0. The handler returns 1
    // only when bit 2 is clear and func_8024D998 gives a nonzero value, and then the touch flag
    // isn't set.
    if ((v & 2) != 0) {
        object::interaction::store(rdram, obj, interaction_hit_back);
        call2(rdram, ctx, GVDA_SLOT(func_8024D72C), m, v);
    } else if (call2(rdram, ctx, GVDA_SLOT(func_8024D998), m, obj) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // Bit 2 of the object's sub flags keeps the touch flag from being set.
    if ((object::interaction_sub_flags::load(rdram, obj) & 2) == 0) {
        sb(rdram, global::touch_flag, 1);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Interaction handler: a hit from the object a2 from any of the directions 0x8F.
GVDA_FUNC(func_8024F5CC) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a2);
    const uint32_t v = call2(rdram, ctx, GVDA_SLOT(func_8024C1D8), m, obj);
    // The mask covers bits 0x80, 8, 4, 2 and 1. A result of 0x10 alone is ignored and leaves the
    // object untouched.
    if ((v & 0x8F) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    call2(rdram, ctx, GVDA_SLOT(func_8024C51C), obj, v);
    call2(rdram, ctx, GVDA_SLOT(func_8024D72C), m, v);
    player::interact_object::store(rdram, m, obj);
    // This is a test for equality, so 0x80 together with another bit doesn't make the extra call.
    if (v == 0x80) {
        call2(rdram, ctx, GVDA_SLOT(func_8024D130), m, obj);
    }
    set_gpr(ctx, reg::v0, 1);
}

// Interaction handler: an object of a kind (2, 4 or 8 start a timer and music).
GVDA_FUNC(func_8024FB30) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, obj);
    GVDA_CALL(func_8024BFF0);
    const uint32_t kind = gpr(ctx, reg::v0);
    if (player::action::load(rdram, m) == action_thrown_back || kind == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    player::interact_object::store(rdram, m, obj);
    object::interaction::store(rdram, obj, interaction_taken);
    // The kind is itself a state bit. Bits 0x10 and 0x20 are cleared here because exactly one of
    // them is set again below, depending on the action.
    player::state_flags::store(rdram, m, (player::state_flags::load(rdram, m) & ~0x30u) | kind);
    uint16_t timer = 0;
    uint32_t music = 0;
    if (kind == 2) {
        timer = 600;
        music = 1038;
    } else if (kind == 4) {
        timer = 600;
        music = 1039;
    } else if (kind == 8) {
        timer = 1800;
        music = 1038;
    }
    // The timer is only ever raised: with 200 left, kind 2 sets it to 600, but with 900 left it
    // stays at 900. Other kinds leave it alone and start no music.
    if (player::timer::load(rdram, m) < timer) {
        player::timer::store(rdram, m, timer);
    }
    const uint32_t action = player::action::load(rdram, m);
    // These actions switch Pelbo to action 0x133D and set bit 0x20. In any other action he carries
    // on with what he is doing and bit 0x10 is set.
    if ((action & action_flag_22) != 0 || action == action_0x04000440) {
        player::state_flags::store(rdram, m, player::state_flags::load(rdram, m) | 0x20);
        set_action(rdram, ctx, m, action_0x133d);
    } else {
        player::state_flags::store(rdram, m, player::state_flags::load(rdram, m) | 0x10);
    }
    play_at_pelbo(rdram, ctx, m, 0x701EFF81);
    play_at_pelbo(rdram, ctx, m, 0x240C8081);
    if (music != 0) {
        set_gpr(ctx, reg::a0, music);
        GVDA_CALL(func_80249398);
    }
    set_gpr(ctx, reg::v0, 1);
}

// Interaction handler: an object that can be picked up or pushes Pelbo away.
GVDA_FUNC(func_8024FD2C) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t type = gpr(ctx, reg::a1);
    const uint32_t obj = gpr(ctx, reg::a2);
    // Turns the script pointer back into its segmented form, the reverse of the conversion in
    // func_8024C6C0. Segment 19 is 0x13, the top byte of the constant it is compared with below.
    const uint32_t behaviour = call2(rdram, ctx, GVDA_SLOT(func_80277FA8), 19, object::behaviour_script::load(rdram, obj));
    if ((object::interaction_sub_flags::load(rdram, obj) & 0x100) != 0) {
        const uint32_t v = call2(rdram, ctx, GVDA_SLOT(func_8024C1D8), m, obj);
        if ((v & 0xC) != 0) {
            call2(rdram, ctx, GVDA_SLOT(func_8024C51C), obj, v);
            call2(rdram, ctx, GVDA_SLOT(func_8024D72C), m, v);
            set_gpr(ctx, reg::v0, 0);
            return;
        }
    }
    // With sub flag 4 the object is first offered to func_8024F7A8 with the same three arguments;
    // a result of 0 falls through to the pick-up test.
    if ((object::interaction_sub_flags::load(rdram, obj) & 4) != 0) {
        if (call(rdram, ctx, GVDA_SLOT(func_8024F7A8), {m, type, obj}) != 0) {
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    }
    // Sub flag 0x200 refuses the pick-up even when func_8024CB58 allows it. The object with the
    // exempt script is refused in the same way but doesn't push Pelbo.
    if (call2(rdram, ctx, GVDA_SLOT(func_8024CB58), m, obj) == 0 ||
        (object::interaction_sub_flags::load(rdram, obj) & 0x200) != 0) {
        if (behaviour != behaviour_not_pushed) {
            push_away(rdram, ctx, m, obj, -14.0f);
        }
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The object isn't attached to Pelbo here: the handler only records it and raises an input
    // bit. held_object stays as it was.
    player::interact_object::store(rdram, m, obj);
    player::input::store(rdram, m, static_cast<uint16_t>(player::input::load(rdram, m) | input_taken));
    set_gpr(ctx, reg::v0, 1);
}

// Takes the object a1 when the use input is held, the action allows it and Pelbo faces it
// within a quarter turn; otherwise pushes Pelbo away. v0 1 when taken.
GVDA_FUNC(func_80250098) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    bool taken = false;
    if ((player::input::load(rdram, m) & input_use) != 0 && call2(rdram, ctx, GVDA_SLOT(func_8024FE6C), m, 1) != 0) {
        const uint32_t angle = call2(rdram, ctx, GVDA_SLOT(func_8024C16C), m, obj);
        // The 16-bit difference wraps, so angles on either side of 0 compare correctly: angle
        // 0x1000 and facing 0xF000 differ by 0x2000, which is accepted. Exactly 0x4000 still
        // counts, 0x4001 doesn't.
        const int16_t d = static_cast<int16_t>(angle - static_cast<uint32_t>(player::facing_yaw::load(rdram, m)));
        taken = d >= -0x4000 && d <= 0x4000;
    }
    if (taken) {
        object::interaction::store(rdram, obj, interaction_taken);
        player::interact_object::store(rdram, m, obj);
        player::used_object::store(rdram, m, obj);
        push_away(rdram, ctx, m, obj, -10.0f);
        set_action(rdram, ctx, m, action_0x130a);
        return;
    }
    push_away(rdram, ctx, m, obj, -10.0f);
    set_gpr(ctx, reg::v0, 0);
}
