// Body objects: creation, reset and per-frame update.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

// Creates body objects, sets them up and updates them each frame. func_801924F4 fills in a new
// body and resets it through func_80192204, func_80193988 runs the set-up steps over a group, and
// func_80193804 runs the frame update, where func_801936DC picks the work by the mode at +0x1EC.
// The node steps find their body through the current_body global, so it must be set before they
// run. The mode-7 update goes from clearing the frame's sums through placing the nodes to applying
// the averaged sums and the switch matrix.
constexpr uint32_t current_body = g::current_body_object; // 0x801BAC80
constexpr uint32_t body_counter = 0x801BAC88;
constexpr uint32_t box = 0x801B9F30; // f32 min x, y, z, max x, y, z
constexpr uint32_t placed_count = 0x801B9F50;
constexpr uint32_t samples = 0x801B9F54;
constexpr uint32_t switch_matrix = 0x801B9F58;
constexpr uint32_t torque_sum = 0x801B9FA8, force_sum = 0x801B9FB8, weight_sum = 0x801B9FC4;
constexpr uint32_t turn_down = 0x801B9AD8, run_root = 0x801B9ADC, turn_up = 0x801B9AE0, hold = 0x801B9B04;
constexpr uint32_t shape_matrix = 0x801B9FC8;

void zero3(uint8_t* rdram, uint32_t at) { store_vec3(rdram, at, {0.0f, 0.0f, 0.0f}); }

void timer_start(uint8_t* rdram, velkor_context* ctx, uint32_t name) { call_with(rdram, ctx, fn::func_8018CF70, {name}); }
void timer_stop(uint8_t* rdram, velkor_context* ctx, uint32_t name) { call_with(rdram, ctx, fn::func_8018D02C, {name}); }

// The switch matrix becomes R x itself, R the turn about the body's first row by `angle`.
void turn_switch(uint8_t* rdram, velkor_context* ctx, uint32_t body, float angle) {
    StackFrame frame(ctx, 0x68);
    const uint32_t axis = frame.slot(0x18), r = frame.slot(0x24);
    // The first three floats of the matrix at +0x128 serve as the axis; the body's own matrix is
    // not changed here.
    copy_words(rdram, body + 0x128, axis, 3);
    call_with(rdram, ctx, fn::func_80196334, {r, axis, f32_to_bits(angle)});
    call_with(rdram, ctx, fn::func_80196754, {r, switch_matrix, switch_matrix});
    // Drops the value that func_801927E4 otherwise carries from frame to frame in +0xA4, even if
    // the body turns out to be held.
    zero3(rdram, body + 0xA4);
}

} // namespace

// Node and link counters = 0.
GVDA_FUNC(func_80192028) {
    sw(rdram, g::data_801bab04, 0);
    sw(rdram, 0x801BAB08, 0);
    sw(rdram, 0x801BAB0C, 0);
}

// The bounding box of body a0's groups, scaled by the body's scale.
GVDA_FUNC(func_80192050) {
    const uint32_t body = gpr(ctx, reg::a0);
    GVDA_CALL(func_8017BDF0);
    // Both groups add to the same global box, and a zero group is skipped.
    for (const uint32_t at : {0x1D0u, 0x1C8u}) {
        const uint32_t group = lw(rdram, body + at);
        if (group != 0) {
            walk(rdram, ctx, 0xFFFFFF, 0x8017BE60, group);
        }
    }
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t at = box + 4 * i;
        // i % 3 pairs each minimum and maximum with the scale of its own axis: i = 4, the maximum
        // y, uses the scale at +0x1B0, as does i = 1. A minimum x of -2 with scale 3 becomes -6.
        swc1(rdram, at, lwc1(rdram, at) * lwc1(rdram, body + 0x1AC + 4 * (i % 3)));
    }
    copy_words(rdram, box, body + 0xBC, 6);
}

// Resets body a0, builds its matrices and resets its nodes and links.
GVDA_FUNC(func_80192204) {
    const uint32_t body = gpr(ctx, reg::a0);
    copy_words(rdram, body + 0x20, body + 0x14, 3);
    zero3(rdram, body + 0x50);
    zero3(rdram, body + 0xA4);
    call_with(rdram, ctx, fn::func_80192050, {body});
    call_with(rdram, ctx, fn::func_801970CC, {0x801B8740, body + 0x1AC});
    call_with(rdram, ctx, fn::func_801970E8, {0x801B874C, body + 0xBC});
    // Has to come before the node walks, because func_80191360 takes the matrix and position from
    // the current body.
    sw(rdram, current_body, body);
    sw(rdram, g::data_801bac84, 0);
    call_with(rdram, ctx, fn::func_801963C0, {body + 0x168});
    call_with(rdram, ctx, fn::func_801963C0, {body + 0xE8});
    call_with(rdram, ctx, fn::func_80194360, {body + 0xE8, body + 0x68});
    call_with(rdram, ctx, fn::func_80194424, {body + 0xE8, body + 0x14});
    // Fills +0x128, the matrix used to place the nodes, so it too must be done before the walks.
    call_with(rdram, ctx, fn::func_801964A0, {body + 0xE8, body + 0x128});
    const uint32_t group = lw(rdram, body + 0x1C8);
    if (group != 0) {
        walk(rdram, ctx, 4, 0x80191744, group);
        // Placing must follow the reset: func_80191744 sets +0x14 and +0x3C to the bare home
        // position, and func_80191360 then replaces both with values in the body's frame.
        walk(rdram, ctx, 4, 0x80191360, group);
        walk(rdram, ctx, 2, 0x8018FC98, group);
        walk(rdram, ctx, 2, 0x8018FBA8, group);
    }
}

// Mode-4 set-up of body a0: publishes its matrix and scales its shape's members.
GVDA_FUNC(func_8019243C) {
    const uint32_t body = gpr(ctx, reg::a0);
    // Happens for every mode, before the test below.
    sw(rdram, current_body, body);
    if (lw_s(rdram, body + 0x1EC) != 4) {
        return;
    }
    const uint32_t shape = lw(rdram, body + 0x1A8);
    if (shape != 0) {
        // Stores the address, not a copy, so a reader sees later changes to the body's matrix.
        sw(rdram, shape_matrix, body + 0x128);
        call_with(rdram, ctx, fn::func_801818A0, {lw(rdram, shape + 0x20)});
    }
    const uint32_t group = lw(rdram, body + 0x1C8);
    if (group != 0) {
        walk(rdram, ctx, 4, 0x80181CC8, group);
    }
}

// v0 = a new body of shape a1, group a2, word a3 and group [sp+16] (a0 is not read).
GVDA_FUNC(func_801924F4) {
    const uint32_t shape = gpr(ctx, reg::a1), group = gpr(ctx, reg::a2), word = gpr(ctx, reg::a3);
    const uint32_t second = stack_arg(rdram, ctx, 0);
    const uint32_t body = call_with(rdram, ctx, fn::func_8017C300, {32});
    call_with(rdram, ctx, fn::func_801963C0, {body + 0x128});
    zero3(rdram, body + 0x20);
    // Incremented before use, so the first body after func_80193C50 gets number 1.
    const uint32_t serial = lw(rdram, body_counter) + 1;
    sw(rdram, body_counter, serial);
    sw(rdram, body + 0x38, serial);
    // Scale, groups and the home position at +0x20 must be in place before func_80192204, which
    // reads them for the box, the node walks and the start position.
    store_vec3(rdram, body + 0x1AC, {1.0f, 1.0f, 1.0f});
    sw(rdram, body + 0x1A8, shape);
    sw(rdram, body + 0x1C8, group);
    sw(rdram, body + 0x1CC, word);
    sw(rdram, body + 0x1D0, second);
    // func_801936DC has no case for mode 0 and ends in fatal, so a mode must be set before the
    // first update.
    sw(rdram, body + 0x1EC, 0);
    sw(rdram, body + 0x210, 0);
    sw(rdram, body + 0x21C, 0);
    sw(rdram, body + 0x3C, 1);
    sw(rdram, body + 0x40, 0);
    sw(rdram, body + 0x1C4, 0);
    call_with(rdram, ctx, fn::func_80192204, {body});
    // Set last, because the calls above may change v0.
    set_gpr(ctx, reg::v0, body);
}

// Clears the frame's sums and motion fields of body a0, applies gravity and its velocity.
GVDA_FUNC(func_80192668) {
    const uint32_t body = gpr(ctx, reg::a0);
    for (const uint32_t at : {0x44u, 0x74u, 0x80u, 0xD4u}) {
        zero3(rdram, body + at);
    }
    swc1(rdram, body + 0xE0, 0.0f);
    sw(rdram, placed_count, 0);
    zero3(rdram, torque_sum);
    zero3(rdram, force_sum);
    swc1(rdram, weight_sum, 0.0f);
    if ((lw(rdram, body + 0x34) & 0x1) != 0) {
        // +0x54 is the y part of the velocity at +0x50. The velocity is loaded after this, so
        // gravity acts in the same frame: from rest at height 100 the body goes to 96, and to 88
        // in the next frame if nothing else acts.
        swc1(rdram, body + 0x54, static_cast<float>(static_cast<double>(lwc1(rdram, body + 0x54)) + -4.0));
    }
    const Vec3 p = load_vec3(rdram, body + 0x14), v = load_vec3(rdram, body + 0x50);
    store_vec3(rdram, body + 0x14, {p.x + v.x, p.y + v.y, p.z + v.z});
}

// Applies the frame's averaged sums, then integrates body a0's frame velocity and angles.
GVDA_FUNC(func_801927E4) {
    const uint32_t body = gpr(ctx, reg::a0);
    const int32_t count = lw_s(rdram, samples);
    // Without samples the sums are left unused, which also avoids a division by zero below.
    if (count != 0) {
        const float weight = lwc1(rdram, weight_sum);
        if (weight != 0.0f) {
            const Vec3 f = load_vec3(rdram, force_sum);
            // The force sum is divided by the weight here and by the count below, the torque sum
            // only by the count. With weight 2 and count 3, a force of 12 becomes 2 and a torque
            // of 12 becomes 4.
            store_vec3(rdram, force_sum, {f.x / weight, f.y / weight, f.z / weight});
        }
        const double r = 1.0 / static_cast<double>(count);
        for (const uint32_t sum : {force_sum, torque_sum}) {
            for (uint32_t i = 0; i < 12; i += 4) {
                swc1(rdram, sum + i, static_cast<float>(static_cast<double>(lwc1(rdram, sum + i)) * r));
            }
        }
        // Works on the current body, not on a0; func_801936DC makes the two the same.
        call_with(rdram, ctx, fn::func_8017E6C4, {lw(rdram, current_body), force_sum, torque_sum});
        call_with(rdram, ctx, fn::func_8017E978, {lw(rdram, current_body), force_sum, torque_sum});
    }
    const Vec3 a = load_vec3(rdram, body + 0xA4), w = load_vec3(rdram, body + 0x80);
    store_vec3(rdram, body + 0xA4, {a.x + w.x, a.y + w.y, a.z + w.z});
    for (uint32_t i = 0; i < 12; i += 4) {
        const float f = static_cast<float>(static_cast<double>(lwc1(rdram, body + 0x74 + i)) * 1.0);
        swc1(rdram, body + 0x74 + i, f);
        swc1(rdram, body + 0x50 + i, lwc1(rdram, body + 0x50 + i) + f);
        // The position gets f as well because func_80192668 already moved it by the old velocity.
        // With a velocity of 5 and f = 2 it moved 5 there and moves 2 here, 7 in all, which
        // matches the new velocity.
        swc1(rdram, body + 0x14 + i, lwc1(rdram, body + 0x14 + i) + f);
    }
    call_with(rdram, ctx, fn::func_8017EB2C, {body});
    const struct {
        uint32_t at, factor;
    } damping[] = {{0xA4, 0x801B8930}, {0xAC, 0x801B8938}, {0xA8, 0x801B8940}};
    for (const auto& d : damping) {
        // Damping comes after func_8017EB2C, so that call still sees the undamped values.
        swc1(rdram, body + d.at, static_cast<float>(static_cast<double>(lwc1(rdram, body + d.at)) * ldc1(rdram, d.factor)));
    }
}

// Places body a0 on its carrier object and runs the node steps.
GVDA_FUNC(func_80192C10) {
    const uint32_t body = gpr(ctx, reg::a0);
    const uint32_t group = lw(rdram, body + 0x1C8);
    if (group == 0) {
        return;
    }
    // Read without a zero test, so a body with a node group must have a carrier by now.
    const uint32_t carrier = lw(rdram, body + 0x1F0);
    StackFrame frame(ctx, 0x28);
    const uint32_t p = frame.slot(0x18);
    copy_words(rdram, body + 0x1F4, p, 3);
    // The offset at +0x1F4 is transformed in a copy and keeps its value for the next frame.
    call_with(rdram, ctx, fn::func_80196570, {p, carrier + 0x128});
    const Vec3 q = load_vec3(rdram, p), c = load_vec3(rdram, carrier + 0x14);
    store_vec3(rdram, body + 0x14, {q.x + c.x, q.y + c.y, q.z + c.z});
    store_vec3(rdram, body + 0x200, {0.0f, 10.0f, -4.0f});
    call_with(rdram, ctx, fn::func_80196570, {body + 0x200, carrier + 0x128});
    // func_80191964 copies the position of the current body, so that must be this body and its
    // +0x14 must already be set. The anchored nodes are put in place before func_80191FC8 drags
    // the rest.
    walk(rdram, ctx, 4, 0x80191964, group);
    call_with(rdram, ctx, fn::func_80191FC8, {group});
    walk(rdram, ctx, 2, 0x8018F468, lw(rdram, body + 0x20C));
}

// Mode 4: the weighted pushes of body a0's nodes, with the switch matrix reset.
GVDA_FUNC(func_80192D9C) {
    const uint32_t body = gpr(ctx, reg::a0);
    trace_push(rdram, ctx, 0x801B8770);
    call_with(rdram, ctx, fn::func_801963C0, {switch_matrix});
    const uint32_t group = lw(rdram, body + 0x1C8);
    if (group != 0) {
        walk(rdram, ctx, 4, 0x80191500, group);
    }
    trace_pop(rdram, ctx);
}

// Mode 7: the turn switches, then the body motion unless it is held.
GVDA_FUNC(func_80192E0C) {
    const uint32_t body = gpr(ctx, reg::a0);
    if (lw(rdram, run_root) != 0) {
        GVDA_CALL(func_8017E3F8);
    }
    // Rebuilt on each call, so turns do not add up in it. With both switches on, the turns by 4
    // and -4 about the same axis cancel out.
    call_with(rdram, ctx, fn::func_801963C0, {switch_matrix});
    if (lw(rdram, turn_up) != 0) {
        turn_switch(rdram, ctx, body, 4.0f);
    }
    if (lw(rdram, turn_down) != 0) {
        turn_switch(rdram, ctx, body, -4.0f);
    }
    if (lw(rdram, hold) != 0) {
        // A held body skips the product below, so a turn made in this call never reaches its
        // matrix.
        return;
    }
    // Must run first: it moves the body and zeroes placed_count, which func_80191360 then raises
    // by one for each node.
    call_with(rdram, ctx, fn::func_80192668, {body});
    const uint32_t group = lw(rdram, body + 0x1C8);
    if (group != 0) {
        // The order matters: func_80191360 writes the new node position, and func_80191530
        // subtracts the previous one from it to get the velocity.
        for (const uint32_t step : {0x80191360u, 0x80191530u, 0x80191638u, 0x801912E8u}) {
            walk(rdram, ctx, 4, step, group);
        }
    }
    call_with(rdram, ctx, fn::func_801927E4, {body});
    call_with(rdram, ctx, fn::func_80196754, {body + 0x128, switch_matrix, body + 0x128});
    if (group != 0) {
        walk(rdram, ctx, 4, 0x80191500, group);
        walk(rdram, ctx, 2, 0x8018FBA8, group);
    }
}

// The per-frame update of body a0 by its mode.
GVDA_FUNC(func_801936DC) {
    const uint32_t body = gpr(ctx, reg::a0);
    // Set before the mode is looked at, since the steps reached from here read it.
    sw(rdram, current_body, body);
    const int32_t mode = lw_s(rdram, body + 0x1EC);
    switch (mode) {
    case 1:
    case 6:
        break;
    case 2:
        timer_start(rdram, ctx, 0x801B8798);
        call_with(rdram, ctx, fn::func_8018197C, {body});
        timer_stop(rdram, ctx, 0x801B8798);
        break;
    case 3:
        call_with(rdram, ctx, fn::func_80193610, {body});
        break;
    case 4:
        timer_start(rdram, ctx, 0x801B8780);
        call_with(rdram, ctx, fn::func_80192D9C, {body});
        timer_stop(rdram, ctx, 0x801B8780);
        break;
    case 5:
        call_with(rdram, ctx, fn::func_801824E0, {body});
        break;
    case 7:
        call_with(rdram, ctx, fn::func_80192E0C, {body});
        break;
    default:
        // Passes the body's serial number and the unknown mode along with the message.
        fatal(rdram, ctx, 0x801B87B0, lw(rdram, body + 0x38), static_cast<uint32_t>(mode));
        break;
    }
}

// The update pass over the bodies of group a0.
GVDA_FUNC(func_80193804) {
    const uint32_t group = gpr(ctx, reg::a0);
    trace_push(rdram, ctx, 0x801B87D8);
    timer_start(rdram, ctx, 0x801B87E4);
    // Runs over the whole group before the first body is updated.
    walk(rdram, ctx, 32, 0x801923D4, group);
    walk(rdram, ctx, 32, 0x801936DC, group);
    timer_stop(rdram, ctx, 0x801B87F0);
    trace_pop(rdram, ctx);
}

// Mode-2 set-up of body a0: its shape collects the vertices whose weight is not 1.0.
GVDA_FUNC(func_8019387C) {
    const uint32_t body = gpr(ctx, reg::a0);
    const uint32_t shape = lw(rdram, body + 0x1A8);
    if (lw_s(rdram, body + 0x1EC) != 2 || shape == 0) {
        return;
    }
    const uint32_t moving = call_with(rdram, ctx, fn::func_8017DA04, {0});
    sw(rdram, shape + 0x24, moving);
    for_each_member(rdram, lw(rdram, shape + 0x20), [&](uint32_t vertex) {
        // An exact comparison, so a weight of 0.999 still counts as different. If no vertex
        // qualifies, the shape keeps a new group to which nothing was added.
        if (static_cast<double>(lwc1(rdram, vertex + 0x3C)) != 1.0) {
            call_with(rdram, ctx, fn::func_8017DC14, {lw(rdram, shape + 0x24), vertex});
        }
    });
}

// The set-up pass over the bodies of group a0.
GVDA_FUNC(func_80193988) {
    const uint32_t group = gpr(ctx, reg::a0);
    // Each step finishes for all bodies before the next one starts. The reset comes first because
    // it builds the matrix whose address func_8019243C publishes.
    for (const uint32_t step : {0x80192204u, 0x801923D4u, 0x8019243Cu, 0x8019387Cu}) {
        walk(rdram, ctx, 32, step, group);
    }
}

// Body counter = 0.
GVDA_FUNC(func_80193C50) { sw(rdram, body_counter, 0); }
