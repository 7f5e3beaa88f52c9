// Anchor-following orbit of the mode record and its sequence scripts.
#include "15_124.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4::mode;

namespace {

constexpr uint32_t orbit_point = global::orbit_point;
constexpr uint32_t anchor_point = global::anchor_point;
constexpr uint32_t anchor_source = global::sequence_object_link;

// func_80294428(M, distance, pitch, c1, c2).
void orbit(uint8_t* rdram, velkor_context* ctx, uint32_t m, float distance, int32_t pitch, int32_t c1, int32_t c2) {
    // The frame is opened first so that the fifth value lands in the outgoing slot, which
    // func_80294428 reads at its own sp + 0x10.
    StackFrame frame(ctx, 0x18);
    args(ctx, m, fbits(distance), s16_word(pitch), s16_word(c1));
    sw(rdram, frame.outgoing_arg(0), s16_word(c2));
    GVDA_CALL(func_80294428);
}

} // namespace

// a0 = M: stops the sequence and hands the view back.
GVDA_FUNC(func_802938C8) {
    const uint32_t m = gpr(ctx, reg::a0);
    args(ctx, m);
    GVDA_CALL(func_80293708);
    sb(rdram, m + 0x30, 0);
    transition(rdram, ctx, m, 20);
    // Set after the calls above, so the bit stands when this returns whatever they did to it.
    set_bits(rdram, mode_flags, 0x4000);
    // The sum is cut to 16 bits, so it wraps round the full turn of 0x10000: a subject yaw of
    // 0x6000 gives 0xA000, which reads back as -0x6000.
    sh(rdram, global::camera_yaw_offset, static_cast<uint16_t>(subject_yaw(rdram) + 0x4000));
    sw(rdram, lw(rdram, global::anchored_object) + 0x88, 2);
}

// a0 = M: M's two points eased toward the two targets of func_802826A0.
GVDA_FUNC(func_80293B70) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x38);
    // Two f32 triples of 12 bytes each, 0x20 to 0x2B and 0x2C to 0x37, which fill the frame to its
    // end at 0x38. func_802826A0 gets both addresses and must run before they are read below.
    const uint32_t first = frame.slot(0x2C), second = frame.slot(0x20);
    args(ctx, m, first, second);
    GVDA_CALL(func_802826A0);
    ease_point(rdram, ctx, m + 0x04, first, 0.2f, 0.2f, lwc1(rdram, 0x803373EC));
    ease_point(rdram, ctx, m + 0x10, second, 0.2f, 0.2f, lwc1(rdram, 0x803373F0));
}

// a0 = M: starts a sequence with smoothing on.
GVDA_FUNC(func_80293ED8) {
    const uint32_t m = gpr(ctx, reg::a0);
    set_bits(rdram, mode_flags, 0x0001);
    sh(rdram, sequence_frame, 0x8000);
    sb(rdram, m + 0x30, 0);
    args(ctx, m);
    GVDA_CALL(func_80290098);
}

// a0 = M: M's first point x and z eased 15 % toward the anchor source.
GVDA_FUNC(func_80294024) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Only x and z move; the height at m + 0x08 is left alone. With x at 100.0 and the source at
    // 200.0, one call gives 115.0.
    ease(rdram, ctx, m + 0x04, lwc1(rdram, lw(rdram, anchor_source) + 0xA0), 0.15f);
    ease(rdram, ctx, m + 0x0C, lwc1(rdram, lw(rdram, anchor_source) + 0xA8), 0.15f);
}

GVDA_FUNC(func_802942CC) { swc1(rdram, global::view_scalar, 60.0f); }

// a0 = M, a1 = distance (f32 bits), a2 = pitch, a3 and sp+0x10 = the two angle changes of the first point.
GVDA_FUNC(func_80294428) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float distance = bits_to_f32(gpr(ctx, reg::a1));
    const int16_t pitch = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int16_t c1 = static_cast<int16_t>(gpr(ctx, reg::a3));
    // Read before the frame below is opened, because StackFrame moves sp and the offset 0x10
    // counts from the caller's sp.
    const int16_t c2 = static_cast<int16_t>(lw(rdram, gpr(ctx, reg::sp) + 0x10));
    StackFrame frame(ctx, 0x60);
    const PolarSlots main{frame.slot(0x5C), frame.slot(0x5A), frame.slot(0x58)};
    const PolarSlots orbit_slots{frame.slot(0x54), frame.slot(0x52), frame.slot(0x50)};
    const PolarSlots anchor_slots{frame.slot(0x4C), frame.slot(0x4A), frame.slot(0x48)};
    const PolarSlots final_slots{frame.slot(0x44), frame.slot(0x42), frame.slot(0x40)};
    // Where the second point stands now as seen from the anchor. These slots are eased further
    // down and turned back into the second point, so the orbit carries on from its present place.
    measure_into(rdram, ctx, anchor_point, m + 0x10, main);
    const bool sequence = lbu(rdram, m + 0x30) == 150;
    // Only number 150 jumps when the second point is over 8000.0 away; for other numbers that
    // distance is eased like any other. With a wanted distance of 400.0 the jump sets 1600.0, and
    // the easing below brings it to 1540.0 in the same call.
    if (lwc1(rdram, main.d) > 8000.0f && sequence) {
        swc1(rdram, main.d, 4.0f * distance);
        // The pitch starts at its target, so the later easing has nothing left to turn.
        sh(rdram, main.pitch, static_cast<uint16_t>(pitch));
        copy_vec(rdram, orbit_point, anchor_point);
        clear_bits(rdram, mode_flags, 0x0001);
        if (lh(rdram, global::level_number) == 36) {
            // On this level the yaw comes from the z and x differences between the anchor and the
            // values at m + 0x2C and m + 0x28. On other levels the measured yaw is kept.
            set_fpr_bits(ctx, 12, fbits(lwc1(rdram, anchor_point + 8) - lwc1(rdram, m + 0x2C)));
            set_fpr_bits(ctx, 14, fbits(lwc1(rdram, anchor_point) - lwc1(rdram, m + 0x28)));
            GVDA_CALL(func_8037A9A8);
            sh(rdram, main.yaw, static_cast<uint16_t>(gpr(ctx, reg::v0)));
        }
    } else if (sequence) {
        // The look point swings round the second point instead of moving straight: its distance
        // closes by a tenth and its angles by a fifteenth. This needs the second point as it was
        // before place_from moves it below.
        measure_into(rdram, ctx, m + 0x10, orbit_point, orbit_slots);
        measure_into(rdram, ctx, m + 0x10, anchor_point, anchor_slots);
        ease(rdram, ctx, orbit_slots.d, lwc1(rdram, anchor_slots.d), 0.1f);
        ease_angle(rdram, ctx, orbit_slots.pitch, lh(rdram, anchor_slots.pitch), 15);
        ease_angle(rdram, ctx, orbit_slots.yaw, lh(rdram, anchor_slots.yaw), 15);
        place_from(rdram, ctx, m + 0x10, orbit_point, orbit_slots);
    } else {
        ease_point(rdram, ctx, orbit_point, anchor_point, 0.1f, 0.1f, lwc1(rdram, 0x803373FC));
    }
    // Shared by the three cases above. The yaw is not eased, so the second point keeps its bearing
    // from the anchor until func_802909D0 runs: 600.0 toward 400.0 becomes 590.0.
    ease(rdram, ctx, main.d, distance, 0.05f);
    ease_angle(rdram, ctx, main.pitch, pitch, 32);
    place_from(rdram, ctx, anchor_point, m + 0x10, main);
    // M gets a copy, so the pitch clamp below alters only M's first point and orbit_point keeps
    // the unclamped place for the next call.
    copy_vec(rdram, m + 0x04, orbit_point);
    args(ctx, m, s16_word(c1), s16_word(c2));
    GVDA_CALL(func_802909D0);
    measure_into(rdram, ctx, m + 0x10, m + 0x04, final_slots);
    // The clamp comes after the angle changes so that it limits their result too. 0x3000 is 67.5
    // degrees, so a pitch of 0x3800 is cut to 0x3000; distance and yaw pass through unchanged.
    const int16_t final_pitch = std::clamp<int16_t>(lh(rdram, final_slots.pitch), -0x3000, 0x3000);
    sh(rdram, final_slots.pitch, static_cast<uint16_t>(final_pitch));
    place_from(rdram, ctx, m + 0x10, m + 0x04, final_slots);
}

// a0 = M: ends the sequence; the orbit starts at M's first point around the anchor source.
GVDA_FUNC(func_80294718) {
    const uint32_t m = gpr(ctx, reg::a0);
    args(ctx, m);
    GVDA_CALL(func_80290784);
    // The orbit's look point begins where M already looks, so func_80294428 eases from there
    // toward the anchor.
    copy_vec(rdram, orbit_point, m + 0x04);
    swc1(rdram, global::data_8033caac, 30.0f);
    args(ctx, anchor_point, lw(rdram, anchor_source));
    GVDA_CALL(func_80287E28);
    args(ctx, 0x8033CB30, 0, 0, 0);
    GVDA_CALL(func_8037897C);
}

// a0 = M: leaves the sequence with the saved points back.
GVDA_FUNC(func_80294A94) {
    const uint32_t m = gpr(ctx, reg::a0);
    sh(rdram, sequence_frame, 0x8000);
    sb(rdram, m + 0x30, 0);
    args(ctx, m);
    GVDA_CALL(func_802907F4);
    set_bits(rdram, mode_flags, 0x0001);
}

// a0 = M: M's second point turned around the subject toward its yaw - 0x3000.
GVDA_FUNC(func_80294AE8) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const PolarSlots s{frame.slot(0x2C), frame.slot(0x2A), frame.slot(0x28)};
    measure_into(rdram, ctx, subject_position(rdram), m + 0x10, s);
    // Distance and pitch are put back as measured; only the yaw closes by an eighth. A subject yaw
    // of 0x4000 gives the target 0x1000, so a yaw of 0x2000 moves to 0x1E00.
    ease_angle(rdram, ctx, s.yaw, subject_yaw(rdram) - 0x3000, 8);
    place_from(rdram, ctx, subject_position(rdram), m + 0x10, s);
}

// The piece with the window 0 to 0 is scheduled first, so on frame 0 it goes ahead of the
// continuing one.
GVDA_FUNC(func_80294C5C) {
    const uint32_t m = gpr(ctx, reg::a0);
    schedule(rdram, ctx, 0x80294BB4, m, 0, 0);
    schedule(rdram, ctx, 0x80294C28, m, 0, -1);
    set_bits(rdram, mode_flags, 0x0001);
}

// Orbit 400.0 from the anchor at pitch 0x1800, 33.75 degrees, with only the second angle change in
// use. The negative value survives the stack word because it is sign-extended here and narrowed to
// s16 by the callee.
GVDA_FUNC(func_80294D48) { orbit(rdram, ctx, gpr(ctx, reg::a0), 400.0f, 0x1800, 0, -0x400); }

GVDA_FUNC(func_80294EE8) {
    const uint32_t m = gpr(ctx, reg::a0);
    schedule(rdram, ctx, 0x80294E24, m, 0, 0);
    schedule(rdram, ctx, 0x80294EA8, m, 0, -1);
    set_bits(rdram, mode_flags, 0x0001);
    view_preset(rdram, ctx, 1);
}

// a0 = M: the orbit, with M's second point kept 130.0 above the level under the subject when there is one.
GVDA_FUNC(func_80295140) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The orbit places the second point first; the height check then corrects that result. In the
    // other order the orbit would overwrite it.
    orbit(rdram, ctx, m, 400.0f, 0x2800, 0x200, 0);
    const uint32_t p = subject_position(rdram);
    set_fpr_bits(ctx, 12, lw(rdram, p));
    set_fpr_bits(ctx, 14, lw(rdram, p + 8));
    GVDA_CALL(func_80381D3C);
    const float h = get_f32(ctx, 0);
    // The word at 0x80337404 is the value that stands for no level, and the height is then left as
    // the orbit set it.
    if (h != lwc1(rdram, 0x80337404)) {
        const float above = h + 130.0f;
        // This only raises, never lowers. For a level at 200.0 the limit is 330.0: a height of
        // 300.0 becomes 330.0 and 350.0 stays. The next orbit measures from the raised point.
        if (lwc1(rdram, m + 0x14) < above) {
            swc1(rdram, m + 0x14, above);
        }
    }
}

GVDA_FUNC(func_80295270) {
    const uint32_t m = gpr(ctx, reg::a0);
    schedule(rdram, ctx, 0x80294CC4, m, 0, 0);
    schedule(rdram, ctx, 0x802951F0, m, 0, -1);
    schedule(rdram, ctx, 0x80295140, m, 0, -1);
    schedule(rdram, ctx, 0x802950B0, m, 50, -1);
    // Set after the pieces, so the bit stands even if the orbit in func_80295140 cleared it during
    // this pass.
    set_bits(rdram, mode_flags, 0x0001);
    view_preset(rdram, ctx, 4);
}

// A wider orbit than the others here. If func_80294428 takes its jump, the distance starts at
// 4800.0 and is eased to 4620.0 in that call.
GVDA_FUNC(func_802953DC) { orbit(rdram, ctx, gpr(ctx, reg::a0), 1200.0f, 0x2000, 0x200, 0); }

GVDA_FUNC(func_80295518) {
    const uint32_t m = gpr(ctx, reg::a0);
    // x and y close by 2 % a call, so a gap of 100.0 shrinks to 98.0; the fraction for z is read
    // from memory.
    ease_point(rdram, ctx, m + 0x04, anchor_point, 0.02f, 0.02f, lwc1(rdram, 0x80337408));
    set_bits(rdram, mode_flags, 0x0001);
}

GVDA_FUNC(func_80295740) {
    args(ctx, 8);
    GVDA_CALL(func_8027F8B8);
}
