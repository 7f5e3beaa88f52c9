// Mode selection and mode-switch wrappers of the mode record.
#include "15_124.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4::mode;

namespace {

constexpr uint32_t pending_mode = global::pending_camera_mode; // u8
constexpr uint32_t yaw_offset = global::camera_yaw_offset;     // s16

// The halfword is sign-extended before it becomes unsigned, so a negative kind comes back as a
// large value and matches none of the equality tests.
uint32_t subject_kind(uint8_t* rdram) { return static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, subject(rdram) + 0x1E))); }

// func_8028D44C(M, x, y, z): aims M at the fixed point; v0 = 1 when it changed.
uint32_t aim(uint8_t* rdram, velkor_context* ctx, uint32_t m, int32_t x, int32_t y, int32_t z) {
    // Each coordinate is cut to 16 bits and sign-extended, so -2172 is passed as 0xFFFFF784;
    // values must fit an s16.
    args(ctx, m, s16_word(x), s16_word(y), s16_word(z));
    GVDA_CALL(func_8028D44C);
    return gpr(ctx, reg::v0);
}

} // namespace

// a0 = M: v0 = the mode M is to take (u8); M+0x64 is cleared.
GVDA_FUNC(func_8028C2C8) {
    const uint32_t m = gpr(ctx, reg::a0);
    // A nonzero byte at M+0x30 overrides everything: it is returned as it stands, and the pending
    // mode stays stored for a later call.
    uint32_t mode = lbu(rdram, m + 0x30);
    if (mode == 0) {
        mode = lbu(rdram, pending_mode);
        // The pending mode is used up as soon as it is read, even if a rule below replaces it.
        // Those rules run in rising priority, each overwriting the last: kind 5 gives 139, a
        // window of 220 turns that into 134, and state 0x1307 then makes it 175.
        sb(rdram, pending_mode, 0);
        if (subject_kind(rdram) == 6) {
            const uint32_t place = lw(rdram, global::place_code);
            const uint8_t request = lbu(rdram, m + 0x64);
            bool later = false;
            if (place == 0x41) {
                later = request != 1;
            } else if (place == 0x61) {
                const uint8_t current = lbu(rdram, m);
                later = current == 0x11 || current == 4 || request == 2;
            }
            args(ctx, later ? 140 : 130, later ? 141 : 131);
            GVDA_CALL(func_8028C26C);
            mode = gpr(ctx, reg::v0) & 0xFF;
        }
        if (subject_kind(rdram) == 5) {
            mode = 139;
        }
        if (subject_kind(rdram) == 1) {
            mode = 133;
        }
        const int16_t window = lh(rdram, global::data_8033c5f0);
        // Accepts 211 through 252; a negative value already fails the signed test.
        if (window > 210 && static_cast<uint16_t>(window) < 253) {
            mode = 134;
        }
        const uint32_t previous = lw(rdram, global::previous_place_code);
        const bool near = previous == 30 || previous == 33 || previous == 34;
        // A state not listed keeps the mode chosen so far.
        switch (subject_state(rdram)) {
        case 0x1302:
        case 0x1303:
            args(ctx, m);
            GVDA_CALL(func_8028C18C);
            mode = gpr(ctx, reg::v0) & 0xFF;
            break;
        case 0x1307: mode = 175; break;
        case 0x132E: mode = 151; break;
        // Reads the M+0x64 request a second time, so the byte must not be cleared before this
        // point.
        case 0x1331: mode = lbu(rdram, m + 0x64) != 0 ? 140 : 149; break;
        case 0x1926: mode = 160; break;
        case 0x1928: mode = 135; break;
        case 0x192B: mode = near ? 157 : 169; break;
        case 0x192C: mode = near ? 158 : 170; break;
        case 0x21311: mode = 152; break;
        case 0x21312: mode = 155; break;
        case 0x21313: mode = 152; break;
        case 0x21314: mode = 156; break;
        case 0x21315: mode = 153; break;
        case 0x21316: mode = 154; break;
        case 0x300032C7: mode = 159; break;
        default: break;
        }
        // Kinds 9 to 13 have the last word, even over a mode picked from the state.
        switch (static_cast<int32_t>(subject_kind(rdram))) {
        case 9: mode = 142; break;
        case 10: mode = 174; break;
        case 11: mode = 172; break;
        case 12: mode = 177; break;
        case 13: mode = 178; break;
        default: break;
        }
    }
    // Cleared on the M+0x30 path too, so a request never outlives one selection.
    sb(rdram, m + 0x64, 0);
    set_gpr(ctx, reg::v0, mode & 0xFF);
}

// a0 = M, a1 = target, a2 = step (f32 bits): M+0x14 toward the target, at once unless smoothing is on.
GVDA_FUNC(func_8028C8F0) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t sp = gpr(ctx, reg::sp);
    // Under the O32 calling convention, sp+4 and sp+8 are the caller-reserved home slots of a1 and
    // a2; they are filled on both paths.
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    const float target = bits_to_f32(gpr(ctx, reg::a1)), step = bits_to_f32(gpr(ctx, reg::a2));
    if (!has(rdram, mode_flags, 0x0001)) {
        swc1(rdram, m + 0x14, target);
        return;
    }
    const float height = lwc1(rdram, m + 0x14);
    // The clamp prevents overshoot: from 100 to 110 by 4 gives 104, 108, 110. At equality the
    // other branch runs, and its clamp returns the target for a positive step.
    if (height < target) {
        const float next = height + step;
        swc1(rdram, m + 0x14, next > target ? target : next);
    } else {
        const float next = height - step;
        swc1(rdram, m + 0x14, next < target ? target : next);
    }
}

// a0 = address of an s16: 0 when the subject's state is 0x1320, else 0x8000.
GVDA_FUNC(func_8028CDEC) {
    sh(rdram, gpr(ctx, reg::a0), subject_state(rdram) == 0x1320 ? 0 : 0x8000);
}

// a0 = M, a1 = frames: to mode 1, at once when the view already faces within a quarter turn of the subject.
GVDA_FUNC(func_8028D698) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t frames = gpr(ctx, reg::a1) & 0xFFFF;
    StackFrame frame(ctx, 0x30);
    const uint32_t work = frame.slot(0x20);
    // Builds a point with x and z from M and the height from the subject. func_8028AAD8 reads only
    // x and z, so the height does not affect the heading.
    sw(rdram, work, lw(rdram, m + 0x28));
    sw(rdram, work + 4, lw(rdram, subject(rdram) + 0x08));
    sw(rdram, work + 8, lw(rdram, m + 0x2C));
    // Already in mode 1, the call leaves the flags and the yaw offset alone.
    if (lbu(rdram, m) == 1) {
        return;
    }
    args(ctx, work, subject_position(rdram));
    GVDA_CALL(func_8028AAD8);
    const int16_t a = static_cast<int16_t>(gpr(ctx, reg::v0));
    args(ctx, m + 0x04, m + 0x10);
    GVDA_CALL(func_8028AAD8);
    const int16_t b = static_cast<int16_t>(gpr(ctx, reg::v0));
    // The sum wraps to s16, so d <= 0 means the headings differ by a quarter turn or more. Equal
    // headings give 0x4000 and take the timed switch; opposite ones give 0xC000, which is
    // negative, and set the mode at once.
    const int16_t d = static_cast<int16_t>(a - b + 0x4000);
    if (d <= 0) {
        sb(rdram, m, 1);
        // With this bit clear, func_8028C8F0 writes its target directly instead of stepping.
        clear_bits(rdram, mode_flags, 0x0001);
    } else {
        switch_mode(rdram, ctx, m, 1, frames);
    }
    sh(rdram, yaw_offset, 0);
}

GVDA_FUNC(func_8028DC70) { switch_mode(rdram, ctx, gpr(ctx, reg::a0), 16, 60); }

// Caps the s16 at 0x8033C772 at 15018.
GVDA_FUNC(func_8028DFE8) {
    // Only the upper side is limited; negative offsets pass unchanged.
    if (lh(rdram, yaw_offset) > 15018) {
        sh(rdram, yaw_offset, 15018);
    }
}

GVDA_FUNC(func_8028E01C) {
    // Set before the switch, so switch_mode already runs with this bit on.
    set_bits(rdram, mode_flags, 0x1000);
    switch_mode(rdram, ctx, gpr(ctx, reg::a0), 1, 90);
}

GVDA_FUNC(func_8028E064) { switch_mode(rdram, ctx, gpr(ctx, reg::a0), 16, 90); }

GVDA_FUNC(func_8028E524) { aim(rdram, ctx, gpr(ctx, reg::a0), 956, 440, 1994); }

GVDA_FUNC(func_8028E55C) {
    const uint32_t m = gpr(ctx, reg::a0);
    // func_8028C2C8 reads this byte: a 1 selects the 130 and 131 pair for kind 6 at place 0x41,
    // and mode 140 in state 0x1331.
    sb(rdram, m + 0x64, 1);
    args(ctx, m);
    GVDA_CALL(func_8028E524);
}

GVDA_FUNC(func_8028E674) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The transition starts only when the aim reports a change, so a call that changes nothing
    // does not start one.
    if (aim(rdram, ctx, m, -2172, 200, 675) == 1) {
        transition(rdram, ctx, m, 20);
    }
}

// a0 = M: in mode 13, back to mode 4 with the second point's height and the extra height from the game's data.
GVDA_FUNC(func_8028E8CC) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (lbu(rdram, m) != 13) {
        return;
    }
    args(ctx, m);
    GVDA_CALL(func_8028D658);
    // Both values are copied as raw words, keeping their exact bits, and after the call above, so
    // they replace anything it stored there.
    sw(rdram, m + 0x14, lw(rdram, 0x80337394));
    sw(rdram, global::camera_extra_height, lw(rdram, 0x80337398));
}

GVDA_FUNC(func_8028E974) {
    args(ctx, gpr(ctx, reg::a0));
    GVDA_CALL(func_8028D658);
}

GVDA_FUNC(func_8028E9A0) { aim(rdram, ctx, gpr(ctx, reg::a0), 3493, 440, 617); }

GVDA_FUNC(func_8028E9D8) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (aim(rdram, ctx, m, 3493, 440, 617) == 1) {
        transition(rdram, ctx, m, 20);
    }
}

GVDA_FUNC(func_8028EC2C) { clear_bits(rdram, mode_flags, 0x0010); }
