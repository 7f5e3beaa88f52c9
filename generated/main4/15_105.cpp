// Character-state routines: animation, sounds, terrain class, collision and slope queries.
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;

namespace {

// Character-state fields only these routines name.
constexpr uint32_t landing_flag = 0x2B;        // u8
constexpr uint32_t floor_reference = 0x76;     // s16
constexpr uint32_t animation_parameter = 0xB0; // s16
constexpr uint32_t stop_flag = 0xB4;           // u8
constexpr uint32_t fall_height = 0xC0;         // f32

constexpr uint32_t terrain_classes = 0x8032DAA0; // s8, 6 per terrain row
constexpr uint32_t push_speeds = global::data_8032daf0; // s16 by speed index
constexpr int16_t level_without_low_floor_test = 22;

constexpr uint32_t sound_step = 0x04008081;
constexpr uint32_t sound_step_alternative = 0x04289081;

// Animation buffer record and animation header.
constexpr uint32_t buffer_header = 0x08;
namespace header {
using flags = Field<int16_t, 0x00>;
using start_frame = Field<int16_t, 0x04>;
constexpr uint32_t offsets[] = {0x0C, 0x10};
} // namespace header

// Wall query record, 72 bytes; its s16 at 0x16 counts the surfaces.
namespace wall_query {
constexpr uint32_t x = 0x00, y = 0x04, z = 0x08, first = 0x0C, second = 0x10;
constexpr uint32_t count = 0x16, surfaces = 0x18;
} // namespace wall_query

void queue_once(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t sound, uint32_t bit) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, sound);
    set_gpr(ctx, reg::a2, bit);
    GVDA_CALL(func_80251120);
}

uint32_t set_action(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t action) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80252CF4);
    return gpr(ctx, reg::v0);
}

uint32_t terrain_class(int16_t type) {
    switch (type) {
    case 19: case 46: case 54: case 115: case 116: case 117: case 120:
        return 3;
    case 20: case 53: case 121:
        return 2;
    case 21: case 48: case 55: case 122:
        return 1;
    case 41:
        return 4;
    case 42:
        return 5;
    default:
        return 0;
    }
}

} // namespace

// Starts animation a1 on the object of the character state a0 unless it plays already;
// v0 the object's current frame.
GVDA_FUNC(func_802509B8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t id = gpr(ctx, reg::a1);
    const uint32_t o = player::object::load(rdram, r);
    const uint32_t buffer = player::animation::load(rdram, r);
    const uint32_t h = lw(rdram, buffer + buffer_header);
    set_gpr(ctx, reg::a0, buffer);
    set_gpr(ctx, reg::a1, id);
    GVDA_CALL(func_80279084);
    if (gpr(ctx, reg::v0) != 0) {
        for (const uint32_t offset : header::offsets) {
            sw(rdram, h + offset, (h + lw(rdram, h + offset)) & 0x1FFFFFFFu);
        }
    }
    if (object::animation_id::load(rdram, o) != static_cast<int16_t>(id)) {
        object::animation_id::store(rdram, o, static_cast<int16_t>(id));
        object::animation::store(rdram, o, h);
        object::animation_frame_step::store(rdram, o, 0);
        object::animation_y_offset::store(rdram, o, lh(rdram, r + animation_parameter));
        const int16_t flags = header::flags::load(rdram, h);
        const int16_t start = header::start_frame::load(rdram, h);
        int16_t frame;
        if (flags & 0x04) {
            frame = start;
        } else if (flags & 0x02) {
            frame = static_cast<int16_t>(start + 1);
        } else {
            frame = static_cast<int16_t>(start - 1);
        }
        object::animation_frame::store(rdram, o, frame);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(object::animation_frame::load(rdram, o)));
}

// Sets the sound byte 1 from the forward speed of a0, at most 100.
GVDA_FUNC(func_80251274) {
    const uint32_t r = gpr(ctx, reg::a0);
    int32_t value = trunc_w(std::fabs(player::forward_speed::load(rdram, r)));
    if (value > 100) {
        value = 100;
    }
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(value));
    GVDA_CALL(func_803218D8);
}

// Queues the movement sound a1 and the second sound a2 (0: a voice, -1: none) of a0.
GVDA_FUNC(func_8025163C) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t sound = gpr(ctx, reg::a1);
    const uint32_t second = gpr(ctx, reg::a2);
    if (sound == sound_step) {
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, (player::state_flags::load(rdram, r) & 0x04u) ? sound_step_alternative : sound_step);
        set_gpr(ctx, reg::a2, 1);
        GVDA_CALL(func_80251444);
    } else {
        queue_once(rdram, ctx, r, sound, 0x10000);
    }
    if (second == 0) {
        set_gpr(ctx, reg::a0, r);
        GVDA_CALL(func_8025118C);
    }
    if (second != 0xFFFFFFFFu) {
        queue_once(rdram, ctx, r, second, 0x20000);
    }
}

// v0 = the terrain sound class of a0's floor << 16, or 0 without a floor.
GVDA_FUNC(func_802518A8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t row = lhu(rdram, player::area::load(rdram, r) + 0x02) & 7;
    const uint32_t floor = player::floor::load(rdram, r);
    if (floor == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t result;
    const int16_t type = surface::kind::load(rdram, floor);
    if (lh(rdram, global::level_number) != level_without_low_floor_test &&
        player::floor_height::load(rdram, r) < static_cast<float>(lh(rdram, r + floor_reference) - 10)) {
        result = 0x20000;
    } else if (type >= 33 && type <= 39) {
        result = 0x70000;
    } else {
        result = static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, terrain_classes + 6 * row + terrain_class(type)))) << 16;
    }
    set_gpr(ctx, reg::v0, result);
}

// Moves the point at a0 out of the walls within the query parameters a1, a2; v0 the last wall
// hit, or 0.
GVDA_FUNC(func_80251A48) {
    const uint32_t point = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x70);
    const uint32_t query = frame.slot(0x18);
    sw(rdram, query + wall_query::x, lw(rdram, point + 0));
    sw(rdram, query + wall_query::y, lw(rdram, point + 4));
    sw(rdram, query + wall_query::z, lw(rdram, point + 8));
    sw(rdram, query + wall_query::first, gpr(ctx, reg::a1));
    sw(rdram, query + wall_query::second, gpr(ctx, reg::a2));
    set_gpr(ctx, reg::a0, query);
    GVDA_CALL(func_80380E8C);
    // v0 counts every wall that pushed; the query lists at most four of them (its count).
    uint32_t wall = 0;
    if (gpr(ctx, reg::v0) != 0) {
        const int32_t listed = lh(rdram, query + wall_query::count);
        wall = lw(rdram, query + wall_query::surfaces + 4 * static_cast<uint32_t>(listed - 1));
    }
    sw(rdram, point + 0, lw(rdram, query + wall_query::x));
    sw(rdram, point + 4, lw(rdram, query + wall_query::y));
    sw(rdram, point + 8, lw(rdram, query + wall_query::z));
    set_gpr(ctx, reg::v0, wall);
}

// v0 = 1 when a0 faces within a quarter turn of its floor angle (+0x74), the facing turned
// round for a backward speed when a1 is set.
GVDA_FUNC(func_80251B54) {
    const uint32_t r = gpr(ctx, reg::a0);
    int32_t facing = player::facing_yaw::load(rdram, r);
    if (gpr(ctx, reg::a1) != 0 && player::forward_speed::load(rdram, r) < 0.0f) {
        facing -= 0x8000;
    }
    const int16_t d = static_cast<int16_t>(player::floor_yaw::load(rdram, r) - facing);
    set_gpr(ctx, reg::v0, d >= -0x3FFF && d <= 0x3FFF ? 1 : 0);
}

// v0 = the slope angle of the floor 5 units ahead of and behind a0 in the direction facing + a1.
GVDA_FUNC(func_80252000) {
    const uint32_t r = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x40);
    const uint32_t floor_slot = frame.slot(0x24);
    const uint16_t a = static_cast<uint16_t>(gpr(ctx, reg::a1) + static_cast<uint32_t>(player::facing_yaw::load(rdram, r)));
    const float sx = sine(rdram, a) * 5.0f;
    const float sz = cosine(rdram, a) * 5.0f;
    const auto floor_at = [&](float x, float z) {
        set_f32(ctx, 12, x);
        set_f32(ctx, 14, player::pos_y::load(rdram, r) + 100.0f);
        set_gpr(ctx, reg::a2, f32_to_bits(z));
        set_gpr(ctx, reg::a3, floor_slot);
        GVDA_CALL(func_80381900);
        return get_f32(ctx, 0);
    };
    const float front = floor_at(player::pos_x::load(rdram, r) + sx, player::pos_z::load(rdram, r) + sz);
    const float back = floor_at(player::pos_x::load(rdram, r) - sx, player::pos_z::load(rdram, r) - sz);
    const float d_front = front - player::pos_y::load(rdram, r);
    const float d_back = player::pos_y::load(rdram, r) - back;
    const float d = d_front * d_front < d_back * d_back ? d_front : d_back;
    set_f32(ctx, 12, 5.0f);
    set_f32(ctx, 14, d);
    GVDA_CALL(func_8037A9A8);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::v0))));
}

// End of a fall: a hard landing from 11.0 on, a slide on a steep floor, or the landing action
// that follows the previous one; v0 = 1 or the hard landing's result.
GVDA_FUNC(func_80252E5C) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (lwc1(rdram, r + fall_height) >= 11.0f) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, r, player::held_object::load(rdram, r) != 0 ? 0x477 : 0x476));
        return;
    }
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_80251E24);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::a0, r);
        GVDA_CALL(func_8025229C);
    } else {
        uint32_t action = 0x03000880;
        if (lbu(rdram, r + landing_flag) != 0 && lbu(rdram, r + stop_flag) == 0) {
            switch (player::previous_action::load(rdram, r)) {
            case 0x04000470:
            case 0x04000471:
            case 0x0C000233:
                action = 0x03000881;
                break;
            case 0x04000472:
                if (player::state_flags::load(rdram, r) & 0x08u) {
                    action = 0x03000894;
                } else if (player::forward_speed::load(rdram, r) > 20.0f) {
                    action = 0x01000882;
                }
                break;
            default:
                break;
            }
        }
        set_action(rdram, ctx, r, action);
    }
    sb(rdram, r + landing_flag, 0);
    set_gpr(ctx, reg::v0, 1);
}

// Enters the action of the first input flag of a0 that asks for one; v0 its result, or 0.
GVDA_FUNC(func_80253300) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, r);
    uint32_t action;
    if (input & 0x0002) {
        action = 0x030008A0;
    } else if (input & 0x0004) {
        action = 0x010008A1;
    } else if (input & 0x0001) {
        action = 0x442;
    } else if (input & 0x0008) {
        action = 0x51;
    } else {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::v0, set_action(rdram, ctx, r, action));
}

// Lowers a0's object and its drawing transform by the fall height.
GVDA_FUNC(func_80254390) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = player::object::load(rdram, r);
    const uint32_t m = object::draw_matrix::load(rdram, o);
    if (m != 0) {
        swc1(rdram, m + 0x34, lwc1(rdram, m + 0x34) - lwc1(rdram, r + fall_height));
    }
    object::node_pos_y::store(rdram, o, object::node_pos_y::load(rdram, o) - lwc1(rdram, r + fall_height));
}

// Empty.
GVDA_FUNC(func_802550B0) {}

// On a push surface adds its push to a0's velocity; v0 = 1 then, else 0.
GVDA_FUNC(func_8025570C) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t floor = player::floor::load(rdram, r);
    const int16_t type = surface::kind::load(rdram, floor);
    if (type != 36 && type != 37 && type != 39 && type != 45) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int16_t parameter = surface::kind_parameter::load(rdram, floor);
    const uint16_t angle = static_cast<uint16_t>(parameter * 256);
    const float speed = static_cast<float>(lh(rdram, push_speeds + 2 * static_cast<uint32_t>(parameter >> 8)));
    player::vel_x::store(rdram, r, player::vel_x::load(rdram, r) + sine(rdram, angle) * speed);
    player::vel_z::store(rdram, r, player::vel_z::load(rdram, r) + cosine(rdram, angle) * speed);
    set_gpr(ctx, reg::v0, 1);
}

// Stops a0 on its floor and puts its object at its position and facing.
GVDA_FUNC(func_802559B0) {
    const uint32_t r = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
    GVDA_CALL(func_80251708);
    player::vel_y::store(rdram, r, 0.0f);
    player::pos_y::store(rdram, r, player::floor_height::load(rdram, r));
    const uint32_t o = player::object::load(rdram, r);
    set_gpr(ctx, reg::a0, o + 0x20);
    set_gpr(ctx, reg::a1, r + 0x3C);
    GVDA_CALL(func_80378800);
    set_gpr(ctx, reg::a0, player::object::load(rdram, r) + 0x1A);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(player::facing_yaw::load(rdram, r)));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
}
