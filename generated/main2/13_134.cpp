// Scripted follow sequences and their steps.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

constexpr uint32_t sequence_request = g::pending_camera_mode; // u8
constexpr uint32_t sequence_flag = g::camera_flash_on;        // u8
constexpr uint32_t sequence_result = g::data_8032df5c;        // u8
constexpr uint32_t sequence_word = g::data_8033cbc8;
constexpr uint32_t path_segment = g::camera_path_segment;      // s16
constexpr uint32_t path_progress = g::camera_path_fraction;    // f32
constexpr uint32_t path_data = 0x8032F1B8;
constexpr uint32_t smoothed_point = g::data_8033cba8;          // f32[3]
constexpr uint32_t smoothed_extra = g::data_8033cb8c;          // f32
constexpr uint32_t yaw_offset = g::data_8033c594;              // s16
constexpr uint32_t pitch_offset = g::two_s16_offsets;          // s16
constexpr uint32_t offset_point = g::extra_offset_added_once;  // f32[3]
constexpr uint32_t stick_record = g::data_8032d5e8;
constexpr uint32_t yaw_gain = 0x803373BC;    // f32 constants of the game image
constexpr uint32_t smoothing_z = 0x803373E0;

using sequence_byte = Field<uint8_t, 0x30>; // of the follow record
using saved_angle = Field<int16_t, 0x02>;

struct Step {
    uint32_t action;
    int32_t first, last;
};

void steps(uint8_t* rdram, velkor_context* ctx, uint32_t x, std::initializer_list<Step> rows) {
    for (const Step& s : rows) {
        schedule(rdram, ctx, s.action, x, s.first, s.last);
    }
}

// The angle offsets that follow the stick, in the usual limits.
void offsets(uint8_t* rdram, velkor_context* ctx, uint32_t x) {
    call_stack(rdram, ctx, GVDA_SLOT(func_8029053C), {x, s32_arg(-2048), 8192, s32_arg(-8192)}, {8192});
}

uint32_t ease_s16(uint8_t* rdram, velkor_context* ctx, uint32_t at, int32_t target, int32_t divisor) {
    return call(rdram, ctx, GVDA_SLOT(func_802894B4), {at, s32_arg(target), s32_arg(divisor)});
}

// X's second point eased round P: distance toward `distance` by `share`, then the
// angle easings of the caller.
template <typename Angles>
void orbit_around_p(uint8_t* rdram, velkor_context* ctx, uint32_t x, float distance, float share, Angles angles) {
    Orbit locals(ctx);
    const uint32_t pp = subject(rdram);
    locals.measure(rdram, ctx, pp + subject_position, x + second_point);
    approach(rdram, ctx, locals.d_at(), distance, share);
    angles(locals);
    locals.place(rdram, ctx, pp + subject_position, x + second_point, locals.read(rdram));
}

} // namespace

// Requests sequence a0 with the object a1.
GVDA_FUNC(func_8028FE24) {
    sb(rdram, sequence_request, static_cast<uint8_t>(gpr(ctx, reg::a0)));
    sb(rdram, sequence_flag, 0);
    sw(rdram, g::sequence_object_link, gpr(ctx, reg::a1));
    sw(rdram, sequence_word, 0);
}

// Latches sequence a0 while none runs; v0 the sequence's result once it has one.
GVDA_FUNC(func_8028FE84) {
    const uint8_t a = static_cast<uint8_t>(gpr(ctx, reg::a0));
    if (sequence_byte::load(rdram, record(rdram)) == 0 && lbu(rdram, sequence_request) == 0) {
        sb(rdram, sequence_request, a);
    }
    if (a == sequence_byte::load(rdram, record(rdram)) && lbu(rdram, sequence_result) != 0) {
        result(ctx, lbu(rdram, sequence_result));
    } else {
        result(ctx, 0);
    }
}

// The follow angle from X's first point to its second.
GVDA_FUNC(func_80290098) {
    const uint32_t x = gpr(ctx, reg::a0);
    angle::store(rdram, x, static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8028AAD8), {x + first_point, x + second_point})));
    saved_angle::store(rdram, x, angle::load(rdram, x));
}

// Rewinds the path.
GVDA_FUNC(func_802900E0) {
    sh(rdram, path_segment, 0);
    swc1(rdram, path_progress, 0.0f);
}

// Saves the current record once the sequence ends.
GVDA_FUNC(func_80290168) {
    StackFrame frame(ctx, 0x20);
    sh(rdram, frame.slot(0x1E), static_cast<uint16_t>(gpr(ctx, reg::a0))); // kept, never read
    call(rdram, ctx, GVDA_SLOT(func_80279840), {s32_arg(lh(rdram, g::save_file_number) - 1)});
}

// Lowers the music and plays the sequence's jingle.
GVDA_FUNC(func_802904A8) {
    call(rdram, ctx, GVDA_SLOT(func_80320E3C), {0, 60, 40});
    GVDA_CALL(func_8028B724);
}

// Clears the smoothed offset.
GVDA_FUNC(func_8029051C) {
    home_a0(rdram, ctx);
    swc1(rdram, smoothed_offset, 0.0f);
}

// Stick-driven angle offsets of X's first point, within [a1, a2] (pitch) and
// [a3, sp+0x10] (yaw).
GVDA_FUNC(func_8029053C) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t home = gpr(ctx, reg::sp);
    int16_t low1 = static_cast<int16_t>(gpr(ctx, reg::a1));
    int16_t high1 = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int16_t low2 = static_cast<int16_t>(gpr(ctx, reg::a3));
    const int16_t high2 = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    const uint32_t stick = lw(rdram, stick_record);
    const int16_t k1 = static_cast<int16_t>(trunc_w(lwc1(rdram, stick + 4) * 250.0f));
    ease_s16(rdram, ctx, pitch_offset, -k1, 4);
    const int16_t k2 = static_cast<int16_t>(trunc_w(lwc1(rdram, yaw_gain) * lwc1(rdram, stick + 8)));
    ease_s16(rdram, ctx, yaw_offset, -k2, 4);
    Orbit locals(ctx);
    Measure m = locals.measure(rdram, ctx, x + second_point, x + first_point);
    int32_t t = 0x3800 - m.pitch;
    if (t < 0) {
        t = 0;
    }
    if (t < high1) {
        high1 = static_cast<int16_t>(t);
    }
    t = -m.pitch - 0x3800;
    if (t > 0) {
        t = 0;
    }
    if (low1 < t) {
        low1 = static_cast<int16_t>(t);
    }
    sw(rdram, home + 0x4, s32_arg(low1));
    sw(rdram, home + 0x8, s32_arg(high1));
    if (high1 < s16(rdram, pitch_offset)) {
        set_s16(rdram, pitch_offset, high1);
    }
    if (s16(rdram, pitch_offset) < low1) {
        set_s16(rdram, pitch_offset, low1);
    }
    if (high2 < s16(rdram, yaw_offset)) {
        set_s16(rdram, yaw_offset, high2);
    }
    if (s16(rdram, yaw_offset) < low2) {
        set_s16(rdram, yaw_offset, low2);
    }
    m.pitch = static_cast<int16_t>(m.pitch + s16(rdram, pitch_offset));
    m.yaw = static_cast<int16_t>(m.yaw + s16(rdram, yaw_offset));
    locals.place(rdram, ctx, x + second_point, offset_point, m);
    call(rdram, ctx, GVDA_SLOT(func_80287DE8), {offset_point, x + first_point});
}

// Empty step.
GVDA_FUNC(func_80290C30) { home_a0(rdram, ctx); }

// Clears the smoothed point and rewinds the path.
GVDA_FUNC(func_80290E74) {
    swc1(rdram, smoothed_point, 0.0f);
    GVDA_CALL(func_802900E0);
}

// X's second point at a fixed place, its first above the sequence's object.
GVDA_FUNC(func_80291074) {
    const uint32_t x = gpr(ctx, reg::a0);
    set3(rdram, ctx, x + second_point, 179.0f, 2463.0f, -1216.0f);
    const uint32_t o = lw(rdram, g::sequence_object_link);
    second_y::store(rdram, x, object::pos_y::load(rdram, o) + 35.0f);
    set3(rdram, ctx, x + first_point, object::pos_x::load(rdram, o), object::pos_y::load(rdram, o) + 125.0f,
         object::pos_z::load(rdram, o));
}

// A sequence with two rounds of one step and the sequence words at 300 and 340.
GVDA_FUNC(func_80291514) {
    const uint32_t x = gpr(ctx, reg::a0);
    steps(rdram, ctx, x, {{0x80290E74, 0, 0}, {0x802914CC, 0, 0}, {0x802914CC, 250, -1}});
    call(rdram, ctx, GVDA_SLOT(func_8029A37C), {7, 300});
    call(rdram, ctx, GVDA_SLOT(func_8029A37C), {9, 340});
    set3(rdram, ctx, x + second_point, -163.0f, 978.0f, -1082.0f);
    offsets(rdram, ctx, x);
}

// Both points at fixed places.
GVDA_FUNC(func_802915D4) {
    const uint32_t x = gpr(ctx, reg::a0);
    set3(rdram, ctx, x + first_point, 11.0f, 983.0f, -1273.0f);
    set3(rdram, ctx, x + second_point, -473.0f, 970.0f, -1152.0f);
    offsets(rdram, ctx, x);
}

// A sequence of two steps.
GVDA_FUNC(func_80291774) {
    const uint32_t x = gpr(ctx, reg::a0);
    steps(rdram, ctx, x, {{0x80291654, 0, 0}, {0x802916B8, 155, -1}});
    offsets(rdram, ctx, x);
}

// X's first point along the path, its second at a fixed place.
GVDA_FUNC(func_802917E4) {
    const uint32_t x = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_802882E4), {x + first_point, path_data, path_segment, path_progress});
    set3(rdram, ctx, x + second_point, 699.0f, 1680.0f, -703.0f);
}

// A sequence of seven steps.
GVDA_FUNC(func_80291CD0) {
    const uint32_t x = gpr(ctx, reg::a0);
    or_s16(rdram, flags, 1);
    steps(rdram, ctx, x,
          {{0x80291964, 0, 0}, {0x802919DC, 0, 109}, {0x80291C3C, 0, -1}, {0x80291AB4, 110, 110}, {0x80291B18, 110, 159},
           {0x80291B68, 160, -1}, {0x80291BF4, 110, -1}});
}

// A sequence of four steps.
GVDA_FUNC(func_80292164) {
    const uint32_t x = gpr(ctx, reg::a0);
    or_s16(rdram, flags, 1);
    steps(rdram, ctx, x, {{0x80291DB0, 0, 0}, {0x80291E84, 0, 140}, {0x80291F18, 141, -1}, {0x80292038, 0, -1}});
}

// X's second point eased to 600 from P, its pitch toward 4096.
GVDA_FUNC(func_8029228C) {
    orbit_around_p(rdram, ctx, gpr(ctx, reg::a0), 600.0f, 0.3f,
                   [&](const Orbit& o) { ease_s16(rdram, ctx, o.pitch_at(), 4096, 16); });
}

// A shake request.
GVDA_FUNC(func_80292484) { call(rdram, ctx, GVDA_SLOT(func_8029A3B4), {512, 40, s32_arg(-32768)}); }

// X's first point eased toward the point 125 above P.
GVDA_FUNC(func_802927D0) {
    const uint32_t x = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const uint32_t v = frame.slot(0x18);
    const uint32_t pp = subject(rdram);
    set3(rdram, ctx, v, subject_x::load(rdram, pp), subject_y::load(rdram, pp) + 125.0f, subject_z::load(rdram, pp));
    sw(rdram, frame.outgoing_arg(0), lw(rdram, smoothing_z));
    call(rdram, ctx, GVDA_SLOT(func_80289610), {smoothed_point, v, f(0.2f), f(0.2f)});
    copy3(rdram, ctx, x + first_point, smoothed_point);
}

// X's second point eased to 240 from P, its yaw toward the saved angle.
GVDA_FUNC(func_80292974) {
    const uint32_t x = gpr(ctx, reg::a0);
    orbit_around_p(rdram, ctx, x, 240.0f, 0.4f, [&](const Orbit& o) {
        ease_s16(rdram, ctx, o.yaw_at(), saved_angle::load(rdram, x), 8);
        ease_s16(rdram, ctx, o.pitch_at(), 4096, 5);
    });
}

// Starts the smoothing at X's first point and limits the follow angle in the places
// that need it.
GVDA_FUNC(func_80292C00) {
    const uint32_t x = gpr(ctx, reg::a0);
    copy3(rdram, ctx, smoothed_point, x + first_point);
    swc1(rdram, smoothed_extra, 65.0f);
    if (mode::load(rdram, x) == 1) {
        StackFrame frame(ctx, 0x28);
        const uint32_t v = frame.slot(0x18);
        call(rdram, ctx, GVDA_SLOT(func_80378840), {v, lw(rdram, x + 0x28), lw(rdram, x + 0x68), lw(rdram, x + 0x2C)});
        saved_angle::store(rdram, x, static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8028AAD8), {v, x + second_point})));
        angle::store(rdram, x, saved_angle::load(rdram, x));
    }
    struct Limit {
        uint8_t course;
        int16_t star;
        int32_t angle;
    };
    constexpr Limit limits[] = {{6, 4, 0x5600}, {2, 12, 0}, {1, 10, 8192}, {3, 15, 0}};
    for (const Limit& l : limits) {
        if (lbu(rdram, g::result_item) == l.course && lh(rdram, g::selector_word) == l.star) {
            call(rdram, ctx, GVDA_SLOT(func_80292628), {x, s32_arg(l.angle), 2048});
        }
    }
}
