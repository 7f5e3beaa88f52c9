// Swinging, turning and spawning object routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// One offset, two meanings: the turning object and the parts read it as f32, while the parent of
// those parts keeps a signed count in its own +0xF4.
constexpr uint32_t offset_f4 = 0xF4;       // f32
constexpr uint32_t reach = 0x100;          // f32
constexpr uint32_t turn_rate = 0x104;      // s32
constexpr uint32_t swing_flag = 0x10C;     // s32
constexpr uint32_t turned_by = 0x118;      // s32
constexpr uint32_t sway = 0x198;           // f32
constexpr uint32_t angle_1ac = 0x1AC;      // s16 each
constexpr uint32_t angle_1ae = 0x1AE;
constexpr uint32_t angle_1b0 = 0x1B0;
constexpr uint32_t angle_1b2 = 0x1B2;
constexpr uint32_t pitch_factor = 0x80338C4C; // f32 of the game image

// The result is the child's address or 0, so callers test it before storing into the child.
uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

uint32_t state_table(uint8_t* rdram, velkor_context* ctx, uint32_t table, uint32_t state) {
    set_gpr(ctx, reg::a0, table);
    set_gpr(ctx, reg::a1, state);
    return CALL_V0(func_802FB938);
}

// The address goes in a0, so both floats travel as bit patterns in integer registers. The field
// changes in place, and callers take a result of 1 as arrival at the target.
uint32_t approach_f4(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_gpr(ctx, reg::a0, active(rdram) + offset_f4);
    set_gpr(ctx, reg::a1, f32_to_bits(target));
    set_gpr(ctx, reg::a2, f32_to_bits(step));
    return CALL_V0(func_802FA544);
}

void request_fixed(uint8_t* rdram, velkor_context* ctx, uint32_t sound) {
    set_gpr(ctx, reg::a0, sound);
    set_gpr(ctx, reg::a1, global::sound_fixed_position);
    GVDA_CALL(func_8031EB00);
}

} // namespace

// Swings +0x1B0 by the sine of +0x1B2 and places the shared point at the primary object moved by
// the swing's change along the yaw.
GVDA_FUNC(func_8030AD04) {
    uint32_t o = active(rdram);
    // The old angle has to be read before the update, because the offsets below come from the
    // difference between the two positions on the 440 circle.
    const uint16_t old = lhu(rdram, o + angle_1b0);
    set_f32(ctx, 12, sine(rdram, lhu(rdram, o + angle_1b2)) * 370.0f);
    GVDA_CALL(func_802A3634);
    const int32_t d = trunc_w(get_f32(ctx, 0));
    o = active(rdram);
    // The halfword store wraps modulo 65536, so 5 minus 10 becomes 65531.
    sh(rdram, o + angle_1b0, static_cast<uint16_t>(lhu(rdram, o + angle_1b0) - d));
    const uint16_t now = lhu(rdram, o + angle_1b0);
    // Going from angle 0 to 0x4000 gives r = -440 and h = 440, so the point lies 440 backward
    // along the yaw and 440 lower.
    const float r = (cosine(rdram, now) - cosine(rdram, old)) * 440.0f;
    const float h = (sine(rdram, now) - sine(rdram, old)) * 440.0f;
    const uint16_t yaw = lhu(rdram, o + 0xCA);
    const uint32_t p = lw(rdram, global::reference_object);
    set_f32(ctx, 12, object::pos_x::load(rdram, p) + sine(rdram, yaw) * r);
    set_f32(ctx, 14, object::pos_y::load(rdram, p) - h);
    // Only the first two float arguments use f12 and f14; the third is passed as bits in a2.
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, p) + cosine(rdram, yaw) * r));
    GVDA_CALL(func_802C8B8C);
}

// Turns toward the primary object's angle while it holds this one, else toward a point set by
// the distance +0xF4; stops (state 1) once within reach.
GVDA_FUNC(func_8030AE9C) {
    // Taken before the turn so that the last store can record how far the heading moved in this
    // run.
    const int16_t before = lh(rdram, active(rdram) + 0xCA);
    // Rewritten on each run, so a later swing in func_8030AD04 starts from this angle.
    sh(rdram, active(rdram) + angle_1b0, static_cast<uint16_t>(-9972));
    CALL_A0(func_8029F4B4, 1);
    uint32_t o = active(rdram);
    if (lwc1(rdram, o + reach) < 320.0f && lh(rdram, o + angle_1ac) != 0) {
        CALL_A0(func_802CA1E0, 0x50376081);
        const uint32_t handle = CALL_A0(func_80277F50, 0x0600FBB8);
        o = active(rdram);
        sw(rdram, o + 0x218, handle);
        set_action(rdram, 1);
        object::forward_speed::store(rdram, o, 0.0f);
        sw(rdram, o + turn_rate, 0);
    } else {
        const uint32_t p = lw(rdram, global::reference_object);
        int32_t target;
        int32_t k;
        if (object::standing_on::load(rdram, p) == o) {
            target = lh(rdram, p + 0xD6);
            k = 10;
        } else {
            set_f32(ctx, 12, 2000.0f);
            set_f32(ctx, 14, lwc1(rdram, o + offset_f4) - 2000.0f);
            GVDA_CALL(func_8037A9A8);
            int32_t t = 0x4000 - gpr_s(ctx, reg::v0);
            o = active(rdram);
            const int32_t centre = lh(rdram, o + angle_1ae);
            // Bit 15 of the difference tells on which side of the centre the heading lies. Heading
            // 0x1000 with centre 0x2000 gives 0xFFFFF000, the bit is set, and the offset is
            // mirrored to that side.
            if ((static_cast<uint32_t>(object::heading::load(rdram, o) - centre)) & 0x8000u) {
                t = -t;
            }
            target = static_cast<int16_t>(t + centre);
            k = 5;
        }
        set_f32(ctx, 12, static_cast<float>(k));
        set_f32(ctx, 14, 0.5f);
        GVDA_CALL(func_802FA5D0);
        o = active(rdram);
        // The 16-bit cast picks the shorter way round. Target -28672 and heading 28672 differ by
        // -57344, which wraps to 8192, and 8192 / 50 asks for a rate of 163. A gap under 50 units
        // divides to 0, so the requested rate is zero near the target.
        const int16_t gap = static_cast<int16_t>(target - object::heading::load(rdram, o));
        set_gpr(ctx, reg::a0, lw(rdram, o + turn_rate));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(gap / 50));
        set_gpr(ctx, reg::a2, 5);
        GVDA_CALL(func_8029E530);
        o = active(rdram);
        sw(rdram, o + turn_rate, gpr(ctx, reg::v0));
        object::heading::store(rdram, o, object::heading::load(rdram, o) + lw_s(rdram, o + turn_rate));
    }
    o = active(rdram);
    sw(rdram, o + turned_by, static_cast<uint32_t>(object::heading::load(rdram, o) - before));
}

// a0 = value: state 2 with the swing flag.
GVDA_FUNC(func_8030B0B8) {
    const uint32_t o = active(rdram);
    sw(rdram, o + swing_flag, gpr(ctx, reg::a0));
    set_action(rdram, 2);
    // A zero angle makes the sine in func_8030AD04 zero, so the swing starts without a push.
    sh(rdram, o + angle_1b2, 0);
}

// State 2: stands still facing away from the primary object, then hops off after 30 frames.
GVDA_FUNC(func_8030C210) {
    CALL_A0(func_8029F4B4, 1);
    GVDA_CALL(func_802A2320);
    // The turn and the hop wait until the speed is exactly zero.
    if (object::forward_speed::load(rdram, active(rdram)) == 0.0f) {
        set_f32(ctx, 12, 120.0f);
        set_gpr(ctx, reg::a1, 1000);
        GVDA_CALL(func_802FA4C4);
        const uint32_t o = active(rdram);
        // 0x7FFF is one unit short of a half turn.
        object::rotation_x::store(rdram, o, object::angle_x::load(rdram, o) + 0x7FFF);
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, o)));
        set_gpr(ctx, reg::a1, 1000);
        GVDA_CALL(func_8029E5EC);
        if (timer(rdram) > 30) {
            set_f32(ctx, 12, 50.0f);
            GVDA_CALL(func_802FA1F8);
        }
    }
    CALL_A0(func_802A2348, 78);
}

// The four-state machine and its reaction table, unless bit 0x08 of +0x74 holds it.
GVDA_FUNC(func_8030C364) {
    if (object::active::load(rdram, active(rdram)) & 0x08) {
        return;
    }
    object::defeat_sound::store(rdram, active(rdram), 0x50155081);
    set_f32(ctx, 12, object::scale_x::load(rdram, active(rdram)));
    GVDA_CALL(func_8029F430);
    switch (action(rdram)) {
    case 0: GVDA_CALL(func_8030C06C); break;
    case 1: GVDA_CALL(func_8030C0F0); break;
    case 2: GVDA_CALL(func_8030C210); break;
    case 3: GVDA_CALL(func_8030C2C8); break;
    default: break;
    }
    state_table(rdram, ctx, 0x80332C30, static_cast<uint32_t>(-1));
    // The state is read again because the routines above may have changed it. State -1 or a single
    // one of the bits 0x200, 0x002 and 0x001 is enough.
    if (action(rdram) == -1 || (object::move_status::load(rdram, active(rdram)) & 0x203u) != 0) {
        swc1(rdram, active(rdram) + sway, 0.0f);
        GVDA_CALL(func_802FB128);
    }
    const uint32_t o = active(rdram);
    // Follows the current scale, so a scale of 1.5 gives an offset of 45.
    object::vertical_offset::store(rdram, o, object::scale_x::load(rdram, o) * 30.0f);
}

// Timed spawner: after 40 frames, with the primary object in its sight, a child in state 3.
GVDA_FUNC(func_8030C4B0) {
    if (object::active::load(rdram, active(rdram)) & 0x08) {
        return;
    }
    if (timer(rdram) > 40) {
        set_f32(ctx, 12, 600.0f);
        set_gpr(ctx, reg::a1, 8192);
        if (CALL_V0(func_802F9890) != 0) {
            const uint32_t child = spawn(rdram, ctx, 89, 0x1300506C);
            if (child != 0) {
                object::state::store(rdram, child, 3);
                CALL_A0(func_802CA1E0, 0x502C8081);
            }
            // Reset even when no child was made, so a failed spawn waits the full time again.
            // While the sight test fails the timer keeps running and the test repeats on each run.
            object::state_timer::store(rdram, active(rdram), 0);
        }
    }
}

// A part that rises and falls with its parent's count, dropping a child when it falls in turn.
GVDA_FUNC(func_8030C98C) {
    uint32_t o = active(rdram);
    object::scale_x::store(rdram, o, 2.0f);
    object::scale_y::store(rdram, o, lwc1(rdram, pitch_factor));
    const uint32_t q = object::parent::load(rdram, o);
    if (object::state::load(rdram, q) == 4) {
        deactivate_active(rdram, ctx);
        return;
    }
    // Fetched before the state changes below, so the result belongs to the state the part entered
    // with.
    const uint32_t v = state_table(rdram, ctx, 0x80332C4C, static_cast<uint32_t>(action(rdram)));
    // State 1 keeps the part raised even after the parent's +0xF8 drops to 0; it can then leave
    // only through state 2.
    if (lw(rdram, q + 0xF8) != 0 || action(rdram) == 1) {
        if (object::reference_distance::load(rdram, active(rdram)) < 100.0f) {
            GVDA_CALL(func_802A05D4);
        } else {
            GVDA_CALL(func_802A05B4);
        }
        set_action(rdram, 1);
        // The offset is exactly 0 only before the rise begins, so the sound is not repeated on the
        // way up.
        if (lwc1(rdram, active(rdram) + offset_f4) == 0.0f) {
            CALL_A0(func_802CA1E0, 0x502C8081);
        }
        if (approach_f4(rdram, ctx, 50.0f, 20.0f) == 1) {
            // A negative parent count blocks the step to state 2. The timer is held at 0 during
            // the rise, so the 60 frames count from full extension.
            if (lw_s(rdram, q + 0xF4) >= 0 && timer(rdram) > 60 && (v == 1 || v == 2 || v == 6)) {
                set_action(rdram, 2);
            }
        } else {
            object::state_timer::store(rdram, active(rdram), 0);
        }
    } else {
        GVDA_CALL(func_802A05B4);
        // The state test lets the arrival count once, since state 0 is set at the end of this
        // block.
        if (approach_f4(rdram, ctx, 0.0f, 20.0f) == 1 && action(rdram) != 0) {
            // The parts must fall in the order of their parameters. With the count at 1, part 1
            // raises it to 2, while part 2 drops a child and sets it to -1.
            if (object::parameter::load(rdram, active(rdram)) == lw_s(rdram, q + 0xF4)) {
                request_fixed(rdram, ctx, 0x806AA081);
                sw(rdram, q + 0xF4, lw(rdram, q + 0xF4) + 1);
            } else {
                const uint32_t j = CALL_V0(func_80383BB0) & 1;
                const uint32_t p = lw(rdram, global::reference_object);
                // Aims 1.5 frames of movement ahead and caps the result at 0: position -100 with
                // velocity 40 gives -40.
                int32_t z = trunc_w(object::pos_z::load(rdram, p) + 1.5f * player::vel_z::load(rdram, player::address));
                if (z > 0) {
                    z = 0;
                }
                request_fixed(rdram, ctx, 0x700E0081);
                // Arguments from the fifth on go on the stack, so the frame has to stay alive
                // until the call returns.
                StackFrame frame(ctx, 0x38);
                set_gpr(ctx, reg::a0, active(rdram));
                set_gpr(ctx, reg::a1, 0);
                set_gpr(ctx, reg::a2, 89);
                set_gpr(ctx, reg::a3, 0x1300506C);
                // The random bit picks x = -2250 or -1742, and below it the angle 0x4000 or the
                // opposite 0xC000.
                sw(rdram, frame.outgoing_arg(0), j * 508 - 2250);
                sw(rdram, frame.outgoing_arg(1), 890);
                sw(rdram, frame.outgoing_arg(2), static_cast<uint32_t>(z));
                sw(rdram, frame.outgoing_arg(3), 0);
                sw(rdram, frame.outgoing_arg(4), j * 0x8000 + 0x4000);
                sw(rdram, frame.outgoing_arg(5), 0);
                GVDA_CALL(func_8029E9AC);
                const uint32_t child = gpr(ctx, reg::v0);
                if (child != 0) {
                    object::state::store(rdram, child, 3);
                }
                sw(rdram, q + 0xF4, static_cast<uint32_t>(-1));
            }
            set_action(rdram, 0);
        }
    }
    o = active(rdram);
    // x accumulates the parent's speed, while z is rebuilt from home each time, so an offset of 50
    // puts it at home minus 50 without drift.
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::forward_speed::load(rdram, q));
    object::pos_z::store(rdram, o, object::home_z::load(rdram, o) - lwc1(rdram, o + offset_f4));
    set_f32(ctx, 12, 70.0f);
    set_f32(ctx, 14, 70.0f);
    GVDA_CALL(func_802A390C);
}
