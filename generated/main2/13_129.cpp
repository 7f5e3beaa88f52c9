// Height, offset and mode routines of the follow record.
#include "13_131.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

// Works out heights, offsets and angles for the follow record X from the subject P and the ground,
// ceiling and water around it. The yaw routine gets two limited height offsets from func_8027FC18
// and passes them on with a distance and the yaw. The two mode steps store an angle in X, and one
// of them then shifts X's first point sideways. The smoothed offset lives in a global and carries
// over from one call to the next.
constexpr uint32_t water_top = 0x8033C5FC;         // f32
constexpr uint32_t extra_height = g::camera_extra_height;
constexpr uint32_t side_offset = 0x8032DFF0;       // three words
constexpr uint32_t platform_scale = 0x80337148;    // f32 constants of the game image
constexpr uint32_t water_share = 0x8033714C;
constexpr uint32_t no_ceiling = 0x80337150;
constexpr uint32_t no_water = 0x80337154;
constexpr uint32_t second_gain = 0x8033717C;
constexpr uint32_t sine_of_0c00 = 0x80386300;

// One preset: the first four fields go to func_8028B068 together with the point, and kind selects
// the second call.
struct Shake {
    uint32_t magnitude, decay, phase_step;
    float range;
    uint32_t kind; // of func_8029AC30, 0 for none
};
constexpr Shake shakes[] = {
    {128, 8, 0x4000, 4000.0f, 1},
    {192, 8, 0x4000, 6000.0f, 3},
    {256, 8, 0x3000, 8000.0f, 4},
    {40, 8, 0x4000, 2000.0f, 0},
};

// Keeps value within -limit to limit, so (-350, 200) gives -200. The limit has to be zero or more:
// with -3, numbers come out as 3.
float clamp(float value, float limit) {
    if (limit < value) {
        value = limit;
    }
    if (value < -limit) {
        value = -limit;
    }
    return value;
}

// func_8028AD4C(v, v, angle): v turned about the vertical axis.
void turn(uint8_t* rdram, velkor_context* ctx, uint32_t v, int16_t a) {
    call(rdram, ctx, GVDA_SLOT(func_8028AD4C), {v, v, s32_arg(a)});
}

} // namespace

// Starts preset shake a0 (1-4) at the point (a1, a2, a3).
GVDA_FUNC(func_8027F9F0) {
    // Only the low 16 bits count. Presets start at 1 and the table at 0, so 3 picks the third row.
    const int16_t m = static_cast<int16_t>(gpr(ctx, reg::a0));
    const uint32_t px = gpr(ctx, reg::a1), py = gpr(ctx, reg::a2), pz = gpr(ctx, reg::a3);
    if (m < 1 || m > 4) {
        return;
    }
    const Shake& s = shakes[m - 1];
    call_stack(rdram, ctx, GVDA_SLOT(func_8028B068), {s.magnitude, s.decay, s.phase_step, f(s.range)}, {px, py, pz});
    if (s.kind != 0) {
        call(rdram, ctx, GVDA_SLOT(func_8029AC30), {s.kind, px, py, pz});
    }
}

// The two offsets gain x (height - P's y), clamped to their limits (a0 out1, a1 gain1,
// a2 limit1, a3 out2, sp+0x10 gain2, sp+0x14 limit2).
GVDA_FUNC(func_8027FC18) {
    const uint32_t out1 = gpr(ctx, reg::a0);
    const float gain1 = bits_to_f32(gpr(ctx, reg::a1));
    float limit1 = bits_to_f32(gpr(ctx, reg::a2));
    const uint32_t out2 = gpr(ctx, reg::a3);
    const float gain2 = bits_to_f32(stack_arg(rdram, ctx, 0));
    const float limit2 = bits_to_f32(stack_arg(rdram, ctx, 1));
    const uint32_t pp = subject(rdram);
    // h becomes the higher of the base height and the floor under P; state bit 0x4000 skips the
    // floor lookup.
    float h = lwc1(rdram, base_height);
    if ((subject_state::load(rdram, pp) & 0x4000) == 0) {
        const float floor = call_f(rdram, ctx, GVDA_SLOT(func_80381BA0), subject_x::load(rdram, pp), subject_z::load(rdram, pp));
        if (floor > h) {
            h = floor;
        }
    }
    // This bit requires used_object to point to an object, which is read without a test. While P
    // is below its scaled top and the base height is not below its origin, the first limit becomes
    // 1200; the second stays as passed.
    if ((subject_state::load(rdram, pp) & 0x100000) != 0) {
        const uint32_t o = player::used_object::load(rdram, player::address);
        if (lwc1(rdram, base_height) >= object::pos_y::load(rdram, o) &&
            subject_y::load(rdram, pp) <
                object::hit_height::load(rdram, o) * lwc1(rdram, platform_scale) + object::pos_y::load(rdram, o)) {
            limit1 = 1200.0f;
        }
    }
    // With gain 1, h 500 and P at 800, the product -300 is stored as -200 under a limit of 200.
    swc1(rdram, out1, clamp(gain1 * (h - subject_y::load(rdram, pp)), limit1));
    swc1(rdram, out2, clamp(gain2 * (h - subject_y::load(rdram, pp)), limit2));
}

// Moves the height of X's second point (a0) toward the goal a1, kept above the ground
// and under the ceiling.
GVDA_FUNC(func_8027FFF8) {
    const uint32_t x = gpr(ctx, reg::a0);
    float goal = bits_to_f32(gpr(ctx, reg::a1));
    StackFrame frame(ctx, 0x28);
    const uint32_t surface = frame.slot(0x20);
    const float w0 = call_f(rdram, ctx, GVDA_SLOT(func_80381264), second_x::load(rdram, x), lwc1(rdram, extra_height) - 50.0f,
                            {f(second_z::load(rdram, x)), surface});
    const uint32_t pp = subject(rdram);
    if ((subject_state::load(rdram, pp) & 0x200000) != 0) {
        const float a = lwc1(rdram, water_top);
        float b = lwc1(rdram, base_height);
        // The passed goal is dropped here. With the water top at 1000 and the base height at 200,
        // b rises to 600, and a share of 0.5 would give a goal of 800. The return below skips the
        // floor and ceiling steps.
        if (b < a - 400.0f) {
            b = a - 400.0f;
        }
        goal = lwc1(rdram, water_share) * (a - b) + b;
        if (goal < subject_y::load(rdram, pp) - 400.0f) {
            goal = subject_y::load(rdram, pp) - 400.0f;
        }
        call(rdram, ctx, GVDA_SLOT(func_8028C8F0), {x, f(goal), f(5.0f)});
        return;
    }
    float c = call_f(rdram, ctx, GVDA_SLOT(func_80381900), second_x::load(rdram, x), second_y::load(rdram, x) + 100.0f,
                     {f(second_z::load(rdram, x)), surface}) +
              125.0f;
    if (c < lwc1(rdram, base_height) + 125.0f) {
        c = lwc1(rdram, base_height) + 125.0f;
    }
    // A goal under the floor limit puts the point at that limit at once instead of easing it
    // there.
    if (goal < c) {
        goal = c;
        second_y::store(rdram, x, goal);
    }
    const uint32_t state = subject_state::load(rdram, subject(rdram));
    if (state == 0x0002033B || state == 0x0002033A || state == 0x0002033C) {
        if (std::fabs(second_y::load(rdram, x) - goal) > 1000.0f) {
            second_y::store(rdram, x, goal);
        }
    }
    call(rdram, ctx, GVDA_SLOT(func_8028C8F0), {x, f(goal), f(20.0f)});
    float w = w0;
    // Runs after the step, so the ceiling has the last word. With w0 at 900 the limit is 775, and
    // a point at 800 comes down to it when the base height is 500, since 775 > 625. A limit not
    // above base + 125 counts only if the water top is above it.
    if (w != lwc1(rdram, no_ceiling)) {
        w -= 125.0f;
        if ((w < second_y::load(rdram, x) && w > lwc1(rdram, base_height) + 125.0f) ||
            (lwc1(rdram, water_top) != lwc1(rdram, no_water) && lwc1(rdram, water_top) > w && w < second_y::load(rdram, x))) {
            second_y::store(rdram, x, w);
        }
    }
}

// Shifts X's first point (a0) sideways by the smoothed offset.
GVDA_FUNC(func_802804F4) {
    const uint32_t x = gpr(ctx, reg::a0);
    Orbit locals(ctx);
    const uint32_t v = locals.vector(0);
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, v + i, lw(rdram, side_offset + i));
    }
    const uint32_t pp = subject(rdram);
    const Measure m = locals.measure(rdram, ctx, x + second_point, pp + subject_position);
    // Replaces the z word, making the shift proportional to the distance between X's second point
    // and P.
    swc1(rdram, v + 8, m.d * lwc1(rdram, sine_of_0c00));
    turn(rdram, ctx, v, subject_yaw::load(rdram, pp));
    int16_t yaw = static_cast<int16_t>(-m.yaw);
    turn(rdram, ctx, v, yaw);
    // After both turns z lies along the line between X and P, so clearing it leaves only the
    // sideways part in x.
    swc1(rdram, v + 8, 0.0f);
    const uint32_t state = subject_state::load(rdram, subject(rdram));
    // 0x03000888 lacks bit 0x100000 and is therefore named; 0x00100345 has the bit but keeps its
    // sign.
    if (state == 0x03000888 || (state != 0x00100345 && (state & 0x100000) != 0)) {
        swc1(rdram, v, -lwc1(rdram, v));
    }
    // Flag 0x40 sets the target to 0, so the shift fades out instead of stopping at once.
    approach(rdram, ctx, smoothed_offset, (lhu(rdram, flags) & 0x40) != 0 ? 0.0f : lwc1(rdram, v), 0.025f);
    swc1(rdram, v, lwc1(rdram, smoothed_offset));
    yaw = static_cast<int16_t>(-yaw);
    turn(rdram, ctx, v, yaw);
    call(rdram, ctx, GVDA_SLOT(func_8037888C), {x + first_point, v});
}

// The follow yaw from X (a0) to P, and X placed by it (a1, a2 passed on); v0 the yaw.
GVDA_FUNC(func_802816A0) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t pass1 = gpr(ctx, reg::a1), pass2 = gpr(ctx, reg::a2);
    const uint32_t pp = subject(rdram);
    const float dx = subject_x::load(rdram, pp) - lwc1(rdram, x + 0x28);
    const float dz = subject_z::load(rdram, pp) - lwc1(rdram, x + 0x2C);
    // The angle comes back in v0, not as the float result, so it is read before another call can
    // overwrite it.
    call_f(rdram, ctx, GVDA_SLOT(func_8037A9A8), dz, dx);
    // The sum wraps at 16 bits: 0x1000 + 0x0200 + 0x8000 is 0x9200, kept as -28160. Taking the
    // last two off again below gives 0x1000.
    const int16_t yaw = static_cast<int16_t>(gpr(ctx, reg::v0) + s16(rdram, view_angle) + 0x8000);
    const int16_t k = static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_80280368), {s32_arg(yaw)}));
    set_s16(rdram, g::camera_transition_yaw, yaw - s16(rdram, view_angle) - 0x8000);
    StackFrame frame(ctx, 0x30);
    const uint32_t o1 = frame.slot(0x28), o2 = frame.slot(0x2C);
    // Arguments after the fourth go on the stack, so these slots are filled before the call; the
    // next call reuses them.
    sw(rdram, frame.outgoing_arg(0), lw(rdram, second_gain));
    sw(rdram, frame.outgoing_arg(1), f(200.0f));
    call(rdram, ctx, GVDA_SLOT(func_8027FC18), {o1, f(1.0f), f(200.0f), o2});
    sw(rdram, frame.outgoing_arg(0), f(static_cast<float>(s16(rdram, g::camera_offset_a)) + 1000.0f));
    sw(rdram, frame.outgoing_arg(1), s32_arg(k));
    sw(rdram, frame.outgoing_arg(2), s32_arg(yaw));
    call(rdram, ctx, GVDA_SLOT(func_8027FE20), {pass1, pass2, f(lwc1(rdram, o1) + 125.0f), f(lwc1(rdram, o2) + 125.0f)});
    result(ctx, s32_arg(yaw));
}

// A follow mode step: buttons, the view preset and the follow angle.
GVDA_FUNC(func_80282C7C) {
    const uint32_t x = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_8028B9C4), {x, 0});
    call(rdram, ctx, GVDA_SLOT(func_8029AB94), {2});
    angle::store(rdram, x, static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_80281904), {x, x + first_point, x + second_point})));
    StackFrame frame(ctx, 0x20);
    // The eased slot holds whatever the stack held; nothing reads it back.
    call(rdram, ctx, GVDA_SLOT(func_8028976C), {frame.slot(0x1E), 0, 1024});
}

// A follow mode step: the view preset, the follow angle and the sideways shift.
GVDA_FUNC(func_80284CB8) {
    const uint32_t x = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_8029AB94), {2});
    angle::store(rdram, x, static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_80283AF8), {x})));
    // Comes last, so the shift works on X's points as the angle call left them.
    call(rdram, ctx, GVDA_SLOT(func_802804F4), {x});
}
