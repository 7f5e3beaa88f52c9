// Object that claims a free partner, hops and returns.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

constexpr uint32_t candidates = 0x80361474;
constexpr uint32_t first_bound = 0x80338B34;  // f32
constexpr uint32_t second_bound = 0x80338B38; // f32

void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

bool free_within(uint8_t* rdram, uint32_t c, float low, float high) {
    const float d = object::reference_distance::load(rdram, c);
    return lw(rdram, c + 0xF4) == 0 && low < d && d < high;
}

uint32_t animation_ended(uint8_t* rdram, velkor_context* ctx, uint32_t n) { return CALL_ARGS(func_802FA360, n); }

void rest_on_partner(uint8_t* rdram) {
    const uint32_t obj = cur(rdram);
    object::pos_y::store(rdram, obj, object::floor_height::load(rdram, obj) + 50.0f);
}

} // namespace

// A random free candidate nearer than the bounds and farther than f12; v0 = it or 0.
GVDA_FUNC(func_80304274) {
    const float low = get_f32(ctx, 12);
    uint32_t n = 0;
    {
        const float high = lwc1(rdram, first_bound);
        BoundedWalk walk(object::pool_count, "candidate chain");
        for (uint32_t c = lw(rdram, candidates); c != 0 && walk.next(); c = object::parent::load(rdram, c)) {
            if (free_within(rdram, c, low, high)) {
                ++n;
            }
        }
    }
    if (n == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    GVDA_CALL(func_80383CB4);
    const int32_t k = trunc_w(static_cast<float>(static_cast<int32_t>(n)) * get_f32(ctx, 0));
    const float high = lwc1(rdram, second_bound);
    int32_t i = 0;
    BoundedWalk walk(object::pool_count, "candidate chain");
    for (uint32_t c = lw(rdram, candidates); c != 0 && walk.next(); c = object::parent::load(rdram, c)) {
        if (free_within(rdram, c, low, high)) {
            if (i == k) {
                set_gpr(ctx, reg::v0, c);
                return;
            }
            ++i;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// State 0: claims a partner, takes its place and hops (state 1) or jumps high (state 7).
GVDA_FUNC(func_803044DC) {
    float r = 200.0f;
    if (object::parameter::load(rdram, cur(rdram)) == 0) {
        r = player::forward_speed::load(rdram, player::address) < 8.0f ? 100.0f : 500.0f;
    }
    set_f32(ctx, 12, r);
    const uint32_t partner = CALL_V0(func_80304274);
    sw(rdram, cur(rdram) + 0xF4, partner);
    if (partner == 0) {
        return;
    }
    CALL_ARGS(func_802CA1E0, 0x90678081);
    uint32_t obj = cur(rdram);
    sw(rdram, partner + 0xF4, 0xFFFFFFFF);
    object::pos_x::store(rdram, obj, object::pos_x::load(rdram, partner));
    object::floor_height::store(rdram, obj, object::pos_y::load(rdram, partner));
    object::pos_y::store(rdram, obj, object::pos_y::load(rdram, partner));
    object::pos_z::store(rdram, obj, object::pos_z::load(rdram, partner));
    sw(rdram, obj + 0xD0, 0);
    sw(rdram, obj + 0xC8, lw(rdram, partner + 0x160));
    uint32_t effect;
    if (object::reference_distance::load(rdram, obj) > 500.0f || r > 100.0f || static_cast<int32_t>(CALL_V0(func_80383D1C)) < 0) {
        obj = cur(rdram);
        object::state::store(rdram, obj, 1);
        object::vel_y::store(rdram, obj, 3.0f);
        object::gravity::store(rdram, obj, 0.0f);
        effect = 10;
    } else {
        obj = cur(rdram);
        object::state::store(rdram, obj, 7);
        object::vel_y::store(rdram, obj, 50.0f);
        object::gravity::store(rdram, obj, -4.0f);
        effect = 20;
    }
    CALL_ARGS(func_80304474, 0, effect);
    GVDA_CALL(func_8029F694);
    GVDA_CALL(func_802A05D4);
}

// State 1: rises onto the partner; state 2 once the animation has ended there.
GVDA_FUNC(func_80304710) {
    const uint32_t ended = animation_ended(rdram, ctx, 1);
    if (field_f(rdram, 0xF8) >= 49.0f) {
        rest_on_partner(rdram);
        object::vel_y::store(rdram, cur(rdram), 0.0f);
        if (ended != 0) {
            set_state(rdram, 2);
        }
    }
}

// State 2: after its animation, may make and hold an object when facing the other object.
GVDA_FUNC(func_803047AC) {
    if (animation_ended(rdram, ctx, 2) == 0) {
        return;
    }
    int32_t next = 3;
    if (object::parameter::load(rdram, cur(rdram)) != 0 &&
        static_cast<int32_t>(CALL_ARGS(func_802A11A8, lw(rdram, cur(rdram) + 0xC8), lw(rdram, cur(rdram) + 0x160))) <= 0x3FFF) {
        const uint32_t made = CALL_ARGS(func_8029EDCC, cur(rdram), 161, 0x13004A78);
        if (made != 0) {
            object::held::store(rdram, cur(rdram), made);
            next = 4;
        }
    }
    set_state(rdram, next);
}

// State 3: jumps (state 5) when its animation ends or the other object is near and ahead.
GVDA_FUNC(func_80304864) {
    if (animation_ended(rdram, ctx, 3) == 0) {
        set_f32(ctx, 12, 1000.0f);
        set_gpr(ctx, reg::a1, 0x4000);
        if (CALL_V0(func_802F9890) == 0) {
            return;
        }
    }
    set_state(rdram, 5);
    object::vel_y::store(rdram, cur(rdram), 40.0f);
    object::gravity::store(rdram, cur(rdram), -6.0f);
}

// State 4: lets the held object go on frame 10 of animation 8; then state 3.
GVDA_FUNC(func_803048EC) {
    if (CALL_ARGS(func_802FA39C, 8, 10) != 0) {
        CALL_ARGS(func_802CA1E0, 0x50220081);
        object::held::store(rdram, cur(rdram), 0);
    }
    if (CALL_V0(func_8029FF04) != 0) {
        set_state(rdram, 3);
    }
}

// State 5: in the air, nose along the rise; on the way down near the partner, state 6.
GVDA_FUNC(func_80304958) {
    CALL_ARGS(func_802FA32C, 0);
    set_f32(ctx, 12, object::vel_y::load(rdram, cur(rdram)));
    set_f32(ctx, 14, -4.0f);
    const int16_t a = static_cast<int16_t>(CALL_V0(func_8037A9A8));
    set_field(rdram, 0xD0, -static_cast<int32_t>(a));
    if (object::vel_y::load(rdram, cur(rdram)) < 0.0f && field_f(rdram, 0xF8) < 120.0f) {
        set_state(rdram, 6);
        object::gravity::store(rdram, cur(rdram), 0.0f);
        CALL_ARGS(func_80304474, static_cast<uint32_t>(-80), 15);
    }
}

// Gives the partner back (it rests 30 before it can be claimed again); state 0.
GVDA_FUNC(func_80304A14) {
    const uint32_t partner = lw(rdram, cur(rdram) + 0xF4);
    sw(rdram, partner + 0xF4, 30);
    set_state(rdram, 0);
    object::vel_y::store(rdram, cur(rdram), 0.0f);
    GVDA_CALL(func_802A05B4);
}

// State 6: falls; on the ground it hides and gives the partner back.
GVDA_FUNC(func_80304A70) {
    CALL_ARGS(func_8029F4B4, 1);
    if ((object::move_status::load(rdram, cur(rdram)) & 0x3) != 0) {
        GVDA_CALL(func_8029F6BC);
        GVDA_CALL(func_80304A14);
        return;
    }
    CALL_ARGS(func_802FA544, cur(rdram) + 0xB0, f32_to_bits(-4.0f), f32_to_bits(0.5f));
}

// State 7: the high jump; coming down onto the partner, state 3.
GVDA_FUNC(func_80304AE0) {
    if (object::vel_y::load(rdram, cur(rdram)) > 0.0f) {
        CALL_ARGS(func_8029F4B4, 9);
        return;
    }
    CALL_ARGS(func_802FA32C, 4);
    if (field_f(rdram, 0xF8) < 50.0f) {
        rest_on_partner(rdram);
        set_state(rdram, 3);
        object::gravity::store(rdram, cur(rdram), 0.0f);
        object::vel_y::store(rdram, cur(rdram), 0.0f);
    }
}
