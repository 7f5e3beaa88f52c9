// Object routines at 0x802C242C-0x802C53CC: a drop trigger, a gated turn, a pair spawner,
// a spinning particle, a gated spawner and the anchored-object setter.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t pair_rows = 0x80330C48; // s16 x, s16 model, word
constexpr uint32_t sound_origin = 0x803331F0;

using found = Field<uint32_t, 0xF4>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void advance(uint8_t* rdram) {
    const uint32_t o = current(rdram);
    object::state::store(rdram, o, object::state::load(rdram, o) + 1);
}

uint32_t spawn_pair_child(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, int32_t x, uint32_t model) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), current(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), 0x130025C0);
    return call(rdram, ctx, GVDA_SLOT(func_8029EF64), {parameter, static_cast<uint32_t>(x), 0, 0});
}

} // namespace

// Drops once Pelbo stands on it in the given action; then plays its sound until found gone.
GVDA_FUNC(func_802C242C) {
    set_scale(rdram, ctx, 3.0f);
    uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        if (object::standing_on::load(rdram, player_object(rdram)) == o &&
            player::action::load(rdram, player::address) == 0x0080023C) {
            advance(rdram);
            object::vel_y::store(rdram, o, -20.0f);
            object::gravity::store(rdram, o, 0.0f);
            object_sound(rdram, ctx, 0x3067A081);
        }
        GVDA_CALL(func_803839CC);
        break;
    case 1:
        if (timer(rdram) > 5) {
            GVDA_CALL(func_8029F6BC);
            advance(rdram);
            object::pos_y::store(rdram, current(rdram), object::pos_y::load(rdram, player_object(rdram)) - 40.0f);
            call(rdram, ctx, GVDA_SLOT(func_802AAE8C), {0, 0, f32_to_bits(46.0f)});
        } else {
            GVDA_CALL(func_803839CC);
            GVDA_CALL(func_802A2644);
        }
        break;
    case 2: {
        call(rdram, ctx, GVDA_SLOT(func_8031EB00), {timer(rdram) < 200 ? 0x8054F011u : 0x8055F011u, sound_origin});
        const uint32_t f = call(rdram, ctx, GVDA_SLOT(func_8029F95C), {0x13002588});
        if (f == 0 || timer(rdram) > 240) {
            remove_object(rdram, ctx, current(rdram));
        }
        break;
    }
    default:
        break;
    }
}

// Turns by the variant's step for 64 frames once the parent's +0x88 is set.
GVDA_FUNC(func_802C263C) {
    const uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        if (object::variable_0::load(rdram, object::parent::load(rdram, o)) != 0) {
            advance(rdram);
        }
        break;
    case 1:
        if (timer(rdram) < 64) {
            object::heading::store(rdram, o, object::heading::load(rdram, o) - object::parameter::load(rdram, o) * 256);
        } else {
            advance(rdram);
        }
        break;
    default:
        break;
    }
}

// Spawns a mirrored pair, finds its partner and waits for it to reach state 2.
GVDA_FUNC(func_802C26F8) {
    uint32_t o = current(rdram);
    const uint32_t row = pair_rows + 8 * static_cast<uint32_t>(object::parameter::load(rdram, o));
    switch (object::state::load(rdram, o)) {
    case 0: {
        const int32_t x = lh(rdram, row);
        const uint32_t model = static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, row + 2)));
        const uint32_t first = spawn_pair_child(rdram, ctx, static_cast<uint32_t>(-1), x, model);
        object::heading::store(rdram, first, object::heading::load(rdram, first) + 0x8000);
        call(rdram, ctx, GVDA_SLOT(func_802A44F4), {first, lw(rdram, row + 4)});
        const uint32_t second = spawn_pair_child(rdram, ctx, 1, -x, model);
        call(rdram, ctx, GVDA_SLOT(func_802A44F4), {second, lw(rdram, row + 4)});
        advance(rdram);
        break;
    }
    case 1: {
        const uint32_t f = call(rdram, ctx, GVDA_SLOT(func_8029F95C), {0x13001478});
        found::store(rdram, current(rdram), f);
        if (f != 0) {
            advance(rdram);
        }
        break;
    }
    case 2:
        if (object::state::load(rdram, found::load(rdram, o)) == 2) {
            object::variable_0::store(rdram, o, 2);
            object_sound(rdram, ctx, 0x303FA081);
            advance(rdram);
            if (object::parameter::load(rdram, current(rdram)) != 0) {
                GVDA_CALL(func_803220F0);
            }
        }
        break;
    default:
        break;
    }
}

// A spinning burst particle with a random size; removed after frame 15.
GVDA_FUNC(func_802C32E8) {
    uint32_t o = current(rdram);
    object::heading::store(rdram, o, object::heading::load(rdram, o) + 14080);
    add_f32(rdram, object::forward_speed::at(o), 15.0f);
    add_f32(rdram, object::pos_y::at(o), 22.0f);
    const float r = random_unit(rdram, ctx);
    set_scale(rdram, ctx, static_cast<float>(static_cast<double>(r) + 1.0));
    if (timer(rdram) == 0) {
        call(rdram, ctx, GVDA_SLOT(func_802A308C), {current(rdram), f32_to_bits(100.0f)});
        const uint32_t first = random_u16(rdram, ctx);
        object::rotation_x::store(rdram, current(rdram), static_cast<int32_t>(first));
        const uint32_t second = random_u16(rdram, ctx);
        object::rotation_y::store(rdram, current(rdram), static_cast<int32_t>(second));
    }
    if (timer(rdram) > 15) {
        remove_object(rdram, ctx, current(rdram));
    }
}

// A child of model 90 with the same parameters once the halfword at 0x8033B264 passes 11;
// else removed.
GVDA_FUNC(func_802C515C) {
    if (lh(rdram, global::data_8033b264) > 11) {
        const uint32_t child = spawn_child(rdram, ctx, current(rdram), 90, 0x1300167C);
        object::parameter_word::store(rdram, child, object::parameter_word::load(rdram, current(rdram)));
    } else {
        remove_object(rdram, ctx, current(rdram));
    }
}

// The current object becomes the anchored object.
GVDA_FUNC(func_802C53CC) { sw(rdram, global::anchored_object, current(rdram)); }
