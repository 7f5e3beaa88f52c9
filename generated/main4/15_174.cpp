// Object routines: guarding state machines, a ring of children, a sinking platform.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"
#include "15_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Guards, a ring spawner and a platform run as routines on the active object, and react to the
// distance and angle kept in its reference fields. keep_toward refreshes those fields in the two
// guards, while the ring and the platform use the values they find. A shared stage comes first in
// the guards, followed by the routine for the current state, and the state is read again after
// calls that may change it. The platform moves by integrating a speed into a depth that is added
// to its home height.
constexpr uint32_t hover_table = 0x803328A8;
constexpr uint32_t ring_reach = 0x80338A6C;   // f32 of the game image
constexpr uint32_t guard_sound = 0x5063B081;

constexpr uint32_t speed = 0xF4;       // f32 in func_802FD7F8, s32 turn sum in func_80300ECC
// The use differs by routine: a sub-state in func_802FD7F8, a frame counter in func_802FF040, and
// the last angle seen in func_80300ECC.
constexpr uint32_t sub_step = 0xF8;    // s32
constexpr uint32_t sink_speed = 0xFC;  // f32
constexpr uint32_t stood_on = 0x100;   // s32
constexpr uint32_t sink_depth = 0x104; // f32

} // namespace

// a0 = 0 for the full hand-over: at frame 50 the sound, the start calls and the parent's +0xF4;
// v0 = 1 after frame 50.
GVDA_FUNC(func_802FCC00) {
    // Saved first because the calls below overwrite a0. The value 0 selects the full version, so
    // the sense is the reverse of a flag.
    const uint32_t full = gpr(ctx, reg::a0);
    const int32_t t = timer(rdram);
    if (t == 50) {
        CALL_A0(func_802CA1E0, 0x314D4081);
        if (full == 0) {
            set_gpr(ctx, reg::a0, 0);
            set_gpr(ctx, reg::a1, 1033);
            set_gpr(ctx, reg::a2, 0);
            GVDA_CALL(func_803219AC);
            CALL_A0(func_802495E0, 0);
            CALL_A0(func_802495E0, 1);
            sw(rdram, object::parent::load(rdram, active(rdram)) + 0xF4, 1);
        }
        CALL_A0(func_80257640, 0);
        GVDA_CALL(func_802A5498);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Frame 50 has already returned 0 above, so the first 1 comes at frame 51.
    set_gpr(ctx, reg::v0, t > 50 ? 1 : 0);
}

// A guard: the shared states first, then its sub-state's routine; it keeps turning +0xD4.
GVDA_FUNC(func_802FD7F8) {
    object::defeat_sound::store(rdram, active(rdram), guard_sound);
    // Sub-states above 1 skip the shared states. Cases 2 and 3 in the switch below matter when a
    // call in between raises the sub-state.
    if (lw_s(rdram, active(rdram) + sub_step) > 1) {
        GVDA_CALL(func_802FD6AC);
    } else {
        set_f32(ctx, 12, lwc1(rdram, active(rdram) + speed) * 1.5f);
        const uint32_t own = CALL_V0(func_802FB87C);
        // With 1 the guard runs its own routine and with 0 it sets +0xF0; any other value leads
        // straight to the turning at the end.
        if (own == 1) {
            const uint32_t o = active(rdram);
            // Distance and angle are copied before keep_toward, which may replace them with values
            // toward home beyond its limit of 1000.
            swc1(rdram, o + 0x108, object::reference_distance::load(rdram, o));
            sw(rdram, o + 0x10C, static_cast<uint32_t>(object::reference_angle::load(rdram, o)));
            keep_toward(rdram, ctx, 1000.0f);
            switch (lw_s(rdram, active(rdram) + sub_step)) {
            case 0:
                GVDA_CALL(func_802FCB1C);
                break;
            case 1:
                GVDA_CALL(func_802FC510);
                break;
            case 2:
            case 3:
                GVDA_CALL(func_802FD6AC);
                break;
            default:
                break;
            }
        } else if (own == 0) {
            sw(rdram, active(rdram) + 0xF0, 1);
        }
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::heading::load(rdram, active(rdram))));
    set_gpr(ctx, reg::a1, 1536);
    GVDA_CALL(func_802FA748);
}

// A hovering guard: bobs by 1.5, bounces off walls, runs its state's routine and its table.
GVDA_FUNC(func_802FF040) {
    if ((object::active::load(rdram, active(rdram)) & 0x08) != 0) {
        return;
    }
    object::defeat_sound::store(rdram, active(rdram), guard_sound);
    set_f32(ctx, 12, object::scale_x::load(rdram, active(rdram)));
    GVDA_CALL(func_8029F430);
    keep_toward(rdram, ctx, 2000.0f);
    GVDA_CALL(func_802A2320);
    const uint32_t status = object::move_status::load(rdram, active(rdram));
    // Bit 0x200 takes priority and changes the heading; the upward 6.0 is given when it is clear
    // and any of bits 3 to 6 is set.
    if ((status & 0x200) != 0) {
        const uint32_t heading = CALL_V0(func_802A3268);
        object::heading::store(rdram, active(rdram), static_cast<int32_t>(heading));
    } else if ((status & 0x78) != 0) {
        object::vel_y::store(rdram, active(rdram), 6.0f);
    }
    uint32_t o = active(rdram);
    sw(rdram, o + sub_step, lw(rdram, o + sub_step) + 1);
    // Each call adds 1024 to the angle, so 64 calls make 65536, which the 16-bit cast turns into
    // 0, and the bob starts over.
    const uint16_t a = static_cast<uint16_t>(lw(rdram, o + sub_step) * 1024);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + cosine(rdram, a) * 1.5f);
    switch (action(rdram)) {
    case 0:
        GVDA_CALL(func_802FE988);
        break;
    case 1:
        GVDA_CALL(func_802FEB00);
        break;
    case 2:
        GVDA_CALL(func_802FED50);
        break;
    case 3:
        GVDA_CALL(func_802FEF18);
        break;
    default:
        break;
    }
    CALL_A0(func_802A2348, 78);
    set_gpr(ctx, reg::a0, hover_table);
    // Read again here, so a state changed by the routine above already selects its own table
    // entry.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(action(rdram)));
    GVDA_CALL(func_802FB938);
}

// Releases a ring of members (3 + bits 2-7 of the parameter, less those already taken) once
// the primary object is near; back to state 0 beyond 4000.
GVDA_FUNC(func_802FF214) {
    if (action(rdram) != 0) {
        if (object::reference_distance::load(rdram, active(rdram)) > 4000.0f) {
            set_action(rdram, 0);
        }
        return;
    }
    // A distance equal to the reach does not release the ring.
    if (!(lwc1(rdram, ring_reach) > object::reference_distance::load(rdram, active(rdram)))) {
        return;
    }
    const uint32_t parameter = static_cast<uint32_t>(object::parameter::load(rdram, active(rdram)));
    // The six bits give 3 to 66: a parameter of 0x14 gives 5 + 3 = 8, a step of 8192 and angles
    // from 0 to 57344.
    const uint32_t n = ((parameter >> 2) & 0x3F) + 3;
    const uint32_t step = divu32(0x10000, n).lo;
    int16_t bit = 256;
    uint32_t angle = 0;
    do {
        const uint32_t o = active(rdram);
        // The first member tests bit 0x100 of the parameter word, the second 0x200, and so on. A
        // set bit skips the spawn, but the angle still advances, so the gap stays where that
        // member was.
        if ((object::parameter_word::load(rdram, o) & static_cast<uint32_t>(static_cast<int32_t>(bit))) == 0) {
            const int16_t dx = static_cast<int16_t>(trunc_w(cosine(rdram, angle) * 500.0f));
            const int16_t dz = static_cast<int16_t>(trunc_w(sine(rdram, angle) * 500.0f));
            // The member's mark is shifted down to bit 2 and up, beside the two low bits of the
            // ring's own parameter. With a parameter of 2, the first member gets 4 | 2 = 6 and the
            // second 8 | 2 = 10.
            const uint32_t p = static_cast<uint32_t>(static_cast<int32_t>(bit) >> 6) |
                               (static_cast<uint32_t>(object::parameter::load(rdram, o)) & 3);
            spawn_offset(rdram, ctx, p, dx, 0, dz, 192, 0x1300472C);
        }
        angle += step;
        // The end test is 0xFFFF because division rounds down: for three members the step is
        // 21845, and the angle reaches 65535 after the third.
        bit = static_cast<int16_t>(bit * 2);
    } while (angle < 0xFFFF);
    set_action(rdram, action(rdram) + 1);
}

// A platform that sinks (to 190 below home) while stood on, hands over to its parent once at
// the bottom, and counts the primary object's turns around it while at rest.
GVDA_FUNC(func_80300ECC) {
    if (lw(rdram, active(rdram) + stood_on) != 0) {
        // The address of the speed is passed, not its value, so the call can change the speed in
        // place.
        set_gpr(ctx, reg::a0, active(rdram) + sink_speed);
        set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(25.0f));
        GVDA_CALL(func_802FA544);
        if (gpr(ctx, reg::v0) == 1) {
            const uint32_t r = CALL_V0(func_802A3754);
            // If this gives 0, the block below runs in the same call and can start a new sink at
            // once.
            sw(rdram, active(rdram) + stood_on, r);
        } else {
            const uint32_t o = active(rdram);
            swc1(rdram, o + sink_depth, lwc1(rdram, o + sink_depth) + lwc1(rdram, o + sink_speed));
            // A depth of -150 with a speed of -45 would give -195 and is held at -190.
            if (lwc1(rdram, o + sink_depth) < -190.0f) {
                swc1(rdram, o + sink_depth, -190.0f);
                // Being its own parent marks the hand-over as done. The old parent is therefore
                // written to before the link is replaced.
                if (object::parent::load(rdram, o) != o) {
                    GVDA_CALL(func_803220F0);
                    const uint32_t me = active(rdram);
                    object::kind_halfword_0_u32::store(rdram, object::parent::load(rdram, me), 1);
                    object::parent::store(rdram, me, me);
                }
            }
        }
    }
    if (lw(rdram, active(rdram) + stood_on) == 0) {
        const uint32_t r = CALL_V0(func_802A3754);
        sw(rdram, active(rdram) + stood_on, r);
        if (r != 0) {
            CALL_A0(func_802CA1E0, 0x3065C081);
            swc1(rdram, active(rdram) + sink_speed, -70.0f);
        }
    }
    uint32_t o = active(rdram);
    const float depth = lwc1(rdram, o + sink_depth);
    if (depth != 0.0f) {
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + depth);
    }
    if (depth == 0.0f && (object::parameter_word::load(rdram, o) & 0xFF00) == 0) {
        if (object::reference_distance::load(rdram, o) > 400.0f) {
            sw(rdram, o + speed, 0);
            object::state_timer::store(rdram, o, 0);
        } else {
            // The 16-bit cast takes the short way round: from 65000 to 500 the difference of
            // -64500 becomes 1036.
            const int16_t change =
                static_cast<int16_t>(object::reference_angle::load(rdram, o) - lw_s(rdram, o + sub_step));
            const int32_t turned = lw_s(rdram, o + speed) + change;
            sw(rdram, o + speed, static_cast<uint32_t>(turned));
            // Widened to 64 bits so that negating the lowest s32 cannot overflow.
            const int64_t size = turned < 0 ? -static_cast<int64_t>(turned) : turned;
            // 0x30000 is three full turns, in either direction, and must be exceeded before the
            // timer reaches 200. Going beyond 400 resets both the sum and the timer.
            if (size > 0x30000 && timer(rdram) < 200) {
                set_gpr(ctx, reg::a0, active(rdram));
                set_gpr(ctx, reg::a1, 5);
                set_gpr(ctx, reg::a2, f32_to_bits(20.0f));
                GVDA_CALL(func_802A1B8C);
                set_gpr(ctx, reg::a0, active(rdram));
                set_gpr(ctx, reg::a1, 1);
                GVDA_CALL(func_8029CE58);
            }
        }
        o = active(rdram);
        // Stored beyond 400 as well, so that coming back into range does not count the angle
        // passed while away.
        sw(rdram, o + sub_step, static_cast<uint32_t>(object::reference_angle::load(rdram, o)));
    }
}
