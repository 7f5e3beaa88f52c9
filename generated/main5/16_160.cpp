// Rider released by its parent, leaping carrier and two one-line handlers.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t rider_hitbox = 0x80330410;          // game image
constexpr uint32_t landed_word = global::data_8033cbc8; // word 0x8033CBC8

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void add_field(uint8_t* rdram, uint32_t offset, int32_t d) { set_field(rdram, offset, field(rdram, offset) + d); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void sound(uint8_t* rdram, velkor_context* ctx, uint32_t bits) { STRETCH16_CALL(func_802CA1E0, bits); }
void set_scale(uint8_t* rdram, velkor_context* ctx, float scale) {
    set_f32(ctx, 12, scale);
    GVDA_CALL(func_8029F430);
}
// The spin and the leap both call this with the same fixed values. The cast carries -60 as its
// two's complement bits, so the sign survives the unsigned argument.
void ring(uint8_t* rdram, velkor_context* ctx) { STRETCH16_CALL(func_802B2BC8, 3, 200, 80, static_cast<uint32_t>(-60)); }

} // namespace

// The rider: on its parent until the signal, then off and running to a wall, then waiting for the player.
GVDA_FUNC(func_802B29B8) {
    // Installed on each call, whatever the state, so it also happens while the rider waits.
    STRETCH16_CALL(func_802A34A4, current(rdram), rider_hitbox);
    switch (field(rdram, 0x14C)) {
    case 0: {
        GVDA_CALL(func_802A05B4);
        set_scale(rdram, ctx, 1.0f);
        const uint32_t p = object::parent::load(rdram, current(rdram));
        // A nonzero word at 0x88 of the parent is the signal, and it is read without being
        // cleared. In that call func_8029F0E0 is skipped, so the rider is no longer tied to the
        // parent as it gets its speed of 60.
        if (object_s32(rdram, p, 0x88) != 0) {
            add_field(rdram, 0x14C, 1);
            set_real(rdram, 0xB0, 60.0f);
            GVDA_CALL(func_803220F0);
        } else {
            STRETCH16_CALL(func_8029F0E0, current(rdram), p);
        }
        break;
    }
    case 1:
        set_field(rdram, 0xD0, 0);
        set_field(rdram, 0xD8, 0);
        GVDA_CALL(func_802A2320);
        STRETCH16_CALL(func_802A2348, static_cast<uint32_t>(-78));
        STRETCH16_CALL(func_8029EDCC, current(rdram), 0, 0x13002AF0);
        // Bit 0 only plays a sound and the run goes on. The separate mask 0x52 ends the run, and
        // both can apply in one call.
        if ((field(rdram, 0xEC) & 1) != 0) {
            sound(rdram, ctx, 0x305E0081);
        }
        if ((field(rdram, 0xEC) & 0x52) != 0) {
            add_field(rdram, 0x14C, 1);
        }
        break;
    case 2:
        GVDA_CALL(func_802A05D4);
        set_scale(rdram, ctx, 1.0f);
        if (STRETCH16_CALL(func_802A1424, current(rdram), player_object(rdram)) != 0) {
            add_field(rdram, 0x14C, 1);
        }
        break;
    case 3:
        // Leads to state 4, which has no case: from then on only the hitbox call still runs.
        if (timer(rdram) >= 101) {
            add_field(rdram, 0x14C, 1);
        }
        break;
    default:
        break;
    }
}

// The carrier: spins up, leaps toward the world origin and lands 200 above its home, releasing the player.
GVDA_FUNC(func_802B329C) {
    const int32_t state = field(rdram, 0x14C);
    if (state == 0) {
        if (timer(rdram) == 0) {
            STRETCH16_CALL(func_8029E96C, current(rdram), 0, 0, 0);
            set_field(rdram, 0x118, 1024);
            sound(rdram, ctx, 0x8057FF91);
        }
        // The spin state holds through timer value 70 and gives way at 71.
        if (timer(rdram) > 70) {
            add_field(rdram, 0x14C, 1);
        }
        ring(rdram, ctx);
    } else if (state == 1) {
        if (timer(rdram) == 0) {
            sound(rdram, ctx, 0x30730081);
            STRETCH16_CALL(func_8029000C, 173, current(rdram));
            StackFrame frame(ctx, 0x28);
            // The target vector lives in this stack frame, so the frame must outlast
            // func_802B3134, which gets its address. The returned count is kept in 0x108.
            const uint32_t origin = frame.slot(0x18);
            set_vec3(rdram, origin, 0.0f, 0.0f, 0.0f);
            const uint32_t frames = STRETCH16_CALL(func_802B3134, origin, current(rdram) + 0xA0, f32_to_bits(80.0f), f32_to_bits(-2.0f));
            set_field(rdram, 0x108, static_cast<int32_t>(frames));
        }
        GVDA_CALL(func_802A2644);
        const uint32_t o = current(rdram);
        const float home = object::home_y::load(rdram, o);
        if (field(rdram, 0x150) == 0) {
            // First touch: the carrier is snapped to its home height, sent up again at 60 and
            // stopped horizontally. Raising 0x150 makes later calls look for the final landing
            // instead.
            if (object::pos_y::load(rdram, o) < home) {
                object::pos_y::store(rdram, o, home);
                set_real(rdram, 0xB0, 60.0f);
                set_real(rdram, 0xB8, 0.0f);
                add_field(rdram, 0x150, 1);
                sound(rdram, ctx, 0x30740081);
            }
        } else if (object::vel_y::load(rdram, o) < 0.0f && object::pos_y::load(rdram, o) < home + 200.0f) {
            // The test for downward velocity is essential: with a home height of 100 the second
            // hop starts at 100, already below the landing height of 300, and would count as
            // landed at once.
            object::pos_y::store(rdram, o, home + 200.0f);
            GVDA_CALL(func_802B3250);
            sw(rdram, landed_word, 1);
            STRETCH16_CALL(func_80257640, 0);
            add_field(rdram, 0x14C, 1);
            // Drops old bits, so an 0x8000 left from before the landing cannot remove the carrier
            // as soon as the next state begins.
            set_field(rdram, 0x134, 0);
            sound(rdram, ctx, 0x30740081);
        }
        ring(rdram, ctx);
    } else {
        GVDA_CALL(func_802A05D4);
        if ((field(rdram, 0x134) & 0x8000) != 0) {
            STRETCH16_CALL(func_802A0568, current(rdram));
            set_field(rdram, 0x134, 0);
        }
    }
    // Brakes in steps of 256 while the spin rate is above 1024: 1500 becomes 1244, then 988, where
    // it stays. The starting rate of exactly 1024 is not reduced.
    if (field(rdram, 0x118) > 1024) {
        add_field(rdram, 0x118, -256);
    }
    // This and the lines below run in each state, even in the call that removes the carrier.
    add_field(rdram, 0xD4, field(rdram, 0x118));
    set_scale(rdram, ctx, 2.0f);
    set_real(rdram, 0xDC, 110.0f);
}

// Keeps a copy of the yaw.
GVDA_FUNC(func_802B3810) { set_field(rdram, 0xF8, field(rdram, 0xC8)); }

// Returns the current object to state 0 and touches nothing else, so the sub-state and other
// fields keep their values.
GVDA_FUNC(func_802B3B08) { set_field(rdram, 0x14C, 0); }
