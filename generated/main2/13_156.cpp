// Object routines at 0x802C5CA8-0x802C6B6C: a turning object, placement ranges, triggers, a
// contact-angle reader and a launcher.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t far_distance = 0x80337DC4; // f32
constexpr uint32_t sound_origin = 0x803331F0;

using counter = Field<int32_t, 0xFC>;
using throw_value = Field<uint32_t, 0xF4>;
using turn_step = Field<int32_t, 0x118>;
using contact_angle = Field<int32_t, 0x1B4>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

} // namespace

// Turns by 128 a frame until +0x88 is set; a sound while the global state is 13.
GVDA_FUNC(func_802C5CA8) {
    uint32_t o = current(rdram);
    if (counter::load(rdram, o) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_8031EB00), {0x60098001, sound_origin});
        const int16_t state = lh(rdram, global::watched_value);
        if (state != 0 && state != 13) {
            counter::store(rdram, current(rdram), 0);
        }
    }
    o = current(rdram);
    if (counter::load(rdram, o) == 0 && lh(rdram, global::watched_value) == 13) {
        counter::store(rdram, o, counter::load(rdram, o) + 1);
    }
    if (object::variable_0::load(rdram, o) != 0) {
        turn_step::store(rdram, o, 0);
        call(rdram, ctx, GVDA_SLOT(func_80321F48), {300});
    } else {
        turn_step::store(rdram, o, 128);
        object::heading::store(rdram, o, object::heading::load(rdram, o) + turn_step::load(rdram, o));
        object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + turn_step::load(rdram, o));
        GVDA_CALL(func_802C5B54);
    }
}

// Placed 30 above and 300 ahead of the object at 0x80361158 with ranges from two globals.
GVDA_FUNC(func_802C5F48) {
    call(rdram, ctx, GVDA_SLOT(func_8029F6E0),
         {player_object(rdram), f32_to_bits(0.0f), f32_to_bits(30.0f), f32_to_bits(300.0f)});
    const uint32_t o = current(rdram);
    object::hit_radius::store(rdram, o, static_cast<float>(lh(rdram, global::get_function) + 100));
    object::hit_height::store(rdram, o, static_cast<float>(lh(rdram, global::get_function_8033d2c2) + 300));
    call(rdram, ctx, GVDA_SLOT(func_802A513C), {current(rdram)});
}

// Action 1 with its service once nearer than 200.
GVDA_FUNC(func_802C5FDC) {
    const uint32_t o = current(rdram);
    if (object::state::load(rdram, o) == 0 && object::reference_distance::load(rdram, o) < 200.0f) {
        GVDA_CALL(func_803220F0);
        const uint32_t p = current(rdram);
        object::state::store(rdram, p, object::state::load(rdram, p) + 1);
    }
}

// Signals the parent while stood on; takes the parent's angle +0xD8.
GVDA_FUNC(func_802C6050) {
    const uint32_t o = current(rdram);
    const uint32_t parent = object::parent::load(rdram, o);
    if (object::standing_on::load(rdram, player_object(rdram)) == o) {
        object::interaction::store(rdram, parent, object::interaction::load(rdram, parent) | 0x100000);
    }
    object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, parent));
}

// +0xD8 = -15360.
GVDA_FUNC(func_802C6328) { object::rotation_z::store(rdram, current(rdram), -15360); }

// The service at 70 while the object at 0x80361158 is within the height window.
GVDA_FUNC(func_802C63E8) {
    const uint32_t o = current(rdram);
    const float y = object::pos_y::load(rdram, o);
    const float other_y = object::pos_y::load(rdram, player_object(rdram));
    if (y - 10.0f < other_y && other_y < (y + object::hit_height::load(rdram, o)) + 30.0f && timer(rdram) > 10 &&
        (player::action::load(rdram, player::address) & 0x100000) == 0) {
        set_f32(ctx, 12, 70.0f);
        GVDA_CALL(func_802A3818);
    }
}

// One child scattered by 90; removed after frame 1.
GVDA_FUNC(func_802C64A4) {
    StackFrame frame(ctx, 0x18);
    sw(rdram, frame.outgoing_arg(0), 0x13002AD0);
    const uint32_t child = call(rdram, ctx, GVDA_SLOT(func_8029EE24), {0, f32_to_bits(1.0f), current(rdram), 143});
    if (child != 0) {
        call(rdram, ctx, GVDA_SLOT(func_802A2FC0), {child, f32_to_bits(90.0f)});
        call(rdram, ctx, GVDA_SLOT(func_802A2F5C), {child, f32_to_bits(1.0f), 0});
    }
    if (timer(rdram) > 1) {
        remove_object(rdram, ctx, current(rdram));
    }
}

// The angle of a contact into *a0: v0 1 for contact 0x200, -1 for 0x400 (facing turned
// round), 0 for none.
GVDA_FUNC(func_802C6538) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t o = current(rdram);
    const uint32_t contacts = object::move_status::load(rdram, o);
    int32_t result = 0;
    if ((contacts & 0x200) != 0) {
        sw(rdram, out, static_cast<uint32_t>(contact_angle::load(rdram, o)));
        result = 1;
    } else if ((contacts & 0x400) != 0) {
        sw(rdram, out, static_cast<uint32_t>(object::heading::load(rdram, o) + 0x8000));
        result = -1;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(result));
}

// Throws one child when its target is between 500 and the far distance; waits for +0x88.
GVDA_FUNC(func_802C6B6C) {
    const uint32_t o = current(rdram);
    if (object::state::load(rdram, o) == 0) {
        const float d = object::reference_distance::load(rdram, o);
        if (timer(rdram) > 30 && 500.0f < d && d < lwc1(rdram, far_distance)) {
            object_sound(rdram, ctx, 0x90444081);
            const uint32_t child = spawn_child(rdram, ctx, current(rdram), 101, 0x13002B5C);
            throw_value::store(rdram, child, throw_value::load(rdram, current(rdram)));
            object::forward_speed::store(rdram, child, 30.0f);
            object::vel_y::store(rdram, child, 80.0f);
            const uint32_t p = current(rdram);
            object::state::store(rdram, p, object::state::load(rdram, p) + 1);
            throw_value::store(rdram, p, 1);
        }
    } else if (object::variable_0::load(rdram, o) != 0) {
        object::variable_0::store(rdram, o, 0);
        object::state::store(rdram, o, 0);
    }
}
