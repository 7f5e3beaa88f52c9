// Object behaviour routines, first group.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t walker_size_record = 0x80332624; // that of the sibling set-up with the same physics pair
constexpr uint32_t talker_script = 0x13003274;

using word_f8 = Field<int32_t, 0xF8>;
using word_fc = Field<int32_t, 0xFC>;
using word_100 = Field<int32_t, 0x100>;

/// func_802E5DE8 with a frame s16 for the step bits; v0 and the bits.
uint32_t step_and_land(uint8_t* rdram, velkor_context* ctx, int16_t& bits) {
    StackFrame frame(ctx, 0x20);
    // The callee writes its step bits to the last two bytes of this 0x20 frame, so they are copied
    // out before the frame is given back on return.
    const uint32_t local = frame.slot(0x1E);
    set_gpr(ctx, reg::a0, local);
    GVDA_CALL(func_802E5DE8);
    bits = static_cast<int16_t>(lhu(rdram, local));
    return gpr(ctx, reg::v0);
}

// Acts on whichever object is current at the time of the call, not on a pointer the caller holds.
void set_state(uint8_t* rdram, int32_t value) { object::state::store(rdram, current(rdram), value); }

void clear_flag_bit(uint8_t* rdram, uint16_t bit) {
    const uint32_t o = current(rdram);
    object::node_flags::store(rdram, o, object::node_flags::load(rdram, o) & ~bit);
}

// Rewrites the whole halfword, so bits other than the given one come back unchanged.
void set_active_bit(uint8_t* rdram, uint16_t bit, bool on) {
    const uint32_t o = current(rdram);
    const uint16_t v = object::active_u16::load(rdram, o);
    object::active_u16::store(rdram, o, on ? v | bit : v & ~bit);
}

/// The end of a conversation: the talk state off and back to action 0.
void end_conversation(uint8_t* rdram, velkor_context* ctx) {
    call_slot(rdram, ctx, fn::func_80257640, {0});
    set_active_bit(rdram, 0x20, false);
    const uint32_t o = current(rdram);
    // State 0 makes func_802E7BB0 run its first routine again. Clearing the interaction word drops
    // whatever built up during the talk. The stage at +0xFC and the step at +0x100 are not
    // touched.
    word_f8::store(rdram, o, 2);
    object::interaction::store(rdram, o, 0);
    object::state::store(rdram, o, 0);
}

} // namespace

// Step, then blink out 40 frames before it is removed.
GVDA_FUNC(func_802E5E6C) {
    int16_t bits = 0;
    // The step bits are required by the helper but play no part here.
    step_and_land(rdram, ctx, bits);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_802E5824);
}

// Physics set-up of the current object. Gravity is a positive number because func_802E445C
// subtracts it from the vertical speed on each step; the sizes then come from the shared record.
GVDA_FUNC(func_802E6098) {
    const uint32_t o = current(rdram);
    object::gravity::store(rdram, o, 5.0f);
    object::motion_parameter::store(rdram, o, 1.0f);
    object::buoyancy::store(rdram, o, 1.5f);
    install_sizes(rdram, ctx, walker_size_record);
}

// Running away from the player; hopping on landing.
GVDA_FUNC(func_802E631C) {
    uint32_t o = current(rdram);
    object::forward_speed::store(rdram, o, 15.0f);
    // Adding 0x8000 is half a turn, so a reference angle of 0x2000 gives a heading of 0xA000,
    // directly away.
    object::heading::store(rdram, o, object::reference_angle::load(rdram, o) + 0x8000);
    int16_t bits = 0;
    // The hop is added to the vertical speed left by the step, so it has to come after it.
    if (step_and_land(rdram, ctx, bits) != 0) {
        o = current(rdram);
        object::vel_y::store(rdram, o, object::vel_y::load(rdram, o) + 18.0f);
    }
    // Both tests may hold in one frame. The distance test runs last, so state 2 then wins over
    // state 3.
    if ((bits & 2) != 0) {
        set_state(rdram, 3);
    }
    if (player_within(rdram, ctx, 1000) == 0) {
        set_state(rdram, 2);
    }
}

// Keeps stepping until the player comes within 500, then goes to state 1. Since func_802E631C
// gives up only beyond 1000, the gap between the distances stops the object from flickering
// between states. A timer above 150 is tested last and overrides with state 3.
GVDA_FUNC(func_802E63EC) {
    int16_t bits = 0;
    step_and_land(rdram, ctx, bits);
    if (player_within(rdram, ctx, 500) == 1) {
        set_state(rdram, 1);
    }
    if (timer_of(rdram) > 150) {
        set_state(rdram, 3);
    }
}

// Starts the animation at a random frame, so objects sharing it do not move in unison. The draw is
// scaled by 80 and its fraction dropped: 0.5 gives frame 40.
GVDA_FUNC(func_802E6790) {
    const float r = random_unit(rdram, ctx);
    object::animation_frame::store(rdram, current(rdram), static_cast<int16_t>(trunc_w(r * 80.0f)));
}

// Swelling for five frames, then the burst, its leftovers and a respawner.
GVDA_FUNC(func_802E6AF8) {
    const int32_t t = timer_of(rdram);
    // Timer values 0 to 4 give scales 1.0, 1.2, 1.4, 1.6 and 1.8; from 5 on the burst branch runs.
    if (t > 4) {
        const uint32_t burst = spawn_child(rdram, ctx, current(rdram), 205, 0x13003510);
        add_f32(rdram, object::vertical_offset::at(burst), 100.0f);
        GVDA_CALL(func_802E6A8C);
        // Arguments of func_802EAF84: model, script and distance. It places the respawner at the
        // home point of the current object, so it is called before that object is switched off.
        set_gpr(ctx, reg::a0, 188);
        set_gpr(ctx, reg::a1, 0x13003174);
        set_gpr(ctx, reg::a2, 3000);
        GVDA_CALL(func_802EAF84);
        object::active::store(rdram, current(rdram), 0);
    } else {
        set_scale(rdram, ctx, static_cast<float>(static_cast<double>(t) / 5.0 + 1.0));
    }
}

// The walker's interactions: kicked along the player's facing, or burst (action 3).
GVDA_FUNC(func_802E6BD4) {
    // Sizes are installed on each call, before the interaction bits are looked at.
    install_sizes(rdram, ctx, global::fused_walker);
    uint32_t o = current(rdram);
    const uint32_t bits = object::interaction::load(rdram, o);
    // Bit 0x8000 must be present for the other bits to count; without it the word is left as it
    // is.
    if ((bits & 0x8000) != 0) {
        if ((bits & 0x2) != 0) {
            object::heading::store(rdram, o, object::node_angle_y::load(rdram, player_object(rdram)));
            object::forward_speed::store(rdram, o, 25.0f);
            object::vel_y::store(rdram, o, 30.0f);
            object::state::store(rdram, o, 1);
        }
        // Tested after the kick, so with both bits set state 3 replaces state 1, although the
        // kick's heading and speeds remain.
        if ((bits & 0x800000) != 0) {
            object::state::store(rdram, o, 3);
        }
        // Clearing the word makes each interaction take effect once.
        object::interaction::store(rdram, o, 0);
    }
    // A second way into state 3, independent of the interaction bits above.
    if (call_slot(rdram, ctx, fn::func_802A513C, {current(rdram)}) == 1) {
        set_state(rdram, 3);
    }
}

// Walking: the fuse lights when the player is near home and in front.
GVDA_FUNC(func_802E6CF0) {
    uint32_t o = current(rdram);
    // The speed is set again before every step because landing on a floor in func_802E445C
    // overwrites it.
    object::forward_speed::store(rdram, o, 5.0f);
    const int16_t bits = ground_step(rdram, ctx);
    o = current(rdram);
    bool near;
    {
        // The distance 400 is the fifth argument and goes on the stack; the inner block gives the
        // frame back as soon as the call is done.
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), 400);
        near = call_slot(rdram, ctx, fn::func_802E53F4,
                    {o, f32_to_bits(object::home_x::load(rdram, o)), f32_to_bits(object::home_y::load(rdram, o)),
                     f32_to_bits(object::home_z::load(rdram, o))}) == 1;
    }
    if (near) {
        o = current(rdram);
        // 0x2000 is an eighth of a full turn, or 45 degrees, and bounds the difference between the
        // heading and the reference angle.
        if (call_slot(rdram, ctx, fn::func_802E55D0,
                 {static_cast<uint32_t>(object::heading::load(rdram, o)),
                  static_cast<uint32_t>(object::reference_angle::load(rdram, o)), 0x2000}) == 1) {
            o = current(rdram);
            // Setting +0xF8 to 1 is what starts the burning count in func_802E742C.
            word_f8::store(rdram, o, 1);
            object::state::store(rdram, o, 2);
        }
    }
    // Uses the bits saved from the step at the top, because v0 has been overwritten by the calls
    // since.
    set_gpr(ctx, reg::a0, s16_word(bits));
    set_gpr(ctx, reg::a1, lw(rdram, global::last_floor_80361450));
    GVDA_CALL(func_802E5A80);
}

// Released after being thrown down: visible again and back to walking.
GVDA_FUNC(func_802E7220) {
    GVDA_CALL(func_802A0474);
    clear_flag_bit(rdram, 0x10);
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_8029F464);
    const uint32_t o = current(rdram);
    // Back to secondary state 0, so func_802E742C does not come here again on the next frame.
    object::secondary_state::store(rdram, o, 0);
    object::state::store(rdram, o, 0);
}

// Released by a throw: flies off forward and up.
GVDA_FUNC(func_802E7280) {
    GVDA_CALL(func_8029F820);
    clear_flag_bit(rdram, 0x10);
    const uint32_t o = current(rdram);
    object::secondary_state::store(rdram, o, 0);
    object::flags::store(rdram, o, object::flags::load(rdram, o) & ~0x8u);
    // Speeds for the flight in state 1, the same state a kick leads to; the kick uses the same
    // forward speed but rises at 30.
    object::forward_speed::store(rdram, o, 25.0f);
    object::vel_y::store(rdram, o, 20.0f);
    object::state::store(rdram, o, 1);
}

// The fused walker, while the player is within 4000.
GVDA_FUNC(func_802E742C) {
    // Beyond this distance nothing below runs, so a lit fuse stops counting until the player
    // returns.
    if (player_within(rdram, ctx, 4000) == 0) {
        return;
    }
    switch (object::secondary_state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802E7134);
        break;
    case 1:
        GVDA_CALL(func_802E7180);
        break;
    case 2:
        GVDA_CALL(func_802E7280);
        break;
    case 3:
        GVDA_CALL(func_802E7220);
        break;
    default:
        break;
    }
    // Passes the address of the word at +0xF4, not its value.
    set_gpr(ctx, reg::a0, current(rdram) + 0xF4);
    GVDA_CALL(func_802E7324);
    uint32_t o = current(rdram);
    if (word_f8::load(rdram, o) == 1) {
        const int32_t burned = word_fc::load(rdram, o);
        // Up to 120 a child appears on every eighth count (0, 8, ... 120), afterwards on every
        // second one (122, 124, ...), so the fuse visibly speeds up.
        const int32_t mask = burned < 121 ? 7 : 1;
        if ((burned & mask) == 0) {
            spawn_child(rdram, ctx, current(rdram), 150, 0x130031AC);
        }
        object_sound_2(rdram, ctx, 0x60086001);
        o = current(rdram);
        word_fc::store(rdram, o, word_fc::load(rdram, o) + 1);
    }
}

// Conversation in steps (+0x100) with the messages a0 and a1.
GVDA_FUNC(func_802E7814) {
    // Both message numbers are saved first, since the calls below reuse a0 and a1.
    const uint32_t first = s16_word(static_cast<int32_t>(gpr(ctx, reg::a0)));
    const uint32_t second = s16_word(static_cast<int32_t>(gpr(ctx, reg::a1)));
    switch (word_100::load(rdram, current(rdram))) {
    case 0:
        // The step repeats on each call until the message routine returns non-zero.
        if (call_slot(rdram, ctx, fn::func_8028FF04, {162, current(rdram), first}) != 0) {
            GVDA_CALL(func_8027A390);
            const uint32_t p = find_object(rdram, ctx, talker_script);
            // With no talker to be found the conversation jumps to step 3, leaving out the second
            // message.
            word_100::store(rdram, current(rdram), p != 0 ? 1 : 3);
        }
        break;
    case 1: {
        const uint32_t p = find_object(rdram, ctx, talker_script);
        // The result is narrowed to s16 before the test, so 0xFFFF in the low half counts as -1.
        if (static_cast<int16_t>(call_slot(rdram, ctx, fn::func_8029000C, {150, p})) == -1) {
            word_100::store(rdram, current(rdram), 2);
        }
        break;
    }
    case 2:
        if (call_slot(rdram, ctx, fn::func_8028FF04, {162, current(rdram), second}) != 0) {
            word_100::store(rdram, current(rdram), 3);
        }
        break;
    case 3:
        end_conversation(rdram, ctx);
        // The step is left at 2 and not 0, so the next conversation opens with the second message.
        word_100::store(rdram, current(rdram), 2);
        break;
    default:
        break;
    }
}

// Talking: the talk bit while asked, then the message of the stage.
GVDA_FUNC(func_802E79DC) {
    if (call_slot(rdram, ctx, fn::func_80257640, {1}) == 2) {
        set_active_bit(rdram, 0x20, true);
    }
    switch (word_fc::load(rdram, current(rdram))) {
    case 0: {
        // In stage 0 the message number is the object's own parameter.
        const uint32_t parameter = static_cast<uint32_t>(object::parameter::load(rdram, current(rdram)));
        if (call_slot(rdram, ctx, fn::func_8028FF04, {162, current(rdram), parameter}) != 0) {
            end_conversation(rdram, ctx);
        }
        break;
    }
    case 1:
        // The selector word picks the pair of messages; call_slot puts them in a0 and a1, where
        // func_802E7814 expects them.
        if (lh(rdram, global::selector_word) == 1) {
            call_slot(rdram, ctx, fn::func_802E7814, {4, 105});
        } else {
            call_slot(rdram, ctx, fn::func_802E7814, {47, 106});
        }
        break;
    default:
        break;
    }
}

// Turning toward the player; talking once it faces them.
GVDA_FUNC(func_802E7B00) {
    uint32_t o = current(rdram);
    const int16_t frame = object::animation_frame::load(rdram, o);
    if (frame == 5 || frame == 16) {
        object_sound(rdram, ctx, 0x50270081);
    }
    o = current(rdram);
    set_gpr(ctx, reg::a0, s16_word(object::heading::load(rdram, o)));
    set_gpr(ctx, reg::a1, s16_word(object::reference_angle::load(rdram, o)));
    // 4096 as an s16 angle is a sixteenth of a turn, 22.5 degrees.
    set_gpr(ctx, reg::a2, 4096);
    GVDA_CALL(func_8029E530);
    o = current(rdram);
    object::heading::store(rdram, o, static_cast<int16_t>(gpr(ctx, reg::v0)));
    // Needs exact equality with the halfword at +0x162, so talking waits until the turn is
    // complete.
    if (lh(rdram, o + 0x162) == object::heading_s16::load(rdram, o)) {
        object::state::store(rdram, o, 3);
    }
    object_sound(rdram, ctx, 0x045BFF81);
}

// Runs the routine of the current state, then updates the out-of-range bit for a distance of 3000.
// The cycle closes through end_conversation, which returns state 3 to 0. State 1 has no routine
// here and gets only the distance update.
GVDA_FUNC(func_802E7BB0) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802E770C);
        break;
    case 2:
        GVDA_CALL(func_802E7B00);
        break;
    case 3:
        GVDA_CALL(func_802E79DC);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 3000);
    GVDA_CALL(func_802E5360);
}

// Sinks for 30 frames, then slides along x; at 80 the next step.
GVDA_FUNC(func_802E7D4C) {
    const uint32_t o = current(rdram);
    const int32_t t = object::state_timer::load(rdram, o);
    if (t == 0) {
        object_sound(rdram, ctx, 0x30478081);
    }
    // Thirty frames at -0.5 lower the object by 15.0 in all.
    if (t < 30) {
        object::vel_y::store(rdram, o, -0.5f);
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
        object::vel_x::store(rdram, o, 0.0f);
    } else if (t == 80) {
        GVDA_CALL(func_802E7C90);
    } else {
        // The slide adds 4.0 to x whatever the heading; frames 30 to 79 cover 50 * 4 = 200.
        object::vel_x::store(rdram, o, 4.0f);
        object::vel_y::store(rdram, o, 0.0f);
        object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + 4.0f);
    }
}
