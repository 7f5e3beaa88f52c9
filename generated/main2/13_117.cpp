// Action group 0x0C0: handlers 0x44F8-0x44FB, 0x42F4-0x42F7 and the pre-dispatch check.
#include "13_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::c0;

namespace {

// Turns the heading toward the target by sine(target - heading) x `gain`.
void steer(uint8_t* rdram, uint32_t m, float gain) {
    const uint16_t w = static_cast<uint16_t>(player::intended_yaw::load(rdram, m) - player::facing_yaw::load(rdram, m));
    player::facing_yaw::store(
        rdram, m, static_cast<int16_t>(trunc_w(sine(rdram, w) * gain + static_cast<float>(player::facing_yaw::load(rdram, m)))));
}

// 0x44F8 and 0x44F9 after their leave tests: a step through the air above the surface.
void rise(uint8_t* rdram, velkor_context* ctx, Handler& h, uint32_t out, uint32_t animation, uint32_t landed) {
    const uint32_t m = h.m();
    if (call(rdram, ctx, GVDA_SLOT(func_802737F4), {m}) != 0) {
        h.set(out, 1);
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_80273518), {m, 0});
    h.animate(animation);
    const uint32_t k = call(rdram, ctx, GVDA_SLOT(func_80256B24), {m, 0});
    if (k == 1) {
        h.drop(landed);
    } else if (k == 2) {
        sw(rdram, player::forward_speed::at(m), 0);
    }
}

// 0x42F4 and 0x42F5 after their leave tests: sinking in place.
void sink(uint8_t* rdram, velkor_context* ctx, Handler& h, uint32_t animation, uint32_t then) {
    const uint32_t m = h.m();
    if ((h.input() & 0x0001) != 0) {
        steer(rdram, m, 1024.0f);
    }
    h.animate(animation);
    h.run(GVDA_SLOT(func_80270B4C));
    if ((call(rdram, ctx, GVDA_SLOT(func_80270918), {m}) & 0x1) != 0) {
        h.drop(then);
    }
}

// The four handlers that end on an animation: func_80273518(m, 1), the leave tests,
// a walk on bit 0x0001, then the animation and action `then` at its end.
struct Ending {
    bool holding;
    uint32_t walk, animation, then;
};

void ending(uint8_t* rdram, velkor_context* ctx, const Ending& e) {
    Handler h(rdram, ctx);
    call(rdram, ctx, GVDA_SLOT(func_80273518), {h.m(), 1});
    if (e.holding) {
        if ((h.object_hit() && h.set_releasing(0x080042F0)) || (!h.on_surface_side() && h.set(0x380022C1))) {
            return h.finish();
        }
    } else if (!h.on_surface_side() && h.set(0x380022C0)) {
        return h.finish();
    }
    if ((h.input() & 0x0001) != 0 && h.set(e.walk)) {
        return h.finish();
    }
    h.run(GVDA_SLOT(func_802559B0));
    h.animate(e.animation);
    if (h.animation_ended()) {
        h.drop(e.then);
    }
    h.finish();
}

} // namespace

// Action 0x44F8.
GVDA_FUNC(func_80274030) {
    Handler h(rdram, ctx);
    if (!h.on_surface_side() && h.set(0x380022C0)) {
        return h.finish();
    }
    rise(rdram, ctx, h, 0x01000889, 77, 0x44FA);
    h.finish();
}

// Action 0x44F9: holding an object.
GVDA_FUNC(func_80274134) {
    Handler h(rdram, ctx);
    if ((h.object_hit() && h.set_releasing(0x42F4)) || (!h.on_surface_side() && h.set(0x380022C1))) {
        return h.finish();
    }
    rise(rdram, ctx, h, 0x010008A3, 65, 0x44FB);
    h.finish();
}

// Action 0x42F4.
GVDA_FUNC(func_80274268) {
    Handler h(rdram, ctx);
    if (!h.on_surface_side() && h.set(0x380022C0)) {
        return h.finish();
    }
    sink(rdram, ctx, h, player::action_argument::load(rdram, h.m()) != 0 ? 169 : 86, 0x42F6);
    h.finish();
}

// Action 0x42F5: holding an object.
GVDA_FUNC(func_80274384) {
    Handler h(rdram, ctx);
    if ((h.object_hit() && h.set_releasing(0x42F4)) || (!h.on_surface_side() && h.set(0x380022C1))) {
        return h.finish();
    }
    sink(rdram, ctx, h, 67, 0x42F7);
    h.finish();
}

// Action 0x44FA.
GVDA_FUNC(func_802744AC) { ending(rdram, ctx, {false, 0x44F2, 78, 0x080042F0}); }

// Action 0x44FB.
GVDA_FUNC(func_80274580) { ending(rdram, ctx, {true, 0x44F3, 64, 0x080042F1}); }

// Action 0x42F6.
GVDA_FUNC(func_80274688) { ending(rdram, ctx, {false, 0x44F2, 87, 0x080042F0}); }

// Action 0x42F7.
GVDA_FUNC(func_8027475C) { ending(rdram, ctx, {true, 0x44F3, 66, 0x080042F1}); }

// Before the group's handlers: a player above the level height 80 below its line either
// leaves the group (v0 the result of func_802533E4, letting go of a carried object
// first) or is held at that height; one without enough display value starts 0x300032C4.
GVDA_FUNC(func_80274864) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float line = static_cast<float>(level_height::load(rdram, m) - 80);
    if (player::pos_y::load(rdram, m) > line) {
        if (!(player::floor_height::load(rdram, m) < line)) {
            const uint32_t carried = player::held_object::load(rdram, m);
            if (player::action::load(rdram, m) == 0x300024D6 && carried != 0) {
                interaction_bits::store(rdram, carried, 0x00400000);
                player::held_object::store(rdram, m, 0);
                call(rdram, ctx, GVDA_SLOT(func_8024934C), {m});
            }
            result(ctx, call(rdram, ctx, GVDA_SLOT(func_802533E4), {m}));
            return;
        }
        player::pos_y::store(rdram, m, line);
    }
    if (player::display_value::load(rdram, m) < 256 && (player::action::load(rdram, m) & 0x21000) == 0) {
        set_action(rdram, ctx, m, 0x300032C4);
    }
    result(ctx, 0);
}
