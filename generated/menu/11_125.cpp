// Per-frame update passes by object kind: the pass driver, fades, drags and cameras.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>
#include <cstdlib>

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;
namespace input = gvda::records::menu_input;

namespace {

// The pass driver reads this word again before each pass, so a pass that stores another group here
// redirects the passes after it.
constexpr uint32_t updated_group = g::root_group;    // 0x801B9FA4
constexpr uint32_t pass_camera = g::data_801b9f48;   // the view's word +0x24
constexpr uint32_t pass_view = g::view_being_updated; // 0x801B9F4C
constexpr uint32_t input_state_word = 0x801B9B88;

void raise(uint8_t* rdram, velkor_context* ctx, uint32_t bits) { call_with(rdram, ctx, fn::func_80178254, {bits}); }

void add3(uint8_t* rdram, uint32_t at, Vec3 d) {
    const Vec3 v = load_vec3(rdram, at);
    store_vec3(rdram, at, {v.x + d.x, v.y + d.y, v.z + d.z});
}

// Turns the pair of floats at `u` and `v` by `angle`.
void turn_pair(uint8_t* rdram, velkor_context* ctx, float angle, uint32_t u, uint32_t v) {
    // The angle goes in float register 12 and takes the place of the first argument, which is why
    // the two addresses start at a1 and not at a0.
    set_f32(ctx, 12, angle);
    set_gpr(ctx, reg::a1, u);
    set_gpr(ctx, reg::a2, v);
    GVDA_CALL(func_801949C0);
}

} // namespace

// Updates the two groups of view a0 under the pass's trace name.
GVDA_FUNC(func_8018159C) {
    // The view is kept in a local because argument registers need not survive the calls below.
    const uint32_t v = gpr(ctx, reg::a0);
    trace_push(rdram, ctx, 0x801B5CB0);
    // The camera and view words are stored before the first group runs, so that the passes of both
    // groups can read them.
    sw(rdram, pass_camera, lw(rdram, v + 0x24));
    sw(rdram, pass_view, v);
    // An empty slot still stores 0, so no stale group stays behind. After the loop the word holds
    // the second slot's group, or 0 if that slot is empty.
    for (const uint32_t at : {v + 0x28, v + 0x2C}) {
        const uint32_t group = lw(rdram, at);
        if (group != 0) {
            sw(rdram, updated_group, group);
            GVDA_CALL(func_801814F0);
        } else {
            sw(rdram, updated_group, 0);
        }
    }
    trace_pop(rdram, ctx);
}

// Runs the update passes over the group being updated, while the update switch is on.
GVDA_FUNC(func_801814F0) {
    if (lw(rdram, g::update_switch) == 0) {
        return;
    }
    // The array order is the run order: the fades come second and the point update third, so a
    // fade has moved on before the points of the same group do.
    const fn::Id passes[] = {fn::func_8018C2B0, fn::func_801814B8, fn::func_801836B0,
                             fn::func_80180A64, fn::func_80193804, fn::func_80181114};
    for (const fn::Id pass : passes) {
        call_with(rdram, ctx, pass, {lw(rdram, updated_group)});
    }
}

// The fades (kind 0x80000) of group a0.
GVDA_FUNC(func_801814B8) { walk(rdram, ctx, 0x80000, 0x8018114C, gpr(ctx, reg::a0)); }

// The drag update on every object of group a0.
GVDA_FUNC(func_80180AB4) { walk(rdram, ctx, 0xFFFFFF, 0x80180764, gpr(ctx, reg::a0)); }

// The set-up pass of group a0's bodies, then its interpolated records.
GVDA_FUNC(func_80181634) {
    const uint32_t group = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_80193988, {group});
    walk(rdram, ctx, 0x2000, 0x8018C0F4, group);
}

// Advances the fade of object a0 while it is fading (state 3).
GVDA_FUNC(func_8018114C) {
    const uint32_t o = gpr(ctx, reg::a0);
    // In other states the object is left untouched, including a restart bit that is already set.
    // That bit waits until the state is 3.
    if (lw_s(rdram, o + 0x40) != 3) {
        return;
    }
    float level = lwc1(rdram, o + 0x30);
    if (level > 0.0f) {
        // The step is subtracted in double precision and then narrowed. With a step of 0.25, a
        // level of 0.5 becomes 0.25, and 0.1 becomes -0.15, which the next test lifts to 0.
        level = static_cast<float>(static_cast<double>(level) - ldc1(rdram, 0x801B5EC8));
    }
    if (level < 0.0f) {
        level = 0.0f;
    }
    const uint32_t flags = lw(rdram, o + 0x3C);
    // Bit 0 restarts the fade: it overrides the level just computed with 1.0 and is cleared below,
    // so one request restarts it once. The first decrease comes with the next update.
    if ((flags & 1) != 0) {
        level = 1.0f;
    }
    swc1(rdram, o + 0x30, level);
    sw(rdram, o + 0x3C, flags & ~1u);
}

// Drags object a0 by the cursor's movement, turned into the active view's frame.
GVDA_FUNC(func_80180764) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t v = lw(rdram, g::current_view_record);
    if (v == 0) {
        return;
    }
    StackFrame frame(ctx, 0x68);
    const uint32_t inverse = frame.slot(0x18), move = frame.slot(0x58);
    call_with(rdram, ctx, fn::func_80194CD8, {v + 0x40});
    // The scale grows with the value returned for the view's vector at +0x40. A result of 500
    // gives 0.5, so a cursor difference of 10 becomes a move of 5.0.
    const float d = get_f32(ctx, 0) / 1000.0f;
    const uint32_t in = input::address;
    const float dx = static_cast<float>(lw_s(rdram, in + 0xD0) - lw_s(rdram, in + 0xB8)) * d;
    const float dy = -(static_cast<float>(lw_s(rdram, in + 0xD4) - lw_s(rdram, in + 0xBC)) * d);
    store_vec3(rdram, move, {dx, dy, 0.0f});
    // The first call fills the matrix slot and the second applies it to the move in place. The
    // move must be stored before them and is read back only after them.
    call_with(rdram, ctx, fn::func_80194FBC, {v + 0xE8, inverse});
    call_with(rdram, ctx, fn::func_80196680, {move, inverse});
    // The signed comparison tests bit 31 of the state word: 0x80000000 lets the drag go on,
    // 0x7FFFFFFF ends it here.
    if ((lhu(rdram, o + 0x12) & 0x0004) == 0 || lw_s(rdram, input_state_word) >= 0) {
        return;
    }
    raise(rdram, ctx, 8);
    // The two distances are added, not combined as a length: 6 and -5 give 11 and raise the bit, 5
    // and 5 give 10 and do not.
    if (std::abs(lw_s(rdram, in + 0xC0)) + std::abs(lw_s(rdram, in + 0xC4)) > 10) {
        raise(rdram, ctx, 16);
    }
    const Vec3 m = load_vec3(rdram, move);
    // The position lies at a different offset in each kind. An object of another kind has raised
    // the bits above but is not moved.
    switch (kind_of(rdram, o)) {
    case 0x4:
        add3(rdram, o + 0x158, m);
        break;
    case 0x8:
        add3(rdram, o + 0x20, m);
        break;
    case 0x20:
        add3(rdram, o + 0x14, m);
        break;
    default:
        break;
    }
}

// Kind 512, a camera: follows its object, steps its presets and turns with the C buttons.
GVDA_FUNC(func_80180AF0) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t in = input::address;
    StackFrame frame(ctx, 0x70);
    const uint32_t followed = frame.slot(0x18), other = frame.slot(0x28);
    const uint32_t flags = lw(rdram, o + 0x2C);
    if ((flags & 0x10) != 0) {
        const uint32_t target = lw(rdram, o + 0x30);
        if (target != 0) {
            // This call selects the target. The next two take just a destination, so they must
            // follow it directly.
            call_with(rdram, ctx, fn::func_80186C84, {target});
            call_with(rdram, ctx, fn::func_80188B7C, {followed});
            call_with(rdram, ctx, fn::func_8018AFB0, {other});
            const float k = lwc1(rdram, o + 0x184);
            // Each update covers the fraction k of the remaining gap: from 1.0 towards 3.0 with k
            // = 0.25 the value becomes 1.5. The middle component is not followed.
            swc1(rdram, o + 0x58, lwc1(rdram, o + 0x58) + (lwc1(rdram, other) - lwc1(rdram, o + 0x58)) * k);
            swc1(rdram, o + 0x60, lwc1(rdram, o + 0x60) + (lwc1(rdram, other + 8) - lwc1(rdram, o + 0x60)) * k);
        }
        // The rows are built from the stored direction even without a target, so the camera keeps
        // its last heading. The row {z, 0, -x} is perpendicular to {x, 0, z}, since their products
        // cancel.
        const float x = lwc1(rdram, o + 0x58), z = lwc1(rdram, o + 0x60);
        store_vec3(rdram, o + 0xC8, {x, 0.0f, z});
        store_vec3(rdram, o + 0xA8, {z, 0.0f, -x});
        store_vec3(rdram, o + 0xB8, {0.0f, 1.0f, 0.0f});
    } else {
        call_with(rdram, ctx, fn::func_801963C0, {o + 0xA8});
    }
    if ((flags & 0x4) != 0) {
        const uint32_t previous = lw(rdram, in + 0xF0);
        // The button counts when it is down now and was up in the previous input record, so
        // holding it steps one preset and not one per frame.
        if (lw(rdram, in + 0x38) != 0 && lw(rdram, previous + 0x38) == 0) {
            int32_t index = lw_s(rdram, o + 0x174) + 1;
            // The word +0x170 is the highest valid index, not a count: with 2 there, the index
            // runs 0, 1, 2 and then 0 again.
            if (index > lw_s(rdram, o + 0x170)) {
                index = 0;
            }
            sw(rdram, o + 0x174, static_cast<uint32_t>(index));
            raise(rdram, ctx, 4);
        }
        // These four buttons are tested for being held, so the angles change on each update.
        // Opposite buttons held together cancel out.
        if (lw(rdram, in + 0x18) != 0) {
            swc1(rdram, o + 0x12C, lwc1(rdram, o + 0x12C) + lwc1(rdram, o + 0x138));
        }
        if (lw(rdram, in + 0x1C) != 0) {
            swc1(rdram, o + 0x12C, lwc1(rdram, o + 0x12C) - lwc1(rdram, o + 0x138));
        }
        if (lw(rdram, in + 0x20) != 0) {
            swc1(rdram, o + 0x128, lwc1(rdram, o + 0x128) + lwc1(rdram, o + 0x134));
        }
        if (lw(rdram, in + 0x24) != 0) {
            swc1(rdram, o + 0x128, lwc1(rdram, o + 0x128) - lwc1(rdram, o + 0x134));
        }
        set_f32(ctx, 12, lwc1(rdram, o + 0x128));
        set_f32(ctx, 14, 80.0f);
        GVDA_CALL(func_80194868);
        // Storing the result back makes the next update start from the value returned here and not
        // from the raw sum.
        swc1(rdram, o + 0x128, get_f32(ctx, 0));
        // The preset is copied afresh on each update because the turns below work in place.
        // Without the copy they would add up. Index 2 reads from +0x158.
        copy_words(rdram, o + 0x140 + 12 * lw(rdram, o + 0x174), o + 0x4C, 3);
        // The second and third components turn first. The next call then turns the first component
        // with the third one already changed, so swapping the two calls gives another position.
        turn_pair(rdram, ctx, lwc1(rdram, o + 0x128), o + 0x50, o + 0x54);
        turn_pair(rdram, ctx, lwc1(rdram, o + 0x12C), o + 0x4C, o + 0x54);
        const float f = lwc1(rdram, o + 0x17C);
        for (uint32_t i = 0; i < 12; i += 4) {
            const float p = lwc1(rdram, o + 0x40 + i);
            swc1(rdram, o + 0x40 + i, p + (lwc1(rdram, o + 0x4C + i) - p) * f);
        }
    } else {
        call_with(rdram, ctx, fn::func_801963C0, {o + 0x64});
    }
    // The eased position is copied out before it is transformed, so +0x40 stays unturned as the
    // starting point for the next update's easing.
    copy_words(rdram, o + 0x40, o + 0x14, 3);
    call_with(rdram, ctx, fn::func_80196680, {o + 0x14, o + 0xA8});
    call_with(rdram, ctx, fn::func_80196754, {o + 0xA8, o + 0x64, o + 0x64});
}

// Clears the drag and chain state, then the body and node counters.
GVDA_FUNC(func_80181678) {
    sw(rdram, 0x801B9FD4, 0);
    // The upper bounds are excluded: this loop clears eight words and the next one five. The word
    // at 0x801B9FD8 lies between the cleared ones and is kept.
    for (uint32_t at = 0x801B9FDC; at < 0x801B9FFC; at += 4) {
        sw(rdram, at, 0);
    }
    for (uint32_t at = 0x801BA010; at < 0x801BA024; at += 4) {
        sw(rdram, at, 0);
    }
    GVDA_CALL(func_80193C50);
    GVDA_CALL(func_80192028);
}
