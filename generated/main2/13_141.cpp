// Scheduled follow actions at 0x802950B0.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

constexpr uint32_t front_offset = 0x8032F208;  // three words of the game image
constexpr uint32_t anchor_share = 0x80337400;  // f32
constexpr uint32_t anchor = g::anchor_point;   // f32[3]
constexpr uint32_t step_counter = g::sequence_angles; // s16 at 0x8033CA7C
constexpr uint32_t saved_pitch = g::data_8033caa0;    // s16
constexpr uint32_t saved_yaw = g::s16_sum;            // s16
constexpr uint32_t view_point = g::sequence_vector_blocks_8033cb18; // f32[3]
constexpr uint32_t pending_answer = g::choice_answer; // u32 at 0x803314A0
constexpr uint32_t kept_answer = 0x8033CB0C;          // s16
constexpr uint32_t sequence_result = g::data_8032df5c; // u8
constexpr uint32_t look_pitch = g::look_pitch;       // s16 at 0x8033C770
constexpr int32_t no_request = -1;

struct Row {
    uint32_t action;
    int32_t first, last;
};

void rows(uint8_t* rdram, velkor_context* ctx, uint32_t x, std::initializer_list<Row> list) {
    for (const Row& r : list) {
        schedule(rdram, ctx, r.action, x, r.first, r.last);
    }
}

int32_t pending_request(uint8_t* rdram, velkor_context* ctx) {
    return static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_802D8C6C), {}));
}

void flag_value(uint8_t* rdram, velkor_context* ctx, uint32_t x, uint32_t value) {
    call(rdram, ctx, GVDA_SLOT(func_8028603C), {x, value});
}

} // namespace

// Eases the anchor toward the point in front of P.
GVDA_FUNC(func_802950B0) {
    StackFrame frame(ctx, 0x38);
    const uint32_t v = frame.slot(0x18), w = frame.slot(0x28);
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, v + i, lw(rdram, front_offset + i));
    }
    const uint32_t pp = subject(rdram);
    offset_by_angles(rdram, ctx, w, pp + subject_position, v, pp + subject_angles);
    sw(rdram, frame.outgoing_arg(0), lw(rdram, anchor_share));
    call(rdram, ctx, GVDA_SLOT(func_80289610), {anchor, w, f(0.1f), f(0.1f)});
}

// Turns X's second point round P by 256.
GVDA_FUNC(func_802951F0) {
    const uint32_t x = gpr(ctx, reg::a0);
    Orbit locals(ctx);
    const uint32_t pp = subject(rdram);
    Measure m = locals.measure(rdram, ctx, pp + subject_position, x + second_point);
    m.yaw = static_cast<int16_t>(m.yaw + 256);
    locals.place(rdram, ctx, pp + subject_position, x + second_point, m);
}

// Moves X's second point out to 2000 from the anchor, lowering it, and raises the first.
GVDA_FUNC(func_80295670) {
    const uint32_t x = gpr(ctx, reg::a0);
    Orbit locals(ctx);
    locals.measure(rdram, ctx, anchor, x + second_point);
    approach(rdram, ctx, locals.d_at(), 2000.0f, 0.1f);
    locals.place(rdram, ctx, anchor, x + second_point, locals.read(rdram));
    first_y::store(rdram, x, first_y::load(rdram, x) + 4.0f);
    second_y::store(rdram, x, second_y::load(rdram, x) - 5.0f);
    swc1(rdram, follow_value, 45.0f);
    call(rdram, ctx, GVDA_SLOT(func_80288888), {1});
}

// A schedule of seven actions.
GVDA_FUNC(func_802957C8) {
    rows(rdram, ctx, gpr(ctx, reg::a0),
         {{0x80295480, 0, 0}, {0x80295518, 0, 30}, {0x80295580, 31, 31}, {0x80295670, 31, 139}, {0x802954EC, 23, 23},
          {0x8029576C, 140, 140}, {0x80295740, 31, 139}});
}

// Follow flag 0x4000.
GVDA_FUNC(func_80295FB0) { or_s16(rdram, flags, 0x4000); }

// Waits for a dialog to be requested and then answered, and ends the sequence.
GVDA_FUNC(func_80296160) {
    const uint32_t x = gpr(ctx, reg::a0);
    const int16_t c = lh(rdram, step_counter);
    schedule(rdram, ctx, 0x80296020, x, 0, 0);
    or_s16(rdram, flags, 1);
    if (c == 0) {
        if (pending_request(rdram, ctx) != no_request) {
            sh(rdram, step_counter, static_cast<uint16_t>(lh(rdram, step_counter) + 1));
            call(rdram, ctx, GVDA_SLOT(func_802A4750), {6});
        }
    } else if (c == 1) {
        call(rdram, ctx, GVDA_SLOT(func_802858A4), {x});
        call(rdram, ctx, GVDA_SLOT(func_80285808), {x, x + first_point, x + second_point});
        if (pending_request(rdram, ctx) == no_request) {
            sh(rdram, sequence_count, 0x7FFF);
            call(rdram, ctx, GVDA_SLOT(func_802908E8), {x});
            flag_value(rdram, ctx, x, 15);
            or_s16(rdram, flags, 0x4000);
            call(rdram, ctx, GVDA_SLOT(func_802A4774), {6});
            sh(rdram, look_pitch, lhu(rdram, saved_pitch));
            sh(rdram, view_angle, lhu(rdram, saved_yaw));
            call(rdram, ctx, GVDA_SLOT(func_80290BD8), {x});
        }
    }
    or_s16(rdram, flags, 0x4000);
}

// A schedule of six actions.
GVDA_FUNC(func_80296710) {
    rows(rdram, ctx, gpr(ctx, reg::a0),
         {{0x80296318, 0, 0}, {0x802963B8, 0, -1}, {0x8029665C, 18, -1}, {0x8029652C, 0, -1}, {0x8029669C, 125, 125},
          {0x802966E4, 41, 41}});
}

// Ends the sequence into mode 4 or 16.
GVDA_FUNC(func_802967C4) {
    const uint32_t x = gpr(ctx, reg::a0);
    sb(rdram, x + 0x30, 0);
    mode::store(rdram, x, lbu(rdram, x + 0x01) == 4 ? 4 : 16);
    or_s16(rdram, flags, 0x4000);
    or_s16(rdram, flags, 1);
    flag_value(rdram, ctx, x, 60);
    call(rdram, ctx, GVDA_SLOT(func_80290098), {x});
}

// The view point of the two cases of the place.
GVDA_FUNC(func_80296A64) {
    const uint32_t place = lw(rdram, g::previous_place_code);
    if (place == 7 || place == 28) {
        set3(rdram, ctx, view_point, 187.0f, 369.0f, -197.0f);
    } else {
        set3(rdram, ctx, view_point, 107.0f, 246.0f, 1307.0f);
    }
}

// Lowers X's second point's pitch round P by 32.
GVDA_FUNC(func_80296D60) {
    const uint32_t x = gpr(ctx, reg::a0);
    call_stack(rdram, ctx, GVDA_SLOT(func_80290ABC), {x + second_point, subject(rdram) + subject_position, 0, s32_arg(-32)}, {0});
}

// X's second point eased to 195 from P and level with it, its first toward 110 above P.
GVDA_FUNC(func_80296DA8) {
    const uint32_t x = gpr(ctx, reg::a0);
    {
        Orbit locals(ctx);
        const uint32_t pp = subject(rdram);
        locals.measure(rdram, ctx, pp + subject_position, x + second_point);
        approach(rdram, ctx, locals.d_at(), 195.0f, 0.2f);
        call(rdram, ctx, GVDA_SLOT(func_802894B4), {locals.pitch_at(), 0, 16});
        locals.place(rdram, ctx, pp + subject_position, x + second_point, locals.read(rdram));
    }
    const uint32_t pp = subject(rdram);
    approach(rdram, ctx, x + 0x4, subject_x::load(rdram, pp), 0.1f);
    approach(rdram, ctx, x + 0x8, subject_y::load(rdram, pp) + 110.0f, 0.1f);
    approach(rdram, ctx, x + 0xC, subject_z::load(rdram, pp), 0.1f);
}

// The end of a dialog sequence: once the answer is in and no dialog is pending, the
// sequence's result, the save for answer 1, and the return of the points.
GVDA_FUNC(func_80296FA8) {
    const uint32_t x = gpr(ctx, reg::a0);
    or_s16(rdram, flags, 1);
    or_s16(rdram, flags, 0x4000);
    rows(rdram, ctx, x,
         {{0x80296BC8, 0, 0}, {0x80296DA8, 0, 30}, {0x80296EB4, 0, -1}, {0x80296C4C, 30, -1}, {0x80296D60, 10, 70},
          {0x80296F38, 10, 10}});
    {
        Orbit locals(ctx);
        locals.measure(rdram, ctx, subject(rdram) + subject_position, x + second_point);
    }
    if (lw(rdram, pending_answer) != 0) {
        sh(rdram, kept_answer, static_cast<uint16_t>(lw(rdram, pending_answer)));
    }
    if (pending_request(rdram, ctx) == no_request && lh(rdram, kept_answer) != 0) {
        sb(rdram, sequence_result, static_cast<uint8_t>(lh(rdram, kept_answer)));
        if (lh(rdram, kept_answer) == 1) {
            call(rdram, ctx, GVDA_SLOT(func_80290168), {lw(rdram, lw(rdram, g::sequence_object_link) + 0x144)});
        }
        call(rdram, ctx, GVDA_SLOT(func_80290104), {x});
        flag_value(rdram, ctx, x, 30);
    }
}
