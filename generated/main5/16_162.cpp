// Defeat sequence, launched object, growing spark, swimmers and a room-bound ring.
#include "16_141.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t variant_texts = 0x80330478;    // s16 per variant, game image
constexpr uint32_t spark_hitbox = 0x80330688;     // game image
constexpr uint32_t launch_divisor = 0x80337B38;   // f64 of the game image
constexpr uint32_t launch_factor = 0x80337B40;    // f64 of the game image

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void add_field(uint8_t* rdram, uint32_t offset, int32_t d) { set_field(rdram, offset, field(rdram, offset) + d); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
float random01(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}
// The rate is handed over as raw float bits in an integer argument.
void animate(uint8_t* rdram, velkor_context* ctx, float rate) { STRETCH16_CALL(func_8029F514, 0, f32_to_bits(rate)); }
bool in_ring_room(uint8_t* rdram) {
    const int16_t room = lh(rdram, global::watched_value);
    return room == 15 || room == 7;
}

} // namespace

// Conversation and reward of the defeat sequence; v0 = 1 once the reward is out.
GVDA_FUNC(func_802B6A78) {
    // 0xF8 records the progress: 0 before the opening, 1 while the conversation runs, 2 once it is
    // over. As this test comes first, the reward can follow on the next call at the earliest.
    if (field(rdram, 0xF8) > 1) {
        if (STRETCH16_CALL(func_802B6878) != 0) {
            GVDA_CALL(func_802B6A10);
            STRETCH16_CALL(func_802AE0CC, 20, 116, f32_to_bits(1.0f), 0);
            GVDA_CALL(func_802B65D0);
            STRETCH16_CALL(func_80257640, 0);
            // Set after the reward calls, which would otherwise overwrite it. func_802B6CF0 waits
            // for exactly this 1.
            set_gpr(ctx, reg::v0, 1);
            return;
        }
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (field(rdram, 0xF8) == 0) {
        STRETCH16_CALL(func_80320E3C, 0, 60, 40);
        // Keeps the opening from running twice; the same call then goes straight on to the
        // conversation.
        add_field(rdram, 0xF8, 1);
    }
    const int32_t variant = field(rdram, 0x144);
    // Entries are two bytes wide, so variant 3 is read at offset 6. Nothing here checks the
    // variant, so it must lie within the table.
    const int16_t text = lh(rdram, variant_texts + 2 * static_cast<uint32_t>(variant));
    if (STRETCH16_CALL(func_802A4960, 2, 18, static_cast<uint32_t>(text), 0) != 0) {
        add_field(rdram, 0xF8, 1);
        STRETCH16_CALL(func_802CA1E0, 0x80600081);
        STRETCH16_CALL(func_80320EC4, 0, 60);
        STRETCH16_CALL(func_80320678, 0, 1);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Defeat sequence of the large creature, by sub-state.
GVDA_FUNC(func_802B6CF0) {
    switch (field(rdram, 0x150)) {
    case 0:
        GVDA_CALL(func_802B6670);
        break;
    case 1:
        GVDA_CALL(func_802B6730);
        break;
    case 2:
        if (STRETCH16_CALL(func_802B67D4) == 1) {
            // func_802B6A78 uses 0xF8 as its progress count and must find 0 on its first call.
            set_field(rdram, 0xF8, 0);
            if (field(rdram, 0x144) == 2) {
                // Variant 2 goes to its own branch at step 10 and does not get bit 0x80 at 0x74;
                // the others continue with step 3.
                set_field(rdram, 0x150, 10);
            } else {
                const uint32_t o = current(rdram);
                sh(rdram, o + 0x74, static_cast<uint16_t>(lhu(rdram, o + 0x74) | 0x80));
                set_field(rdram, 0x150, 3);
            }
        }
        break;
    case 3:
        if (STRETCH16_CALL(func_802B6A78) == 1) {
            // Leads to step 4, and the other branch ends at 11. Neither has a case, so the
            // sequence then stands still.
            add_field(rdram, 0x150, 1);
        }
        break;
    case 10:
        if (STRETCH16_CALL(func_802B6BAC) == 1) {
            add_field(rdram, 0x150, 1);
        }
        break;
    default:
        break;
    }
}

// Launches a held object at its stored angle and power.
GVDA_FUNC(func_802B7418) {
    sh(rdram, current(rdram) + 0x10E, 0);
    set_f32(ctx, 12, 1.0f);
    set_f32(ctx, 14, 1.0f);
    // The two floats take up the first two argument positions, so the integer goes in a2.
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(func_802A0380);
    const uint32_t o = current(rdram);
    float s = static_cast<float>(static_cast<double>(lh(rdram, o + 0x10C)) / ldc1(rdram, launch_divisor) *
                                 ldc1(rdram, launch_factor));
    // The sign of the stored power is dropped, so the direction comes from the angle alone.
    s = std::fabs(s);
    if (s > 90.0f) {
        // Strong launches get an extra boost: 100 becomes 250, while 90 stays 90.
        s = static_cast<float>(static_cast<double>(s) * 2.5);
    }
    // Widened as a signed number first, so a negative angle keeps its sign bits.
    const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, o + 0x10A)));
    set_real(rdram, 0xB8, s * cosine(rdram, a));
    // With the minus sign, a negative angle such as -0x2000 gives a positive, upward speed.
    set_real(rdram, 0xB0, -s * sine(rdram, a));
    set_field(rdram, 0x9C, -1);
    const uint32_t partner = lw(rdram, current(rdram) + 0x6C);
    // The partner enters state 1 with its counters at 0x150 and 0x154 cleared. The launched object
    // has the same two cleared below, but its own state is left alone.
    set_object_s32(rdram, partner, 0x14C, 1);
    set_object_s32(rdram, partner, 0x154, 0);
    set_object_s32(rdram, partner, 0x150, 0);
    set_field(rdram, 0x154, 0);
    set_field(rdram, 0x150, 0);
}

// A spark that grows as it falls and leaves a mark on the floor.
GVDA_FUNC(func_802B89EC) {
    STRETCH16_CALL(func_802A34A4, current(rdram), spark_hitbox);
    // Starting from 0, the size is 30.0 after 60 calls and 30.5 after 61, which is the first value
    // to pass the limit below.
    set_real(rdram, 0xF4, static_cast<float>(static_cast<double>(real(rdram, 0xF4)) + 0.5));
    set_f32(ctx, 12, real(rdram, 0xF4));
    GVDA_CALL(func_8029F430);
    // Runs to completion within one call: 3000 drops to 2488 and then 1976. Values of 2048 or less
    // are left as they are.
    while (field(rdram, 0xC4) > 2048) {
        add_field(rdram, 0xC4, -512);
    }
    GVDA_CALL(func_802A31E0);
    GVDA_CALL(func_802A0604);
    if (real(rdram, 0xF4) > 30.0f) {
        STRETCH16_CALL(func_802A0568, current(rdram));
    }
    if (real(rdram, 0xA4) < real(rdram, 0xE8)) {
        // The spark is lifted to the floor height before the mark is created, since func_8029EDCC
        // is given the spark itself. Its removal comes last for the same reason.
        set_real(rdram, 0xA4, real(rdram, 0xE8));
        STRETCH16_CALL(func_8029EDCC, current(rdram), 144, 0x13001AA4);
        STRETCH16_CALL(func_802A0568, current(rdram));
    }
}

// Set-up of a swimmer with random motion.
GVDA_FUNC(func_802B8B1C) {
    set_field(rdram, 0xF0, trunc_w(random01(rdram, ctx) * 10.0f));
    set_field(rdram, 0xC8, static_cast<int32_t>(STRETCH16_CALL(func_80383BB0)));
    const float speed = random01(rdram, ctx);
    // One draw serves both kinds: 0.5 gives 2.5 when 0x144 is nonzero and 35 otherwise.
    set_real(rdram, 0xB8, field(rdram, 0x144) != 0 ? speed * 5.0f : speed * 70.0f);
    set_real(rdram, 0xB0, random01(rdram, ctx) * 20.0f);
    set_real(rdram, 0xE4, -1.0f);
    set_field(rdram, 0xF8, trunc_w(random01(rdram, ctx) * 64.0f));
}

// The swimmer: glide, turn, glide back, turn.
GVDA_FUNC(func_802B935C) {
    const auto glide = [&](int32_t sign) {
        if (field(rdram, 0x154) >= field(rdram, 0xF8) + 60) {
            add_field(rdram, 0x14C, 1);
        }
        const int32_t h = (field(rdram, 0xF8) + 60) / 2;
        const int32_t rate = field(rdram, 0x114);
        // The pitch is bent one way for the first half and back for the second. With 0xF8 = 20,
        // counts 0 to 39 add the rate and 40 to 80 subtract it, one step more. The glide back has
        // the opposite sign and evens that out.
        add_field(rdram, 0xD0, field(rdram, 0x154) < h ? sign * rate : -sign * rate);
    };
    const auto turn = [&](bool last) {
        animate(rdram, ctx, 2.0f);
        set_field(rdram, 0xC8, trunc_w(static_cast<float>(field(rdram, 0xC8)) + real(rdram, 0x100)));
        // Tested after the turn is added, so counts 0 to 15 make 16 steps. With a step of 2048
        // that is 0x8000, half a turn.
        if (field(rdram, 0x154) == 15) {
            if (last) {
                // The second turn closes the cycle at state 0, because state 4 has no case.
                set_field(rdram, 0x14C, 0);
            } else {
                add_field(rdram, 0x14C, 1);
            }
        }
    };
    switch (field(rdram, 0x14C)) {
    case 0:
        animate(rdram, ctx, 1.0f);
        // Turn direction, speed and length are drawn once per cycle, so both glides and both turns
        // share them.
        if (field(rdram, 0x154) == 0) {
            set_real(rdram, 0x100, 2048.0f * static_cast<float>(static_cast<int32_t>(STRETCH16_CALL(func_80383D1C))));
            set_real(rdram, 0xF4, random01(rdram, ctx) * 2.0f);
            // The mask makes the length even, so 29 becomes 28 and the halving in glide loses
            // nothing.
            set_field(rdram, 0xF8, trunc_w(random01(rdram, ctx) * 30.0f) & 0xFE);
            // True for draws below 0.4. The other swimmers get a rate of 0 and glide without
            // changing their pitch.
            if (random01(rdram, ctx) * 5.0f < 2.0f) {
                set_f32(ctx, 12, 128.0f);
                GVDA_CALL(func_802A2F14);
                set_field(rdram, 0x114, trunc_w(get_f32(ctx, 0)));
            } else {
                set_field(rdram, 0x114, 0);
            }
        }
        set_real(rdram, 0xB8, real(rdram, 0xF4) + 3.0f);
        glide(1);
        break;
    case 1:
        turn(false);
        break;
    case 2:
        animate(rdram, ctx, 1.0f);
        glide(-1);
        break;
    case 3:
        turn(true);
        break;
    default:
        break;
    }
    // The vertical speed follows from pitch and forward speed, and is set before func_802A2644 is
    // called. A negative pitch makes the swimmer rise.
    set_real(rdram, 0xB0, -sine(rdram, static_cast<uint32_t>(field(rdram, 0xD0))) * real(rdram, 0xB8));
    GVDA_CALL(func_802A2644);
    const uint32_t parent = object::parent::load(rdram, current(rdram));
    if (object_s32(rdram, parent, 0x14C) == 2) {
        STRETCH16_CALL(func_802A0568, current(rdram));
    }
}

// Spawns a ring of 15 objects each time the player enters room 15 or 7.
GVDA_FUNC(func_802B9790) {
    switch (field(rdram, 0x14C)) {
    case 0:
        if (in_ring_room(rdram)) {
            for (int i = 0; i < 15; ++i) {
                // A new frame is made for each child and released at the end of the pass, so the
                // stack does not grow over the 15 rounds.
                StackFrame frame(ctx, 0x28);
                set_args(ctx, {0, 300, 0, static_cast<uint32_t>(-200)});
                sw(rdram, frame.outgoing_arg(0), current(rdram));
                sw(rdram, frame.outgoing_arg(1), 185);
                sw(rdram, frame.outgoing_arg(2), 0x13001B2C);
                GVDA_CALL(func_8029EF64);
                // Copied out of v0 before func_802A2FC0 can overwrite it.
                const uint32_t child = gpr(ctx, reg::v0);
                STRETCH16_CALL(func_802A2FC0, child, f32_to_bits(200.0f));
            }
            // Stands outside the loop: the whole ring appears in one call, and no other follows
            // while the room stays the same.
            add_field(rdram, 0x14C, 1);
        }
        break;
    case 1:
        // Going straight from room 15 to room 7 counts as staying, so it brings no new ring.
        if (!in_ring_room(rdram)) {
            add_field(rdram, 0x14C, 1);
        }
        break;
    case 2:
        // State 2 lasts until the next call, which is the interval in which an object watching its
        // parent for a 2, as the swimmer does, can see it.
        set_field(rdram, 0x14C, 0);
        break;
    default:
        break;
    }
}
