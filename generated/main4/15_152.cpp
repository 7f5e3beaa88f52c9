// Exchange action, routed walker, rare spawner and carrying by a moving object.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t exchange_handlers = 0x80330CE4;
constexpr uint32_t rare_spawn = 0x80330D54;      // spawn descriptor
constexpr uint32_t rare_animations = 0x0301C2B0; // animation table (segmented)
// Records are 16 bytes apart, so record 2 starts at +32. A negative frame count ends the table.
constexpr uint32_t walker_steps = 0x80330DAC;    // {s32 frames, s32 animation, f32 speed, f32 rate}
constexpr uint32_t exchange_z = 0x80337DD0;      // f32 of the game image
constexpr uint32_t walker_turn_x = 0x80337DEC;   // f32 of the game image
constexpr uint32_t label_x = 0x803378A4;
constexpr uint32_t label_z = 0x803378AC;
constexpr uint32_t carried_point = 0x8033B1AC;   // f32 triple
constexpr uint32_t carried_flag = 0x80330E20;    // s16
constexpr uint32_t carried_yaw = 0x8033B19E;     // s16

// Walker words.
constexpr uint32_t ahead_x = 0x100;   // f32
constexpr uint32_t ahead_z = 0x104;   // f32
constexpr uint32_t step_index = 0x10C;
constexpr uint32_t step_frames = 0x110;

void spawn_pieces(uint8_t* rdram, velkor_context* ctx, float size) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    // The float travels as raw bits because a2 is an integer register; a numeric conversion would
    // pass a different value.
    set_gpr(ctx, reg::a2, f32_to_bits(size));
    GVDA_CALL(func_802AAE8C);
    set_gpr(ctx, reg::a0, 20);
    set_gpr(ctx, reg::a1, 138);
    set_gpr(ctx, reg::a2, f32_to_bits(3.0f));
    set_gpr(ctx, reg::a3, 4);
    GVDA_CALL(func_802AE0CC);
    CALL_A0(func_802A50FC, 1);
}

// The limit goes in f12 and the result comes back in v0. func_802C863C acts on a zero result,
// while func_802C79D8 ignores it.
uint32_t height_gate(uint8_t* rdram, velkor_context* ctx, float limit) {
    set_f32(ctx, 12, limit);
    return CALL_V0(func_802A4564);
}

} // namespace

// After the exchange with the primary object: angles 0, a burst of pieces, a traveller and
// action 9; with parameter 0 the object bursts and ends at once.
GVDA_FUNC(func_802C7858) {
    if (object::parameter::load(rdram, active(rdram)) != 0) {
        set_gpr(ctx, reg::a0, 2);
        set_gpr(ctx, reg::a1, 2);
        set_gpr(ctx, reg::a2, 162);
        set_gpr(ctx, reg::a3, 115);
        GVDA_CALL(func_802A4BE4);
        // On a zero result nothing below has run: the angles, height and action stay as they were.
        if (gpr(ctx, reg::v0) == 0) {
            return;
        }
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_8029E96C);
        GVDA_CALL(func_8029F6BC);
        GVDA_CALL(func_802A05B4);
        spawn_pieces(rdram, ctx, 200.0f);
        const uint32_t o = active(rdram);
        // The raised height is stored in the object itself, so it stays 100 higher after the call
        // below.
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 100.0f);
        set_f32(ctx, 12, 180.0f);
        set_f32(ctx, 14, lwc1(rdram, exchange_z));
        // Under the MIPS o32 convention only the first two float arguments use f12 and f14; the
        // third goes in a2 as bits.
        set_gpr(ctx, reg::a2, f32_to_bits(340.0f));
        GVDA_CALL(func_802F2B88);
        CALL_A0(func_802CA1E0, 0x5147C081);
        set_action(rdram, 9);
    } else {
        spawn_pieces(rdram, ctx, 100.0f);
        CALL_A0(func_802CA144, 0x500CA081);
        deactivate_active(rdram, ctx);
    }
}

// Per frame: flags, the action's routine, movement; outside action 9 the height gate.
GVDA_FUNC(func_802C79D8) {
    GVDA_CALL(func_802A2320);
    CALL_A0(func_802A3E30, exchange_handlers);
    CALL_A0(func_802A2348, static_cast<uint32_t>(-20));
    // The action is read after its routine has run, so a change to 9 skips the gate in that same
    // frame.
    if (action(rdram) != 9) {
        height_gate(rdram, ctx, object::parameter::load(rdram, active(rdram)) != 0 ? 2000.0f : 1000.0f);
        GVDA_CALL(func_803839CC);
    }
}

// On one random draw in 256, an animated child.
GVDA_FUNC(func_802C7DFC) {
    // Only the low byte has to be zero: a draw of 0x300 passes, 0x301 does not.
    if ((CALL_V0(func_80383BB0) & 0xFF) != 0) {
        return;
    }
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, rare_spawn);
    GVDA_CALL(func_8029EB04);
    const uint32_t child = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, rare_animations);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_8029F59C);
}

// The walker: the timed steps of its table up to x 300, a half turn, a run back past the turn
// point, another half turn; the point ahead of it and two labelled debug values.
GVDA_FUNC(func_802C863C) {
    // Cleared before the state runs, so a turn speed from the previous frame does not carry over
    // into this one.
    object::angular_speed_y::store(rdram, active(rdram), 0);
    GVDA_CALL(func_802A2320);
    switch (action(rdram)) {
    case 0: {
        uint32_t o = active(rdram);
        if (timer(rdram) == 0) {
            sw(rdram, o + step_index, 0);
            sw(rdram, o + step_frames, 0);
        }
        uint32_t record = walker_steps + 16 * lw(rdram, o + step_index);
        // With 3 frames in the first record, the counter goes 1, 2, 3 and the fourth call moves to
        // the next record with counter 0. That call already uses the new record, so a later record
        // of 3 frames lasts four calls.
        if (lw_s(rdram, o + step_frames) < lw_s(rdram, record)) {
            sw(rdram, o + step_frames, lw(rdram, o + step_frames) + 1);
        } else {
            sw(rdram, o + step_frames, 0);
            sw(rdram, o + step_index, lw(rdram, o + step_index) + 1);
            record = walker_steps + 16 * lw(rdram, o + step_index);
            // The end mark is found by sign, which needs the signed load. The index goes back to 0
            // before the mark can serve as a step.
            if (lw_s(rdram, record) < 0) {
                sw(rdram, o + step_index, 0);
            }
        }
        // The index may have advanced or wrapped above, so the address is worked out again;
        // otherwise the speed and animation could come from the end mark.
        record = walker_steps + 16 * lw(rdram, o + step_index);
        // On the frame that finds x below 300, neither speed nor animation is set, though the step
        // counters have already advanced.
        if (object::pos_x::load(rdram, o) < 300.0f) {
            set_action(rdram, 1);
        } else {
            object::forward_speed::store(rdram, o, lwc1(rdram, record + 8));
            set_gpr(ctx, reg::a0, lw(rdram, record + 4));
            set_gpr(ctx, reg::a1, lw(rdram, record + 12));
            GVDA_CALL(func_8029F514);
        }
        break;
    }
    case 1:
        // The turn routine is called once per frame and the state holds until it returns nonzero.
        if (CALL_V0(func_802C85A4) != 0) {
            set_action(rdram, 2);
        }
        break;
    case 2:
        object::forward_speed::store(rdram, active(rdram), 12.0f);
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, f32_to_bits(2.0f));
        GVDA_CALL(func_8029F514);
        if (lwc1(rdram, walker_turn_x) < object::pos_x::load(rdram, active(rdram))) {
            set_action(rdram, 3);
        }
        break;
    case 3:
        if (CALL_V0(func_802C85A4) != 0) {
            set_action(rdram, 0);
        }
        break;
    default:
        break;
    }
    CALL_A0(func_802A2348, static_cast<uint32_t>(-78));
    if (height_gate(rdram, ctx, 1000.0f) == 0) {
        CALL_A0(func_802BED7C, 1);
    }
    uint32_t o = active(rdram);
    // Angles are 16-bit with 0x10000 as a full turn. 0xDBB0 and 0x1BB0 lie 0x4000, a quarter turn,
    // apart, so the arms of 60 and 100 are perpendicular. The object's heading is not used: the
    // offset is fixed at about x +16, z +115.
    const float x = object::pos_x::load(rdram, o) + sine(rdram, 0xDBB0) * 60.0f + sine(rdram, 0x1BB0) * 100.0f;
    const float z = object::pos_z::load(rdram, o) + cosine(rdram, 0xDBB0) * 60.0f + cosine(rdram, 0x1BB0) * 100.0f;
    swc1(rdram, o + ahead_x, x);
    swc1(rdram, o + ahead_z, z);
    set_gpr(ctx, reg::a0, label_x);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(trunc_w(object::pos_x::load(rdram, active(rdram)))));
    GVDA_CALL(func_802CA568);
    set_gpr(ctx, reg::a0, label_z);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(trunc_w(object::pos_z::load(rdram, active(rdram)))));
    GVDA_CALL(func_802CA568);
}

// a0 = 1: the point at 0x8033B1AC, 0: the active object; a1 = carrying object: moves the point
// with the carrier's velocity and turns it about the carrier by the carrier's turn this frame.
GVDA_FUNC(func_802C8BC8) {
    const uint32_t mode = gpr(ctx, reg::a0), k = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x98);
    // The matrix takes 64 bytes (0x18 to 0x57), the angles three s16, and each of the four vectors
    // below 12 bytes.
    const uint32_t matrix = frame.slot(0x18);
    const uint32_t angles = frame.slot(0x58);
    const uint32_t offset = frame.slot(0x60);
    const uint32_t back = frame.slot(0x6C);
    const uint32_t origin = frame.slot(0x78);
    const uint32_t turned = frame.slot(0x84);

    // Only the low 16 bits count, matching the 16-bit angles, so a speed of exactly 0x10000, one
    // full turn, is treated as no turn.
    const int16_t w[3] = {static_cast<int16_t>(object::angular_speed_x::load(rdram, k)),
                          static_cast<int16_t>(object::angular_speed_y::load(rdram, k)),
                          static_cast<int16_t>(object::angular_speed_z::load(rdram, k))};
    float p[3];
    if (mode != 0) {
        for (uint32_t i = 0; i < 3; ++i) {
            p[i] = lwc1(rdram, carried_point + 4 * i);
        }
        sh(rdram, carried_flag, 0);
    } else {
        const uint32_t o = active(rdram);
        p[0] = object::pos_x::load(rdram, o);
        p[1] = object::pos_y::load(rdram, o);
        p[2] = object::pos_z::load(rdram, o);
    }
    // The carrier's vertical velocity is not added; y changes only through the rotation below.
    p[0] += object::vel_x::load(rdram, k);
    p[2] += object::vel_z::load(rdram, k);
    if (w[0] != 0 || w[1] != 0 || w[2] != 0) {
        if (mode != 0) {
            // The sum wraps at 16 bits: 0xFFF0 plus a turn of 0x20 gives 0x0010. In mode 0 the
            // active object's own heading is left alone.
            sh(rdram, carried_yaw, static_cast<uint16_t>(lh(rdram, carried_yaw) + w[1]));
        }
        for (uint32_t i = 0; i < 3; ++i) {
            // The offset is measured from the carrier's current position after the velocity was
            // added; the same position is added back at the end.
            swc1(rdram, offset + 4 * i, p[i] - lwc1(rdram, k + 0xA0 + 4 * i));
            // A zero origin keeps translation out of the matrix, so it only rotates the offset.
            swc1(rdram, origin + 4 * i, 0.0f);
        }
        // The previous angles are the current ones less this frame's turn: yaw 0x2000 with a turn
        // of 0x100 gives 0x1F00.
        const auto build = [&](bool previous) {
            for (uint32_t i = 0; i < 3; ++i) {
                const uint32_t a = lw(rdram, k + 0xD0 + 4 * i);
                sh(rdram, angles + 2 * i, static_cast<uint16_t>(previous ? a - lw(rdram, k + 0x114 + 4 * i) : a));
            }
            set_gpr(ctx, reg::a0, matrix);
            set_gpr(ctx, reg::a1, origin);
            set_gpr(ctx, reg::a2, angles);
            GVDA_CALL(func_80379440);
        };
        // The first pass takes the offset out of the carrier's previous orientation, the second
        // puts it into the current one. Both builds share one matrix slot, so the first result
        // must be in back before the second build overwrites it.
        build(true);
        set_gpr(ctx, reg::a0, matrix);
        set_gpr(ctx, reg::a1, back);
        set_gpr(ctx, reg::a2, offset);
        GVDA_CALL(func_8029F274);
        build(false);
        set_gpr(ctx, reg::a0, matrix);
        set_gpr(ctx, reg::a1, turned);
        set_gpr(ctx, reg::a2, back);
        GVDA_CALL(func_8029F200);
        for (uint32_t i = 0; i < 3; ++i) {
            p[i] = lwc1(rdram, k + 0xA0 + 4 * i) + lwc1(rdram, turned + 4 * i);
        }
    }
    // Both branches also run without a turn; then just the x and z velocity has been applied.
    if (mode != 0) {
        set_f32(ctx, 12, p[0]);
        set_f32(ctx, 14, p[1]);
        set_gpr(ctx, reg::a2, f32_to_bits(p[2]));
        GVDA_CALL(func_802C8B8C);
    } else {
        const uint32_t o = active(rdram);
        object::pos_x::store(rdram, o, p[0]);
        object::pos_y::store(rdram, o, p[1]);
        object::pos_z::store(rdram, o, p[2]);
    }
}
