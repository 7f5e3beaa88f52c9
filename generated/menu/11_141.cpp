// Node and link objects, spring motion and link frames.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

constexpr uint32_t newest_node = g::newest_node; // 0x801BA014
constexpr uint32_t newest_link = 0x801BA018;
constexpr uint32_t node_counter = g::data_801bab04;
constexpr uint32_t free_node_count = 0x801BAB08;
constexpr uint32_t link_counter = 0x801BAB0C;
constexpr uint32_t published_matrix = 0x801BAAF4;
constexpr uint32_t published_axis = 0x801BAAF8; // f32 x 3
constexpr uint32_t freeze = 0x801B9AF8;
constexpr uint32_t target_x = 0x801B9B68, target_y = 0x801B9B6C;
constexpr uint32_t eased_x = 0x801B9B80, eased_y = 0x801B9B84;
constexpr uint32_t drag_view = g::data_801b9f48, drag_screen = g::view_being_updated;

// Nodes that fit in the scene memory: the bound of a walk along the chain of nodes.
constexpr uint32_t node_bound = memory_bytes / 556;

uint32_t next_count(uint8_t* rdram, uint32_t counter) {
    const uint32_t value = lw(rdram, counter) + 1;
    sw(rdram, counter, value);
    return value;
}

uint32_t group_in(uint8_t* rdram, velkor_context* ctx, uint32_t at) {
    uint32_t group = lw(rdram, at);
    if (group == 0) {
        group = call_with(rdram, ctx, fn::func_8017DA04, {0});
        sw(rdram, at, group);
    }
    return group;
}

// The link's two nodes, the first and second members of its group.
uint32_t first_node(uint8_t* rdram, uint32_t link) { return member_at(rdram, lw(rdram, link + 0x10C), 0); }
uint32_t second_node(uint8_t* rdram, uint32_t link) { return member_at(rdram, lw(rdram, link + 0x10C), 1); }

// The link's midpoint: per axis the single sum, halved in double.
void midpoint(uint8_t* rdram, uint32_t link) {
    const Vec3 a = load_vec3(rdram, first_node(rdram, link) + 0x14);
    const Vec3 b = load_vec3(rdram, second_node(rdram, link) + 0x14);
    auto half = [](float sum) { return static_cast<float>(static_cast<double>(sum) / 2.0); };
    store_vec3(rdram, link + 0x14, {half(a.x + b.x), half(a.y + b.y), half(a.z + b.z)});
}

// Publishes the axis and the link matrix to the link's nodes.
void publish(uint8_t* rdram, velkor_context* ctx, uint32_t link, Vec3 axis) {
    store_vec3(rdram, published_axis, axis);
    sw(rdram, published_matrix, link + 0x70);
    walk(rdram, ctx, 4, 0x8018F60C, lw(rdram, link + 0x10C));
}

float length_of(uint8_t* rdram, velkor_context* ctx, uint32_t vector) {
    call_with(rdram, ctx, fn::func_80194CD8, {vector});
    return get_f32(ctx, 0);
}

// Adds the vector at `d` to the translation of each member of the node's group +0x1F8,
// through the matrix that `matrix_of` gives for it.
void drag_members(uint8_t* rdram, velkor_context* ctx, uint32_t node, uint32_t d, fn::Id matrix_of) {
    for_each_member(rdram, lw(rdram, node + 0x1F8), [&](uint32_t m) {
        call_with(rdram, ctx, fn::func_80186C84, {m});
        const uint32_t matrix = call_with(rdram, ctx, matrix_of, {});
        call_with(rdram, ctx, fn::func_80194424, {matrix, d});
    });
}

float times(float v, double k) { return static_cast<float>(static_cast<double>(v) * k); }

} // namespace

// Per-frame callback of spring nodes: a damped spring back home.
GVDA_FUNC(func_8018E660) {
    const uint32_t node = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const uint32_t d_at = frame.slot(0x18);
    const Vec3 spring = load_vec3(rdram, node + 0x158);
    const Vec3 home = load_vec3(rdram, node + 0x54);
    Vec3 d{spring.x - home.x, spring.y - home.y, spring.z - home.z};
    const bool pushed = (lhu(rdram, node + 0x12) & 0x0004) != 0;
    if (pushed) {
        store_vec3(rdram, node + 0x78, {times(d.x, -0.25), times(d.y, -0.25), times(d.z, -0.25)});
        sw(rdram, node + 0x1BC, lw(rdram, node + 0x1BC) | 0x2000);
    } else if (lw(rdram, freeze) != 0) {
        swc1(rdram, node + 0x80, 0.0f);
        swc1(rdram, node + 0x7C, 0.0f);
        swc1(rdram, node + 0x78, 0.0f);
    } else {
        const double damping[3] = {ldc1(rdram, 0x801B86B8), ldc1(rdram, 0x801B86C0), ldc1(rdram, 0x801B86C8)};
        const float dd[3] = {d.x, d.y, d.z};
        float v[3];
        for (uint32_t i = 0; i < 3; ++i) {
            const float pulled =
                static_cast<float>(static_cast<double>(lwc1(rdram, node + 0x78 + 4 * i)) - static_cast<double>(dd[i]) * 0.5);
            v[i] = times(pulled, damping[i]);
        }
        const float speed = std::fabs(v[1]) + std::fabs(v[0]) + std::fabs(v[2]);
        const float away = std::fabs(dd[1]) + std::fabs(dd[0]) + std::fabs(dd[2]);
        if (static_cast<double>(speed) < 1.0 && static_cast<double>(away) < 1.0) {
            v[0] = v[1] = v[2] = 0.0f;
            const Vec3 s = load_vec3(rdram, node + 0x158);
            store_vec3(rdram, node + 0x158, {s.x - d.x, s.y - d.y, s.z - d.z});
        }
        store_vec3(rdram, node + 0x78, {v[0], v[1], v[2]});
        const uint32_t mode = lw(rdram, node + 0x1BC);
        if ((mode & 0x2000) != 0) {
            call_with(rdram, ctx, fn::func_80178254, {32});
        }
        sw(rdram, node + 0x1BC, lw(rdram, node + 0x1BC) & ~0x2000u);
    }
    const Vec3 s = load_vec3(rdram, node + 0x158);
    const Vec3 v = load_vec3(rdram, node + 0x78);
    store_vec3(rdram, node + 0x158, {s.x + v.x, s.y + v.y, s.z + v.z});
    if (pushed) {
        const int32_t bx = lw_s(rdram, eased_x), by = lw_s(rdram, eased_y);
        const double fx = ldc1(rdram, 0x801B86D0), fy = ldc1(rdram, 0x801B86D8);
        sw(rdram, eased_x, static_cast<uint32_t>(trunc_w(static_cast<double>(bx) -
                                                         static_cast<double>(bx - lw_s(rdram, target_x)) * fx)));
        sw(rdram, eased_y, static_cast<uint32_t>(trunc_w(static_cast<double>(by) -
                                                         static_cast<double>(by - lw_s(rdram, target_y)) * fy)));
    }
    const Vec3 now = load_vec3(rdram, node + 0x158);
    d = {now.x - home.x, now.y - home.y, now.z - home.z};
    store_vec3(rdram, d_at, d);
    drag_members(rdram, ctx, node, d_at, fn::func_8018B4D4);
}

// Per-frame callback that drags the node's attached objects toward the eased point.
GVDA_FUNC(func_8018ED28) {
    const uint32_t node = gpr(ctx, reg::a0);
    if (lw(rdram, drag_view) == 0) {
        return;
    }
    const uint32_t owner = lw(rdram, node + 0x1D0);
    if (owner != 0 && lw(rdram, owner + 0x4C) != 7) {
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t p = frame.slot(0x18), v = frame.slot(0x24);
    call_with(rdram, ctx, fn::func_80186C84, {node});
    const uint32_t matrix = call_with(rdram, ctx, fn::func_8018B2E8, {});
    copy_words(rdram, matrix + 0x30, p, 3);
    call_with(rdram, ctx, fn::func_80179CDC, {p, lw(rdram, drag_view), lw(rdram, drag_screen)});
    const Vec3 q = load_vec3(rdram, p);
    const float x = static_cast<float>(lw_s(rdram, eased_x)) - q.x;
    const float y = -(static_cast<float>(lw_s(rdram, eased_y)) - q.y);
    store_vec3(rdram, v, {times(x, 2.0), times(y, 2.0), times(0.0f, 2.0)});
    if (length_of(rdram, ctx, v) > 30.0f) {
        call_with(rdram, ctx, fn::func_80194D34, {v});
        const Vec3 u = load_vec3(rdram, v);
        store_vec3(rdram, v, {u.x * 30.0f, u.y * 30.0f, u.z * 30.0f});
    }
    drag_members(rdram, ctx, node, v, fn::func_8018B2E8);
}

// Moves the run of nodes from a0 to a1 (along the next links) by the offset a2.
GVDA_FUNC(func_8018EF9C) {
    uint32_t node = gpr(ctx, reg::a0);
    const uint32_t last = gpr(ctx, reg::a1), offset = gpr(ctx, reg::a2);
    if (offset == 0) {
        return;
    }
    BoundedWalk walk(node_bound, "node chain");
    while (node != 0 && walk.next()) {
        const Vec3 p = load_vec3(rdram, node + 0x14);
        const Vec3 o = load_vec3(rdram, offset);
        call_a0_xyz(rdram, ctx, fn::func_8018F0B8, node, p.x + o.x, p.y + o.y, p.z + o.z);
        if (node == last) {
            break;
        }
        node = lw(rdram, node + 0x24);
    }
}

// Sets the five position vectors of node a0 to (a1, a2, a3).
GVDA_FUNC(func_8018F0B8) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t x = gpr(ctx, reg::a1), y = gpr(ctx, reg::a2), z = gpr(ctx, reg::a3);
    for (const uint32_t at : {0x14u, 0x30u, 0x3Cu, 0x54u, 0x158u}) {
        sw(rdram, node + at, x);
        sw(rdram, node + at + 4, y);
        sw(rdram, node + at + 8, z);
    }
}

// v0 = a new node with mode flags a0 at (a1, a2, a3).
GVDA_FUNC(func_8018F188) {
    const uint32_t flags = gpr(ctx, reg::a0);
    const uint32_t x = gpr(ctx, reg::a1), y = gpr(ctx, reg::a2), z = gpr(ctx, reg::a3);
    const uint32_t node = call_with(rdram, ctx, fn::func_8017C300, {4});
    const uint32_t serial = next_count(rdram, node_counter);
    const uint32_t older = lw(rdram, newest_node);
    sw(rdram, node + 0x28, older);
    if (older != 0) {
        sw(rdram, older + 0x24, node);
    }
    sw(rdram, newest_node, node);
    call_with(rdram, ctx, fn::func_801963C0, {node + 0xE8});
    call_with(rdram, ctx, fn::func_801963C0, {node + 0x128});
    call_with(rdram, ctx, fn::func_8018F0B8, {node, x, y, z});
    sw(rdram, node + 0x1CC, 0);
    sw(rdram, node + 0x1B4, serial);
    sw(rdram, node + 0x1BC, flags);
    if ((flags & 1) == 0) {
        next_count(rdram, free_node_count);
    }
    sw(rdram, node + 0x1C8, (flags & 1) != 0 ? 2 : 9);
    sw(rdram, node + 0x1C4, 0);
    sw(rdram, node + 0x20, 0);
    store_vec3(rdram, node + 0x9C, {1.0f, 1.0f, 1.0f});
    store_vec3(rdram, node + 0xDC, {0.0f, 0.0f, 0.0f});
    sw(rdram, node + 0x2C, 0);
    set_gpr(ctx, reg::v0, node);
}

// Midpoint, unit direction and direction matrix of link a0.
GVDA_FUNC(func_8018F468) {
    const uint32_t link = gpr(ctx, reg::a0);
    midpoint(rdram, link);
    const Vec3 a = load_vec3(rdram, first_node(rdram, link) + 0x14);
    const Vec3 b = load_vec3(rdram, second_node(rdram, link) + 0x14);
    store_vec3(rdram, link + 0x58, {b.x - a.x, b.y - a.y, b.z - a.z});
    call_with(rdram, ctx, fn::func_80194D34, {link + 0x58});
    call_with(rdram, ctx, fn::func_80194498, {link + 0xB0, link + 0x58, 0});
}

// Copies the published link axis into node a0's constraint axis when it has one.
GVDA_FUNC(func_8018F60C) {
    const uint32_t node = gpr(ctx, reg::a0);
    if ((lw(rdram, node + 0x1BC) & 0x1000) != 0) {
        copy_words(rdram, published_axis, node + 0xB4, 3);
    }
}

// Turning-frame update of link a0: its matrix turns with its direction.
GVDA_FUNC(func_8018F660) {
    const uint32_t link = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x98);
    const uint32_t dir = frame.slot(0x18), delta = frame.slot(0x24), axis = frame.slot(0x30), unit = frame.slot(0x3C),
                   rotation = frame.slot(0x48);
    midpoint(rdram, link);
    const Vec3 u = load_vec3(rdram, link + 0x58);
    const Vec3 previous = load_vec3(rdram, link + 0x64);
    Vec3 change{u.x - previous.x, u.y - previous.y, u.z - previous.z};
    store_vec3(rdram, link + 0x64, u);
    const float s = static_cast<float>(ldc1(rdram, 0x801B86E0) / static_cast<double>(lwc1(rdram, link + 0xF8)));
    store_vec3(rdram, dir, {u.x * s, u.y * s, u.z * s});
    store_vec3(rdram, delta, {change.x * s, change.y * s, change.z * s});
    call_with(rdram, ctx, fn::func_80194E54, {dir, delta, axis});
    copy_words(rdram, axis, unit, 3);
    call_with(rdram, ctx, fn::func_80194D34, {unit});
    const float angle = length_of(rdram, ctx, axis);
    call_with(rdram, ctx, fn::func_80196334, {rotation, unit, f32_to_bits(angle)});
    call_with(rdram, ctx, fn::func_80196754, {link + 0x70, rotation, link + 0x70});
    publish(rdram, ctx, link, load_vec3(rdram, link + 0x90));
}

// Fixed-frame update of link a0: its matrix follows the current body.
GVDA_FUNC(func_8018F9DC) {
    const uint32_t link = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x58);
    const uint32_t temp = frame.slot(0x18);
    midpoint(rdram, link);
    call_with(rdram, ctx, fn::func_80196754, {link + 0xB0, lw(rdram, g::current_body_object) + 0x128, temp});
    call_with(rdram, ctx, fn::func_801964A0, {temp, link + 0x70});
    const Vec3 row = load_vec3(rdram, link + 0x90);
    publish(rdram, ctx, link, {-row.x, -row.y, -row.z});
}

// The fixed-frame update for link flags 0x2 or 0x8, else the turning one.
GVDA_FUNC(func_8018FBA8) {
    const uint32_t link = gpr(ctx, reg::a0);
    if ((lw(rdram, link + 0x104) & 0xA) != 0) {
        call_with(rdram, ctx, fn::func_8018F9DC, {link});
    } else {
        call_with(rdram, ctx, fn::func_8018F660, {link});
    }
}

// Adds a kind-0x1000 object of the words a1-a3 to node a0's group +0x1F4; v0 = 1.
GVDA_FUNC(func_8018FC08) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    const uint32_t made = call_with(rdram, ctx, fn::func_8017D6F4, {0, a1, a2, a3});
    call_with(rdram, ctx, fn::func_8017DC14, {group_in(rdram, ctx, node + 0x1F4), made});
    set_gpr(ctx, reg::v0, 1);
}

// Measures the rest length of link a0, then updates its frame.
GVDA_FUNC(func_8018FC98) {
    const uint32_t link = gpr(ctx, reg::a0);
    const Vec3 a = load_vec3(rdram, first_node(rdram, link) + 0x14);
    const Vec3 b = load_vec3(rdram, second_node(rdram, link) + 0x14);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    set_f64(ctx, 12, static_cast<double>(dx * dx + dy * dy + dz * dz));
    GVDA_CALL(func_8019B49C);
    const float rest = static_cast<float>(get_f64(ctx, 0));
    swc1(rdram, link + 0xF8, rest);
    swc1(rdram, link + 0xF4, rest);
    swc1(rdram, link + 0xFC, rest);
    call_with(rdram, ctx, fn::func_8018F468, {link});
}

// Joins node a1 to link a0 in both directions; the second node measures the link.
GVDA_FUNC(func_8018FDE4) {
    const uint32_t link = gpr(ctx, reg::a0), node = gpr(ctx, reg::a1);
    if (kind_of(rdram, node) != 4) {
        fatal(rdram, ctx, 0x801B85B0);
        return;
    }
    const uint32_t nodes = group_in(rdram, ctx, link + 0x10C);
    call_with(rdram, ctx, fn::func_8017DC14, {nodes, node});
    call_with(rdram, ctx, fn::func_8017DC14, {group_in(rdram, ctx, node + 0x1C4), link});
    if (lw_s(rdram, nodes + 0x28) == 2) {
        call_with(rdram, ctx, fn::func_8018FC98, {link});
    }
}

// v0 = a new link with flags a0 joining nodes a1 and a2 when both are given.
GVDA_FUNC(func_8018FEDC) {
    const uint32_t flags = gpr(ctx, reg::a0), a = gpr(ctx, reg::a1), b = gpr(ctx, reg::a2);
    const uint32_t link = call_with(rdram, ctx, fn::func_8017C300, {2});
    sw(rdram, link + 0x108, next_count(rdram, link_counter));
    const uint32_t older = lw(rdram, newest_link);
    sw(rdram, link + 0x24, older);
    if (older != 0) {
        sw(rdram, older + 0x20, link);
    }
    sw(rdram, newest_link, link);
    sw(rdram, link + 0x10C, 0);
    sw(rdram, link + 0x100, 0);
    sw(rdram, link + 0x104, flags);
    sw(rdram, link + 0xF0, 0);
    call_with(rdram, ctx, fn::func_801963C0, {link + 0x70});
    sw(rdram, link + 0x110, lw(rdram, 0x801B86E8));
    sw(rdram, link + 0x114, lw(rdram, 0x801B86EC));
    swc1(rdram, link + 0xF8, 100.0f);
    if (a != 0 && b != 0) {
        call_with(rdram, ctx, fn::func_8018FDE4, {link, a});
        call_with(rdram, ctx, fn::func_8018FDE4, {link, b});
    }
    set_gpr(ctx, reg::v0, link);
}

// Does nothing.
GVDA_FUNC(func_80190054) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// Node a0's vector +0x84 loses node a1's when a1 is an anchor.
GVDA_FUNC(func_80190068) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    if ((lw(rdram, b + 0x1BC) & 1) != 0) {
        const Vec3 va = load_vec3(rdram, a + 0x84);
        const Vec3 vb = load_vec3(rdram, b + 0x84);
        store_vec3(rdram, a + 0x84, {va.x - vb.x, va.y - vb.y, va.z - vb.z});
    }
}

// Passes the text 0x801B85F0 to the formatter a0 - 1 times.
GVDA_FUNC(func_801900C8) {
    const int32_t n = gpr_s(ctx, reg::a0);
    for (int32_t i = 1; i < n; ++i) {
        call_with(rdram, ctx, fn::func_8019B53C, {0x801B85F0});
    }
}
