// Action routines of the object-interaction action group.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_190.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t body_angles = 0x12;   // s16[3] of the record at R+0x98
constexpr uint32_t node_angles = 0x1A;   // s16[3] of R's object
constexpr uint32_t node_facing = 0x1C;   // s16 of R's object
constexpr uint32_t node_position = 0x20; // f32[3] of R's object
constexpr uint32_t counter_b3 = 0xB3;    // u8 of the character state
constexpr uint32_t action_release_floor = 0x0C400201;

// This group's timer is the u16 at +0x18; the u16 at +0x1A is an angle or a counter.
uint16_t timer(uint8_t* rdram, uint32_t r) { return player::action_state::load(rdram, r); }
void set_timer(uint8_t* rdram, uint32_t r, int32_t v) { player::action_state::store(rdram, r, static_cast<uint16_t>(v)); }
uint16_t second(uint8_t* rdram, uint32_t r) { return player::action_timer::load(rdram, r); }
void set_second(uint8_t* rdram, uint32_t r, int32_t v) { player::action_timer::store(rdram, r, static_cast<uint16_t>(v)); }

void store_angles(uint8_t* rdram, velkor_context* ctx, uint32_t at, uint32_t a, uint32_t b, uint32_t c) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, a);
    set_gpr(ctx, reg::a2, b);
    set_gpr(ctx, reg::a3, c);
    GVDA_CALL(func_8037897C);
}

// The body record's angle vector = (+0x1A value, 0, 0).
void tilt_body(uint8_t* rdram, velkor_context* ctx, uint32_t r) {
    store_angles(rdram, ctx, player::body_state::load(rdram, r) + body_angles, second(rdram, r), 0, 0);
}

// func_80258B24 at speed 0: the animation, and the action once the animation's end test passes.
uint32_t animate_then_enter(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t action, uint32_t animation) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, animation);
    set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
    GVDA_CALL(func_80258B24);
    return gpr(ctx, reg::v0);
}

} // namespace

// a0 = R: flags 0x20 for 0x10, and sound 0x043D8081 at R's object.
GVDA_FUNC(func_802574E8) {
    const uint32_t r = gpr(ctx, reg::a0);
    player::state_flags::store(rdram, r, (player::state_flags::load(rdram, r) & ~0x10u) | 0x20u);
    sound_at_object(rdram, ctx, r, 0x043D8081);
}

// Action routine: turns toward the object of +0x80 and takes it, swinging the body by the
// argument's offset; v0 = 1 on the frame it enters the next action.
GVDA_FUNC(func_80257748) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t argument = player::action_argument::load(rdram, r);
    const int32_t d = argument == 2 ? -1024 : (argument == 3 ? 384 : 0);
    const uint16_t t = timer(rdram, r);
    uint32_t result = 0;
    if (t < 8) {
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, player::used_object::load(rdram, r));
        GVDA_CALL(func_8024C16C);
        const int16_t a = static_cast<int16_t>(gpr(ctx, reg::v0));
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int16_t>(a - player::facing_yaw::load(rdram, r))));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 2048);
        set_gpr(ctx, reg::a3, 2048);
        GVDA_CALL(func_8037A860);
        player::facing_yaw::store(rdram, r, static_cast<int16_t>(a - gpr_s(ctx, reg::v0)));
        set_second(rdram, r, second(rdram, r) + d);
        animate(rdram, ctx, r, player::held_object::load(rdram, r) != 0 ? 63 : 194);
    } else if (t >= 9 && t <= 16) {
        set_second(rdram, r, second(rdram, r) - d);
    } else if (t == 23) {
        uint32_t next = action_release_floor;
        if (player::state_flags::load(rdram, r) & 0x20) {
            next = 0x133D;
        } else if (player::held_object::load(rdram, r) != 0) {
            next = 0x08000207;
        }
        result = enter(rdram, ctx, r, next);
    }
    const uint32_t own = player::object::load(rdram, r);
    set_gpr(ctx, reg::a0, own + node_position);
    set_gpr(ctx, reg::a1, r + 0x3C);
    GVDA_CALL(func_80378800);
    store_angles(rdram, ctx, player::object::load(rdram, r) + node_angles, 0,
                 static_cast<uint32_t>(player::facing_yaw::load(rdram, r)), 0);
    tilt_body(rdram, ctx, r);
    if (t != 8) {
        set_timer(rdram, r, timer(rdram, r) + 1);
    }
    set_gpr(ctx, reg::v0, result);
}

// Action routine: the timed sequence that posts the argument's request and waits until it is
// consumed; v0 = 1 on the frame it enters the next action.
GVDA_FUNC(func_80257AB0) {
    const uint32_t r = gpr(ctx, reg::a0);
    set_timer(rdram, r, timer(rdram, r) + 1);
    const uint16_t t = timer(rdram, r);
    uint32_t result = 0;
    if (t == 2) {
        GVDA_CALL(func_802A4704);
    }
    if (t <= 8) {
        animate(rdram, ctx, r, player::previous_action::load(rdram, r) == 0x1303 ? 178 : 194);
        set_second(rdram, r, second(rdram, r) - 1024);
    } else if (t == 9) {
        const uint32_t argument = player::action_argument::load(rdram, r);
        const uint32_t hi = argument >> 16;
        const uint32_t lo = argument & 0xFFFF;
        if (hi != 0) {
            set_gpr(ctx, reg::a0, hi);
            set_gpr(ctx, reg::a1, lo);
            GVDA_CALL(func_802D8CC4);
        } else {
            set_gpr(ctx, reg::a0, lo);
            GVDA_CALL(func_802D8C88);
        }
    } else if (t == 10) {
        GVDA_CALL(func_802D8C6C);
        if (gpr_s(ctx, reg::v0) >= 0) {
            set_timer(rdram, r, timer(rdram, r) - 1);
        }
    } else if (t >= 11 && t <= 18) {
        set_second(rdram, r, second(rdram, r) + 1024);
    } else if (t == 25) {
        GVDA_CALL(func_802A4728);
        if (lbu(rdram, global::together_request_id_4) != 0) {
            sb(rdram, global::together_request_id_4, 0);
            set_gpr(ctx, reg::a0, 4);
            GVDA_CALL(func_802492D0);
        }
        const uint32_t previous = player::previous_action::load(rdram, r);
        uint32_t next = action_release_floor;
        if (previous == 0x1303) {
            next = 0x380022C0;
        } else if (previous == 0x132F) {
            next = 0x04000440;
        }
        result = enter(rdram, ctx, r, next);
    }
    tilt_body(rdram, ctx, r);
    set_gpr(ctx, reg::v0, result);
}

// Action routine: R held by or moved with the object of +0x80, counted by +0x1A; v0 = 1 on the
// frame it enters the release action.
GVDA_FUNC(func_80259264) {
    const uint32_t r = gpr(ctx, reg::a0);
    uint32_t result = 0;
    if (second(rdram, r) == 0) {
        const bool first = (player::action_argument::load(rdram, r) & 0x01) != 0;
        object::interaction::store(rdram, player::interact_object::load(rdram, r), first ? 0x10000 : 0x20000);
        animate(rdram, ctx, r, first ? 95 : 96);
    }
    const uint32_t mover = player::used_object::load(rdram, r);
    player::facing_yaw::store(rdram, r, static_cast<int16_t>(object::heading::load(rdram, mover)));
    player::pos_x::store(rdram, r, object::pos_x::load(rdram, mover));
    player::pos_z::store(rdram, r, object::pos_z::load(rdram, mover));
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_80251020);
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_802559B0);
    if (player::action_argument::load(rdram, r) & 0x04) {
        if (second(rdram, r) == 16) {
            set_gpr(ctx, reg::a0, r);
            set_gpr(ctx, reg::a1, 3);
            GVDA_CALL(func_8024A9CC);
        }
    } else {
        set_gpr(ctx, reg::a0, r);
        GVDA_CALL(func_80250940);
        if (gpr(ctx, reg::v0) != 0) {
            if (player::action_argument::load(rdram, r) & 0x02) {
                player::facing_yaw::store(rdram, r, static_cast<int16_t>(player::facing_yaw::load(rdram, r) - 0x8000));
            }
            result = enter(rdram, ctx, r, action_release_floor);
        }
    }
    set_second(rdram, r, second(rdram, r) + 1);
    set_gpr(ctx, reg::v0, result);
}

// Action routine: animation 86 into action 0x1327, with R's object turned around; v0 = 0.
GVDA_FUNC(func_80259854) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (animate_then_enter(rdram, ctx, r, 0x1327, 86) != 0) {
        sb(rdram, r + counter_b3, 31);
    }
    const uint32_t own = player::object::load(rdram, r);
    sh(rdram, own + node_facing, static_cast<uint16_t>(lh(rdram, own + node_facing) - 0x8000));
    player::frame_flags::store(rdram, r, player::frame_flags::load(rdram, r) | 0x08);
    set_gpr(ctx, reg::v0, 0);
}

// Action routine: animation 86 into action 0x0C000232, spending one of +0xAD; v0 = 0.
GVDA_FUNC(func_80259CE8) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (animate_then_enter(rdram, ctx, r, 0x0C000232, 86) != 0) {
        sound_at_object(rdram, ctx, r, 0x240BD081);
        sb(rdram, r + 0xAD, static_cast<uint8_t>(lbu(rdram, r + 0xAD) - 1));
        sb(rdram, r + counter_b3, 31);
    }
    player::display_value::store(rdram, r, 256);
    set_gpr(ctx, reg::v0, 0);
}

// Action routine: the shared body with animations 57, 96, 105 and 135 and action 0x0C400201; v0 = 0.
GVDA_FUNC(func_8025AFFC) {
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a1, 57);
    set_gpr(ctx, reg::a2, 96);
    set_gpr(ctx, reg::a3, 105);
    sw(rdram, frame.outgoing_arg(0), 135);
    sw(rdram, frame.outgoing_arg(1), action_release_floor);
    GVDA_CALL(func_8025AEA8);
    set_gpr(ctx, reg::v0, 0);
}
