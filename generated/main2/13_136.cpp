// Object placement, search and motion routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

constexpr uint32_t list_stride = 0x68;
constexpr uint32_t list_12 = 12 * list_stride;
constexpr float search_start = 131072.0f; // 0x48000000
constexpr float fall_speed_limit = -70.0f;

using type_number = Field<int16_t, 0x40>;

uint32_t list_head(uint8_t* rdram, uint32_t offset) { return lw(rdram, global::object_list_heads) + offset; }

} // namespace

// Places the current object at offset (a1, a2, a3) from a0 in a0's yaw frame, with a0's yaw.
GVDA_FUNC(func_8029F6E0) {
    const uint32_t sp = gpr(ctx, reg::sp);
    const uint32_t reference = gpr(ctx, reg::a0);
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    sw(rdram, sp + 12, gpr(ctx, reg::a3));
    StackFrame frame(ctx, 16);
    const uint32_t obj = current(rdram);
    object::heading::store(rdram, obj, object::heading::load(rdram, reference));
    const uint32_t angle = static_cast<uint16_t>(object::heading_s16::load(rdram, reference));
    swc1(rdram, frame.slot(4), sine(rdram, angle));
    swc1(rdram, frame.slot(0), cosine(rdram, angle));
    const float dx = lwc1(rdram, sp + 4);
    const float dy = lwc1(rdram, sp + 8);
    const float dz = lwc1(rdram, sp + 12);
    const float s = lwc1(rdram, frame.slot(4));
    const float c = lwc1(rdram, frame.slot(0));
    const float x = dx * c + dz * s;
    const float z = dz * c - dx * s;
    object::pos_x::store(rdram, obj, x + object::pos_x::load(rdram, reference));
    object::pos_y::store(rdram, obj, dy + object::pos_y::load(rdram, reference));
    object::pos_z::store(rdram, obj, z + object::pos_z::load(rdram, reference));
}

// The nearest active object other than the current one running behaviour a0; its
// distance (131072.0 when none) goes to the f32 at a1; v0 the object or 0.
GVDA_FUNC(func_8029F9EC) {
    const uint32_t result = gpr(ctx, reg::a1);
    GVDA_CALL(func_80277F50);
    const uint32_t behaviour = gpr(ctx, reg::v0);
    uint32_t best = 0;
    float nearest = search_start;
    set_gpr(ctx, reg::a0, behaviour);
    GVDA_CALL(func_8029F914);
    const uint32_t head = list_head(rdram, list_stride * gpr(ctx, reg::v0));
    BoundedWalk walk(object::pool_count, "object list");
    for (uint32_t o = object::next::load(rdram, head); o != head && walk.next(); o = object::next::load(rdram, o)) {
        if (object::behaviour_script::load(rdram, o) != behaviour || object::active::load(rdram, o) == 0 ||
            o == current(rdram)) {
            continue;
        }
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, o);
        GVDA_CALL(func_8029E2F8);
        const float distance = get_f32(ctx, 0);
        if (distance < nearest) {
            nearest = distance;
            best = o;
        }
    }
    swc1(rdram, result, nearest);
    set_gpr(ctx, reg::v0, best);
}

// v0 the first object of list 12, or 0 when it is empty.
GVDA_FUNC(func_8029FB1C) {
    const uint32_t head = list_head(rdram, list_12);
    const uint32_t first = object::next::load(rdram, head);
    set_gpr(ctx, reg::v0, first == head ? 0 : first);
}

// v0 the number of objects in list 12.
GVDA_FUNC(func_8029FB68) {
    const uint32_t head = list_head(rdram, list_12);
    int32_t count = 0;
    BoundedWalk walk(object::pool_count, "object list");
    for (uint32_t o = object::next::load(rdram, head); o != head && walk.next(); o = object::next::load(rdram, o)) {
        ++count;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(count));
}

// v0 1 when the current object's type number is in the s16 list a0 ended by -1.
GVDA_FUNC(func_802A00AC) {
    const int16_t type = type_number::load(rdram, current(rdram));
    uint32_t found = 0;
    for (uint32_t at = gpr(ctx, reg::a0); lh(rdram, at) != -1; at += 2) {
        if (lh(rdram, at) == type) {
            found = 1;
            break;
        }
    }
    set_gpr(ctx, reg::v0, found);
}

// Sets the bits a0 in the player's flag word.
GVDA_FUNC(func_802A04F0) {
    player::state_flags::store(rdram, player::address,
                               player::state_flags::load(rdram, player::address) | gpr(ctx, reg::a0));
}

// Limits the current object's fall speed to 70 and moves it by its vertical speed.
GVDA_FUNC(func_802A12A4) {
    const uint32_t obj = current(rdram);
    if (object::vel_y::load(rdram, obj) < fall_speed_limit) {
        object::vel_y::store(rdram, obj, fall_speed_limit);
    }
    object::pos_y::store(rdram, obj, object::vel_y::load(rdram, obj) + object::pos_y::load(rdram, obj));
}

// The current object's horizontal velocity from its forward speed and yaw.
GVDA_FUNC(func_802A1308) {
    const uint32_t obj = current(rdram);
    const uint32_t angle = static_cast<uint16_t>(object::heading_s16::load(rdram, obj));
    object::vel_x::store(rdram, obj, object::forward_speed::load(rdram, obj) * sine(rdram, angle));
    object::vel_z::store(rdram, obj, object::forward_speed::load(rdram, obj) * cosine(rdram, angle));
}

// Dead zone of a - b (f12, f14) of half-width t (a2) giving -v or v (a3) outside it; f0.
GVDA_FUNC(func_802A1370) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    sw(rdram, sp + 12, gpr(ctx, reg::a3));
    StackFrame frame(ctx, 8);
    swc1(rdram, frame.slot(4), get_f32(ctx, 12) - get_f32(ctx, 14));
    const float d = lwc1(rdram, frame.slot(4));
    const float t = lwc1(rdram, sp + 8);
    const float v = lwc1(rdram, sp + 12);
    float result;
    if (d > 0.0f) {
        result = t > d ? 0.0f : bits_to_f32(f32_to_bits(v) ^ 0x80000000u);
    } else {
        result = d > -t ? 0.0f : v;
    }
    set_f32(ctx, 0, result);
}

// v0 1 when a1 is one of the first n words at a0+0x78 (n the s16 at a0+0x76).
GVDA_FUNC(func_802A1424) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t word = gpr(ctx, reg::a1);
    uint32_t found = 0;
    for (int32_t i = 0; i < object::contact_count::load(rdram, obj); ++i) {
        if (lw(rdram, object::contacts::at(obj) + 4 * static_cast<uint32_t>(i)) == word) {
            found = 1;
            break;
        }
    }
    set_gpr(ctx, reg::v0, found);
}
