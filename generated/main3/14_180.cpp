// Object behaviour routines, fourth group.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Behaviour routines that act on the object from current(rdram), mostly by choosing one frame's
// work from its action and calling on through the registers in ctx. The words from +0xF4 to +0x104
// are reused between routines, as integers in some and floats in others, which is why one offset
// can have two accessors; a routine must read a word in the form it was written. Several objects
// depend on a linked one: func_802FFB38 and func_80303744 take their position from it and remove
// themselves when its action is 2. Others hand results on directly, as func_802F6588 does for
// func_802F6984.
constexpr uint32_t progress_byte = 0x8033B26D;        // u8
// Indexed by the member's parameter in func_80303744. The bytes are signed, so a height may be
// negative.
constexpr uint32_t ring_heights = 0x8033297C;         // s8 per member
constexpr uint32_t ring_scale = 0x80338B18;           // f32

using word_f4 = Field<int32_t, 0xF4>;
using float_f4 = Field<float, 0xF4>;
using word_f8 = Field<int32_t, 0xF8>;
using float_f8 = Field<float, 0xF8>;
using word_fc = Field<int32_t, 0xFC>;
using float_fc = Field<float, 0xFC>;
using word_100 = Field<int32_t, 0x100>;
using word_104 = Field<int32_t, 0x104>;
using float_104 = Field<float, 0x104>;
using word_1ac = Field<int32_t, 0x1AC>;
using word_1b0 = Field<int32_t, 0x1B0>;

void remove_current(uint8_t* rdram, velkor_context* ctx) { remove_object(rdram, ctx, current(rdram)); }

// Angles are cut to 16 bits and sign-extended, so 0x9000 is passed as -0x7000. The new angle is
// only returned; the caller has to store it.
int16_t turn_toward(uint8_t* rdram, velkor_context* ctx, int32_t from, int32_t to, int32_t step) {
    set_gpr(ctx, reg::a0, s16_word(from));
    set_gpr(ctx, reg::a1, s16_word(to));
    set_gpr(ctx, reg::a2, s16_word(step));
    GVDA_CALL(func_8029E530);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

void animation_index(uint8_t* rdram, velkor_context* ctx, uint32_t index) {
    set_gpr(ctx, reg::a0, index);
    GVDA_CALL(func_8029F464);
}

// Reads the position at the moment of the call, so an object that should show the effect elsewhere
// must be moved first and removed afterwards.
void effect_at_object(uint8_t* rdram, velkor_context* ctx, uint32_t kind) {
    const uint32_t o = current(rdram);
    set_gpr(ctx, reg::a0, kind);
    set_gpr(ctx, reg::a1, f32_to_bits(object::pos_x::load(rdram, o)));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_y::load(rdram, o)));
    set_gpr(ctx, reg::a3, f32_to_bits(object::pos_z::load(rdram, o)));
    GVDA_CALL(func_8027F9F0);
}

void player_knock(uint8_t* rdram, velkor_context* ctx, uint32_t a1, float a2) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, a1);
    // After two integer arguments the float goes in the third integer register, as bits.
    set_gpr(ctx, reg::a2, f32_to_bits(a2));
    GVDA_CALL(func_802AAE8C);
}

} // namespace

// Drifting object: across in action 0, then sinking away in action 1.
GVDA_FUNC(func_802F62E4) {
    const uint32_t o = current(rdram);
    switch (action_of(rdram, o)) {
    case 0:
        object::vel_x::store(rdram, o, -40.0f);
        object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::vel_x::load(rdram, o));
        // Counting from a timer of 0, the object makes 119 moves of 40, or 4760 units, before the
        // state changes. The sound still plays on that last frame.
        if (object::state_timer::load(rdram, o) > 117) {
            object::state::store(rdram, o, 1);
        }
        object_sound_2(rdram, ctx, 0x40188001);
        break;
    case 1:
        object::vel_x::store(rdram, o, -5.0f);
        object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::vel_x::load(rdram, o));
        object::vel_y::store(rdram, o, -10.0f);
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
        // Taken from home each frame instead of being added up, so z stays 2 below its home value
        // however long the object sinks.
        object::pos_z::store(rdram, o, object::home_z::load(rdram, o) - 2.0f);
        if (object::state_timer::load(rdram, o) > 50) {
            object::active::store(rdram, o, 0);
        }
        break;
    default: break;
    }
}

// f0 = the higher of the water level and the floor, raised by +0xFC; +0xF4 = 1 when the floor.
GVDA_FUNC(func_802F6588) {
    uint32_t o = current(rdram);
    StackFrame frame(ctx, 0x30);
    // The floor query writes a second result through this address. The routine does not use it,
    // but the callee must be given a place for it.
    const uint32_t surface_out = frame.slot(0x2C);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_z::load(rdram, o));
    GVDA_CALL(func_80381BA0);
    // Must be saved here, because the floor query returns its height in f0 as well.
    const float water = get_f32(ctx, 0);
    o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, surface_out);
    GVDA_CALL(func_80381900);
    const float floor = get_f32(ctx, 0);
    o = current(rdram);
    const float k = float_fc::load(rdram, o);
    // The raise is added to the floor side alone for the test, and a tie goes to the floor. With
    // floor 100 and raise 20, water at 110 gives 120 and flag 1, while water at 130 gives 150 and
    // flag 0.
    if (water > floor + k) {
        word_f4::store(rdram, o, 0);
        set_f32(ctx, 0, water + k);
    } else {
        word_f4::store(rdram, o, 1);
        set_f32(ctx, 0, floor + k);
    }
}

GVDA_FUNC(func_802F6984) {
    // Has to come first: it leaves the height in f0 and the floor flag in +0xF4, and both are used
    // below.
    GVDA_CALL(func_802F6588);
    uint32_t o = current(rdram);
    object::home_y::store(rdram, o, get_f32(ctx, 0));
    // The state is worked out anew each frame, 1 on the floor and 0 on water, and the switch below
    // already sees the new value. On the floor the object is set straight to the height.
    object::state::store(rdram, o, word_f4::load(rdram, o) != 0 ? 1 : 0);
    switch (action_of(rdram, o)) {
    case 0: GVDA_CALL(func_802F665C); break;
    case 1: object::pos_y::store(rdram, o, object::home_y::load(rdram, o)); break;
    default: break;
    }
}

GVDA_FUNC(func_802F7348) {
    const uint32_t o = current(rdram);
    // The first value is written directly, while the other two are loaded from constants in
    // memory.
    object::gravity::store(rdram, o, 0.5f);
    object::motion_parameter::store(rdram, o, lwc1(rdram, 0x80338924));
    object::buoyancy::store(rdram, o, lwc1(rdram, 0x80338928));
}

// Wakes when the player comes near, turns, then spins up until it flies off.
GVDA_FUNC(func_802F74DC) {
    uint32_t o = current(rdram);
    switch (action_of(rdram, o)) {
    case 0:
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_y::load(rdram, o));
        set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
        // The range is passed as a whole number, not as float bits like the height before it.
        set_gpr(ctx, reg::a3, 1300);
        GVDA_CALL(func_802E5208);
        if (gpr(ctx, reg::v0) != 0) {
            o = current(rdram);
            // The heading is fixed once on waking, from the reference angle of that frame.
            object::heading::store(rdram, o, object::reference_angle::load(rdram, o));
            object::forward_speed::store(rdram, o, 1.0f);
            GVDA_CALL(func_802F7398);
            set_action(rdram, 1);
            object_sound(rdram, ctx, 0x30560081);
        }
        break;
    case 1: {
        GVDA_CALL(func_802E5114);
        GVDA_CALL(func_802F7418);
        // Read before turn_toward, whose own call replaces v0.
        const int16_t target = static_cast<int16_t>(gpr(ctx, reg::v0));
        // At most 1024 units a frame is asked for, about 5.6 degrees. The action ends once the
        // timer passes 10, whether or not the target was reached.
        const int16_t yaw = turn_toward(rdram, ctx, object::rotation_y::load(rdram, current(rdram)), target, 1024);
        object::rotation_y::store(rdram, current(rdram), yaw);
        if (timer_of(rdram) > 10) {
            set_action(rdram, 2);
        }
        break;
    }
    case 2: {
        GVDA_CALL(func_802E5114);
        o = current(rdram);
        // Three sums feed each other, so the spin grows ever faster. From all zeros, +0xF4 runs 4,
        // 8, 12, the angular speed 4, 12, 24 and the rotation 4, 16, 40.
        float_f4::store(rdram, o, float_f4::load(rdram, o) + 4.0f);
        object::angular_speed_x::store(
            rdram, o, trunc_w(float_f4::load(rdram, o) + static_cast<float>(object::angular_speed_x::load(rdram, o))));
        object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + object::angular_speed_x::load(rdram, o));
        // 0x3900 is about 80 degrees of a 0x10000 turn.
        if (object::rotation_x::load(rdram, o) > 0x3900) {
            const uint16_t a = lhu(rdram, o + 0xD6);
            // Moved 500 units along the facing angle before the effect, since effect_at_object
            // uses the object's position.
            object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + sine(rdram, a) * 500.0f);
            object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + cosine(rdram, a) * 500.0f);
            effect_at_object(rdram, ctx, 2);
            player_knock(rdram, ctx, 0, 92.0f);
            object::active::store(rdram, current(rdram), 0);
            set_gpr(ctx, reg::a0, 0x30440081);
            GVDA_CALL(func_802CA144);
        }
        break;
    }
    default: break;
    }
}

// a0 index, a1-a3 position, stack yaw: one child of model 101.
GVDA_FUNC(func_802F7F1C) {
    // Only the low 8 bits of the index are kept. All incoming arguments are read before the
    // registers are filled for the spawn.
    const uint8_t index = static_cast<uint8_t>(gpr(ctx, reg::a0));
    const uint32_t x = gpr(ctx, reg::a1), y = gpr(ctx, reg::a2), z = gpr(ctx, reg::a3);
    // The fifth argument lies on the caller's stack, so it is fetched before this routine opens
    // its own frame.
    const uint32_t yaw = s16_word(static_cast<int32_t>(stack_arg(rdram, ctx, 0)));
    StackFrame frame(ctx, 0x40);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 101);
    set_gpr(ctx, reg::a3, 0x130044B8);
    sw(rdram, frame.outgoing_arg(0), x);
    sw(rdram, frame.outgoing_arg(1), y);
    sw(rdram, frame.outgoing_arg(2), z);
    sw(rdram, frame.outgoing_arg(3), 0);
    sw(rdram, frame.outgoing_arg(4), yaw);
    sw(rdram, frame.outgoing_arg(5), 0);
    GVDA_CALL(func_8029E9AC);
    // The new object is in v0 right after the call, and its parameter records which child it is.
    object::parameter::store(rdram, gpr(ctx, reg::v0), index);
}

GVDA_FUNC(func_802F7FA0) {
    struct Child {
        int32_t x, y, z, yaw;
    };
    // Positions are whole numbers. The two nonzero yaws are about 135 degrees to either side, with
    // 0x10000 as a full turn.
    static constexpr Child children[4] = {
        {400, -350, -2700, 0}, {650, -350, -940, -24577}, {-550, -350, -770, 0x5FFF}, {100, -350, -1700, 0}};
    StackFrame frame(ctx, 0x20);
    for (uint32_t k = 0; k < 4; ++k) {
        // Children are numbered from 1. The registers are filled again on each pass because
        // func_802F7F1C overwrites them.
        set_gpr(ctx, reg::a0, k + 1);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(children[k].x));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(children[k].y));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(children[k].z));
        // func_802F7F1C picks this up as its stack argument 0.
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(children[k].yaw));
        GVDA_CALL(func_802F7F1C);
    }
    const uint32_t o = current(rdram);
    word_f4::store(rdram, o, 1);
    word_fc::store(rdram, o, 0);
}

GVDA_FUNC(func_802F893C) {
    GVDA_CALL(func_8029FF04);
    // Any other result leaves the action as it is, so the check is simply made again on the next
    // run.
    if (gpr(ctx, reg::v0) == 1) {
        animation_index(rdram, ctx, 0);
        set_action(rdram, 4);
    }
}

GVDA_FUNC(func_802F8A34) {
    // Cleared before ground_step so that the step has no forward speed to work with.
    object::forward_speed::store(rdram, current(rdram), 0.0f);
    ground_step(rdram, ctx);
    const uint32_t o = current(rdram);
    // +0xF4 works as a latch: going from 1 to 2 makes the call happen once. A parameter of 1
    // passes 4.
    if (word_f4::load(rdram, o) == 1) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::parameter::load(rdram, o) + 3));
        GVDA_CALL(func_802AB558);
        word_f4::store(rdram, current(rdram), 2);
    }
}

// Walking action: toward +0x100 until it reaches the point, then the jump.
GVDA_FUNC(func_802F93A8) {
    uint32_t o = current(rdram);
    // Sampled before the animation is selected, so the footstep test at the end uses the frame the
    // object came in with.
    const int16_t frame_number = object::animation_frame::load(rdram, o);
    object::forward_speed::store(rdram, o, 10.0f);
    ground_step(rdram, ctx);
    animation_index(rdram, ctx, 1);
    // Done only on the first frame of the action.
    if (timer_of(rdram) == 0) {
        set_gpr(ctx, reg::a0, 173);
        set_gpr(ctx, reg::a1, current(rdram));
        GVDA_CALL(func_8029000C);
    }
    o = current(rdram);
    // Turns by up to 1280 units a frame, about 7 degrees, and stores the result over the old
    // heading.
    object::heading::store(rdram, o, turn_toward(rdram, ctx, object::heading::load(rdram, o), word_100::load(rdram, o), 1280));
    o = current(rdram);
    {
        // The inner block closes the stack frame as soon as the call is done; v0 is still there
        // for the test that follows.
        StackFrame frame(ctx, 0x20);
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, f32_to_bits(object::home_x::load(rdram, o)));
        // The height of the target is fixed, given as float bits, while x and z come from the home
        // position.
        set_gpr(ctx, reg::a2, 0x45466000);
        set_gpr(ctx, reg::a3, f32_to_bits(object::home_z::load(rdram, o)));
        sw(rdram, frame.outgoing_arg(0), 200);
        GVDA_CALL(func_802E52B8);
    }
    if (gpr(ctx, reg::v0) != 0) {
        animation_index(rdram, ctx, 2);
        object_sound(rdram, ctx, 0x306F3081);
        o = current(rdram);
        // These values replace the walking speed and the heading just turned, so the jump leaves
        // in a fixed direction, about a quarter turn negative.
        object::forward_speed::store(rdram, o, 50.0f);
        object::vel_y::store(rdram, o, 40.0f);
        object::heading::store(rdram, o, -0x3FFF);
        object::state::store(rdram, o, 4);
    }
    // Two footsteps per pass of the animation; they are tested on the jump frame too.
    if (frame_number == 0 || frame_number == 15) {
        object_sound(rdram, ctx, 0x306E2081);
    }
}

// Trigger: once armed, pauses and plays its jingle when the player comes near.
GVDA_FUNC(func_802FD950) {
    const uint32_t o = current(rdram);
    // +0xF4 arms the trigger and +0x104 marks it as done.
    if (word_f4::load(rdram, o) == 0 || word_104::load(rdram, o) != 0) {
        return;
    }
    // A nonzero +0xF8 skips the distance test, and below also the jingle. Otherwise 399 triggers
    // and 400 does not.
    if (word_f8::load(rdram, o) == 0 && !(object::reference_distance::load(rdram, o) < 400.0f)) {
        return;
    }
    // Set before the calls, so later runs stop at the first test.
    word_104::store(rdram, o, 1);
    set_gpr(ctx, reg::a0, 2);
    GVDA_CALL(func_802495E0);
    if (word_f8::load(rdram, current(rdram)) == 0) {
        GVDA_CALL(func_803221B8);
        // Stores a sign, not a flag: -1 when toggle_state is nonzero and 1 when it is zero.
        word_fc::store(rdram, current(rdram), lh(rdram, global::toggle_state) != 0 ? -1 : 1);
    }
}

GVDA_FUNC(func_802FE3B0) {
    // Set before the action runs, so each action's routine finds the sound already in place.
    object::defeat_sound::store(rdram, current(rdram), 0x5063C081);
    switch (action_of(rdram, current(rdram))) {
    case 0: GVDA_CALL(func_802FDEA8); break;
    case 1: GVDA_CALL(func_802FDFC4); break;
    case 2: GVDA_CALL(func_802FE37C); break;
    default: break;
    }
}

// Follower of the linked object's offset table.
GVDA_FUNC(func_802FFB38) {
    const uint32_t o = current(rdram);
    const uint32_t linked = object::parent::load(rdram, o);
    // The linked object is checked before its table is used, so a follower never reads the table
    // in that action.
    if (action_of(rdram, linked) == 2) {
        remove_current(rdram, ctx);
        return;
    }
    const int32_t i = object::parameter::load(rdram, o);
    // Parameter 0 has no place in the table; that object handles the sound calls below instead.
    if (i != 0) {
        // +0xF4 of the linked object holds the address of a table with 20 bytes per entry, so
        // parameter 3 reads at offset 60. The first three floats are x, y and z.
        const uint32_t entry = static_cast<uint32_t>(word_f4::load(rdram, linked)) + static_cast<uint32_t>(i) * 20;
        // The offsets are relative to the linked object's own parent, two links up from this
        // object.
        const uint32_t base = object::parent::load(rdram, linked);
        object::pos_x::store(rdram, o, lwc1(rdram, entry) + object::pos_x::load(rdram, base));
        object::pos_y::store(rdram, o, lwc1(rdram, entry + 4) + object::pos_y::load(rdram, base));
        object::pos_z::store(rdram, o, lwc1(rdram, entry + 8) + object::pos_z::load(rdram, base));
    } else if (word_1ac::load(rdram, linked) != 0) {
        GVDA_CALL(func_802A2320);
        set_gpr(ctx, reg::a0, 78);
        GVDA_CALL(func_802A2348);
    }
}

GVDA_FUNC(func_80301148) { object::parent::store(rdram, current(rdram), find_object(rdram, ctx, 0x1300478C)); }

// Bursts when the linked object's +0x1B0 is set.
GVDA_FUNC(func_80301180) {
    // The flag belongs to the linked object, so the link must already be set when this runs.
    if (word_1b0::load(rdram, object::parent::load(rdram, current(rdram))) == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, 0x300F0081);
    GVDA_CALL(func_802A37DC);
    effect_at_object(rdram, ctx, 1);
    player_knock(rdram, ctx, 127, 200.0f);
    set_gpr(ctx, reg::a0, 30);
    set_gpr(ctx, reg::a1, 138);
    set_gpr(ctx, reg::a2, f32_to_bits(3.0f));
    set_gpr(ctx, reg::a3, 4);
    GVDA_CALL(func_802AE0CC);
    // Comes last, because the effect above needs the current object's position.
    remove_current(rdram, ctx);
}

GVDA_FUNC(func_803020E4) {
    object_sound(rdram, ctx, 0x50706081);
    const uint32_t o = current(rdram);
    object::state::store(rdram, o, 3);
    object::vel_y::store(rdram, o, 0.0f);
    // Reads back the vertical speed cleared just above, so both become 0; swapping the two lines
    // would copy the old value.
    object::forward_speed::store(rdram, o, object::vel_y::load(rdram, o));
    float_104::store(rdram, o, lwc1(rdram, 0x80338AC8));
}

GVDA_FUNC(func_80302910) {
    switch (action_of(rdram, current(rdram))) {
    case 0: GVDA_CALL(func_803023E4); break;
    case 1: GVDA_CALL(func_8030267C); break;
    case 2: GVDA_CALL(func_803027AC); break;
    // Unlike the other actions, this one passes an argument, so a0 must be set first.
    case 3:
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_802FBA40);
        break;
    default: break;
    }
}

// Ring member circling the linked object, bobbing with the frame counter.
GVDA_FUNC(func_80303744) {
    uint32_t o = current(rdram);
    const uint32_t linked = object::parent::load(rdram, o);
    if (action_of(rdram, linked) == 2) {
        remove_current(rdram, ctx);
    }
    o = current(rdram);
    const int32_t index = object::parameter::load(rdram, o);
    float s = lwc1(rdram, ring_scale) * object::scale_x::load(rdram, linked);
    // 13107 is a fifth of a full turn, so members 0 to 4 stand 72 degrees apart and turn with the
    // linked object. The cast wraps the sum.
    const uint16_t a = static_cast<uint16_t>(index * 13107 + object::rotation_y::load(rdram, linked));
    // One bob takes 32 frames, since 32 times 2048 is 0x10000. Neighbouring members are a quarter
    // of a cycle apart.
    const uint16_t b = static_cast<uint16_t>(lw(rdram, global::frame_counter) * 2048 + static_cast<uint32_t>(index) * 0x4000);
    set_scale(rdram, ctx, s);
    o = current(rdram);
    // Member 5 is held to a height scale of 2, and s is lowered too so that its offsets match.
    // This follows set_scale, which would otherwise replace the limit.
    if (index == 5 && s > 2.0f) {
        object::scale_y::store(rdram, o, 2.0f);
        s = 2.0f;
    }
    // The bob is added to all three axes, so the motion is diagonal. With s at 2 it swings by 4
    // around a ring of radius 50.
    const float c = s * (cosine(rdram, b) * 2.0f);
    const float r = s * 25.0f;
    const float t = static_cast<float>(lb(rdram, ring_heights + static_cast<uint32_t>(index)));
    // The centre's x and y come from the linked object's +0xF4 and +0xF8, and its z from its
    // position.
    object::pos_x::store(rdram, o, c + (float_f4::load(rdram, linked) + r * sine(rdram, a)));
    object::pos_y::store(rdram, o, c + float_f8::load(rdram, linked) + s * t);
    object::pos_z::store(rdram, o, c + (object::pos_z::load(rdram, linked) + r * cosine(rdram, a)));
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, linked));
}

// Variant 0 spawns the object; the others stay only while the progress byte is 1.
GVDA_FUNC(func_80303984) {
    if (object::parameter::load(rdram, current(rdram)) != 0) {
        // Tested on each run, so these variants go as soon as the byte is anything but 1.
        if (lbu(rdram, progress_byte) != 1) {
            remove_current(rdram, ctx);
        }
        return;
    }
    // The call takes eight arguments, four in registers and four on the stack. Parameter 0 keeps
    // no record of the spawn: each run makes the call again.
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(2.0f));
    sw(rdram, frame.outgoing_arg(1), current(rdram));
    sw(rdram, frame.outgoing_arg(2), 142);
    sw(rdram, frame.outgoing_arg(3), 0x13004988);
    GVDA_CALL(func_8029EFFC);
}
