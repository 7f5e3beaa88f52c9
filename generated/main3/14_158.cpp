// Turning approacher, rising platform, drifting object and manual rotation.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

#include <optional>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Steps objects through small state machines whose state and timer live in the object, with
// thresholds read from game memory. func_802C5414 aims by overwriting the object's home with a
// target point, then turns by the angle its later calls return. func_802C5688 climbs in fixed
// steps until it passes a limit, and func_802C5A38 waits for a request word before it moves.
// func_802C5DC0 has no state of its own: a mode in a shared record decides on each call how the
// angles are set.
constexpr uint32_t compared_counter = global::data_8033b264; // s16
constexpr uint32_t watched_value = global::watched_value; // s16
constexpr uint32_t approach_target_z = 0x80337D8C;
constexpr uint32_t approach_fade_z = 0x80337D90;
constexpr uint32_t platform_top_2 = 0x80337D94;
// The address known as height_adjustment is read here as a record of halfwords: mode at 0, angles
// at 2, 4 and 6, speeds at 8, 0xA and 0xC.
constexpr uint32_t manual_rotation = global::height_adjustment;

using scale_f8 = Field<float, 0xF8>;
using request = Field<int32_t, 0x88>;
using rotation_mode = Field<int16_t, 0x00>;

void set_action(uint8_t* rdram, int32_t value) { object::state::store(rdram, current(rdram), value); }
int32_t action(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

} // namespace

// Waits hidden, shows itself, then turns toward a point, speeding up and fading.
GVDA_FUNC(func_802C5414) {
    // Set before the switch because state 1 takes its scale from this field.
    scale_f8::store(rdram, current(rdram), 2.0f);
    switch (action(rdram)) {
    case 0:
        GVDA_CALL(func_8029F6BC);
        if (lh(rdram, compared_counter) < 12) {
            remove_object(rdram, ctx, current(rdram));
        }
        if (lh(rdram, watched_value) == 1) {
            set_action(rdram, 1);
        }
        break;
    case 1:
        GVDA_CALL(func_8029F694);
        object::opacity::store(rdram, current(rdram), 180);
        // The scale is applied only at timer 0, while the opacity of 180 is rewritten on every
        // call in this state.
        if (timer(rdram) == 0) {
            set_scale(rdram, ctx, scale_f8::load(rdram, current(rdram)));
        }
        if (object::reference_distance::load(rdram, current(rdram)) < 1000.0f) {
            set_action(rdram, 2);
            object_sound(rdram, ctx, 0x50480081);
        }
        object::forward_speed::store(rdram, current(rdram), 0.0f);
        break;
    default: {
        set_f32(ctx, 12, 32.0f);
        set_f32(ctx, 14, 1.0f);
        GVDA_CALL(func_8029E398);
        const uint32_t obj = current(rdram);
        // Home is replaced by the target point on each call, so the original home position is lost
        // once this state has run.
        object::home_x::store(rdram, obj, -1000.0f);
        object::home_z::store(rdram, obj, lwc1(rdram, approach_target_z));
        if (lwc1(rdram, approach_fade_z) > object::pos_z::load(rdram, obj)) {
            // Fading starts once z drops below the limit and takes 20 per call, so 180 reaches 0
            // in nine calls. The clamp keeps a remainder such as 10 from going negative.
            int32_t opacity = object::opacity::load(rdram, obj) - 20;
            if (opacity < 1) {
                opacity = 0;
            }
            object::opacity::store(rdram, obj, opacity);
        }
        // Bit 0x08 returns to state 1, which restores opacity 180 and stops the object on the next
        // call.
        if ((object::active::load(rdram, obj) & 0x08) != 0) {
            set_action(rdram, 1);
        }
        break;
    }
    }
    // From here on the steps run in every state, so a waiting object is turned too. The angle
    // returned in v0 goes straight on as the first argument of the turn.
    object::vel_y::store(rdram, current(rdram), 0.0f);
    GVDA_CALL(func_802A2748);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::v0));
    set_gpr(ctx, reg::a1, 1448);
    GVDA_CALL(func_8029E5EC);
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(func_802C3884);
    GVDA_CALL(func_802A2644);
}

// Platform rising from 620 below home to the height of its parameter, then settling.
GVDA_FUNC(func_802C5688) {
    std::optional<float> top; // other parameters: no limit, it keeps rising
    switch (object::parameter::load(rdram, current(rdram))) {
    // The limits are absolute heights, while the start is measured from home.
    case 0: top = -206.0f; break;
    case 1: top = 0.0f; break;
    case 2: top = lwc1(rdram, platform_top_2); break;
    default: break;
    }
    switch (action(rdram)) {
    case 0:
        object::pos_y::store(rdram, current(rdram), object::home_y::load(rdram, current(rdram)) - 620.0f);
        set_action(rdram, 1);
        // Falling through makes the first climb step at once, so the first call leaves the
        // platform 612 below home.
        [[fallthrough]];
    case 1:
        add_f32(rdram, object::pos_y::at(current(rdram)), 8.0f);
        object_sound_2(rdram, ctx, 0x40080001);
        // Passing the limit snaps to it. For parameter 1 with home at 0, 77 steps reach -4 and the
        // 78th reaches 4, which is set back to 0. Landing exactly on the limit takes one more
        // call.
        if (top && object::pos_y::load(rdram, current(rdram)) > *top) {
            object::pos_y::store(rdram, current(rdram), *top);
            set_action(rdram, 2);
        }
        break;
    case 2:
        if (timer(rdram) == 0) {
            object_sound(rdram, ctx, 0x303D0081);
        }
        // The timer is handed over as the argument, and state 3 waits until the call answers
        // exactly 1.
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(timer(rdram)));
        GVDA_CALL(func_802A3DD4);
        if (gpr(ctx, reg::v0) == 1) {
            set_action(rdram, 3);
        }
        break;
    case 3:
        if (timer(rdram) == 0 && object::parameter::load(rdram, current(rdram)) == 1) {
            GVDA_CALL(func_803220F0);
        }
        break;
    default:
        break;
    }
}

// Drifts sideways once requested; gone after 101 frames.
GVDA_FUNC(func_802C5A38) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, player_object(rdram));
    GVDA_CALL(func_8029E2F8);
    // The distance to the player is refreshed in every state, before the switch.
    object::reference_distance::store(rdram, current(rdram), get_f32(ctx, 0));
    object::rotation_y::store(rdram, current(rdram), 0);
    switch (action(rdram)) {
    case 0:
        if (request::load(rdram, current(rdram)) != 0) {
            set_action(rdram, 1);
        }
        break;
    case 1:
        add_f32(rdram, object::pos_x::at(current(rdram)), 5.0f);
        object_sound_2(rdram, ctx, 0x410D0001);
        // Checked after the move: a timer of 101 still keeps the object, 102 removes it.
        if (timer(rdram) > 101) {
            remove_object(rdram, ctx, current(rdram));
        }
        break;
    default:
        break;
    }
}

// Angles and angular speeds from the manual rotation record.
GVDA_FUNC(func_802C5DC0) {
    const int32_t mode = rotation_mode::load(rdram, manual_rotation);
    if (mode == 1) {
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_8029E96C);
        object::angular_speed_x::store(rdram, current(rdram), 0);
        object::angular_speed_y::store(rdram, current(rdram), 0);
        object::angular_speed_z::store(rdram, current(rdram), 0);
    }
    const uint32_t obj = current(rdram);
    if (mode == 2) {
        // Angles in the record count sixteenths of a turn: 4 becomes 0x4000, a quarter of 65536.
        object::rotation_x::store(rdram, obj, lh(rdram, manual_rotation + 2) * 4096);
        object::rotation_y::store(rdram, obj, lh(rdram, manual_rotation + 4) * 4096);
        object::rotation_z::store(rdram, obj, lh(rdram, manual_rotation + 6) * 4096);
    }
    object::angular_speed_x::store(rdram, obj, lh(rdram, manual_rotation + 8));
    object::angular_speed_y::store(rdram, obj, lh(rdram, manual_rotation + 0xA));
    object::angular_speed_z::store(rdram, obj, lh(rdram, manual_rotation + 0xC));
    // Adds the speeds just loaded, so a change in the record affects the angle in the same call.
    // The other modes store the speeds without adding them here.
    if (mode == 3) {
        object::rotation_x::store(rdram, obj, object::rotation_x::load(rdram, obj) + object::angular_speed_x::load(rdram, obj));
        object::rotation_y::store(rdram, obj, object::rotation_y::load(rdram, obj) + object::angular_speed_y::load(rdram, obj));
        object::rotation_z::store(rdram, obj, object::rotation_z::load(rdram, obj) + object::angular_speed_z::load(rdram, obj));
    }
}
