// Object behaviours at 0x80312A54-0x803145D4.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Steps three kinds of object, in each case whichever one current() yields. The first two hand the
// work to a handler picked by the state and then run an interaction. The third is driven by a
// countdown in the object's word at 0x100. While that word is zero the object steers by a wanted
// pitch at 0x1AC and a wanted yaw at 0x1AE. Once lined up it loads 30, and later runs follow the
// countdown until it ends in state 0.
constexpr uint32_t first_hitbox = 0x80332D28;   // interaction record of the game image
constexpr uint32_t second_hitbox = 0x80332D38;  // interaction record of the game image
constexpr uint32_t swim_home_radius = 0x80338D8C; // f32 of the game image
constexpr uint32_t swim_give_up = 0x80338D90;     // f32 of the game image

int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }

void keep_near_home(uint8_t* rdram, velkor_context* ctx, float radius) {
    set_f32(ctx, 12, radius);
    GVDA_CALL(func_802FBAB4);
}

// The state is read as the call is made, after the handler has returned, so a state the handler
// has just set is the one passed on.
void interact(uint8_t* rdram, velkor_context* ctx, uint32_t record) {
    STRETCH16_CALL(func_802FB938, record, static_cast<uint32_t>(state(rdram)));
}

// Cuts to 16 bits and sign-extends, so the angle 0xF000 is passed as 0xFFFFF000, a small negative
// turn.
uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

} // namespace

// A tall object of two states and its interactions.
GVDA_FUNC(func_80312A54) {
    object::scale_y::store(rdram, current(rdram), 1.5f);
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_80312804);
        break;
    case 1:
        GVDA_CALL(func_80312900);
        break;
    default:
        break;
    }
    interact(rdram, ctx, first_hitbox);
}

// An object of three states kept near its home, with its defeat sound and motion step.
GVDA_FUNC(func_80313110) {
    object::defeat_sound::store(rdram, current(rdram), 0x5072C081);
    keep_near_home(rdram, ctx, 1000.0f);
    GVDA_CALL(func_802A2320);
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_80312B80);
        break;
    case 1:
        GVDA_CALL(func_80312D0C);
        break;
    case 2:
        GVDA_CALL(func_80312EA8);
        break;
    default:
        break;
    }
    interact(rdram, ctx, second_hitbox);
    STRETCH16_CALL(func_802A2348, static_cast<uint32_t>(-78));
}

// The swimming object near its home: it lines up on the player and dashes for 30 frames.
GVDA_FUNC(func_8031427C) {
    keep_near_home(rdram, ctx, lwc1(rdram, swim_home_radius));
    uint32_t o = current(rdram);
    // Tested before the countdown, so too great a distance also breaks off a dash and leaves 0x100
    // as it stands.
    if (object::reference_distance::load(rdram, o) > lwc1(rdram, swim_give_up)) {
        set_state(rdram, 0);
        return;
    }
    const int32_t countdown = object_s32(rdram, o, 0x100);
    if (countdown != 0) {
        // A count of 30 gives n = 29 on the next run. Values 29 to 21 and 19 to 15 keep aiming, 20
        // sets the pitch and speed once, 14 to 1 only hold 0xF0 at 1, and 0 ends the dash. The
        // test for 20 must precede the one for 15 and up, which would otherwise take it.
        const int32_t n = countdown - 1;
        set_object_s32(rdram, o, 0x100, n);
        if (n == 0) {
            STRETCH16_CALL(func_802CA1E0, 0x50734081);
            set_state(rdram, 0);
        } else if (n == 20) {
            o = current(rdram);
            set_f32(ctx, 12, object::pos_x::load(rdram, o));
            set_f32(ctx, 14, object::pos_z::load(rdram, o));
            GVDA_CALL(func_80381BA0);
            o = current(rdram);
            // The pitch drops by 10000 less 20 per unit that the f0 result lies above the object:
            // 100 units give k = 2000 and a change of -8000, 500 units give none. The subtraction
            // is unsigned and wraps at 16 bits.
            const int32_t k = trunc_w((get_f32(ctx, 0) - object::pos_y::load(rdram, o)) * 20.0f);
            const int16_t pitch = static_cast<int16_t>(static_cast<uint32_t>(lh(rdram, o + 0x1AC)) - (10000u - static_cast<uint32_t>(k)));
            sh(rdram, o + 0x1AC, static_cast<uint16_t>(pitch));
            object::angle_x::store(rdram, o, pitch);
            set_object_f32(rdram, o, 0xF4, 40.0f);
            set_f32(ctx, 12, 40.0f);
            GVDA_CALL(func_802FA1F8);
            set_object_s32(rdram, current(rdram), 0xF0, 0);
        } else if (n >= 15) {
            o = current(rdram);
            sh(rdram, o + 0x1AE, static_cast<uint16_t>(object::reference_angle::load(rdram, o)));
            sh(rdram, o + 0x1AC, static_cast<uint16_t>(object_s32(rdram, o, 0x104)));
            STRETCH16_CALL(func_8029E5EC, s16_word(lh(rdram, o + 0x1AE)), 400);
            STRETCH16_CALL(func_802FA660, s16_word(lh(rdram, current(rdram) + 0x1AC)), 400);
        } else if (n >= 1) {
            set_object_s32(rdram, current(rdram), 0xF0, 1);
        }
        return;
    }
    o = current(rdram);
    const int32_t toward = object::reference_angle::load(rdram, o);
    const uint32_t behind = STRETCH16_CALL(func_802A11A8, static_cast<uint32_t>(object::rotation_y::load(rdram, player_object(rdram))),
                                           static_cast<uint32_t>(toward));
    int32_t target;
    // Angles run 0x10000 to the turn, so 0x2FFF is just under 67.5 degrees. Above it the object
    // heads straight along the reference angle; otherwise it aims to one side.
    if (static_cast<int32_t>(behind) > 0x2FFF) {
        target = toward;
    } else {
        set_f32(ctx, 12, 800.0f);
        set_f32(ctx, 14, object::reference_distance::load(rdram, current(rdram)) - 800.0f);
        GVDA_CALL(func_8037A9A8);
        // The offset shrinks with distance: at 1600 the vector is (800, 800), its angle 0x2000,
        // and t is 0x2000 or 45 degrees; at 800 t is 0x4000, a right angle.
        int32_t t = 0x4000 - static_cast<int16_t>(gpr(ctx, reg::v0));
        o = current(rdram);
        // The wrapped difference tells on which side of the reference angle the heading lies, and
        // t takes that sign.
        if (static_cast<int16_t>(static_cast<uint32_t>(object::heading::load(rdram, o)) - static_cast<uint32_t>(toward)) < 0) {
            t = -t;
        }
        target = static_cast<int16_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(toward));
    }
    o = current(rdram);
    sh(rdram, o + 0x1AE, static_cast<uint16_t>(target));
    sh(rdram, o + 0x1AC, static_cast<uint16_t>(object_s32(rdram, o, 0x104)));
    set_f32(ctx, 12, 500.0f);
    set_gpr(ctx, reg::a1, 3000);
    GVDA_CALL(func_802F9890);
    o = current(rdram);
    // Wrapping to 16 bits gives the short way round: 0x0100 against 0xFF00 is 0x200, not nearly a
    // full turn.
    const int32_t off = static_cast<int16_t>(static_cast<uint32_t>(lh(rdram, o + 0x1AC)) - static_cast<uint32_t>(object::angle_x::load(rdram, o)));
    if (gpr(ctx, reg::v0) != 0 && (off < 0 ? -off : off) < 3000) {
        set_object_s32(rdram, o, 0x100, 30);
        set_object_f32(rdram, o, 0xF4, 0.0f);
        set_object_s32(rdram, o, 0xF0, 1);
    } else {
        STRETCH16_CALL(func_802FA544, o + 0xF4, f32_to_bits(20.0f), f32_to_bits(0.5f));
    }
}
