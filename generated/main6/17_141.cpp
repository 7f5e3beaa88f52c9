// Main-segment routines: retrace clients, the pad-replay script step, small dispatchers and the
// child-and-next node walk.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t mode_flags = 0x8032D603; // u8
constexpr uint32_t controller_size = 28;

// The scene walk's matrix stack: the s16 depth, the float matrices and their fixed-point copies.
constexpr uint32_t matrix_size = 64;
uint32_t depth(uint8_t* rdram) { return static_cast<uint32_t>(lh(rdram, global::depth_matrix_stack)); }
uint32_t matrix_at(uint32_t d) { return global::matrix_stack + matrix_size * d; }
void set_depth(uint8_t* rdram, uint32_t d) { sh(rdram, global::depth_matrix_stack, static_cast<uint16_t>(d)); }

// The draw state of the animation applied to the parts drawn next.
namespace anim_state {
using kind = Field<uint8_t, 0x00>;
using frame = Field<int16_t, 0x02>;
using multiplier = Field<float, 0x04>;
using cursor = Field<uint32_t, 0x08>;
using values = Field<uint32_t, 0x0C>;
} // namespace anim_state

// Object (type 24) and shadow (type 40) node fields.
namespace scene_node {
using flags = Field<uint16_t, 0x02>;
using children = Field<uint32_t, 0x10>;
using model = Field<uint32_t, 0x14>; // the graph an object node draws
using area = Field<uint8_t, 0x18>;
constexpr uint32_t angles = 0x1A, position = 0x20, scale = 0x2C, animation = 0x38;
using animation_data = Field<uint32_t, 0x3C>;
using matrix = Field<uint32_t, 0x50>;
constexpr uint32_t translation = 0x54;
using shadow_scale = Field<int16_t, 0x14>;
using shadow_opacity = Field<uint8_t, 0x16>;
using shadow_kind = Field<int8_t, 0x17>;
using kind = Field<int16_t, 0x00>;
using scale_factor = Field<float, 0x18>; // of a type-28 scale node
} // namespace scene_node
constexpr uint16_t billboard = 0x0004;
constexpr uint16_t animates_in_place = 0x0020;
constexpr int16_t scale_node = 28;
using root_area = Field<uint8_t, 0x14>;
using camera_roll = Field<int16_t, 0x38>;
using camera_matrix = Field<uint32_t, 0x34>;

// The scene walk of a ring of nodes (func_8027DEA8).
void walk(uint8_t* rdram, velkor_context* ctx, uint32_t ring) {
    set_gpr(ctx, reg::a0, ring);
    GVDA_CALL(func_8027DEA8);
}

// Walks the graph at n+0x14, with n as its parent for the walk, then the ring at n+0x10.
void walk_child_and_next(uint8_t* rdram, velkor_context* ctx, uint32_t n) {
    const uint32_t child = scene_node::model::load(rdram, n);
    if (child != 0) {
        sw(rdram, child + 0x0C, n);
        walk(rdram, ctx, child);
        sw(rdram, child + 0x0C, 0);
    }
    const uint32_t next = scene_node::children::load(rdram, n);
    if (next != 0) {
        walk(rdram, ctx, next);
    }
}

// dest = a x b (func_80379F60).
void multiply(uint8_t* rdram, velkor_context* ctx, uint32_t dest, uint32_t a, uint32_t b) {
    set_gpr(ctx, reg::a0, dest);
    set_gpr(ctx, reg::a1, a);
    set_gpr(ctx, reg::a2, b);
    GVDA_CALL(func_80379F60);
}

// Takes a fixed-point copy of the float matrix `m` as the matrix of depth `d`.
void fix_matrix(uint8_t* rdram, velkor_context* ctx, uint32_t d, uint32_t m) {
    set_gpr(ctx, reg::a0, 64);
    GVDA_CALL(func_80278F2C);
    const uint32_t fixed = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, fixed);
    set_gpr(ctx, reg::a1, m);
    GVDA_CALL(func_8037A434);
    sw(rdram, global::matrix_stack_fixed + 4 * d, fixed);
}

uint32_t pad_of(uint8_t* rdram, uint32_t n) {
    return controller::pad::load(rdram, controller::address + controller_size * n);
}

} // namespace

// Stores a2 and a3 in the record a1 and makes it retrace client 1 or 2 by the selector a0.
GVDA_FUNC(func_80246B14) {
    const uint32_t record = gpr(ctx, reg::a1);
    sw(rdram, record, gpr(ctx, reg::a2));
    sw(rdram, record + 4, gpr(ctx, reg::a3));
    if (gpr_s(ctx, reg::a0) == 1) {
        sw(rdram, global::retrace_client_1, record);
    } else if (gpr_s(ctx, reg::a0) == 2) {
        sw(rdram, global::retrace_client_2, record);
    }
}

// Replays the current entry {count, byte 2, byte 3, packed bits} of the pad script into
// controller 0's pad record.
GVDA_FUNC(func_80248498) {
    const uint32_t pad = pad_of(rdram, 0);
    sh(rdram, pad, lhu(rdram, pad) & 0xFF3F);
    const uint32_t entry = lw(rdram, global::hold_flag);
    if (entry == 0) {
        return;
    }
    const uint32_t other = pad_of(rdram, 1);
    if (other != 0) {
        sb(rdram, other + 2, 0);
        sb(rdram, other + 3, 0);
        sh(rdram, other, 0);
    }
    if (lbu(rdram, entry) == 0) {
        sb(rdram, pad + 2, 0);
        sb(rdram, pad + 3, 0);
        sh(rdram, pad, 0x0080);
        return;
    }
    const uint16_t kept = lhu(rdram, pad) & 0x1000;
    sb(rdram, pad + 2, lbu(rdram, entry + 1));
    sb(rdram, pad + 3, lbu(rdram, entry + 2));
    const uint32_t v = lbu(rdram, entry + 3);
    sh(rdram, pad, static_cast<uint16_t>(((v >> 4) << 12) | (v & 0xF)));
    sh(rdram, pad, lhu(rdram, pad) | kept);
    const uint8_t count = static_cast<uint8_t>(lbu(rdram, entry) - 1);
    sb(rdram, entry, count);
    if (count == 0) {
        sw(rdram, global::hold_flag, entry + 4);
    }
}

// Mode 1 or 2 starts its sound change; the mode is then ORed into the mode flags.
GVDA_FUNC(func_80248C58) {
    const uint32_t mode = gpr(ctx, reg::a0);
    if (mode == 1) {
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_803210D4);
    } else if (mode == 2) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 60);
        set_gpr(ctx, reg::a2, 40);
        GVDA_CALL(func_80320E3C);
    }
    sb(rdram, mode_flags, static_cast<uint8_t>(lbu(rdram, mode_flags) | mode));
}

GVDA_FUNC(func_8024B390) {
    const uint32_t a0 = gpr(ctx, reg::a0);
    GVDA_CALL(func_8027B164);
    set_gpr(ctx, reg::a0, a0);
    GVDA_CALL(func_8024B13C);
    const uint32_t area = lw(rdram, global::area_record);
    if (area != 0) {
        set_gpr(ctx, reg::a0, lw(rdram, area + 0x24));
        GVDA_CALL(func_802868F8);
    }
}

// v0 = 1 when the player's record accepts the change (selector 1: 0x20000, else 0x40000).
GVDA_FUNC(func_8024CA68) {
    const uint32_t selector = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, lw(rdram, global::player_state_pointer));
    GVDA_CALL(func_8024C8FC);
    if (gpr(ctx, reg::v0) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, selector == 1 ? 0x20000 : 0x40000);
    GVDA_CALL(func_8027A0A8);
    const uint32_t record = lw(rdram, global::player_state_pointer);
    sw(rdram, record + 4, lw(rdram, record + 4) & ~0x11u);
    set_gpr(ctx, reg::v0, 1);
}

// Ceiling above a position: the query at (x, a1 + 80, z), its surface written through a2.
GVDA_FUNC(func_80251AFC) {
    const uint32_t position = gpr(ctx, reg::a0);
    const float height = bits_to_f32(gpr(ctx, reg::a1));
    const uint32_t surface = gpr(ctx, reg::a2);
    set_f32(ctx, 12, lwc1(rdram, position));
    set_f32(ctx, 14, height + 80.0f);
    set_gpr(ctx, reg::a2, lw(rdram, position + 8));
    set_gpr(ctx, reg::a3, surface);
    GVDA_CALL(func_80381264);
}

GVDA_FUNC(func_80274EB0) {
    const uint32_t a0 = gpr(ctx, reg::a0);
    const uint32_t a1 = gpr(ctx, reg::a1);
    const uint32_t a2 = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, a0);
    GVDA_CALL(func_80255A34);
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    GVDA_CALL(func_802509B8);
    set_gpr(ctx, reg::a0, a0);
    GVDA_CALL(func_80250940);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::a0, a0);
        set_gpr(ctx, reg::a1, a2);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_80252CF4);
    }
}

// Walks the node's child (with the node as its parent for the walk) and then its next node.
GVDA_FUNC(func_8027DA10) { walk_child_and_next(rdram, ctx, gpr(ctx, reg::a0)); }

// Object node a0 (type 24) of the area being drawn: its matrix (given, a billboard, or its
// position and angles) times the current one, scaled, is pushed; a visible object is filed and
// its model and next nodes walked.
GVDA_FUNC(func_8027D6FC) {
    const uint32_t n = gpr(ctx, reg::a0);
    const uint32_t flag = (scene_node::flags::load(rdram, n) & animates_in_place) != 0 ? 1 : 0;
    if (root_area::load(rdram, lw(rdram, global::scene_root)) != scene_node::area::load(rdram, n)) {
        return;
    }
    StackFrame frame(ctx, 0x70);
    const uint32_t local = frame.slot(0x20);
    const uint32_t d = depth(rdram);
    const uint32_t m = matrix_at(d + 1);
    if (scene_node::matrix::load(rdram, n) != 0) {
        multiply(rdram, ctx, m, scene_node::matrix::load(rdram, n), matrix_at(d));
    } else if ((scene_node::flags::load(rdram, n) & billboard) != 0) {
        set_gpr(ctx, reg::a0, m);
        set_gpr(ctx, reg::a1, matrix_at(d));
        set_gpr(ctx, reg::a2, n + scene_node::position);
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(camera_roll::load(rdram, lw(rdram, global::display_ancestor_276))));
        GVDA_CALL(func_80379798);
    } else {
        set_gpr(ctx, reg::a0, local);
        set_gpr(ctx, reg::a1, n + scene_node::position);
        set_gpr(ctx, reg::a2, n + scene_node::angles);
        GVDA_CALL(func_80379440);
        multiply(rdram, ctx, m, local, matrix_at(d));
    }
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, m);
    set_gpr(ctx, reg::a2, n + scene_node::scale);
    GVDA_CALL(func_8037A29C);
    set_depth(rdram, d + 1);
    scene_node::matrix::store(rdram, n, m);
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, n + scene_node::translation + i, lw(rdram, m + 0x30 + i));
    }
    if (scene_node::animation_data::load(rdram, n) != 0) {
        set_gpr(ctx, reg::a0, n + scene_node::animation);
        set_gpr(ctx, reg::a1, flag);
        GVDA_CALL(func_8027CF38);
    }
    set_gpr(ctx, reg::a0, n);
    set_gpr(ctx, reg::a1, m);
    GVDA_CALL(func_8027D518);
    if (gpr(ctx, reg::v0) != 0) {
        fix_matrix(rdram, ctx, d + 1, m);
        sw(rdram, global::display_ancestor_24, n);
        walk_child_and_next(rdram, ctx, n);
        sw(rdram, global::display_ancestor_24, 0);
    }
    set_depth(rdram, d);
    anim_state::kind::store(rdram, global::draw_state, 0);
    scene_node::matrix::store(rdram, n, 0);
}

// Shadow node a0 (type 40) of the object being drawn: the shadow under the object (moved with
// the root of its animation) is filed at its place in the camera's frame; the children are
// walked in every case.
GVDA_FUNC(func_8027D0B8) {
    const uint32_t n = gpr(ctx, reg::a0);
    const uint32_t camera = lw(rdram, global::display_ancestor_276);
    const uint32_t object = lw(rdram, global::display_ancestor_24);
    if (camera != 0 && object != 0) {
        StackFrame frame(ctx, 0x98);
        const uint32_t point = frame.slot(0x20), translate = frame.slot(0x30), cursor = frame.slot(0x70);
        const uint32_t d = depth(rdram);
        if (lw(rdram, global::display_object) != 0) {
            set_gpr(ctx, reg::a0, point);
            set_gpr(ctx, reg::a1, matrix_at(d));
            set_gpr(ctx, reg::a2, camera_matrix::load(rdram, camera));
            GVDA_CALL(func_8037A550);
        } else {
            for (uint32_t i = 0; i < 12; i += 4) {
                sw(rdram, point + i, lw(rdram, object + scene_node::position + i));
            }
        }
        const float object_scale = lwc1(rdram, object + scene_node::scale);
        const int16_t scale =
            static_cast<int16_t>(trunc_w(static_cast<float>(scene_node::shadow_scale::load(rdram, n)) * object_scale));
        const uint8_t kind = anim_state::kind::load(rdram, global::draw_state);
        if (kind == 1 || kind == 3) {
            const uint32_t state = global::draw_state;
            sw(rdram, cursor, anim_state::cursor::load(rdram, state));
            auto root_value = [&]() {
                set_gpr(ctx, reg::a0, static_cast<uint32_t>(anim_state::frame::load(rdram, state)));
                set_gpr(ctx, reg::a1, cursor);
                GVDA_CALL(func_8037C7D8);
                return static_cast<float>(lh(rdram, anim_state::values::load(rdram, state) + 2 * gpr(ctx, reg::v0)));
            };
            float x = root_value();
            sw(rdram, cursor, lw(rdram, cursor) + 4); // the y channel
            float z = root_value();
            float factor = anim_state::multiplier::load(rdram, state);
            const uint32_t first = scene_node::children::load(rdram, n);
            if (first != 0 && scene_node::kind::load(rdram, first) == scale_node) {
                factor *= scene_node::scale_factor::load(rdram, first);
            }
            x *= factor;
            z *= factor;
            const uint16_t yaw = static_cast<uint16_t>(lh(rdram, object + 0x1C));
            const float s = sine(rdram, yaw), c = cosine(rdram, yaw);
            swc1(rdram, point, lwc1(rdram, point) + (x * c + z * s));
            swc1(rdram, point + 8, lwc1(rdram, point + 8) + (z * c - x * s));
        }
        set_f32(ctx, 12, lwc1(rdram, point));
        set_f32(ctx, 14, lwc1(rdram, point + 4));
        set_gpr(ctx, reg::a2, lw(rdram, point + 8));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(scale));
        sw(rdram, frame.outgoing_arg(0), scene_node::shadow_opacity::load(rdram, n));
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(scene_node::shadow_kind::load(rdram, n)));
        GVDA_CALL(func_802CF34C);
        const uint32_t list = gpr(ctx, reg::v0);
        if (list != 0) {
            set_gpr(ctx, reg::a0, translate);
            set_gpr(ctx, reg::a1, point);
            GVDA_CALL(func_80378F24);
            const uint32_t m = matrix_at(d + 1);
            multiply(rdram, ctx, m, translate, camera_matrix::load(rdram, lw(rdram, global::display_ancestor_276)));
            set_depth(rdram, d + 1);
            fix_matrix(rdram, ctx, d + 1, m);
            set_gpr(ctx, reg::a0, list & 0x1FFFFFFF);
            set_gpr(ctx, reg::a1, scene_node::flags::load(rdram, n) >> 8);
            GVDA_CALL(func_8027B904);
            set_depth(rdram, d);
        }
    }
    const uint32_t children = scene_node::children::load(rdram, n);
    if (children != 0) {
        walk(rdram, ctx, children);
    }
}

// a0 takes the height of the subject plus a2, and a1 is swung round the subject (raised by a2)
// to a0's heading at its own distance and pitch.
GVDA_FUNC(func_8027FF00) {
    const uint32_t first = gpr(ctx, reg::a0), second = gpr(ctx, reg::a1);
    const float raise = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x40);
    const uint32_t centre = frame.slot(0x1C);
    const uint32_t d0 = frame.slot(0x28), p0 = frame.slot(0x2C), y0 = frame.slot(0x2E);
    const uint32_t d1 = frame.slot(0x30), p1 = frame.slot(0x34), y1 = frame.slot(0x36);
    set_gpr(ctx, reg::a0, centre);
    set_gpr(ctx, reg::a1, lw(rdram, global::camera_subject_pointer) + 0x04);
    GVDA_CALL(func_80378800);
    swc1(rdram, centre + 4, lwc1(rdram, centre + 4) + raise);
    auto measure = [&](uint32_t to, uint32_t distance, uint32_t pitch, uint32_t yaw) {
        sw(rdram, frame.outgoing_arg(0), yaw);
        set_gpr(ctx, reg::a0, centre);
        set_gpr(ctx, reg::a1, to);
        set_gpr(ctx, reg::a2, distance);
        set_gpr(ctx, reg::a3, pitch);
        GVDA_CALL(func_8037A69C);
    };
    measure(first, d0, p0, y0);
    measure(second, d1, p1, y1);
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, y0))));
    set_gpr(ctx, reg::a0, centre);
    set_gpr(ctx, reg::a1, second);
    set_gpr(ctx, reg::a2, lw(rdram, d1));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, p1))));
    GVDA_CALL(func_8037A788);
    swc1(rdram, first + 4, lwc1(rdram, lw(rdram, global::camera_subject_pointer) + 0x08) + raise);
}
