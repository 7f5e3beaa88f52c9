// Model vertices, faces and model-wide transforms.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <array>

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

constexpr uint32_t angles = g::model_rotation_angles; // 0x801BADF0, f32 x 3
constexpr uint32_t factors = 0x801BAE48;
constexpr uint32_t offsets = 0x801BAE58;
constexpr uint32_t largest = 0x801A87F8; // f64
constexpr uint32_t centre = 0x801BAEC0;
constexpr uint32_t grid_columns = 32; // the columns the grid builder's table holds

void set_position(uint8_t* rdram, velkor_context* ctx, Vec3 p) { call_xyz(rdram, ctx, fn::func_80187794, p.x, p.y, p.z); }

// The pair (u, v) at `u` and `v` turned by `angle`.
void turn(uint8_t* rdram, velkor_context* ctx, float angle, uint32_t u, uint32_t v) {
    set_f32(ctx, 12, angle);
    set_gpr(ctx, reg::a1, u);
    set_gpr(ctx, reg::a2, v);
    GVDA_CALL(func_801949C0);
}

uint32_t new_face(uint8_t* rdram, velkor_context* ctx) { return call_with(rdram, ctx, fn::func_8017C300, {0x80}); }

} // namespace

// v0 = a new vertex at (f12, f14, a2).
GVDA_FUNC(func_8019764C) {
    const uint32_t x = get_fpr_bits(ctx, 12), y = get_fpr_bits(ctx, 14), z = gpr(ctx, reg::a2);
    const uint32_t v = call_with(rdram, ctx, fn::func_8017C300, {0x100});
    for (const uint32_t at : {0x14u, 0x20u}) {
        sw(rdram, v + at, x);
        sw(rdram, v + at + 4, y);
        sw(rdram, v + at + 8, z);
    }
    store_vec3(rdram, v + 0x2C, {0.0f, 1.0f, 0.0f});
    sh(rdram, v + 0x38, 0xD1D4);
    swc1(rdram, v + 0x3C, 1.0f);
    swc1(rdram, v + 0x40, 1.0f);
    swc1(rdram, v + 0x44, 0.0f);
    set_gpr(ctx, reg::v0, v);
}

// v0 = a new face of colour (f12, f14, a2).
GVDA_FUNC(func_80197764) {
    const uint32_t r = get_fpr_bits(ctx, 12), gr = get_fpr_bits(ctx, 14), b = gpr(ctx, reg::a2);
    trace_push(rdram, ctx, 0x801B8A90);
    const uint32_t f = new_face(rdram, ctx);
    sw(rdram, f + 0x14, r);
    sw(rdram, f + 0x18, gr);
    sw(rdram, f + 0x1C, b);
    sw(rdram, f + 0x30, 0);
    sw(rdram, f + 0x44, 0xFFFFFFFF);
    sw(rdram, f + 0x48, 0);
    trace_pop(rdram, ctx);
    set_gpr(ctx, reg::v0, f);
}

// v0 = a new face of material a0.
GVDA_FUNC(func_80197810) {
    const uint32_t material = gpr(ctx, reg::a0);
    const uint32_t f = new_face(rdram, ctx);
    sw(rdram, f + 0x30, 0);
    sw(rdram, f + 0x44, lw(rdram, material + 0x1C));
    sw(rdram, f + 0x48, material);
    set_gpr(ctx, reg::v0, f);
}

// Face a0 of the four vertices a1, a2, a3 and the stack word, with its normal.
GVDA_FUNC(func_8019787C) {
    const uint32_t f = gpr(ctx, reg::a0);
    const uint32_t v[] = {gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3), stack_arg(rdram, ctx, 0)};
    for (uint32_t i = 0; i < 4; ++i) {
        sw(rdram, f + 0x34 + 4 * i, v[i]);
    }
    sw(rdram, f + 0x30, 4);
    call_with(rdram, ctx, fn::func_80197400, {f});
}

// Face a0 of the three vertices a1, a2, a3, with its normal.
GVDA_FUNC(func_80197904) {
    const uint32_t f = gpr(ctx, reg::a0);
    const uint32_t v[] = {gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3)};
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, f + 0x34 + 4 * i, v[i]);
    }
    sw(rdram, f + 0x30, 3);
    call_with(rdram, ctx, fn::func_80197400, {f});
}

// The unit normal of face a0 from its first three vertices.
GVDA_FUNC(func_80197400) {
    const uint32_t f = gpr(ctx, reg::a0);
    trace_push(rdram, ctx, 0x801B8A80);
    if (lw_s(rdram, f + 0x30) > 2) {
        const Vec3 p = load_vec3(rdram, lw(rdram, f + 0x34) + 0x20);
        const Vec3 q = load_vec3(rdram, lw(rdram, f + 0x38) + 0x20);
        const Vec3 r = load_vec3(rdram, lw(rdram, f + 0x3C) + 0x20);
        const float nx = 1000.0f * ((q.y - p.y) * (r.z - q.z) - (q.z - p.z) * (r.y - q.y));
        const float ny = 1000.0f * ((r.x - q.x) * (q.z - p.z) - (r.z - q.z) * (q.x - p.x));
        const float nz = 1000.0f * ((r.y - q.y) * (q.x - p.x) - (r.x - q.x) * (q.y - p.y));
        store_vec3(rdram, f + 0x24, {nx, ny, nz});
        call_with(rdram, ctx, fn::func_80194D34, {f + 0x24});
    }
    trace_pop(rdram, ctx);
}

// Stores the model rotation angles (f12, f14, a2).
GVDA_FUNC(func_80198294) {
    sw(rdram, angles, get_fpr_bits(ctx, 12));
    sw(rdram, angles + 4, get_fpr_bits(ctx, 14));
    sw(rdram, angles + 8, gpr(ctx, reg::a2));
}

// Turns vertex a0's position by the stored angles: (y, z), then (x, z), then (x, y).
GVDA_FUNC(func_801981BC) {
    const uint32_t p = gpr(ctx, reg::a0) + 0x20;
    turn(rdram, ctx, lwc1(rdram, angles), p + 4, p + 8);
    turn(rdram, ctx, lwc1(rdram, angles + 4), p, p + 8);
    turn(rdram, ctx, lwc1(rdram, angles + 8), p, p + 4);
}

// Turns every vertex of model a0 by the stored angles.
GVDA_FUNC(func_801982C4) { walk(rdram, ctx, 0x100, 0x801981BC, lw(rdram, gpr(ctx, reg::a0) + 0x20)); }

// Scales every object of model a0's vertex group by (a1, a2, a3).
GVDA_FUNC(func_8019848C) {
    const uint32_t model = gpr(ctx, reg::a0);
    sw(rdram, factors, gpr(ctx, reg::a1));
    sw(rdram, factors + 4, gpr(ctx, reg::a2));
    sw(rdram, factors + 8, gpr(ctx, reg::a3));
    const uint32_t group = lw(rdram, model + 0x20);
    if (group != 0) {
        walk(rdram, ctx, 0xFFFFFF, 0x80198330, group);
    }
}

// Scales object a0's position by the stored factors; groups are passed over.
GVDA_FUNC(func_80198330) {
    const uint32_t o = gpr(ctx, reg::a0);
    if (kind_of(rdram, o) == 1) {
        return;
    }
    StackFrame frame(ctx, 0x28);
    const uint32_t p = frame.slot(0x18);
    call_with(rdram, ctx, fn::func_80186C84, {o});
    call_with(rdram, ctx, fn::func_80187C80, {p});
    const Vec3 v = load_vec3(rdram, p), k = load_vec3(rdram, factors);
    const Vec3 s{v.x * k.x, v.y * k.y, v.z * k.z};
    set_position(rdram, ctx, s);
    call_xyz(rdram, ctx, fn::func_80186E74, s.x, s.y, s.z);
}

// Translates every object of model a0's vertex group by (a1, a2, a3).
GVDA_FUNC(func_80198514) {
    const uint32_t model = gpr(ctx, reg::a0);
    sw(rdram, offsets, gpr(ctx, reg::a1));
    sw(rdram, offsets + 4, gpr(ctx, reg::a2));
    sw(rdram, offsets + 8, gpr(ctx, reg::a3));
    walk(rdram, ctx, 0xFFFFFF, 0x801983F8, lw(rdram, model + 0x20));
}

// Translates object a0's position by the stored offsets.
GVDA_FUNC(func_801983F8) {
    const uint32_t o = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const uint32_t p = frame.slot(0x18);
    call_with(rdram, ctx, fn::func_80186C84, {o});
    call_with(rdram, ctx, fn::func_80187C80, {p});
    const Vec3 v = load_vec3(rdram, p), d = load_vec3(rdram, offsets);
    set_position(rdram, ctx, {v.x + d.x, v.y + d.y, v.z + d.z});
}

// Fits model a0 into the unit sphere around its bounding-box centre.
GVDA_FUNC(func_80198728) {
    const uint32_t model = gpr(ctx, reg::a0);
    sdc1(rdram, largest, 0.0);
    GVDA_CALL(func_8017BDF0);
    walk(rdram, ctx, 0x100, 0x80198584, lw(rdram, model + 0x20));
    StackFrame frame(ctx, 0x30);
    const uint32_t box = frame.slot(0x18);
    call_with(rdram, ctx, fn::func_8017BFA0, {box});
    for (uint32_t i = 0; i < 12; i += 4) {
        const float sum = lwc1(rdram, box + i) + lwc1(rdram, box + 12 + i);
        swc1(rdram, centre + i, static_cast<float>(static_cast<double>(sum) / 2.0));
    }
    call_with(rdram, ctx, fn::func_801970CC, {0x801B8AF8, centre});
    walk(rdram, ctx, 0x100, 0x80198664, lw(rdram, model + 0x20));
}

// Extends the box by vertex a0 and keeps its distance from the origin when the largest.
GVDA_FUNC(func_80198584) {
    const uint32_t v = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8017BE60, {v});
    const Vec3 p = load_vec3(rdram, v + 0x20);
    const float d = p.x * p.x + p.y * p.y + p.z * p.z;
    if (d != 0.0f) {
        set_f64(ctx, 12, static_cast<double>(d));
        GVDA_CALL(func_8019B49C);
        const double r = get_f64(ctx, 0);
        if (r > ldc1(rdram, largest)) {
            sdc1(rdram, largest, r);
        }
    }
}

// Vertex a0's position = (position - centre) / the largest distance.
GVDA_FUNC(func_80198664) {
    const uint32_t v = gpr(ctx, reg::a0);
    const double l = ldc1(rdram, largest);
    for (uint32_t i = 0; i < 12; i += 4) {
        const float off = lwc1(rdram, v + 0x20 + i) - lwc1(rdram, centre + i);
        swc1(rdram, v + 0x20 + i, static_cast<float>(static_cast<double>(off) / l));
    }
}

// v0 = a group of the faces from object a1 (to a2) ordered by the materials of group a0.
GVDA_FUNC(func_801990D0) {
    const uint32_t materials = gpr(ctx, reg::a0), from = gpr(ctx, reg::a1), stop = gpr(ctx, reg::a2);
    const uint32_t out = call_with(rdram, ctx, fn::func_8017DA04, {0});
    for_each_member(rdram, materials, [&](uint32_t material) {
        uint32_t o = from;
        BoundedWalk walk(object_bound, "object chain");
        while (o != 0 && o != stop && walk.next()) {
            if (kind_of(rdram, o) == 0x80 && lw(rdram, o + 0x48) == material) {
                call_with(rdram, ctx, fn::func_8017DC14, {out, o});
            }
            o = records::menu_object::newer_object::load(rdram, o);
        }
    });
    set_gpr(ctx, reg::v0, out);
}

// Builds a grid mesh of kind a0 coloured by the entries a1 and a2, a3 apart, with
// [sp+16] rows and [sp+20] columns.
GVDA_FUNC(func_801998E8) {
    const uint32_t kind = gpr(ctx, reg::a0), first_colour = gpr(ctx, reg::a1), second_colour = gpr(ctx, reg::a2);
    const float spacing = bits_to_f32(gpr(ctx, reg::a3));
    const int32_t rows = static_cast<int32_t>(stack_arg(rdram, ctx, 0));
    int32_t columns = static_cast<int32_t>(stack_arg(rdram, ctx, 1));
    if (columns > static_cast<int32_t>(grid_columns)) {
        columns = static_cast<int32_t>(grid_columns);
    }
    const uint32_t entries[2] = {call_with(rdram, ctx, fn::func_80178ED8, {first_colour}),
                                 call_with(rdram, ctx, fn::func_80178ED8, {second_colour})};
    uint32_t materials[2];
    for (uint32_t i = 0; i < 2; ++i) {
        materials[i] = call_with(rdram, ctx, fn::func_8017D22C, {0, 0, i + 1});
        call_with(rdram, ctx, fn::func_80186C84, {materials[i]});
        const Vec3 c = load_vec3(rdram, entries[i]);
        call_xyz(rdram, ctx, fn::func_8018AD00, c.x, c.y, c.z);
        sw(rdram, materials[i] + 0x28, 64);
    }
    const uint32_t pair = call_with(rdram, ctx, fn::func_8017DA04, {2, materials[0], materials[1]});
    const uint32_t model = call_with(rdram, ctx, fn::func_8019797C, {0, 0x801B8CEC});
    sw(rdram, model + 0x34, 0);
    sw(rdram, model + 0x38, 0);
    StackFrame frame(ctx, 0x18 + 2 * 4 * grid_columns + 8);
    const uint32_t previous_row = frame.slot(0x18), current_row = frame.slot(0x18 + 4 * grid_columns);
    uint32_t first_point = 0, first_face = 0, turn_of = 0;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const float x = spacing * static_cast<float>(c), z = spacing * static_cast<float>(r);
            uint32_t point;
            if (kind == 8) {
                point = call_with_stack(rdram, ctx, fn::func_80182630, {0, 0, f32_to_bits(x), 0}, {f32_to_bits(z)});
            } else {
                set_f32(ctx, 12, x);
                set_f32(ctx, 14, 0.0f);
                set_gpr(ctx, reg::a2, f32_to_bits(z));
                GVDA_CALL(func_8019764C);
                point = gpr(ctx, reg::v0);
            }
            if (first_point == 0) {
                first_point = point;
            }
            sw(rdram, model + 0x38, lw(rdram, model + 0x38) + 1);
            sw(rdram, current_row + 4 * static_cast<uint32_t>(c), point);
            if (r == 0 || c == 0) {
                continue;
            }
            const uint32_t a = lw(rdram, previous_row + 4 * static_cast<uint32_t>(c - 1));
            const uint32_t b = lw(rdram, previous_row + 4 * static_cast<uint32_t>(c));
            const uint32_t d = lw(rdram, current_row + 4 * static_cast<uint32_t>(c - 1));
            for (const auto& corners : {std::array<uint32_t, 3>{a, d, point}, std::array<uint32_t, 3>{a, point, b}}) {
                const uint32_t f = call_with(rdram, ctx, fn::func_80197810, {materials[turn_of]});
                turn_of ^= 1;
                call_with(rdram, ctx, fn::func_80197904, {f, corners[0], corners[1], corners[2]});
                if (first_face == 0) {
                    first_face = f;
                }
                sw(rdram, model + 0x34, lw(rdram, model + 0x34) + 1);
            }
        }
        copy_words(rdram, current_row, previous_row, grid_columns);
    }
    sw(rdram, model + 0x20, call_with(rdram, ctx, fn::func_8017D76C, {kind == 8 ? 0x8u : 0x100u, first_point, 0}));
    sw(rdram, model + 0x1C, call_with(rdram, ctx, fn::func_8017D76C, {0x80, first_face, 0}));
    call_with(rdram, ctx, fn::func_801990D0, {pair, first_face, 0});
}

// Resets the model chain and makes a new top group.
GVDA_FUNC(func_801973C0) {
    sw(rdram, g::model_chain_head_model_801bade4, 0);
    sw(rdram, g::model_chain_head_model, 0);
    sw(rdram, g::current_top_group, call_with(rdram, ctx, fn::func_8017DA04, {0}));
}
