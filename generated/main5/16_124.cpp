// Player handlers of airborne states and a frame-sound routine.
#include "gvda/game.h"
#include "gvda/records.h"
#include "16_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_calls;

namespace {

// Runs single frames of airborne states. A handler prepares speed, sound or animation, calls an
// air step routine, and in some cases uses the returned code to choose a new state, a speed or the
// object's pitch. The shared exit func_8026D33C reports 1 when it has changed the state, and its
// caller then skips the rest of the frame. The frame-sound routine stands apart and only compares
// the current animation frame with its arguments.
constexpr uint32_t glide_decay = 0x80336C40; // f32



// The speed is handed over as float bits in an integer argument.
void set_speed(uint8_t* rdram, velkor_context* ctx, uint32_t state, float speed) {
    call3(rdram, ctx, callee_slots[fn::func_80251708], state, f32_to_bits(speed));
}

void camera_back(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    const uint32_t camera = lw(rdram, player::area::load(rdram, state) + 0x24);
    call3(rdram, ctx, callee_slots[fn::func_80286188], camera, camera::default_mode::load(rdram, camera), 1);
}

// The common airborne step with its five arguments; v0 = the air step's code.
uint32_t air_step(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t landing, uint32_t bounce,
                  uint32_t animation) {
    // a0 to a3 are full, so the fifth argument goes on the stack, and this frame has to stay open
    // until the call returns.
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, landing);
    set_gpr(ctx, reg::a2, bounce);
    set_gpr(ctx, reg::a3, animation);
    swc1(rdram, frame.outgoing_arg(0), player::forward_speed::load(rdram, state));
    GVDA_CALL(func_8026D1B0);
    return gpr(ctx, reg::v0);
}

} // namespace

// Sound 0x04378081 on the animation frames a1, a2 or a3.
GVDA_FUNC(func_80269F40) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t body = player::object::load(rdram, state);
    const uint16_t frame = static_cast<uint16_t>(object::animation_frame::load(rdram, body));
    // Only the low 16 bits count, so frame -1 matches 0xFFFF. Equal arguments still give one sound
    // per call, but a frame that is held over several calls requests it each time.
    if (frame == static_cast<uint16_t>(gpr(ctx, reg::a1)) || frame == static_cast<uint16_t>(gpr(ctx, reg::a2)) ||
        frame == static_cast<uint16_t>(gpr(ctx, reg::a3))) {
        call3(rdram, ctx, callee_slots[fn::func_8031EB00], 0x04378081, body + object::sound_position);
    }
}

// State 0x01000889: at least speed 15, its sound and animation 77, then the air step.
GVDA_FUNC(func_8026C5D0) {
    const uint32_t state = gpr(ctx, reg::a0);
    // Raised before the step so that the step already uses it: 9 becomes 15, while 20 stays.
    if (player::forward_speed::load(rdram, state) < 15.0f) {
        set_speed(rdram, ctx, state, 15.0f);
    }
    call3(rdram, ctx, callee_slots[fn::func_8025163C], state, 0x04328081, 0);
    call3(rdram, ctx, callee_slots[fn::func_802509B8], state, 77);
    // Codes without a case, such as 0, keep the state and the speed.
    switch (call3(rdram, ctx, callee_slots[fn::func_80256B24], state, 1)) {
    case 1:
        enter_state(rdram, ctx, state, 0x04000470);
        camera_back(rdram, ctx, state);
        break;
    case 2: set_speed(rdram, ctx, state, 15.0f); break;
    case 3:
        call3(rdram, ctx, callee_slots[fn::func_802509B8], state, 51);
        // This is the state that func_8025F6C0 handles, and that handler plays animation 51 too.
        enter_state(rdram, ctx, state, 0x0800034B);
        camera_back(rdram, ctx, state);
        break;
    case 6: call3(rdram, ctx, callee_slots[fn::func_8026A12C], state); break;
    default: break;
    }
    // Zero is returned even when a case above entered another state.
    set_gpr(ctx, reg::v0, 0);
}

// Shared exit: back out of a wall kick started from state 0x08A7.
GVDA_FUNC(func_8026D33C) {
    const uint32_t state = gpr(ctx, reg::a0);
    if ((player::input::load(rdram, state) & 0x0002) != 0 && player::field_2a::load(rdram, state) != 0 &&
        player::previous_action::load(rdram, state) == 0x000008A7) {
        // A half turn, wrapping in 16 bits: 0x1000 becomes -0x7000. It is stored before the state
        // change, so the new state starts with the reversed facing.
        player::facing_yaw::store(rdram, state, static_cast<int16_t>(player::facing_yaw::load(rdram, state) + 0x8000));
        enter_state(rdram, ctx, state, 0x03000886);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// State 0x010208BD: its sound once, the air step, the object pitched along the path and
// the speed decay.
GVDA_FUNC(func_8026D608) {
    const uint32_t state = gpr(ctx, reg::a0);
    // The state's argument picks the landing state that is handed to the air step.
    const uint32_t code = player::action_argument::load(rdram, state) != 0 ? 0x00020461 : 0x00020463;
    call3(rdram, ctx, callee_slots[fn::func_80251120], state, 0x2410C081, 0x20000);
    // With any other step code the object's pitch is left as it is.
    if (air_step(rdram, ctx, state, code, 0x00020461, 45) == 0) {
        set_f32(ctx, 12, player::forward_speed::load(rdram, state));
        set_f32(ctx, 14, player::vel_y::load(rdram, state));
        GVDA_CALL(func_8037A9A8);
        int32_t pitch = static_cast<int16_t>(gpr(ctx, reg::v0));
        // Capped only from above, before the offset: 8000 gives 6144 + 6144 = 12288, and -2000
        // gives 4144.
        if (pitch > 6144) {
            pitch = 6144;
        }
        object::node_angle_x::store(rdram, player::object::load(rdram, state), static_cast<int16_t>(pitch + 6144));
    }
    // Applied whatever the step returned, so the speed also shrinks on a frame that ends the
    // flight.
    player::forward_speed::store(rdram, state, player::forward_speed::load(rdram, state) * lwc1(rdram, glide_decay));
    set_gpr(ctx, reg::v0, 0);
}

// State 0x010208B6.
GVDA_FUNC(func_8026D6FC) {
    const uint32_t state = gpr(ctx, reg::a0);
    if (call3(rdram, ctx, callee_slots[fn::func_8026D33C], state) == 1) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    call3(rdram, ctx, callee_slots[fn::func_8026A090], state);
    // The step code is ignored here; the state codes for landing and bounce go in as arguments.
    air_step(rdram, ctx, state, 0x04000471, 0x00020460, 86);
    set_gpr(ctx, reg::v0, 0);
}
