// State handlers of a sixteen-state behaviour with a parent.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

// Runs one of two paired objects that take turns under a common parent Q. Each slides in from its
// side and rests in state 1, where Q's turn field sends the named side to attack through states 6
// and 7 or 8 and 9, and the other to step through 2, 3 and 4. State 5 brings an attacker home and
// gives the turn back, which lets Q go on. Hits taken in state 3 lead through 12, 13 and 14 to
// home, or to the end in 15. Q's mode counts the sides in play, and several handlers act
// differently when it is not 2.
constexpr uint32_t step_table = 0x80332CB4;     // s8 by the countdown O+0xFC
constexpr uint32_t recoil_factor = 0x80338C90;  // f32 of the game image
constexpr uint32_t reach_limit = 0x80338C94;
constexpr uint32_t slow_step = 0x80338C98;
constexpr uint32_t slow_factor = 0x80338C9C;
constexpr uint32_t data_rest = 0x07028274;      // segmented addresses of the data by state
constexpr uint32_t data_step = 0x070282F8;
constexpr uint32_t data_wait_right = 0x07028370;
constexpr uint32_t data_wait_left = 0x070284B0;
constexpr uint32_t hit_sound = 0x935A0081;
constexpr uint32_t land_sound = 0x50684081;
constexpr uint32_t step_sound = 0x524B0081;
constexpr uint32_t break_sound = 0x925B0081;

// Fields of O.
constexpr uint32_t step = 0xF0;
constexpr uint32_t wait_frames = 0xF4;
constexpr uint32_t contact = 0xF8;
constexpr uint32_t step_count = 0xFC;
constexpr uint32_t step_timer = 0x100;
// Fields of the parent Q.
constexpr uint32_t q_mode = 0xF8;
// Holds the side whose turn it is, 1 or -1, and 0 when no turn runs. Q's own state 3 waits while
// it is nonzero.
constexpr uint32_t q_turn = 0x100;
constexpr uint32_t q_phase = 0x104;
constexpr uint32_t q_swing = 0x110; // f32
// Holds the side that is out stepping, or 0. While it is nonzero, no side leaves rest for a new
// turn and Q does not start one.
constexpr uint32_t q_marked = 0x1AC;

uint32_t q(uint8_t* rdram) { return object::parent::load(rdram, cur(rdram)); }
int32_t q_field(uint8_t* rdram, uint32_t f) { return lw_s(rdram, q(rdram) + f); }
void set_q_field(uint8_t* rdram, uint32_t f, int32_t v) { sw(rdram, q(rdram) + f, static_cast<uint32_t>(v)); }
// Is 1 or -1, which lets it serve both as a factor for mirrored positions and as the value
// compared with Q's turn.
int32_t side(uint8_t* rdram) { return object::parameter::load(rdram, cur(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }
uint32_t to_p(uint8_t* rdram) { return static_cast<uint32_t>(object::reference_angle::load(rdram, cur(rdram))); }
bool on_ground(uint8_t* rdram) { return (object::move_status::load(rdram, cur(rdram)) & 0x3) != 0; }

void select_data(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    object::collision_data::store(rdram, cur(rdram), CALL_ARGS(func_80277F50, segmented));
}

// The address takes the first argument register, so the floats follow as raw bits in integer
// registers. In approach_speed, where floats come first, they go in f12 and f14.
bool approach(uint8_t* rdram, velkor_context* ctx, uint32_t f, float target, float s) {
    return CALL_ARGS(func_802FA544, cur(rdram) + f, f32_to_bits(target), f32_to_bits(s)) != 0;
}

void approach_speed(uint8_t* rdram, velkor_context* ctx, float target, float s) {
    set_f32(ctx, 12, target);
    set_f32(ctx, 14, s);
    GVDA_CALL(func_802FA5D0);
}

// Compares z, not height: true while P's z is less than 400 beyond O's home z. A lead of 399 gives
// true, 400 gives false.
bool p_high(uint8_t* rdram, velkor_context* ctx) { return CALL_ARGS(func_8030E384, 400) != 0; }

} // namespace

// v0 = 1 when a contact from in front costs a hit and turns O round into state 12 or 15.
GVDA_FUNC(func_8030EB3C) {
    // Without a contact the angle is not computed. With 0x10000 as a full turn, 0x2FFF is about 67
    // degrees, and a larger result leaves O unharmed.
    if (field(rdram, contact) == 0 ||
        static_cast<int32_t>(CALL_ARGS(func_802A11A8, to_p(rdram),
                                       static_cast<uint32_t>(object::rotation_y::load(rdram, cur(rdram))))) > 0x2FFF) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    play(rdram, ctx, hit_sound);
    object::interaction_value_1::store(rdram, cur(rdram), object::interaction_value_1::load(rdram, cur(rdram)) - 1);
    // The value is tested after the decrement, so going from 3 to 2 gives state 12, while going
    // from 2 to 1 is already the last hit.
    if (object::interaction_value_1::load(rdram, cur(rdram)) > 1) {
        set_state(rdram, 12);
        object::vel_y::store(rdram, cur(rdram), 30.0f);
    } else {
        // Lowering the mode tells the remaining side that it is alone, which changes its path in
        // states 2, 3, 4 and 14.
        set_q_field(rdram, q_mode, q_field(rdram, q_mode) - 1);
        set_state(rdram, 15);
        object::vel_y::store(rdram, cur(rdram), 50.0f);
    }
    object::forward_speed::store(rdram, cur(rdram), object::forward_speed::load(rdram, cur(rdram)) * lwc1(rdram, recoil_factor));
    object::heading::store(rdram, cur(rdram), object::rotation_y::load(rdram, cur(rdram)) + 0x8000);
    // Old ground bits could make states 12 and 15 stop the recoil at once, as both zero the speed
    // when on_ground is true.
    object::move_status::store(rdram, cur(rdram), 0);
    object::gravity::store(rdram, cur(rdram), -4.0f);
    set_field(rdram, step, 3);
    set_gpr(ctx, reg::v0, 1);
}

// Landing: sound, effect at O and its particles.
GVDA_FUNC(func_8030ECA8) {
    play(rdram, ctx, land_sound);
    const uint32_t o = cur(rdram);
    set_args(ctx, {1, f32_to_bits(object::pos_x::load(rdram, o)), f32_to_bits(object::pos_y::load(rdram, o)),
                   f32_to_bits(object::pos_z::load(rdram, o))});
    GVDA_CALL(func_8027F9F0);
    GVDA_CALL(func_802AE334);
}

// State 0: waits on its side, or slides home in an arc while the parent acts; state 1 at the animation's end.
GVDA_FUNC(func_8030ECF8) {
    bool active = false;
    if (q_field(rdram, 0x14C) != 0) {
        set_field(rdram, wait_frames, field(rdram, wait_frames) + 1);
        // Side 1 needs more than -3 and starts on the first counted frame. Side -1 needs more than
        // 3 and starts on the fourth, three frames later.
        active = field(rdram, wait_frames) > -3 * side(rdram);
    }
    if (!active) {
        select_data(rdram, ctx, side(rdram) < 0 ? data_wait_left : data_wait_right);
        GVDA_CALL(func_8029FE6C);
        object::pos_x::store(rdram, cur(rdram), object::home_x::load(rdram, cur(rdram)) + static_cast<float>(side(rdram)) * 724.0f);
        return;
    }
    if (CALL_V0(func_8029FF04) != 0) {
        // Each side adds one on arrival. Q's state 1 holds its timer at 0 until the mode is 2.
        set_q_field(rdram, q_mode, q_field(rdram, q_mode) + 1);
        set_state(rdram, 1);
        select_data(rdram, ctx, data_rest);
        return;
    }
    approach(rdram, ctx, object::pos_x::offset, object::home_x::load(rdram, cur(rdram)), 15.0f);
    const float d = std::fabs(object::pos_x::load(rdram, cur(rdram)) - object::home_x::load(rdram, cur(rdram)));
    // Maps the remaining distance to half a turn, so the arc starts and ends at home height. At
    // 362 the angle is 16384, a quarter turn, and the lift is at its peak: 600 for side 1 and 200
    // for side -1.
    const auto a = static_cast<uint16_t>(trunc_w(d / 724.0f * 32768.0f));
    const float arc = static_cast<float>(200 * side(rdram) + 400);
    object::pos_y::store(rdram, cur(rdram), object::home_y::load(rdram, cur(rdram)) + sine(rdram, a) * arc);
    CALL_ARGS(func_802FA748, static_cast<uint32_t>(object::heading::load(rdram, cur(rdram))), 400);
}

// State 1: follows the parent's swing; by the parent's phase takes state 10, 2, 6 or 8.
GVDA_FUNC(func_8030EF08) {
    CALL_ARGS(func_8029F4B4, 2);
    if (q_field(rdram, 0x14C) != 3) {
        // Until then only the height changes, and both sides move together because they read the
        // same swing value.
        object::pos_y::store(rdram, cur(rdram), object::home_y::load(rdram, cur(rdram)) + lwc1(rdram, q(rdram) + q_swing));
        return;
    }
    if (q_field(rdram, q_phase) != 0) {
        if (q_field(rdram, q_phase) != 1) {
            set_state(rdram, 10);
            object::gravity::store(rdram, cur(rdram), 0.0f);
        }
        return;
    }
    if (q_field(rdram, q_marked) != 0 || q_field(rdram, q_turn) == 0) {
        return;
    }
    // One turn moves both sides: the side not named goes to step while the named one attacks.
    if (side(rdram) != q_field(rdram, q_turn)) {
        set_state(rdram, 2);
    } else if (p_high(rdram, ctx) || (CALL_V0(func_80383BB0) & 1) != 0) {
        set_state(rdram, 6);
        object::heading::store(rdram, cur(rdram), object::reference_angle::load(rdram, cur(rdram)));
        object::gravity::store(rdram, cur(rdram), 0.0f);
    } else {
        set_state(rdram, 8);
        // Turns the run 2048 units, about 11 degrees, off the straight line to P, with the sign
        // chosen by whether P is at a greater x than Q.
        const int32_t aside = object::pos_x::load(rdram, q(rdram)) < object::pos_x::load(rdram, other(rdram)) ? -2048 : 2048;
        object::heading::store(rdram, cur(rdram), object::reference_angle::load(rdram, cur(rdram)) + aside);
        object::gravity::store(rdram, cur(rdram), -4.0f);
    }
}

// State 2: marks the parent, plays animation 4, then steps (state 3) toward P within a limit.
GVDA_FUNC(func_8030F118) {
    // The mark is set here and not on leaving state 1, where it could stop the other side from
    // taking its part in the same turn.
    set_q_field(rdram, q_marked, side(rdram));
    if (CALL_ARGS(func_802FA360, 4) == 0) {
        return;
    }
    set_state(rdram, 3);
    set_field(rdram, step_count, 2);
    set_field(rdram, step_timer, 60);
    select_data(rdram, ctx, data_step);
    // With both sides in play this one steps on the spot, facing ahead. Alone, it also advances
    // toward P.
    if (q_field(rdram, q_mode) == 2) {
        object::heading::store(rdram, cur(rdram), 0);
        return;
    }
    StackFrame frame(ctx, 32);
    const uint32_t yaw_at = frame.slot(0x1E); // the yaw as a halfword, clamped in place
    // Storing the low 16 bits and reading them back signed puts the yaw in the range -0x8000 to
    // 0x7FFF. An angle of 0xC000 counts as -0x4000 and is held at -0x3000.
    sh(rdram, yaw_at, static_cast<uint16_t>(object::reference_angle::load(rdram, cur(rdram))));
    CALL_ARGS(func_802FA25C, yaw_at, static_cast<uint32_t>(-0x3000), 0x3000);
    object::heading::store(rdram, cur(rdram), lh(rdram, yaw_at));
    object::forward_speed::store(rdram, cur(rdram), 50.0f);
}

// State 3: timed steps while the parent's turn is this side's; state 4 after.
GVDA_FUNC(func_8030F21C) {
    CALL_ARGS(func_8029F4B4, 5);
    CALL_ARGS(func_802FA428, 0, 0, step_sound);
    // A hit has already chosen state 12 or 15, so the rest must be skipped or it could overwrite
    // that state and the step.
    if (CALL_V0(func_8030EB3C) != 0) {
        return;
    }
    if (q_field(rdram, q_turn) != 0) {
        const int32_t t = field(rdram, step_timer);
        set_field(rdram, step_timer, t - 1);
        if (t != 0) {
            // The countdown is lowered before it is used as an index. After a reset to 5 it reads
            // entries 4, 3, 2, 1 and 0, then stays on entry 0 until the timer runs out.
            if (field(rdram, step_count) != 0) {
                set_field(rdram, step_count, field(rdram, step_count) - 1);
            }
            set_field(rdram, step, lb(rdram, step_table + static_cast<uint32_t>(field(rdram, step_count))));
        } else {
            set_field(rdram, step_count, 5);
            set_field(rdram, step_timer, static_cast<int32_t>(CALL_ARGS(func_802FA964, 20, 50)));
        }
        if (q_field(rdram, q_mode) != 2) {
            CALL_ARGS(func_802FA748, static_cast<uint32_t>(object::heading::load(rdram, cur(rdram))), 2048);
            if (object::state_timer::load(rdram, cur(rdram)) > 10 &&
                (object::pos_z::load(rdram, cur(rdram)) > object::pos_z::load(rdram, other(rdram)) ||
                 (object::move_status::load(rdram, cur(rdram)) & 0x400) != 0)) {
                // A lone side ends its own turn once it is past P's z or has the 0x400 bit, since
                // no attacking partner will clear it.
                set_q_field(rdram, q_turn, 0);
                object::forward_speed::store(rdram, cur(rdram), 0.0f);
            }
        }
    }
    // Reads the turn again, so a turn ended just above is acted on in the same frame. The step
    // first climbs by one a frame to 3, then waits for the call to report the end.
    if (q_field(rdram, q_turn) == 0) {
        if (field(rdram, step) > 2) {
            if (CALL_V0(func_8029FF04) != 0) {
                set_state(rdram, 4);
            }
        } else {
            set_field(rdram, step, field(rdram, step) + 1);
        }
    }
}

// State 4: at frame 1 of animation 7, back to rest (1) or home (5).
GVDA_FUNC(func_8030F440) {
    if (CALL_ARGS(func_802FA39C, 7, 1) == 0) {
        return;
    }
    select_data(rdram, ctx, data_rest);
    if (q_field(rdram, q_mode) == 2) {
        // With two sides, it stays here until the attacker has come home and cleared the turn.
        if (q_field(rdram, q_turn) == 0) {
            set_state(rdram, 1);
            set_q_field(rdram, q_marked, 0);
        }
    } else {
        set_state(rdram, 5);
        // Takes the turn for the way home, which keeps Q waiting and gives state 5 a value to
        // subtract.
        set_q_field(rdram, q_turn, side(rdram));
    }
}

// State 5: returns home, 40 a frame across and 20 up or down; state 1 when there and facing ahead.
GVDA_FUNC(func_8030F6BC) {
    GVDA_CALL(func_802A1634);
    float d = get_f32(ctx, 0);
    const uint32_t a = CALL_V0(func_802A2748);
    // Places O on the line to home at a distance 40 shorter than before. From 100 it goes to 60,
    // 20 and then 0, never past home.
    d = d - 40.0f;
    if (d < 0.0f) {
        d = 0.0f;
    }
    object::pos_x::store(rdram, cur(rdram), object::home_x::load(rdram, cur(rdram)) - d * sine(rdram, a));
    object::pos_z::store(rdram, cur(rdram), object::home_z::load(rdram, cur(rdram)) - d * cosine(rdram, a));
    CALL_ARGS(func_802FA748, 0, 400);
    // The height call must come first in the test. Behind the distance check it would be skipped,
    // and O would not change height until it was home.
    if (approach(rdram, ctx, object::pos_y::offset, object::home_y::load(rdram, cur(rdram)), 20.0f) && d == 0.0f &&
        object::rotation_y::load(rdram, cur(rdram)) == 0) {
        set_state(rdram, 1);
        // The turn equals this side when it comes home from an attack, so the result is 0. The
        // mark is cleared only if it is this side's own, as the partner may still be stepping.
        set_q_field(rdram, q_turn, q_field(rdram, q_turn) - side(rdram));
        if (side(rdram) == q_field(rdram, q_marked)) {
            set_q_field(rdram, q_marked, 0);
        }
    }
}

// State 6: chases P at home height + 300 until a limit is reached; then state 7.
GVDA_FUNC(func_8030F840) {
    const bool stop = p_high(rdram, ctx) ||
                      object::pos_z::load(rdram, cur(rdram)) - object::pos_z::load(rdram, other(rdram)) > 0.0f ||
                      lwc1(rdram, reach_limit) < object::pos_z::load(rdram, cur(rdram)) - object::pos_z::load(rdram, q(rdram)) ||
                      std::fabs(object::pos_x::load(rdram, cur(rdram)) - object::pos_x::load(rdram, q(rdram))) > 900.0f ||
                      (object::move_status::load(rdram, cur(rdram)) & 0x200) != 0;
    if (stop) {
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        // Height is adjusted whether or not the chase has stopped, so O may already be at home
        // height + 300 when the limit is met.
        if (approach(rdram, ctx, object::pos_y::offset, object::home_y::load(rdram, cur(rdram)) + 300.0f, 20.0f)) {
            set_state(rdram, 7);
        }
        return;
    }
    approach_speed(rdram, ctx, 50.0f, 5.0f);
    approach(rdram, ctx, object::pos_y::offset, object::home_y::load(rdram, cur(rdram)) + 300.0f, 20.0f);
    CALL_ARGS(func_8029E5EC, to_p(rdram), 4000);
}

// State 7: after 20 frames falls, lands, then turns away (9) or goes home (5).
GVDA_FUNC(func_8030F9C0) {
    if (object::state_timer::load(rdram, cur(rdram)) <= 20) {
        return;
    }
    if (!on_ground(rdram)) {
        object::gravity::store(rdram, cur(rdram), -20.0f);
    } else if (object::gravity::load(rdram, cur(rdram)) < -4.0f) {
        // A value below -4 on the ground means the fall has just ended, so the effect runs once.
        // Setting -4 sends the next frame to the choice below.
        GVDA_CALL(func_8030ECA8);
        object::gravity::store(rdram, cur(rdram), -4.0f);
    } else {
        const uint32_t s = CALL_ARGS(func_802A11A8, static_cast<uint32_t>(object::rotation_y::load(rdram, cur(rdram))), to_p(rdram));
        // Passes angles above 8192 and below 0x6000, 45 to 135 degrees, so P must be close and off
        // to one side.
        if (object::reference_distance::load(rdram, cur(rdram)) < 300.0f && static_cast<int32_t>(s) > 8192 &&
            static_cast<uint16_t>(s) < 0x6000) {
            set_state(rdram, 9);
            // The 16-bit cast wraps the difference so that its sign gives the side. With rotation
            // 0 and P at angle 0x4000 it is -0x4000, and the heading becomes 0x4000.
            const auto facing = static_cast<int16_t>(object::rotation_y::load(rdram, cur(rdram)) -
                                                     object::reference_angle::load(rdram, cur(rdram)));
            object::heading::store(rdram, cur(rdram), facing < 0 ? 0x4000 : -0x4000);
        } else {
            set_state(rdram, 5);
        }
    }
}

// State 8: runs at 50 until past P's z or at a wall; then state 9.
GVDA_FUNC(func_8030FB3C) {
    if (object::state_timer::load(rdram, cur(rdram)) > 5 &&
        (object::pos_z::load(rdram, cur(rdram)) - object::pos_z::load(rdram, other(rdram)) > 0.0f ||
         (object::move_status::load(rdram, cur(rdram)) & 0x400) != 0)) {
        set_state(rdram, 9);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        const bool p_ahead = object::pos_x::load(rdram, cur(rdram)) < object::pos_x::load(rdram, other(rdram));
        object::heading::store(rdram, cur(rdram), p_ahead ? 0x4000 : -0x4000);
    } else {
        object::forward_speed::store(rdram, cur(rdram), 50.0f);
    }
}

// State 9: slows down; home (5) when near the parent's z or at a turn-about bit.
GVDA_FUNC(func_8030FC34) {
    // The difference is signed, so a z smaller than Q's also sends O home.
    if (object::pos_z::load(rdram, cur(rdram)) - object::pos_z::load(rdram, q(rdram)) < 1000.0f ||
        (object::move_status::load(rdram, cur(rdram)) & 0x400) != 0) {
        set_state(rdram, 5);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        return;
    }
    approach_speed(rdram, ctx, 5.0f, lwc1(rdram, slow_step));
    object::forward_speed::store(rdram, cur(rdram), object::forward_speed::load(rdram, cur(rdram)) * lwc1(rdram, slow_factor));
    object::state_timer::store(rdram, cur(rdram), 0);
}

// State 12: animation 3, then state 13; stops on the ground.
GVDA_FUNC(func_8030F508) {
    if (CALL_ARGS(func_802FA360, 3) != 0) {
        set_state(rdram, 13);
        select_data(rdram, ctx, data_rest);
    }
    if (on_ground(rdram)) {
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
    }
}

// State 13: animation 0, then state 14.
GVDA_FUNC(func_8030F58C) {
    if (CALL_ARGS(func_802FA360, 0) != 0) {
        set_state(rdram, 14);
    }
}

// State 14: home (5), taking the parent's turn, unless another side's turn runs in mode 2.
GVDA_FUNC(func_8030F5CC) {
    // Waits so as not to take over a turn that is still running. Claiming it before going home
    // matters, because state 5 subtracts this side and would otherwise leave a nonzero turn.
    if (q_field(rdram, q_turn) != 0 && q_field(rdram, q_mode) == 2) {
        return;
    }
    set_state(rdram, 5);
    set_q_field(rdram, q_turn, side(rdram));
}

// State 15: animation 1, then breaks up with a sound object; stops on the ground.
GVDA_FUNC(func_8030F628) {
    if (CALL_ARGS(func_802FA360, 1) != 0) {
        // A mark left behind would hold the remaining side in state 1 and keep Q from starting the
        // next turn.
        set_q_field(rdram, q_marked, 0);
        set_f32(ctx, 12, 150.0f);
        set_gpr(ctx, reg::a1, 1);
        GVDA_CALL(func_802A4440);
        CALL_ARGS(func_802CA144, break_sound);
    }
    if (on_ground(rdram)) {
        play(rdram, ctx, land_sound);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
    }
}
