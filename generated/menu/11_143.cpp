// Per-node steps of a body's nodes: reset, placing, velocity, gravity and link pushes.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

constexpr uint32_t placed_count = 0x801B9F50;
constexpr uint32_t last_link = 0x801A8464;
constexpr uint32_t floor_height = g::data_801a81e8;

uint32_t body(uint8_t* rdram) { return lw(rdram, g::current_body_object); }

void zero3(uint8_t* rdram, uint32_t at) {
    swc1(rdram, at + 8, 0.0f);
    swc1(rdram, at + 4, 0.0f);
    swc1(rdram, at, 0.0f);
}

void drag(uint8_t* rdram, velkor_context* ctx, uint32_t node, float dx, float dy, float dz) {
    call_a0_xyz(rdram, ctx, fn::func_8019107C, node, dx, dy, dz);
}

float times(float v, double k) { return static_cast<float>(static_cast<double>(v) * k); }

} // namespace

// Node a0's +0xCC = its +0xC0 transformed by the current body's matrix.
GVDA_FUNC(func_801912E8) {
    const uint32_t node = gpr(ctx, reg::a0);
    copy_words(rdram, node + 0xC0, node + 0xCC, 3);
    call_with(rdram, ctx, fn::func_80196570, {node + 0xCC, body(rdram) + 0x128});
}

// Places node a0 from its home position in the current body's frame.
GVDA_FUNC(func_80191360) {
    const uint32_t node = gpr(ctx, reg::a0);
    copy_words(rdram, node + 0x54, node + 0x48, 3);
    call_with(rdram, ctx, fn::func_80196680, {node + 0x48, body(rdram) + 0x128});
    copy_words(rdram, node + 0x48, node + 0x3C, 3);
    const Vec3 at = load_vec3(rdram, body(rdram) + 0x14);
    const Vec3 w = load_vec3(rdram, node + 0x3C);
    store_vec3(rdram, node + 0x14, {at.x + w.x, at.y + w.y, at.z + w.z});
    zero3(rdram, node + 0x1A8);
    sw(rdram, placed_count, lw(rdram, placed_count) + 1);
}

// The weighted push of node a0.
GVDA_FUNC(func_80191500) { call_with(rdram, ctx, fn::func_801819D4, {gpr(ctx, reg::a0)}); }

// Velocity = position - previous position; the node's matrix follows the body's.
GVDA_FUNC(func_80191530) {
    const uint32_t node = gpr(ctx, reg::a0);
    const Vec3 p = load_vec3(rdram, node + 0x14);
    const Vec3 q = load_vec3(rdram, node + 0x30);
    store_vec3(rdram, node + 0x78, {p.x - q.x, p.y - q.y, p.z - q.z});
    store_vec3(rdram, node + 0x30, p);
    call_with(rdram, ctx, fn::func_801964A0, {body(rdram) + 0x128, node + 0xE8});
}

// Does nothing.
GVDA_FUNC(func_80191638) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// Vector a1 += a tenth of matrix a0's translation, then turned by the matrix.
GVDA_FUNC(func_8019164C) {
    const uint32_t m = gpr(ctx, reg::a0), v = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 12; i += 4) {
        const float tenth = static_cast<float>(static_cast<double>(lwc1(rdram, m + 0x30 + i)) / 10.0);
        swc1(rdram, v + i, lwc1(rdram, v + i) + tenth);
    }
    call_with(rdram, ctx, fn::func_80196680, {v, m});
}

// Resets node a0 to its home position and builds its matrices.
GVDA_FUNC(func_80191744) {
    const uint32_t node = gpr(ctx, reg::a0);
    for (const uint32_t at : {0x14u, 0x30u, 0x3Cu}) {
        copy_words(rdram, node + 0x54, node + at, 3);
    }
    for (const uint32_t at : {0x78u, 0x84u, 0x90u, 0x1A8u}) {
        zero3(rdram, node + at);
    }
    const uint32_t local = node + 0x168;
    call_with(rdram, ctx, fn::func_801963C0, {local});
    call_with(rdram, ctx, fn::func_8019429C, {local, node + 0x9C});
    call_with(rdram, ctx, fn::func_80194360, {local, node + 0x6C});
    call_with(rdram, ctx, fn::func_80194424, {local, node + 0x200});
    call_with(rdram, ctx, fn::func_801964A0, {local, node + 0xE8});
    call_with(rdram, ctx, fn::func_801963C0, {node + 0x128});
    call_with(rdram, ctx, fn::func_80194424, {node + 0x128, node + 0x54});
}

// An anchor node takes the current body's position as position and working position.
GVDA_FUNC(func_80191964) {
    const uint32_t node = gpr(ctx, reg::a0);
    if ((lw(rdram, node + 0x1BC) & 0x1) != 0) {
        copy_words(rdram, body(rdram) + 0x14, node + 0x14, 3);
        copy_words(rdram, body(rdram) + 0x14, node + 0x3C, 3);
    }
}

// Pushes the second node of link a0 away when the link turns back on the link before it.
GVDA_FUNC(func_80191B5C) {
    const uint32_t link = gpr(ctx, reg::a0);
    if (lw(rdram, last_link) == 0) {
        sw(rdram, last_link, link);
    }
    const uint32_t previous = lw(rdram, last_link);
    call_with(rdram, ctx, fn::func_80194EF8, {previous + 0x40, link + 0x40});
    const float dot = get_f32(ctx, 0);
    swc1(rdram, link + 0x118, dot);
    if (dot < 0.0f) {
        const uint32_t a = member_at(rdram, lw(rdram, previous + 0x10C), 0);
        const uint32_t b = member_at(rdram, lw(rdram, link + 0x10C), 1);
        StackFrame frame(ctx, 0x38);
        const uint32_t pb = frame.slot(0x18), pa = frame.slot(0x24);
        call_with(rdram, ctx, fn::func_80186C84, {b});
        call_with(rdram, ctx, fn::func_80187C80, {pb});
        call_with(rdram, ctx, fn::func_80186C84, {a});
        call_with(rdram, ctx, fn::func_80187C80, {pa});
        const Vec3 vb = load_vec3(rdram, pb), va = load_vec3(rdram, pa);
        store_vec3(rdram, pb, {vb.x - va.x, vb.y - va.y, vb.z - va.z});
        call_with(rdram, ctx, fn::func_80194D34, {pb});
        const float s = times(-dot, 50.0);
        if ((lw(rdram, b + 0x1BC) & 0x1) == 0) {
            const Vec3 u = load_vec3(rdram, pb);
            drag(rdram, ctx, b, u.x * s, u.y * s, u.z * s);
        }
    }
    sw(rdram, last_link, link);
}

// Gravity and the floor response of node a0, then a propagation.
GVDA_FUNC(func_80191D38) {
    const uint32_t node = gpr(ctx, reg::a0);
    if ((lw(rdram, node + 0x1BC) & 0x1) == 0) {
        swc1(rdram, node + 0x40, lwc1(rdram, node + 0x40) + -2.0f);
    }
    const float h = lwc1(rdram, node + 0x40) - (lwc1(rdram, floor_height) + 30.0f);
    const Vec3 v = load_vec3(rdram, node + 0x78);
    if (h < 0.0f && v.y < 0.0f) {
        const float e = times(h + v.y, ldc1(rdram, 0x801B8700));
        const float dx = times(-v.x, ldc1(rdram, 0x801B8708));
        const float dz = times(-v.z, ldc1(rdram, 0x801B8710));
        drag(rdram, ctx, node, dx, -e, dz);
    }
    drag(rdram, ctx, node, 0.0f, 0.0f, 0.0f);
}

// Velocity and damping step of node a0.
GVDA_FUNC(func_80191EA0) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t factors[3] = {0x801B8718, 0x801B8720, 0x801B8728};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t o = 4 * i;
        const float v = lwc1(rdram, node + 0x78 + o) + (lwc1(rdram, node + 0x3C + o) - lwc1(rdram, node + 0x14 + o));
        const float damped = times(v, ldc1(rdram, factors[i]));
        swc1(rdram, node + 0x78 + o, damped);
        swc1(rdram, node + 0x14 + o, lwc1(rdram, node + 0x14 + o) + damped);
    }
}

// Working position = position.
GVDA_FUNC(func_80191F94) {
    const uint32_t node = gpr(ctx, reg::a0);
    copy_words(rdram, node + 0x14, node + 0x3C, 3);
}

// Gravity, damping and the working position on every node of group a0.
GVDA_FUNC(func_80191FC8) {
    const uint32_t group = gpr(ctx, reg::a0);
    walk(rdram, ctx, 4, 0x80191D38, group);
    walk(rdram, ctx, 4, 0x80191EA0, group);
    walk(rdram, ctx, 4, 0x80191F94, group);
}
