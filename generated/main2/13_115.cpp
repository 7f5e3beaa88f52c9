// Action group 0x0C0: object test and handlers 0x300022E1-0x300222C8.
#include "13_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::c0;

namespace {

using touch_kinds = Field<uint32_t, 0x70>; // of the player's object
using recover_timer = Field<int16_t, 0x26>;

// This number is never compared with an object directly. func_80272870 passes it to func_80277F50
// and compares what comes back with the behaviour_script of the held object.
constexpr uint32_t heavy_object_script = 0x13000708;

// The steering and movement of the common step with 16.0, then the body tilt eased to 0.
void keep_moving(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    call(rdram, ctx, GVDA_SLOT(func_80270E40), {m});
    call(rdram, ctx, GVDA_SLOT(func_80270FD8), {m});
    call(rdram, ctx, GVDA_SLOT(func_80270C94), {m, f32_to_bits(16.0f)});
    call(rdram, ctx, GVDA_SLOT(func_80270918), {m});
    call(rdram, ctx, GVDA_SLOT(func_80270A74), {m});
    const uint32_t body = player::body_state::load(rdram, m);
    // The tilt is a signed 16-bit field, so it is sign-extended before it travels as a 32-bit
    // argument: -256 goes out as 0xFFFFFF00, not as 0x0000FF00. The result is cut back to 16 bits
    // for the store.
    const uint32_t eased = call(rdram, ctx, GVDA_SLOT(func_8037A860),
                                {static_cast<uint32_t>(static_cast<int32_t>(body_tilt::load(rdram, body))), 0, 512, 512});
    body_tilt::store(rdram, body, static_cast<int16_t>(eased));
}

// Keeps the player in place on the level surface.
void stay(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    call(rdram, ctx, GVDA_SLOT(func_80270B4C), {m});
    call(rdram, ctx, GVDA_SLOT(func_80270918), {m});
}

// Only chooses the action; the caller makes the change. A display value of 255 gives 0x300032C7,
// while 256 already gives `otherwise`.
uint32_t recovered_action(uint8_t* rdram, uint32_t m, uint32_t otherwise) {
    return player::display_value::load(rdram, m) < 256 ? 0x300032C7u : otherwise;
}

// The test is for equality, so the call is made on a run that sees exactly frame `at`; a run that
// sees a later frame does not make up for it.
void warp_on_frame(uint8_t* rdram, velkor_context* ctx, uint32_t m, int16_t frame, int16_t at) {
    if (frame == at) {
        call(rdram, ctx, GVDA_SLOT(func_8024A9CC), {m, 18});
    }
}

} // namespace

// Picks the object of interaction type 2 that the player's object touches when it lies
// within 0x2AAA of the heading; v0 1 when it did.
GVDA_FUNC(func_8027267C) {
    const uint32_t m = gpr(ctx, reg::a0);
    if ((touch_kinds::load(rdram, player::object::load(rdram, m)) & 0x2) == 0) {
        result(ctx, 0);
        return;
    }
    const uint32_t o = call(rdram, ctx, GVDA_SLOT(func_8024CBFC), {m, 2});
    // The differences run from the player to the object, so the angle made from them points at the
    // object.
    const float dx = object::pos_x::load(rdram, o) - player::pos_x::load(rdram, m);
    const float dz = object::pos_z::load(rdram, o) - player::pos_z::load(rdram, m);
    // z goes first and x second, which fits headings whose x part is the sine and whose z part is
    // the cosine, as in speed_components.
    set_f32(ctx, 12, dz);
    set_f32(ctx, 14, dx);
    GVDA_CALL(func_8037A9A8);
    // The cut to 16 bits takes the short way round the circle: bearing 0x0100 with heading 0xFF00
    // gives 0x0200, a small turn, not almost a full one.
    const int16_t delta = static_cast<int16_t>(gpr(ctx, reg::v0) - player::facing_yaw::load(rdram, m));
    // Both limits are accepted. With 0x10000 to a full turn, 0x2AAA is just under 60 degrees to
    // either side.
    if (delta < -0x2AAA || delta > 0x2AAA) {
        result(ctx, 0);
        return;
    }
    // Stored before func_8024C66C, which is passed only the player. Both refusals return earlier,
    // so they leave used_object and the body byte untouched.
    player::used_object::store(rdram, m, o);
    call(rdram, ctx, GVDA_SLOT(func_8024C66C), {m});
    body_byte_0a::store(rdram, player::body_state::load(rdram, m), 1);
    result(ctx, 1);
}

// Action 0x300022E1: reaching for an object and taking it.
GVDA_FUNC(func_80272870) {
    Handler h(rdram, ctx);
    const uint32_t m = h.m();
    // Gains 1 per run while below 7, so 6.5 ends at 7.5; a speed of 7 or more is not changed here.
    if (player::forward_speed::load(rdram, m) < 7.0f) {
        player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) + 1.0f);
    }
    keep_moving(rdram, ctx, m);
    call(rdram, ctx, GVDA_SLOT(func_80251120), {m, 0x04338081, 0x10000});
    switch (player::action_state::load(rdram, m)) {
    case 0:
        h.animate(176);
        if (h.animation_ended()) {
            // The 0 or 1 from func_8027267C becomes the next state: 1 when no object was picked, 2
            // when one was. The new state is first acted on in the next run, because the switch
            // has already been taken.
            player::action_state::store(rdram, m, static_cast<uint16_t>(call(rdram, ctx, GVDA_SLOT(func_8027267C), {m}) + 1));
        }
        break;
    case 1:
        h.animate(175);
        if (h.animation_ended()) {
            h.drop(0x300022C2);
        }
        break;
    case 2:
        h.animate(174);
        if (h.animation_ended()) {
            const uint32_t script = call(rdram, ctx, GVDA_SLOT(func_80277F50), {heavy_object_script});
            if (object::behaviour_script::load(rdram, player::held_object::load(rdram, m)) == script) {
                call(rdram, ctx, GVDA_SLOT(func_80249310), {m});
                h.drop(0x300024D6);
            } else {
                h.drop(0x300022C3, 1);
            }
        }
        break;
    default:
        break;
    }
    // Every change above goes through drop, so v0 is 0 on all paths, even when the action has just
    // changed.
    h.finish();
}

// Plays animation a1 in place; at its end takes action a2 (0x300032C7 while the display
// value is below 256), with the recovery timer set first when a3 > 0. No result.
GVDA_FUNC(func_80272A60) {
    Handler h(rdram, ctx);
    const uint32_t m = h.m();
    // a1 to a3 are copied before stay, because each call loads its own arguments into the same
    // registers.
    const uint32_t animation = gpr(ctx, reg::a1);
    const uint32_t then = gpr(ctx, reg::a2);
    const int32_t flag = gpr_s(ctx, reg::a3);
    stay(rdram, ctx, m);
    h.animate(animation);
    body_tilt::store(rdram, player::body_state::load(rdram, m), 0);
    if (h.animation_ended()) {
        // The comparison is signed, so a flag of 0 or below leaves the timer alone. The two
        // callers in this group pass the action argument here.
        if (flag > 0) {
            recover_timer::store(rdram, m, 30);
        }
        h.drop(recovered_action(rdram, m, then));
    }
}

// Action 0x300222C5.
GVDA_FUNC(func_80272B1C) {
    Handler h(rdram, ctx);
    call(rdram, ctx, GVDA_SLOT(func_80272A60), {h.m(), 158, 0x380022C0, player::action_argument::load(rdram, h.m())});
    // func_80272A60 writes no result of its own, so this sets v0 to 0 in place of whatever its
    // last call left there.
    h.finish();
}

// Action 0x300222C6.
GVDA_FUNC(func_80272B64) {
    Handler h(rdram, ctx);
    call(rdram, ctx, GVDA_SLOT(func_80272A60), {h.m(), 168, 0x380022C0, player::action_argument::load(rdram, h.m())});
    h.finish();
}

// Action 0x300222C8: hit in place.
GVDA_FUNC(func_80272BAC) {
    Handler h(rdram, ctx);
    const uint32_t m = h.m();
    call(rdram, ctx, GVDA_SLOT(func_80251120), {m, 0x2410C081, 0x10000});
    // The second argument is the address of the position inside the object, not a value loaded
    // from it.
    call(rdram, ctx, GVDA_SLOT(func_8031EB00), {0x14160001, player::object::load(rdram, m) + object::sound_position});
    call(rdram, ctx, GVDA_SLOT(func_8027F590), {10});
    // The timer counts runs that see frame 0, not all runs. Starting from 0, it reaches 6 on the
    // sixth such run and passes the test below in that same run.
    if (h.animate(122) == 0) {
        player::action_timer::store(rdram, m, static_cast<uint16_t>(player::action_timer::load(rdram, m) + 1));
        player::state_flags::store(rdram, m, player::state_flags::load(rdram, m) | 0x40);
    }
    if (player::action_timer::load(rdram, m) > 5) {
        recover_timer::store(rdram, m, 30);
        // There is no return here: the player is still held in place and the tilt cleared in the
        // run that changes the action.
        h.drop(recovered_action(rdram, m, 0x380022C0));
    }
    stay(rdram, ctx, m);
    body_tilt::store(rdram, player::body_state::load(rdram, m), 0);
    h.finish();
}

// Action 0x300032C4.
GVDA_FUNC(func_80272CBC) {
    Handler h(rdram, ctx);
    const uint32_t m = h.m();
    switch (player::action_state::load(rdram, m)) {
    case 0:
        h.animate(165);
        body_byte_05::store(rdram, player::body_state::load(rdram, m), 2);
        if (h.animation_ended()) {
            player::action_state::store(rdram, m, 1);
        }
        break;
    case 1:
        h.animate(166);
        body_byte_05::store(rdram, player::body_state::load(rdram, m), 8);
        // State 1 has no way out in this handler. The frame is read from the player's object after
        // animate has run.
        warp_on_frame(rdram, ctx, m, object::animation_frame::load(rdram, player::object::load(rdram, m)), 30);
        break;
    default:
        break;
    }
    call(rdram, ctx, GVDA_SLOT(func_80251120), {m, 0x2423F081, 0x10000});
    stay(rdram, ctx, m);
    h.finish();
}

// Action 0x300032C7.
GVDA_FUNC(func_80272DC0) {
    Handler h(rdram, ctx);
    const uint32_t m = h.m();
    stay(rdram, ctx, m);
    body_byte_05::store(rdram, player::body_state::load(rdram, m), 8);
    h.animate(167);
    // Here the tested frame is the one returned by this second animate call, not one read from the
    // object.
    warp_on_frame(rdram, ctx, m, h.animate(167), 35);
    h.finish();
}
