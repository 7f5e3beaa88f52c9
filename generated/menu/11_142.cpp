// Displacement propagation through nodes and links, and the drag of simple node chains.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

// Moves the working positions (+0x3C) of nodes and passes what a node could not take on to its
// neighbours. func_8019107C drives this: it clears the visit bits, lets func_801906B4 walk outward
// and note the nodes that lie before anchored ends, then walks again from each noted node with the
// opposite vector. Walk and driver share the end list in global memory, so the driver copies the
// list before the second pass writes to it. Separately, func_80190FA8 drags a simple chain, and
// func_80190C94 hands the step of one node to the next through two global vectors.
constexpr uint32_t cleared_word = 0x801A8460;
constexpr uint32_t end_count = 0x801BAB10;
constexpr uint32_t end_nodes = 0x801BAB18;   // u32[10], entry 0 unused
constexpr uint32_t end_vectors = 0x801BAB40; // f32[10][3]
constexpr uint32_t kept_count = 0x801BABB8;
constexpr uint32_t kept_nodes = 0x801BABC0;
constexpr uint32_t kept_vectors = 0x801BABE8;
constexpr uint32_t previous_step = 0x801BAC60;
constexpr uint32_t current_step = 0x801BAC70;
// The tables lie back to back, so the limit must hold: an entry 10 of the nodes would land on
// 0x801BAB40, which is vector 0, and an entry 10 of the vectors on 0x801BABB8, which is the kept
// count.
constexpr int32_t end_capacity = 9;       // entries 1 to 9
// Tied to the walk's frame: 32 words take 0x80 bytes, exactly the gap between two lists, such as
// 0x18 to 0x98. A larger value needs new frame offsets as well.
constexpr uint32_t neighbour_capacity = 32;
// Limit for the bounded loops over nodes: the number of 556-byte blocks that fit in memory. The
// highest node field used here, +0x228, ends at byte 556.
constexpr uint32_t node_bound = memory_bytes / 556;

// The walk's frame: the neighbours of the node it stands on and of the node it looks at.
constexpr uint32_t frame_links = 0x18, frame_nodes = 0x98, frame_links2 = 0x118, frame_nodes2 = 0x198;
constexpr uint32_t frame_remainder = 0x218, frame_vector = 0x224, walk_frame = 0x238;

Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The constrained move of `node` by d; the remainder goes to `out`.
void move(uint8_t* rdram, velkor_context* ctx, uint32_t node, uint32_t out, Vec3 d) {
    // Floats travel as raw bits. The fifth argument goes on the stack, where func_80190528 reads
    // it as stack word 0.
    call_with_stack(rdram, ctx, fn::func_80190528, {node, out, f32_to_bits(d.x), f32_to_bits(d.y)}, {f32_to_bits(d.z)});
}

void walk_from(uint8_t* rdram, velkor_context* ctx, uint32_t level, uint32_t from, uint32_t node, Vec3 d) {
    call_with_stack(rdram, ctx, fn::func_801906B4, {level, from, node, f32_to_bits(d.x)},
                    {f32_to_bits(d.y), f32_to_bits(d.z)});
}

uint32_t neighbours(uint8_t* rdram, velkor_context* ctx, uint32_t links, uint32_t nodes, uint32_t left_out,
                    uint32_t node) {
    return call_with(rdram, ctx, fn::func_80190128, {links, nodes, left_out, node});
}

} // namespace

// Lists the neighbours a1[] of node a3 (other than a2) and the links a0[] to them; v0 = count.
GVDA_FUNC(func_80190128) {
    const uint32_t links = gpr(ctx, reg::a0), nodes = gpr(ctx, reg::a1);
    const uint32_t left_out = gpr(ctx, reg::a2), node = gpr(ctx, reg::a3);
    uint32_t count = 0;
    for_each_member(rdram, lw(rdram, node + 0x1C4), [&](uint32_t link) {
        if (link == 0) {
            // Leaves only the lambda, so a zero entry is skipped and the remaining links are still
            // read.
            return;
        }
        for_each_member(rdram, lw(rdram, link + 0x10C), [&](uint32_t other) {
            // Neighbours beyond the 32nd are dropped and not counted. A node reached through two
            // links is listed twice, once with each link.
            if (other == node || other == left_out || count == neighbour_capacity) {
                return;
            }
            sw(rdram, links + 4 * count, link);
            sw(rdram, nodes + 4 * count, other);
            ++count;
        });
    });
    set_gpr(ctx, reg::v0, count);
}

// The per-link vector routine: its body returns at once.
GVDA_FUNC(func_801902A8) {}

// Moves node a0's working position by (a2, a3, stack word), along its axis when it has
// one; what it could not take goes to a1.
GVDA_FUNC(func_80190528) {
    const uint32_t node = gpr(ctx, reg::a0), out = gpr(ctx, reg::a1);
    const float dx = bits_to_f32(gpr(ctx, reg::a2)), dy = bits_to_f32(gpr(ctx, reg::a3));
    const float dz = bits_to_f32(stack_arg(rdram, ctx, 0));
    const uint32_t flags = lw(rdram, node + 0x1BC);
    const Vec3 w = load_vec3(rdram, node + 0x3C);
    // The axis counts only while bit 0x1 is clear; with that bit set the node takes the whole
    // displacement.
    if ((flags & 0x1) == 0 && (flags & 0x1000) != 0) {
        const Vec3 a = load_vec3(rdram, node + 0xB4);
        // Projection on the axis, which relies on a unit-length axis. With axis (1, 0, 0) and
        // displacement (3, 4, 0), along is 3, the node moves by (3, 0, 0) and (0, 4, 0) goes to
        // a1.
        const float along = dx * a.x + dy * a.y + dz * a.z;
        const Vec3 p{along * a.x, along * a.y, along * a.z};
        store_vec3(rdram, node + 0x3C, add(w, p));
        store_vec3(rdram, out, {dx - p.x, dy - p.y, dz - p.z});
    } else {
        store_vec3(rdram, node + 0x3C, add(w, {dx, dy, dz}));
        store_vec3(rdram, out, {0.0f, 0.0f, 0.0f});
    }
}

// The recursive walk: level a0, from node a1, at node a2, displacement (a3, two stack words).
GVDA_FUNC(func_801906B4) {
    const uint32_t level = gpr(ctx, reg::a0), from = gpr(ctx, reg::a1), node = gpr(ctx, reg::a2);
    const Vec3 d{bits_to_f32(gpr(ctx, reg::a3)), bits_to_f32(stack_arg(rdram, ctx, 0)),
                 bits_to_f32(stack_arg(rdram, ctx, 1))};
    // Covers this level's bit and all lower ones. Level 4 gives 7, so a node marked 1, 2 or 4 ends
    // a path, while one marked only 8 by a deeper walk does not.
    const uint32_t mask = (level << 1) - 1;
    // Levels double with each recursion, so 1 to 0x4000 allow 15 nested walks. The next one makes
    // this call and returns without moving or marking its node.
    if ((level & 0x8000) != 0) {
        call_with(rdram, ctx, fn::func_8018D1F8, {0x801B85F4});
        return;
    }
    StackFrame frame(ctx, walk_frame);
    const uint32_t links = frame.slot(frame_links), nodes = frame.slot(frame_nodes);
    const uint32_t links2 = frame.slot(frame_links2), nodes2 = frame.slot(frame_nodes2);
    const uint32_t r = frame.slot(frame_remainder), v = frame.slot(frame_vector);
    // Only a node on which a walk starts is marked; the nodes passed in the loop below are not.
    sw(rdram, node + 0x1C0, lw(rdram, node + 0x1C0) | level);
    const uint32_t n = neighbours(rdram, ctx, links, nodes, from, node);
    move(rdram, ctx, node, r, d);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t cur = node;
        uint32_t next = lw(rdram, nodes + 4 * i);
        // v starts from zero for each neighbour, but r does not: a later branch begins with the
        // remainder the branch before it left.
        store_vec3(rdram, v, {0.0f, 0.0f, 0.0f});
        call_with(rdram, ctx, fn::func_801902A8, {lw(rdram, links + 4 * i), cur, next, v});
        BoundedWalk path(node_bound, "node path");
        while (path.next()) {
            // Uses the second pair of lists, because the first pair still drives the outer loop.
            const uint32_t m = neighbours(rdram, ctx, links2, nodes2, cur, next);
            // Holds a neighbour only when m is not 0. With m at 0 the loop ends before this value
            // is used as a node.
            const uint32_t after = lw(rdram, nodes2);
            if ((lw(rdram, next + 0x1C0) & mask) != 0) {
                break;
            }
            if (m < 2) {
                if ((lw(rdram, next + 0x1BC) & 0x1) != 0) {
                    const int32_t k = lw_s(rdram, end_count);
                    const Vec3 pv = load_vec3(rdram, v);
                    // When the list is full the record is dropped, but the anchored node still
                    // collects the displacement in +0x90.
                    if (k < end_capacity) {
                        sw(rdram, end_count, static_cast<uint32_t>(k + 1));
                        sw(rdram, end_nodes + 4 * static_cast<uint32_t>(k + 1), cur);
                        store_vec3(rdram, end_vectors + 12 * static_cast<uint32_t>(k + 1), {-pv.x, -pv.y, -pv.z});
                    }
                    const Vec3 acc = add(load_vec3(rdram, next + 0x90), pv);
                    store_vec3(rdram, next + 0x90, add(acc, load_vec3(rdram, r)));
                    store_vec3(rdram, r, {0.0f, 0.0f, 0.0f});
                    break;
                }
                // v is a running sum. If the start node leaves (0, 4, 0) and no node after it has
                // an axis, the first moves by (0, 4, 0) and leaves zero, and the next moves by (0,
                // 4, 0) too.
                store_vec3(rdram, v, add(load_vec3(rdram, v), load_vec3(rdram, r)));
                move(rdram, ctx, next, r, load_vec3(rdram, v));
                if (m == 1) {
                    call_with(rdram, ctx, fn::func_801902A8, {lw(rdram, links2), next, after, v});
                }
            }
            if (m > 1) {
                // A junction is not moved here: the recursive walk marks it, moves it by v and
                // follows its branches, with lists in a frame of its own.
                walk_from(rdram, ctx, level * 2, cur, next, load_vec3(rdram, v));
                break;
            }
            cur = next;
            next = after;
            if (m == 0) {
                break;
            }
        }
    }
}

// Clears 0x801A8460 and the visit bits of every node.
GVDA_FUNC(func_80190AF4) {
    sw(rdram, cleared_word, 0);
    uint32_t node = lw(rdram, g::newest_node);
    BoundedWalk walk(node_bound, "node chain");
    while (node != 0 && walk.next()) {
        // Marks outlive a walk, so without this a new walk would stop at nodes marked by the last
        // one.
        sw(rdram, node + 0x1C0, 0);
        node = lw(rdram, node + 0x28);
    }
}

// One step of the chain drag: node a0 follows a1 (or takes the step a2 when a1 is 0).
GVDA_FUNC(func_80190C94) {
    const uint32_t node = gpr(ctx, reg::a0), prev = gpr(ctx, reg::a1), step = gpr(ctx, reg::a2);
    if (prev != 0) {
        StackFrame frame(ctx, 0x90);
        const uint32_t e = frame.slot(0x18), u = frame.slot(0x24), axis = frame.slot(0x30), rotation = frame.slot(0x3C);
        const Vec3 a = load_vec3(rdram, prev + 0x3C);
        const Vec3 bw = load_vec3(rdram, node + 0x3C);
        const Vec3 ev{a.x - bw.x, a.y - bw.y, a.z - bw.z};
        store_vec3(rdram, e, ev);
        store_vec3(rdram, u, ev);
        call_with(rdram, ctx, fn::func_80194D34, {u});
        const float l = lwc1(rdram, prev + 0x228);
        const Vec3 uv = load_vec3(rdram, u);
        // Closes the gap to the length at prev +0x228, given that u is now a unit vector. With a
        // gap of (10, 0, 0) and length 4 the step is (6, 0, 0), which leaves the nodes 4 apart.
        store_vec3(rdram, current_step, {ev.x - l * uv.x, ev.y - l * uv.y, ev.z - l * uv.z});
        const float s = static_cast<float>(ldc1(rdram, 0x801B86F0) / static_cast<double>(l));
        const Vec3 ps = load_vec3(rdram, previous_step);
        // Scaled in place only for the calls below; the end of the function overwrites it with
        // this node's step.
        store_vec3(rdram, previous_step, {ps.x * s, ps.y * s, ps.z * s});
        store_vec3(rdram, e, {ev.x * s, ev.y * s, ev.z * s});
        call_with(rdram, ctx, fn::func_80194E54, {e, previous_step, axis});
        call_with(rdram, ctx, fn::func_80194CD8, {axis});
        // Must be read before the next call, which may change f0.
        const float angle = get_f32(ctx, 0);
        call_with(rdram, ctx, fn::func_80194D34, {axis});
        call_with(rdram, ctx, fn::func_80196334, {rotation, axis, f32_to_bits(angle)});
        call_with(rdram, ctx, fn::func_80196754, {node + 0xE8, rotation, node + 0xE8});
    } else {
        copy_words(rdram, step, current_step, 3);
    }
    const Vec3 c = load_vec3(rdram, current_step);
    store_vec3(rdram, node + 0x3C, add(load_vec3(rdram, node + 0x3C), c));
    store_vec3(rdram, previous_step, c);
}

// Drags the chain that starts at node a0 by (a1, a2, a3).
GVDA_FUNC(func_80190FA8) {
    uint32_t node = gpr(ctx, reg::a0);
    const uint32_t x = gpr(ctx, reg::a1), y = gpr(ctx, reg::a2), z = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x28);
    const uint32_t step = frame.slot(0x18);
    // Zero marks the first node, the only one that takes the given step; each later node follows
    // the one before it, which has already moved.
    uint32_t prev = 0;
    BoundedWalk walk(node_bound, "node chain");
    while (node != 0 && kind_of(rdram, node) == 4 && walk.next()) {
        sw(rdram, step, x);
        sw(rdram, step + 4, y);
        sw(rdram, step + 8, z);
        call_with(rdram, ctx, fn::func_80190C94, {node, prev, step});
        prev = node;
        node = lw(rdram, node + 0x20C);
    }
}

// Drags node a0 through the graph by (a1, a2, a3) in two passes; f0 = how far it moved.
GVDA_FUNC(func_8019107C) {
    const uint32_t node = gpr(ctx, reg::a0);
    const Vec3 d{bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2)), bits_to_f32(gpr(ctx, reg::a3))};
    StackFrame frame(ctx, 0x30);
    const uint32_t moved = frame.slot(0x18);
    const Vec3 kept = load_vec3(rdram, node + 0x3C);
    GVDA_CALL(func_80190AF4);
    sw(rdram, end_count, 0);
    walk_from(rdram, ctx, 1, 0, node, d);
    int32_t count = lw_s(rdram, end_count);
    if (count > end_capacity) {
        count = end_capacity;
    }
    for (int32_t j = 1; j <= count; ++j) {
        const uint32_t i = static_cast<uint32_t>(j);
        // The second pass refills the end list from entry 1, so it has to read its start nodes and
        // vectors from a copy.
        sw(rdram, kept_nodes + 4 * i, lw(rdram, end_nodes + 4 * i));
        copy_words(rdram, end_vectors + 12 * i, kept_vectors + 12 * i, 3);
    }
    sw(rdram, kept_count, static_cast<uint32_t>(count));
    sw(rdram, end_count, 0);
    for (int32_t j = 1; j <= count; ++j) {
        const uint32_t i = static_cast<uint32_t>(j);
        GVDA_CALL(func_80190AF4);
        walk_from(rdram, ctx, 1, 0, lw(rdram, kept_nodes + 4 * i), load_vec3(rdram, kept_vectors + 12 * i));
    }
    // Read after both passes, so the result includes any pull back from the anchored ends. The
    // call below must stay last, since its f0 is the return value.
    const Vec3 now = load_vec3(rdram, node + 0x3C);
    store_vec3(rdram, moved, {kept.x - now.x, kept.y - now.y, kept.z - now.z});
    call_with(rdram, ctx, fn::func_80194CD8, {moved});
}
