// Per-frame steps of the mode record: follow angles, point smoothing and the height guard.
#include "gvda/game.h"
#include "gvda/records.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;

namespace {

// Steers the follow angle at 0x8033C772 and turns two goal points into the smoothed pair
// first_point and second_point, with the state kept at fixed addresses in game memory.
// func_80280970 stores its angle at 0x8033C75A and adds 1000 to the offset at 0x8033C75E;
// func_802813EC subtracts that angle and that 1000, so the two must agree. func_80283A34 refreshes
// M's +0x3A, which func_80286420 reads. func_80280B00 keeps unfinished moves as bits of step_flags
// between calls, and the sign bit of the same word makes func_80286420 skip nearly all its work.
constexpr uint32_t step_flags = global::camera_flags_a;  // s16
constexpr uint32_t mode_flags = global::camera_flags_b;  // s16
constexpr uint32_t limit_flags = 0x8033C688;             // s16
constexpr uint32_t follow = 0x8033C772;                  // s16 follow angle
constexpr uint32_t subject_pointer = global::camera_subject_pointer;
constexpr uint32_t work_second = 0x8033C698, work_first = 0x8033C6A4;
constexpr uint32_t second_point = 0x8033C718, first_point = 0x8033C724;
constexpr uint32_t roll_sum = 0x8033C712;

// Wraps to 16 bits, then sign-extends to a full register: 40000 becomes -25536, passed as
// 0xFFFF9C40.
uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
uint32_t fbits(float v) { return f32_to_bits(v); }
int16_t v0_s16(velkor_context* ctx) { return static_cast<int16_t>(gpr(ctx, reg::v0)); }

// Overwrites all four registers, with 0 for omitted arguments, so a handler must read its own
// a0-a3 before the first use of this.
void args(velkor_context* ctx, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
}

void copy_vec(uint8_t* rdram, uint32_t to, uint32_t from) {
    // Copies three raw words, so float bit patterns arrive unchanged.
    for (uint32_t k = 0; k < 12; k += 4) {
        sw(rdram, to + k, lw(rdram, from + k));
    }
}

void set_bits(uint8_t* rdram, uint32_t at, uint16_t bits) { sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) | bits)); }
void clear_bits(uint8_t* rdram, uint32_t at, uint16_t bits) { sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) & ~bits)); }
// True when at least one of the bits is set, not only when all are: 0x000D tests for 1, 4 or 8.
bool has(uint8_t* rdram, uint32_t at, uint16_t bits) { return (lhu(rdram, at) & bits) != 0; }

// The 16-bit angle of the pair (dz, dx).
int16_t pair_angle(uint8_t* rdram, velkor_context* ctx, float dz, float dx) {
    // The two floats travel in FPRs 12 and 14, dz first; swapping them would give a different
    // angle.
    set_fpr_bits(ctx, 12, f32_to_bits(dz));
    set_fpr_bits(ctx, 14, f32_to_bits(dx));
    GVDA_CALL(func_8037A9A8);
    return v0_s16(ctx);
}

// func_8028976C: moves the follow angle toward `target` by `step`; 0 once it is there.
uint32_t approach(uint8_t* rdram, velkor_context* ctx, int32_t target, int32_t step) {
    args(ctx, follow, s16_word(target), s16_word(step));
    GVDA_CALL(func_8028976C);
    return gpr(ctx, reg::v0);
}

} // namespace

// a0 = M, a1, a2 = the placement words: feeds the placement step; v0 = the s16 angle.
GVDA_FUNC(func_80280970) {
    const uint32_t m = gpr(ctx, reg::a0), pass1 = gpr(ctx, reg::a1), pass2 = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x38);
    const uint32_t d1 = frame.slot(0x34), d2 = frame.slot(0x30);
    // The sum wraps as a 16-bit angle: 30000 + 10000 gives -25536.
    int32_t a = static_cast<int16_t>(lh(rdram, 0x8033C778) + lh(rdram, 0x8033C776));
    args(ctx, s16_word(a));
    GVDA_CALL(func_80280368);
    const int16_t y = v0_s16(ctx);
    sh(rdram, 0x8033C75A, static_cast<uint16_t>(y));
    // Arguments after the fourth go into the frame's outgoing slots and must be stored before the
    // call. d1 and d2 are passed by address and read back as floats below.
    sw(rdram, frame.outgoing_arg(0), lw(rdram, 0x80337170));
    sw(rdram, frame.outgoing_arg(1), fbits(200.0f));
    args(ctx, d1, fbits(1.0f), fbits(200.0f), d2);
    GVDA_CALL(func_8027FC18);
    // Undoes the 1000 that func_802813EC subtracts: a stored offset of 200 gives 1200 here.
    sw(rdram, frame.outgoing_arg(0), fbits(static_cast<float>(lh(rdram, 0x8033C75E)) + 1000.0f));
    sw(rdram, frame.outgoing_arg(1), s16_word(y));
    sw(rdram, frame.outgoing_arg(2), s16_word(a));
    args(ctx, pass1, pass2, fbits(lwc1(rdram, d1) + 125.0f), fbits(lwc1(rdram, d2) + 125.0f));
    GVDA_CALL(func_8027FE20);
    args(ctx, m);
    GVDA_CALL(func_802804F4);
    // For this place code the two placement words are passed in swapped order, and the result
    // replaces only the returned angle; 0x8033C75A keeps y.
    if (lw(rdram, global::place_code) == 370) {
        sw(rdram, frame.outgoing_arg(0), lw(rdram, 0x80337174));
        sw(rdram, frame.outgoing_arg(1), lw(rdram, 0x80337178));
        args(ctx, pass2, pass1, fbits(6839.0f), fbits(995.0f));
        GVDA_CALL(func_80289F88);
        a = v0_s16(ctx);
    }
    set_gpr(ctx, reg::v0, s16_word(a));
}

// a0 = M: approaches and clamps the follow angle at 0x8033C772 by the step flags.
GVDA_FUNC(func_80280B00) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x38);
    const uint32_t g_at = frame.slot(0x2E);
    const int32_t upper = 10922, lower = -10922;
    int32_t step = 4096;
    const uint32_t p = lw(rdram, subject_pointer);
    float dx = lwc1(rdram, p + 0x04) - lwc1(rdram, m + 0x28);
    float dz = lwc1(rdram, p + 0x0C) - lwc1(rdram, m + 0x2C);
    args(ctx, p + 0x04, m + 0x10);
    GVDA_CALL(func_8028AAD8);
    const int16_t toward = v0_s16(ctx);
    // The difference is wrapped to 16 bits before clamping, which picks the short way round:
    // -32000 - 32000 = -64000 wraps to 1536 and passes, while unwrapped it would clamp to -10922.
    // It uses dx and dz before the sign flip below.
    const int16_t h = static_cast<int16_t>(std::clamp<int32_t>(static_cast<int16_t>(toward - pair_angle(rdram, ctx, dz, dx)), lower, upper));
    // A new move starts only when none is pending, and only on the change to 110, 111 or 112, so
    // holding the value does not restart it. Bit 0x0001 heads for 0, 0x0004 for the upper side,
    // 0x0008 for the lower.
    if (!has(rdram, step_flags, 0x000D)) {
        const int16_t now = lh(rdram, 0x8033C5F0), before = lh(rdram, 0x8033C608);
        if (now == 110 && before != 110) {
            set_bits(rdram, step_flags, 0x0011);
        }
        if (now == 111 && before != 111) {
            set_bits(rdram, step_flags, 0x0014);
        }
        if (now == 112 && before != 112) {
            set_bits(rdram, step_flags, 0x0018);
        }
    }
    // Bit 0x0010 marks a slow move, an eighth of the usual step. Within this method it is removed
    // only along with 0x0004 or 0x0008.
    if (has(rdram, step_flags, 0x0010)) {
        step = 512;
    }
    // Reverses the direction for the pair angles taken from here on; h is already fixed.
    if (lbu(rdram, m) == 2) {
        dx = -dx;
        dz = -dz;
    }
    args(ctx, m, m + 0x10, g_at, 1024);
    GVDA_CALL(func_8028F914);
    const int32_t r = gpr_s(ctx, reg::v0);
    // g counts only when r is 3; each later use checks that first.
    int16_t g = lh(rdram, g_at);
    if (r == 3) {
        // Turns g by half a circle when it lies too far below the pair angle. With g = -20000 and
        // a pair angle of 0, -20000 + 16384 is negative, so g becomes -52768, which wraps to
        // 12768.
        if (g - pair_angle(rdram, ctx, dz, dx) + 0x4000 < 0) {
            g = static_cast<int16_t>(g - 0x8000);
        }
        g = static_cast<int16_t>(g - pair_angle(rdram, ctx, dz, dx));
        g = static_cast<int16_t>(std::clamp<int32_t>(g, -19114, 19114));
    }
    // The move to 0 takes priority: while its bit is set, the side moves below are not run.
    if (has(rdram, step_flags, 0x0001)) {
        if (approach(rdram, ctx, 0, step) == 0) {
            clear_bits(rdram, step_flags, 0x0001);
        }
    } else {
        // Ends an upward move once the angle is more than 16 past g. With g = 5000 and an angle of
        // 5100, the angle snaps to 5000, and the cleared bits keep the approaches below from
        // moving it again.
        if (has(rdram, step_flags, 0x0004) && r == 3 && g + 16 < lh(rdram, follow)) {
            sh(rdram, follow, static_cast<uint16_t>(g));
            clear_bits(rdram, step_flags, 0x0014);
        }
        if (has(rdram, step_flags, 0x0008) && r == 3 && lh(rdram, follow) < g - 16) {
            sh(rdram, follow, static_cast<uint16_t>(g));
            clear_bits(rdram, step_flags, 0x0018);
        }
        // approach changes the angle, so it must stay last in the condition: it runs only when the
        // flags select this limit. Limit flag 0x0004 picks 19114 instead of 10922.
        if (!has(rdram, limit_flags, 0x0004) && has(rdram, step_flags, 0x0004) && approach(rdram, ctx, upper, step) == 0) {
            clear_bits(rdram, step_flags, 0x0014);
        }
        if (!has(rdram, limit_flags, 0x0008) && has(rdram, step_flags, 0x0008) && approach(rdram, ctx, lower, step) == 0) {
            clear_bits(rdram, step_flags, 0x0018);
        }
        if (has(rdram, limit_flags, 0x0004) && has(rdram, step_flags, 0x0004) && approach(rdram, ctx, 19114, step) == 0) {
            clear_bits(rdram, step_flags, 0x0014);
            // The wider limit is dropped on arrival, so it serves a single move.
            clear_bits(rdram, limit_flags, 0x0004);
        }
        if (has(rdram, limit_flags, 0x0008) && has(rdram, step_flags, 0x0008) && approach(rdram, ctx, -19114, step) == 0) {
            clear_bits(rdram, step_flags, 0x0018);
            clear_bits(rdram, limit_flags, 0x0008);
        }
    }
    // The flags are read again, so a move that finished above lets the idle steering run in the
    // same call.
    if (!has(rdram, step_flags, 0x000D)) {
        if (r == 3) {
            args(ctx, follow, s16_word(g), 10);
            GVDA_CALL(func_802894B4);
        } else if (lbu(rdram, m) == 1) {
            // The step is four times the float, truncated: 16.0 gives 64.
            step = trunc_w(lwc1(rdram, 0x8033B1C4) / 32.0f * 128.0f);
            approach(rdram, ctx, h, step);
        }
        if (lbu(rdram, m) == 2) {
            const int16_t angle = pair_angle(rdram, ctx, dz, dx);
            args(ctx, m, s16_word(angle));
            GVDA_CALL(func_8028B50C);
            // For kind 2 this replaces whatever the easing above left in the angle.
            sh(rdram, follow, static_cast<uint16_t>(gpr(ctx, reg::v0)));
        }
    }
    // Wider than the move limits, so it mainly bounds values that come from elsewhere, such as the
    // result stored just above.
    sh(rdram, follow, static_cast<uint16_t>(std::clamp<int32_t>(lh(rdram, follow), -21844, 21844)));
}

// a0 = M (not read): sets the follow angle and the distance offset from the saved values.
GVDA_FUNC(func_802813EC) {
    sh(rdram, follow, static_cast<uint16_t>(lh(rdram, 0x8033C7AE) - lh(rdram, 0x8033C75A)));
    // Truncates toward zero before storing 16 bits: 1200.7 becomes 200.
    sh(rdram, 0x8033C75E, static_cast<uint16_t>(trunc_w(lwc1(rdram, global::distance_height_offset_speed) - 1000.0f)));
    clear_bits(rdram, step_flags, 0x0100);
}

// Stores a0-a2 into the caller's argument slots.
GVDA_FUNC(func_80283A18) {
    // No frame is opened here, so sp is still the caller's and the words land in its own argument
    // area.
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0, gpr(ctx, reg::a0));
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
}

// a0 = M: M's s16 +0x3A = func_80283340(M).
GVDA_FUNC(func_80283A34) {
    // Saved first, because the call may overwrite a0.
    const uint32_t m = gpr(ctx, reg::a0);
    GVDA_CALL(func_80283340);
    sh(rdram, m + 0x3A, static_cast<uint16_t>(gpr(ctx, reg::v0)));
}

// a0 = M, a1, a2 = the placement words: places behind the subject; v0 = its s16 +0x12.
GVDA_FUNC(func_80285ED8) {
    const uint32_t pass1 = gpr(ctx, reg::a1), pass2 = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x28);
    const uint32_t p = lw(rdram, subject_pointer);
    sw(rdram, frame.outgoing_arg(0), fbits(800.0f));
    sw(rdram, frame.outgoing_arg(1), s16_word(lh(rdram, p + 0x10)));
    sw(rdram, frame.outgoing_arg(2), s16_word(lh(rdram, p + 0x12)));
    args(ctx, pass1, pass2, fbits(125.0f + lwc1(rdram, global::distance_offset_1)), fbits(125.0f));
    GVDA_CALL(func_8027FE20);
    // Reads the pointer and angle again after the call, so a change made during it shows in the
    // result.
    set_gpr(ctx, reg::v0, s16_word(lh(rdram, lw(rdram, subject_pointer) + 0x12)));
}

// a0 = M: the frame step: goal points, smoothing, distance and angles, follow-ups, height guard.
GVDA_FUNC(func_80286420) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x60);
    const uint32_t g1 = frame.slot(0x4C), g2 = frame.slot(0x40), found = frame.slot(0x3C);
    // A set bit 0x8000 makes the s16 negative; the points then stay as they were and only the
    // final steps run.
    if (lh(rdram, step_flags) >= 0) {
        sw(rdram, frame.outgoing_arg(0), 0x8033C568);
        sw(rdram, frame.outgoing_arg(1), 0x8033C578);
        sw(rdram, frame.outgoing_arg(2), s16_word(lh(rdram, m + 0x3A)));
        args(ctx, g1, g2, m + 0x10, m + 0x04);
        GVDA_CALL(func_8028CE24);
        const int16_t a = v0_s16(ctx);
        args(ctx, m + 0x02, s16_word(a), s16_word(lh(rdram, global::camera_view_angle)));
        GVDA_CALL(func_8028993C);
        clear_bits(rdram, mode_flags, 0x4000);
        // The goals of the previous run were inputs to the call above, so they may be replaced
        // only now.
        copy_vec(rdram, 0x8033C568, g1);
        copy_vec(rdram, 0x8033C578, g2);
        sh(rdram, 0x8033C714, lhu(rdram, m + 0x02));
        sh(rdram, 0x8033C716, lhu(rdram, m + 0x3A));
        copy_vec(rdram, 0x8033C6BC, m + 0x10);
        copy_vec(rdram, 0x8033C6B0, m + 0x04);
        sw(rdram, frame.outgoing_arg(0), lw(rdram, 0x8033C744));
        args(ctx, work_first, g1, lw(rdram, 0x8033C744), lw(rdram, 0x8033C748));
        GVDA_CALL(func_80289684);
        sw(rdram, frame.outgoing_arg(0), lw(rdram, 0x8033C73C));
        args(ctx, work_second, g2, lw(rdram, 0x8033C73C), lw(rdram, 0x8033C740));
        GVDA_CALL(func_80289684);
        // The factors move toward their resting values after they were used, so a factor set
        // elsewhere acts in full for one run.
        const struct { uint32_t at; float goal; } eased[] = {
            {0x8033C73C, 0.8f}, {0x8033C740, 0.3f}, {0x8033C744, 0.3f}, {0x8033C748, 0.3f}};
        for (const auto& e : eased) {
            args(ctx, e.at, fbits(e.goal), fbits(0.05f));
            GVDA_CALL(func_8028935C);
        }
        // Bit 0x0002 works once: it is consumed here and holds back setting 0x0001 for this run.
        if (has(rdram, mode_flags, 0x0002)) {
            clear_bits(rdram, mode_flags, 0x0002);
        } else {
            set_bits(rdram, mode_flags, 0x0001);
        }
        // Later adjustments go to these copies. The work points stay untouched, so offsets and the
        // height guard do not feed into the next smoothing.
        copy_vec(rdram, first_point, work_first);
        copy_vec(rdram, second_point, work_second);
        if (lbu(rdram, m + 0x30) != 0) {
            args(ctx, second_point, 0x8033C588);
            GVDA_CALL(func_8037888C);
            // Cleared after being handed over, so the same offset is not used again next time.
            for (uint32_t k = 0; k < 12; k += 4) {
                sw(rdram, 0x8033C588 + k, 0);
            }
        }
        sw(rdram, frame.outgoing_arg(0), 0x8033C6E6);
        args(ctx, first_point, second_point, 0x8033C6E0, 0x8033C6E4);
        GVDA_CALL(func_8037A69C);
        // Restarted on each run; otherwise the additions below would pile up.
        sh(rdram, roll_sum, 0);
        args(ctx, first_point, second_point);
        GVDA_CALL(func_8028B218);
        args(ctx, first_point, second_point);
        GVDA_CALL(func_8028B32C);
        args(ctx, roll_sum);
        GVDA_CALL(func_8028B438);
        args(ctx, first_point, second_point);
        GVDA_CALL(func_802889B0);
        const uint32_t p = lw(rdram, subject_pointer);
        // Depends on 0x8033C750 still holding a different word; it is not updated here.
        if (lw(rdram, p) == 0x0188088Au && lw(rdram, 0x8033C750) != 0x0188088Au) {
            args(ctx, 8);
            GVDA_CALL(func_8027F590);
        }
        sh(rdram, roll_sum, static_cast<uint16_t>(lh(rdram, roll_sum) + lh(rdram, 0x8033C678) + lh(rdram, 0x8033C74C)));
        if (lbu(rdram, m) != 6 && lbu(rdram, m + 0x30) == 0) {
            sh(rdram, global::camera_updating, 1);
            // The two leading floats go in FPRs, so a0 and a1 are left at 0 and the third float
            // travels as raw bits in a2.
            set_fpr_bits(ctx, 12, lw(rdram, first_point));
            set_fpr_bits(ctx, 14, f32_to_bits(lwc1(rdram, first_point + 4) + 20.0f));
            args(ctx, 0, 0, lw(rdram, first_point + 8), found);
            GVDA_CALL(func_80381900);
            float h = bits_to_f32(get_fpr_bits(ctx, 0));
            // A result equal to this constant leaves the height alone. Otherwise the point is kept
            // at least 100 above it: with h = 500, a height of 560 rises to 600 and 650 stays.
            if (!(h == lwc1(rdram, 0x80337214))) {
                h += 100.0f;
                if (h > lwc1(rdram, first_point + 4)) {
                    swc1(rdram, first_point + 4, h);
                } else {
                    sh(rdram, global::camera_updating, 0);
                }
            }
            copy_vec(rdram, 0x8033C5D4, lw(rdram, subject_pointer) + 0x04);
        }
    }
    // Comes after the height guard, so it works on the raised point, and it also runs when the
    // block above was skipped.
    args(ctx, first_point, second_point, 0x3E00, static_cast<uint32_t>(-0x3E00));
    GVDA_CALL(func_80289214);
    sb(rdram, 0x8033C6D4, lbu(rdram, m));
    sb(rdram, 0x8033C6D5, lbu(rdram, m + 1));
}
