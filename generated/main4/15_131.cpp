// Sequence-driven object behaviours, effect spawns and the object-list sweep.
#include "15_101.h"
#include "15_124.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;
using namespace gvda::main4::mode;

namespace {

// Running number for effects: func_8029C0E4 copies it into the new effect's +0x104 and then adds
// 1.0, so the first effect gets the value found here. Children spawned without that function are
// not counted.
constexpr uint32_t spawn_count = 0x8033CBA8; // f32
// Offset, in the object of func_8029B49C, of the word holding what func_8029EFFC returned in state
// 0. State 3 reads it back to end that second object together with the first.
constexpr uint32_t companion = 0x1AC;
// First of thirteen list heads, 104 bytes apart. A head is linked like a node, so a list is
// circular and a walk is over when it comes back to its head.
constexpr uint32_t list_heads = 0x8033CBE0;

uint32_t view(uint8_t* rdram) { return lw(rdram, global::active_camera); }
int16_t frame_counter(uint8_t* rdram) { return lh(rdram, sequence_frame); }

// These four accessors load the active object's address on each use, so an offset applies to
// whichever object is active at that moment. The word versions move raw bits, which also lets them
// copy a float unchanged.
float f32_at(uint8_t* rdram, uint32_t offset) { return lwc1(rdram, active(rdram) + offset); }
void set_f32_at(uint8_t* rdram, uint32_t offset, float v) { swc1(rdram, active(rdram) + offset, v); }
uint32_t word_at(uint8_t* rdram, uint32_t offset) { return lw(rdram, active(rdram) + offset); }
void set_word_at(uint8_t* rdram, uint32_t offset, uint32_t v) { sw(rdram, active(rdram) + offset, v); }

void sound_at_object(uint8_t* rdram, velkor_context* ctx, uint32_t id) {
    args(ctx, id);
    GVDA_CALL(func_802CA190);
}
void sound(uint8_t* rdram, velkor_context* ctx, uint32_t id) {
    args(ctx, id);
    GVDA_CALL(func_802CA1E0);
}

// func_80289488(value, target, fraction): f0.
float blend(uint8_t* rdram, velkor_context* ctx, float value, float target, float fraction) {
    // The calling convention puts the first two floats in f12 and f14 but the third in a general
    // register, so the fraction travels as raw bits in a2.
    set_fpr_bits(ctx, 12, fbits(value));
    set_fpr_bits(ctx, 14, fbits(target));
    set_gpr(ctx, reg::a2, fbits(fraction));
    GVDA_CALL(func_80289488);
    return get_f32(ctx, 0);
}

// func_8028956C(current, target, divisor) or func_8028984C(current, target, step): the s16 in v0, as a word.
uint32_t angle_call(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t current,
                    int32_t target, int32_t by) {
    // Angle fields are 32-bit words that may have run past 16 bits, so all three inputs are cut to
    // s16 first. The slot is a reference to the table entry, so the function pointer is read at
    // the call itself.
    args(ctx, s16_word(static_cast<int32_t>(current)), s16_word(target), s16_word(by));
    slot(rdram, ctx);
    return s16_word(static_cast<int16_t>(gpr(ctx, reg::v0)));
}
// Takes the bare function name and finds its slot. It uses rdram and ctx from the surrounding
// scope, so it works only where both names exist.
#define ANGLE(name, current, target, by) angle_call(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], current, target, by)

// The heading from the active object to M's second point.
int16_t yaw_to_second(uint8_t* rdram, velkor_context* ctx) {
    return heading(rdram, ctx, active(rdram) + object::pos_x::offset, view(rdram) + 0x10);
}

void end_object(uint8_t* rdram, velkor_context* ctx, uint32_t o) {
    args(ctx, o);
    GVDA_CALL(func_802A0568);
}

// func_8029EDCC(parent, model, behaviour): v0.
uint32_t spawn_child(uint8_t* rdram, velkor_context* ctx, uint32_t parent, uint32_t model, uint32_t behaviour) {
    args(ctx, parent, model, behaviour);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

// One row of the tables below, filled by position, so the field order must match the rows. Offsets
// and angles are added to what the child starts with. Values must fit s16: 0x6000 is fine, while
// 0x8000 would not compile inside the braces.
struct Spawn {
    uint32_t behaviour;
    int16_t dx, dy, dz;
    int16_t c4, c8, cc;
    int16_t scale;
};

// func_8029C0E4(O, dx, dy, dz, c4, c8, cc, scale, 84, behaviour).
void spawn_effect(uint8_t* rdram, velkor_context* ctx, const Spawn& s) {
    // Six arguments go on the stack, where func_8029C0E4 reads them at sp+0x10 to sp+0x24 in the
    // order of words[]. The frame has to stay alive until the call returns.
    StackFrame frame(ctx, 0x30);
    args(ctx, active(rdram), s16_word(s.dx), s16_word(s.dy), s16_word(s.dz));
    const uint32_t words[6] = {s16_word(s.c4), s16_word(s.c8), s16_word(s.cc), s16_word(s.scale), 84, s.behaviour};
    for (uint32_t i = 0; i < 6; ++i) {
        sw(rdram, frame.outgoing_arg(i), words[i]);
    }
    GVDA_CALL(func_8029C0E4);
}

// Rows are spawned from first to last, so their order also decides the numbers the effects
// receive.
constexpr Spawn spawns_7[] = {
    {0x1300565C, 0, 205, 500, 4096, 0x6000, -7680, 25},   {0x1300565C, 0, 205, 800, 6144, 0x6000, -5120, 35},
    {0x1300565C, -100, 300, 500, 2048, 0x6000, 0, 25},    {0x1300565C, 100, -200, 800, 0, 0x4000, 5120, 45},
    {0x1300565C, -80, 300, 350, 6144, 20480, 2560, 35},   {0x1300565C, -300, 300, 500, 2048, 0x6000, 10240, 25},
    {0x1300565C, -400, -200, 800, 0, 0x4000, -5120, 45},
};
constexpr Spawn spawns_8[] = {
    {0x13005680, -100, -100, -700, 0, 0, -3840, 25}, {0x13005680, -250, 255, -200, 0, 0, -5120, 25},
    {0x13005680, -100, 155, -600, 0, 0, -1280, 35},  {0x13005680, 250, 200, -1200, 0, 0, -1792, 25},
    {0x13005680, -250, 255, -700, 0, 0, 0, 25},
};
constexpr Spawn spawns_9[] = {
    {0x1300565C, 50, 205, 500, 4096, 0x6000, 0, 35},
    {0x1300565C, 0, 285, 800, 6144, 0x6000, 0, 35},
};

} // namespace

// The behaviour that flies along two paths with the sequence, then circles and ends.
GVDA_FUNC(func_8029B49C) {
    // State, timer and sequence frame are read once on entry. A set_action below therefore does
    // not affect the test after the switch, which still sees the state this call began with.
    const int32_t state = action(rdram);
    const int32_t t = timer(rdram);
    const int16_t k = frame_counter(rdram);
    switch (state) {
    case 0: {
        GVDA_CALL(func_8029F66C);
        set_f32_at(rdram, 0xFC, 0.0f);
        set_f32_at(rdram, 0xF8, 0.0f);
        StackFrame frame(ctx, 0x28);
        args(ctx, 1, 0, 0, 0);
        swc1(rdram, frame.outgoing_arg(0), 2.0f);
        sw(rdram, frame.outgoing_arg(1), active(rdram));
        sw(rdram, frame.outgoing_arg(2), 142);
        sw(rdram, frame.outgoing_arg(3), 0x13004988);
        GVDA_CALL(func_8029EFFC);
        set_word_at(rdram, companion, gpr(ctx, reg::v0));
        // The view's byte +0x30 chooses the route for good: 177 leads through states 100 to 102,
        // anything else through 1 to 3. No state crosses from one route to the other.
        set_action(rdram, lbu(rdram, view(rdram) + 0x30) == 177 ? 100 : 1);
        break;
    }
    case 1: {
        GVDA_CALL(func_8029F620);
        // True for frames 351 to 457. During these the object is put 500.0 above M's second point
        // before func_8029B3C8 runs.
        if (k > 350 && static_cast<uint16_t>(k) < 458) {
            const uint32_t m = view(rdram);
            set_word_at(rdram, 0xA0, lw(rdram, m + 0x10));
            set_f32_at(rdram, 0xA4, lwc1(rdram, m + 0x14) + 500.0f);
            set_word_at(rdram, 0xA8, lw(rdram, m + 0x18));
        }
        if (k > 52) {
            sound_at_object(rdram, ctx, 0x6002FF01);
        }
        args(ctx, active(rdram), 0x8032F32C, 0x8032F214);
        GVDA_CALL(func_8029B3C8);
        if (gpr(ctx, reg::v0) == 1) {
            set_action(rdram, 2);
        }
        // The rises and falls of +0xF0 cancel out: starting from n it is n+1 at 73, n at 74, n+1
        // at 82 and 83, and n again from 84. This needs the timer to pass each value exactly once.
        switch (t) {
        case 73:
        case 82: set_word_at(rdram, 0xF0, word_at(rdram, 0xF0) + 1); break;
        case 74:
        case 84: set_word_at(rdram, 0xF0, word_at(rdram, 0xF0) - 1); break;
        case 534: sound(rdram, ctx, 0x04568081); break;
        case 581: sound(rdram, ctx, 0x045E8081); break;
        default: break;
        }
        break;
    }
    case 2:
        // Waits for the sequence, then loads the starting values state 3 works on: radius, bob
        // angle, bob step and x shift. +0xC8 must be set before +0xD4, which is derived from it:
        // 0x8000 + 0x4000 = 0xC000.
        if (k > 720) {
            set_action(rdram, 3);
            set_f32_at(rdram, 0x100, 1400.0f);
            set_f32_at(rdram, 0x104, -4096.0f);
            set_f32_at(rdram, 0x108, 2048.0f);
            set_f32_at(rdram, 0x10C, -200.0f);
            set_word_at(rdram, 0xC8, 0x8000);
            set_word_at(rdram, 0xD4, word_at(rdram, 0xC8) + 0x4000);
            set_word_at(rdram, 0xC4, 2048);
        }
        sound_at_object(rdram, ctx, 0x6002FF01);
        break;
    case 3: {
        sound_at_object(rdram, ctx, 0x6002FF01);
        StackFrame frame(ctx, 0x40);
        const uint32_t centre = frame.slot(0x34), point = frame.slot(0x28);
        set_vec(rdram, centre, -1128.0f, 560.0f, 4664.0f);
        // The angle round the centre advances 512 of 65536 units, so a full round takes 128 calls.
        // It is passed to place as the pitch with yaw 0, which makes the circle stand upright
        // instead of lying flat.
        set_word_at(rdram, 0xC8, word_at(rdram, 0xC8) + 512);
        set_f32_at(rdram, 0x100, blend(rdram, ctx, f32_at(rdram, 0x100), 100.0f, 0.03f));
        // func_8037A9A8 is the call that turns z and x differences into a yaw in func_8029E694.
        // Here the sides are 200.0 and the height above 400.0, so a height of 600.0 gives an
        // eighth of a turn. The height is still the one from before this call's move.
        set_fpr_bits(ctx, 12, fbits(200.0f));
        set_fpr_bits(ctx, 14, fbits(f32_at(rdram, 0xA4) - 400.0f));
        GVDA_CALL(func_8037A9A8);
        set_word_at(rdram, 0xD0, gpr(ctx, reg::v0));
        set_word_at(rdram, 0xD4, ANGLE(func_8028956C, word_at(rdram, 0xD4), static_cast<int32_t>(word_at(rdram, 0xC8)), 4));
        place(rdram, ctx, centre, point, f32_at(rdram, 0x100), static_cast<int32_t>(word_at(rdram, 0xC8)), 0);
        // The bob angle is held as a float so its step can be eased, and is truncated only for the
        // cosine. It starts at -4096, a sixteenth of a turn, which lifts the point by about 138.6.
        // The step of 2048 then makes it -2048 for the next call, and the step itself eases toward
        // 512.0.
        const int32_t lift_angle = trunc_w(f32_at(rdram, 0x104));
        swc1(rdram, point + 4, lwc1(rdram, point + 4) + 150.0f * cosine(rdram, static_cast<uint32_t>(lift_angle)));
        set_f32_at(rdram, 0x104, f32_at(rdram, 0x104) + f32_at(rdram, 0x108));
        set_f32_at(rdram, 0x108, blend(rdram, ctx, f32_at(rdram, 0x108), 512.0f, 0.05f));
        swc1(rdram, point, lwc1(rdram, point) + f32_at(rdram, 0x10C));
        set_f32_at(rdram, 0x10C, blend(rdram, ctx, f32_at(rdram, 0x10C), 0.0f, 0.05f));
        args(ctx, active(rdram), point);
        GVDA_CALL(func_80287E50);
        if (t == 31) {
            // The height is 158.0 lower only while func_802AE334 runs, then is put back so the
            // flight path is not disturbed.
            set_f32_at(rdram, 0xA4, f32_at(rdram, 0xA4) - 158.0f);
            GVDA_CALL(func_802AE334);
            set_f32_at(rdram, 0xA4, f32_at(rdram, 0xA4) + 158.0f);
        }
        if (t == 98) {
            end_object(rdram, ctx, active(rdram));
            end_object(rdram, ctx, word_at(rdram, companion));
        }
        if (t == 14) {
            sound(rdram, ctx, 0x045F8081);
        }
        break;
    }
    case 100: {
        GVDA_CALL(func_8029F620);
        StackFrame frame(ctx, 0x40);
        const uint32_t offset = frame.slot(0x34), point = frame.slot(0x28);
        // The offset is turned by the angles at the subject's +0x10 and added to M's second point,
        // giving the place where this route starts.
        set_vec(rdram, offset, -100.0f, 100.0f, 300.0f);
        args(ctx, point, view(rdram) + 0x10, offset, subject(rdram) + 0x10);
        GVDA_CALL(func_8028CBF0);
        args(ctx, active(rdram), point);
        GVDA_CALL(func_80287E50);
        set_word_at(rdram, 0xC4, 4096);
        set_word_at(rdram, 0xC8, 0x9000);
        set_word_at(rdram, 0xD0, static_cast<uint32_t>(static_cast<int32_t>(word_at(rdram, 0xC4)) / 2));
        set_word_at(rdram, 0xD4, word_at(rdram, 0xC8));
        set_action(rdram, 101);
        break;
    }
    // Nothing changes until the timer passes 60. The gain in +0xC4 lasts only for this state,
    // because leaving it sets that word to 3584.
    case 101:
        if (t > 60) {
            set_f32_at(rdram, 0xB8, blend(rdram, ctx, f32_at(rdram, 0xB8), -10.0f, 0.05f));
            set_word_at(rdram, 0xC8, word_at(rdram, 0xC8) + 120);
            set_word_at(rdram, 0xC4, word_at(rdram, 0xC4) + 64);
            const int16_t yaw = yaw_to_second(rdram, ctx);
            set_word_at(rdram, 0xD4, ANGLE(func_8028984C, word_at(rdram, 0xD4), yaw, 512));
        }
        if (t > 105) {
            set_action(rdram, 102);
            set_word_at(rdram, 0xC4, 3584);
        }
        break;
    case 102: {
        set_f32_at(rdram, 0xB8, blend(rdram, ctx, f32_at(rdram, 0xB8), 60.0f, 0.05f));
        const int16_t yaw = yaw_to_second(rdram, ctx);
        set_word_at(rdram, 0xD4, ANGLE(func_8028984C, word_at(rdram, 0xD4), yaw, 512));
        if (t < 62) {
            set_word_at(rdram, 0xC8, ANGLE(func_8028956C, word_at(rdram, 0xC8), 0x1800, 30));
        }
        // From 3584 down to -0x2000 is 11776 units, about 131 steps of 90. This function sets no
        // state after 102 and does not end the object there.
        set_word_at(rdram, 0xC4, ANGLE(func_8028984C, word_at(rdram, 0xC4), -0x2000, 90));
        break;
    }
    default: break;
    }
    if (state == 101 || state == 102) {
        // 0.0 has all bits zero, so the angle word +0xD0 also reads as integer 0. It is cleared
        // before func_802A31E0 runs, which discards the 2048 set in state 100.
        set_f32_at(rdram, 0xD0, 0.0f);
        GVDA_CALL(func_802A31E0);
    }
}

// The behaviour that flies away from the view 14000.0 ahead, a little raised.
GVDA_FUNC(func_8029BF64) {
    // The first draw is thrown away, but removing it would shift the random numbers that later
    // callers receive. The second gives +0xB8 a new value on each call, for example 30.0 for a
    // draw of 0.5.
    random_unit(rdram, ctx);
    const float r = random_unit(rdram, ctx);
    set_f32_at(rdram, 0xB8, 10.0f * r + 25.0f);
    switch (action(rdram)) {
    case 0:
        set_fpr_bits(ctx, 12, lw(rdram, 0x8033777C));
        GVDA_CALL(func_8029F430);
        set_action(rdram, 1);
        break;
    case 1: {
        StackFrame frame(ctx, 0x40);
        const uint32_t target = frame.slot(0x28);
        const uint32_t from = view(rdram) + 0x10;
        // The target lies on the line of sight from M's second point through the object, with 4096
        // (22.5 degrees) added to the pitch. As it is measured again on each call, it keeps
        // leading away from the view.
        const Polar polar = measure(rdram, ctx, from, active(rdram) + object::pos_x::offset);
        place(rdram, ctx, from, target, 14000.0f, polar.pitch + 4096, polar.yaw);
        args(ctx, active(rdram), target, 0, 0);
        sw(rdram, frame.outgoing_arg(0), 0);
        sw(rdram, frame.outgoing_arg(1), 8);
        GVDA_CALL(func_8029AEF8);
        // +0x104 is where func_8029C0E4 writes an effect's number, so in a group numbered from 0
        // only the first one makes the sound.
        if (f32_at(rdram, 0x104) == 0.0f && timer(rdram) == 0) {
            sound(rdram, ctx, 0x30690081);
        }
        break;
    }
    default: break;
    }
    GVDA_CALL(func_802A31E0);
}

// a0 = parent, a1 .. a3 = offset, sp+0x10 .. sp+0x1C = angle increments and scale, sp+0x20 = model,
// sp+0x24 = behaviour: v0 = the new effect, numbered by the running count.
GVDA_FUNC(func_8029C0E4) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const int16_t dx = static_cast<int16_t>(gpr(ctx, reg::a1)), dy = static_cast<int16_t>(gpr(ctx, reg::a2)),
                  dz = static_cast<int16_t>(gpr(ctx, reg::a3));
    // No frame is opened here, so sp is still the caller's. The stack arguments begin at +0x10
    // because the first 16 bytes are reserved for a0 to a3.
    const uint32_t sp = gpr(ctx, reg::sp);
    const int16_t c4 = static_cast<int16_t>(lw(rdram, sp + 0x10)), c8 = static_cast<int16_t>(lw(rdram, sp + 0x14)),
                  cc = static_cast<int16_t>(lw(rdram, sp + 0x18)), scale = static_cast<int16_t>(lw(rdram, sp + 0x1C));
    const uint32_t model = lw(rdram, sp + 0x20), behaviour = lw(rdram, sp + 0x24);
    const uint32_t e = spawn_child(rdram, ctx, parent, model, behaviour);
    const float r = random_unit(rdram, ctx);
    // Gives a whole number from 0 to 5 for draws below 1: 0.5 gives 3.
    sh(rdram, e + 0x40, static_cast<uint16_t>(trunc_w(6.0f * r)));
    swc1(rdram, e + 0x104, lwc1(rdram, spawn_count));
    swc1(rdram, spawn_count, lwc1(rdram, spawn_count) + 1.0f);
    // The offsets are added along the world axes and are not turned by the parent's angles.
    swc1(rdram, e + 0xA0, lwc1(rdram, e + 0xA0) + static_cast<float>(dx));
    swc1(rdram, e + 0xA4, lwc1(rdram, e + 0xA4) + static_cast<float>(dy));
    // Late in the sequence the effects sit 150.0 lower: with dy = 205 the net rise is 55.0 from
    // frame 701 on.
    if (frame_counter(rdram) > 700) {
        swc1(rdram, e + 0xA4, lwc1(rdram, e + 0xA4) - 150.0f);
    }
    swc1(rdram, e + 0xA8, lwc1(rdram, e + 0xA8) + static_cast<float>(dz));
    // Increments are sign-extended before the unsigned add, so -7680 wraps round and lowers the
    // angle word as intended.
    sw(rdram, e + 0xC4, lw(rdram, e + 0xC4) + static_cast<uint32_t>(static_cast<int32_t>(c4)));
    sw(rdram, e + 0xC8, lw(rdram, e + 0xC8) + static_cast<uint32_t>(static_cast<int32_t>(c8)));
    sw(rdram, e + 0xCC, lw(rdram, e + 0xCC) + static_cast<uint32_t>(static_cast<int32_t>(cc)));
    swc1(rdram, e + 0xB8, static_cast<float>(scale));
    set_gpr(ctx, reg::v0, e);
}

// The effect spawns the sequence word asks for, at M's second point; the word is then cleared.
GVDA_FUNC(func_8029C254) {
    // Zero means no request, and the active object is then left where it is. Otherwise it is moved
    // first, because it is the parent handed to the spawns below.
    const uint32_t w = lw(rdram, global::sequence_word);
    if (w == 0) {
        return;
    }
    const uint32_t m = view(rdram);
    set_word_at(rdram, 0xA0, lw(rdram, m + 0x10));
    set_word_at(rdram, 0xA4, lw(rdram, m + 0x14));
    set_word_at(rdram, 0xA8, lw(rdram, m + 0x18));
    set_word_at(rdram, 0xC4, 0);
    set_word_at(rdram, 0xC8, 0);
    switch (w) {
    // Requests 5 and 6 spawn a single child directly, without offsets and without taking a number
    // from the running count.
    case 5: spawn_child(rdram, ctx, active(rdram), 222, 0x13005638); break;
    case 6: spawn_child(rdram, ctx, active(rdram), 102, 0x13005610); break;
    case 7:
        for (const Spawn& s : spawns_7) {
            spawn_effect(rdram, ctx, s);
        }
        break;
    case 8:
        for (const Spawn& s : spawns_8) {
            spawn_effect(rdram, ctx, s);
        }
        break;
    case 9:
        for (const Spawn& s : spawns_9) {
            spawn_effect(rdram, ctx, s);
        }
        break;
    default: break;
    }
    // Cleared for unknown values too. Without this the same group would be spawned again on each
    // call.
    sw(rdram, global::sequence_word, 0);
}

GVDA_FUNC(func_8029C770) {}

// a0 = flag bits, a1 = model, a2 = behaviour: one child for bits not yet spawned.
GVDA_FUNC(func_8029C9CC) {
    const uint32_t bits = gpr(ctx, reg::a0), model = gpr(ctx, reg::a1) & 0xFFFF, behaviour = gpr(ctx, reg::a2);
    const uint32_t o = active(rdram);
    // One shared bit is enough to refuse: with 0x1 already set, a request for 0x3 spawns nothing
    // and leaves 0x2 unset. A request of 0 is never refused.
    if ((lw(rdram, o + 0xE0) & bits) != 0) {
        return;
    }
    sw(rdram, o + 0xE0, lw(rdram, o + 0xE0) | bits);
    args(ctx, o, 0, s16_word(static_cast<int32_t>(model)), behaviour);
    GVDA_CALL(func_8029ED20);
    const uint32_t e = gpr(ctx, reg::v0);
    // func_8029F0E0 copies from its second argument into its first, so the child takes over the
    // object's position and angles.
    args(ctx, e, o);
    GVDA_CALL(func_8029F0E0);
}

// a1 = byte: every object of the thirteen lists whose byte +0x19 equals it goes to func_802C9B68.
GVDA_FUNC(func_8029CEDC) {
    // Only the low byte of a1 counts, and a0 is not read.
    const uint8_t value = static_cast<uint8_t>(gpr(ctx, reg::a1));
    sw(rdram, 0x803610E8, list_heads);
    for (uint32_t i = 0; i < 13; ++i) {
        const uint32_t head = list_heads + 104 * i;
        uint32_t node = object::next::load(rdram, head);
        // Made anew for each list, so the bound of 240 nodes applies per list and not to the whole
        // sweep.
        BoundedWalk walk(240, "object list");
        while (node != head && walk.next()) {
            // The link is read before the call, so the walk can go on even if func_802C9B68
            // changes this node's links.
            const uint32_t next = object::next::load(rdram, node);
            if (lbu(rdram, node + 0x19) == value) {
                args(ctx, node);
                GVDA_CALL(func_802C9B68);
            }
            node = next;
        }
    }
}

GVDA_FUNC(func_8029D1D8) {}
