// Body impulses and transform propagation down the object hierarchy.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;

namespace {

constexpr uint32_t accumulated_rotation = 0x801B9F58;
constexpr uint32_t point_matrix = 0x801B9FD8;
constexpr int32_t depth_bound = 256; // objects inside objects

// Depth of the running hierarchy passes; a cycle ends at the bound.
thread_local int32_t hierarchy_depth = 0;

uint32_t matrix_of(uint8_t* rdram, velkor_context* ctx, fn::Id accessor) { return call_with(rdram, ctx, accessor, {}); }

// The hierarchy pass shared by func_8017F194 (`both` matrices) and func_8017F350; the
// result is the number of objects visited.
uint32_t carry(uint8_t* rdram, velkor_context* ctx, uint32_t object, uint32_t parent, bool both, fn::Id self) {
    StackFrame frame(ctx, 0x28);
    const uint32_t scale = frame.slot(0x18);
    uint32_t parent_rotation = 0, parent_full = 0;
    if (parent != 0) {
        call_with(rdram, ctx, fn::func_80186C84, {parent});
        if (both) {
            parent_rotation = matrix_of(rdram, ctx, fn::func_8018B4D4);
        }
        parent_full = matrix_of(rdram, ctx, fn::func_8018B2E8);
    }
    call_with(rdram, ctx, fn::func_80186C84, {object});
    const uint32_t local = matrix_of(rdram, ctx, fn::func_8018B5E8);
    const uint32_t full = matrix_of(rdram, ctx, fn::func_8018B2E8);
    call_with(rdram, ctx, fn::func_80188030, {scale});
    const uint32_t rotation = both ? matrix_of(rdram, ctx, fn::func_8018B4D4) : 0;
    if (parent != 0) {
        if (both) {
            call_with(rdram, ctx, fn::func_80196754, {local, parent_rotation, rotation});
        }
        call_with(rdram, ctx, fn::func_80196754, {local, parent_full, full});
    } else {
        if (both) {
            call_with(rdram, ctx, fn::func_801963C0, {rotation});
        }
        call_with(rdram, ctx, fn::func_801964A0, {local, full});
    }
    call_with(rdram, ctx, fn::func_8019429C, {full, scale});
    call_with(rdram, ctx, fn::func_80186C84, {object});
    const uint32_t children = call_with(rdram, ctx, fn::func_80187E78, {});
    uint32_t visited = 1;
    if (children != 0 && hierarchy_depth < depth_bound) {
        ++hierarchy_depth;
        for_each_member(rdram, children, [&](uint32_t child) {
            visited += call_with(rdram, ctx, self, {child, object});
        });
        --hierarchy_depth;
    } else if (children != 0) {
        BoundedWalk nesting(0, "object hierarchy");
        nesting.next();
    }
    return visited;
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

} // namespace

// Adds force a2, scaled by how little it turns about point a1, to body a0's velocity.
GVDA_FUNC(func_8017E6C4) {
    const uint32_t body = gpr(ctx, reg::a0), point = gpr(ctx, reg::a1), force = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x30);
    const uint32_t u = frame.slot(0x18), c = frame.slot(0x24);
    copy_words(rdram, force, u, 3);
    call_with(rdram, ctx, fn::func_80194D34, {u});
    call_with(rdram, ctx, fn::func_80194E54, {u, point, c});
    const Vec3 cv = load_vec3(rdram, c);
    set_f64(ctx, 12, static_cast<double>(cv.x * cv.x + cv.z * cv.z));
    GVDA_CALL(func_8019B49C);
    float s = static_cast<float>(get_f64(ctx, 0));
    if (static_cast<double>(s) > ldc1(rdram, 0x801B5E70)) {
        s = 1000.0f;
    }
    s = static_cast<float>(static_cast<double>(s) / ldc1(rdram, 0x801B5E78));
    const float k = static_cast<float>(1.0 - static_cast<double>(s));
    for (uint32_t i = 0; i < 12; i += 4) {
        swc1(rdram, body + 0x74 + i, lwc1(rdram, body + 0x74 + i) + k * lwc1(rdram, force + i));
    }
}

// Adds the clamped torque of force a2 at point a1 to body a0's angular velocity.
GVDA_FUNC(func_8017E978) {
    const uint32_t body = gpr(ctx, reg::a0), point = gpr(ctx, reg::a1), force = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x40);
    const uint32_t centre = frame.slot(0x18), r = frame.slot(0x24), torque = frame.slot(0x30);
    copy_words(rdram, body + 0xB0, centre, 3);
    call_with(rdram, ctx, fn::func_80196570, {centre, body + 0x128});
    const Vec3 p = load_vec3(rdram, point), cv = load_vec3(rdram, centre);
    store_vec3(rdram, r,
               {static_cast<float>(static_cast<double>(p.x - cv.x) * ldc1(rdram, 0x801B5E80)),
                static_cast<float>(static_cast<double>(p.y - cv.y) * ldc1(rdram, 0x801B5E88)),
                static_cast<float>(static_cast<double>(p.z - cv.z) * ldc1(rdram, 0x801B5E90))});
    call_with(rdram, ctx, fn::func_80194E54, {force, r, torque});
    call_with(rdram, ctx, fn::func_801948B0, {torque, f32_to_bits(5.0f)});
    const Vec3 w = load_vec3(rdram, body + 0x80), tv = load_vec3(rdram, torque);
    store_vec3(rdram, body + 0x80, {w.x + tv.x, w.y + tv.y, w.z + tv.z});
}

// The accumulated rotation = itself x the turn of body a0's rotation vector.
GVDA_FUNC(func_8017EB2C) {
    const uint32_t body = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x68);
    const uint32_t axis = frame.slot(0x18), r = frame.slot(0x24);
    copy_words(rdram, body + 0xA4, axis, 3);
    call_with(rdram, ctx, fn::func_80194D34, {axis});
    call_with(rdram, ctx, fn::func_80194CD8, {body + 0xA4});
    const float angle = -get_f32(ctx, 0);
    call_with(rdram, ctx, fn::func_80196334, {r, axis, f32_to_bits(angle)});
    call_with(rdram, ctx, fn::func_80196754, {accumulated_rotation, r, accumulated_rotation});
}

// Carries both world matrices from parent a1 (or none) down the hierarchy of a0; v0 = 0.
GVDA_FUNC(func_8017F194) {
    carry(rdram, ctx, gpr(ctx, reg::a0), gpr(ctx, reg::a1), true, fn::func_8017F194);
    set_gpr(ctx, reg::v0, 0);
}

// Carries the full world matrix down the hierarchy of a0; v0 = the objects visited.
GVDA_FUNC(func_8017F350) {
    const uint32_t visited = carry(rdram, ctx, gpr(ctx, reg::a0), gpr(ctx, reg::a1), false, fn::func_8017F350);
    set_gpr(ctx, reg::v0, visited);
}

// The current object's matrix from keys a0 and a1 at blend a2.
GVDA_FUNC(func_8017F564) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    const float t = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x78);
    const uint32_t m = frame.slot(0x18), angles = frame.slot(0x58), scale = frame.slot(0x64);
    call_with(rdram, ctx, fn::func_801963C0, {m});
    if (t != 0.0f) {
        store_vec3(rdram, angles, lerp(load_vec3(rdram, a + 0x0C), load_vec3(rdram, b + 0x0C), t));
        store_vec3(rdram, scale, lerp(load_vec3(rdram, a + 0x18), load_vec3(rdram, b + 0x18), t));
        call_with(rdram, ctx, fn::func_8019429C, {m, a});
        call_with(rdram, ctx, fn::func_80194360, {m, angles});
        call_with(rdram, ctx, fn::func_80194424, {m, scale});
    } else {
        const Vec3 p = load_vec3(rdram, a);
        call_xyz(rdram, ctx, fn::func_80189240, p.x, p.y, p.z);
        call_with(rdram, ctx, fn::func_80194360, {m, a + 0x0C});
        call_with(rdram, ctx, fn::func_80194424, {m, a + 0x18});
    }
    call_with(rdram, ctx, fn::func_8018B3A4, {m});
}

// Transforms the point at a0 + 0x20 in place by the matrix 0x801B9FD8 points to.
GVDA_FUNC(func_8017F50C) {
    call_with(rdram, ctx, fn::func_80196570, {gpr(ctx, reg::a0) + 0x20, lw(rdram, point_matrix)});
}

// Does nothing but keep its arguments in their home slots.
GVDA_FUNC(func_8017F544) {
    const uint32_t sp = gpr(ctx, reg::sp);
    swc1(rdram, sp, get_f32(ctx, 12));
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
}
