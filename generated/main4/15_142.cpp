// Turning, hopping and landing steps of walking objects.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Per-frame routines built as small state machines: sub_state picks the stage, a helper reports in
// v0 whether the stage's animation or landing has come, and the routine then moves on one stage or
// sets another action. The hop in func_802B5798 and the long jump in func_802B6190 share the
// landing helper func_802B5444, and the jump also uses func_802B611C to keep the object out of
// sight before take-off. State lives in the current object, partly in the raw offsets below, so it
// carries over from one call to the next. Arguments and results pass through the emulated
// registers, which a later call can overwrite.
constexpr uint32_t walker_flags = 0xF4;  // s32 bits 0x10000 and 0x20000
constexpr uint32_t step_counter = 0xF8;  // s32
constexpr uint32_t jump_reach = 0xFC;    // f32
constexpr uint32_t jump_yaw = 0x112;     // s16
constexpr uint32_t under_surface = 0x1C0; // address of a surface record
constexpr uint32_t hop_rise = 0x8033046C;    // s16 of the game image
constexpr uint32_t hop_speed = 0x80330470;   // s16 of the game image
constexpr uint32_t near_limit = global::data_80337ad8; // f32 of the game image
constexpr uint32_t glide_limit = 0x80337ADC; // f32 of the game image
constexpr uint32_t sound_frames = 0x80330474; // signed bytes ended by -1
constexpr uint32_t speed_label = 0x80337870;

int32_t step(uint8_t* rdram) { return object::sub_state::load(rdram, active(rdram)); }
// Callers read the stage once into a local before branching, so a stage raised here is first acted
// on in the next call.
void next_step(uint8_t* rdram) { object::sub_state::store(rdram, active(rdram), step(rdram) + 1); }

uint32_t flags(uint8_t* rdram) { return lw(rdram, active(rdram) + walker_flags); }
// Replaces the whole word, so callers combine the new bit with flags() to keep the others.
void set_flags(uint8_t* rdram, uint32_t value) { sw(rdram, active(rdram) + walker_flags, value); }

} // namespace

// Turns toward the goal angle, then steps and acts by the sub-step.
GVDA_FUNC(func_802B4D14) {
    // The angle result d is taken before this call's turn, so the stage test further down judges
    // the heading as it was on entry.
    uint32_t o = active(rdram);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::heading::load(rdram, o)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::reference_angle::load(rdram, o)));
    GVDA_CALL(func_802A11A8);
    const int16_t d = static_cast<int16_t>(gpr(ctx, reg::v0));
    o = active(rdram);
    const int32_t health = object::interaction_value_1::load(rdram, o);
    // Turn rate in angle units, 65536 to a full circle: 512 by default, 768 when the value read as
    // health is 2, and 1024 when it is above 2 or the parameter is 1.
    uint32_t rate = 512;
    if (object::parameter::load(rdram, o) == 1 || health > 2) {
        rate = 1024;
    } else if (health == 2) {
        rate = 768;
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, o)));
    set_gpr(ctx, reg::a1, rate);
    GVDA_CALL(func_8029E5EC);
    const int32_t current = step(rdram);
    if (current == 0) {
        // Cleared on every call of stage 0, so stage 1 starts counting from zero however long the
        // wait lasts.
        sw(rdram, active(rdram) + step_counter, 0);
        if (CALL_V0(func_802B4288) != 0) {
            next_step(rdram);
        }
    } else if (current == 1) {
        if (CALL_V0(func_802B4300) != 0) {
            o = active(rdram);
            sw(rdram, o + step_counter, lw(rdram, o + step_counter) + 1);
            // While bit 0x20000 is set the angle is ignored: the fifth nonzero result of
            // func_802B4300 brings the counter to 5 and clears the bit. That pass does not
            // advance, so the angle test can first succeed on the sixth.
            if (flags(rdram) & 0x20000u) {
                if (lw_s(rdram, active(rdram) + step_counter) > 4) {
                    set_flags(rdram, flags(rdram) & ~0x20000u);
                }
            } else if (d < 0x2000) {
                // 0x2000 is an eighth of a circle, so the object leaves this stage once it roughly
                // faces the goal.
                next_step(rdram);
            }
        }
    } else if (CALL_V0(func_802B4368) == 1) {
        set_action(rdram, 0);
    }
}

// v0 = 1 on frame 11 of animation 9.
GVDA_FUNC(func_802B53F4) {
    CALL_A0(func_8029F4B4, 9);
    // Reduced to exactly 0 or 1 because the hop compares the result with 1.
    set_gpr(ctx, reg::v0, CALL_A0(func_802A0008, 11) != 0 ? 1 : 0);
}

// v0 = 1 on landing, with dust, a shake, animation 8 and a mark on the primary object.
GVDA_FUNC(func_802B5444) {
    if ((object::move_status::load(rdram, active(rdram)) & 0x1u) == 0) {
        // v0 has to be written on this path too, or the caller would read whatever an earlier call
        // left there.
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    object::forward_speed::store(rdram, active(rdram), 0.0f);
    object::vel_y::store(rdram, active(rdram), 0.0f);
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, f32_to_bits(60.0f));
    GVDA_CALL(func_802AAE8C);
    CALL_A0(func_8029F4B4, 8);
    // Puts animation 8 at its first frame, since the callers' next stage waits for the animation
    // to end.
    object::animation_frame::store(rdram, active(rdram), 0);
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, 7);
    GVDA_CALL(func_802A1930);
    if (object::parameter::load(rdram, active(rdram)) == 0) {
        const uint32_t p = lw(rdram, global::reference_object);
        // Bit 0x2 is for a landing nearer than the limit, bit 0x1 for one at the limit or beyond.
        // The bit is added with OR, so marks already on the primary object stay.
        const uint32_t mark = lwc1(rdram, near_limit) > object::reference_distance::load(rdram, active(rdram)) ? 0x2u : 0x1u;
        object::interaction::store(rdram, p, object::interaction::load(rdram, p) | mark);
    }
    set_gpr(ctx, reg::v0, 1);
}

// Variant 2 on its way far out runs at 60.0.
GVDA_FUNC(func_802B5554) {
    const uint32_t o = active(rdram);
    // Relies on func_802B6190 leaving bit 0x10000 set when its landing switches to action 13; the
    // bit is cleared there only at the end of the last stage.
    if (object::parameter::load(rdram, o) == 2 && (flags(rdram) & 0x10000u) != 0 && lwc1(rdram, o + jump_reach) > 1000.0f) {
        object::forward_speed::store(rdram, o, 60.0f);
    }
}

// A hop with the speeds of the game data.
GVDA_FUNC(func_802B5798) {
    // Both values are signed halfwords in the game data and are converted to float here, before
    // any stage uses them.
    const float rise = static_cast<float>(lh(rdram, hop_rise));
    const float speed = static_cast<float>(lh(rdram, hop_speed));
    const int32_t current = step(rdram);
    if (current == 0) {
        // Stage 0 waits for the take-off frame, and the speeds are set once, in the call that
        // leaves the stage. Stage 1 then waits for the landing, and the last stage lets the
        // landing animation finish.
        if (CALL_V0(func_802B53F4) == 1) {
            const uint32_t o = active(rdram);
            object::vel_y::store(rdram, o, rise);
            object::forward_speed::store(rdram, o, speed);
            sw(rdram, o + step_counter, 0);
            next_step(rdram);
        }
    } else if (current == 1) {
        if (CALL_V0(func_802B5444) == 1) {
            next_step(rdram);
        }
    } else if (CALL_V0(func_8029FF04) != 0) {
        set_action(rdram, 0);
    }
}

// Turns on the spot by a1 through animations 15, 14 and 12; v0 = 1 once the timer reaches a0.
GVDA_FUNC(func_802B5AEC) {
    // Both arguments are copied first, because the animation calls below reuse a0. The turn is cut
    // to 16 bits with its sign, so it can go either way.
    const int32_t limit = gpr_s(ctx, reg::a0);
    const int16_t turn = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t current = step(rdram);
    if (current == 0) {
        if (CALL_A0(func_802A5288, 15) != 0) {
            next_step(rdram);
        }
    } else if (current == 1) {
        if (CALL_A0(func_802A5288, 14) != 0) {
            next_step(rdram);
        }
    } else {
        CALL_A0(func_8029F4B4, 12);
    }
    const uint32_t o = active(rdram);
    object::forward_speed::store(rdram, o, 0.0f);
    // The turn is added on every call, also during the two opening animations. With a turn of
    // 1024, 64 calls make a full circle.
    object::heading::store(rdram, o, object::heading::load(rdram, o) + turn);
    // The result depends on the timer alone, so it can be 1 before stage 2 is reached if the limit
    // is short.
    set_gpr(ctx, reg::v0, object::state_timer::load(rdram, active(rdram)) >= limit ? 1 : 0);
}

// Hidden far below the saved height while invisible.
GVDA_FUNC(func_802B611C) {
    const uint32_t o = active(rdram);
    object::kind_halfword_0::store(rdram, o, 0);
    // The drop waits for opacity 0, so an object that is still fading out stays where it is.
    if (object::opacity::load(rdram, o) == 0) {
        object::forward_speed::store(rdram, o, 0.0f);
        object::vel_y::store(rdram, o, 0.0f);
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o) - 1000.0f);
    }
}

// A walker that spins, jumps, glides and lands.
GVDA_FUNC(func_802B6190) {
    uint32_t o = active(rdram);
    const uint32_t s = lw(rdram, o + under_surface);
    // Sampled before the stage code runs; the address can be 0, which counts as not marked.
    const bool on_marked = s != 0 && (surface::flags::load(rdram, s) & 0x1) != 0;
    // Set again on every call, so the clearing in the last stage has to come after this line.
    set_flags(rdram, flags(rdram) | 0x10000u);
    const int32_t current = step(rdram);
    if (current == 0) {
        o = active(rdram);
        if (object::state_timer::load(rdram, o) == 0) {
            object::rotation_x::store(rdram, o, 0);
            object::rotation_z::store(rdram, o, 0);
        }
        object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + 2048);
        object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) + 2048);
        // The addition comes before the test, so the first call sees 2048 and not 0. A full spin
        // takes 32 calls, as 32 * 2048 = 65536 leaves the low 16 bits zero; rotation_z keeps step
        // and needs no test.
        if ((object::rotation_x::load(rdram, o) & 0xFFFF) == 0) {
            next_step(rdram);
        }
        GVDA_CALL(func_802B611C);
    } else if (current == 1) {
        CALL_A0(func_8029F4B4, 9);
        if (CALL_A0(func_802A0008, 11) != 0) {
            o = active(rdram);
            object::heading::store(rdram, o, lh(rdram, o + jump_yaw));
            object::vel_y::store(rdram, o, 150.0f);
            // Undoes the 0 that func_802B611C stores on the calls before take-off, which is why
            // that helper is skipped in this branch.
            object::kind_halfword_0::store(rdram, o, 255);
            sw(rdram, o + step_counter, 0);
            next_step(rdram);
        } else {
            GVDA_CALL(func_802B611C);
        }
    } else if (current == 2) {
        o = active(rdram);
        // The object may start its jump 1000.0 below home_y, so the glide handling begins only
        // once it has risen past that height.
        if (object::pos_y::load(rdram, o) > object::home_y::load(rdram, o)) {
            object::drag::store(rdram, o, 0.0f);
            bool slows = false;
            // Slowing down needs both a reach below the limit and a result under 100.0 for the gap
            // between floor and home height; otherwise the other speed routine runs with 150.0 and
            // 2.0.
            if (lwc1(rdram, glide_limit) > lwc1(rdram, o + jump_reach)) {
                set_f32(ctx, 12, object::floor_height::load(rdram, o) - object::home_y::load(rdram, o));
                GVDA_CALL(func_802A3634);
                slows = get_f32(ctx, 0) < 100.0f;
            }
            if (slows) {
                set_gpr(ctx, reg::a0, active(rdram) + 0xB8);
                set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
                set_gpr(ctx, reg::a2, f32_to_bits(-5.0f));
                GVDA_CALL(func_8029E3E8);
            } else {
                set_f32(ctx, 12, 150.0f);
                set_f32(ctx, 14, 2.0f);
                GVDA_CALL(func_8029E398);
            }
        }
        if (CALL_V0(func_802B5444) == 1) {
            // Gives back the drag that was held at 0 during the glide.
            object::drag::store(rdram, active(rdram), 10.0f);
            next_step(rdram);
            const int32_t variant = object::parameter::load(rdram, active(rdram));
            // On a marked surface variant 2 goes to action 13, while the others stay for the last
            // stage. Elsewhere func_802B4184 handles the landing.
            if (on_marked) {
                if (variant == 2) {
                    set_action(rdram, 13);
                }
            } else {
                GVDA_CALL(func_802B4184);
            }
            // Comes last so that parameter 1 ends in action 19 whatever the branch above chose;
            // the parameter is read anew after that call.
            if (object::parameter::load(rdram, active(rdram)) == 1) {
                set_action(rdram, 19);
            }
        }
        GVDA_CALL(func_802B4AF4);
    } else if (current == 3) {
        if (CALL_V0(func_8029FF04) != 0) {
            set_action(rdram, 0);
            set_flags(rdram, flags(rdram) & ~0x10000u);
            GVDA_CALL(func_8029FEA4);
        }
    }
    set_gpr(ctx, reg::a0, speed_label);
    // Truncation drops the fraction toward zero, so -3.7 is shown as -3.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(trunc_w(object::forward_speed::load(rdram, active(rdram)))));
    GVDA_CALL(func_802CA568);
}

// Footstep sounds on the listed frames; back to action 0 at the end of animation 10.
GVDA_FUNC(func_802B6568) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::state_timer::load(rdram, active(rdram))));
    set_gpr(ctx, reg::a1, sound_frames);
    GVDA_CALL(func_802A40B8);
    if (gpr(ctx, reg::v0) != 0) {
        CALL_A0(func_802CA1E0, 0x50030081);
    }
    if (CALL_A0(func_802A5288, 10) != 0) {
        set_action(rdram, 0);
    }
}
