// Object behaviour routines, third group.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Behaviour routines for game objects, each working on the object that current(rdram) returns,
// with game memory in rdram and call arguments and results passed through the registers in ctx.
// Many switch on the object's action and do one frame's work per run. The words at +0xF4 to +0xFC
// are scratch space whose meaning belongs to the routine using them: a count, a distance or a
// squared radius. Some routines work as pairs through shared state: func_802F2F2C raises its
// parent's count and func_802F328C waits for eight, while func_802F4EB4 clears hit_count and
// func_802F547C acts when it is six.
constexpr uint32_t selector_word = global::selector_word;   // s16
constexpr uint32_t hit_count = global::hit_count;           // u8
constexpr uint32_t counter_copy = global::counter_copy;     // u8

using word_f4 = Field<int32_t, 0xF4>;
using float_f4 = Field<float, 0xF4>;
using float_f8 = Field<float, 0xF8>;
using float_fc = Field<float, 0xFC>;

// The global holds a pointer to the camera, so this takes two reads: the pointer, then the mode in
// the first byte it points to.
bool camera_silenced(uint8_t* rdram) { return lbu(rdram, lw(rdram, global::active_camera)) == 3; }

// Stores zero over the whole field, so flag bits such as the 0x20 set in func_802F2614 go as well.
void clear_active(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }

// func_802E5948: v0 non-zero when the conversation it runs has ended.
bool conversation(uint8_t* rdram, velkor_context* ctx, uint32_t message, float distance, uint32_t kind) {
    // Passes the address of the object's +0xF4, not its value. A routine that uses conversation
    // should therefore leave that word to the callee.
    set_gpr(ctx, reg::a0, current(rdram) + 0xF4);
    set_gpr(ctx, reg::a1, message);
    // The float travels in an integer register as its bit pattern; a plain cast would pass the
    // integer 400 instead of the bits of 400.0f.
    set_gpr(ctx, reg::a2, f32_to_bits(distance));
    set_gpr(ctx, reg::a3, kind);
    GVDA_CALL(func_802E5948);
    return gpr(ctx, reg::v0) != 0;
}

// Runs the step and returns the low half of v0 as flag bits. Callers that ignore the bits still
// need the call for the step itself.
int16_t flagged_step(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_802E5114);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

void spawn_sparkle(uint8_t* rdram, velkor_context* ctx) { spawn_child(rdram, ctx, current(rdram), 0, 0x13002AF0); }

} // namespace

GVDA_FUNC(func_802F0820) { object_sound_2(rdram, ctx, 0x41030001); }

// Sound chosen by the parameter, silent while the camera is in mode 3.
GVDA_FUNC(func_802F0898) {
    if (camera_silenced(rdram)) {
        return;
    }
    // Parameters other than 0, 1 and 2 play nothing.
    switch (object::parameter::load(rdram, current(rdram))) {
    case 0: object_sound_2(rdram, ctx, 0x90524001); break;
    case 1: object_sound_2(rdram, ctx, 0x80504001); break;
    case 2: object_sound_2(rdram, ctx, 0x50514001); break;
    default: break;
    }
}

GVDA_FUNC(func_802F09A4) {
    if (!camera_silenced(rdram)) {
        object_sound_2(rdram, ctx, 0x400E0001);
    }
}

// Removed once the save file's count over entries 0-24 reaches 120.
GVDA_FUNC(func_802F09F0) {
    // The file number counts from 1 here and the callee is given one less, so file 1 is passed as
    // 0.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 24);
    GVDA_CALL(func_8027A010);
    if (gpr_s(ctx, reg::v0) >= 120) {
        clear_active(rdram);
    }
}

// Talking object that falls into place: actions 0-4, then its per-frame step.
GVDA_FUNC(func_802F1370) {
    // The path is 0 to 1 after message 109, then 2, 3, 4 and back to 1 after message 111. Action 1
    // has no case: nothing in this routine leads from 1 to 2, so that change has to come from
    // outside.
    switch (action_of(rdram, current(rdram))) {
    case 0:
        if (conversation(rdram, ctx, 109, 400.0f, 1)) {
            set_action(rdram, 1);
        }
        break;
    case 2:
        if ((flagged_step(rdram, ctx) & 8) != 0) {
            set_action(rdram, 3);
        }
        break;
    case 3:
        flagged_step(rdram, ctx);
        // Tested after the step, so the stored height replaces the one the step left. The
        // threshold and the resting height are separate constants in memory.
        if (object::pos_y::load(rdram, current(rdram)) < lwc1(rdram, 0x80338730)) {
            object::pos_y::store(rdram, current(rdram), lwc1(rdram, 0x80338734));
            set_action(rdram, 4);
            object_sound(rdram, ctx, 0x5065D081);
            GVDA_CALL(func_803220F0);
        }
        break;
    case 4:
        if (conversation(rdram, ctx, 111, 700.0f, 2)) {
            GVDA_CALL(func_802A37AC);
            // A call with only float arguments takes the first two in f12 and f14 and the third as
            // raw bits in a2.
            set_f32(ctx, 12, lwc1(rdram, 0x80338738));
            set_f32(ctx, 14, -1024.0f);
            set_gpr(ctx, reg::a2, f32_to_bits(1890.0f));
            GVDA_CALL(func_802F2B88);
            set_action(rdram, 1);
        }
        break;
    default: break;
    }
    // Runs after every action, including those without a case.
    set_f32(ctx, 12, 180.0f);
    set_f32(ctx, 14, 150.0f);
    GVDA_CALL(func_802A390C);
}

// Rolling step: a burst on a hard landing, a speed cap, removal far below.
GVDA_FUNC(func_802F162C) {
    const int16_t bits = flagged_step(rdram, ctx);
    // The mask 9 demands bit 1 set and bit 8 clear: a result of 1 passes, while 9 and 8 do not.
    // The vertical speed is read after the step.
    if ((bits & 9) == 1 && object::vel_y::load(rdram, current(rdram)) > 10.0f) {
        object_sound(rdram, ctx, 0x30480081);
        GVDA_CALL(func_802A37AC);
    }
    uint32_t o = current(rdram);
    // The limit is stored as a double, so the speed is widened for the test. A speed above it
    // becomes 70, not the limit itself.
    if (static_cast<double>(object::forward_speed::load(rdram, o)) > ldc1(rdram, 0x80338740)) {
        object::forward_speed::store(rdram, o, 70.0f);
    }
    o = current(rdram);
    if (object::pos_y::load(rdram, o) < -1000.0f) {
        object::active::store(rdram, o, 0);
    }
}

// Blinks out after 300 frames.
GVDA_FUNC(func_802F19C8) {
    // The test holds on every frame from 301 on, so the helper is called again each time with the
    // same start frame.
    if (timer_of(rdram) > 300) {
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, 300);
        GVDA_CALL(func_802E5824);
    }
}

// Writes these four fields only; position, velocity and action stay as they were. func_802F2498
// does the same with its own constants and a lower opacity.
GVDA_FUNC(func_802F1FD0) {
    const uint32_t o = current(rdram);
    object::gravity::store(rdram, o, lwc1(rdram, 0x803387F8));
    object::motion_parameter::store(rdram, o, lwc1(rdram, 0x803387FC));
    object::buoyancy::store(rdram, o, 1.5f);
    object::opacity::store(rdram, o, 255);
}

GVDA_FUNC(func_802F2498) {
    const uint32_t o = current(rdram);
    object::gravity::store(rdram, o, lwc1(rdram, 0x8033880C));
    object::motion_parameter::store(rdram, o, lwc1(rdram, 0x80338810));
    object::buoyancy::store(rdram, o, lwc1(rdram, 0x80338814));
    object::opacity::store(rdram, o, 150);
}

// Sets off toward the home position over 30 frames.
GVDA_FUNC(func_802F2614) {
    uint32_t o = current(rdram);
    const float dx = object::home_x::load(rdram, o) - object::pos_x::load(rdram, o);
    const float dz = object::home_z::load(rdram, o) - object::pos_z::load(rdram, o);
    // The z difference goes first, in keeping with headings where x takes the sine and z the
    // cosine, as in func_802F36A4.
    object::heading::store(rdram, current(rdram), angle_of(rdram, ctx, dz, dx));
    // The horizontal distance is kept in +0xF4 and read back for the speed below.
    float_f4::store(rdram, current(rdram), square_root(rdram, ctx, dx * dx + dz * dz));
    o = current(rdram);
    // Speeds are the remaining distance over 30 frames: a home 300 higher and 600 away gives 10 up
    // and 20 forward per frame.
    object::vel_y::store(rdram, o, (object::home_y::load(rdram, o) - object::pos_y::load(rdram, o)) / 30.0f);
    object::forward_speed::store(rdram, o, float_f4::load(rdram, o) / 30.0f);
    // Keeps the height at the start of the flight.
    float_fc::store(rdram, o, object::pos_y::load(rdram, o));
    uint32_t model = 173;
    // Parameter 0 always gives 173. A nonzero parameter gives 176, unless selector_word is 5.
    if (object::parameter::load(rdram, o) != 0 && lh(rdram, selector_word) != 5) {
        model = 176;
    }
    set_gpr(ctx, reg::a0, model);
    set_gpr(ctx, reg::a1, o);
    GVDA_CALL(func_8029000C);
    set_gpr(ctx, reg::a0, 10);
    GVDA_CALL(func_802A4750);
    o = current(rdram);
    // The bit is ORed in so that the flags already in the field survive.
    object::active::store(rdram, o, static_cast<int16_t>(object::active::load(rdram, o) | 0x20));
    GVDA_CALL(func_802A05B4);
}

// a1-a3 f32 point: spawns the object flying to it; v0 = the new object.
GVDA_FUNC(func_802F2AA0) {
    // The target must be read first, because a1 to a3 are reused for the spawn call below.
    const uint32_t hx = gpr(ctx, reg::a1), hy = gpr(ctx, reg::a2), hz = gpr(ctx, reg::a3);
    const uint32_t o = current(rdram);
    StackFrame frame(ctx, 0x40);
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 122);
    set_gpr(ctx, reg::a3, 0x13003E64);
    // Arguments from the fifth on go on the stack. The position is cut to a whole number toward
    // zero, so 12.9 becomes 12 and -12.9 becomes -12.
    sw(rdram, frame.outgoing_arg(0), s16_word(trunc_w(object::pos_x::load(rdram, o))));
    sw(rdram, frame.outgoing_arg(1), s16_word(trunc_w(object::pos_y::load(rdram, o))));
    sw(rdram, frame.outgoing_arg(2), s16_word(trunc_w(object::pos_z::load(rdram, o))));
    sw(rdram, frame.outgoing_arg(3), 0);
    sw(rdram, frame.outgoing_arg(4), 0);
    sw(rdram, frame.outgoing_arg(5), 0);
    GVDA_CALL(func_8029E9AC);
    const uint32_t spawned = gpr(ctx, reg::v0);
    object::parameter_word::store(rdram, spawned, object::parameter_word::load(rdram, current(rdram)));
    // The point is still raw float bits, so it is stored as words without conversion.
    // func_802F2614 reads these home fields as its target.
    sw(rdram, object::home_x::at(spawned), hx);
    sw(rdram, object::home_y::at(spawned), hy);
    sw(rdram, object::home_z::at(spawned), hz);
    object::rotation_x::store(rdram, spawned, 0);
    object::rotation_z::store(rdram, spawned, 0);
    set_gpr(ctx, reg::v0, spawned);
}

// Collected: counts up in the parent, shows the count and plays its note.
GVDA_FUNC(func_802F2F2C) {
    // Only bit 0x8000 counts as collected. The whole field is cleared at the end, so one touch is
    // not counted twice.
    if ((object::interaction::load(rdram, current(rdram)) & 0x8000) == 0) {
        return;
    }
    const uint32_t parent = object::parent::load(rdram, current(rdram));
    // Without a parent there is no count and no note, but the closing steps still run.
    if (parent != 0) {
        word_f4::store(rdram, parent, word_f4::load(rdram, parent) + 1);
        const int32_t count = word_f4::load(rdram, parent);
        // The eighth is not shown as a number, though its note still plays; func_802F328C takes
        // over at that count.
        if (count != 8) {
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(count));
            set_gpr(ctx, reg::a1, 0);
            set_gpr(ctx, reg::a2, 0);
            set_gpr(ctx, reg::a3, 0);
            GVDA_CALL(func_802E5C6C);
        }
        // Each count moves the sound id up by 0x10000: 1 gives 0x78289081 and 8 gives 0x782F9081.
        const uint32_t low = static_cast<uint8_t>(word_f4::load(rdram, parent));
        sound_at(rdram, ctx, 0x78279081 + low * 0x10000, global::sound_fixed_position);
    }
    GVDA_CALL(func_802E5EA4);
    object::interaction::store(rdram, current(rdram), 0);
}

// Counter of the collected ones: at eight, the reward flies out and the counter goes.
GVDA_FUNC(func_802F328C) {
    uint32_t o = current(rdram);
    // Copied on every run, before the action is looked at, so the byte follows the count in all
    // actions.
    sb(rdram, counter_copy, static_cast<uint8_t>(word_f4::load(rdram, o)));
    switch (action_of(rdram, o)) {
    case 0:
        if (word_f4::load(rdram, o) == 8) {
            set_action(rdram, 1);
        }
        break;
    case 1:
        // The reward starts from the counter's own position once the timer reads 3, and only then
        // is the counter made inactive.
        if (timer_of(rdram) > 2) {
            set_f32(ctx, 12, object::pos_x::load(rdram, o));
            set_f32(ctx, 14, object::pos_y::load(rdram, o));
            set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
            GVDA_CALL(func_802F2C24);
            GVDA_CALL(func_802A37AC);
            clear_active(rdram);
        }
        break;
    default: break;
    }
}

// Rolling on a disc: a step outside it is undone whole.
GVDA_FUNC(func_802F36A4) {
    uint32_t o = current(rdram);
    // Saved before func_802F341C runs, so that a rejected step returns to the position held at the
    // start of the frame.
    const float x0 = object::pos_x::load(rdram, o), z0 = object::pos_z::load(rdram, o);
    GVDA_CALL(func_802F341C);
    o = current(rdram);
    const int32_t roll = object::angular_speed_x::load(rdram, o);
    // Integer division drops the fraction toward zero: a roll of 100 gives speed 1, and anything
    // between -63 and 63 gives 0.
    const float speed = static_cast<float>(roll / 64);
    object::forward_speed::store(rdram, o, speed);
    const uint16_t facing = static_cast<uint16_t>(object::heading_s16::load(rdram, o));
    object::vel_x::store(rdram, o, speed * sine(rdram, facing));
    object::vel_z::store(rdram, o, speed * cosine(rdram, facing));
    const float x = x0 + object::vel_x::load(rdram, o);
    const float z = z0 + object::vel_z::load(rdram, o);
    object::pos_x::store(rdram, o, x);
    object::pos_z::store(rdram, o, z);
    const float ex = x - float_f8::load(rdram, o), ez = z - float_fc::load(rdram, o);
    // The squared distance from the centre at +0xF8 and +0xFC is compared directly, so +0xF4 holds
    // the radius squared: 10000 for a radius of 100.
    if (ex * ex + ez * ez > float_f4::load(rdram, o)) {
        object::forward_speed::store(rdram, o, 0.0f);
        object::pos_x::store(rdram, o, x0);
        object::pos_z::store(rdram, o, z0);
        object::vel_x::store(rdram, o, 0.0f);
        object::vel_z::store(rdram, o, 0.0f);
    }
    // This runs after a rejected step too, so an object stopped at the edge keeps turning in
    // place.
    object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + object::angular_speed_x::load(rdram, o));
    // The mask makes the angle repeat every 0x2000, an eighth of a full turn of 0x10000. It also
    // keeps negative angles positive: -1 becomes 8191.
    set_f32(ctx, 12, static_cast<float>(object::rotation_x::load(rdram, o) & 0x1FFF));
    GVDA_CALL(func_802E3F68);
    o = current(rdram);
    if (get_f32(ctx, 0) < 528.0f && object::angular_speed_x::load(rdram, o) != 0) {
        object_sound(rdram, ctx, 0x32250081);
    }
}

// Hop: up at first, then a tumbling arc.
GVDA_FUNC(func_802F3DD0) {
    const uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) < 5) {
        object::vel_y::store(rdram, o, 40.0f);
        return;
    }
    // Each frame turns a sixteenth of a circle backward.
    object::angular_speed_x::store(rdram, o, -4096);
    object::angle_x::store(rdram, o, object::angle_x::load(rdram, o) + object::angular_speed_x::load(rdram, o));
    const uint16_t a = lhu(rdram, o + 0xC6);
    // At angle 0 the object rises at 32 with no forward speed; at 0xC000 it rises at 2 and moves
    // forward at 30; at half a turn it falls at 28.
    object::vel_y::store(rdram, o, cosine(rdram, a) * 30.0f + 2.0f);
    object::forward_speed::store(rdram, o, sine(rdram, a) * -30.0f);
}

// Hidden until its number comes up, then hops out leaving sparkles.
GVDA_FUNC(func_802F4710) {
    uint32_t o = current(rdram);
    switch (action_of(rdram, o)) {
    case 0:
        object::node_flags::store(rdram, o, object::node_flags::load(rdram, o) | 0x10);
        // Nothing here changes +0xF4; another routine must raise it to this object's parameter.
        // Until then the 0x10 flag is set again on every frame.
        if (object::parameter::load(rdram, o) == word_f4::load(rdram, o)) {
            object::vel_y::store(rdram, o, 40.0f);
            set_action(rdram, 3);
            o = current(rdram);
            object::node_flags::store(rdram, o, object::node_flags::load(rdram, o) & ~0x10);
            sound_at(rdram, ctx, 0x8063D081, global::sound_fixed_position);
        }
        break;
    case 1: {
        const int16_t bits = ground_step(rdram, ctx);
        set_gpr(ctx, reg::a0, s16_word(bits));
        GVDA_CALL(func_802F401C);
        spawn_sparkle(rdram, ctx);
        break;
    }
    case 2:
        ground_step(rdram, ctx);
        GVDA_CALL(func_802F3C54);
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, 30);
        GVDA_CALL(func_802E5824);
        break;
    case 3:
        ground_step(rdram, ctx);
        if (timer_of(rdram) > 17) {
            spawn_sparkle(rdram, ctx);
        }
        // Follows ground_step, so the speeds it writes are there for the next frame's step.
        GVDA_CALL(func_802F3DD0);
        if (timer_of(rdram) == 37) {
            GVDA_CALL(func_802A05D4);
            set_action(rdram, 1);
            // Must come after func_802F3DD0, which would otherwise overwrite the forward speed.
            object::forward_speed::store(rdram, current(rdram), 8.0f);
        }
        break;
    default: break;
    }
}

// Touched by the player: counts up the object running 0x13004148 and goes.
GVDA_FUNC(func_802F4B00) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, player_object(rdram));
    GVDA_CALL(func_802A1424);
    if (gpr(ctx, reg::v0) != 1) {
        return;
    }
    const uint32_t p = find_object(rdram, ctx, 0x13004148);
    // With no such object nothing is counted, but the touched object still goes.
    if (p != 0) {
        word_f4::store(rdram, p, word_f4::load(rdram, p) + 1);
    }
    clear_active(rdram);
}

// Four sides around the block, numbered 1-4.
GVDA_FUNC(func_802F4EB4) {
    struct Side {
        int32_t x, z, yaw;
    };
    // Each yaw points outward from the centre: with x as sine and z as cosine, 0x4000 faces +x and
    // -0x8000 faces -z.
    static constexpr Side sides[4] = {{0, 204, 0}, {0, -204, -0x8000}, {204, 0, 0x4000}, {-204, 0, -0x4000}};
    StackFrame frame(ctx, 0x40);
    for (int32_t k = 0; k < 4; ++k) {
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, 55);
        set_gpr(ctx, reg::a2, 0x130041F0);
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(sides[k].x));
        sw(rdram, frame.outgoing_arg(0), 51);
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(sides[k].z));
        sw(rdram, frame.outgoing_arg(2), 0);
        sw(rdram, frame.outgoing_arg(3), static_cast<uint32_t>(sides[k].yaw));
        sw(rdram, frame.outgoing_arg(4), 0);
        GVDA_CALL(func_8029EA24);
        object::parameter::store(rdram, gpr(ctx, reg::v0), k + 1);
    }
    // Starts the count afresh for func_802F547C, which waits for six.
    sb(rdram, hit_count, 0);
    const uint32_t o = current(rdram);
    float_fc::store(rdram, o, object::pos_y::load(rdram, o));
}

// Tilts under the player standing on it and takes a lost side back.
GVDA_FUNC(func_802F547C) {
    uint32_t o = current(rdram);
    const uint32_t p = player_object(rdram);
    const int16_t dx = static_cast<int16_t>(trunc_w(object::node_pos_x::load(rdram, p) - object::pos_x::load(rdram, o)));
    const int16_t dz = static_cast<int16_t>(trunc_w(object::node_pos_z::load(rdram, p) - object::pos_z::load(rdram, o)));
    const uint32_t under = object::standing_on::load(rdram, p);
    // The search runs only when the player is not on the object itself. Its address is the
    // behaviour func_802F4EB4 gives the sides. Standing elsewhere leaves the last tilt in place
    // and skips the count test.
    if (under != o && under != find_object(rdram, ctx, 0x130041F0)) {
        return;
    }
    o = current(rdram);
    // Four angle units per unit of offset: 100 along z gives 400 about x, and 100 along x gives
    // -400 about z.
    object::rotation_x::store(rdram, o, dz * 4);
    object::rotation_z::store(rdram, o, -dx * 4);
    if (lbu(rdram, hit_count) == 6) {
        sb(rdram, hit_count, 0);
        object::state_timer::store(rdram, o, 0);
        // Clears only bit 0x10, the flag func_802F4710 uses for hiding, and keeps the others.
        object::node_flags::store(rdram, o, object::node_flags::load(rdram, o) & ~0x10);
    }
}
