// Player state changes and motion routines: the state setters, input reactions, forward
// speed, animation start and end, and the water-depth camera.
#include "gvda/game.h"
#include "gvda/records.h"
#include "16_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_calls;

namespace {

// Selects bits 6 to 8 of an action code. The masked value is compared unshifted, so 0x04000440
// gives 0x040 and 0x50 gives 0x040 as well.
constexpr uint32_t group_mask = 0x1C0;
// Two state-flag bits that the state setter clears on every change of action, whatever the old or
// new code is.
constexpr uint32_t one_shot_guards = 0x00030000;
// Unlike the guards above, this flag can outlive a state change: it stays set when the action
// being left has bit 0x800.
constexpr uint32_t kept_flag = 0x00040000;
constexpr uint32_t keeps_flag_property = 0x800;
constexpr uint32_t submerged_group = 0x0C0;
constexpr uint32_t metal_property = 0x4000;
constexpr uint32_t intangible_property = 0x1000;
constexpr uint32_t surfacing_event = 0x20;

// Animation record.
using anim_flags = Field<int16_t, 0x00>;
using anim_start = Field<int16_t, 0x04>;
using anim_last = Field<int16_t, 0x08>;
// Positions of two words in an animation buffer that count from the buffer's start until
// func_80250B04 turns them into addresses.
constexpr uint32_t anim_offsets[] = {0x0C, 0x10};
using bank_buffer = Field<uint32_t, 0x08>;

using area_camera_record = Field<uint32_t, 0x24>;


void camera_mode(uint8_t* rdram, velkor_context* ctx, uint32_t camera, uint32_t mode) {
    set_gpr(ctx, reg::a0, camera);
    set_gpr(ctx, reg::a1, mode);
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(func_80286188);
}

} // namespace

// v0 = 1 when the character's animation reached its last frame minus 2.
GVDA_FUNC(func_8025097C) {
    const uint32_t object = player::object::load(rdram, gpr(ctx, reg::a0));
    const int32_t frame = object::animation_frame::load(rdram, object);
    const int32_t last = anim_last::load(rdram, object::animation::load(rdram, object));
    // The test is a range, not an equality, so a step of several frames cannot jump over it. With
    // a last frame of 30, frames 28, 29 and 30 all give 1.
    set_gpr(ctx, reg::v0, frame >= last - 2 ? 1 : 0);
}

// Starts animation a1 of the character with frame step a2 (16.16); v0 = the frame.
GVDA_FUNC(func_80250B04) {
    const uint32_t state = gpr(ctx, reg::a0);
    const int32_t number = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t step = gpr_s(ctx, reg::a2);
    const uint32_t object = player::object::load(rdram, state);
    const uint32_t bank = player::animation::load(rdram, state);
    const uint32_t buffer = bank_buffer::load(rdram, bank);
    set_gpr(ctx, reg::a0, bank);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(number));
    GVDA_CALL(func_80279084);
    // The two words are rebased when func_80279084 returns nonzero. Doing it again on words
    // already rebased would add the buffer address twice. The mask drops the top three address
    // bits: buffer 0x80060000 with offset 0x40 becomes 0x00060040.
    if (gpr(ctx, reg::v0) != 0) {
        for (uint32_t offset : anim_offsets) {
            sw(rdram, buffer + offset, (buffer + lw(rdram, buffer + offset)) & 0x1FFFFFFF);
        }
    }
    // Asking for the animation that is already playing must not restart it, so in that case the
    // frame is left alone and just the step below changes.
    if (number != object::animation_id::load(rdram, object)) {
        object::animation_id::store(rdram, object, static_cast<int16_t>(number));
        object::animation::store(rdram, object, buffer);
        object::animation_y_offset::store(rdram, object, player::animation_y_offset::load(rdram, state));
        // The start frame goes into the upper half of a 16.16 value. The shift is done unsigned so
        // that a negative start frame is handled too.
        const int32_t start = static_cast<int32_t>(static_cast<uint32_t>(anim_start::load(rdram, buffer)) << 16);
        const int16_t flags = anim_flags::load(rdram, buffer);
        int32_t frame;
        // Flag 0x0004 begins exactly on the start frame and wins over 0x0002. The other two cases
        // begin one step to either side: start 0 with step 0x10000 and neither flag gives frame
        // -1, which is also what v0 returns.
        if ((flags & 0x0004) != 0) {
            frame = start;
        } else if ((flags & 0x0002) != 0) {
            frame = start + step;
        } else {
            frame = start - step;
        }
        object::animation_frame_fixed::store(rdram, object, frame);
        object::animation_frame::store(rdram, object, static_cast<int16_t>(frame >> 16));
    }
    // Stored for a running animation too, so a caller can change the playback speed by asking for
    // the same number with another step.
    object::animation_frame_step::store(rdram, object, step);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(object::animation_frame::load(rdram, object))));
}

// Forward speed a1 (f32 bits) and its components along the facing angle.
GVDA_FUNC(func_80251708) {
    const uint32_t state = gpr(ctx, reg::a0);
    const float speed = bits_to_f32(gpr(ctx, reg::a1));
    // The signed angle becomes an unsigned 16-bit one before the lookup, so -0x4000 is passed as
    // 0xC000.
    const uint16_t yaw = static_cast<uint16_t>(player::facing_yaw::load(rdram, state));
    player::forward_speed::store(rdram, state, speed);
    player::forward_vel_x::store(rdram, state, speed * sine(rdram, yaw));
    player::forward_vel_z::store(rdram, state, speed * cosine(rdram, yaw));
    // The horizontal velocity is overwritten while vel_y is left as it was. A negative speed moves
    // the character backwards without turning it, which the recoil in func_8024D72C relies on.
    player::vel_x::store(rdram, state, player::forward_vel_x::load(rdram, state));
    player::vel_z::store(rdram, state, player::forward_vel_z::load(rdram, state));
}

// The state setter: the group's entry routine may substitute the code; v0 = 1.
GVDA_FUNC(func_80252CF4) {
    const uint32_t state = gpr(ctx, reg::a0);
    uint32_t code = gpr(ctx, reg::a1);
    // Code and argument are copied to locals first because the entry routine called below is free
    // to overwrite the argument registers.
    const uint32_t argument = gpr(ctx, reg::a2);
    velkor_func_t* entry = nullptr;
    // Groups without a case, such as 0x000 and 0x0C0's neighbour 0x140, enter with the requested
    // code unchanged.
    switch (code & group_mask) {
    case 0x040: entry = callee_slots[fn::func_802529E4]; break;
    case 0x080: entry = callee_slots[fn::func_80252460]; break;
    case 0x0C0: entry = callee_slots[fn::func_80252BD4]; break;
    case 0x100: entry = callee_slots[fn::func_80252C18]; break;
    default: break;
    }
    if (entry != nullptr) {
        set_gpr(ctx, reg::a0, state);
        set_gpr(ctx, reg::a1, code);
        set_gpr(ctx, reg::a2, argument);
        entry(rdram, ctx);
        // The entry routine runs before the record is touched, so it still finds the old action
        // there, and its v0 becomes the code that is stored.
        code = gpr(ctx, reg::v0);
    }
    const uint32_t old = player::action::load(rdram, state);
    // The flags are read after the entry routine, so changes it made to them survive, apart from
    // the bits cleared here.
    uint32_t flags = player::state_flags::load(rdram, state) & ~one_shot_guards;
    // The old action decides here, not the new one. Leaving 0x03000880 keeps the flag, while
    // leaving 0x04000440 clears it.
    if ((old & keeps_flag_property) == 0) {
        flags &= ~kept_flag;
    }
    player::state_flags::store(rdram, state, flags);
    player::previous_action::store(rdram, state, old);
    player::action::store(rdram, state, code);
    player::action_argument::store(rdram, state, argument);
    // State and timer return to zero even when the same code is entered again, so the action
    // starts over from its first step.
    player::action_state::store(rdram, state, 0);
    player::action_timer::store(rdram, state, 0);
    set_gpr(ctx, reg::v0, 1);
}

// State change after a fall (+0xC0 >= 11) or onto a floor too steep to stand on; v0 = 1.
GVDA_FUNC(func_802530A0) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t code = gpr(ctx, reg::a1);
    const uint32_t argument = gpr(ctx, reg::a2);
    // This case wins over the requested code: both code and argument are dropped, and the held
    // object picks between the two replacements.
    if (player::floor_gauge::load(rdram, state) >= 11.0f) {
        enter_state(rdram, ctx, state, player::held_object::load(rdram, state) != 0 ? 0x477 : 0x476, 0);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_80251E24);
    // A nonzero answer hands the change to func_8025229C, and the requested code is not entered.
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::a0, state);
        GVDA_CALL(func_8025229C);
    } else {
        enter_state(rdram, ctx, state, code, argument);
    }
    set_gpr(ctx, reg::v0, 1);
}

// Enters the state that this frame's input events ask for; v0 = 1 when one did.
GVDA_FUNC(func_80253218) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, state);
    uint32_t code = 0;
    // The first matching bit wins, so the order of the tests is the priority. Input 0x0006 holds
    // both 0x0002 and 0x0004 and gives 0x03000880.
    if ((input & 0x0002) != 0) {
        code = 0x03000880;
    } else if ((input & 0x0004) != 0) {
        code = 0x0100088C;
    } else if ((input & 0x0001) != 0) {
        code = 0x04000440;
    } else if ((input & 0x0008) != 0) {
        code = 0x50;
    } else {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The v0 of 1 comes from the state setter itself, so nothing may be called after this without
    // setting v0 again.
    enter_state(rdram, ctx, state, code, 0);
}

// Under water: the camera mode by depth and the surfacing event.
GVDA_FUNC(func_80253EC0) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t code = player::action::load(rdram, state);
    if ((code & group_mask) != submerged_group) {
        return;
    }
    const int32_t water = static_cast<int16_t>(player::field_76::load(rdram, state));
    // The depth counts from 80 units below the water level. With water at 1000 and the character
    // at y = 100 it is 920 - 100 = 820, enough for mode 3.
    const float depth = static_cast<float>(water - 80) - player::pos_y::load(rdram, state);
    const uint32_t camera = area_camera_record::load(rdram, player::area::load(rdram, state));
    if ((code & metal_property) != 0) {
        // The mode is requested just when it differs from the current one, so staying in the same
        // water does not repeat the request.
        if (camera::mode::load(rdram, camera) != 4) {
            camera_mode(rdram, ctx, camera, 4);
        }
    } else {
        // Between 400 and 800 neither test passes and the camera keeps its mode. The gap stops it
        // from flipping back and forth when the character hovers around one depth.
        if (depth > 800.0f && camera::mode::load(rdram, camera) != 3) {
            camera_mode(rdram, ctx, camera, 3);
        }
        if (depth < 400.0f && camera::mode::load(rdram, camera) != 8) {
            camera_mode(rdram, ctx, camera, 8);
        }
    }
    // With water at 1000 the event is raised below y = 840, or at greater heights when the pitch
    // is under -2048. The bit is added to the frame flags, so the others stay set.
    if ((code & intangible_property) == 0 &&
        (player::pos_y::load(rdram, state) < static_cast<float>(water - 160) || player::facing_pitch::load(rdram, state) < -2048)) {
        player::frame_flags::store(rdram, state, player::frame_flags::load(rdram, state) | surfacing_event);
    }
}
