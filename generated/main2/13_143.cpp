// Follow value easing and object orbit routines.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

constexpr uint32_t follow_value_extra = g::data_8033c5ac;

using view_mode = Field<uint8_t, 0x00>;     // of the view record G
using view_sequence = Field<uint8_t, 0x30>;

using yaw_offset = Field<float, 0x108>; // of the orbiting object
using pitch_offset = Field<float, 0x10C>;
using orbit_distance = Field<float, 0x110>;
using eased_value = Field<int32_t, 0x17C>;

float value(uint8_t* rdram) { return lwc1(rdram, follow_value); }

} // namespace

// The follow value toward 20.
GVDA_FUNC(func_8029A60C) { approach_by(rdram, ctx, follow_value, 20.0f, 0.3f); }

// The follow value at 45.
GVDA_FUNC(func_8029A64C) {
    home_a0(rdram, ctx);
    swc1(rdram, follow_value, 45.0f);
}

// The follow value toward 30 in the two actions 0x0C400202 and 0x0C000203, else toward
// 45; 45 in view sequence 145.
GVDA_FUNC(func_8029A6F4) {
    const uint32_t m = gpr(ctx, reg::a0);
    sh(rdram, flags, static_cast<uint16_t>(lhu(rdram, flags) & 0xFFBF));
    const uint32_t action = player::action::load(rdram, m);
    const float v = value(rdram);
    if (action == 0x0C400202 || action == 0x0C000203) {
        approach_by(rdram, ctx, follow_value, 30.0f, (30.0f - v) / 30.0f);
        or_s16(rdram, flags, 0x40);
    } else {
        approach_by(rdram, ctx, follow_value, 45.0f, (45.0f - v) / 30.0f);
        sw(rdram, follow_value_extra, 0);
    }
    if (view_sequence::load(rdram, view_record(rdram, m)) == 145) {
        swc1(rdram, follow_value, 45.0f);
    }
}

// The follow value toward 30 by 1.
GVDA_FUNC(func_8029A858) { approach_by(rdram, ctx, follow_value, 30.0f, 1.0f); }

// The follow value toward 60 in view mode 13 outside sequences, else toward 45.
GVDA_FUNC(func_8029A9A4) {
    const uint32_t view = view_record(rdram, gpr(ctx, reg::a0));
    const float target = view_mode::load(rdram, view) == 13 && view_sequence::load(rdram, view) == 0 ? 60.0f : 45.0f;
    swc1(rdram, follow_value, call_f(rdram, ctx, GVDA_SLOT(func_8037A8B4), value(rdram), target, {f(2.0f), f(2.0f)}));
}

// Turns object a0's pitch and yaw toward the point a1 with the offsets a2, a3 and the
// steps at sp+0x10 and sp+0x14.
GVDA_FUNC(func_8029AEF8) {
    const uint32_t o = gpr(ctx, reg::a0), point = gpr(ctx, reg::a1);
    const auto pitch_off = static_cast<int16_t>(gpr(ctx, reg::a2));
    const auto yaw_off = static_cast<int16_t>(gpr(ctx, reg::a3));
    const auto pitch_step = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    const auto yaw_step = static_cast<int16_t>(stack_arg(rdram, ctx, 1));
    Orbit locals(ctx);
    const uint32_t q = locals.vector(0);
    call(rdram, ctx, GVDA_SLOT(func_80287E28), {q, o});
    const Measure m = locals.measure(rdram, ctx, q, point);
    object::angle_x::store(rdram, o,
                           static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8028956C),
                                                     {static_cast<uint32_t>(object::angle_x::load(rdram, o)),
                                                      s32_arg(pitch_off - m.pitch), s32_arg(pitch_step)})));
    object::heading::store(rdram, o,
                           static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8028956C),
                                                     {static_cast<uint32_t>(object::heading::load(rdram, o)),
                                                      s32_arg(m.yaw + yaw_off), s32_arg(yaw_step)})));
}

// Places object a0 on its orbit round the follow points and eases its +0x17C toward a1
// by a2.
GVDA_FUNC(func_8029AF98) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t target = gpr(ctx, reg::a1), step = gpr(ctx, reg::a2);
    Orbit locals(ctx);
    const uint32_t w = locals.vector(0), t = locals.vector(1);
    const Measure m = locals.measure(rdram, ctx, g::camera_position, g::camera_focus);
    const int32_t pitch = trunc_w(pitch_offset::load(rdram, o) + static_cast<float>(m.pitch));
    const int32_t yaw = trunc_w(yaw_offset::load(rdram, o) + static_cast<float>(m.yaw));
    call_stack(rdram, ctx, GVDA_SLOT(func_8037A788),
               {g::camera_position, w, f(orbit_distance::load(rdram, o)), s32_arg(pitch)}, {s32_arg(yaw)});
    call(rdram, ctx, GVDA_SLOT(func_80287E50), {o, w});
    swc1(rdram, t, static_cast<float>(eased_value::load(rdram, o)));
    call(rdram, ctx, GVDA_SLOT(func_802899CC), {t, target, step});
    eased_value::store(rdram, o, trunc_w(lwc1(rdram, t)));
}

// Places object a0 at the offset a1 from the follow focus, turned by the follow
// record's view angles.
GVDA_FUNC(func_8029B28C) {
    const uint32_t o = gpr(ctx, reg::a0), v = gpr(ctx, reg::a1);
    call(rdram, ctx, GVDA_SLOT(func_8037888C), {v, record(rdram) + second_point});
    Orbit view(ctx);
    const Measure m1 = view.measure(rdram, ctx, record(rdram) + second_point, record(rdram) + first_point);
    Orbit offset(ctx);
    const Measure m2 = offset.measure(rdram, ctx, record(rdram) + second_point, v);
    offset.place(rdram, ctx, record(rdram) + second_point, v,
                 {m2.d, static_cast<int16_t>(m1.pitch + m2.pitch), static_cast<int16_t>(m1.yaw + m2.yaw)});
    call(rdram, ctx, GVDA_SLOT(func_80287E50), {o, v});
}
