// Follow input handling, placement offsets and shake.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

// A zero here makes the pitch change zero, but the routine still runs while shake_second is
// nonzero.
constexpr uint32_t shake_magnitude = g::strength;       // s16
constexpr uint32_t shake_second = 0x8033C6EC;           // s16
// An unsigned angle that goes straight to sine. It returns to 0 when the decay call reports zero,
// so the next shake starts without a jump.
constexpr uint32_t shake_phase = 0x8033C6F0;            // u16
constexpr uint32_t shake_phase_step = g::data_8033c6f2; // s16
constexpr uint32_t shake_decay = g::second_parameter;   // s16
// Bits 4 and 8 go with the same bits of mode_flags, and are set here only in mode 1 past an angle
// of 8875 either way.
constexpr uint32_t turn_bits = g::data_8033c688;        // s16

uint16_t pressed(uint8_t* rdram) { return controller::buttons_pressed::load(rdram, lw(rdram, g::main_controller)); }
void sound(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot) { slot(rdram, ctx); }

} // namespace

// Displaces the pitch of a1 seen from a0 by the shake, then lets the shake decay.
GVDA_FUNC(func_8028B218) {
    const uint32_t from = gpr(ctx, reg::a0), to = gpr(ctx, reg::a1);
    // Both values must be zero to skip the work. Otherwise the point is measured and placed again
    // even if the sine term comes to nothing.
    if (lh(rdram, shake_magnitude) == 0 && lh(rdram, shake_second) == 0) {
        return;
    }
    Orbit locals(ctx);
    Measure m = locals.measure(rdram, ctx, from, to);
    // The sine swings the pitch either way by at most the magnitude: pitch 1000, magnitude 512 and
    // a sine of 0.5 give 1256. Distance and yaw stay as measured.
    m.pitch = static_cast<int16_t>(trunc_w(sine(rdram, lhu(rdram, shake_phase)) * static_cast<float>(lh(rdram, shake_magnitude)) +
                                           static_cast<float>(m.pitch)));
    // The measured point is also the output, so the displacement lands in the caller's vector
    // while a0's point stays the pivot.
    locals.place(rdram, ctx, from, to, m);
    call(rdram, ctx, GVDA_SLOT(func_8028B1D0), {shake_phase, s32_arg(lh(rdram, shake_phase_step))});
    if (call(rdram, ctx, GVDA_SLOT(func_8028976C), {shake_magnitude, 0, s32_arg(lh(rdram, shake_decay))}) == 0) {
        sh(rdram, shake_phase, 0);
    }
}

// The sound of button 0x4.
GVDA_FUNC(func_8028B784) {
    if ((pressed(rdram) & 0x4) != 0) {
        GVDA_CALL(func_8028B8EC);
    }
}

// A fixed sound without a source object.
GVDA_FUNC(func_8028B920) { call(rdram, ctx, GVDA_SLOT(func_8031EB00), {0x701A8081, g::sound_fixed_position}); }

// The buttons of the follow mode (a0 the follow record). v0 is a frame slot that nothing
// writes; no caller relies on it.
GVDA_FUNC(func_8028B9C4) {
    const uint32_t x = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    const int16_t a = s16(rdram, view_angle);
    const uint16_t f0 = lhu(rdram, mode_flags);
    // A turn is accepted when none of bits 1, 4 and 8 is set, or when 0x10 overrides them. The
    // test uses the flags as they were on entry, so pressing both turn buttons runs both branches.
    if ((f0 & 0x10) != 0 || (f0 & 0xD) == 0) {
        if ((pressed(rdram) & 3) != 0) {
            clear_s16(rdram, mode_flags, 0x10);
        }
        if ((pressed(rdram) & 1) != 0) {
            // From -2048 down, button 1 turns back from the far side and sets bit 1. From -2047 up
            // it sets bit 4. Button 2 mirrors this at 2048 with bit 8.
            if (a < -2047) {
                or_s16(rdram, mode_flags, 1);
                sound(rdram, ctx, GVDA_SLOT(func_8028B850));
            } else {
                or_s16(rdram, mode_flags, 4);
                // The limit only picks the sound, by exact equality; the angle itself is not
                // clamped here.
                int32_t limit = 10922;
                if (mode::load(rdram, x) == 1) {
                    limit = 19114;
                    // In mode 1 an angle of 9000 sets bit 4 in both words, while 8000 sets it in
                    // mode_flags alone.
                    if (a >= 8875) {
                        or_s16(rdram, turn_bits, 4);
                    }
                }
                sound(rdram, ctx, a == limit ? GVDA_SLOT(func_8028B8EC) : GVDA_SLOT(func_8028B8B8));
            }
        }
        if ((pressed(rdram) & 2) != 0) {
            if (a >= 2048) {
                or_s16(rdram, mode_flags, 1);
                sound(rdram, ctx, GVDA_SLOT(func_8028B850));
            } else {
                or_s16(rdram, mode_flags, 8);
                int32_t limit = -10922;
                if (mode::load(rdram, x) == 1) {
                    limit = -19114;
                    if (a < -8874) {
                        or_s16(rdram, turn_bits, 8);
                    }
                }
                sound(rdram, ctx, a == limit ? GVDA_SLOT(func_8028B8EC) : GVDA_SLOT(func_8028B8B8));
            }
        }
    }
    if ((pressed(rdram) & 8) != 0) {
        if ((lhu(rdram, mode_flags) & 2) != 0) {
            clear_s16(rdram, mode_flags, 2);
            sound(rdram, ctx, GVDA_SLOT(func_8028B850));
        } else {
            call(rdram, ctx, GVDA_SLOT(func_802852F4), {x});
        }
    }
    // The flags are read again after button 8 is handled. With bit 2 set and both buttons pressed,
    // 8 clears it and this branch sets it again.
    if ((pressed(rdram) & 4) != 0) {
        if ((lhu(rdram, mode_flags) & 2) != 0) {
            or_s16(rdram, mode_flags, 0x1000);
            GVDA_CALL(func_8028B784);
        } else {
            or_s16(rdram, mode_flags, 2);
            GVDA_CALL(func_8028B884);
        }
    }
    result(ctx, s32_arg(lh(rdram, frame.slot(0x1E))));
}

// Moves the stored point pairs by (f12, f14, a2).
GVDA_FUNC(func_8028C7A0) {
    const float dx = get_f32(ctx, 12), dy = get_f32(ctx, 14);
    const uint32_t dz = gpr(ctx, reg::a2);
    // The code is 16 times the level plus the signed area byte, so level 6 with area 1 gives 97.
    sw(rdram, g::place_code,
       static_cast<uint32_t>(lb(rdram, lw(rdram, g::area_record)) + 16 * lh(rdram, g::level_number)));
    StackFrame frame(ctx, 0x28);
    const uint32_t v = frame.slot(0x18);
    swc1(rdram, v, dx);
    swc1(rdram, v + 4, dy);
    // dz arrives in an integer register as raw float bits, so it is stored as a word without
    // conversion.
    sw(rdram, v + 8, dz);
    for (uint32_t at : {0x8033C6A4u, 0x8033C698u, 0x8033C6BCu, 0x8033C6B0u}) {
        call(rdram, ctx, GVDA_SLOT(func_8037888C), {at, v});
    }
    const uint32_t level = player::address + 0x76;
    // This height is an s16, so only dy applies and the fraction is dropped: 100 moved by 10.7
    // becomes 110.
    sh(rdram, level, static_cast<uint16_t>(trunc_w(dy + static_cast<float>(lh(rdram, level)))));
    for (uint32_t at : {0x8033C790u, 0x8033C79Cu, 0x8033C7B0u, 0x8033C7BCu}) {
        call(rdram, ctx, GVDA_SLOT(func_8037888C), {at, v});
    }
}

// Places X (a0) at (a1 side, a2 height, a3 forward) from P, turned by P's yaw plus the
// s16 at sp+0x10.
GVDA_FUNC(func_8028C9CC) {
    const uint32_t x = gpr(ctx, reg::a0);
    const float side = bits_to_f32(gpr(ctx, reg::a1));
    const float height = bits_to_f32(gpr(ctx, reg::a2));
    const float forward = bits_to_f32(gpr(ctx, reg::a3));
    // Read before the frame is opened, while sp still points at the caller's stack arguments.
    const int16_t offset = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    StackFrame frame(ctx, 0x28);
    const uint32_t h = frame.slot(0x20);
    sw(rdram, frame.outgoing_arg(0), lw(rdram, g::data_80337368));
    sw(rdram, frame.outgoing_arg(1), f(200.0f));
    call(rdram, ctx, GVDA_SLOT(func_8027FC18), {h, f(1.0f), f(200.0f), h});
    const uint32_t pp = subject(rdram);
    // The sum wraps as an unsigned 16-bit angle, so an offset of -8192 with yaw 0 becomes 57344.
    const uint16_t theta = static_cast<uint16_t>(offset + subject_yaw::load(rdram, pp));
    const float s = sine(rdram, theta), c = cosine(rdram, theta);
    // At theta 0 forward runs along +z and side along +x; at 16384 forward runs along +x and side
    // along -z. Height is not turned.
    first_z::store(rdram, x, (subject_z::load(rdram, pp) + c * forward) - side * s);
    first_x::store(rdram, x, (subject_x::load(rdram, pp) + s * forward) + side * c);
    first_y::store(rdram, x, lwc1(rdram, h) + (height + subject_y::load(rdram, pp)));
}

// out (a0) = base (a1) + offset (a2) turned by the pitch and yaw at a3.
GVDA_FUNC(func_8028CBF0) {
    const uint32_t out = gpr(ctx, reg::a0), base = gpr(ctx, reg::a1);
    const uint32_t off = gpr(ctx, reg::a2), angles = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x38);
    const uint32_t t = frame.slot(0x18), copy = frame.slot(0x28);
    copy3(rdram, ctx, copy, base);
    const uint16_t pitch = lhu(rdram, angles), yaw = lhu(rdram, angles + 2);
    const float s1 = sine(rdram, pitch), c1 = cosine(rdram, pitch);
    // Pitch is applied first and flips z: with both angles 0, an offset of (0, 0, 300) ends 300
    // below the base's z, opposite to forward in func_8028C9CC.
    swc1(rdram, t + 8, -(c1 * lwc1(rdram, off + 8) - lwc1(rdram, off + 4) * s1));
    swc1(rdram, t + 4, s1 * lwc1(rdram, off + 8) + lwc1(rdram, off + 4) * c1);
    swc1(rdram, t, lwc1(rdram, off));
    const float s2 = sine(rdram, yaw), c2 = cosine(rdram, yaw);
    // Each output component reads only its own base component, and the turned offset is already in
    // t, so out may be the same vector as base.
    swc1(rdram, out, (lwc1(rdram, base) + s2 * lwc1(rdram, t + 8)) + lwc1(rdram, t) * c2);
    swc1(rdram, out + 4, lwc1(rdram, base + 4) + lwc1(rdram, t + 4));
    swc1(rdram, out + 8, (lwc1(rdram, base + 8) + c2 * lwc1(rdram, t + 8)) - lwc1(rdram, t) * s2);
}

// func_8028CBF0 with the offset given as (a3, sp+0x10, sp+0x14).
GVDA_FUNC(func_8028CD94) {
    const uint32_t out = gpr(ctx, reg::a0), base = gpr(ctx, reg::a1), angles = gpr(ctx, reg::a2);
    const uint32_t ox = gpr(ctx, reg::a3);
    const uint32_t oy = stack_arg(rdram, ctx, 0), oz = stack_arg(rdram, ctx, 1);
    StackFrame frame(ctx, 0x28);
    const uint32_t v = frame.slot(0x18);
    // The three offset words pass through as raw float bits. The vector is built in the frame
    // because func_8028CBF0 takes an address.
    call(rdram, ctx, GVDA_SLOT(func_80378840), {v, ox, oy, oz});
    call(rdram, ctx, GVDA_SLOT(func_8028CBF0), {out, base, v, angles});
}
