// Stepped swinging object, spawners and path states (0x802EF858-0x802F151C).
#include "13_101.h"
#include "../main3/14_143.h"

#include <cstdlib>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// These routines run on whichever object is current, changing its fields in guest memory and
// leaving spawning, sound and path work to calls. Objects cooperate through a parent: a child
// raises a counter on the parent's record and clears its own active field, while a waiting object
// compares such a counter with a fixed number. The state and timer fields choose what a tick does,
// and a routine hands over to the next stage by storing a new state. One offset can mean different
// things: +0xF8 is a swing direction in one routine and a target yaw in another.
constexpr uint32_t speed_limit = 0x803386D0; // f64
constexpr uint32_t landing_x = 0x803386E8, landing_z = 0x803386EC; // f32 words
constexpr uint32_t guard_size = 0x80338708, guard_buoyancy = 0x8033870C; // f32
constexpr uint32_t guard_position = 0x80338710; // three f32 words
constexpr uint32_t path_parameters = 0x80332764;

using steps = Field<int32_t, 0xF4>;
using direction = Field<int32_t, 0xF8>;
using target_yaw = Field<int32_t, 0xF8>;
using model_fc = Field<uint32_t, 0xFC>;
using path_angle = Field<int32_t, 0x10C>;
using angle_step = Field<int32_t, 0x114>;
using pitch = Field<int32_t, 0xC4>;
using mode_1ac = Field<int32_t, 0x1AC>;
using passes = Field<int32_t, 0x1AC>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t v) { object::state::store(rdram, current(rdram), v); }

// The spawn through func_8029E9AC of the current object's child at (x, y, z), angles 0.
void spawn_at(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t behaviour, int32_t x, int32_t y, int32_t z) {
    // func_8029E9AC takes ten arguments: four in registers, then x, y, z and three angles in the
    // outgoing stack slots. The frame has to stay open until the call returns, because the callee
    // reads them from it.
    StackFrame frame(ctx, 0x30);
    const int32_t words[] = {x, y, z, 0, 0, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        sw(rdram, frame.outgoing_arg(i), static_cast<uint32_t>(words[i]));
    }
    call(rdram, ctx, GVDA_SLOT(func_8029E9AC), {current(rdram), 0, model, behaviour});
}

} // namespace

// Swings in steps whose length follows the step count; rests after 20 steps and turns back.
GVDA_FUNC(func_802EF858) {
    uint32_t o = current(rdram);
    // A count of -1 means resting: velocity and angle step are held at 0 until the timer reads 32.
    // Then count and timer restart from 0 and the same tick goes on to move.
    if (steps::load(rdram, o) == -1) {
        if (object::state_timer::load(rdram, o) != 32) {
            object::vel_z::store(rdram, o, 0.0f);
            angle_step::store(rdram, o, 0);
            return;
        }
        steps::store(rdram, o, 0);
        object::state_timer::store(rdram, o, 0);
    }
    // Steps near both ends of the swing last longer: count 0 gives |10 - 0| - 6 = 4, count 3 gives
    // 1, counts 4 to 16 give 0 after the clamp, and count 19 gives 3.
    int32_t n = std::abs(10 - steps::load(rdram, o)) - 6;
    if (n < 0) {
        n = 0;
    }
    // A step ends when the timer reads n + 8, so 12 for count 0 and 8 for the middle counts. n is
    // not worked out again after the count goes up; the rest of this tick uses the finished step's
    // value.
    if (n + 8 == object::state_timer::load(rdram, o)) {
        object::state_timer::store(rdram, o, 0);
        steps::store(rdram, o, steps::load(rdram, o) + 1);
        // The 20th step flips the direction and starts the rest, yet this tick still moves once,
        // already the new way.
        if (steps::load(rdram, o) == 20) {
            direction::store(rdram, o, direction::load(rdram, o) == 0 ? 1 : 0);
            steps::store(rdram, o, -1);
        }
    }
    // Turns n into a divisor of 1, 2 or 4. The clamp and the last branch keep it from being 0, and
    // 20 and 1024 divide exactly: n = 4 gives 5 units and 256 of angle per tick.
    if (n == 3 || n == 4) {
        n = 4;
    } else if (n == 1 || n == 2) {
        n = 2;
    } else if (n == 0) {
        n = 1;
    }
    if (object::state_timer::load(rdram, o) >= 8 * n) {
        return;
    }
    if (direction::load(rdram, o) != 0) {
        division_guard(-20, n, 0x802EFB04, 0x802EFB04 + 24);
        object::vel_z::store(rdram, o, static_cast<float>(static_cast<int32_t>(div32(-20, n).lo)));
        division_guard(-1024, n, 0x802EFB48, 0x802EFB48 + 24);
        angle_step::store(rdram, o, static_cast<int32_t>(div32(-1024, n).lo));
    } else {
        division_guard(20, n, 0x802EFA74, 0x802EFA74 + 24);
        object::vel_z::store(rdram, o, static_cast<float>(static_cast<int32_t>(div32(20, n).lo)));
        division_guard(1024, n, 0x802EFAB8, 0x802EFAB8 + 24);
        angle_step::store(rdram, o, static_cast<int32_t>(div32(1024, n).lo));
    }
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + object::vel_z::load(rdram, o));
    pitch::store(rdram, o, pitch::load(rdram, o) + angle_step::load(rdram, o));
    // The low 13 bits are the distance past the last multiple of 8192, which ties the sound to one
    // part of each roll.
    set_f32(ctx, 12, static_cast<float>(pitch::load(rdram, o) & 0x1FFF));
    GVDA_CALL(func_802E3F68);
    o = current(rdram);
    if (get_f32(ctx, 0) < 800.0f && angle_step::load(rdram, o) != 0) {
        object_sound(rdram, ctx, 0x80482081);
    }
    o = current(rdram);
    // The shift makes one sine period span 16384 of pitch, and the sign flip folds it into one
    // bump per 8192. Pitch 4096 becomes 16384, a quarter turn, so the object stands 23 above its
    // home height; at 8192 it is back down.
    float s = static_cast<float>(static_cast<double>(sine(rdram, static_cast<uint16_t>(pitch::load(rdram, o) << 2))) * 23.0);
    if (s < 0.0f) {
        s = -s;
    }
    object::pos_y::store(rdram, o, s + object::home_y::load(rdram, o));
    // True on the last moving tick of a middle step, where n is 1 and the timer reads 7.
    if (8 * n == object::state_timer::load(rdram, o) + 1) {
        call(rdram, ctx, GVDA_SLOT(func_8027F9F0),
             {1, lw(rdram, object::pos_x::at(o)), lw(rdram, object::pos_y::at(o)), lw(rdram, object::pos_z::at(o))});
    }
}

// Four objects at fixed points.
GVDA_FUNC(func_802F0168) {
    const int32_t points[4][3] = {{1789, 1024, 764}, {1789, 896, -2579}, {-5883, 1024, -2579}, {-5883, 1024, 764}};
    for (const auto& p : points) {
        spawn_at(rdram, ctx, 0, 0x13003C0C, p[0], p[1], p[2]);
    }
}

// Waits for four signals (0), then two routines with their sounds (1, 2).
GVDA_FUNC(func_802F05B4) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        // The same +0xF4 count that func_802F0788 raises on its parent; the test is for exactly 4.
        if (steps::load(rdram, current(rdram)) == 4) {
            GVDA_CALL(func_803220F0);
            set_state(rdram, 1);
        }
        break;
    case 1:
        // Tied to timer 0 so that the sound does not restart on later ticks, while the routine
        // below runs on every tick of this state.
        if (timer(rdram) == 0) {
            object_sound(rdram, ctx, 0x814BE081);
        }
        GVDA_CALL(func_802F0288);
        break;
    case 2:
        if (timer(rdram) == 0) {
            set_gpr(ctx, reg::a0, 0x814CF081);
            GVDA_CALL(func_802CA144);
        }
        GVDA_CALL(func_802F04A0);
        break;
    default:
        break;
    }
}

// Counted on the parent once touched by the reference object.
GVDA_FUNC(func_802F0788) {
    GVDA_CALL(func_802A05D4);
    if (call(rdram, ctx, GVDA_SLOT(func_802A1424), {current(rdram), player_object(rdram)}) == 1) {
        const uint32_t p = object::parent::load(rdram, current(rdram));
        steps::store(rdram, p, steps::load(rdram, p) + 1);
        object::active::store(rdram, current(rdram), 0);
    }
}

// The path object's parameters; a hit is cleared.
GVDA_FUNC(func_802F0B7C) {
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), path_parameters});
    const uint32_t o = current(rdram);
    if ((object::interaction::load(rdram, o) & 0x8000) != 0) {
        object::interaction::store(rdram, o, 0);
    }
}

// Follows the path at up to 70; at its end faces +0x160 (when in range and mode 1) or keeps
// its yaw, and takes state 2.
GVDA_FUNC(func_802F0C94) {
    const uint32_t model = call(rdram, ctx, GVDA_SLOT(func_80277F50), {0x070165A8});
    model_fc::store(rdram, current(rdram), model);
    GVDA_CALL(func_802E5114);
    GVDA_CALL(func_802A2C5C);
    // The path result must be taken from v0 here, before the yaw call overwrites it.
    const int32_t r = gpr_s(ctx, reg::v0);
    uint32_t o = current(rdram);
    target_yaw::store(rdram, o, path_angle::load(rdram, o));
    const uint32_t yaw = call(rdram, ctx, GVDA_SLOT(func_8029E530),
                              {static_cast<uint32_t>(object::heading::load(rdram, o)), static_cast<uint32_t>(target_yaw::load(rdram, o)), 1024});
    o = current(rdram);
    object::heading::store(rdram, o, static_cast<int32_t>(yaw));
    if (ldc1(rdram, speed_limit) < static_cast<double>(object::forward_speed::load(rdram, o))) {
        object::forward_speed::store(rdram, o, 70.0f);
    }
    if (r == -1) {
        const uint32_t facing = call(rdram, ctx, GVDA_SLOT(func_802E55D0),
                                     {static_cast<uint32_t>(object::heading::load(rdram, o)),
                                      static_cast<uint32_t>(object::reference_angle::load(rdram, o)), 8192});
        o = current(rdram);
        // If either test fails, the target becomes the present heading, so state 2 begins with no
        // turn pending.
        if (facing == 1 && mode_1ac::load(rdram, o) == 1) {
            target_yaw::store(rdram, o, object::reference_angle::load(rdram, o));
        } else {
            target_yaw::store(rdram, o, object::heading::load(rdram, o));
        }
        set_state(rdram, 2);
    }
}

// Falls: state 4 on landing, a shake and a fixed place on a bounce.
GVDA_FUNC(func_802F0FA8) {
    GVDA_CALL(func_802E5114);
    const uint32_t f = gpr(ctx, reg::v0);
    // State 4 needs both bits. As 9 includes bit 1, a value of 9 also runs the block below; 1 runs
    // that block alone, and 8 does nothing.
    if ((f & 9) == 9) {
        set_state(rdram, 4);
        GVDA_CALL(func_802A05B4);
    }
    if ((f & 1) != 0) {
        // 70.0 is passed as its bit pattern because the third argument travels in an integer
        // register. Afterwards x and z are replaced, but y stays where the fall left it.
        call(rdram, ctx, GVDA_SLOT(func_802AAE8C), {0, 0, f32_to_bits(70.0f)});
        const uint32_t o = current(rdram);
        sw(rdram, object::pos_x::at(o), lw(rdram, landing_x));
        sw(rdram, object::pos_z::at(o), lw(rdram, landing_z));
        object::forward_speed::store(rdram, o, 0.0f);
    }
}

// The guard's constants; with its bit of the save mask set (and not the area it names)
// spawns its companion, moves to its place and takes state 1.
GVDA_FUNC(func_802F120C) {
    const uint32_t m = call(rdram, ctx, GVDA_SLOT(func_8027A1C8),
                            {static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1),
                             static_cast<uint32_t>(lh(rdram, global::selector_word) - 1)}) & 0xFF;
    // The top byte of the parameter word is a signed, zero-based index. For 0x02000000 i is 2, so
    // the bit of value 4 in m is tested and area 3 is excluded; an index from 8 to 31 finds no bit
    // in the 8-bit mask.
    const int32_t i = static_cast<int8_t>(object::parameter_word::load(rdram, current(rdram)) >> 24);
    set_scale(rdram, ctx, lwc1(rdram, guard_size));
    uint32_t o = current(rdram);
    object::gravity::store(rdram, o, 5.0f);
    sw(rdram, object::motion_parameter::at(o), lw(rdram, guard_buoyancy));
    object::buoyancy::store(rdram, o, 2.0f);
    if ((m & (1u << (i & 31))) != 0 && i + 1 != lh(rdram, global::area_selector)) {
        spawn_at(rdram, ctx, 210, 0x13003D4C, -4230, -1344, 1813);
        o = current(rdram);
        sw(rdram, object::pos_x::at(o), lw(rdram, guard_position));
        sw(rdram, object::pos_y::at(o), lw(rdram, guard_position + 4));
        sw(rdram, object::pos_z::at(o), lw(rdram, guard_position + 8));
        set_state(rdram, 1);
    }
}

// Counted on the parent once the reference object comes within 800; gone with its parent.
GVDA_FUNC(func_802F151C) {
    uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    // With two floats already in f12 and f14, z goes as raw bits in a2.
    set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(o)));
    set_gpr(ctx, reg::a3, 800);
    GVDA_CALL(func_802E5208);
    o = current(rdram);
    const uint32_t p = object::parent::load(rdram, o);
    if (gpr(ctx, reg::v0) != 0) {
        passes::store(rdram, p, passes::load(rdram, p) + 1);
        object::active::store(rdram, o, 0);
    }
    // Checked whether or not the range test passed, so a child out of reach still ends with its
    // parent.
    if (object::active::load(rdram, p) == 0) {
        object::active::store(rdram, o, 0);
    }
}
