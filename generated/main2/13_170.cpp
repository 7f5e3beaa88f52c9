// State-driven object behaviours (0x802E5EE8-0x802E82B0).
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// These constants are addresses in emulated memory, not values. The three marked f32 are read with
// lwc1 at each use, while walker_parameters is handed to func_802A34A4 as an address.
constexpr uint32_t size_constant = 0x803384E8;  // f32
constexpr uint32_t far_range = 0x803384F4;      // f32
constexpr uint32_t shadow_distance = 0x803384FC; // f32
constexpr uint32_t walker_parameters = 0x80332624;

using counter_fc = Field<int32_t, 0xFC>;

// These helpers look up the current object on each use, and set_state stores the state alone
// without touching the timer.
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t v) { object::state::store(rdram, current(rdram), v); }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void deactivate(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }

// The hit check shared by the walkers: the hit routine once, then the events cleared.
void hit_check(uint8_t* rdram, velkor_context* ctx) {
    // Bit 0x8000 gates both steps. The whole field is zeroed only after the routine has run, so
    // the routine still sees the events; without that bit, other bits stay set.
    if ((object::interaction::load(rdram, current(rdram)) & 0x8000) != 0) {
        GVDA_CALL(func_802E5EA4);
        object::interaction::store(rdram, current(rdram), 0);
    }
}

// func_802E5DE8 with the address of an s16 local.
void walk(uint8_t* rdram, velkor_context* ctx) {
    // func_802E5DE8 stores its s16 status through a0 and reads it back, so it needs real stack
    // memory: 0x1E is the last halfword of this 0x20-byte frame. Its v0 is ignored here.
    StackFrame frame(ctx, 0x20);
    call(rdram, ctx, GVDA_SLOT(func_802E5DE8), {frame.slot(0x1E)});
}

void near_flag(uint8_t* rdram, velkor_context* ctx) { call(rdram, ctx, GVDA_SLOT(func_802E5360), {current(rdram), 3000}); }

void spawn_follower(uint8_t* rdram, velkor_context* ctx) {
    call(rdram, ctx, GVDA_SLOT(func_802EAF84), {188, 0x13003174, 3000});
}

} // namespace

// The walker's constants and parameters.
GVDA_FUNC(func_802E5EE8) {
    const uint32_t o = current(rdram);
    object::gravity::store(rdram, o, 3.0f);
    object::motion_parameter::store(rdram, o, 1.0f);
    object::buoyancy::store(rdram, o, 1.5f);
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), walker_parameters});
}

// A walker that turns after 300 frames; states 100 and 101 end it.
GVDA_FUNC(func_802E5F64) {
    // The state is read once, so a change made inside a case selects its new case on the next
    // call.
    switch (state(rdram)) {
    case 0:
        walk(rdram, ctx);
        if (timer(rdram) > 9) {
            GVDA_CALL(func_802A05D4);
        } else {
            GVDA_CALL(func_802A05B4);
        }
        if (timer(rdram) > 300) {
            set_state(rdram, 1);
        }
        break;
    case 1:
        GVDA_CALL(func_802E5E6C);
        break;
    // walk can set these states through func_802E5A80: floor kind 1 gives 100 and kind 10 gives
    // 101.
    case 100:
    case 101:
        deactivate(rdram);
        break;
    default:
        break;
    }
    hit_check(rdram, ctx);
}

// A walker that waits for the reference object within 500.
GVDA_FUNC(func_802E6474) {
    switch (state(rdram)) {
    case 0: {
        const uint32_t o = current(rdram);
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_y::load(rdram, o));
        // The third float travels in an integer register, so its raw bits are loaded with lw
        // rather than converted. The radius of 500 is a plain integer.
        set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(o)));
        set_gpr(ctx, reg::a3, 500);
        GVDA_CALL(func_802E5208);
        if (gpr(ctx, reg::v0) == 1) {
            set_state(rdram, 1);
        }
        near_flag(rdram, ctx);
        break;
    }
    case 1:
        GVDA_CALL(func_802E631C);
        break;
    case 2:
        GVDA_CALL(func_802E63EC);
        near_flag(rdram, ctx);
        break;
    case 3:
        walk(rdram, ctx);
        // A timer of 60 still walks; 61 is the first value that moves on to state 4.
        if (timer(rdram) >= 61) {
            set_state(rdram, 4);
        }
        break;
    case 4:
        GVDA_CALL(func_802E5E6C);
        break;
    case 100:
    case 101:
        deactivate(rdram);
        break;
    default:
        break;
    }
    hit_check(rdram, ctx);
}

// The states of a spawning object; state 3 once its counter passes 150.
GVDA_FUNC(func_802E7020) {
    // State 0 has no case, so only the shared steps after the switch run for it.
    switch (state(rdram)) {
    case 1:
        GVDA_CALL(func_802E6E84);
        break;
    case 3:
        GVDA_CALL(func_802E6AF8);
        break;
    case 100:
        // The follower appears only on a call where this returns 1; state 101 spawns it at once.
        GVDA_CALL(func_802E5B18);
        if (gpr(ctx, reg::v0) == 1) {
            spawn_follower(rdram, ctx);
        }
        break;
    case 101:
        deactivate(rdram);
        spawn_follower(rdram, ctx);
        break;
    default:
        break;
    }
    GVDA_CALL(func_802E6BD4);
    // This runs last and overrides whatever state the switch or the calls left, 100 and 101
    // included. A counter of 150 changes nothing; 151 forces state 3 on every call.
    if (counter_fc::load(rdram, current(rdram)) > 150) {
        set_state(rdram, 3);
    }
}

// Scatters the object randomly, then sets its size.
GVDA_FUNC(func_802E75A0) {
    // With r in [0, 1), the truncated product is 0 to 79, so x and z move by -40 to 39 and y by 60
    // to 139. For example, r = 0.5 gives 40, which is 0 on x and 100 on y.
    const int32_t bias[] = {-40, 60, -40};
    const uint32_t axes[] = {object::pos_x::offset, object::pos_y::offset, object::pos_z::offset};
    for (int i = 0; i < 3; ++i) {
        const float r = random_unit(rdram, ctx);
        add_f32(rdram, current(rdram) + axes[i], static_cast<float>(trunc_w(r * 80.0f) + bias[i]));
    }
    set_scale(rdram, ctx, lwc1(rdram, size_constant));
}

// Waits still for its start test, keeps a far range for 60 frames, then runs its routine.
GVDA_FUNC(func_802E7E54) {
    const uint32_t o = current(rdram);
    switch (state(rdram)) {
    case 0:
        object::vel_x::store(rdram, o, 0.0f);
        object::vel_y::store(rdram, o, 0.0f);
        object::allocation_distance::store(rdram, o, 4000.0f);
        GVDA_CALL(func_8027A340);
        if (gpr(ctx, reg::v0) == 1) {
            set_state(rdram, 1);
        }
        break;
    case 1:
        // The test is for equality, so state 2 follows only if a call sees the timer at exactly
        // 60. That call still stores the far range.
        if (timer(rdram) == 60) {
            set_state(rdram, 2);
        }
        object::allocation_distance::store(rdram, current(rdram), lwc1(rdram, far_range));
        break;
    case 2:
        GVDA_CALL(func_802E7D4C);
        break;
    default:
        break;
    }
}

// Publishes its position to the rotation record while near; then its sound.
GVDA_FUNC(func_802E82B0) {
    const uint32_t o = current(rdram);
    // At exactly the limit the object counts as far. The position is truncated toward zero and
    // kept as 16 bits, so 123.9 is stored as 123 and -5.7 as -5.
    if (lwc1(rdram, shadow_distance) > object::reference_distance::load(rdram, o)) {
        sh(rdram, global::slot_count, 60);
        sh(rdram, global::particle_centre, static_cast<uint16_t>(trunc_w(object::pos_x::load(rdram, o))));
        sh(rdram, global::data_80361424, static_cast<uint16_t>(trunc_w(object::pos_y::load(rdram, o))));
        sh(rdram, global::data_80361426, static_cast<uint16_t>(trunc_w(object::pos_z::load(rdram, o))));
    } else {
        // Only the count is cleared; the last published position stays in place.
        sh(rdram, global::slot_count, 0);
    }
    object_sound_2(rdram, ctx, 0x40090001);
}
