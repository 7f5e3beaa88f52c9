// Scripted player sequences: timed steps that move the player instead of the controller.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_116.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

using camera_mode = Field<int16_t, 0x1E>;       // of the camera record at the player's +0x94
using slide_distance = Field<float, 0x110>;     // of the player's object
using opacity = Field<int32_t, 0x17C>;          // of the spawned objects
using body_byte_05 = Field<uint8_t, 0x05>;      // of the body-state record
using body_byte_06 = Field<uint8_t, 0x06>;
using level_height = Field<int16_t, 0x76>;
using area_camera_byte = Field<uint32_t, 0x24>; // of the area record: address of a mode byte

// Viewport block that set_viewport fills in halfwords at +0, +2, +8 and +10. func_8025D040 and
// func_8025D1D4 both rewrite it before they pass its address on.
constexpr uint32_t sequence_viewport = 0x8032DB30;
constexpr uint32_t sequence_flag_1 = 0x8032DB48;
constexpr uint32_t transition_record_copy = 0x8032DB40;
constexpr uint32_t sequence_path = 0x8032DB5C;
// Read with t - 90 for timers 90 to 109 in func_8025CA48, so 20 bytes are used.
constexpr uint32_t sequence_byte_table = 0x8032DC3C;
constexpr uint32_t sequence_selector_1 = 0x8033B2BC;
constexpr uint32_t sequence_selector_2 = 0x8033B2BE;
constexpr uint32_t sequence_object = 0x8033B2A0;
// Three consecutive words holding object addresses. The third ends at 0x8033B2B0, where
// sequence_spinner starts, so an index above 2 would run into the spinner.
constexpr uint32_t sequence_trio = 0x8033B2A4;
constexpr uint32_t sequence_spinner = 0x8033B2B0;
constexpr uint32_t descent_limit = 0x80336708;  // f32
constexpr uint32_t descent_floor = 0x8033670C;  // f32
constexpr uint32_t descent_reset = 0x80336710;  // f32
constexpr uint32_t walk_in_limit = 0x80336714;  // f32
constexpr uint32_t walk_in_end = 0x80336718;    // f32
constexpr uint32_t water_height_value = 0x8033671C;

constexpr uint32_t effect_sound = 0x600B4001;

velkor_func_t* slot(fn::Id id) { return callee_slots[id]; }

// The mode lives in the camera record that the player points to, not in the player, so the pointer
// is loaded anew for each change.
void set_camera_mode(uint8_t* rdram, uint32_t p, int16_t mode) {
    camera_mode::store(rdram, player::area_camera::load(rdram, p), mode);
}

// Goes through the function slot to func_8025B0F8, which zeroes sub-state and timer and raises the
// step index. The current step still runs to its end; the new one starts on the handler's next
// pass.
void next_step(Run& run) { run.call(slot(fn::func_8025B0F8), {run.p()}); }

// timer++ that answers the value before the increment.
uint16_t count(uint8_t* rdram, uint32_t p) {
    // The returned value is the one before the increment, so a test such as count() == 37 holds on
    // the 38th counted pass. The stored timer is 16 bits and wraps to 0 after 65535.
    const uint16_t t = player::action_timer::load(rdram, p);
    player::action_timer::store(rdram, p, static_cast<uint16_t>(t + 1));
    return t;
}

uint16_t timer(uint8_t* rdram, uint32_t p) { return player::action_timer::load(rdram, p); }
uint16_t sub_state(uint8_t* rdram, uint32_t p) { return player::action_state::load(rdram, p); }
// The sub-state has no fixed meaning: most steps use it as a phase number, while func_8025C498
// keeps a speed in it and func_8025D1D4 a percentage.
void set_sub_state(uint8_t* rdram, uint32_t p, uint16_t s) { player::action_state::store(rdram, p, s); }

bool ended(Run& run) { return run.call(slot(fn::func_80250940), {run.p()}) != 0; }
// The float travels as its bit pattern, because it is passed in an integer argument register.
void set_speed(Run& run, float speed) { run.call(slot(fn::func_80251708), {run.p(), f32_to_bits(speed)}); }
void sound_at(Run& run, uint32_t sound, uint32_t obj) {
    run.call(slot(fn::func_8031EB00), {sound, obj + object::sound_position});
}
void text_line(Run& run, uint32_t line, uint32_t duration) { run.call(slot(fn::func_802DAAE4), {160, 227, line, duration}); }
void effects(Run& run, int32_t x, int32_t y, int32_t z, float radius) {
    run.call(slot(fn::func_8025BC80), {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z), f32_to_bits(radius)});
}

float approach(uint8_t* rdram, velkor_context* ctx, float value, float target, float step) {
    // The first two floats go in f12 and f14 and the third goes in a2 as raw bits; the answer
    // comes back in f0. Swapping the registers would swap value and target without any error.
    set_f32(ctx, 12, value);
    set_f32(ctx, 14, target);
    set_gpr(ctx, reg::a2, f32_to_bits(step));
    GVDA_CALL(func_80289B0C);
    return get_f32(ctx, 0);
}

uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t behaviour, int32_t x, int32_t y, int32_t z,
               int32_t ay = 0) {
    // The call takes ten arguments: four in a0 to a3 and six on the stack. The frame must exist
    // before the loop writes x, y, z, 0, ay, 0 into its outgoing slots.
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, lw(rdram, global::current_object));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, model);
    set_gpr(ctx, reg::a3, behaviour);
    const int32_t words[6] = {x, y, z, 0, ay, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        sw(rdram, frame.outgoing_arg(i), static_cast<uint32_t>(words[i]));
    }
    GVDA_CALL(func_8029E9AC);
    return gpr(ctx, reg::v0);
}

uint32_t trio(uint8_t* rdram, uint32_t i) { return lw(rdram, sequence_trio + 4 * i); }

// Index 0 gets its own model and behaviour and is the one the later steps move, fade and attach
// sounds to; 1 and 2 share the other pair. The addresses overwrite what sequence_trio held before.
void spawn_trio(uint8_t* rdram, velkor_context* ctx, const int32_t (&at)[3][3]) {
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t model = i == 0 ? 222 : 221;
        const uint32_t behaviour = i == 0 ? 0x13000EAC : 0x13000E88;
        sw(rdram, sequence_trio + 4 * i, spawn(rdram, ctx, model, behaviour, at[i][0], at[i][1], at[i][2]));
    }
}

void set_selectors(uint8_t* rdram, int16_t s0, int16_t s1, int16_t s2) {
    sh(rdram, global::sequence_selector_0, static_cast<uint16_t>(s0));
    sh(rdram, sequence_selector_1, static_cast<uint16_t>(s1));
    sh(rdram, sequence_selector_2, static_cast<uint16_t>(s2));
}

void set_flag_0(uint8_t* rdram, uint8_t v) { sb(rdram, global::sequence_flag_0, v); }
void set_flag_1(uint8_t* rdram, uint8_t v) { sb(rdram, sequence_flag_1, v); }

uint32_t body(uint8_t* rdram, uint32_t p) { return player::body_state::load(rdram, p); }

// Copies the player's position to the object's node position. func_8025D1D4 does the reverse copy
// in one of its branches, so check the direction before reusing this there.
void object_to_position(uint8_t* rdram, uint32_t p, uint32_t obj) {
    object::node_pos_x::store(rdram, obj, player::pos_x::load(rdram, p));
    object::node_pos_y::store(rdram, obj, player::pos_y::load(rdram, p));
    object::node_pos_z::store(rdram, obj, player::pos_z::load(rdram, p));
}

// The bits are ORed in, so flags raised earlier stay set.
void frame_flag(uint8_t* rdram, uint32_t p, uint32_t bits) {
    player::frame_flags::store(rdram, p, player::frame_flags::load(rdram, p) | bits);
}

// Runs step `index` of `steps`; none past the end. The handlers answer 0 whatever the step did.
template <size_t N>
void run_step(Run& run, uint8_t* rdram, const fn::Id (&steps)[N]) {
    // The action argument doubles as the step index. It is read once before the call, so a step
    // that calls next_step does not make its successor run in the same pass.
    const uint32_t index = player::action_argument::load(rdram, run.p());
    if (index < N) {
        run.call(slot(steps[index]), {run.p()});
    }
}

} // namespace

GVDA_FUNC(func_8025B0F8) {
    const uint32_t p = gpr(ctx, reg::a0);
    // Sub-state and timer are cleared together with the index change, because the next step reads
    // both as its own starting phase and clock. A step that needs a value to survive must keep it
    // elsewhere, as sequence_object and sequence_trio do.
    player::action_state::store(rdram, p, 0);
    player::action_timer::store(rdram, p, 0);
    player::action_argument::store(rdram, p, player::action_argument::load(rdram, p) + 1);
}

namespace {
void bow(uint8_t* rdram, velkor_context* ctx, uint32_t animation, uint32_t first, uint32_t second, uint32_t next) {
    // Run takes p from a0 in its constructor, so it has to be built before a call overwrites the
    // argument registers.
    Run run(rdram, ctx);
    StackFrame frame(ctx, 0x20);
    // The fifth and sixth arguments go on the stack: -2 and then the next action. The result of
    // func_8025AEA8 is not taken over, so finish() answers 0.
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(-2));
    sw(rdram, frame.outgoing_arg(1), next);
    run.call(slot(fn::func_8025AEA8), {run.p(), animation, first, second});
    run.finish();
}
} // namespace

// The two variants differ in animation, the pair of numbers passed with it, and the action handed
// on as the sixth argument.
GVDA_FUNC(func_8025B050) { bow(rdram, ctx, 62, 127, 136, 0x0080023C); }
GVDA_FUNC(func_8025B0A4) { bow(rdram, ctx, 85, 116, 129, 0x0C400201); }

// Action 0x04001301, step 0.
GVDA_FUNC(func_8025B11C) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // Cleared here and set to 63 in func_8025B2EC at timer 25, so the cue starts from a known
    // state.
    sh(rdram, global::cue_bits, 0);
    set_camera_mode(rdram, p, 9);
    // Bit 0 of the player object's node flags stays cleared through the next two steps;
    // func_8025B2EC sets it again from timer 118 on.
    object::node_flags::store(rdram, run.object(), object::node_flags::load(rdram, run.object()) & ~1u);
    next_step(run);
    run.finish();
}

// Step 1: the object comes once the camera has left mode 9.
GVDA_FUNC(func_8025B178) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // The order of the two tests matters: while the mode is still 9, count() is not reached and
    // the timer stands still. The wait of 38 passes therefore starts when the camera leaves mode
    // 9, not when the step begins.
    if (camera_mode::load(rdram, player::area_camera::load(rdram, p)) != 9 && count(rdram, p) == 37) {
        // The address is kept in sequence_object because steps 2 and 5 move this same object. It
        // starts at y 60, and 180 is the spawn's ay argument.
        sw(rdram, sequence_object, spawn(rdram, ctx, 22, 0x13002A48, -1328, 60, 4664, 180));
        next_step(run);
    }
    run.finish();
}

// Step 2: the object rises; the player is thrown up.
GVDA_FUNC(func_8025B234) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t obj = lw(rdram, sequence_object);
    object::pos_y::store(rdram, obj, approach(rdram, ctx, object::pos_y::load(rdram, obj), 260.0f, 10.0f));
    // The timer is read before count() raises it further down, so 0 holds on the first pass and
    // the sound is requested once.
    if (timer(rdram, p) == 0) {
        sound_at(run, 0x7017A081, obj);
    }
    if (count(rdram, p) == 38) {
        // The upward speed is given on the same pass that moves on to step 3, where the landing is
        // awaited.
        player::vel_y::store(rdram, p, 60.0f);
        next_step(run);
    }
    run.finish();
}

// Step 3: in the air from timer 118 until the player lands.
GVDA_FUNC(func_8025B2EC) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // This reads the same value that count() returns just below, since the increment comes after
    // it.
    if (timer(rdram, p) == 25) {
        sh(rdram, global::cue_bits, 63);
    }
    // With >= the block repeats on each pass from timer 118 until the landing is reported. That is
    // why the two sounds go through sound_once with their own flag bits, while the node flag can
    // simply be set again.
    if (count(rdram, p) >= 118) {
        const uint32_t o = run.object();
        object::node_flags::store(rdram, o, object::node_flags::load(rdram, o) | 1);
        run.sound_once(0x24048081, 0x20000);
        run.sound_once(0x0444A081, 0x10000);
        run.animate(77);
        set_speed(run, 10.0f);
        // An answer of 1 is taken as the landing. The landing calls and next_step share this
        // branch, so they run once and the step does not repeat them.
        if (run.call(slot(fn::func_80256B24), {p, 0}) == 1) {
            run.call(slot(fn::func_8032180C), {2, 816});
            run.call(slot(fn::func_802514AC), {p, 0x04088081});
            run.sound_at_object(0x24118081);
            next_step(run);
        }
    }
    run.finish();
}

// Step 4: landing.
GVDA_FUNC(func_8025B404) {
    Run run(rdram, ctx);
    run.animate(78);
    if (ended(run)) {
        next_step(run);
    }
    run.to_object();
    run.finish();
}

// Step 5: the object sinks away.
GVDA_FUNC(func_8025B454) {
    Run run(rdram, ctx);
    const uint32_t obj = lw(rdram, sequence_object);
    // True on the first pass alone, so the sound and the start of animation 194 are not requested
    // again while the object sinks.
    if (count(rdram, run.p()) == 0) {
        sound_at(run, 0x7016A081, obj);
        run.animate(194);
    }
    // The object drops 5 units a pass and the test includes 50 itself. Starting from 260 it takes
    // 42 passes, since 260 - 42 * 5 = 50.
    const float y = object::pos_y::load(rdram, obj) - 5.0f;
    object::pos_y::store(rdram, obj, y);
    if (y <= 50.0f) {
        // The object is handed off and the step ends in the same branch, so this step does not
        // move the object again through the stored address. Step 6 does not read sequence_object.
        run.call(slot(fn::func_802A0568), {obj});
        next_step(run);
    }
    run.to_object();
    run.finish();
}

// Step 6: back to control once the camera is free.
GVDA_FUNC(func_8025B520) {
    Run run(rdram, ctx);
    // Waits as long as the byte at +0x30 of the active camera is nonzero; there is no timeout.
    if (lbu(rdram, lw(rdram, global::active_camera) + 0x30) == 0) {
        sh(rdram, global::camera_flags_a, lhu(rdram, global::camera_flags_a) & ~0x2000u);
        // This replaces the action, so no next_step is needed after the last step. It is also the
        // same action that func_8025B0A4 passes on.
        run.set_action(0x0C400201);
    }
    run.to_object();
    run.finish();
}

GVDA_FUNC(func_8025B58C) {
    // The position in this array is the step number, and next_step adds one to it, so inserting an
    // entry shifts every later step. This handler does not advance the timer itself; steps that
    // need a clock call count().
    static constexpr fn::Id steps[] = {fn::func_8025B11C, fn::func_8025B178, fn::func_8025B234, fn::func_8025B2EC,
                                       fn::func_8025B404, fn::func_8025B454, fn::func_8025B520};
    Run run(rdram, ctx);
    run_step(run, rdram, steps);
    run.finish();
}

// Action 0x00001909, step 0: the fall into the scene and the landing.
GVDA_FUNC(func_8025B654) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // Everything in this branch is repeated on each pass until the landing, which holds x, z and
    // yaw in place during the fall. The height is not written here.
    if (sub_state(rdram, p) == 0) {
        player::input::store(rdram, p, player::input::load(rdram, p) | 0x80);
        player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) | 0x18);
        player::facing_yaw::store(rdram, p, static_cast<int16_t>(0x8000));
        player::pos_x::store(rdram, p, 0.0f);
        player::pos_z::store(rdram, p, 0.0f);
        set_speed(run, 0.0f);
        run.animate(86);
        if (run.call(slot(fn::func_80256B24), {p, 1}) == 1) {
            run.call(slot(fn::func_802492D0), {3871});
            run.call(slot(fn::func_802514AC), {p, 0x04088081});
            // The landing animation starts on the next pass, because the else-if below is not
            // reached in this one.
            set_sub_state(rdram, p, 1);
        }
    } else if (sub_state(rdram, p) == 1) {
        run.animate(87);
        if (ended(run)) {
            // The camera mode changes just before the step does, so mode 10 is already in place
            // when the slide of step 1 begins.
            set_camera_mode(rdram, p, 10);
            next_step(run);
        }
    }
    run.finish();
}

// Step 1: the player slides back along z, the object's +0x110.
GVDA_FUNC(func_8025B760) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t o = run.object();
    if (sub_state(rdram, p) == 0) {
        run.animate(37);
        // Zeroed on each pass of the first phase, so the slide starts from z 0 whatever the field
        // held before.
        slide_distance::store(rdram, o, 0.0f);
        if (run.call(slot(fn::func_8025097C), {p}) != 0) {
            run.call(slot(fn::func_802514AC), {p, 0x04088081});
            set_sub_state(rdram, p, 1);
        }
    } else if (sub_state(rdram, p) == 1) {
        const int16_t f = run.animate(38);
        // The sounds are tied to animation frames instead of the timer. Frame 60 keeps the default
        // sound, while 3 and 28 choose their own.
        if (f == 3 || f == 28 || f == 60) {
            run.call(slot(fn::func_80251310), {p, 0x04008081, 1});
            uint32_t sound = 0x24048081;
            if (f == 3) {
                // The counter modulo 3 is added into bits 16 and up to pick one of three
                // neighbouring sounds. A counter of 5 gives 2, and so 0x24008081 + 0x20000 =
                // 0x24028081.
                sound = 0x24008081 + ((lw(rdram, global::variation_counter) % 3) << 16);
            } else if (f == 28) {
                sound = 0x24038081;
            }
            sound_at(run, sound, o);
        }
        // From frame 3 on the distance falls by 32 a pass, so it becomes negative and the player
        // moves toward -z. It is not clamped; the end of the animation stops it.
        if (f > 2) {
            slide_distance::store(rdram, o, slide_distance::load(rdram, o) - 32.0f);
        }
        frame_flag(rdram, p, 0x08);
        if (ended(run)) {
            next_step(run);
        }
    }
    // The position is rebuilt from constants and the slide distance on each pass, so the distance
    // field is the one place that holds the progress.
    player::pos_x::store(rdram, p, 0.0f);
    player::pos_y::store(rdram, p, 307.0f);
    player::pos_z::store(rdram, p, slide_distance::load(rdram, o));
    // The object's position and angles are written after this call, so the values set below are
    // the ones that remain at the end of the step.
    run.call(slot(fn::func_80251020), {p});
    object_to_position(rdram, p, o);
    object::node_angle_x::store(rdram, o, 0);
    object::node_angle_y::store(rdram, o, player::facing_yaw::load(rdram, p));
    object::node_angle_z::store(rdram, o, 0);
    run.finish();
}

// Step 2: the player flies along the path, facing along it.
GVDA_FUNC(func_8025B9A8) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t o = run.object();
    StackFrame frame(ctx, 0x30);
    // The path routine gets this address and the code then reads three floats from it, at +0, +4
    // and +8.
    const uint32_t point = frame.slot(0x1C);
    if (sub_state(rdram, p) == 0) {
        run.animate(42);
        // The path is handed over once. Doing it on each pass would hand over the path's start
        // address again instead of letting the routine carry on.
        run.call(slot(fn::func_8037AFB8), {sequence_path});
        set_sub_state(rdram, p, 1);
    }
    // The sub-state is loaded again after the block above may have changed it from 0 to 1, so the
    // first point is fetched on the same pass that starts the path.
    if (sub_state(rdram, p) <= 1) {
        // A nonzero answer ends the flight: the point is not used, and sub-state 2 keeps later
        // passes from asking for another.
        if (run.call(slot(fn::func_8037AFE8), {point}) != 0) {
            run.set_action(0x0100088C);
            set_sub_state(rdram, p, 2);
        } else {
            // The differences are taken against the player's old position, so they must be
            // computed before the new point is stored below. Otherwise all three would be 0 and
            // the direction would be lost.
            const float dx = lwc1(rdram, point) - player::pos_x::load(rdram, p);
            const float dy = lwc1(rdram, point + 4) - player::pos_y::load(rdram, p);
            const float dz = lwc1(rdram, point + 8) - player::pos_z::load(rdram, p);
            set_f32(ctx, 12, dz);
            set_f32(ctx, 14, dx);
            GVDA_CALL(func_8037A9A8);
            const int16_t yaw = static_cast<int16_t>(gpr(ctx, reg::v0));
            // The squared horizontal length goes through func_80323A50, and its result is paired
            // with dy for the pitch, just as dz is paired with dx for the yaw.
            set_f32(ctx, 12, dx * dx + dz * dz);
            GVDA_CALL(func_80323A50);
            set_f32(ctx, 12, get_f32(ctx, 0));
            set_f32(ctx, 14, dy);
            GVDA_CALL(func_8037A9A8);
            const int16_t pitch = static_cast<int16_t>(gpr(ctx, reg::v0));
            player::pos_x::store(rdram, p, lwc1(rdram, point));
            player::pos_y::store(rdram, p, lwc1(rdram, point + 4));
            player::pos_z::store(rdram, p, lwc1(rdram, point + 8));
            object::node_angle_x::store(rdram, o, static_cast<int16_t>(-pitch));
            object::node_angle_y::store(rdram, o, yaw);
            // The roll comes from the change of yaw, so facing_yaw must still hold the old value
            // here and is updated on the next line. With an old yaw of 256 and a new one of 200
            // the roll is 56 * 20 = 1120. The product is cut to 16 bits, so a difference above
            // 1638 changes sign.
            object::node_angle_z::store(rdram, o, static_cast<int16_t>((player::facing_yaw::load(rdram, p) - yaw) * 20));
            player::facing_yaw::store(rdram, p, yaw);
        }
    } else if (sub_state(rdram, p) == 2) {
        run.set_action(0x0100088C);
    }
    body_byte_06::store(rdram, body(rdram, p), 5);
    object_to_position(rdram, p, o);
    frame_flag(rdram, p, 0x08);
    // The timer runs on through all sub-states of this step, so the transition comes on the 501st
    // pass whether or not the path has ended.
    if (count(rdram, p) == 500) {
        run.transition(23);
    }
    run.finish();
}

GVDA_FUNC(func_8025BBEC) {
    static constexpr fn::Id steps[] = {fn::func_8025B654, fn::func_8025B760, fn::func_8025B9A8};
    Run run(rdram, ctx);
    run_step(run, rdram, steps);
    run.finish();
}

// f0 = the floor height ahead of the object by its animation's displacement.
GVDA_FUNC(func_8025BEB8) {
    const uint32_t obj = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    // Both are addresses inside the frame for the called routines to write to. The offset is read
    // back as signed halfwords, x at +0 and z at +4; surface_out is not read here.
    const uint32_t offset = frame.slot(0x20), surface_out = frame.slot(0x1C);
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(object::node_angle_y::load(rdram, obj))));
    set_gpr(ctx, reg::a2, offset);
    GVDA_CALL(func_80250E54);
    set_f32(ctx, 12, object::node_pos_x::load(rdram, obj) + static_cast<float>(static_cast<int16_t>(lhu(rdram, offset))));
    // The query starts 10 units above the object's node height, while x and z are shifted by the
    // animation's displacement.
    set_f32(ctx, 14, object::node_pos_y::load(rdram, obj) + 10.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(object::node_pos_z::load(rdram, obj) +
                                      static_cast<float>(static_cast<int16_t>(lhu(rdram, offset + 4)))));
    set_gpr(ctx, reg::a3, surface_out);
    // The result is left in f0 as the answer of this function, so code added after this call must
    // not disturb f0.
    GVDA_CALL(func_80381900);
}

// Action 0x00001918, step 0: the landing.
GVDA_FUNC(func_8025BF64) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // The timer is 1 on the second pass of this step if the action starts it at 0. Later steps
    // meet 1 on their first pass, because func_8025D040 counts after the step has run.
    if (timer(rdram, p) == 1) {
        set_camera_mode(rdram, p, 11);
    }
    player::input::store(rdram, p, player::input::load(rdram, p) | 0x80);
    player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) | 0x18);
    run.animate(86);
    set_speed(run, 0.0f);
    if (run.call(slot(fn::func_80256B24), {p, 0}) == 1) {
        run.call(slot(fn::func_802514AC), {p, 0x04088081});
        next_step(run);
    }
    run.finish();
}

// Step 1: getting up; the spinner appears.
GVDA_FUNC(func_8025C014) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    run.animate(87);
    run.to_object();
    if (ended(run)) {
        // This is a separate field from the action timer, so the next_step call below does not
        // clear it.
        player::timer::store(rdram, p, 60);
        const uint32_t spinner = spawn(rdram, ctx, 122, 0x13002A48, 0, 2528, -1800);
        // Kept for steps 2 and 3. Both use the address without testing it, so this store has to
        // come before the step changes.
        sw(rdram, sequence_spinner, spinner);
        run.call(slot(fn::func_8029F404), {spinner, f32_to_bits(3.0f)});
        next_step(run);
    }
    run.finish();
}

// Step 2: looking up at the spinner.
GVDA_FUNC(func_8025C0C4) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t spinner = lw(rdram, sequence_spinner);
    if (sub_state(rdram, p) == 0) {
        run.animate(32);
        if (ended(run)) {
            set_sub_state(rdram, p, 1);
        }
    } else {
        run.animate(33);
    }
    // These times do not depend on the sub-state, so the step lasts until timer 255 however long
    // animation 32 takes.
    if (timer(rdram, p) == 90) {
        run.call(slot(fn::func_802492D0), {32});
    }
    if (timer(rdram, p) == 255) {
        next_step(run);
    }
    object::rotation_y::store(rdram, spinner, object::rotation_y::load(rdram, spinner) + 1024);
    // The coordinates repeat the spinner's spawn position, so moving the spinner means changing
    // them here too.
    effects(run, 0, 2528, -1800, 250.0f);
    sound_at(run, effect_sound, spinner);
    run.finish();
}

namespace {
// The fifth argument goes on the stack, so the routine receives kind, duration and then 255 three
// times.
void fade(Run& run, uint8_t* rdram, velkor_context* ctx, uint32_t kind, uint32_t duration) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), 255);
    run.call(slot(fn::func_8027B1A0), {kind, duration, 255, 255});
}
} // namespace

// Step 3: a white flash; the spinner gives way to the trio.
GVDA_FUNC(func_8025C1C0) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // The timer is read once, so the tests below all use the same value even after next_step has
    // reset the stored one.
    const uint16_t t = timer(rdram, p);
    if (t == 1) {
        fade(run, rdram, ctx, 1, 14);
    }
    if (t == 2) {
        run.call(slot(fn::func_8031EB00), {0x701EFF81, global::sound_fixed_position});
    }
    // The second fade starts at 44, four passes after the objects are exchanged at 40, so the
    // exchange falls between the two fades. The order of the blocks in the source is not the order
    // in time.
    if (t == 44) {
        fade(run, rdram, ctx, 0, 192);
    }
    if (t == 40) {
        run.call(slot(fn::func_802A0568), {lw(rdram, sequence_spinner)});
        static constexpr int32_t at[3][3] = {{0, 2428, -1300}, {200, 906, -1290}, {-200, 906, -1290}};
        spawn_trio(rdram, ctx, at);
        // Records the first of the trio under a global link as well, once its address exists.
        sw(rdram, global::sequence_object_link, trio(rdram, 0));
        opacity::store(rdram, trio(rdram, 0), 127);
        opacity::store(rdram, trio(rdram, 1), 255);
        opacity::store(rdram, trio(rdram, 2), 255);
        set_flag_0(rdram, 4);
        set_selectors(rdram, 4, 4, 5);
    }
    // The first object starts at 127 and is brought toward 255 with a step of 2. At that rate the
    // 128 units take 64 passes, t 276 to 339, which fits before the step ends at 355.
    if (t > 275) {
        const uint32_t o = trio(rdram, 0);
        opacity::store(rdram, o, trunc_w(approach(rdram, ctx, static_cast<float>(opacity::load(rdram, o)), 255.0f, 2.0f)));
    }
    // This may not start before 40: the trio's addresses are stored at t 40 by the block above,
    // which also has to stay ahead of this one.
    if (t >= 40) {
        effects(run, 0, 2628, -1300, 150.0f);
        sound_at(run, effect_sound, trio(rdram, 0));
    }
    if (t == 355) {
        next_step(run);
    }
    run.finish();
}

// Step 4: the first of the trio comes down, slowing as it nears.
GVDA_FUNC(func_8025C498) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t o = trio(rdram, 0);
    effects(run, 0, trunc_w(object::pos_y::load(rdram, o)), -1300, 150.0f);
    // The sub-state serves as the speed in tenths of a unit per pass. It is 0 at first because
    // next_step cleared it.
    int16_t s = static_cast<int16_t>(sub_state(rdram, p));
    // Above the limit the speed climbs by 5 up to 60, which is 6 units a pass. Below it the speed
    // drops by 2 until it is 26 or less, so coming from 60 it ends at 26, which is 2 units a pass.
    if (object::pos_y::load(rdram, o) >= lwc1(rdram, descent_limit)) {
        if (s < 60) {
            s = static_cast<int16_t>(s + 5);
        }
    } else {
        if (s > 26) {
            s = static_cast<int16_t>(s - 2);
        }
        run.animate(31);
    }
    set_sub_state(rdram, p, static_cast<uint16_t>(s));
    // Integer division drops the remainder: the first pass has s = 5 and moves nothing, and s = 10
    // moves 1 unit.
    float y = object::pos_y::load(rdram, o) - static_cast<float>(s / 10);
    // On reaching the floor value the height is set from descent_reset, a separate value in
    // memory, so the object does not keep sinking while the timer runs on.
    if (y <= lwc1(rdram, descent_floor)) {
        y = lwc1(rdram, descent_reset);
    }
    object::pos_y::store(rdram, o, y);
    sound_at(run, effect_sound, o);
    // The timer ends the step, not the height, so a change to the speeds must still bring the
    // object down within 584 passes.
    if (timer(rdram, p) >= 584) {
        next_step(run);
    }
    run.finish();
}

// Step 5: the player walks in along -z.
GVDA_FUNC(func_8025C600) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (timer(rdram, p) == 22) {
        sh(rdram, global::sequence_selector_0, 5);
    }
    float z = player::pos_z::load(rdram, p) - 20.0f;
    player::pos_z::store(rdram, p, z);
    // Passing the limit puts z on the exact end value, so the final position does not depend on
    // where the steps of 20 happened to fall.
    if (z <= lwc1(rdram, walk_in_limit)) {
        player::pos_z::store(rdram, p, lwc1(rdram, walk_in_end));
        next_step(run);
    }
    {
        StackFrame frame(ctx, 0x28);
        // The floor is asked for after z has moved, so the height belongs to the new spot. The
        // answer in f0 becomes the player's y before the object is placed there further down.
        set_f32(ctx, 12, player::pos_x::load(rdram, p));
        set_f32(ctx, 14, player::pos_y::load(rdram, p));
        set_gpr(ctx, reg::a2, f32_to_bits(player::pos_z::load(rdram, p)));
        set_gpr(ctx, reg::a3, frame.slot(0x1C));
        GVDA_CALL(func_80381900);
        player::pos_y::store(rdram, p, get_f32(ctx, 0));
    }
    run.call(slot(fn::func_80250B04), {p, 114, 0x80000});
    run.call(slot(fn::func_80263EE4), {p, 9, 45});
    object_to_position(rdram, p, run.object());
    frame_flag(rdram, p, 0x01);
    run.finish();
}

// Step 6: the first lines, with the cue flags.
GVDA_FUNC(func_8025C6F8) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (sub_state(rdram, p) == 0) {
        // Frame 8 is tested only during the first animation, so the call does not come again once
        // animation 34 has taken over.
        if (run.animate(30) == 8) {
            run.call(slot(fn::func_802574E8), {p});
        }
        if (ended(run)) {
            set_sub_state(rdram, p, 1);
        }
    } else {
        run.animate(34);
    }
    // The text and flags follow the timer alone and do not wait for the animation. Flag 0 goes 3,
    // 2, 1, 0 at timers 81, 145, 228 and 275, and flag 1 is up from 228 to 275.
    switch (timer(rdram, p)) {
    case 80:
        sh(rdram, global::sequence_selector_0, 6);
        break;
    case 81:
        set_flag_0(rdram, 3);
        break;
    case 145:
        set_flag_0(rdram, 2);
        break;
    case 228:
        set_flag_0(rdram, 1);
        set_flag_1(rdram, 1);
        break;
    case 230:
        text_line(run, 0, 30);
        run.call(slot(fn::func_80320E3C), {0, 60, 40});
        sound_at(run, 0x2438FF81, trio(rdram, 0));
        break;
    case 275:
        set_flag_0(rdram, 0);
        set_flag_1(rdram, 0);
        break;
    case 290:
        text_line(run, 1, 60);
        sound_at(run, 0x2439FF81, trio(rdram, 0));
        break;
    case 480:
        next_step(run);
        break;
    default:
        break;
    }
    run.finish();
}

// Step 7: lines 2 to 4.
GVDA_FUNC(func_8025C904) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // Written on each pass of the step, so a value put there in between does not last.
    sh(rdram, global::sequence_selector_0, 9);
    switch (timer(rdram, p)) {
    case 29:
        text_line(run, 2, 30);
        sound_at(run, 0x243AFF81, trio(rdram, 0));
        break;
    case 45:
        // Stays set past the end of this step; func_8025CA48 clears it at its timer 8.
        set_flag_1(rdram, 1);
        break;
    case 75:
        text_line(run, 3, 30);
        sound_at(run, 0x243BFF81, trio(rdram, 0));
        break;
    case 130:
        text_line(run, 4, 40);
        sound_at(run, 0x243CFF81, trio(rdram, 0));
        break;
    case 200:
        next_step(run);
        break;
    default:
        break;
    }
    run.finish();
}

// Step 8: the body bytes follow the table; cue flags.
GVDA_FUNC(func_8025CA48) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint16_t t = timer(rdram, p);
    const uint32_t b = body(rdram, p);
    if (t >= 90) {
        // The bound of 109 keeps the index between 0 and 19: t = 95 reads entry 5, and from 110 on
        // the byte is simply 2. Before 90 it is written just at 75 and 76.
        body_byte_05::store(rdram, b, t <= 109 ? lbu(rdram, sequence_byte_table + (t - 90)) : 2);
    }
    switch (t) {
    case 8:
        set_flag_1(rdram, 0);
        break;
    case 10:
    case 100:
        set_flag_0(rdram, 3);
        break;
    case 50:
        set_flag_0(rdram, 4);
        break;
    case 75:
        body_byte_05::store(rdram, b, 2);
        break;
    case 76:
        body_byte_05::store(rdram, b, 3);
        break;
    case 136:
        set_flag_0(rdram, 0);
        break;
    case 140:
        next_step(run);
        break;
    default:
        break;
    }
    run.finish();
}

// Step 9: the player's gesture; the music changes.
GVDA_FUNC(func_8025CBDC) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t b = body(rdram, p);
    // Two clocks run side by side here: the animation frame f drives the gesture and the body
    // bytes at its end, and the timer drives the flags and the end of the step.
    const int16_t f = run.animate(39);
    if (f == 77) {
        run.call(slot(fn::func_80257548), {p});
    }
    if (f == 88) {
        run.sound_at_object(0x240C8081);
    }
    if (f > 97) {
        body_byte_06::store(rdram, b, 2);
    }
    const uint16_t t = timer(rdram, p);
    if (t < 52) {
        body_byte_05::store(rdram, b, 2);
    }
    switch (t) {
    case 70:
        set_flag_0(rdram, 1);
        break;
    case 86:
        set_flag_0(rdram, 2);
        break;
    case 90:
        set_flag_0(rdram, 3);
        break;
    case 120:
        set_flag_0(rdram, 0);
        break;
    case 140:
        // The sound calls come two passes before the step ends at 142, so they are made once,
        // inside this step.
        run.call(slot(fn::func_80320EC4), {0, 60});
        run.call(slot(fn::func_802492D0), {3866});
        break;
    case 142:
        next_step(run);
        break;
    default:
        break;
    }
    run.finish();
}

// Step 10: the trio stand on the floor; lines 5 to 7.
GVDA_FUNC(func_8025CD6C) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    run.animate(194);
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t o = trio(rdram, i);
        // The floor routine reads its object from a0 and answers in f0, so a0 is set again for
        // each object and f0 is stored before another call is made. It samples the node position,
        // but the result goes to pos_y.
        set_gpr(ctx, reg::a0, o);
        GVDA_CALL(func_8025BEB8);
        object::pos_y::store(rdram, o, get_f32(ctx, 0));
    }
    switch (timer(rdram, p)) {
    // Timer 1 is the first pass of this step, so the selectors and flag 1 are set up once as it
    // begins.
    case 1:
        set_selectors(rdram, 0, 0, 2);
        set_flag_1(rdram, 1);
        text_line(run, 5, 30);
        sound_at(run, 0x243DFF81, trio(rdram, 0));
        break;
    case 55:
        text_line(run, 6, 40);
        break;
    case 130:
        text_line(run, 7, 50);
        sound_at(run, 0x243EFF81, trio(rdram, 0));
        break;
    case 350:
        next_step(run);
        break;
    default:
        break;
    }
    run.finish();
}

// Step 11: the last line.
GVDA_FUNC(func_8025CEF0) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t o = run.object();
    // Taken before the sub-state can change, so animation 36 starts on the pass after 35 has
    // ended, and the end of 36 is not tested.
    const bool first = sub_state(rdram, p) == 0;
    run.animate(first ? 35 : 36);
    set_gpr(ctx, reg::a0, o);
    GVDA_CALL(func_8025BEB8);
    object::node_pos_y::store(rdram, o, get_f32(ctx, 0));
    if (first && ended(run)) {
        set_sub_state(rdram, p, 1);
    }
    if (timer(rdram, p) == 95) {
        text_line(run, 0, 40);
        sound_at(run, 0x243FFF81, trio(rdram, 0));
    }
    if (timer(rdram, p) == 389) {
        next_step(run);
    }
    run.finish();
}

// Step 12: the exit, once.
GVDA_FUNC(func_8025CFE4) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // This is the last step and it never moves on, so it keeps being called. The sub-state is what
    // limits the transition and the water height to a single time.
    if (sub_state(rdram, p) == 0) {
        run.transition(24);
        sw(rdram, global::water_height_input, lw(rdram, water_height_value));
        set_sub_state(rdram, p, 1);
    }
    run.finish();
}

namespace {
void set_viewport(uint8_t* rdram, int16_t sx, int16_t sy, int16_t tx, int16_t ty) {
    // Offsets 4, 6, 12 and 14 of the block are not touched, so whatever they hold stays in effect.
    sh(rdram, sequence_viewport + 0, static_cast<uint16_t>(sx));
    sh(rdram, sequence_viewport + 2, static_cast<uint16_t>(sy));
    sh(rdram, sequence_viewport + 8, static_cast<uint16_t>(tx));
    sh(rdram, sequence_viewport + 10, static_cast<uint16_t>(ty));
}

// The viewport goes in as either the first or the second argument, with 0 for the other:
// func_8025D040 uses the second and func_8025D1D4 the first.
void install_viewport(Run& run, uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), 0);
    run.call(slot(fn::func_8027A7D0), {a, b, 0, 0});
}
} // namespace

GVDA_FUNC(func_8025D040) {
    // Thirteen steps in index order. None of them advances the timer, because the handler does it
    // for them; a count() added to a step would make its clock run twice as fast.
    static constexpr fn::Id steps[] = {fn::func_8025BF64, fn::func_8025C014, fn::func_8025C0C4, fn::func_8025C1C0,
                                       fn::func_8025C498, fn::func_8025C600, fn::func_8025C6F8, fn::func_8025C904,
                                       fn::func_8025CA48, fn::func_8025CBDC, fn::func_8025CD6C, fn::func_8025CEF0,
                                       fn::func_8025CFE4};
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    run_step(run, rdram, steps);
    // Counting after the step means a next_step reset to 0 becomes 1 at once. Each step after the
    // first therefore starts at timer 1, which the tests for 1 in steps 3 and 10 rely on.
    count(rdram, p);
    // The second value is 360, three quarters of the 480 that func_8025D1D4 starts from, while the
    // other three match its unshrunk values. It is written on each pass, whatever the step.
    set_viewport(rdram, 640, 360, 640, 480);
    install_viewport(run, rdram, ctx, 0, sequence_viewport);
    run.finish();
}

// Action 0x00001319: the view shrinks toward a corner while the player turns in place.
GVDA_FUNC(func_8025D1D4) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t o = run.object();
    set_camera_mode(rdram, p, 13);
    // The branch is taken once the player is more than 100 units below the level height: with a
    // height of 1000, below 900.
    if (player::pos_y::load(rdram, p) < static_cast<float>(level_height::load(rdram, p) - 100)) {
        const uint32_t mode_byte = area_camera_byte::load(rdram, player::area::load(rdram, p));
        // The area record holds the address of the mode byte, not the byte. The test skips the
        // call when the mode is already 3.
        if (lbu(rdram, mode_byte) != 3) {
            run.call(slot(fn::func_80286188), {mode_byte, 3, 1});
        }
        run.animate(178);
        // Here the object leads and the player follows, in position and in all three angles, the
        // reverse of object_to_position.
        player::pos_x::store(rdram, p, object::node_pos_x::load(rdram, o));
        player::pos_y::store(rdram, p, object::node_pos_y::load(rdram, o));
        player::pos_z::store(rdram, p, object::node_pos_z::load(rdram, o));
        player::facing_pitch::store(rdram, p, object::node_angle_x::load(rdram, o));
        player::facing_yaw::store(rdram, p, object::node_angle_y::load(rdram, o));
        player::facing_roll::store(rdram, p, object::node_angle_z::load(rdram, o));
        frame_flag(rdram, p, 0x20);
    } else {
        run.animate(194);
        // The object is not matched to the player on the pass where the timer is still 0.
        if (timer(rdram, p) != 0) {
            run.to_object();
        }
    }
    const uint32_t record = lw(rdram, global::transition_record);
    const uint8_t bits = lbu(rdram, record + 2);
    if (timer(rdram, p) > 60) {
        // The sub-state is the shrink in percent, growing by 2 a pass from 0 to 40, so it stops
        // changing after 20 passes.
        int16_t s = static_cast<int16_t>(sub_state(rdram, p));
        if (s < 40) {
            s = static_cast<int16_t>(s + 2);
            set_sub_state(rdram, p, static_cast<uint16_t>(s));
        }
        // At s = 40, a is 256 and b is 192, so the scale is 384 by 288. The centre shifts by 256 *
        // 56 / 100 = 143 and 192 * 66 / 100 = 126, giving 783 or 497 across and 606 or 354 down,
        // depending on the signs.
        int32_t a = s * 640 / 100;
        int32_t b = s * 480 / 100;
        // The sizes are taken before a and b may be negated, so the view shrinks the same way
        // whichever corner the record's bits 0x10 and 0x20 select.
        const int16_t sx = static_cast<int16_t>(640 - a), sy = static_cast<int16_t>(480 - b);
        if ((bits & 0x10) == 0) {
            a = -a;
        }
        if ((bits & 0x20) == 0) {
            b = -b;
        }
        set_viewport(rdram, sx, sy, static_cast<int16_t>(640 + a * 56 / 100), static_cast<int16_t>(480 + b * 66 / 100));
        install_viewport(run, rdram, ctx, sequence_viewport, 0);
    }
    if (timer(rdram, p) == 90) {
        run.call(slot(fn::func_802DA844), {});
    }
    // The address is stored again on each pass from 90 on, whereas the call just above is made
    // once.
    if (timer(rdram, p) >= 90) {
        sw(rdram, transition_record_copy, record);
    }
    // The timer is raised here, after the other tests, so they all see one value per pass.
    if (count(rdram, p) == 200) {
        run.transition(24);
    }
    // The top two bits give 0 to 3 quarter turns of 0x4000: 0x80 gives 2 and adds 0x8000. The sum
    // wraps in 16 bits. The player's yaw was copied earlier in the pass, so this turn is not yet
    // in it.
    object::node_angle_y::store(rdram, o, static_cast<int16_t>(object::node_angle_y::load(rdram, o) + (bits >> 6) * 0x4000));
    run.finish();
}

// Action 0x0000131A: the trio appear round the player.
GVDA_FUNC(func_8025D4F0) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    // The sub-state guards the setup, so the trio is spawned once while the rest of the function
    // runs on each pass.
    if (sub_state(rdram, p) == 0) {
        set_camera_mode(rdram, p, 12);
        static constexpr int32_t at[3][3] = {{60, 906, -1180}, {180, 906, -1170}, {-180, 906, -1170}};
        spawn_trio(rdram, ctx, at);
        for (uint32_t i = 0; i < 3; ++i) {
            opacity::store(rdram, trio(rdram, i), 255);
        }
        set_selectors(rdram, 11, 6, 7);
        set_sub_state(rdram, p, 1);
    }
    run.animate(29);
    run.to_object();
    const uint32_t o = run.object();
    // The half turn and the shift of 60 are relative and repeated on each pass, so they must
    // follow to_object; on a node that was not placed anew they would add up. They change the
    // object alone, not the player's own position or yaw.
    object::node_angle_y::store(rdram, o, static_cast<int16_t>(object::node_angle_y::load(rdram, o) - 0x8000));
    object::node_pos_x::store(rdram, o, object::node_pos_x::load(rdram, o) - 60.0f);
    body_byte_06::store(rdram, body(rdram, p), 5);
    // There is no step table for this action, so the timer is raised here and the transition comes
    // on the 301st pass.
    if (count(rdram, p) == 300) {
        run.transition(21);
    }
    run.finish();
}

// Before the group's handlers: a kind-35 floor ends a 0x00020000 action.
GVDA_FUNC(func_8025D70C) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t action = player::action::load(rdram, p);
    // Action 0x00021312 itself contains the bit 0x00020000, so without the last test it would be
    // set again on each pass over such a floor.
    if (surface::kind::load(rdram, player::floor::load(rdram, p)) == 35 && (action & 0x00020000) != 0 && action != 0x00021312) {
        Run run(rdram, ctx);
        run.call(slot(fn::func_802521A0), {p});
        // The setter's result goes straight to v0, so the caller can tell an action change from
        // the 0 answered below, which lets the group's handlers go on.
        set_gpr(ctx, reg::v0, run.call(slot(fn::func_80253178), {p, 0x00021312, 0}));
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}
