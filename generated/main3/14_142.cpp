// Sequence shot routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_136.h"

#include <cmath>
#include <cstdlib>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera;

namespace {

// Supplies routines for scripted camera sequences, most of which receive a camera record in a0.
// Table routines pass other routines' addresses with a first and last frame to func_8029A2F8; the
// rest place or ease the points at +0x04 and +0x10 of the record. Working values stay at the fixed
// cv_ addresses between calls, so a routine that seeds them, such as func_80293734, belongs before
// those that move them, such as func_80293624. func_80291924 and func_802943D4 clear the byte at
// +0x30 and store stopped_frame in sequence_frame.
constexpr uint32_t sequence_frame = global::sequence_frame;   // s16
constexpr uint32_t view_preset = global::view_preset;         // u8
constexpr uint32_t view_scalar = global::view_scalar;         // f32
// The shared header calls this address view_flags, but here it holds an angle, the yaw that
// func_80290B54 writes; any other user of view_flags touches the same halfword.
constexpr uint32_t sequence_yaw = global::view_flags;         // s16 at 0x8033C620
constexpr uint32_t shot_word_74c = global::camera_target_state; // s16 at 0x8033C74C
constexpr uint32_t sequence_link = global::sequence_object_link;
constexpr uint32_t anchored = global::anchored_object;
constexpr uint32_t path_segment = global::camera_path_segment; // s16
constexpr uint32_t path_progress = global::camera_path_fraction; // f32
// Stored in an s16, this reads back as -32768, so signed comparisons see a negative frame number.
constexpr uint32_t stopped_frame = 0x8000;

// CutsceneVars addresses used here.
constexpr uint32_t cv_60 = 0x8033CA60, cv_64 = 0x8033CA64, cv_6c = 0x8033CA6C, cv_7c = 0x8033CA7C;
// cv_88 and cv_90 are the x and z of one vector, as cv_64 and cv_6c are of another; a vector copy
// to cv_88 therefore overwrites cv_90 too.
constexpr uint32_t cv_88 = 0x8033CA88, cv_90 = 0x8033CA90, cv_ac = 0x8033CAAC, cv_b0 = 0x8033CAB0;
// cv_ac, cv_b0 and cv_b4 are consecutive floats, so the vector that func_802934D8 copies to cv_ac
// covers all three.
constexpr uint32_t cv_b4 = 0x8033CAB4, cv_c4 = 0x8033CAC4, cv_d4 = 0x8033CAD4, cv_d8 = 0x8033CAD8;
constexpr uint32_t cv_pitch = 0x8033CAE8, cv_yaw = 0x8033CAEA, cv_f4 = 0x8033CAF4, cv_118 = 0x8033CB18;
constexpr uint32_t cv_160 = 0x8033CB60, cv_184 = 0x8033CB84, cv_19c = 0x8033CB9C, cv_1a8 = 0x8033CBA8;
constexpr uint32_t cv_1c0 = 0x8033CBC0, cv_1c2 = 0x8033CBC2;

// Has to be read before the first call in a routine, since the helpers below load a0 with their
// own arguments.
uint32_t record(velkor_context* ctx) { return gpr(ctx, reg::a0); }

// The routine is passed as an address in data, not called here; func_8029A2F8 gets it together
// with the camera and the frame range.
void shot(uint8_t* rdram, velkor_context* ctx, uint32_t cam, uint32_t routine, int32_t first, int32_t last) {
    set_gpr(ctx, reg::a0, routine);
    set_gpr(ctx, reg::a1, cam);
    set_gpr(ctx, reg::a2, s16_word(first));
    set_gpr(ctx, reg::a3, s16_word(last));
    GVDA_CALL(func_8029A2F8);
}

// Segment and fraction are passed by address and are shared by all callers, so two calls in a row
// work from the same pair and the second sees whatever the first left there.
void path_step(uint8_t* rdram, velkor_context* ctx, uint32_t point, uint32_t path) {
    set_gpr(ctx, reg::a0, point);
    set_gpr(ctx, reg::a1, path);
    set_gpr(ctx, reg::a2, path_segment);
    set_gpr(ctx, reg::a3, path_progress);
    GVDA_CALL(func_802882E4);
}

void set_vector(uint8_t* rdram, velkor_context* ctx, uint32_t v, float x, float y, float z) {
    set_gpr(ctx, reg::a0, v);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(y));
    set_gpr(ctx, reg::a3, f32_to_bits(z));
    GVDA_CALL(func_80378840);
}

// Calls through the slot's function pointer and reloads a0 first, because earlier calls may have
// overwritten it.
void with_camera(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, uint32_t cam) {
    set_gpr(ctx, reg::a0, cam);
    slot(rdram, ctx);
}

void preset(uint8_t* rdram, velkor_context* ctx, uint32_t n) {
    set_gpr(ctx, reg::a0, n);
    GVDA_CALL(func_8029AB94);
}

// func_802893F4: *at += fraction x (target - *at).
void ease(uint8_t* rdram, velkor_context* ctx, uint32_t at, float target, float fraction) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, f32_to_bits(target));
    set_gpr(ctx, reg::a2, f32_to_bits(fraction));
    GVDA_CALL(func_802893F4);
}

// func_802899CC: *at toward the target by at most the step.
void approach(uint8_t* rdram, velkor_context* ctx, uint32_t at, float target, float step) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, f32_to_bits(target));
    set_gpr(ctx, reg::a2, f32_to_bits(step));
    GVDA_CALL(func_802899CC);
}

// Each axis has its own fraction. The third one no longer fits in a register and goes on the
// stack, so the caller must have opened a frame and pass it in.
void ease_vector(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t v, uint32_t target, float fx,
                 float fy, float fz) {
    set_gpr(ctx, reg::a0, v);
    set_gpr(ctx, reg::a1, target);
    set_gpr(ctx, reg::a2, f32_to_bits(fx));
    set_gpr(ctx, reg::a3, f32_to_bits(fy));
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(fz));
    GVDA_CALL(func_80289610);
}

// The result is cut to an s16, which makes differences between two such yaws wrap correctly.
int16_t yaw_between(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t to) {
    set_gpr(ctx, reg::a0, from);
    set_gpr(ctx, reg::a1, to);
    GVDA_CALL(func_8028AAD8);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

void flags_b_or(uint8_t* rdram, uint16_t bits) { sh(rdram, flags_b, lhu(rdram, flags_b) | bits); }

void free_look(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t cam, int32_t a1, int32_t a2,
               int32_t a3, int32_t stack) {
    set_gpr(ctx, reg::a0, cam);
    set_gpr(ctx, reg::a1, s16_word(a1));
    set_gpr(ctx, reg::a2, s16_word(a2));
    set_gpr(ctx, reg::a3, s16_word(a3));
    sw(rdram, frame.outgoing_arg(0), s16_word(stack));
    GVDA_CALL(func_8029053C);
}

void orbit_step(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t cam, float distance, int32_t a2,
                int32_t a3, int32_t stack) {
    set_gpr(ctx, reg::a0, cam);
    set_gpr(ctx, reg::a1, f32_to_bits(distance));
    set_gpr(ctx, reg::a2, s16_word(a2));
    set_gpr(ctx, reg::a3, s16_word(a3));
    sw(rdram, frame.outgoing_arg(0), s16_word(stack));
    GVDA_CALL(func_80294428);
}

} // namespace

// Sequence tables.

GVDA_FUNC(func_8029142C) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x20);
    shot(rdram, ctx, cam, 0x80290E74, 0, 0);
    path_step(rdram, ctx, cam + 0x10, 0x8032F0E8);
    // The second path is stepped with the same segment and fraction as the first, so the two
    // points advance together and the order of the calls counts.
    path_step(rdram, ctx, cam + 0x04, 0x8032F130);
    free_look(rdram, ctx, frame, cam, -8192, 8192, -8192, 8192);
}

GVDA_FUNC(func_80293CB0) {
    const uint32_t cam = record(ctx);
    bool alternative = false;
    // The query is made only when the record's first byte is 11; any other value goes straight to
    // the second routine.
    if (lbu(rdram, cam) == 11) {
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_80288718);
        alternative = gpr_s(ctx, reg::v0) == 2;
    }
    if (alternative) {
        shot(rdram, ctx, cam, 0x80293B70, 0, -1);
    } else {
        shot(rdram, ctx, cam, 0x80293BF4, 0, 0);
    }
    flags_b_or(rdram, 0x0001);
    flags_b_or(rdram, 0x4000);
}

GVDA_FUNC(func_80295418) {
    const uint32_t cam = record(ctx);
    shot(rdram, ctx, cam, 0x80295310, 0, 0);
    shot(rdram, ctx, cam, 0x802953DC, 0, -1);
    flags_b_or(rdram, 0x0001);
}

GVDA_FUNC(func_80295930) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x20);
    shot(rdram, ctx, cam, 0x802958D4, 0, 0);
    orbit_step(rdram, ctx, frame, cam, 200.0f, 0x3000, 0, 0);
    flags_b_or(rdram, 0x0001);
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(func_80288888);
    // The target's height is read after the call above, and the limit is a float held in memory.
    // At exactly the limit the extra routine is not run.
    if (lwc1(rdram, target_position(rdram) + 4) > lwc1(rdram, 0x8033740C)) {
        with_camera(rdram, ctx, callee_slots[fn::func_80293ED8], cam);
    }
}

GVDA_FUNC(func_802968A0) {
    // The ranges overlap, so the order of these calls is also the order in which the routines act
    // on the shared record; the last routine through the slot comes after all of them.
    const uint32_t cam = record(ctx);
    shot(rdram, ctx, cam, 0x80296318, 0, 0);
    shot(rdram, ctx, cam, 0x8029685C, 0, 0);
    shot(rdram, ctx, cam, 0x802963B8, 0, -1);
    shot(rdram, ctx, cam, 0x8029665C, 18, -1);
    shot(rdram, ctx, cam, 0x8029652C, 0, -1);
    shot(rdram, ctx, cam, 0x802966E4, 41, 41);
    with_camera(rdram, ctx, callee_slots[fn::func_80290098], cam);
}

GVDA_FUNC(func_802983B4) {
    const uint32_t cam = record(ctx);
    // Runs ahead of the shots, so they start from whatever it has set up.
    with_camera(rdram, ctx, callee_slots[fn::func_8029051C], cam);
    shot(rdram, ctx, cam, 0x802980DC, 0, 8);
    // Frame 8 is named in four of these ranges: it ends the first, is the whole of the second and
    // begins the third and the last. The third hands over to the fourth between 28 and 29.
    shot(rdram, ctx, cam, 0x8029819C, 8, 8);
    shot(rdram, ctx, cam, 0x80298218, 8, 28);
    shot(rdram, ctx, cam, 0x80298254, 29, -1);
    // This address is func_80298290 below, which eases the view point.
    shot(rdram, ctx, cam, 0x80298290, 8, -1);
}

// Placing shots.

GVDA_FUNC(func_80291654) {
    const uint32_t cam = record(ctx);
    // Goes through func_8029AB94, which overwrites a0; the camera was saved beforehand for the two
    // vectors.
    preset(rdram, ctx, 13);
    set_vector(rdram, ctx, cam + 0x04, 350.0f, 1034.0f, -1216.0f);
    set_vector(rdram, ctx, cam + 0x10, -149.0f, 1021.0f, -1216.0f);
}

GVDA_FUNC(func_80293164) {
    set_vector(rdram, ctx, cv_184, 38.0f, 171.0f, -248.0f);
    set_vector(rdram, ctx, cv_160, -57.0f, 51.0f, 187.0f);
}

GVDA_FUNC(func_80293220) {
    sh(rdram, shot_word_74c, 10240);
    set_vector(rdram, ctx, cv_184, 89.0f, 373.0f, -304.0f);
    set_vector(rdram, ctx, cv_160, 0.0f, 127.0f, 0.0f);
}

// Saves the point at +0x04 in cv_64. func_80299154 loads cv_64 into +0x10 instead, so the same
// storage serves different points in different routines.
GVDA_FUNC(func_80294F58) { copy_vector(rdram, ctx, cv_64, record(ctx) + 0x04); }

GVDA_FUNC(func_80299154) {
    const uint32_t cam = record(ctx);
    copy_vector(rdram, ctx, cam + 0x10, cv_64);
    copy_vector(rdram, ctx, cam + 0x04, cv_88);
}

GVDA_FUNC(func_8029576C) {
    const uint32_t cam = record(ctx);
    copy_vector(rdram, ctx, cam + 0x10, cv_f4);
    copy_vector(rdram, ctx, cam + 0x04, cv_118);
    set_gpr(ctx, reg::a0, 3);
    GVDA_CALL(func_8027F8B8);
}

GVDA_FUNC(func_802926DC) {
    const uint32_t cam = record(ctx);
    const uint8_t course = lbu(rdram, global::result_item);
    const int16_t selector = lh(rdram, global::selector_word);
    int32_t yaw = 0, pitch = 0;
    bool chosen = true;
    // Both the item and the selector have to match; a known item with another selector falls
    // through to no placement at all.
    if (course == 4 && selector == 3) {
        yaw = 0;
        pitch = 0x4000;
    } else if (course == 1 && selector == 9) {
        // -0x8000 is half a turn in 16-bit angle units, where 65536 make a full circle; 0x4000
        // above is a quarter turn.
        yaw = -0x8000;
        pitch = 20480;
    } else if (course == 5 && selector == 11) {
        yaw = -0x8000;
        pitch = 2048;
    } else {
        chosen = false;
    }
    if (chosen) {
        set_gpr(ctx, reg::a0, cam);
        set_gpr(ctx, reg::a1, s16_word(yaw));
        set_gpr(ctx, reg::a2, s16_word(pitch));
        GVDA_CALL(func_80292628);
    }
    // Copied after the optional placement so that it holds the final point, and also when no pair
    // matched. func_80292EC4 restores +0x04 from here on its calls.
    copy_vector(rdram, ctx, cv_1a8, cam + 0x04);
    sh(rdram, cv_19c, 8192);
}

GVDA_FUNC(func_80292EC4) {
    const uint32_t cam = record(ctx);
    copy_vector(rdram, ctx, cam + 0x04, cv_1a8);
    // The two offsets drift apart by 58 per call: starting from 0 and 0, ten calls give -290 and
    // 290. They wrap as 16-bit values.
    sh(rdram, cv_1c0, static_cast<uint16_t>(lh(rdram, cv_1c0) - 29));
    sh(rdram, cv_1c2, static_cast<uint16_t>(lh(rdram, cv_1c2) + 29));
    set_gpr(ctx, reg::a0, cam);
    // Read back from memory rather than reused from the sum, so the callee gets the wrapped,
    // signed value.
    set_gpr(ctx, reg::a1, s16_word(lh(rdram, cv_1c0)));
    set_gpr(ctx, reg::a2, s16_word(lh(rdram, cv_1c2)));
    GVDA_CALL(func_802909D0);
}

GVDA_FUNC(func_802934D8) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x20);
    // The view point is placed around the centre stored by the previous call, and the centre is
    // refreshed only afterwards, so the camera trails the object by one call.
    place(rdram, ctx, frame, cv_ac, cam + 0x10, lwc1(rdram, cv_d8), lh(rdram, cv_pitch), lh(rdram, cv_yaw));
    copy_vector(rdram, ctx, cv_ac, object::pos_x::at(lw(rdram, anchored)));
}

GVDA_FUNC(func_80293734) {
    const uint32_t cam = record(ctx);
    const uint32_t obj = lw(rdram, anchored);
    // Distance, yaw and pitch have to be in place before func_802934D8 is called below, because it
    // reads all three.
    swc1(rdram, cv_d8, 430.0f);
    // 8192 is an eighth of a full turn, so the view stands 45 degrees off the object's heading;
    // the cast lets the difference wrap.
    sh(rdram, cv_yaw, static_cast<uint16_t>(object::heading::load(rdram, obj) - 8192));
    sh(rdram, cv_pitch, 3472);
    set_vector(rdram, ctx, cv_64, 0.0f, 120.0f, -800.0f);
    sh(rdram, cv_c4, static_cast<uint16_t>(object::angle_x::load(rdram, obj)));
    sh(rdram, cv_c4 + 2, static_cast<uint16_t>(object::heading::load(rdram, obj)));
    sh(rdram, cv_c4 + 4, static_cast<uint16_t>(object::angle_z::load(rdram, obj)));
    with_camera(rdram, ctx, callee_slots[fn::func_802934D8], cam);
    with_camera(rdram, ctx, callee_slots[fn::func_802935E0], cam);
}

GVDA_FUNC(func_80293624) {
    // Moves the pitch from the 3472 set by func_80293734 toward half that value.
    set_gpr(ctx, reg::a0, cv_pitch);
    set_gpr(ctx, reg::a1, 1736);
    set_gpr(ctx, reg::a2, 30);
    GVDA_CALL(func_802894B4);
    // Covers 2 percent of the remaining way per call: from -800 the first step gives -788. The
    // distance below goes from 430 to 432.4. Both slow down as they near their targets.
    ease(rdram, ctx, cv_6c, -200.0f, 0.02f);
    ease(rdram, ctx, cv_d8, 550.0f, 0.02f);
}

// The view point placed above and behind the subject by its height difference.
GVDA_FUNC(func_80290C9C) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x30);
    const uint32_t offset = frame.slot(0x20);
    const uint32_t subject = target(rdram);
    float y = std::abs(lwc1(rdram, subject + 0x08) - lwc1(rdram, cam + 0x14)) * lwc1(rdram, 0x803373C0);
    // Keeps the offset at -100 or lower: a scaled value of -40 becomes -100, while -250 stays.
    if (y > -100.0f) {
        y = -100.0f;
    }
    swc1(rdram, offset, 0.0f);
    swc1(rdram, offset + 4, y);
    swc1(rdram, offset + 8, 0.0f);
    set_gpr(ctx, reg::a0, cam + 0x04);
    // The offset has only a y component; the callee also receives the subject's position and the
    // address of its angles at +0x10.
    set_gpr(ctx, reg::a1, subject + 0x04);
    set_gpr(ctx, reg::a2, offset);
    set_gpr(ctx, reg::a3, subject + 0x10);
    GVDA_CALL(func_8028CBF0);
}

GVDA_FUNC(func_80291208) {
    const uint32_t cam = record(ctx);
    path_step(rdram, ctx, cam + 0x10, 0x8032F048);
    const float lift = lwc1(rdram, cv_d4) + object::pos_y::load(rdram, lw(rdram, sequence_link));
    // The path step comes first, and the lift is then added to the height it left, so the path's
    // heights count relative to the linked object plus cv_d4.
    swc1(rdram, cam + 0x14, lwc1(rdram, cam + 0x14) + lift);
}

GVDA_FUNC(func_802976BC) {
    const uint32_t cam = record(ctx);
    // Both points follow their paths from one shared segment and fraction, as in func_8029142C, so
    // neither call can be moved or dropped alone.
    path_step(rdram, ctx, cam + 0x10, 0x8032EEC0);
    path_step(rdram, ctx, cam + 0x04, 0x8032EF30);
}

GVDA_FUNC(func_80293AE8) {
    const uint32_t cam = record(ctx);
    const uint32_t link = lw(rdram, sequence_link);
    // Without a linked object the camera is left exactly as it was.
    if (link == 0) {
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t local = frame.slot(0x20);
    set_gpr(ctx, reg::a0, local);
    set_gpr(ctx, reg::a1, link);
    GVDA_CALL(func_80287E28);
    // Raises the aim from the object's base by its hit height; the link is read again after the
    // call instead of trusting the earlier copy.
    swc1(rdram, local + 4, lwc1(rdram, local + 4) + object::hit_height::load(rdram, lw(rdram, sequence_link)));
    ease_vector(rdram, ctx, frame, cam + 0x04, local, 0.1f, 0.1f, lwc1(rdram, 0x803373E8));
}

GVDA_FUNC(func_80293DD4) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x20);
    copy_vector(rdram, ctx, cam + 0x04, target_position(rdram));
    const float y = lwc1(rdram, cam + 0x14);
    // Puts the height halfway between the view point and 125 above the target: with the view at
    // 300 and the target at 100, it is 300 + (225 - 300) * 0.5 = 262.5. This uses the view height
    // from before the easing below.
    swc1(rdram, cam + 0x08, y + (lwc1(rdram, target_position(rdram) + 4) + 125.0f - y) * 0.5f);
    ease_vector(rdram, ctx, frame, cam + 0x10, target_position(rdram), 0.05f, 0.4f, lwc1(rdram, 0x803373F4));
}

GVDA_FUNC(func_80298290) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x30);
    const uint32_t local = frame.slot(0x20);
    copy_vector(rdram, ctx, local, cam + 0x10);
    const uint32_t subject = target_position(rdram);
    // Only x and z follow the target; the y between them keeps its earlier value, so vertical
    // movement of the target does not shift this centre.
    swc1(rdram, cv_88, lwc1(rdram, subject));
    swc1(rdram, cv_90, lwc1(rdram, subject + 8));
    ease(rdram, ctx, cv_64, 0.0f, 0.1f);
    // Moves by at most 50 per call: from 0 it takes 50, 100 and then 125, where it stays.
    approach(rdram, ctx, cv_6c, 125.0f, 50.0f);
    set_gpr(ctx, reg::a0, cv_60);
    set_gpr(ctx, reg::a1, target(rdram));
    set_gpr(ctx, reg::a2, 16);
    set_gpr(ctx, reg::a3, 16);
    sw(rdram, frame.outgoing_arg(0), 16);
    GVDA_CALL(func_802896F8);
    set_gpr(ctx, reg::a0, local);
    set_gpr(ctx, reg::a1, cv_88);
    set_gpr(ctx, reg::a2, cv_64);
    set_gpr(ctx, reg::a3, cv_7c);
    GVDA_CALL(func_8028CBF0);
    // local is only a goal: the view covers 15 percent of the way sideways and 5 percent
    // vertically, so height changes are much softer.
    ease_vector(rdram, ctx, frame, cam + 0x10, local, 0.15f, 0.05f, 0.15f);
    set_gpr(ctx, reg::a0, cam);
    set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(125.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
    sw(rdram, frame.outgoing_arg(0), 0);
    GVDA_CALL(func_8028C9CC);
}

// Orbits the linked object's home a quarter turn from the subject, on the nearer side.
GVDA_FUNC(func_8029410C) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x20);
    copy_vector(rdram, ctx, cv_88, object::home_x::at(lw(rdram, sequence_link)));
    const int16_t a = yaw_between(rdram, ctx, cv_88, cam + 0x10);
    const int16_t b = yaw_between(rdram, ctx, cv_88, target_position(rdram));
    // The candidates are b plus and b minus a quarter turn, and d + 0x4000 and d - 0x4000 are
    // their distances from the current yaw a. With a = 0 and b = 0x3000 these are 28672 and 4096,
    // so the yaw becomes 0x3000 - 0x4000 = -4096. The 16-bit casts measure the short way round.
    const int16_t d = static_cast<int16_t>(b - a);
    const int32_t ahead = std::abs(static_cast<int32_t>(static_cast<int16_t>(d + 0x4000)));
    const int32_t behind = std::abs(static_cast<int32_t>(static_cast<int16_t>(d - 0x4000)));
    // On a tie the minus side wins, because the comparison is strict.
    const int16_t yaw = static_cast<int16_t>(ahead < behind ? b + 0x4000 : b - 0x4000);
    place(rdram, ctx, frame, cv_88, cam + 0x10, 400.0f, 4096, yaw);
    sh(rdram, flags_b, lhu(rdram, flags_b) & ~0x0001);
}

// Setters and wrappers.

GVDA_FUNC(func_80290B54) {
    const uint32_t cam = record(ctx);
    flags_b_or(rdram, 0x8000);
    // Uses the yaw from the point at +0x04 to the one at +0x10, so it should run after both have
    // been placed.
    sh(rdram, sequence_yaw, static_cast<uint16_t>(yaw_between(rdram, ctx, cam + 0x04, cam + 0x10)));
}

GVDA_FUNC(func_80290BD8) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 60);
    GVDA_CALL(func_80320EC4);
}

// Creeps by half a unit per call, so going from 0 to 90 takes 180 calls.
GVDA_FUNC(func_8029127C) { approach(rdram, ctx, cv_b0, 90.0f, 0.5f); }

GVDA_FUNC(func_8029184C) { swc1(rdram, view_scalar, 37.0f); }

GVDA_FUNC(func_80291924) {
    const uint32_t cam = record(ctx);
    preset(rdram, ctx, 1);
    // Zero here clears the byte that other routines test for particular sequence numbers, such as
    // 159 in func_80294F94 and 157 in func_8029669C.
    sb(rdram, cam + 0x30, 0);
    sh(rdram, sequence_frame, stopped_frame);
}

GVDA_FUNC(func_80291B18) {
    approach(rdram, ctx, cv_b4, -40.0f, 2.0f);
    // Set outright while the z beside it is approached by steps of 2, so x jumps to 5 on the first
    // call.
    swc1(rdram, cv_ac, 5.0f);
}

GVDA_FUNC(func_80292324) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, cam);
    set_gpr(ctx, reg::a1, target(rdram));
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    sw(rdram, frame.outgoing_arg(0), 512);
    GVDA_CALL(func_80290ABC);
}

GVDA_FUNC(func_80292A20) { preset(rdram, ctx, 9); }

GVDA_FUNC(func_802943D4) {
    const uint32_t cam = record(ctx);
    // Runs while the byte at +0x30 and the frame number still hold their values; both are
    // overwritten right after.
    with_camera(rdram, ctx, callee_slots[fn::func_802908E8], cam);
    sh(rdram, sequence_frame, stopped_frame);
    sb(rdram, cam + 0x30, 0);
    // Takes over the value kept in cv_b4, so whatever last wrote cv_b4 decides the view scalar
    // here.
    swc1(rdram, view_scalar, lwc1(rdram, cv_b4));
}

GVDA_FUNC(func_80294EA8) {
    StackFrame frame(ctx, 0x20);
    // The camera is read from a0 while the argument list is evaluated, before orbit_step loads any
    // registers.
    orbit_step(rdram, ctx, frame, record(ctx), 400.0f, 6144, 0, 1024);
}

GVDA_FUNC(func_80294F94) {
    const uint32_t cam = record(ctx);
    StackFrame frame(ctx, 0x20);
    orbit_step(rdram, ctx, frame, cam, 400.0f, 10240, 512, 0);
    // Tested after the orbit step, so a number changed during that call is already taken into
    // account.
    if (lbu(rdram, cam + 0x30) == 159) {
        with_camera(rdram, ctx, callee_slots[fn::func_80294AE8], cam);
    }
}

GVDA_FUNC(func_802954EC) { preset(rdram, ctx, 10); }

GVDA_FUNC(func_80295FD8) {
    const uint32_t cam = record(ctx);
    flags_b_or(rdram, 0x4000);
    sb(rdram, cam + 0x30, 0);
    set_gpr(ctx, reg::a0, 6);
    GVDA_CALL(func_802A4774);
}

GVDA_FUNC(func_8029669C) {
    // The routine may run under other sequence numbers too; for those it does nothing.
    if (lbu(rdram, record(ctx) + 0x30) == 157) {
        set_gpr(ctx, reg::a0, 2048);
        set_gpr(ctx, reg::a1, 64);
        set_gpr(ctx, reg::a2, 2048);
        GVDA_CALL(func_8028AEF0);
    }
}

GVDA_FUNC(func_80297748) {
    swc1(rdram, view_scalar, 8.0f);
    preset(rdram, ctx, 12);
}

GVDA_FUNC(func_802977C8) {
    set_gpr(ctx, reg::a0, 0);
    // Passes 0 where func_80295930 passes 1 to the same routine.
    GVDA_CALL(func_80288888);
}

GVDA_FUNC(func_80297820) { GVDA_CALL(func_8028B920); }

GVDA_FUNC(func_80297B58) { GVDA_CALL(func_802900E0); }

GVDA_FUNC(func_80297C14) { GVDA_CALL(func_802900E0); }

// A steady step of 1 per call: from the 37 that func_8029184C stores, 60 is reached after 23
// calls.
GVDA_FUNC(func_8029A894) { approach(rdram, ctx, view_scalar, 60.0f, 1.0f); }

// Starting at 60, five steps of 3.5 reach 77.5 and the sixth covers only the remaining 2.5.
GVDA_FUNC(func_8029A968) { approach(rdram, ctx, view_scalar, 80.0f, 3.5f); }

// Keeps the low byte of a0 only. The preset helper above calls this routine, so each preset change
// in this namespace's users ends in this one store.
GVDA_FUNC(func_8029AB94) { sb(rdram, view_preset, static_cast<uint8_t>(gpr(ctx, reg::a0))); }
