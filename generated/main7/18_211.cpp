// Object that rises from the ground, holds and throws another object: states 0 to 7.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

// Drives a thrower that spawns an object, holds it and lets it go, then starts over in state 0.
// The sign of the height chooses the way on from there: below 0 it lies buried and goes through
// states 1 and 2, otherwise it goes straight to state 3. State 3 decides between throwing, sinking
// back and falling over, and each of these returns to state 0. Rock and its rate are shared by
// states 3, 5 and 6, so the value one leaves is where the next begins. State 7 is a separate
// hopping motion with its own yaw and distance fields.
constexpr uint32_t carried_behaviour = 0x13004E08;
constexpr uint32_t carried_model = 160;
constexpr uint32_t fall_behaviour = 0x13003DF8;
constexpr uint32_t fall_model = 136;
constexpr uint32_t give_up_distance = 0x80338BC0; // f32 of the game image
constexpr uint32_t shrink_step = 0x80338BC4;
constexpr uint32_t emerge_sound = 0x502B0081;
constexpr uint32_t throw_sound = 0x90444081;
constexpr uint32_t knocked_sound = 0x502A0081;
constexpr uint32_t shrink_sound = 0x50744081;
constexpr uint32_t hop_sound = 0x504C0081;

// Fields of this behaviour.
constexpr uint32_t spawn_due = 0xF0;
constexpr uint32_t scale = 0xF4;       // f32
constexpr uint32_t spawned = 0xF8;
constexpr uint32_t rise_rate = 0xFC;   // f32
constexpr uint32_t pause_count = 0x100;
constexpr uint32_t rock = 0x104;       // f32
constexpr uint32_t rock_rate = 0x108;  // f32
constexpr uint32_t height = 0x10C;     // f32
constexpr uint32_t hop_measure = 0x110;
constexpr uint32_t hop_yaw = 0x1AC;

// Clearing the spawned field as well as the hold is what allows state 0 to spawn a replacement.
void let_go(uint8_t* rdram) {
    set_field(rdram, spawned, 0);
    object::held::store(rdram, cur(rdram), 0);
}

// The current object, model and behaviour travel in stack slots, so the frame stays open until the
// call returns. The result can be 0, which callers have to expect.
uint32_t spawn(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t model, uint32_t behaviour) {
    StackFrame frame(ctx, 40);
    set_args(ctx, {0, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0});
    sw(rdram, frame.outgoing_arg(0), cur(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), behaviour);
    return CALL_V0(func_8029EF64);
}

// func_80307FB8 with its five small values.
void particles(uint8_t* rdram, velkor_context* ctx, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    StackFrame frame(ctx, 24);
    set_args(ctx, {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c), static_cast<uint32_t>(d)});
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(e));
    GVDA_CALL(func_80307FB8);
}

} // namespace

// State 0: spawns the carried object at frame 5, holds it from frame 10, then buried (1) or up (3).
GVDA_FUNC(func_80308110) {
    // The spawned field is tested first, so a second object is not made while one is waiting to be
    // held.
    if (field(rdram, spawned) == 0 && CALL_ARGS(func_802FA39C, 0, 5) != 0) {
        // Follows the body's height: 24 gives 177, and -200 gives -47.
        const int32_t y = trunc_w(float_field(rdram, height) + 153.0f);
        set_field(rdram, spawned, static_cast<int32_t>(spawn(rdram, ctx, -70, y, carried_model, carried_behaviour)));
        return;
    }
    if (CALL_ARGS(func_802A0008, 10) != 0) {
        object::held::store(rdram, cur(rdram), static_cast<uint32_t>(field(rdram, spawned)));
    } else if (CALL_V0(func_8029FF04) != 0) {
        // A height of -200, left by state 5 or 6, leads to the buried state; the 24 that state 2
        // ends with leads to state 3.
        object::state::store(rdram, cur(rdram), float_field(rdram, height) < 0.0f ? 1 : 3);
    }
}

// State 1: buried and hidden until P comes within 1000.
GVDA_FUNC(func_80308228) {
    // A distance of exactly 1000 still counts as too far.
    if (!(object::reference_distance::load(rdram, cur(rdram)) < 1000.0f)) {
        GVDA_CALL(func_8029F6BC);
        return;
    }
    play(rdram, ctx, emerge_sound);
    object::state::store(rdram, cur(rdram), 2);
    object::heading::store(rdram, cur(rdram), object::reference_angle::load(rdram, cur(rdram)));
    set_float_field(rdram, rise_rate, 42.0f);
    particles(rdram, ctx, 8, -10, 15, 20, 10);
    GVDA_CALL(func_8029F694);
    GVDA_CALL(func_802A05D4);
}

// State 2: rises out of the ground in pushes; state 3 past 24.
GVDA_FUNC(func_803082EC) {
    if (field(rdram, pause_count) != 0) {
        set_field(rdram, pause_count, field(rdram, pause_count) - 1);
        return;
    }
    // From -200 with a rate of 42, the first push adds 42, 32, 22, 12 and 2 and reaches -90. The
    // rate then falls below 0, so it restarts at 47 after five idle calls. The second push goes
    // -43, -6, 21, 38 and passes 24.
    set_float_field(rdram, height, float_field(rdram, height) + float_field(rdram, rise_rate));
    if (float_field(rdram, height) > 24.0f) {
        // Moves the excess into the real position, so capping the height causes no visible jump:
        // at 38 the object goes up by 14. The remaining rate, 17 in that case, becomes its upward
        // speed.
        object::pos_y::store(rdram, cur(rdram), object::pos_y::load(rdram, cur(rdram)) + (float_field(rdram, height) - 24.0f));
        set_float_field(rdram, height, 24.0f);
        particles(rdram, ctx, 8, -20, 20, 15, 10);
        object::state::store(rdram, cur(rdram), 3);
        object::vel_y::store(rdram, cur(rdram), float_field(rdram, rise_rate));
        return;
    }
    set_float_field(rdram, rise_rate, float_field(rdram, rise_rate) - 10.0f);
    if (float_field(rdram, rise_rate) < 0.0f) {
        set_float_field(rdram, rise_rate, 47.0f);
        set_field(rdram, pause_count, 5);
    }
}

// State 3: on the ground, faces P rocking; throws (4), gives up (5) or falls over (6).
GVDA_FUNC(func_80308454) {
    // State 2 can leave the object in the air, so nothing here starts until it has landed.
    if ((object::move_status::load(rdram, cur(rdram)) & 0x3) == 0) {
        return;
    }
    CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(object::reference_angle::load(rdram, cur(rdram))), 1536);
    // The 16-bit cast picks the shorter way round: 0x0100 less 0xFF00 gives 0x0200, not a large
    // negative number.
    const int16_t d = static_cast<int16_t>(object::reference_angle::load(rdram, cur(rdram)) -
                                           object::heading::load(rdram, cur(rdram)));
    if (d != 0) {
        // While P keeps moving round to the same side the rate builds up, so the rock grows faster
        // and faster: from rest it reads 8, 24, 48. This is how circling P makes the object fall
        // over.
        set_float_field(rdram, rock_rate, float_field(rdram, rock_rate) + (d < 0 ? -8.0f : 8.0f));
        set_float_field(rdram, rock, float_field(rdram, rock) + float_field(rdram, rock_rate));
    } else if (float_field(rdram, rock) != 0.0f) {
        const float s = float_field(rdram, rock);
        // Once it faces P, the rate is driven against the lean to bring the object upright.
        CALL_ARGS(func_802FA544, cur(rdram) + rock_rate, f32_to_bits(float_field(rdram, rock) < 0.0f ? 1000.0f : -1000.0f),
                  f32_to_bits(80.0f));
        set_float_field(rdram, rock, float_field(rdram, rock) + float_field(rdram, rock_rate));
        // A change of sign means the rock has swung through upright, so it is stopped there
        // instead of swinging on.
        if (s * float_field(rdram, rock) < 0.0f) {
            set_float_field(rdram, rock_rate, 0.0f);
            set_float_field(rdram, rock, 0.0f);
        }
    }
    // A leaning object can only fall over; giving up and throwing both wait until the rock is
    // exactly 0.
    if (float_field(rdram, rock) != 0.0f) {
        // 0x3000 is 67.5 degrees, with 0x10000 as a full turn.
        if (static_cast<int32_t>(CALL_ARGS(func_802A3674, lw(rdram, cur(rdram) + object::rotation_z::offset))) > 0x3000) {
            object::state::store(rdram, cur(rdram), 6);
            let_go(rdram);
            GVDA_CALL(func_802A05B4);
        }
        return;
    }
    if (lwc1(rdram, give_up_distance) < object::reference_distance::load(rdram, cur(rdram))) {
        object::state::store(rdram, cur(rdram), 5);
        set_float_field(rdram, rock_rate, 300.0f);
        let_go(rdram);
    } else if (object::state_timer::load(rdram, cur(rdram)) > 60 &&
               static_cast<int32_t>(CALL_ARGS(func_802A11A8, static_cast<uint32_t>(object::reference_angle::load(rdram, cur(rdram))),
                                              static_cast<uint32_t>(object::heading::load(rdram, cur(rdram))))) < 2048) {
        object::state::store(rdram, cur(rdram), 4);
    }
}

// State 4: throws at frame 7 of animation 1; state 0 at its end.
GVDA_FUNC(func_80308A74) {
    if (CALL_ARGS(func_802FA39C, 1, 7) != 0) {
        play(rdram, ctx, throw_sound);
        // With the field cleared here, the return to state 0 at the animation's end prepares the
        // next throw.
        let_go(rdram);
    } else if (CALL_V0(func_8029FF04) != 0) {
        object::state::store(rdram, cur(rdram), 0);
    }
}

// State 5: sinks back to -200 rocking; then state 0.
GVDA_FUNC(func_80308AF0) {
    set_float_field(rdram, rock, float_field(rdram, rock) + float_field(rdram, rock_rate));
    // The rate is always pushed back against the lean, which makes it swing. From the starting
    // rate of 300 the rock runs 300, 450, 450, 300, 0 and then to the other side.
    set_float_field(rdram, rock_rate, float_field(rdram, rock_rate) + (float_field(rdram, rock) < 0.0f ? 150.0f : -150.0f));
    if (CALL_ARGS(func_802FA544, cur(rdram) + height, f32_to_bits(-200.0f), f32_to_bits(4.0f)) != 0) {
        object::state::store(rdram, cur(rdram), 0);
        CALL_ARGS(func_8029F4B4, 1);
    }
}

// State 6: falls over, spawns its object once, shrinks away and starts again buried.
GVDA_FUNC(func_80308734) {
    // The limits are a quarter turn either way, so the object ends up lying flat.
    if (CALL_ARGS(func_802FA2BC, cur(rdram) + rock, f32_to_bits(-16384.0f), f32_to_bits(16384.0f)) != 0) {
        // A nonzero rate marks the moment of impact; it is zeroed below so that the sound does not
        // repeat while the object lies there.
        if (float_field(rdram, rock_rate) != 0.0f) {
            play(rdram, ctx, knocked_sound);
            if (field(rdram, spawn_due) != 0) {
                CALL_ARGS(func_8027A0F4, 0x80000);
                const uint32_t r = spawn(rdram, ctx, 5, 105, fall_model, fall_behaviour);
                if (r != 0) {
                    // Turns the spawned object a quarter turn from the body's yaw, on the side
                    // given by the sign of the roll: yaw 0x2000 with a negative roll gives 0x6000.
                    const int32_t side = object::rotation_z::load(rdram, cur(rdram)) < 0 ? 0x4000 : -0x4000;
                    object::heading::store(rdram, r, object::rotation_y::load(rdram, cur(rdram)) + side);
                    object::forward_speed::store(rdram, r, 10.0f);
                }
                set_field(rdram, spawn_due, 0);
            }
        }
        set_float_field(rdram, rock_rate, 0.0f);
    } else {
        // Unlike in state 5, the rate grows in the direction of the lean, so the fall speeds up.
        set_float_field(rdram, rock_rate, float_field(rdram, rock_rate) + (float_field(rdram, rock) < 0.0f ? -40.0f : 40.0f));
        set_float_field(rdram, rock, float_field(rdram, rock) + float_field(rdram, rock_rate));
    }
    if (object::state_timer::load(rdram, cur(rdram)) < 30) {
        return;
    }
    if (object::state_timer::load(rdram, cur(rdram)) == 30) {
        play(rdram, ctx, shrink_sound);
    }
    if (float_field(rdram, scale) != 0.0f) {
        set_float_field(rdram, scale, float_field(rdram, scale) - lwc1(rdram, shrink_step));
        if (float_field(rdram, scale) <= 0.0f) {
            // Set to exactly 0 because the tests around it compare with 0. This also makes the
            // block below run once per shrinking, on the call that reaches 0.
            set_float_field(rdram, scale, 0.0f);
            if ((object::parameter_word::load(rdram, cur(rdram)) & 0xFF00) == 0) {
                CALL_ARGS(func_802A1B8C, cur(rdram), static_cast<uint32_t>(object::interaction_value_2::load(rdram, cur(rdram))),
                          f32_to_bits(20.0f));
                CALL_ARGS(func_8029CE58, cur(rdram), 1);
            }
        }
    }
    // Starts again only with P beyond 1000, while state 1 wakes below 1000, so the object does not
    // come up at once in front of P.
    if (float_field(rdram, scale) == 0.0f && object::reference_distance::load(rdram, cur(rdram)) > 1000.0f) {
        CALL_ARGS(func_8029F4B4, 1);
        object::state::store(rdram, cur(rdram), 0);
        set_float_field(rdram, scale, 1.0f);
        // The negative height is what sends state 0 on to the buried state.
        set_float_field(rdram, height, -200.0f);
        object::rotation_z::store(rdram, cur(rdram), 0);
        set_float_field(rdram, rock_rate, 0.0f);
        set_float_field(rdram, rock, 0.0f);
    }
}

// State 7: hops about near home, turning back past a distance of 700.
GVDA_FUNC(func_80308BB8) {
    // The pause is used both for resting and for turning toward the hop yaw; landing is not looked
    // at until it runs out.
    if (field(rdram, pause_count) != 0) {
        CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(field(rdram, hop_yaw)), 3400);
        set_field(rdram, pause_count, field(rdram, pause_count) - 1);
        if (field(rdram, pause_count) == 0) {
            play(rdram, ctx, hop_sound);
            if (field(rdram, hop_measure) > 700) {
                // Adding 0x8000 is a half turn. The small jump goes with a pause of 30, and the
                // measure of 0 marks that it has just turned.
                set_field(rdram, hop_yaw, field(rdram, hop_yaw) + 0x8000);
                object::vel_y::store(rdram, cur(rdram), 25.0f);
                set_field(rdram, pause_count, 30);
                set_field(rdram, hop_measure, 0);
            } else {
                object::forward_speed::store(rdram, cur(rdram), 10.0f);
                object::vel_y::store(rdram, cur(rdram), 50.0f);
                // Clears the ground bits, which the next call would otherwise take for a landing.
                object::move_status::store(rdram, cur(rdram), 0);
            }
        }
        return;
    }
    if ((object::move_status::load(rdram, cur(rdram)) & 0x3) == 0) {
        return;
    }
    play(rdram, ctx, knocked_sound);
    if (field(rdram, hop_measure) != 0) {
        GVDA_CALL(func_802A1634);
        set_field(rdram, hop_measure, trunc_w(get_f32(ctx, 0)));
    } else {
        // The first landing after a turn stores 700, which is not above the limit, so a second hop
        // follows before the distance is measured again. That gives the object two hops to get
        // back before it can turn round once more.
        set_field(rdram, hop_measure, 700);
    }
    object::forward_speed::store(rdram, cur(rdram), 0.0f);
    set_field(rdram, pause_count, 15);
}
