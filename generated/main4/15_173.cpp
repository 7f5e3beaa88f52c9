// Object routines: count-gated set-up, talking objects and a patrolling walker.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Routines and set-ups act on whichever object active() names, with progress held in that object's
// words in rdram and in its action state and timer. The helpers load the argument registers, make
// the call and read v0, and the active pointer is generally read afresh after calls. Both talking
// routines keep one order: wait for func_80257640(1) to give 2, set bit 0x20, repeat talk() until
// it is non-zero, then clear the bit. func_802F923C leaves its walk target in the home position
// and the heading in +0x100, the fields func_802F8F08 steers and measures by.
constexpr uint32_t release_traveller_y = 0x8033892C; // f32 of the game image
constexpr uint32_t keeper_170 = 0x80338934;          // words of the game image
constexpr uint32_t keeper_174 = 0x80338938;
constexpr uint32_t waiter_170 = 0x80338954;
constexpr uint32_t waiter_174 = 0x80338958;
constexpr uint32_t patrol_floor = 0x8033895C;        // f32 of the game image
constexpr uint32_t walk_target_x = 0x80332830;       // s16
constexpr uint32_t walk_target_z = 0x80332832;       // s16

constexpr uint32_t sub_step = 0xF4;     // s32
constexpr uint32_t patrol_heading = 0x100;
constexpr uint32_t talk_flags = 0x190;

// Counts over the current save file's entries 0..24.
uint32_t count(uint8_t* rdram, velkor_context* ctx) {
    // The stored file number is lowered by one for the call, so number 1 passes 0.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 24);
    GVDA_CALL(func_8027A010);
    return gpr(ctx, reg::v0);
}

void set_active_bits(uint8_t* rdram, uint16_t set, uint16_t clear) {
    const uint32_t o = active(rdram);
    // Bits are set before others are cleared, so a bit in both masks ends up clear; a mask of 0
    // changes nothing on its side.
    object::active_u16::store(rdram, o, static_cast<uint16_t>((object::active_u16::load(rdram, o) | set) & ~clear));
}

// func_8028FF04(162, active, message): non-zero once the conversation step has finished.
uint32_t talk(uint8_t* rdram, velkor_context* ctx, uint32_t message) {
    // This 162 is a fixed first argument and separate from the message, although func_802F8B54 can
    // pass message 162 as well.
    set_gpr(ctx, reg::a0, 162);
    set_gpr(ctx, reg::a1, active(rdram));
    set_gpr(ctx, reg::a2, message);
    GVDA_CALL(func_8028FF04);
    return gpr(ctx, reg::v0);
}

// Hands over the heading, the whole word at target_field and 1280, and stores v0 as the new
// heading. func_802F923C repeats it from call to call until the two angles agree.
void turn_toward(uint8_t* rdram, velkor_context* ctx, uint32_t target_field) {
    const uint32_t o = active(rdram);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::heading::load(rdram, o)));
    set_gpr(ctx, reg::a1, lw(rdram, o + target_field));
    set_gpr(ctx, reg::a2, 1280);
    GVDA_CALL(func_8029E530);
    object::heading::store(rdram, active(rdram), gpr_s(ctx, reg::v0));
}

// The words are copied as raw 32 bits with no conversion, so a float in the image keeps its exact
// pattern.
void physics_words(uint8_t* rdram, uint32_t at_170, uint32_t at_174) {
    const uint32_t o = active(rdram);
    sw(rdram, o + 0x170, lw(rdram, at_170));
    sw(rdram, o + 0x174, lw(rdram, at_174));
}

} // namespace

// Released after the fifth count: a music cue, and 60 frames later a traveller.
GVDA_FUNC(func_802F8208) {
    switch (action(rdram)) {
    case 0:
        // The test is for exactly 5, so any other value keeps the object waiting in state 0.
        if (lw_s(rdram, active(rdram) + sub_step) == 5) {
            GVDA_CALL(func_803220F0);
            set_action(rdram, 1);
        }
        break;
    case 1:
        if (timer(rdram) == 60) {
            GVDA_CALL(func_802A37AC);
            // func_802F2B88 takes x in f12 and y in f14 but z as raw float bits in a2, hence the
            // conversion of the last value.
            set_f32(ctx, 12, -1800.0f);
            set_f32(ctx, 14, lwc1(rdram, release_traveller_y));
            set_gpr(ctx, reg::a2, f32_to_bits(-1700.0f));
            GVDA_CALL(func_802F2B88);
            // State 2 has no case here, so the traveller is not sent a second time.
            set_action(rdram, 2);
        }
        break;
    default:
        break;
    }
}

// Four children at their fixed points; sub-step 1.
GVDA_FUNC(func_802F82F8) {
    struct Place {
        int32_t x, y, z, angle;
    };
    static constexpr Place places[] = {
        {-4500, -5119, 1300, -24577}, {-1800, -5119, 1050, 8191}, {-4500, -5119, -1100, 9102}, {-2400, -4607, 125, 16019}};
    StackFrame frame(ctx, 0x20);
    // The argument registers are loaded again on each pass because the call may change them; the
    // angle is the fifth argument and goes on the stack. The children are numbered 1 to 4.
    for (uint32_t i = 0; i < 4; ++i) {
        set_gpr(ctx, reg::a0, i + 1);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(places[i].x));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(places[i].y));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(places[i].z));
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(places[i].angle));
        GVDA_CALL(func_802F7F1C);
    }
    const uint32_t o = active(rdram);
    sw(rdram, o + sub_step, 1);
    sw(rdram, o + 0xFC, 0);
}

// Stays in mode 0 from 15 counted, in mode 1 from 50, as the save file's flags allow; else ends.
GVDA_FUNC(func_802F8490) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(-1));
    GVDA_CALL(func_8027A1C8);
    const uint32_t flags = gpr(ctx, reg::v0);
    const int32_t n = static_cast<int32_t>(count(rdram, ctx));
    // Mode 0 is tried first: with 60 counted and bit 0x08 clear the result is mode 0, and with
    // 0x08 set but 0x10 clear it is mode 1. With 30 counted and 0x08 set, neither fits and the
    // object ends.
    if (n >= 15 && (flags & 0x08) == 0) {
        object::parameter::store(rdram, active(rdram), 0);
        // +0x1AC holds a float here, while func_802F7264 reads the same offset as an s32, so one
        // type cannot be assumed for all objects.
        swc1(rdram, active(rdram) + 0x1AC, 40.0f);
    } else if (static_cast<int32_t>(count(rdram, ctx)) >= 50 && (flags & 0x10) == 0) {
        object::parameter::store(rdram, active(rdram), 1);
        swc1(rdram, active(rdram) + 0x1AC, 45.0f);
    } else {
        object::active::store(rdram, active(rdram), 0);
    }
    // The rest of the set-up also runs for an object that was just ended.
    const uint32_t o = active(rdram);
    sw(rdram, o + talk_flags, 16);
    object::gravity::store(rdram, o, 15.0f);
    physics_words(rdram, keeper_170, keeper_174);
    CALL_A0(func_8029F464, 0);
}

// The routine of state 0..4.
GVDA_FUNC(func_802F8AB4) {
    // The state is read once, so a routine that changes it does not make this switch run the new
    // state's routine in the same call.
    switch (action(rdram)) {
    case 0:
        GVDA_CALL(func_802F8760);
        break;
    case 1:
        GVDA_CALL(func_802F8808);
        break;
    case 2:
        GVDA_CALL(func_802F893C);
        break;
    case 3:
        GVDA_CALL(func_802F8988);
        break;
    case 4:
        GVDA_CALL(func_802F8A34);
        break;
    default:
        break;
    }
}

// Talks to the primary object once (message 162 in mode 1, else 84), holding it in a wait.
GVDA_FUNC(func_802F8B54) {
    uint32_t o = active(rdram);
    object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) | 0x10));
    CALL_A0(func_8029F464, 4);
    set_gpr(ctx, reg::a0, lw(rdram, global::reference_object));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, f32_to_bits(60.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(100.0f));
    GVDA_CALL(func_8029F6E0);
    GVDA_CALL(func_802A05B4);
    // The calls above this test keep running after the talk is over; +0xF4 = 1 blocks just the
    // conversation below.
    if (lw(rdram, active(rdram) + sub_step) != 0) {
        return;
    }
    const uint32_t message = object::parameter::load(rdram, active(rdram)) != 0 ? 162 : 84;
    // Until this gives 2 nothing else changes, and the request is made again on the next call.
    if (CALL_A0(func_80257640, 1) == 2) {
        set_active_bits(rdram, 0x20, 0);
        if (talk(rdram, ctx, message) != 0) {
            o = active(rdram);
            // Finishing marks +0x190 with 0x40, takes back bit 0x20, records the talk as done, and
            // then calls func_80257640 with 0 to undo the request made with 1.
            sw(rdram, o + talk_flags, lw(rdram, o + talk_flags) | 0x40);
            set_active_bits(rdram, 0, 0x20);
            sw(rdram, active(rdram) + sub_step, 1);
            CALL_A0(func_80257640, 0);
        }
    }
}

// Set-up that ends the object below 120 counted, or when the byte at 0x80332618 is 1.
GVDA_FUNC(func_802F8E54) {
    uint32_t o = active(rdram);
    object::gravity::store(rdram, o, 2.0f);
    physics_words(rdram, waiter_170, waiter_174);
    sw(rdram, o + talk_flags, 0x4000);
    const int32_t n = static_cast<int32_t>(count(rdram, ctx));
    // A count of 119 ends the object and 120 keeps it, unless the byte is 1.
    if (n < 120 || lb(rdram, global::signed_byte_80332618) == 1) {
        object::active::store(rdram, active(rdram), 0);
    }
}

// A patrol toward +0x100: state 0 near its point, 2 when touched; ends below the floor value.
GVDA_FUNC(func_802F8F08) {
    // Taken on entry, so the sound test further down uses this frame even if the calls between
    // move the animation on.
    const int16_t frame_number = object::animation_frame::load(rdram, active(rdram));
    object::forward_speed::store(rdram, active(rdram), 10.0f);
    GVDA_CALL(func_802E4E90);
    turn_toward(rdram, ctx, patrol_heading);
    {
        // The block limits the life of the stack frame that carries the fifth argument, 200. The
        // point tested is home x and z at a fixed height of 3174.0, not home y.
        StackFrame frame(ctx, 0x20);
        const uint32_t o = active(rdram);
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, f32_to_bits(object::home_x::load(rdram, o)));
        set_gpr(ctx, reg::a2, f32_to_bits(3174.0f));
        set_gpr(ctx, reg::a3, f32_to_bits(object::home_z::load(rdram, o)));
        sw(rdram, frame.outgoing_arg(0), 200);
        GVDA_CALL(func_802E52B8);
    }
    if (gpr(ctx, reg::v0) != 0) {
        set_action(rdram, 0);
    }
    CALL_A0(func_8029F464, 1);
    if (frame_number == 0 || frame_number == 15) {
        CALL_A0(func_802CA1E0, 0x306E2081);
    }
    // This needs the whole word to equal 0x8000, so further contact bits beside it prevent the
    // match. Coming after the distance test, it makes state 2 win over state 0.
    if (object::interaction::load(rdram, active(rdram)) == 0x8000) {
        set_action(rdram, 2);
    }
    if (lwc1(rdram, patrol_floor) > object::pos_y::load(rdram, active(rdram))) {
        set_gpr(ctx, reg::a0, 85);
        set_gpr(ctx, reg::a1, 0x13004538);
        set_gpr(ctx, reg::a2, 3000);
        GVDA_CALL(func_802EAF84);
        object::active::store(rdram, active(rdram), 0);
    }
}

// Turns to face +0x160, then talks (message 161) and sets off for its walk target (state 5).
GVDA_FUNC(func_802F923C) {
    uint32_t o = active(rdram);
    // Comparing halfwords ignores whole turns: +0x162 is the low half of the word at +0x160, so
    // 0x10005 there counts as 5.
    if (lh(rdram, o + 0x162) != lh(rdram, o + 0xCA)) {
        CALL_A0(func_8029F464, 1);
        GVDA_CALL(func_803220F0);
        turn_toward(rdram, ctx, object::reference_angle::offset);
        return;
    }
    CALL_A0(func_8029F464, 0);
    if (CALL_A0(func_80257640, 1) != 2) {
        return;
    }
    set_active_bits(rdram, 0x20, 0);
    if (talk(rdram, ctx, 161) == 0) {
        return;
    }
    set_active_bits(rdram, 0, 0x20);
    o = active(rdram);
    // A touch left over from the talk would send func_802F8F08 to state 2, so the contact word is
    // emptied before walking.
    object::interaction::store(rdram, o, 0);
    object::home_x::store(rdram, o, static_cast<float>(lh(rdram, walk_target_x)));
    object::home_z::store(rdram, o, static_cast<float>(lh(rdram, walk_target_z)));
    // The differences are target minus position, z in f12 and x in f14. For a target 100 away in x
    // and 50 in z, f12 = 50 and f14 = 100; swapping them would change the heading.
    set_f32(ctx, 12, object::home_z::load(rdram, o) - object::pos_z::load(rdram, o));
    set_f32(ctx, 14, object::home_x::load(rdram, o) - object::pos_x::load(rdram, o));
    GVDA_CALL(func_8037A9A8);
    sw(rdram, active(rdram) + patrol_heading, gpr(ctx, reg::v0));
    set_action(rdram, 5);
}
