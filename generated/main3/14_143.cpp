// Object record helpers.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t halfword_table = 0x80330004; // s16 entries

using sequence = Field<uint32_t, 0x1AC>;
using sequence_index = Field<int32_t, 0x1B0>;

void copy_words(uint8_t* rdram, uint32_t to, uint32_t from, uint32_t count) {
    for (uint32_t i = 0; i < 4 * count; i += 4) {
        sw(rdram, to + i, lw(rdram, from + i));
    }
}

// Adds r x range - range x 0.5 to the word at `at`, one random value r.
void jitter(uint8_t* rdram, velkor_context* ctx, uint32_t at, float range) {
    const float r = random_unit(rdram, ctx);
    swc1(rdram, at, lwc1(rdram, at) + (r * range - range * 0.5f));
}

void shake_at_player(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, f32_to_bits(46.0f));
    GVDA_CALL(func_802AAE8C);
}

} // namespace

// The position of object a1 = the matrix a0 applied to its local offset.
GVDA_FUNC(func_8029DCD4) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a1);
    const float x = object::offset_x::load(rdram, o);
    const float y = object::offset_y::load(rdram, o);
    const float z = object::offset_z::load(rdram, o);
    for (uint32_t c = 0; c < 3; ++c) {
        const float v = lwc1(rdram, m + 4 * c) * x + lwc1(rdram, m + 16 + 4 * c) * y + lwc1(rdram, m + 32 + 4 * c) * z +
                        lwc1(rdram, m + 48 + 4 * c);
        swc1(rdram, object::pos_x::at(o) + 4 * c, v);
    }
}

// Forward speed: the limit f12 once reached, else raised by the step f14.
GVDA_FUNC(func_8029E398) {
    const float limit = get_f32(ctx, 12);
    const float step = get_f32(ctx, 14);
    const uint32_t o = current(rdram);
    const float speed = object::forward_speed::load(rdram, o);
    object::forward_speed::store(rdram, o, speed >= limit ? limit : speed + step);
}

// Both angle sets of object a0 = the s16 values (a1, a2, a3).
GVDA_FUNC(func_8029E96C) {
    const uint32_t o = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t angle = static_cast<int16_t>(gpr(ctx, reg::a1 + static_cast<int>(i)));
        sw(rdram, object::angle_x::at(o) + 4 * i, static_cast<uint32_t>(angle));
        sw(rdram, object::rotation_x::at(o) + 4 * i, static_cast<uint32_t>(angle));
    }
}

// Copies the scale of object a1 to object a0.
GVDA_FUNC(func_8029F3A8) {
    copy_words(rdram, object::scale_x::at(gpr(ctx, reg::a0)), object::scale_x::at(gpr(ctx, reg::a1)), 3);
}

// The scale of object a0 = (a1, a2, a3) as f32 bits.
GVDA_FUNC(func_8029F3D0) {
    const uint32_t o = gpr(ctx, reg::a0);
    sw(rdram, object::scale_x::at(o), gpr(ctx, reg::a1));
    sw(rdram, object::scale_y::at(o), gpr(ctx, reg::a2));
    sw(rdram, object::scale_z::at(o), gpr(ctx, reg::a3));
}

// Sets bit 0x0001 of the node flags of object a0 and clears its interaction word.
GVDA_FUNC(func_8029F600) {
    const uint32_t o = gpr(ctx, reg::a0);
    object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) | 1));
    object::overlap_off::store(rdram, o, 0);
}

// Steps the current animation frame back by one unless it is negative.
GVDA_FUNC(func_8029FE6C) {
    const uint32_t o = current(rdram);
    const int16_t frame = object::animation_frame::load(rdram, o);
    if (frame >= 0) {
        object::animation_frame::store(rdram, o, static_cast<int16_t>(frame - 1));
    }
}

// Takes object a0 out.
GVDA_FUNC(func_802A0568) { object::active::store(rdram, gpr(ctx, reg::a0), 0); }

// Clears the current object's interaction word.
GVDA_FUNC(func_802A05D4) { object::overlap_off::store(rdram, current(rdram), 0); }

// Clears the interaction word of object a0.
GVDA_FUNC(func_802A05F0) { object::overlap_off::store(rdram, gpr(ctx, reg::a0), 0); }

// v0 = the floor surface under the current object, whose height goes to +0xE8.
GVDA_FUNC(func_802A064C) {
    StackFrame frame(ctx, 0x20);
    const uint32_t surface = frame.slot(0x1C);
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, surface);
    GVDA_CALL(func_80381900);
    object::floor_height::store(rdram, current(rdram), get_f32(ctx, 0));
    set_gpr(ctx, reg::v0, lw(rdram, surface));
}

// v0 = 1 when the current object runs the behaviour at segmented address a0, else 0.
GVDA_FUNC(func_802A14FC) {
    GVDA_CALL(func_80277F50);
    const uint32_t script = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::v0, object::behaviour_script::load(rdram, current(rdram)) == script ? 1 : 0);
}

// One child of those still to spawn, thrown up and placed at the player's object.
GVDA_FUNC(func_802A1BDC) {
    const uint32_t o = current(rdram);
    const int32_t left = object::interaction_value_2::load(rdram, o);
    if (left <= 0) {
        return;
    }
    object::interaction_value_2::store(rdram, o, left - 1);
    const uint32_t child = spawn_child(rdram, ctx, current(rdram), 116, 0x130009A4);
    object::vel_y::store(rdram, child, 30.0f);
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, player_object(rdram));
    GVDA_CALL(func_8029F120);
}

// f0 = a random value in [0, 1) times the range f12.
GVDA_FUNC(func_802A2F14) {
    const float range = get_f32(ctx, 12);
    set_f32(ctx, 0, random_unit(rdram, ctx) * range);
}

// Random jitter of the range a1 (f32 bits) on x, y and z of object a0.
GVDA_FUNC(func_802A2FC0) {
    const uint32_t o = gpr(ctx, reg::a0);
    const float range = bits_to_f32(gpr(ctx, reg::a1));
    jitter(rdram, ctx, object::pos_x::at(o), range);
    jitter(rdram, ctx, object::pos_y::at(o), range);
    jitter(rdram, ctx, object::pos_z::at(o), range);
}

// The same on x and z only.
GVDA_FUNC(func_802A308C) {
    const uint32_t o = gpr(ctx, reg::a0);
    const float range = bits_to_f32(gpr(ctx, reg::a1));
    jitter(rdram, ctx, object::pos_x::at(o), range);
    jitter(rdram, ctx, object::pos_z::at(o), range);
}

// Shakes the view at the player's position by 46.0.
GVDA_FUNC(func_802A37AC) { shake_at_player(rdram, ctx); }

// The same, then the sound request a0 for the current object.
GVDA_FUNC(func_802A37DC) {
    const uint32_t sound = gpr(ctx, reg::a0);
    shake_at_player(rdram, ctx);
    set_gpr(ctx, reg::a0, sound);
    GVDA_CALL(func_802CA144);
}

// Starts the byte sequence a0; v0 its first byte.
GVDA_FUNC(func_802A3A4C) {
    const uint32_t seq = gpr(ctx, reg::a0);
    sequence::store(rdram, current(rdram), seq);
    sequence_index::store(rdram, current(rdram), 0);
    set_gpr(ctx, reg::v0, lbu(rdram, seq));
}

// v0 = the next byte of the sequence, which starts over at 0xFF.
GVDA_FUNC(func_802A3A88) {
    const uint32_t o = current(rdram);
    const uint32_t seq = sequence::load(rdram, o);
    const int32_t index = sequence_index::load(rdram, o);
    const uint8_t next = lbu(rdram, seq + static_cast<uint32_t>(index + 1));
    if (next == 0xFF) {
        sequence_index::store(rdram, o, 0);
        set_gpr(ctx, reg::v0, lbu(rdram, seq));
        return;
    }
    sequence_index::store(rdram, o, index + 1);
    set_gpr(ctx, reg::v0, next);
}

GVDA_FUNC(func_802A3EF8) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_802A3E80);
}

// v0 = entry a0 of the s16 table.
GVDA_FUNC(func_802A3F24) {
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, halfword_table + 2 * gpr(ctx, reg::a0)))));
}
