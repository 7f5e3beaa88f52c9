// Dispatcher of action group 4 and seven of its step routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

#include <iterator>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

// Runs the actions of group 4, one step routine call per dispatch. func_8025D798 makes the common
// check first, then finds the current action word in the table and calls its routine with the
// player record in a0. A routine keeps its progress in the record's action state and action timer,
// so each call resumes where the previous one stopped, and it hands over by changing the action.
// The routine's v0 becomes the dispatcher's result, and 0 lets the dispatcher go on to its input
// check.
struct Step {
    uint32_t action;
    fn::Id routine;
};

// Step routine of each action word of group 4.
constexpr Step group4_steps[] = {
    {0x00001300, fn::func_80257A0C}, {0x00001302, fn::func_80258420}, {0x00001303, fn::func_802584DC},
    {0x00001307, fn::func_80258420}, {0x00001308, fn::func_80257CE4}, {0x0000130A, fn::func_80257980},
    {0x0000130F, fn::func_80257EAC}, {0x00001319, fn::func_8025D1D4}, {0x0000131A, fn::func_8025D4F0},
    {0x00001320, fn::func_80259264}, {0x00001321, fn::func_80259264}, {0x00001322, fn::func_802593CC},
    {0x00001325, fn::func_80259740}, {0x00001327, fn::func_802598D0}, {0x0000132E, fn::func_80258BA8},
    {0x0000132F, fn::func_80258DAC}, {0x00001331, fn::func_80258F94}, {0x00001333, fn::func_8025A040},
    {0x00001336, fn::func_8025A610}, {0x00001337, fn::func_8025A6FC}, {0x0000133D, fn::func_8025AE0C},
    {0x00001535, fn::func_8025A0BC}, {0x00001904, fn::func_802585C0}, {0x00001909, fn::func_8025BBEC},
    {0x00001918, fn::func_8025D040}, {0x00001923, fn::func_802594D4}, {0x00001924, fn::func_80259608},
    {0x00001926, fn::func_802597AC}, {0x00001928, fn::func_80259C30}, {0x00001929, fn::func_80259CE8},
    {0x0000192A, fn::func_80259D74}, {0x0000192B, fn::func_80259E00}, {0x0000192C, fn::func_80259EF8},
    {0x0000192D, fn::func_80259854}, {0x00001932, fn::func_80259FCC}, {0x00001934, fn::func_8025A494},
    {0x00020338, fn::func_8025A858}, {0x00020339, fn::func_8025A9AC}, {0x0002033A, fn::func_8025AFFC},
    {0x0002033B, fn::func_8025B050}, {0x0002033C, fn::func_8025B0A4}, {0x00021311, fn::func_80258744},
    {0x00021312, fn::func_80258964}, {0x00021313, fn::func_802587EC}, {0x00021314, fn::func_8025883C},
    {0x00021315, fn::func_802588F8}, {0x00021316, fn::func_8025888C}, {0x00021317, fn::func_80258A7C},
    {0x04001301, fn::func_8025B58C}, {0x20001305, fn::func_80257AB0}, {0x20001306, fn::func_80257748},
};
// Guards against an entry lost or added by accident, so the number has to change together with the
// table. The search takes the first match, which means a repeated action word would leave its
// later entry unreachable.
static_assert(std::size(group4_steps) == 51);

// The action that the steps below hand over to when their sequence is finished.
constexpr uint32_t idle_action = 0x0C400201;

using step_word = Field<uint32_t, 0x108>;    // s32 yaw step of the player's object
using step_x = Field<float, 0x10C>;
using step_z = Field<float, 0x110>;
using test_level = Field<int16_t, 0x76>;
using pending_bytes_05 = Field<uint8_t, 0x05>; // of the second linked record
using pending_bytes_06 = Field<uint8_t, 0x06>;






// The player's object follows the player's position and facing yaw.
void place_body(uint8_t* rdram, velkor_context* ctx, uint32_t record) {
    // The position is copied to the object at +0x20, and the angles at +0x1A are set to 0, facing
    // yaw, 0. Steps call this after moving the player, as otherwise the object would stay at the
    // old place.
    const uint32_t body = player::object::load(rdram, record);
    call_fn(rdram, ctx, fn::func_80378800, body + 0x20, player::pos_x::at(record));
    set_gpr(ctx, reg::a0, body + 0x1A);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(player::facing_yaw::load(rdram, record)));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
}

// Moves the player directly, with no wall or floor test, and leaves the height alone.
void add_position(uint8_t* rdram, uint32_t record, float dx, float dz) {
    player::pos_x::store(rdram, record, player::pos_x::load(rdram, record) + dx);
    player::pos_z::store(rdram, record, player::pos_z::load(rdram, record) + dz);
}

// Both ends belong to the range.
bool in_range(int32_t v, int32_t low, int32_t high) { return low <= v && v <= high; }

} // namespace

// Step of action 0x0000130A: stands with or without the held object.
GVDA_FUNC(func_80257980) {
    const uint32_t record = gpr(ctx, reg::a0);
    animate(rdram, ctx, record, player::held_object::load(rdram, record) != 0 ? 63 : 194);
    place_body(rdram, ctx, record);
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x00001308: moves along the object's steps for 11 frames.
GVDA_FUNC(func_80257CE4) {
    const uint32_t record = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80251120, record, 0x045BFF81, 0x10000);
    // The state is read once, so the call that starts the sequence in state 0 also makes the first
    // move below. State 1 only moves, and state 2 waits for the camera.
    const uint16_t state = player::action_state::load(rdram, record);
    if (state == 0) {
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_8028BD34);
        GVDA_CALL(func_802A4704);
        animate(rdram, ctx, record, 194);
        player::action_state::store(rdram, record, 1);
    } else if (state == 2) {
        // The action ends only once this byte of the active camera is 0; until then the player
        // stays in place.
        if (lbu(rdram, lw(rdram, global::active_camera) + 0x30) == 0) {
            GVDA_CALL(func_802A4728);
            change_action(rdram, ctx, record, idle_action);
        }
    }
    if (state == 0 || state == 1) {
        const uint32_t body = player::object::load(rdram, record);
        // The division drops the remainder: a yaw step of 1000 gives 90 per call, 990 after all 11
        // calls. The x and z steps are floats and are divided without that loss.
        const int32_t turn = div32(static_cast<int32_t>(step_word::load(rdram, body)), 11).lo;
        player::facing_yaw::store(rdram, record, static_cast<int16_t>(player::facing_yaw::load(rdram, record) + turn));
        add_position(rdram, record, step_x::load(rdram, body) / 11.0f, step_z::load(rdram, body) / 11.0f);
        const uint16_t timer = player::action_timer::load(rdram, record);
        player::action_timer::store(rdram, record, static_cast<uint16_t>(timer + 1));
        // The test uses the timer before its increment, so 10 marks the eleventh move, counted
        // from a timer of 0. State 2 then stops further movement.
        if (timer == 10) {
            set_gpr(ctx, reg::a0, lw(rdram, player::used_object::load(rdram, record) + 0x144));
            GVDA_CALL(func_802D8D08);
            player::action_state::store(rdram, record, 2);
        }
    }
    place_body(rdram, ctx, record);
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x00021316.
GVDA_FUNC(func_8025888C) {
    const uint32_t record = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80251120, record, 0x2415FF81, 0x10000);
    call_fn(rdram, ctx, fn::func_802586CC, record, 3, 54);
    // v0 still holds the result of func_802586CC here, so no other call may come between the two
    // lines. The sound is requested only for the value 40.
    if (gpr(ctx, reg::v0) == 40) {
        call_fn(rdram, ctx, fn::func_80251574, record, 0x04188081);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x00001331: walks around the object of the current interaction.
GVDA_FUNC(func_80258F94) {
    const uint32_t record = gpr(ctx, reg::a0);
    // The old timer value picks out the first call, while the increased one selects the phase: 1
    // to 14 stand, 15 to 34 walk to the target point, 35 to 48 walk straight on.
    const uint16_t before = player::action_timer::load(rdram, record);
    const uint16_t timer = static_cast<uint16_t>(before + 1);
    player::action_timer::store(rdram, record, timer);
    // Argument bit 0x2 selects the other side of the object, for the target point as well as for
    // the final direction.
    const bool turned = (player::action_argument::load(rdram, record) & 0x2) != 0;
    const uint32_t other = player::used_object::load(rdram, record);
    const uint32_t body = player::object::load(rdram, record);
    if (before == 0) {
        object::interaction::store(rdram, player::interact_object::load(rdram, record), 0x10000);
        // The target lies 150 units from the object, 5461 (30 degrees) off its heading, or 27307
        // (150 degrees) when turned. With heading 0 that is about x + 75, z + 130, and for the
        // turned case x + 75, z - 130.
        uint16_t y = static_cast<uint16_t>(object::heading_s16::load(rdram, other) + 5461);
        if (turned) {
            y = static_cast<uint16_t>(y + 21846);
        }
        const float dx = object::pos_x::load(rdram, other) + sine(rdram, y) * 150.0f - player::pos_x::load(rdram, record);
        const float dz = object::pos_z::load(rdram, other) + cosine(rdram, y) * 150.0f - player::pos_z::load(rdram, record);
        // One twentieth of the way is stored on the player's object, matching the 20 calls with
        // timer 15 to 34 that add it. Changing either number alone would make the player miss the
        // target point.
        step_x::store(rdram, body, dx / 20.0f);
        step_z::store(rdram, body, dz / 20.0f);
        set_f32(ctx, 12, dz);
        set_f32(ctx, 14, dx);
        GVDA_CALL(func_8037A9A8);
        // The player turns towards the target point at once, before the walk begins.
        player::facing_yaw::store(rdram, record, static_cast<int16_t>(gpr(ctx, reg::v0)));
    }
    if (timer >= 35) {
        uint16_t yaw = static_cast<uint16_t>(object::heading_s16::load(rdram, other));
        if (turned) {
            yaw = static_cast<uint16_t>(yaw + 0x8000);
        }
        player::facing_yaw::store(rdram, record, static_cast<int16_t>(yaw));
        // Fourteen moves of 12 units, for timer 35 to 48, carry the player 168 units along the
        // object's heading or, when turned, against it.
        add_position(rdram, record, sine(rdram, yaw) * 12.0f, cosine(rdram, yaw) * 12.0f);
    } else if (timer >= 15) {
        add_position(rdram, record, step_x::load(rdram, body), step_z::load(rdram, body));
    } else {
        animate(rdram, ctx, record, 194);
    }
    if (timer >= 15) {
        call_fn(rdram, ctx, fn::func_80250B04, record, 72, 0x28000);
    }
    call_fn(rdram, ctx, fn::func_802559B0, record);
    // The last move has already been made when the action changes. The test is for equality, so
    // the timer must pass through 48 itself.
    if (player::action_timer::load(rdram, record) == 48) {
        change_action(rdram, ctx, record, idle_action);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x00001924: falls until landing or below the test level.
GVDA_FUNC(func_80259608) {
    const uint32_t record = gpr(ctx, reg::a0);
    // A test level of 200 puts the limit at y = 100. This exit does not set v0 to 0, so the
    // dispatcher receives whatever func_80253488 leaves there.
    if (player::pos_y::load(rdram, record) < static_cast<float>(test_level::load(rdram, record) - 100)) {
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_8024983C);
        call_fn(rdram, ctx, fn::func_80253488, record);
        return;
    }
    call_fn(rdram, ctx, fn::func_80251708, record, f32_to_bits(player::forward_speed::load(rdram, record)));
    call_fn(rdram, ctx, fn::func_80256B24, record, 0);
    // After a landing the routine carries on, so the animation choice below still runs in the same
    // call.
    if (gpr(ctx, reg::v0) == 1) {
        call_fn(rdram, ctx, fn::func_802514AC, record, 0x04088081);
        change_action(rdram, ctx, record, 0x00001325);
    }
    // State 0 lasts while the player is more than 300 above the floor. Once it is 1 it is not
    // reset here: a player at 290 switches to animation 86 and keeps it even if the floor then
    // drops away to 500 below.
    if (player::action_state::load(rdram, record) == 0 &&
        player::pos_y::load(rdram, record) - player::floor_height::load(rdram, record) > 300.0f) {
        // The sound is queued whenever the animation reports frame 0.
        if (animate(rdram, ctx, record, 111) == 0) {
            queue_at_player(rdram, ctx, record, 0x04378081);
        }
    } else {
        player::action_state::store(rdram, record, 1);
        animate(rdram, ctx, record, 86);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x00001327: the four stages of a scene with the object.
GVDA_FUNC(func_802598D0) {
    const uint32_t record = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80255A34, record);
    call_fn(rdram, ctx, fn::func_80251510, record, 0x04088081);
    const uint8_t course = lbu(rdram, global::result_course);
    const bool special_course = course == 16 || course == 17;
    switch (player::action_state::load(rdram, record)) {
    case 0:
        animate(rdram, ctx, record, player::action_argument::load(rdram, record) != 0 ? 78 : 87);
        call_fn(rdram, ctx, fn::func_8025097C, record);
        // State 0 repeats until func_8025097C returns non-zero; only then are the one-time calls
        // made and the next state chosen.
        if (gpr(ctx, reg::v0) != 0) {
            if (!special_course) {
                GVDA_CALL(func_802A4704);
            }
            set_gpr(ctx, reg::a0, 2);
            GVDA_CALL(func_802DA810);
            sh(rdram, global::halves_8033bad0, 0);
            // Course 16 or 17 comes last in this choice and so overrides the flag: state 1 there,
            // otherwise state 3 with state flag 0x10 set and state 2 without it.
            uint16_t next = 3;
            if ((player::state_flags::load(rdram, record) & 0x10) == 0) {
                next = 2;
            }
            if (special_course) {
                next = 1;
            }
            player::action_state::store(rdram, record, next);
        }
        break;
    case 1: {
        // The frame is made signed so that -1 can be matched. Cases fall through on purpose: -1
        // makes the extra call and queues all three sounds, 67 queues the three, 83 the last two
        // and 111 only the last.
        const int32_t frame = static_cast<int32_t>(animate(rdram, ctx, record, 49));
        switch (frame) {
        case -1:
            call_fn(rdram, ctx, fn::func_80257450, record, 200, 0x13001BD4, static_cast<uint32_t>(-32768));
            [[fallthrough]];
        case 67:
            queue_at_player(rdram, ctx, record, 0x04368081);
            [[fallthrough]];
        case 83:
            queue_at_player(rdram, ctx, record, 0x043F8081);
            [[fallthrough]];
        case 111:
            queue_at_player(rdram, ctx, record, 0x045C8081);
            break;
        default:
            break;
        }
        call_fn(rdram, ctx, fn::func_8025733C, record);
        break;
    }
    case 2: {
        const int32_t frame = static_cast<int32_t>(animate(rdram, ctx, record, 94));
        const uint32_t linked = player::body_state::load(rdram, record);
        // The ranges overlap and write different bytes: at frame 120 the byte at +0x06 becomes 1
        // and the one at +0x05 becomes 2, while at frame 140 only the latter is written.
        if (in_range(frame, 18, 54) || in_range(frame, 112, 133)) {
            pending_bytes_06::store(rdram, linked, 1);
        }
        if (in_range(frame, 109, 153)) {
            pending_bytes_05::store(rdram, linked, 2);
        }
        call_fn(rdram, ctx, fn::func_8025733C, record);
        break;
    }
    case 3: {
        const int32_t frame = static_cast<int32_t>(animate(rdram, ctx, record, 55));
        if (frame == 12) {
            call_fn(rdram, ctx, fn::func_802574E8, record);
        } else if (frame == 37 || frame == 53) {
            queue_at_player(rdram, ctx, record, 0x04408081);
        } else if (frame == 82) {
            call_fn(rdram, ctx, fn::func_80257548, record);
        }
        call_fn(rdram, ctx, fn::func_8025733C, record);
        break;
    }
    default:
        break;
    }
    const uint32_t body = player::object::load(rdram, record);
    // Half a turn is added to the object's angle in every state, while the player's facing yaw
    // stays as it was. The sum wraps in 16 bits, so 0x2000 becomes 0xA000, and adding it twice
    // would cancel out.
    object::node_angle_y::store(rdram, body, static_cast<int16_t>(object::node_angle_y::load(rdram, body) + 0x8000));
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x00001333: stands up, then idles.
GVDA_FUNC(func_8025A040) {
    const uint32_t record = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80251510, record, 0x04088081);
    animate(rdram, ctx, record, 87);
    call_fn(rdram, ctx, fn::func_802559B0, record);
    call_fn(rdram, ctx, fn::func_80250940, record);
    // Until func_80250940 returns non-zero the action stays, and the same animation is selected
    // again on the next call.
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_8024983C);
        change_action(rdram, ctx, record, idle_action);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Dispatcher of action group 4; v0 = 1 after the common check changed the action, else
// the step routine's result (0 for a word without a step routine).
GVDA_FUNC(func_8025D798) {
    const uint32_t record = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_8025D70C, record);
    // When the common check has changed the action, no step routine runs in this call.
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // Read after the check and kept in a local, so a step that changes the action does not cause
    // the new action's routine to run in the same dispatch.
    const uint32_t action = player::action::load(rdram, record);
    uint32_t result = 0;
    for (const Step& step : group4_steps) {
        if (step.action == action) {
            call_fn(rdram, ctx, step.routine, record);
            result = gpr(ctx, reg::v0);
            break;
        }
    }
    // The input is read after the step. Frame flag 0x80 is added only for a result of 0, which
    // includes action words missing from the table; a non-zero result leaves the frame flags
    // alone.
    if (result == 0 && (player::input::load(rdram, record) & 0x200) != 0) {
        player::frame_flags::store(rdram, record, player::frame_flags::load(rdram, record) | 0x80);
    }
    set_gpr(ctx, reg::v0, result);
}
