// Player action handlers and movement checks.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_116.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

using spin = Field<int32_t, 0x10C>;              // of the player's object
using object_animation = Field<int16_t, 0x38>;  // of the player's object
using camera_side = Field<uint32_t, 0x94>;
using wall_surface = Field<uint32_t, 0x60>;
using display_gauge = Field<int16_t, 0xAE>;
using heat = Field<float, 0xC0>;
using ledge_record = Field<uint32_t, 0x9C>;
using body_byte_05 = Field<uint8_t, 0x05>;

// These constants are addresses of floats in game memory, not the values themselves. They have to
// go through lwc1 before any arithmetic, as the walk and conveyor code below does.
constexpr uint32_t walk_magnitude_scale = 0x80336AD8; // f32
constexpr uint32_t walk_effort_scale = 0x80336ADC;    // f32
constexpr uint32_t deep_fall_slope = 0x80336C0C;      // f32
constexpr uint32_t conveyor_push_x = 0x80336C10;      // f32
constexpr uint32_t conveyor_push_z = 0x80336C14;      // f32
// Not read here; func_80269300 hands this address on to func_80268F78 as a table.
constexpr uint32_t land_table = 0x8032DCB0;

// The callee is looked up in callee_slots at each use, so whatever function the slot holds at that
// moment is the one that runs.
velkor_func_t* slot(fn::Id id) { return callee_slots[id]; }

uint16_t input(uint8_t* rdram, uint32_t p) { return player::input::load(rdram, p); }

// Tests bit 0x08 of the interaction word of the player's object, following the object pointer
// afresh on each call.
bool object_hit(uint8_t* rdram, uint32_t p) {
    return (object::interaction::load(rdram, player::object::load(rdram, p)) & 0x08) != 0;
}

// The object at `obj` runs the behaviour at the segmented address `script`.
bool runs(uint8_t* rdram, velkor_context* ctx, uint32_t obj, uint32_t script) {
    // The stored behaviour is compared with what func_80277F50 returns for the script, not with
    // the segmented address itself. The call goes through a0 and v0 in ctx, so a caller has to
    // read its own register arguments first.
    set_gpr(ctx, reg::a0, script);
    GVDA_CALL(func_80277F50);
    return object::behaviour_script::load(rdram, obj) == gpr(ctx, reg::v0);
}

uint32_t area_kind(uint8_t* rdram, uint32_t p) { return lhu(rdram, player::area::load(rdram, p) + 2) & 7; }

bool animation_ended(Run& run) { return run.call(slot(fn::func_80250940), {run.p()}) != 0; }

// Passes the address of the position field inside the object, not a copy of the coordinates.
void sound_at_player(Run& run, uint8_t* rdram, uint32_t sound) {
    run.call(slot(fn::func_8031EB00), {sound, player::object::load(rdram, run.p()) + object::sound_position});
}

// The float travels as its raw bits because the call's arguments are integer registers.
void set_speed(Run& run, float speed) { run.call(slot(fn::func_80251708), {run.p(), f32_to_bits(speed)}); }

} // namespace

// Climbing sounds at animation frames; a1 = 1 for the frame-timed kind.
GVDA_FUNC(func_8025DE1C) {
    Run run(rdram, ctx);
    // Read before runs(), whose call works on the same register context.
    const uint32_t kind = gpr(ctx, reg::a1);
    const bool special = runs(rdram, ctx, player::used_object::load(rdram, run.p()), 0x13002AA4);
    if (kind == 1) {
        // Kind 1 sounds only when func_80250D38 answers nonzero for 1; any other kind sounds on
        // each call.
        if (run.call(slot(fn::func_80250D38), {run.p(), 1}) != 0) {
            sound_at_player(run, rdram, special ? 0x043A8081 : 0x04418081);
        }
    } else {
        sound_at_player(run, rdram, special ? 0x14128001 : 0x14110001);
    }
}

// Spin action 0x00100341.
GVDA_FUNC(func_8025E7A4) {
    Run run(rdram, ctx);
    run.sound_once(0x2408C081, 0x20000);
    const uint32_t moved = run.call(slot(fn::func_8025DF04), {run.p(), f32_to_bits(0.0f)});
    if (moved != 0) {
        // A nonzero answer from func_8025DF04 becomes this handler's result, and the animation and
        // func_8025DD70 are skipped.
        run.take(moved);
    } else {
        run.animate(6);
        if (animation_ended(run)) {
            run.set_action(0x08100340);
        }
        // Still runs in the step in which the animation ended and the action was changed.
        run.call(slot(fn::func_8025DD70), {run.p()});
    }
    run.finish();
}

// Spin action 0x00100342: the spin of the object's +0x10C turns the facing and dies down.
GVDA_FUNC(func_8025E830) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    run.sound_once(0x2408C081, 0x20000);
    uint32_t obj = run.object();
    // The sum is cut to 16 bits so that the angle wraps round: facing 32512 plus spin 4096 is
    // 36608, stored as -28928, the same direction. The turn uses the spin from before this step's
    // decay.
    player::facing_yaw::store(rdram, p, static_cast<int16_t>(player::facing_yaw::load(rdram, p) + spin::load(rdram, obj)));
    // Integer decay to eight tenths, multiplying first so that the fraction is not lost. 4096 goes
    // to 3276, 2620, 2096 and then 1676, so it drops below the 2048 limit on the fourth step. The
    // division truncates toward zero, so a spin of 1 becomes 0.
    spin::store(rdram, obj, spin::load(rdram, obj) * 8 / 10);
    const uint32_t moved = run.call(slot(fn::func_8025DF04), {p, f32_to_bits(0.0f)});
    if (moved != 0) {
        run.take(moved);
    } else {
        // Compares the decayed spin with its sign, so a negative spin takes the slow branch at
        // once, however large it is.
        if (spin::load(rdram, run.object()) > 2048) {
            run.animate(7);
        } else {
            run.animate(8);
            if (animation_ended(run)) {
                // Any spin left over is cleared before the change, so that none is carried into
                // 0x08100340.
                spin::store(rdram, run.object(), 0);
                run.set_action(0x08100340);
            }
        }
        run.call(slot(fn::func_8025DD70), {p});
    }
    run.finish();
}

// Spin action 0x00100344.
GVDA_FUNC(func_8025E930) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    spin::store(rdram, run.object(), 0);
    // The action argument picks one of two endings: nonzero plays animation 12 and leaves for
    // 0x08100340 at frame 0, while zero plays animation 11 to its end and goes on to 0x00100345.
    if (player::action_argument::load(rdram, p) != 0) {
        run.animate(12);
        if (object::animation_frame::load(rdram, run.object()) == 0) {
            run.set_action(0x08100340);
        }
    } else {
        run.animate(11);
        if (animation_ended(run)) {
            run.set_action(0x00100345);
        }
    }
    // The movement runs only while the result is still 0, which keeps it from acting on top of an
    // action change made above.
    if (run.result() == 0) {
        // The return value is narrowed to a signed 16-bit number before it becomes a float, so
        // 0xFFF6 is passed on as -10.0 and not as 65526.0.
        const int16_t lift = static_cast<int16_t>(run.call(slot(fn::func_802510DC), {p}));
        run.take(run.call(slot(fn::func_8025DF04), {p, f32_to_bits(static_cast<float>(lift))}));
    }
    run.finish();
}

// Hanging step to the point a1; v0 = 0 moved, 1 floor problem, 2 ceiling problem.
GVDA_FUNC(func_8025EB50) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t n = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x38);
    // Two words on the emulated stack serve as out-parameters: the floor and ceiling lookups leave
    // their surface pointers there, so the frame has to last until both have been read back.
    const uint32_t floor_out = frame.slot(0x2C), ceiling_out = frame.slot(0x28);
    // func_80251A48 gets the address of the point, and the coordinates are loaded from n only
    // afterwards, so any shift it makes to the point counts in the floor and ceiling lookups.
    set_gpr(ctx, reg::a0, n);
    set_gpr(ctx, reg::a1, f32_to_bits(50.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(50.0f));
    GVDA_CALL(func_80251A48);
    // Stored before the step is judged, so the wall surface is replaced even when the step is
    // refused.
    wall_surface::store(rdram, p, gpr(ctx, reg::v0));
    // By the MIPS o32 calling convention the first two floats go in f12 and f14, while the third
    // goes as raw bits in a2, with the out pointer in a3.
    set_f32(ctx, 12, lwc1(rdram, n));
    set_f32(ctx, 14, lwc1(rdram, n + 4));
    set_gpr(ctx, reg::a2, f32_to_bits(lwc1(rdram, n + 8)));
    set_gpr(ctx, reg::a3, floor_out);
    GVDA_CALL(func_80381900);
    const float floor_y = get_f32(ctx, 0);
    set_gpr(ctx, reg::a0, n);
    set_gpr(ctx, reg::a1, f32_to_bits(floor_y));
    set_gpr(ctx, reg::a2, ceiling_out);
    GVDA_CALL(func_80251AFC);
    const float ceiling_y = get_f32(ctx, 0);
    const uint32_t floor = lw(rdram, floor_out), ceiling = lw(rdram, ceiling_out);
    uint32_t result;
    // The order matters: both pointers are tested for null before the gap is judged and before the
    // ceiling's kind is read. A gap of 160 or less counts as a floor problem, and a ceiling of a
    // kind other than 5 as a ceiling problem.
    if (floor == 0) {
        result = 1;
    } else if (ceiling == 0) {
        result = 2;
    } else if (ceiling_y - floor_y <= 160.0f) {
        result = 1;
    } else if (surface::kind::load(rdram, ceiling) != 5) {
        result = 2;
    } else {
        // The distance from the point 160 above the step to the ceiling, accepted from -30 to 30.
        // With the point at height 850 and the ceiling at 1000, d is -10, so the step is taken and
        // the height becomes 840.
        const float d = ceiling_y - (lwc1(rdram, n + 4) + 160.0f);
        if (d < -30.0f) {
            result = 1;
        } else if (d > 30.0f) {
            result = 2;
        } else {
            // The corrected height is written back into the caller's point as well. The position,
            // floor and ceiling fields change only in this branch, so a refused step leaves them
            // as they were.
            swc1(rdram, n + 4, ceiling_y - 160.0f);
            player::pos_x::store(rdram, p, lwc1(rdram, n));
            player::pos_y::store(rdram, p, lwc1(rdram, n + 4));
            player::pos_z::store(rdram, p, lwc1(rdram, n + 8));
            player::floor::store(rdram, p, floor);
            player::floor_height::store(rdram, p, floor_y);
            player::ceiling::store(rdram, p, ceiling);
            player::ceiling_height::store(rdram, p, ceiling_y);
            result = 0;
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Lets go of a hanging ledge backwards.
GVDA_FUNC(func_8025F384) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    StackFrame frame(ctx, 0x30);
    const uint16_t facing = static_cast<uint16_t>(player::facing_yaw::load(rdram, p));
    player::vel_y::store(rdram, p, 0.0f);
    player::forward_speed::store(rdram, p, -8.0f);
    // Moves 60 units against the facing; at facing 0 the sine is 0 and the cosine 1, so z alone
    // drops by 60. The floor lookup below reads the new position and therefore has to come after
    // this.
    player::pos_x::store(rdram, p, player::pos_x::load(rdram, p) - 60.0f * sine(rdram, facing));
    player::pos_z::store(rdram, p, player::pos_z::load(rdram, p) - 60.0f * cosine(rdram, facing));
    set_f32(ctx, 12, player::pos_x::load(rdram, p));
    set_f32(ctx, 14, player::pos_y::load(rdram, p));
    set_gpr(ctx, reg::a2, f32_to_bits(player::pos_z::load(rdram, p)));
    set_gpr(ctx, reg::a3, frame.slot(0x2C));
    GVDA_CALL(func_80381900);
    const float floor_y = get_f32(ctx, 0);
    const float y = player::pos_y::load(rdram, p);
    // Takes the higher of the floor and a drop of 100. From height 500, a floor at 450 gives 450,
    // but a floor at 100 gives 400, which leaves the player in the air.
    player::pos_y::store(rdram, p, floor_y < y - 100.0f ? y - 100.0f : floor_y);
    run.set_action(0x010208B6);
    run.finish();
}

// The camera-side point moves out in front of the player over the first 14 frames.
GVDA_FUNC(func_8025F560) {
    const uint32_t p = gpr(ctx, reg::a0);
    // Distance in front of the player equals the timer value, capped at 14: timer 0 puts the point
    // on the player, 5 puts it 5 units ahead and 20 still gives 14.
    float d = static_cast<float>(player::action_timer::load(rdram, p));
    if (d > 14.0f) {
        d = 14.0f;
    }
    const uint16_t facing = static_cast<uint16_t>(player::facing_yaw::load(rdram, p));
    const uint32_t record = camera_side::load(rdram, p);
    swc1(rdram, record + 0x04, player::pos_x::load(rdram, p) + d * sine(rdram, facing));
    swc1(rdram, record + 0x08, player::pos_y::load(rdram, p));
    swc1(rdram, record + 0x0C, player::pos_z::load(rdram, p) + d * cosine(rdram, facing));
    // Counted up after use, and on past 14, since the cap applies to the distance and not to the
    // stored timer.
    player::action_timer::store(rdram, p, static_cast<uint16_t>(player::action_timer::load(rdram, p) + 1));
    player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) | 0x02000000);
}

// Sound a3 when the sub-state is a1 and the object's frame is a2.
GVDA_FUNC(func_80260F94) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t sub = gpr(ctx, reg::a1);
    // Narrowed to signed 16 bits to match the type of the object's animation frame.
    const int16_t at = static_cast<int16_t>(gpr(ctx, reg::a2));
    const uint32_t sound = gpr(ctx, reg::a3);
    const uint32_t obj = player::object::load(rdram, p);
    // The sub-state is compared by its low 16 bits, and both conditions must hold in the same
    // step, otherwise nothing is called.
    if (player::action_state::load(rdram, p) == static_cast<uint16_t>(sub) && object::animation_frame::load(rdram, obj) == at) {
        set_gpr(ctx, reg::a0, sound);
        set_gpr(ctx, reg::a1, obj + object::sound_position);
        GVDA_CALL(func_8031EB00);
    }
}

// Holding something: its behaviour, a hit or the heat decide the next action.
GVDA_FUNC(func_802619D0) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // The first matching test wins: the held object's behaviour beats a hit, and a hit beats the
    // heat limit, which has to be exceeded, so exactly 30 does not count.
    if (runs(rdram, ctx, player::held_object::load(rdram, p), 0x13001650)) {
        run.set_action(0x000008AE);
    } else if (object_hit(rdram, p)) {
        run.set_action_with(slot(fn::func_80253178), 0x0C400201);
    } else if (heat::load(rdram, p) > 30.0f) {
        run.set_action_with(slot(fn::func_80253178), 0x0002020D);
    } else if (run.call(slot(fn::func_80260AAC), {p}) != 0) {
        // A nonzero answer from func_80260AAC ends the step; it is reported as 1 whatever its
        // value was.
        run.take(1);
    } else {
        run.call(slot(fn::func_80255A34), {p});
        run.animate(63);
    }
    run.finish();
}

// Crouching: the input bits choose the next action.
GVDA_FUNC(func_80261DB4) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // Read once, so that all the tests below see the same bits. With several bits set the earliest
    // test decides: 0x0006 holds both 0x0002 and 0x0004 and leads to 0x01000883.
    const uint16_t in = input(rdram, p);
    if (in & 0x0400) {
        run.set_action(0x00020226);
    } else if (in & 0x0002) {
        run.set_action_with(slot(fn::func_802530A0), 0x01000883);
    } else if (in & 0x0004) {
        run.set_action(0x0100088C);
    } else if (in & 0x0008) {
        run.set_action(0x00000050);
    } else if (in & 0x0010) {
        run.set_action(0x0C008222);
    } else if (in & 0x4000) {
        // Bit 0x0001 decides between two targets: clear gives 0x0C008223, set gives the same
        // action as bit 0x0010 does above.
        run.set_action((in & 0x0001) == 0 ? 0x0C008223 : 0x0C008222);
    } else if (in & 0x2000) {
        // Passes 9 as the action argument, where func_80262C34 enters the same action without
        // giving one.
        run.set_action(0x00800380, 9);
    } else {
        run.call(slot(fn::func_80255A34), {p});
        run.animate(152);
    }
    run.finish();
}

// Exits are tried in the order hit, input bit 0x0400, gauge and func_80260AAC. If none applies,
// the player stays in the action with animation 186.
GVDA_FUNC(func_80262080) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (object_hit(rdram, p)) {
        run.set_action_with(slot(fn::func_80253178), 0x0C400205);
    } else if (input(rdram, p) & 0x0400) {
        run.set_action_with(slot(fn::func_80253178), 0x00020226);
    } else if (display_gauge::load(rdram, p) >= 1280) {
        run.set_action(0x08000207);
    } else if (run.call(slot(fn::func_80260AAC), {p}) != 0) {
        run.take(1);
    } else {
        run.animate(186);
        run.call(slot(fn::func_80255A34), {p});
        // Written only in a step that takes none of the exits, so it has to be renewed each step.
        body_byte_05::store(rdram, player::body_state::load(rdram, p), 2);
    }
    run.finish();
}

// Two input bits lead out, 0x0400 ahead of 0x0004. Otherwise func_8026217C does the whole step,
// and its answer becomes the result.
GVDA_FUNC(func_80262490) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (input(rdram, p) & 0x0400) {
        run.set_action_with(slot(fn::func_80253178), 0x00020226);
    } else if (input(rdram, p) & 0x0004) {
        run.set_action_with(slot(fn::func_80253178), 0x0100088C);
    } else {
        run.take(run.call(slot(fn::func_8026217C), {p, 141, 0x0C008220}));
    }
    run.finish();
}

// Common exits of a stationary action; a1 = the action a jump leads to (0: chosen).
GVDA_FUNC(func_80262C34) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // Taken from the register before any call is made, because calls reuse a1.
    const uint32_t follow_up = gpr(ctx, reg::a1);
    const uint16_t in = input(rdram, p);
    if (in & 0x0400) {
        run.set_action(0x00020226);
    } else if (in & 0x0010) {
        run.set_action(0x0C400201);
    } else if (in & 0x0002) {
        // A nonzero a1 names the jump action and goes through func_802530A0; with 0 the choice is
        // left to func_80252E5C, whose answer is taken as the result.
        if (follow_up != 0) {
            run.set_action_with(slot(fn::func_802530A0), follow_up);
        } else {
            run.take(run.call(slot(fn::func_80252E5C), {p}));
        }
    } else if (in & 0x000F) {
        run.take(run.call(slot(fn::func_80253218), {p}));
    } else if (in & 0x2000) {
        run.set_action(0x00800380);
    }
    run.finish();
}

// Landing sounds at two animation frames.
GVDA_FUNC(func_80263EE4) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t f1 = gpr(ctx, reg::a1), f2 = gpr(ctx, reg::a2);
    // The second frame is tested only if the first did not match, so a step makes one sound at
    // most. The function produces no action result, and func_80266FC8 ignores what it returns.
    if (run.call(slot(fn::func_80250D38), {p, f1}) == 0 && run.call(slot(fn::func_80250D38), {p, f2}) == 0) {
        return;
    }
    // Animation 146 selects the other sound of each pair. The state flag is checked before the
    // heat, so with flag 0x04 set a heat of 60 still gives the flag's sound.
    const bool tiptoe = object_animation::load(rdram, run.object()) == 146;
    if (player::state_flags::load(rdram, p) & 0x04) {
        run.call(slot(fn::func_80251310), {p, tiptoe ? 0x042F9081u : 0x042A9081u, 0});
    } else if (heat::load(rdram, p) > 50.0f) {
        sound_at_player(run, rdram, 0x042E0081);
    } else {
        run.call(slot(fn::func_80251310), {p, tiptoe ? 0x06208081u : 0x06108081u, 0});
    }
}

// Slows by the factor a1; v0 = 1 once the speed has died away.
GVDA_FUNC(func_80264D80) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const float factor = bits_to_f32(gpr(ctx, reg::a1));
    run.call(slot(fn::func_80264B54), {p});
    uint32_t result = 0;
    // When func_80251CFC answers nonzero, the speed is left alone here and the result stays 0.
    if (run.call(slot(fn::func_80251CFC), {p}) == 0) {
        const float speed = player::forward_speed::load(rdram, p) * factor;
        player::forward_speed::store(rdram, p, speed);
        // Squaring makes the test work for backward speeds too. With factor 0.98, a speed of 1.02
        // becomes about 0.9996, its square is below 1, and the speed is set to exactly 0.
        if (speed * speed < 1.0f) {
            set_speed(run, 0.0f);
            result = 1;
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Without input bit 0x0008 the answer is 0. With it, an area of kind 6 or a backward speed of at
// least 1 gives 1 straight away, and only otherwise does func_80251B54 decide.
GVDA_FUNC(func_80265458) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    uint32_t result = 0;
    if (input(rdram, p) & 0x0008) {
        if (area_kind(rdram, p) == 6 || player::forward_speed::load(rdram, p) <= -1.0f) {
            result = 1;
        } else {
            result = run.call(slot(fn::func_80251B54), {p, 0});
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Used by func_80266FC8 as a test as well as an exit: by the time it returns nonzero, the action
// has already been changed.
GVDA_FUNC(func_80265558) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (input(rdram, p) & 0x2000) {
        // The ledge record is followed only at speed 29 or more. Both limits must be met for the
        // leap with upward speed 20; a speed of 30 with a stored value of 48 goes to 0x00800457.
        if (player::forward_speed::load(rdram, p) >= 29.0f && lwc1(rdram, ledge_record::load(rdram, p) + 0x0C) > 48.0f) {
            player::vel_y::store(rdram, p, 20.0f);
            run.set_action(0x0188088A, 1);
        } else {
            run.set_action(0x00800457);
        }
    }
    run.finish();
}

// Walking: the exits in order, else the walk step.
GVDA_FUNC(func_80266734) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint16_t in = input(rdram, p);
    if (runs(rdram, ctx, player::held_object::load(rdram, p), 0x13001650)) {
        run.set_action(0x000008AE);
    } else if (object_hit(rdram, p)) {
        run.set_action_with(slot(fn::func_80253178), 0x04000440);
    } else if (run.call(slot(fn::func_80265458), {p}) != 0) {
        run.set_action(0x00000051);
    } else if (in & 0x2000) {
        run.set_action(0x80000588);
    } else if (in & 0x0002) {
        run.set_action_with(slot(fn::func_802530A0), 0x030008A0);
    } else if (in & 0x0020) {
        run.set_action(0x0000044B);
    } else if (in & 0x8000) {
        run.set_action_with(slot(fn::func_80253178), 0x04808459);
    } else {
        // The scaled value replaces the stored one, so func_80265244 and the effort test below
        // work from the scaled field. Running this twice on the same input would scale it twice.
        player::intended_magnitude::store(rdram, p, player::intended_magnitude::load(rdram, p) * lwc1(rdram, walk_magnitude_scale));
        run.call(slot(fn::func_80265244), {p});
        const uint32_t r = run.call(slot(fn::func_80255D88), {p});
        if (r == 0) {
            run.set_action(0x010008A1);
        } else {
            // Result 2 limits the speed to 16 but lets the walk go on; a slower player keeps the
            // speed it has.
            if (r == 2 && player::forward_speed::load(rdram, p) > 16.0f) {
                player::forward_speed::store(rdram, p, 16.0f);
            }
            run.call(slot(fn::func_80265B1C), {p});
            // The flag is raised when the scaled effort is more than 10 ahead of the real speed:
            // an effort of 30 at speed 16 sets it, at speed 20 it does not.
            if (lwc1(rdram, walk_effort_scale) * player::intended_magnitude::load(rdram, p) - player::forward_speed::load(rdram, p) > 10.0f) {
                player::frame_flags::store(rdram, p, player::frame_flags::load(rdram, p) | 0x01);
            }
        }
    }
    run.finish();
}

// Braking: the exits, else the braking step or the slide to a stop.
GVDA_FUNC(func_80266AF8) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint16_t in = input(rdram, p);
    if (in & 0x0008) {
        run.set_action(0x00000050);
    } else if (in & 0x0002) {
        run.set_action_with(slot(fn::func_802530A0), 0x01000887);
    } else if (in & 0x0020) {
        run.set_action(0x04000445);
    } else if (run.call(slot(fn::func_80265514), {p}) == 0) {
        run.set_action(0x04000440);
    } else if (run.call(slot(fn::func_80265080), {p, f32_to_bits(2.0f)}) != 0) {
        run.take(run.call(slot(fn::func_8026409C), {p, f32_to_bits(8.0f), 0x00000444, 0}));
    } else {
        // The floor's own offset is added to the base sound number, so the sound varies with the
        // surface.
        sound_at_player(run, rdram, player::surface_sound_offset::load(rdram, p) + 0x14000001);
        run.call(slot(fn::func_80251274), {p});
        const uint32_t r = run.call(slot(fn::func_80255D88), {p});
        if (r == 0) {
            run.set_action(0x0100088C);
        } else {
            if (r == 1) {
                player::frame_flags::store(rdram, p, player::frame_flags::load(rdram, p) | 0x01);
            }
            // Read after the ground step, so any change that step made to the speed counts in the
            // choice of animation.
            const float speed = player::forward_speed::load(rdram, p);
            if (speed >= 18.0f) {
                run.animate(188);
            } else {
                run.animate(189);
                if (animation_ended(run)) {
                    // A forward speed is passed on negated, so 12 becomes -12, while a speed of
                    // zero or less is replaced by 8.
                    const float out = speed <= 0.0f ? 8.0f : -speed;
                    run.take(run.call(slot(fn::func_8026409C), {p, f32_to_bits(out), 0x04000440, 0}));
                }
            }
        }
    }
    run.finish();
}

// Sliding on the floor.
GVDA_FUNC(func_80266FC8) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // Taken before the ground step, so the reactions below go by the floor the slide began the
    // step on.
    const uint32_t floor_class = run.call(slot(fn::func_8025177C), {p});
    const uint16_t in = input(rdram, p);
    bool done = false;
    // Bit 0x0010 suppresses all the exits in this block, so the player goes on to the slowing test
    // even with a jump bit set.
    if ((in & 0x0010) == 0) {
        if (run.call(slot(fn::func_80265458), {p}) != 0) {
            run.set_action(0x00000050);
            done = true;
        } else if (in & 0x0002) {
            run.take(run.call(slot(fn::func_80252E5C), {p}));
            done = true;
        } else if (run.call(slot(fn::func_80265558), {p}) != 0) {
            // func_80265558 has set the action itself, so here it is only reported.
            run.take(1);
            done = true;
        } else if (in & 0x0001) {
            run.set_action(0x04000440);
            done = true;
        } else if (in & 0x8000) {
            run.set_action(0x04808459);
            done = true;
        }
    }
    if (!done && run.call(slot(fn::func_802651B0), {p}) != 0) {
        run.set_action(0x0C400201);
        done = true;
    }
    if (!done) {
        const uint32_t r = run.call(slot(fn::func_80255D88), {p});
        if (r == 0) {
            run.set_action(0x0100088C);
        } else {
            // On result 2, floor class 19 hands the reaction to func_802552FC, while on other
            // floors the speed is cut to 0 and the animation below then runs at its minimum rate.
            if (r == 2) {
                if (floor_class == 19) {
                    run.call(slot(fn::func_802552FC), {p, 1});
                } else {
                    player::forward_speed::store(rdram, p, 0.0f);
                }
            }
            if (floor_class == 19) {
                run.animate(195);
                sound_at_player(run, rdram, player::surface_sound_offset::load(rdram, p) + 0x14000001);
                run.call(slot(fn::func_80251274), {p});
                player::frame_flags::store(rdram, p, player::frame_flags::load(rdram, p) | 0x01);
            } else {
                // Animation rate in 16.16 fixed point, where 65536 is normal speed: a speed of 4
                // gives 65536 and 8 gives 131072. The minimum of 4096, reached at 0.25, keeps the
                // animation moving when the speed is zero or negative.
                int32_t t = trunc_w(player::forward_speed::load(rdram, p) / 4.0f * 65536.0f);
                if (t < 4096) {
                    t = 4096;
                }
                run.call(slot(fn::func_80250B04), {p, 72, static_cast<uint32_t>(t)});
                run.call(slot(fn::func_80263EE4), {p, 10, 49});
            }
        }
    }
    run.finish();
}

// Landing: a jump at frame 5, else the landing step to a1.
GVDA_FUNC(func_80267FA4) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t next = gpr(ctx, reg::a1), jump = gpr(ctx, reg::a2), arg3 = gpr(ctx, reg::a3);
    // The fifth argument lies on the caller's stack because a0 to a3 carry the first four. It is
    // read before this function makes any call.
    const uint32_t arg4 = stack_arg(rdram, ctx, 0);
    const uint16_t timer = player::action_timer::load(rdram, p);
    // The timer stops at 5 because this branch does not count it up. Starting from 0, the first
    // five steps ignore the jump bit, and each later step accepts it until the landing ends.
    if (timer == 5) {
        if (input(rdram, p) & 0x0002) {
            run.set_action_with(slot(fn::func_802530A0), jump);
            run.finish();
            return;
        }
    } else {
        player::action_timer::store(rdram, p, static_cast<uint16_t>(timer + 1));
    }
    if (run.call(slot(fn::func_80264740), {p, f32_to_bits(4.0f)}) != 0) {
        run.set_action(next);
    } else {
        run.take(run.call(slot(fn::func_80267CE4), {p, next, arg3, arg4}));
    }
    run.finish();
}

// Stopping step: a1 animation, a2 the action on leaving the floor; v0 = the ground step's result
// (2: a wall stopped it), or 0 when no ground step ran.
GVDA_FUNC(func_80268DCC) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t animation = gpr(ctx, reg::a1), leave = gpr(ctx, reg::a2);
    // Starts at 0 and stays so on the slowing and braking paths. A ground step that leaves the
    // floor also gives 0, so a caller cannot tell these cases apart from v0 alone.
    uint32_t ground = 0;
    // While bit 0x0001 is held the player just slows by a factor of 0.98; neither the ground step
    // nor the heat below is reached.
    if (input(rdram, p) & 0x0001) {
        run.call(slot(fn::func_80264D80), {p, f32_to_bits(0.98f)});
    } else {
        if (player::forward_speed::load(rdram, p) >= 16.0f) {
            run.call(slot(fn::func_80265080), {p, f32_to_bits(2.0f)});
        } else {
            const uint32_t r = run.call(slot(fn::func_80255D88), {p});
            ground = r;
            if (r == 0) {
                run.set_action(leave);
            } else if (r == 2) {
                run.animate(108);
            } else {
                run.animate(animation);
                run.call(slot(fn::func_80251510), {p, 0x04088081});
            }
        }
        const int16_t kind = surface::kind::load(rdram, player::floor::load(rdram, p));
        if (kind >= 33 && kind <= 39) {
            // The heat change falls as the action timer rises: 13.5 at timer 0, 3.0 at 3 and -0.5
            // at 4, so from then on the floor kinds 33 to 39 lower the heat.
            const float timer = static_cast<float>(4 - static_cast<int32_t>(player::action_timer::load(rdram, p)));
            heat::store(rdram, p, heat::load(rdram, p) + (timer * 3.5f - 0.5f));
        }
    }
    set_gpr(ctx, reg::v0, ground);
}

// A hit comes first, then the shared exits of func_80268F78, and only then the stopping step,
// whose ground result is not used here.
GVDA_FUNC(func_80269300) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (object_hit(rdram, p)) {
        run.set_action_with(slot(fn::func_80253178), 0x0C000232);
    } else if (run.call(slot(fn::func_80268F78), {p, land_table, 0x802530A0}) != 0) {
        run.take(1);
    } else {
        run.call(slot(fn::func_80268DCC), {p, 66, 0x010008A1});
    }
    run.finish();
}

GVDA_FUNC(func_80269788) {
    Run run(rdram, ctx);
    StackFrame frame(ctx, 0x20);
    // The fifth argument has to be in the outgoing stack area before the call, and the frame has
    // to stay alive until the call returns.
    sw(rdram, frame.outgoing_arg(0), 0x0100088C);
    run.take(run.call(slot(fn::func_80269640), {run.p(), 77, 78, 0x0C000230}));
    run.finish();
}

// v0 = 1 on a fall deep enough onto a soft floor of an outdoor area.
GVDA_FUNC(func_8026A494) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t floor = player::floor::load(rdram, p);
    bool result = false;
    if (floor != 0) {
        const uint32_t kind = area_kind(rdram, p);
        const int16_t type = surface::kind::load(rdram, floor);
        // All the conditions must hold, and the drop must exceed 1000: from a reference height of
        // 2500, height 1400 passes and 1500 fails. The floor's upward normal must reach the limit,
        // which rules out steeper ground. The null test above protects these reads.
        result = (kind == 2 || kind == 3) && type != 1 && type != 48 && !(type >= 53 && type <= 55) &&
                 (surface::flags::load(rdram, floor) & 1) == 0 &&
                 player::reference_height::load(rdram, p) - player::pos_y::load(rdram, p) > 1000.0f &&
                 lwc1(rdram, deep_fall_slope) <= surface::normal_y::load(rdram, floor);
    }
    set_gpr(ctx, reg::v0, result ? 1 : 0);
}

// Conveyor floors carry the sliding player; v0 = 1 on one.
GVDA_FUNC(func_8026A62C) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t floor = player::floor::load(rdram, p);
    if (surface::kind::load(rdram, floor) != 44) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The low byte of the parameter becomes the high byte of a 16-bit angle, so 0x40 turns into
    // 0x4000, a quarter turn.
    const uint16_t along = static_cast<uint16_t>(surface::kind_parameter::load(rdram, floor) << 8);
    float vx = player::forward_vel_x::load(rdram, p) + sine(rdram, along) * lwc1(rdram, conveyor_push_x);
    float vz = player::forward_vel_z::load(rdram, p) + cosine(rdram, along) * lwc1(rdram, conveyor_push_z);
    const float limit = player::action::load(rdram, p) == 0x03000888 ? 48.0f : 32.0f;
    set_f32(ctx, 12, vx * vx + vz * vz);
    GVDA_CALL(func_80323A50);
    const float length = get_f32(ctx, 0);
    // Both parts are scaled by the same ratio, which keeps the direction: 30 and 40 have length
    // 50, and with limit 32 become 19.2 and 25.6. The division happens only above the limit, so a
    // length of zero cannot reach it.
    if (length > limit) {
        vx = vx * limit / length;
        vz = vz * limit / length;
    }
    // The sliding velocity and the actual velocity are written together so that they agree.
    player::forward_vel_x::store(rdram, p, vx);
    player::forward_vel_z::store(rdram, p, vz);
    player::vel_x::store(rdram, p, vx);
    player::vel_z::store(rdram, p, vz);
    // z goes in first and x second, which fits the use of cosine for z and sine for x above;
    // swapping them would change the stored slide direction.
    set_f32(ctx, 12, vz);
    set_f32(ctx, 14, vx);
    GVDA_CALL(func_8037A9A8);
    player::slide_yaw::store(rdram, p, static_cast<int16_t>(gpr(ctx, reg::v0)));
    set_gpr(ctx, reg::v0, 1);
}

// Jump 0x03000880: an early exit, a dive, or the air step.
GVDA_FUNC(func_8026B6A0) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // This check comes before the dive bit, so a step in which it answers nonzero cannot also
    // start a dive.
    if (run.call(slot(fn::func_8026A400), {p}) != 0) {
        run.take(1);
    } else if (input(rdram, p) & 0x8000) {
        run.set_action(0x008008A9);
    } else {
        run.call(slot(fn::func_8025163C), {p, 0x04008081, 0});
        run.call(slot(fn::func_8026B444), {p, 0x04000470, 77, 3});
    }
    run.finish();
}

// Jump 0x03000881, as 0x03000880 with its second sound.
GVDA_FUNC(func_8026B740) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (run.call(slot(fn::func_8026A400), {p}) != 0) {
        run.take(1);
    } else if (input(rdram, p) & 0x8000) {
        run.set_action(0x008008A9);
    } else {
        run.call(slot(fn::func_8025163C), {p, 0x04008081, 0x24038081});
        run.call(slot(fn::func_8026B444), {p, 0x04000472, 77, 3});
    }
    run.finish();
}

// Thrown forward: at least speed 15, landing hands the camera back to its default mode.
GVDA_FUNC(func_8026C738) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (object_hit(rdram, p)) {
        run.set_action_with(slot(fn::func_80253178), 0x0100088C);
        // Returns at once so that the air step below does not run after the action has changed.
        run.finish();
        return;
    }
    // Only raises the speed; anything faster is kept. It comes before the air step so that the
    // step moves with the corrected speed.
    if (player::forward_speed::load(rdram, p) < 15.0f) {
        player::forward_speed::store(rdram, p, 15.0f);
    }
    run.call(slot(fn::func_8025163C), {p, 0x04328081, 0});
    run.animate(65);
    switch (run.call(slot(fn::func_80256B24), {p, 0})) {
    case 1: {
        run.set_action(0x00000474);
        const uint32_t area_camera = lw(rdram, player::area::load(rdram, p) + 0x24);
        // The byte at +1 of the area's camera is passed as the mode to return to, and the camera
        // pointer is read from +0x24 of the area.
        run.call(slot(fn::func_80286188), {area_camera, lbu(rdram, area_camera + 1), 1});
        break;
    }
    // Result 2 sets the speed to 15 again after the air step, whatever that step left it at.
    case 2: player::forward_speed::store(rdram, p, 15.0f); break;
    case 6: run.call(slot(fn::func_8026A12C), {p}); break;
    default: break;
    }
    run.finish();
}

namespace {

// The speed is the fifth argument of func_8026D1B0, so it goes as raw bits into the outgoing stack
// area, and the local frame holds it until the call returns.
void knock_back_air(Run& run, uint8_t* rdram, velkor_context* ctx, uint32_t land, uint32_t wall, uint32_t animation, float speed) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(speed));
    run.call(callee_slots[fn::func_8026D1B0], {run.p(), land, wall, animation});
}

} // namespace

// func_8026A090 runs before the air step; landing and hitting a wall both lead to 0x00020461.
GVDA_FUNC(func_8026D508) {
    Run run(rdram, ctx);
    run.call(slot(fn::func_8026A090), {run.p()});
    knock_back_air(run, rdram, ctx, 0x00020461, 0x00020461, 45, 16.0f);
    run.finish();
}

// Same air step as func_8026D508 but with a sound first, animation 2 and 0x00020460 for both
// outcomes.
GVDA_FUNC(func_8026D560) {
    Run run(rdram, ctx);
    run.sound_once(0x2410C081, 0x20000);
    knock_back_air(run, rdram, ctx, 0x00020460, 0x00020460, 2, 16.0f);
    run.finish();
}

// func_8025118C comes first, then the air step that the jump handlers above also use, here with
// 0x04000471 as its action.
GVDA_FUNC(func_8026F614) {
    Run run(rdram, ctx);
    run.call(slot(fn::func_8025118C), {run.p()});
    run.call(slot(fn::func_8026B444), {run.p(), 0x04000471, 10, 1});
    run.finish();
}
