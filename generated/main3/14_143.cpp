// Object record helpers: accessors on the current object, list walks, transforms and byte sequences.
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"
#include "14_143.h"

#include <cmath>
#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

using path_position = Field<float, 0xFC>;
constexpr uint32_t path_state = 0xF8;
using spawn_count = Field<int32_t, 0x198>;
using byte_sequence = Field<uint32_t, 0x1AC>;
using byte_sequence_index = Field<int32_t, 0x1B0>;
constexpr uint32_t s16_table = global::data_80330004;
constexpr uint32_t object_list_size = 104;

/// Horizontal distance from (x1, z1) to (x2, z2).
float horizontal_distance(float x1, float z1, float x2, float z2) {
    const float dx = x2 - x1;
    const float dz = z2 - z1;
    return std::sqrt(dx * dx + dz * dz);
}

/// r * range - range * 0.5: a random value of the range centred on 0.
float centred(float r, float range) { return r * range - range * 0.5f; }

/// Adds a centred random value of the range to the f32 at `address`.
void jitter(uint8_t* rdram, velkor_context* ctx, uint32_t address, float range) {
    add_f32(rdram, address, centred(random_unit(rdram, ctx), range));
}

// The point that the action pair's object moves toward, and its set-up values.
using target_x = Field<float, 0x110>;
using target_y = Field<float, 0x10C>;
using target_z = Field<float, 0x108>;
using request_guard = Field<float, 0x104>;
constexpr uint32_t pair_scale = 0x8033776C;
constexpr uint32_t pair_target = 0x80337770; // x, y, z
constexpr int32_t pair_move_frames = 100;
constexpr uint32_t pair_turn_step = 8;

void shake_view(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, f32_to_bits(46.0f));
    GVDA_CALL(func_802AAE8C);
}

} // namespace

// Steps the object's path twice; v0 = how many of the steps returned 1.
GVDA_FUNC(func_8029B3C8) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t first_table = gpr(ctx, reg::a1);
    const uint32_t second_table = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x40);
    const uint32_t point_a = frame.slot(0x18);
    const uint32_t point_b = frame.slot(0x24);
    const uint32_t step = frame.slot(0x30);
    sw(rdram, step, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(trunc_w(path_position::load(rdram, obj))))));
    int32_t count = 0;
    set_gpr(ctx, reg::a0, point_a);
    set_gpr(ctx, reg::a1, first_table);
    set_gpr(ctx, reg::a2, step);
    set_gpr(ctx, reg::a3, obj + path_state);
    GVDA_CALL(func_802882E4);
    const bool first_done = gpr_s(ctx, reg::v0) == 1;
    if (first_done) {
        count += 1;
    } else {
        set_gpr(ctx, reg::a0, point_b);
        set_gpr(ctx, reg::a1, second_table);
        set_gpr(ctx, reg::a2, step);
        set_gpr(ctx, reg::a3, obj + path_state);
        GVDA_CALL(func_802882E4);
        if (gpr_s(ctx, reg::v0) == 1) {
            count += 1;
        }
    }
    path_position::store(rdram, obj, static_cast<float>(lw_s(rdram, step)));
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, point_b);
    GVDA_CALL(func_8029B28C);
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, point_a);
    GVDA_CALL(func_8029B358);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(count));
}

// Action pair of the current object: set-up, then a turn toward its point until frame 100, a
// request at the first frame, and removal once the sequence frame is 0.
GVDA_FUNC(func_8029BDE4) {
    random_unit(rdram, ctx);
    uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        set_scale(rdram, ctx, lwc1(rdram, pair_scale));
        o = current(rdram);
        target_x::store(rdram, o, lwc1(rdram, pair_target));
        target_y::store(rdram, o, lwc1(rdram, pair_target + 4));
        target_z::store(rdram, o, lwc1(rdram, pair_target + 8));
        object::state::store(rdram, o, object::state::load(rdram, o) + 1);
        break;
    case 1: {
        if (object::state_timer::load(rdram, o) < pair_move_frames) {
            StackFrame frame(ctx, 0x28);
            const uint32_t point = frame.slot(0x18);
            swc1(rdram, point, target_x::load(rdram, o));
            swc1(rdram, point + 4, target_y::load(rdram, o));
            swc1(rdram, point + 8, target_z::load(rdram, o));
            sw(rdram, frame.outgoing_arg(0), pair_turn_step);
            sw(rdram, frame.outgoing_arg(1), pair_turn_step);
            set_gpr(ctx, reg::a0, o);
            set_gpr(ctx, reg::a1, point);
            set_gpr(ctx, reg::a2, 0);
            set_gpr(ctx, reg::a3, 0);
            GVDA_CALL(func_8029AEF8);
        }
        o = current(rdram);
        if (request_guard::load(rdram, o) == 0.0f && object::state_timer::load(rdram, o) == 0) {
            object_sound(rdram, ctx, 0x30690081);
        }
        if (lh(rdram, global::sequence_frame) == 0) {
            remove_object(rdram, ctx, current(rdram));
        }
        break;
    }
    default: break;
    }
    GVDA_CALL(func_802A31E0);
}

// Walks a list; each inactive record is handed to the removal routines.
GVDA_FUNC(func_8029CD98) {
    const uint32_t head = gpr(ctx, reg::a0);
    uint32_t obj = object::next::load(rdram, head);
    BoundedWalk walk(240, "object list");
    while (obj != head && walk.next()) {
        const uint32_t following = object::next::load(rdram, obj);
        sw(rdram, global::current_object, obj);
        if ((object::active::load(rdram, obj) & 0x0001) == 0) {
            if ((object::flags::load(rdram, obj) & 0x4000) == 0) {
                set_gpr(ctx, reg::a0, obj);
                set_gpr(ctx, reg::a1, 255);
                GVDA_CALL(func_8029CE58);
            }
            set_gpr(ctx, reg::a0, obj);
            GVDA_CALL(func_802C9B68);
        }
        obj = following;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Position = the matrix applied to the object's local offset, plus its fourth row.
GVDA_FUNC(func_8029DCD4) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    const float x = object::offset_x::load(rdram, obj);
    const float y = object::offset_y::load(rdram, obj);
    const float z = object::offset_z::load(rdram, obj);
    for (uint32_t c = 0; c < 3; ++c) {
        const float v = lwc1(rdram, m + 4 * c) * x + lwc1(rdram, m + 0x10 + 4 * c) * y + lwc1(rdram, m + 0x20 + 4 * c) * z +
                        lwc1(rdram, m + 0x30 + 4 * c);
        swc1(rdram, obj + 0xA0 + 4 * c, v);
    }
}

// Copies a matrix with its first three rows scaled by the object's scale; the fourth column and the
// whole fourth row (the translation) are the source's.
GVDA_FUNC(func_8029DDA8) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t dst = gpr(ctx, reg::a1);
    const uint32_t src = gpr(ctx, reg::a2);
    for (uint32_t r = 0; r < 3; ++r) {
        const float s = lwc1(rdram, obj + 0x2C + 4 * r);
        for (uint32_t c = 0; c < 3; ++c) {
            swc1(rdram, dst + 0x10 * r + 4 * c, lwc1(rdram, src + 0x10 * r + 4 * c) * s);
        }
    }
    for (uint32_t offset : {0x0Cu, 0x1Cu, 0x2Cu, 0x30u, 0x34u, 0x38u, 0x3Cu}) {
        sw(rdram, dst + offset, lw(rdram, src + offset));
    }
}

// Raises the forward speed by a step up to a limit.
GVDA_FUNC(func_8029E398) {
    const float limit = get_f32(ctx, 12);
    const float step = get_f32(ctx, 14);
    const uint32_t obj = current(rdram);
    const float speed = object::forward_speed::load(rdram, obj);
    object::forward_speed::store(rdram, obj, speed >= limit ? limit : speed + step);
}

// Sets both angle triples.
GVDA_FUNC(func_8029E96C) {
    const uint32_t obj = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 3; ++i) {
        const auto angle = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a1 + static_cast<int>(i)))));
        sw(rdram, obj + 0xC4 + 4 * i, angle);
        sw(rdram, obj + 0xD0 + 4 * i, angle);
    }
}

// Spawns a child and sets its position and angles from six stack halfwords.
GVDA_FUNC(func_8029E9AC) {
    const uint32_t sp = gpr(ctx, reg::sp);
    int16_t values[6];
    for (uint32_t i = 0; i < 6; ++i) {
        values[i] = static_cast<int16_t>(lw(rdram, sp + 0x10 + 4 * i));
    }
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a1)))));
    GVDA_CALL(func_8029ED20);
    const uint32_t spawned = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, spawned);
    for (int i = 0; i < 3; ++i) {
        set_gpr(ctx, reg::a1 + i, static_cast<uint32_t>(static_cast<int32_t>(values[i])));
    }
    GVDA_CALL(func_8029E914);
    set_gpr(ctx, reg::a0, spawned);
    for (int i = 0; i < 3; ++i) {
        set_gpr(ctx, reg::a1 + i, static_cast<uint32_t>(static_cast<int32_t>(values[3 + i])));
    }
    GVDA_CALL(func_8029E96C);
    set_gpr(ctx, reg::v0, spawned);
}

// Spawns a child of a0 running behaviour a3 with model entry a2 (a1 is not read).
GVDA_FUNC(func_8029ED20) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const uint32_t model = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a3));
    GVDA_CALL(func_80277F50);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::v0));
    GVDA_CALL(func_802C9F04);
    const uint32_t spawned = gpr(ctx, reg::v0);
    object::parent::store(rdram, spawned, parent);
    object::node_area::store(rdram, spawned, object::node_area::load(rdram, parent));
    object::node_area_second::store(rdram, spawned, object::node_area_second::load(rdram, parent));
    set_gpr(ctx, reg::a0, spawned);
    set_gpr(ctx, reg::a1, lw(rdram, lw(rdram, global::model_table_pointer) + 4 * model));
    set_gpr(ctx, reg::a2, global::position_sum_start);
    set_gpr(ctx, reg::a3, global::rom_vector);
    GVDA_CALL(func_8037C448);
    set_gpr(ctx, reg::v0, spawned);
}

// Copies the scale of one object to another.
GVDA_FUNC(func_8029F3A8) {
    const uint32_t dst = gpr(ctx, reg::a0);
    const uint32_t src = gpr(ctx, reg::a1);
    for (uint32_t offset : {0x2Cu, 0x30u, 0x34u}) {
        sw(rdram, dst + offset, lw(rdram, src + offset));
    }
}

// Scale = (a1, a2, a3).
GVDA_FUNC(func_8029F3D0) {
    const uint32_t obj = gpr(ctx, reg::a0);
    sw(rdram, obj + 0x2C, gpr(ctx, reg::a1));
    sw(rdram, obj + 0x30, gpr(ctx, reg::a2));
    sw(rdram, obj + 0x34, gpr(ctx, reg::a3));
}

// Marks the object drawn and clears its overlap word.
GVDA_FUNC(func_8029F600) {
    const uint32_t obj = gpr(ctx, reg::a0);
    object::node_flags::store(rdram, obj, static_cast<uint16_t>(object::node_flags::load(rdram, obj) | 0x0001));
    object::overlap_off::store(rdram, obj, 0);
}

// v0 = how many records of the behaviour's object list run that behaviour.
GVDA_FUNC(func_8029FBDC) {
    GVDA_CALL(func_80277F50);
    const uint32_t behaviour = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, behaviour);
    GVDA_CALL(func_8029F914);
    const uint32_t head = lw(rdram, global::object_list_heads) + object_list_size * gpr(ctx, reg::v0);
    int32_t count = 0;
    uint32_t obj = object::next::load(rdram, head);
    BoundedWalk walk(240, "object list");
    while (obj != head && walk.next()) {
        if (object::behaviour_script::load(rdram, obj) == behaviour) {
            count += 1;
        }
        obj = object::next::load(rdram, obj);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(count));
}

// Steps the animation frame back by one unless it is negative.
GVDA_FUNC(func_8029FE6C) {
    const uint32_t obj = current(rdram);
    const int16_t frame = object::animation_frame::load(rdram, obj);
    if (frame >= 0) {
        object::animation_frame::store(rdram, obj, static_cast<int16_t>(frame - 1));
    }
}

// v0 = 1 when the animation is at its last frame.
GVDA_FUNC(func_8029FF04) {
    const uint32_t obj = current(rdram);
    const uint32_t header = object::animation::load(rdram, obj);
    const int32_t frame = object::animation_frame::load(rdram, obj);
    const int32_t last = lh(rdram, header + 0x8) - 2;
    const bool looping = (lh(rdram, header) & 0x0001) != 0;
    set_gpr(ctx, reg::v0, frame == last || (looping && frame == last + 1) ? 1 : 0);
}

// Hides the object, starts animation a0 (when not negative) and sets the action to a1.
GVDA_FUNC(func_802A01D8) {
    const int32_t animation = gpr_s(ctx, reg::a0);
    const uint32_t action = gpr(ctx, reg::a1);
    GVDA_CALL(func_802A05B4);
    GVDA_CALL(func_8029F66C);
    if (animation >= 0) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(animation));
        GVDA_CALL(func_8029F4B4);
    }
    object::state::store(rdram, current(rdram), static_cast<int32_t>(action));
}

// Takes the object out.
GVDA_FUNC(func_802A0568) { object::active::store(rdram, gpr(ctx, reg::a0), 0); }

GVDA_FUNC(func_802A05D4) { object::overlap_off::store(rdram, current(rdram), 0); }

GVDA_FUNC(func_802A05F0) { object::overlap_off::store(rdram, gpr(ctx, reg::a0), 0); }

// Floor under the current object into +0xE8; v0 = the floor surface.
GVDA_FUNC(func_802A064C) {
    StackFrame frame(ctx, 0x20);
    const uint32_t surface = frame.slot(0x1C);
    const uint32_t obj = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_y::load(rdram, obj));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, obj)));
    set_gpr(ctx, reg::a3, surface);
    GVDA_CALL(func_80381900);
    object::floor_height::store(rdram, current(rdram), get_f32(ctx, 0));
    set_gpr(ctx, reg::v0, lw(rdram, surface));
}

// v0 = 1 when the current object runs the behaviour a0.
GVDA_FUNC(func_802A14FC) {
    GVDA_CALL(func_80277F50);
    const uint32_t behaviour = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::v0, object::behaviour_script::load(rdram, current(rdram)) == behaviour ? 1 : 0);
}

// f0 = horizontal distance from the player object to the current object's home.
GVDA_FUNC(func_802A15AC) {
    const uint32_t player_obj = player_object(rdram);
    const uint32_t obj = current(rdram);
    set_f32(ctx, 0, horizontal_distance(object::pos_x::load(rdram, player_obj), object::pos_z::load(rdram, player_obj),
                                        object::home_x::load(rdram, obj), object::home_z::load(rdram, obj)));
}

// f0 = horizontal distance from the current object to its home.
GVDA_FUNC(func_802A1634) {
    const uint32_t obj = current(rdram);
    set_f32(ctx, 0, horizontal_distance(object::pos_x::load(rdram, obj), object::pos_z::load(rdram, obj),
                                        object::home_x::load(rdram, obj), object::home_z::load(rdram, obj)));
}

// Spawns a1 objects of model 118 around a0.
GVDA_FUNC(func_802A1B34) {
    const uint32_t value = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), 118);
    sw(rdram, frame.outgoing_arg(1), value);
    set_gpr(ctx, reg::a3, 0x13003104);
    GVDA_CALL(func_802A1A18);
}

// Spawns one of the children still to come, aimed at the player object.
GVDA_FUNC(func_802A1BDC) {
    const uint32_t obj = current(rdram);
    const int32_t left = spawn_count::load(rdram, obj);
    if (left <= 0) {
        return;
    }
    spawn_count::store(rdram, obj, left - 1);
    const uint32_t spawned = spawn_child(rdram, ctx, current(rdram), 116, 0x130009A4);
    object::vel_y::store(rdram, spawned, 30.0f);
    set_gpr(ctx, reg::a0, spawned);
    set_gpr(ctx, reg::a1, player_object(rdram));
    GVDA_CALL(func_8029F120);
}

// v0 = the next animation frame as a 16.16 fraction of the animation's length.
GVDA_FUNC(func_802A1CC4) {
    const uint32_t obj = current(rdram);
    const int32_t frame = object::animation_frame::load(rdram, obj);
    const int32_t last = lh(rdram, object::animation::load(rdram, obj) + 0x8);
    const int32_t next = (frame < 0 || frame == last - 1) ? 0 : frame + 1;
    set_gpr(ctx, reg::v0, div32(static_cast<int32_t>(static_cast<uint32_t>(next) << 16), last).lo);
}

// f0 = a random value of the range f12, centred on 0.
GVDA_FUNC(func_802A2F14) {
    const float range = get_f32(ctx, 12);
    set_f32(ctx, 0, centred(random_unit(rdram, ctx), range));
}

// Random jitter of the position on all three axes.
GVDA_FUNC(func_802A2FC0) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const float range = bits_to_f32(gpr(ctx, reg::a1));
    jitter(rdram, ctx, obj + 0xA0, range);
    jitter(rdram, ctx, obj + 0xA4, range);
    jitter(rdram, ctx, obj + 0xA8, range);
}

// Random jitter of the horizontal position.
GVDA_FUNC(func_802A308C) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const float range = bits_to_f32(gpr(ctx, reg::a1));
    jitter(rdram, ctx, obj + 0xA0, range);
    jitter(rdram, ctx, obj + 0xA8, range);
}

GVDA_FUNC(func_802A37AC) { shake_view(rdram, ctx); }

// Shakes the view, then plays sound a0.
GVDA_FUNC(func_802A37DC) {
    const uint32_t sound = gpr(ctx, reg::a0);
    shake_view(rdram, ctx);
    set_gpr(ctx, reg::a0, sound);
    GVDA_CALL(func_802CA144);
}

// Pushes the player out of a circle of radius f12 round the current object: the player's
// position gains (dx, dz) x (radius - d) / radius while the distance d is under the radius.
GVDA_FUNC(func_802A3818) {
    const float radius = get_f32(ctx, 12);
    const uint32_t other = player_object(rdram);
    const uint32_t obj = current(rdram);
    const float dx = object::pos_x::load(rdram, other) - object::pos_x::load(rdram, obj);
    const float dz = object::pos_z::load(rdram, other) - object::pos_z::load(rdram, obj);
    set_f32(ctx, 12, dz * dz + dx * dx);
    GVDA_CALL(func_80323A50);
    const float d = get_f32(ctx, 0);
    if (d < radius) {
        const float k = (radius - d) / radius;
        player::pos_x::store(rdram, player::address, player::pos_x::load(rdram, player::address) + dx * k);
        player::pos_z::store(rdram, player::address, player::pos_z::load(rdram, player::address) + dz * k);
    }
}

// Starts the byte sequence a0; v0 = its first byte.
GVDA_FUNC(func_802A3A4C) {
    const uint32_t sequence = gpr(ctx, reg::a0);
    const uint32_t obj = current(rdram);
    byte_sequence::store(rdram, obj, sequence);
    byte_sequence_index::store(rdram, obj, 0);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, sequence))));
}

// v0 = the next byte of the sequence, starting over at its 0xFF end.
GVDA_FUNC(func_802A3A88) {
    const uint32_t obj = current(rdram);
    const uint32_t sequence = byte_sequence::load(rdram, obj);
    const int32_t index = byte_sequence_index::load(rdram, obj);
    int8_t value = lb(rdram, sequence + static_cast<uint32_t>(index) + 1);
    if (static_cast<uint8_t>(value) == 0xFF) {
        byte_sequence_index::store(rdram, obj, 0);
        value = lb(rdram, sequence);
    } else {
        byte_sequence_index::store(rdram, obj, index + 1);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(value)));
}

GVDA_FUNC(func_802A3EF8) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_802A3E80);
}

// v0 = entry a0 of the s16 table.
GVDA_FUNC(func_802A3F24) {
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, s16_table + 2 * gpr(ctx, reg::a0)))));
}
