// Rumble in state handlers, sixth group: two throws and a pick-up around the animation
// step, the turning spin that rumbles as it passes the half turn, the spin's end and
// the long shake.
#include "10_140.h"

#include <cstdlib>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

uint16_t input(uint8_t* rdram, uint32_t r) { return player::input::load(rdram, r); }

// The common part of the two throws: the buttons' exits, the throw at frame `frame`
// through `release` with its sounds and rumble, the animation step.
void throw_step(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint16_t frame, fn::Id release, uint32_t animation) {
    const uint16_t v = input(rdram, r);
    // Bit 0x400 is tested before 0x4 and wins when both are set. Either exit leaves before the
    // timer moves, so a throw broken off before its frame never reaches the release.
    if ((v & 0x400) != 0) {
        set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_80253178, r, 0x00020226, 0));
        return;
    }
    if ((v & 0x4) != 0) {
        set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_80253178, r, 0x0100088C, 0));
        return;
    }
    // The new value is compared, so with the timer starting at 0 the release comes on call number
    // `frame`: the 7th or the 13th for the two callers. Testing for equality keeps it to one
    // release while the timer runs on.
    const uint16_t t = static_cast<uint16_t>(player::action_timer::load(rdram, r) + 1);
    player::action_timer::store(rdram, r, t);
    if (t == frame) {
        call_fn(rdram, ctx, release, r);
        call_fn(rdram, ctx, fn::func_80251120, r, 0x24078081, 0x20000);
        call_fn(rdram, ctx, fn::func_80251120, r, 0x04358081, 0x10000);
        rumble(rdram, ctx, 3, 50);
    }
    call_fn(rdram, ctx, fn::func_80274EB0, r, animation, 0x0C400201);
    set_gpr(ctx, reg::v0, 0);
}

} // namespace

// The throw of a held object; a heavy one changes the state at once.
GVDA_FUNC(func_80275794) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t held = player::held_object::load(rdram, r);
    // The object is read only when there is one. With nothing held the handler still goes through
    // the ordinary throw.
    if (held != 0 && (object_field::byte_193::load(rdram, held) & 0x10) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0387, 0));
        return;
    }
    throw_step(rdram, ctx, r, 7, fn::func_8024C780, 0x65);
}

// The same path as the throw above without the test for a heavy object. It releases later, at 13,
// and through func_8024C6C0.
GVDA_FUNC(func_802758C0) {
    const uint32_t r = gpr(ctx, reg::a0);
    throw_step(rdram, ctx, r, 13, fn::func_8024C6C0, 0xB9);
}

// Picking the object up: a rumble and its sound in the first frame.
GVDA_FUNC(func_80275A80) {
    const uint32_t r = gpr(ctx, reg::a0);
    // action_state marks the first frame, so the pick-up, its rumble and its sound happen once.
    // The heading rate is cleared because func_80275B34 uses that field for its spin, and an old
    // value would start it turning.
    if (player::action_state::load(rdram, r) == 0) {
        player::heading_rate::store(rdram, r, 0);
        player::action_state::store(rdram, r, 1);
        sb(rdram, player::body_state::load(rdram, r) + 0x0A, 3);
        call_fn(rdram, ctx, fn::func_8024C66C, r);
        rumble(rdram, ctx, 5, 80);
        sound(rdram, ctx, r, 0x24068081);
    }
    animate(rdram, ctx, r, 0xB5);
    if (call_fn(rdram, ctx, fn::func_80250940, r) != 0) {
        change_state(rdram, ctx, r, 0x0391, 0);
    }
    call_fn(rdram, ctx, fn::func_80255A34, r);
    set_gpr(ctx, reg::v0, 0);
}

// Swinging the held object round: speeds up with the stick's turning and rumbles each
// time the facing angle passes the half turn.
GVDA_FUNC(func_80275B34) {
    const uint32_t r = gpr(ctx, reg::a0);
    const int16_t v = player::heading_rate::load(rdram, r);
    if ((input(rdram, r) & 0x2000) != 0) {
        // The unsigned wrap tests both directions at once: it holds for a rate of 0x0E00 or more,
        // or -0x0E00 or less. 0x0E00 gives 0 and -0x0E00 gives 0xE400, both under the limit, while
        // 0x0DFF wraps to 0xFFFF and takes the other sound.
        sound(rdram, ctx, r, static_cast<uint16_t>(v - 0x0E00) < 0xE401 ? 0x24368081 : 0x240C8081);
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0392, 0));
        return;
    }
    uint32_t animation = 0xB6;
    // The timer counts only frames in a row without spin, since a nonzero rate clears it. From 0,
    // the 122nd such call finds 121 and lets go with argument 1, where the button passes 0.
    if (v != 0) {
        player::action_timer::store(rdram, r, 0);
    } else {
        const uint16_t old = player::action_timer::load(rdram, r);
        player::action_timer::store(rdram, r, static_cast<uint16_t>(old + 1));
        if (static_cast<int16_t>(old) >= 121) {
            set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0392, 1));
            return;
        }
        animation = 0xB8;
    }
    animate(rdram, ctx, r, animation);
    if (player::intended_magnitude::load(rdram, r) <= 20.0f) {
        player::action_argument::store(rdram, r, 0);
        player::heading_rate::store(rdram, r,
                                    static_cast<int16_t>(approach(rdram, ctx, player::heading_rate::load(rdram, r), 0, 0x40, 0x40)));
    } else if (player::action_argument::load(rdram, r) == 0) {
        // The first frame with the stick out only records its yaw. Without this, the next branch
        // would measure a turn from an angle left by an earlier push.
        player::action_argument::store(rdram, r, 1);
        state::spin_angle::store(rdram, r, player::intended_yaw::load(rdram, r));
    } else {
        const int16_t d = static_cast<int16_t>(player::intended_yaw::load(rdram, r) - state::spin_angle::load(rdram, r));
        state::spin_angle::store(rdram, r, player::intended_yaw::load(rdram, r));
        // The stick's turn since the last frame, divided by 128, is added to the rate. A turn of
        // 0x1000 adds 32, 0x7000 is cut from 224 to 128, and less than 128 adds nothing because
        // the division truncates. The rate itself stays within 0x1000 either way.
        int32_t step = d / 128;
        step = step < -128 ? -128 : (step > 128 ? 128 : step);
        int32_t speed = static_cast<int16_t>(player::heading_rate::load(rdram, r) + step);
        speed = speed < -0x1000 ? -0x1000 : (speed > 0x1000 ? 0x1000 : speed);
        player::heading_rate::store(rdram, r, static_cast<int16_t>(speed));
    }
    const int16_t y = player::facing_yaw::load(rdram, r);
    const int16_t speed = player::heading_rate::load(rdram, r);
    const int16_t turned = static_cast<int16_t>(y + speed);
    player::facing_yaw::store(rdram, r, turned);
    // The half turn is where the signed angle wraps, so it shows as a yaw that moved against the
    // spin: 0x7F00 plus 0x200 becomes -0x7F00, which is less. Rates from -255 to 255 give no
    // rumble.
    if (speed < -255 && turned > y) {
        rumble(rdram, ctx, 4, 20);
        sound(rdram, ctx, r, 0x50070081);
    }
    if (speed >= 256 && turned < y) {
        rumble(rdram, ctx, 4, 20);
        sound(rdram, ctx, r, 0x50070081);
    }
    call_fn(rdram, ctx, fn::func_80255A34, r);
    // Leans the model by the size of the rate, the same way for both directions of spin: 0x400 and
    // -0x400 both store -0x400.
    object::node_angle_x::store(rdram, model_of(rdram, r), static_cast<int16_t>(-std::abs(static_cast<int32_t>(speed))));
    set_gpr(ctx, reg::v0, 0);
}

// Letting go after the swing: a rumble by the throw's strength in the first frame.
GVDA_FUNC(func_80275E78) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t t = player::action_timer::load(rdram, r);
    player::action_timer::store(rdram, r, static_cast<uint16_t>(t + 1));
    // The old timer value is tested after the new one is stored, so the release and its rumble
    // come once. The argument chooses between the two release functions that the throws above use.
    if (t == 0) {
        if (player::action_argument::load(rdram, r) != 0) {
            rumble(rdram, ctx, 4, 50);
            call_fn(rdram, ctx, fn::func_8024C6C0, r);
        } else {
            rumble(rdram, ctx, 5, 50);
            call_fn(rdram, ctx, fn::func_8024C780, r);
        }
    }
    // Cleared after the release calls, so the field still holds the swing's rate while they run.
    player::heading_rate::store(rdram, r, 0);
    call_fn(rdram, ctx, fn::func_80274EB0, r, 0xB7, 0x0C400201);
    set_gpr(ctx, reg::v0, 0);
}

// Shaken in place for 48 frames with a 70-frame rumble.
GVDA_FUNC(func_80262980) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t m = model_of(rdram, r);
    // Tested on each call, so this exit can cut the shake short at any frame. The 0x2 test below
    // counts only while the timer is 0.
    if ((object_field::status_byte_137::load(rdram, m) & 0x10) != 0) {
        rumble(rdram, ctx, 70, 40);
        set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_802531C4, r, 0x00020338, 0, 4));
        return;
    }
    const uint16_t t = player::action_timer::load(rdram, r);
    if (t == 0) {
        rumble(rdram, ctx, 70, 40);
        if ((object_field::status_byte_137::load(rdram, m) & 0x2) != 0) {
            set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_802531C4, r, 0x00020462, 0, 12));
            return;
        }
    }
    const int32_t next = t + 1;
    player::action_timer::store(rdram, r, static_cast<uint16_t>(next));
    // Reached on the 48th call from 0. It returns before the position is set, so the shake itself
    // covers the values 1 to 47.
    if (next == 48) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0C400201, 0));
        return;
    }
    set_speed(rdram, ctx, r, 0.0f);
    store_vector(rdram, ctx, player::vel_x::at(r), 0.0f, 0.0f, 0.0f);
    // Each hop lasts 8 frames and is 8 units lower than the last. The sine reaches 1 at 4, where k
    // is 6 and the height 52 above the floor; at 8 it is 0, on the floor. The peak at 12 is 44 and
    // the one at 44 is 12.
    const int32_t k = 6 - next / 8;
    float s = sine_at(rdram, static_cast<uint32_t>(next << 10) & 0x3C00);
    s = s < 0.0f ? -s : s;
    player::pos_y::store(rdram, r,
                         s * (static_cast<float>(k) * 8.0f + 4.0f) + player::floor_height::load(rdram, r));
    // Copied after pos_y is written, so the model gets this frame's height.
    copy_vector(rdram, ctx, m + 0x20, player::pos_x::at(r));
    store_angles(rdram, ctx, m + 0x1A, 0, player::facing_yaw::load(rdram, r), 0);
    animate(rdram, ctx, r, 0x0E);
    set_gpr(ctx, reg::v0, 0);
}
