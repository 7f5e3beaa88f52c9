// Kind constructors, plane bounds and box tests.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

constexpr uint32_t plane_counter = 0x801B9FF0;
constexpr uint32_t kind_200_counter = 0x801B9FF4;
constexpr uint32_t view_counter = 0x801B9FF8;
constexpr uint32_t kind_200_newest = 0x801B9FDC;
constexpr uint32_t accumulator = 0x801B9F30;   // f32 min x, y, z, max x, y, z
constexpr uint32_t accumulator_start = 0x801B5CBC;
constexpr uint32_t overlap_offset = 0x801B9F98; // f32 x, y, z
constexpr uint32_t views = global::data_801ba020;

uint32_t create(uint8_t* rdram, velkor_context* ctx, uint32_t kind) { return call_with(rdram, ctx, fn::func_8017C300, {kind}); }

uint32_t next_count(uint8_t* rdram, uint32_t counter) {
    const uint32_t value = lw(rdram, counter) + 1;
    sw(rdram, counter, value);
    return value;
}

// The position of `object` (made current) into the three floats at `at`.
void position_of(uint8_t* rdram, velkor_context* ctx, uint32_t object, uint32_t at) {
    call_with(rdram, ctx, fn::func_80186C84, {object});
    call_with(rdram, ctx, fn::func_80188B7C, {at});
}

bool inside_x_z(float x, float z, float min_x, float max_x, float min_z, float max_z) {
    return min_x <= x && x <= max_x && min_z <= z && z <= max_z;
}

} // namespace

// Kind 0x100000: the six words at a1, then a2 and a0.
GVDA_FUNC(func_8017C810) {
    const uint32_t a0 = gpr(ctx, reg::a0), words = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2);
    const uint32_t object = create(rdram, ctx, 0x100000);
    for (uint32_t i = 0; i < 24; i += 4) {
        sw(rdram, object + 0x14 + i, lw(rdram, words + i));
    }
    sw(rdram, object + 0x2C, a2);
    sw(rdram, object + 0x30, a0);
}

// Kind 0x200000: a0 and a1.
GVDA_FUNC(func_8017C8E0) {
    const uint32_t a0 = gpr(ctx, reg::a0), a1 = gpr(ctx, reg::a1);
    const uint32_t object = create(rdram, ctx, 0x200000);
    sw(rdram, object + 0x30, a0);
    sw(rdram, object + 0x34, a1);
    set_gpr(ctx, reg::v0, object);
}

// Kind 0x20000: a0, a3, a2, a1 at +0x14 to +0x20.
GVDA_FUNC(func_8017CAC4) {
    const uint32_t a0 = gpr(ctx, reg::a0), a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    const uint32_t object = create(rdram, ctx, 0x20000);
    sw(rdram, object + 0x14, a0);
    sw(rdram, object + 0x18, a3);
    sw(rdram, object + 0x1C, a2);
    sw(rdram, object + 0x20, a1);
    set_gpr(ctx, reg::v0, object);
}

// Kind 0x40, the plane of polygon a1, with its bounds fitted.
GVDA_FUNC(func_8017CF7C) {
    const uint32_t a0 = gpr(ctx, reg::a0), polygon = gpr(ctx, reg::a1);
    const uint32_t object = create(rdram, ctx, 0x40);
    menu_plane::plane_serial::store(rdram, object, static_cast<int32_t>(next_count(rdram, plane_counter)));
    menu_plane::first_constructor_argument::store(rdram, object, a0);
    menu_plane::polygon_record::store(rdram, object, polygon);
    call_with(rdram, ctx, fn::func_8017CB4C, {object});
    set_gpr(ctx, reg::v0, object);
}

// Fits the plane a0: constant, projection axes and a box around its polygon.
GVDA_FUNC(func_8017CB4C) {
    const uint32_t plane = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8018D560, {0x801B5A70});
    const uint32_t polygon = menu_plane::polygon_record::load(rdram, plane);
    call_with(rdram, ctx, fn::func_80197400, {polygon});
    const uint32_t vertices = polygon + 0x34;
    call_with(rdram, ctx, fn::func_80194EF8, {lw(rdram, vertices) + 0x20, polygon + 0x24});
    menu_plane::plane_constant::store(rdram, plane, get_f32(ctx, 0));

    float largest = 0.0f;
    int axis = 0;
    for (int c = 0; c < 3; ++c) {
        const float v = lwc1(rdram, polygon + 0x24 + 4 * static_cast<uint32_t>(c));
        const float magnitude = v < 0.0f ? -v : v;
        if (magnitude > largest) {
            largest = magnitude;
            axis = c;
        }
    }
    static constexpr int32_t axes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    menu_plane::first_projection_axis::store(rdram, plane, axes[axis][0]);
    menu_plane::second_projection_axis::store(rdram, plane, axes[axis][1]);

    GVDA_CALL(func_8017BDF0);
    const int32_t count = lw_s(rdram, polygon + 0x30);
    for (int32_t i = 0; i < count; ++i) {
        call_with(rdram, ctx, fn::func_8017BE60, {lw(rdram, vertices + 4 * static_cast<uint32_t>(i))});
    }
    call_with(rdram, ctx, fn::func_8017BFA0, {menu_plane::box_minimum_x::at(plane)});

    using namespace menu_plane;
    if (box_maximum_x::load(rdram, plane) - box_minimum_x::load(rdram, plane) < 100.0f) {
        box_maximum_x::store(rdram, plane, box_maximum_x::load(rdram, plane) + 50.0f);
        box_minimum_x::store(rdram, plane, box_minimum_x::load(rdram, plane) - 50.0f);
    }
    box_maximum_y::store(rdram, plane, box_maximum_y::load(rdram, plane) + 200.0f);
    box_minimum_y::store(rdram, plane, box_minimum_y::load(rdram, plane) - 200.0f);
    if (box_maximum_z::load(rdram, plane) - box_minimum_z::load(rdram, plane) < 100.0f) {
        box_maximum_z::store(rdram, plane, box_maximum_z::load(rdram, plane) + 50.0f);
        box_minimum_z::store(rdram, plane, box_minimum_z::load(rdram, plane) - 50.0f);
    }
    GVDA_CALL(func_8018D5F0);
}

// Resets the box accumulator from its six start values.
GVDA_FUNC(func_8017BDF0) {
    for (uint32_t i = 0; i < 24; i += 4) {
        sw(rdram, accumulator + i, lw(rdram, accumulator_start + i));
    }
}

// Extends the box accumulator by the position of object a0.
GVDA_FUNC(func_8017BE60) {
    StackFrame frame(ctx, 40);
    const uint32_t position = frame.slot(24);
    position_of(rdram, ctx, gpr(ctx, reg::a0), position);
    for (uint32_t c = 0; c < 12; c += 4) {
        const float v = lwc1(rdram, position + c);
        if (v < lwc1(rdram, accumulator + c)) {
            swc1(rdram, accumulator + c, v);
        }
        if (v > lwc1(rdram, accumulator + 12 + c)) {
            swc1(rdram, accumulator + 12 + c, v);
        }
    }
}

// Copies the box accumulator to the six floats at a0.
GVDA_FUNC(func_8017BFA0) {
    const uint32_t out = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 24; i += 4) {
        sw(rdram, out + i, lw(rdram, accumulator + i));
    }
}

// Kind 0x200 with the flags a0 (| 0x10) and a1, on the kind-0x200 chain.
GVDA_FUNC(func_8017D010) {
    const uint32_t flags = gpr(ctx, reg::a0), a1 = gpr(ctx, reg::a1);
    const uint32_t object = create(rdram, ctx, 0x200);
    sw(rdram, object + 0x28, next_count(rdram, kind_200_counter));
    const uint32_t older = lw(rdram, kind_200_newest);
    if (older != 0) {
        sw(rdram, older + 0x20, object);
    }
    sw(rdram, object + 0x24, older);
    sw(rdram, kind_200_newest, object);
    sw(rdram, object + 0x2C, flags | 0x10);
    sw(rdram, object + 0x30, a1);
    call_with(rdram, ctx, fn::func_801963C0, {object + 0x64});
    call_with(rdram, ctx, fn::func_801963C0, {object + 0xA8});
    swc1(rdram, object + 0x134, 4.0f);
    swc1(rdram, object + 0x138, 4.0f);
    swc1(rdram, object + 0x13C, 4.0f);
    sw(rdram, object + 0x170, 0xFFFFFFFF);
    sw(rdram, object + 0x174, 0);
    swc1(rdram, object + 0x178, 0.0f);
    swc1(rdram, object + 0x17C, 0.25f);
    swc1(rdram, object + 0x180, 1.0f);
    sw(rdram, object + 0x184, lw(rdram, 0x801B5DD4));
    swc1(rdram, object + 0x188, 1.0f);
    set_gpr(ctx, reg::v0, object);
}

// Kind 0x800 named a1 (or the default text) with a2.
GVDA_FUNC(func_8017D22C) {
    const uint32_t name = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2);
    const uint32_t object = create(rdram, ctx, 0x800);
    call_with(rdram, ctx, fn::func_8018DDD8, {object + 0x20, name != 0 ? name : global::default_text});
    sw(rdram, object + 0x1C, a2);
    sw(rdram, object + 0x5C, 0);
    sw(rdram, object + 0x28, 16);
    set_gpr(ctx, reg::v0, object);
}

// Kind 0x4000, a view: a0 name, a1 flags, a2, a3 x, stack words y, width, height and group.
GVDA_FUNC(func_8017D3E8) {
    const uint32_t name = gpr(ctx, reg::a0), flags = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2);
    const int32_t x = gpr_s(ctx, reg::a3);
    const int32_t y = static_cast<int32_t>(stack_arg(rdram, ctx, 0));
    const int32_t width = static_cast<int32_t>(stack_arg(rdram, ctx, 1));
    const int32_t height = static_cast<int32_t>(stack_arg(rdram, ctx, 2));
    const uint32_t group = stack_arg(rdram, ctx, 3);
    const uint32_t view = create(rdram, ctx, 0x4000);
    if (lw(rdram, views) == 0) {
        sw(rdram, views, call_with(rdram, ctx, fn::func_8017DA04, {0}));
    }
    call_with(rdram, ctx, fn::func_8017DC14, {lw(rdram, views), view});
    const uint32_t serial = lw(rdram, view_counter);
    sw(rdram, view_counter, serial + 1);
    sw(rdram, view + 0x20, serial);
    sw(rdram, view + 0x28, group);
    sw(rdram, view + 0x2C, 0);
    menu_view::flags::store(rdram, view, flags | 0x200800);
    sw(rdram, view + 0x38, a2);
    menu_view::x::store(rdram, view, static_cast<float>(x));
    menu_view::y::store(rdram, view, static_cast<float>(y));
    menu_view::width::store(rdram, view, static_cast<float>(width));
    menu_view::height::store(rdram, view, static_cast<float>(height));
    swc1(rdram, view + 0x48, 1.0f);
    swc1(rdram, view + 0x4C, 1.0f);
    swc1(rdram, view + 0x60, 30.0f);
    sw(rdram, view + 0x64, lw(rdram, 0x801B5DD8));
    swc1(rdram, view + 0x68, 45.0f);
    sw(rdram, view + 0x6C, name);
    swc1(rdram, view + 0x78, 0.0f);
    swc1(rdram, view + 0x7C, static_cast<float>(static_cast<double>(static_cast<int32_t>(serial)) * ldc1(rdram, 0x801B5DE0)));
    sw(rdram, view + 0x80, lw(rdram, 0x801B5DE8));
    swc1(rdram, view + 0x84, 1.0f);
    swc1(rdram, view + 0x98, 0.0f);
    swc1(rdram, view + 0x9C, 0.0f);
    if (group != 0) {
        call_with(rdram, ctx, fn::func_80181634, {group});
    }
    if (name != 0) {
        // The buffers routine has no result: +0x1C keeps its creation value.
        StackFrame frame(ctx, 32);
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(width));
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(height));
        call_with(rdram, ctx, fn::func_801A3F9C, {name, view, static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    }
    set_gpr(ctx, reg::v0, view);
}

// Kind 0x10000 with unit scales.
GVDA_FUNC(func_8017D67C) {
    const uint32_t object = create(rdram, ctx, 0x10000);
    swc1(rdram, object + 0x24, 1.0f);
    swc1(rdram, object + 0x28, 1.0f);
    sw(rdram, object + 0x48, 0);
    sw(rdram, object + 0x4C, 0);
    set_gpr(ctx, reg::v0, object);
}

// Kind 0x1000 with a1, a2, a3.
GVDA_FUNC(func_8017D6F4) {
    const uint32_t a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    const uint32_t object = create(rdram, ctx, 0x1000);
    sw(rdram, object + 0x1C, a1);
    sw(rdram, object + 0x3C, a2);
    sw(rdram, object + 0x38, a3);
    set_gpr(ctx, reg::v0, object);
}

// v0 = 1 when the point a0 lies in the box of plane a1 in x and z.
GVDA_FUNC(func_8017EBD4) {
    const uint32_t point = gpr(ctx, reg::a0), plane = gpr(ctx, reg::a1);
    using namespace menu_plane;
    set_gpr(ctx, reg::v0,
            inside_x_z(lwc1(rdram, point), lwc1(rdram, point + 8), box_minimum_x::load(rdram, plane),
                       box_maximum_x::load(rdram, plane), box_minimum_z::load(rdram, plane),
                       box_maximum_z::load(rdram, plane))
                ? 1
                : 0);
}

// v0 = 1 when the boxes of objects a0 and a1 overlap in x and z.
GVDA_FUNC(func_8017EC64) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 104);
    const uint32_t position_a = frame.slot(24), box_a = frame.slot(36), position_b = frame.slot(60),
                   box_b = frame.slot(72);
    position_of(rdram, ctx, a, position_a);
    call_with(rdram, ctx, fn::func_8018AEDC, {box_a});
    position_of(rdram, ctx, b, position_b);
    call_with(rdram, ctx, fn::func_8018AEDC, {box_b});
    float sum[6];
    for (uint32_t i = 0; i < 6; ++i) {
        sum[i] = lwc1(rdram, box_b + 4 * i) + lwc1(rdram, box_a + 4 * i);
    }
    float d[3];
    for (uint32_t i = 0; i < 3; ++i) {
        d[i] = lwc1(rdram, position_b + 4 * i) - lwc1(rdram, position_a + 4 * i);
        swc1(rdram, overlap_offset + 4 * i, d[i]);
    }
    set_gpr(ctx, reg::v0, inside_x_z(d[0], d[2], sum[0], sum[3], sum[2], sum[5]) ? 1 : 0);
}

// v0 = 1 when the position of object a0 lies in the box a1 in x and z.
GVDA_FUNC(func_8017EE40) {
    const uint32_t object = gpr(ctx, reg::a0), box = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 40);
    const uint32_t position = frame.slot(24);
    position_of(rdram, ctx, object, position);
    set_gpr(ctx, reg::v0,
            inside_x_z(lwc1(rdram, position), lwc1(rdram, position + 8), lwc1(rdram, box), lwc1(rdram, box + 12),
                       lwc1(rdram, box + 8), lwc1(rdram, box + 20))
                ? 1
                : 0);
}

// v0 = 1 when the point a0 lies in the box a1 in x and z.
GVDA_FUNC(func_8017EF0C) {
    const uint32_t point = gpr(ctx, reg::a0), box = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::v0,
            inside_x_z(lwc1(rdram, point), lwc1(rdram, point + 8), lwc1(rdram, box), lwc1(rdram, box + 12),
                       lwc1(rdram, box + 8), lwc1(rdram, box + 20))
                ? 1
                : 0);
}
