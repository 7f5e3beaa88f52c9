// Object behaviour routines of 0x8030C0F0-0x80314098.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// These offsets serve as working state that each routine reads its own way. +0x1AE, for example,
// is a flag on the parent in func_80312168 but a wanted heading on the object itself in
// func_80314098. Check which object a routine addresses before reusing a field.
constexpr uint32_t word_f0 = 0xF0, word_f4 = 0xF4, word_f8 = 0xF8, word_fc = 0xFC, word_100 = 0x100;
constexpr uint32_t distance_104 = 0x104, word_208 = 0x208;
constexpr uint32_t half_1ac = 0x1AC, half_1ae = 0x1AE, half_1b0 = 0x1B0, half_1b2 = 0x1B2;

// Game data.
constexpr uint32_t shape_y = 0x80338C64, shape_x = 0x80338C68, child_scale = 0x80338C6C;
constexpr uint32_t travel_limit = 0x80338C70, leave_distance = 0x80338C74, bounce_factor = 0x80338C78;
constexpr uint32_t wander_distance = 0x80338D88;
constexpr uint32_t runner_actions = 0x80332C74, hopper_actions = 0x80332C94;

// Fetched from game memory at each use, so code after a call works on whatever object is current
// then.
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

// Returns true when the call reports that the target speed is reached. func_8030C0F0 waits for
// that, while func_8030C2C8 ignores it.
bool approach_speed(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_f32(ctx, 12, target);
    set_f32(ctx, 14, step);
    GVDA_CALL(func_802FA5D0);
    return gpr(ctx, reg::v0) != 0;
}

// The field is handed over by address, so the call works on it in game memory. With an address as
// first argument, o32 places the two floats in a1 and a2 as raw bits.
bool approach_float(uint8_t* rdram, velkor_context* ctx, uint32_t address, float target, float step) {
    set_gpr(ctx, reg::a0, address);
    set_gpr(ctx, reg::a1, f32_to_bits(target));
    set_gpr(ctx, reg::a2, f32_to_bits(step));
    GVDA_CALL(func_802FA544);
    return gpr(ctx, reg::v0) != 0;
}

// Releasing does not leave the calling routine. Code after this call still runs unless the caller
// returns itself.
void release(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    GVDA_CALL(func_802A0568);
}

void speed_along_heading(uint8_t* rdram, velkor_context* ctx, float speed) {
    set_f32(ctx, 12, speed);
    GVDA_CALL(func_802FA1F8);
}

void ground_step(uint8_t* rdram, velkor_context* ctx, int32_t slope) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(slope));
    GVDA_CALL(func_802A2348);
}

// The result is the v0 left by the call. The hopper treats a true result as a hit, while the
// runner ignores it.
bool run_actions(uint8_t* rdram, velkor_context* ctx, uint32_t table, uint32_t action) {
    set_gpr(ctx, reg::a0, table);
    set_gpr(ctx, reg::a1, action);
    GVDA_CALL(func_802FB938);
    return gpr(ctx, reg::v0) != 0;
}

int32_t random_range(uint8_t* rdram, velkor_context* ctx, uint32_t base, uint32_t range) {
    set_gpr(ctx, reg::a0, base);
    set_gpr(ctx, reg::a1, range);
    GVDA_CALL(func_802FA964);
    return gpr_s(ctx, reg::v0);
}

} // namespace

// Speeds up to 3, then plays animation 2 while turning and growing; state 2 at its end.
GVDA_FUNC(func_8030C0F0) {
    // Nothing but the final movement call runs until the speed has been reached.
    if (approach_speed(rdram, ctx, 3.0f, 1.0f)) {
        set_gpr(ctx, reg::a0, 2);
        GVDA_CALL(func_802FA360);
        // A nonzero result moves on to state 2 and stops the object. Until then the speed is
        // written back to 3 on each run.
        if (gpr(ctx, reg::v0) != 0) {
            const uint32_t o = current(rdram);
            object::state::store(rdram, o, 2);
            object::forward_speed::store(rdram, o, 0.0f);
        } else {
            object::forward_speed::store(rdram, current(rdram), 3.0f);
            // The timer tests are nested so the effects start one after another and then run
            // together: the turn toward +0xF4 from 6, the one with +0xF8 from 10, and the growth
            // from 20.
            if (object::state_timer::load(rdram, current(rdram)) > 5) {
                set_gpr(ctx, reg::a0, lw(rdram, current(rdram) + word_f4));
                set_gpr(ctx, reg::a1, 2000);
                GVDA_CALL(func_802FA6D4);
                if (object::state_timer::load(rdram, current(rdram)) > 9) {
                    set_gpr(ctx, reg::a0, lw(rdram, current(rdram) + word_f8));
                    set_gpr(ctx, reg::a1, 2000);
                    GVDA_CALL(func_802FA7BC);
                    if (object::state_timer::load(rdram, current(rdram)) > 19) {
                        approach_float(rdram, ctx, current(rdram) + 0x2C, 3.0f, 0.2f);
                    }
                }
            }
        }
    }
    // This runs on every path, including the run that switches state.
    GVDA_CALL(func_802A2644);
}

GVDA_FUNC(func_8030C2C8) {
    uint32_t o = current(rdram);
    object::interaction_value_0::store(rdram, o, 1);
    object::interaction_value_2::store(rdram, o, 0);
    if (object::state_timer::load(rdram, o) > 3) {
        // The speed is set straight to 50, so state 2 starts at full speed even if the gradual
        // approach below has not got there.
        object::state::store(rdram, o, 2);
        object::forward_speed::store(rdram, o, 50.0f);
    }
    approach_speed(rdram, ctx, 50.0f, 2.0f);
    GVDA_CALL(func_802A2644);
}

// A runner (parameter above 0xFFFF) that drops a trail of children, or a puff that
// takes a random shape on its first frame and ends on the next.
GVDA_FUNC(func_8030D640) {
    uint32_t o = current(rdram);
    // The parameter word decides the role on every run: values up to 0xFFFF take the puff branches
    // further down.
    if (object::parameter_word::load(rdram, o) > 0xFFFF) {
        GVDA_CALL(func_802A2320);
        o = current(rdram);
        // Turning toward the reference object starts only once the speed in +0xF4 has reached its
        // goal in +0xF8.
        if (approach_float(rdram, ctx, o + word_f4, lwc1(rdram, o + word_f8), 0.6f)) {
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, current(rdram))));
            set_gpr(ctx, reg::a1, 512);
            GVDA_CALL(func_8029E5EC);
        }
        speed_along_heading(rdram, ctx, lwc1(rdram, current(rdram) + word_f4));
        ground_step(rdram, ctx, -78);
        o = current(rdram);
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, lw(rdram, o + word_fc));
        set_gpr(ctx, reg::a2, 0x13005158);
        set_gpr(ctx, reg::a3, f32_to_bits(lwc1(rdram, child_scale) * object::scale_x::load(rdram, o)));
        GVDA_CALL(func_8029EEB8);
        o = current(rdram);
        // +0x100 holds the current gap between trail children. It is drawn anew after each one, so
        // the trail is unevenly spaced.
        if (object::state_timer::load(rdram, o) > lw_s(rdram, o + word_100)) {
            {
                // Four arguments go in registers and four on the stack. The inner block limits the
                // frame's lifetime to this one call.
                StackFrame frame(ctx, 0x28);
                set_gpr(ctx, reg::a0, 1);
                set_gpr(ctx, reg::a1, 0);
                // This height is the vertical offset left by an earlier run, because the routine
                // refreshes it only at its end.
                set_gpr(ctx, reg::a2, static_cast<uint32_t>(trunc_w(object::vertical_offset::load(rdram, o))));
                set_gpr(ctx, reg::a3, 0);
                sw(rdram, frame.outgoing_arg(0), f32_to_bits(object::scale_x::load(rdram, o)));
                sw(rdram, frame.outgoing_arg(1), o);
                sw(rdram, frame.outgoing_arg(2), lw(rdram, o + word_fc));
                sw(rdram, frame.outgoing_arg(3), 0x130051AC);
                GVDA_CALL(func_8029EFFC);
            }
            sw(rdram, current(rdram) + word_100, static_cast<uint32_t>(random_range(rdram, ctx, 8, 15)));
            // Without this reset the timer would stay above the gap and a child would be thrown on
            // every run.
            object::state_timer::store(rdram, current(rdram), 0);
        }
        run_actions(rdram, ctx, runner_actions, static_cast<uint32_t>(object::state::load(rdram, current(rdram))));
        o = current(rdram);
        // Adds the current speed on each run as a measure of the path travelled: ten runs at 20
        // give 200.
        swc1(rdram, o + distance_104, lwc1(rdram, o + distance_104) + lwc1(rdram, o + word_f4));
        // The runner ends either on path length or on any of the move status bits in 0x278,
        // whichever comes first.
        if (lwc1(rdram, travel_limit) < lwc1(rdram, o + distance_104) ||
            (object::move_status::load(rdram, o) & 0x278) != 0) {
            GVDA_CALL(func_802FB128);
        }
    } else if (object::state_timer::load(rdram, o) < 1) {
        GVDA_CALL(func_80383CB4);
        // Centring the random value lets the shape go either way. A value of 0.75 gives e = 0.25,
        // which changes the height factor by a quarter of shape_y and takes 0.125 from the width
        // factor.
        const float e = get_f32(ctx, 0) - 0.5f;
        o = current(rdram);
        // The z scale serves as the base size and is not changed here.
        const float base = object::scale_z::load(rdram, o);
        object::scale_y::store(rdram, o, base * (e * lwc1(rdram, shape_y) + 1.0f));
        object::scale_x::store(rdram, o, base * (lwc1(rdram, shape_x) - e * 0.5f));
        GVDA_CALL(func_80383BB0);
        sw(rdram, current(rdram) + word_f0, gpr(ctx, reg::v0));
    } else {
        release(rdram, ctx);
    }
    o = current(rdram);
    // Both roles pass through here, so the offset follows the height scale: a scale of 2 gives 30.
    object::vertical_offset::store(rdram, o, object::scale_y::load(rdram, o) * 15.0f);
}

// A hopper that turns back when hit and ends far away or on a side contact.
GVDA_FUNC(func_8030DFC4) {
    uint32_t o = current(rdram);
    // The distance test is skipped while the timer is 0, so on such a run only the active flag can
    // cause a release.
    if ((object::active_u16::load(rdram, o) & 0x8) != 0 ||
        (object::state_timer::load(rdram, o) != 0 &&
         lwc1(rdram, leave_distance) < object::reference_distance::load(rdram, o))) {
        release(rdram, ctx);
    }
    // Gravity doubles as the mark of a hopper that has already bounced. The bounce below sets it
    // to -4, and later runs then only carry out the fall.
    if (object::gravity::load(rdram, current(rdram)) != 0.0f) {
        GVDA_CALL(func_802A2644);
        return;
    }
    GVDA_CALL(func_802A2320);
    speed_along_heading(rdram, ctx, 40.0f);
    if (run_actions(rdram, ctx, hopper_actions, 1)) {
        o = current(rdram);
        // Adding 0x8000 is half a turn, so the hopper flies back the way it came, with its speed
        // scaled by the bounce factor.
        object::heading::store(rdram, o, object::heading::load(rdram, o) + 0x8000);
        object::forward_speed::store(rdram, o, lwc1(rdram, bounce_factor) * object::forward_speed::load(rdram, o));
        object::vel_y::store(rdram, o, 30.0f);
        object::gravity::store(rdram, o, -4.0f);
        GVDA_CALL(func_802A05B4);
    } else {
        o = current(rdram);
        // Without a hit, state 1 or any of the contact bits in 0x203 ends the hopper.
        if (object::state::load(rdram, o) == 1 || (object::move_status::load(rdram, o) & 0x203) != 0) {
            // The sound field is set to -1 before the ending call so that the call finds it
            // already changed.
            object::defeat_sound_s32::store(rdram, o, -1);
            GVDA_CALL(func_802FB128);
        }
    }
    ground_step(rdram, ctx, 78);
}

GVDA_FUNC(func_8031126C) {
    const uint32_t o = current(rdram);
    object::vel_y::store(rdram, o, 0.0f);
    // Moved as a raw word, so the bits arrive unchanged whatever type they hold.
    sw(rdram, o + 0xB8, lw(rdram, o + 0xB0));
}

// Tells the parent when the reference object is near and in front (lower z).
GVDA_FUNC(func_80312168) {
    const uint32_t o = current(rdram);
    const uint32_t parent = object::parent::load(rdram, o);
    // A nonzero half_1b0 on the parent blocks the report. The flag set below is not cleared here,
    // so it stays after the reference object leaves.
    if (lh(rdram, parent + half_1b0) != 0) {
        return;
    }
    if (object::reference_distance::load(rdram, o) < 1000.0f &&
        object::pos_z::load(rdram, reference(rdram)) - object::pos_z::load(rdram, o) < 0.0f) {
        sh(rdram, parent + half_1ae, 1);
    }
}

GVDA_FUNC(func_80312200) {
    const uint32_t o = current(rdram);
    // Same scheme as func_80312168, but with a shorter range, no test of z and no blocking
    // halfword on the parent.
    if (object::reference_distance::load(rdram, o) < 500.0f) {
        sh(rdram, object::parent::load(rdram, o) + half_1b2, 1);
    }
}

// Swings +0xD0 up to a quarter turn; held there it rattles +0xD8 from 30 to 60 frames.
GVDA_FUNC(func_8031262C) {
    uint32_t o = current(rdram);
    // Angles use 65536 per turn, so 0x4000 is a quarter. The test is for equality, so holding
    // begins only when the swing lands exactly on that angle.
    if (object::rotation_x::load(rdram, o) == 0x4000) {
        const int32_t timer = object::state_timer::load(rdram, o);
        if (timer > 60) {
            object::state::store(rdram, o, 0);
            object::rotation_z::store(rdram, o, 0);
        } else if (timer > 30) {
            // The global frame counter paces the sound to every fourth frame, independent of the
            // object's own timer.
            if ((lw(rdram, global::frame_counter) & 3) == 0) {
                set_gpr(ctx, reg::a0, 0x315B0081);
                GVDA_CALL(func_802CA1E0);
            }
            // Odd frames tilt by 200 and even frames by -200. The tilt is set outright, so nothing
            // drifts and the release above only has to write 0.
            object::rotation_z::store(rdram, current(rdram), (lw(rdram, global::frame_counter) & 1) != 0 ? 200 : -200);
        }
        // The speed is cleared while held so that a later swing starts from rest.
        object::angular_speed_x::store(rdram, current(rdram), 0);
        return;
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::angular_speed_x::load(rdram, o)));
    set_gpr(ctx, reg::a1, 1000);
    set_gpr(ctx, reg::a2, 200);
    // The speed is eased toward 1000 in steps of 200 first, and the new value then becomes the
    // step of the turn toward 0x4000.
    GVDA_CALL(func_8029E530);
    object::angular_speed_x::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
    set_gpr(ctx, reg::a0, 0x4000);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::angular_speed_x::load(rdram, current(rdram))));
    GVDA_CALL(func_802FA6D4);
}

// Ends after 150 frames; on frame 8 of animation 1 throws a fan of 13 children.
GVDA_FUNC(func_80312900) {
    if (object::state_timer::load(rdram, current(rdram)) > 150) {
        object::state::store(rdram, current(rdram), 0);
        return;
    }
    GVDA_CALL(func_802F9730);
    bool ring = false;
    // The frame test is made only if this first check succeeds. Otherwise no children are thrown
    // on this run.
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::a0, 1);
        set_gpr(ctx, reg::a1, 8);
        GVDA_CALL(func_802FA39C);
        ring = gpr(ctx, reg::v0) != 0;
    }
    if (ring) {
        // The angles span an eighth of a turn to each side. Twelve steps of 1365 from -8192 end at
        // 8188, still below 8192, which makes 13 children. The next value, 9553, still fits in 16
        // bits.
        for (int16_t a = -8192; a < 8192; a = static_cast<int16_t>(a + 1365)) {
            // The cast wraps negative angles into the unsigned range the sine and cosine helpers
            // are given: -8192 becomes 57344.
            const uint16_t u = static_cast<uint16_t>(a);
            // Offsets lie on a circle of radius 100 and are cut toward zero, so the first child
            // gets about x = -70 and z = 70.
            const int16_t x = static_cast<int16_t>(trunc_w(sine(rdram, u) * 100.0f));
            const int16_t z = static_cast<int16_t>(trunc_w(cosine(rdram, u) * 100.0f));
            // A new frame is built for each child and ends with the loop body, so stack use does
            // not grow with the count.
            StackFrame frame(ctx, 0x28);
            set_gpr(ctx, reg::a0, 0);
            set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(x)));
            set_gpr(ctx, reg::a2, 30);
            set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(z)));
            sw(rdram, frame.outgoing_arg(0), current(rdram));
            sw(rdram, frame.outgoing_arg(1), 168);
            sw(rdram, frame.outgoing_arg(2), 0x130002E4);
            GVDA_CALL(func_8029EF64);
        }
        // The throwing run skips the check with 30 below.
        return;
    }
    set_gpr(ctx, reg::a0, 30);
    GVDA_CALL(func_802A0008);
    if (gpr(ctx, reg::v0) != 0) {
        GVDA_CALL(func_802A05B4);
    }
}

GVDA_FUNC(func_8031326C) { sw(rdram, current(rdram) + word_f4, 0x46000000); }

// Kept only while one of the flags 0xA0 is held.
GVDA_FUNC(func_803136CC) {
    GVDA_CALL(func_8027A16C);
    // Either bit is enough: 0x20 or 0x80 alone keeps the object.
    if ((gpr(ctx, reg::v0) & 0xA0) != 0) {
        const uint32_t o = current(rdram);
        swc1(rdram, o + word_208, 100.0f);
        // Rewritten on every kept run from the parameter, so 3 gives 300 and any change made in
        // between is lost.
        swc1(rdram, o + word_f8, static_cast<float>(object::parameter::load(rdram, o)) * 100.0f);
    } else {
        release(rdram, ctx);
    }
}

// A wanderer near home: picks new headings at random, turns off walls, chases when near.
GVDA_FUNC(func_80314098) {
    GVDA_CALL(func_802A1634);
    // The result is saved in a local because the next call may overwrite the float return register
    // before the value is passed on.
    const float f = get_f32(ctx, 0);
    set_f32(ctx, 12, 2000.0f);
    GVDA_CALL(func_802FBAB4);
    swc1(rdram, current(rdram) + word_f0, 0.0f);
    set_f32(ctx, 12, f);
    GVDA_CALL(func_802FA1B0);
    sh(rdram, current(rdram) + half_1ac, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    approach_float(rdram, ctx, current(rdram) + word_f4, 5.0f, 0.5f);
    uint32_t o = current(rdram);
    // +0xFC marks a turn away from a wall. While it is set the routine returns here, so distance,
    // wall and random choices cannot replace the chosen heading.
    if (lw(rdram, o + word_fc) != 0) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::heading::load(rdram, o)));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, o + half_1ae))));
        GVDA_CALL(func_802A11A8);
        // Within 800 units, a little over 4 degrees, the turn counts as done. The normal choices
        // resume on the next run.
        if (gpr_s(ctx, reg::v0) < 800) {
            sw(rdram, current(rdram) + word_fc, 0);
        }
        return;
    }
    // At or beyond this distance the wanted heading follows the reference angle, and the wait is
    // redrawn on each such run, so random headings are held off.
    if (lwc1(rdram, wander_distance) <= object::reference_distance::load(rdram, o)) {
        sh(rdram, o + half_1ae, static_cast<uint16_t>(object::reference_angle::load(rdram, o)));
        sw(rdram, current(rdram) + word_f8, static_cast<uint32_t>(random_range(rdram, ctx, 20, 30)));
    }
    o = current(rdram);
    if ((object::move_status::load(rdram, o) & 0x200) != 0) {
        // Any nonzero value would start the turning mode tested above. The new heading is then
        // stored for that test to compare against.
        sw(rdram, o + word_fc, 512);
        GVDA_CALL(func_802A3268);
        sh(rdram, current(rdram) + half_1ae, static_cast<uint16_t>(gpr(ctx, reg::v0)));
        return;
    }
    sw(rdram, o + word_fc, 0);
    // Chasing needs both a timer above 30 and a distance under 2000, so a freshly reset timer
    // delays the switch to state 1.
    if (object::state_timer::load(rdram, o) > 30 && object::reference_distance::load(rdram, o) < 2000.0f) {
        object::state::store(rdram, o, 1);
    } else if (lw(rdram, o + word_f8) != 0) {
        sw(rdram, o + word_f8, lw(rdram, o + word_f8) - 1);
    } else {
        // A random heading is drawn only when the wait in +0xF8 has run out, and a new wait is set
        // with it.
        set_gpr(ctx, reg::a0, 0x2000);
        GVDA_CALL(func_802FAA64);
        sh(rdram, current(rdram) + half_1ae, static_cast<uint16_t>(gpr(ctx, reg::v0)));
        sw(rdram, current(rdram) + word_f8, static_cast<uint32_t>(random_range(rdram, ctx, 100, 100)));
    }
}
