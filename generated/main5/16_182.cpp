// Object kinds at 0x802F2768-0x802F55A4: the hopping reward, reward counters, flag-gated and touch pick-ups, and the push block.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// One byte outside the object drives the block: 1 and 2 push along +z and -z, 3 and 4 along +x and
// -x, 5 hands the frame to func_802F52C0, 6 waits to set up a replacement, and 0 is idle.
constexpr uint32_t push_direction = global::hit_count;     // u8 0x803327A4
constexpr uint32_t counter_copy = global::counter_copy;   // u8 0x803613FE
constexpr uint32_t reward_touchable = global::data_8033cbc8; // word
// A direction's row is 40 bytes, so direction 3 starts 80 bytes in, at 0x803388B0.
constexpr uint32_t probe_offsets = 0x80338860;    // twenty f64 of the game image, five per direction

// The sum goes through unsigned so that overflow wraps: 0x7FFFFFFF plus 1 gives -0x80000000, where
// a signed add would be undefined.
int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }
int32_t frames(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void remove_current(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }
void turn_face(uint8_t* rdram, int32_t by) {
    const uint32_t o = current(rdram);
    object::rotation_y::store(rdram, o, wrap_add(object::rotation_y::load(rdram, o), by));
}

void trail_and_sound(uint8_t* rdram, velkor_context* ctx) {
    STRETCH16_CALL(func_8029EDCC, current(rdram), 0, 0x13002AF0);
    STRETCH16_CALL(func_802CA190, 0x40140011);
}

// A reward counter: at `threshold` counts it turns, two frames later, into a reward at its place.
void reward_counter(uint8_t* rdram, velkor_context* ctx, int32_t threshold) {
    switch (state(rdram)) {
    case 0:
        // The test is for equality, so a count that jumped from 4 to 6 would pass a threshold of 5
        // without starting the reward.
        if (object_s32(rdram, current(rdram), 0xF4) == threshold) {
            set_state(rdram, 1);
        }
        break;
    case 1:
        // The wait relies on the timer starting over when the state changes; set_state does not
        // touch it.
        if (frames(rdram) > 2) {
            // The counter's position goes in f12, f14 and a2, the registers func_802F2BD4 reads,
            // and is taken before the counter is removed.
            const uint32_t o = current(rdram);
            set_f32(ctx, 12, object::pos_x::load(rdram, o));
            set_f32(ctx, 14, object::pos_y::load(rdram, o));
            set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
            GVDA_CALL(func_802F2BD4);
            GVDA_CALL(func_802A37AC);
            remove_current(rdram);
        }
        break;
    default:
        break;
    }
}

} // namespace

// The hopping reward: spins, hops out to its target, falls to its home height, then waits to be touched.
GVDA_FUNC(func_802F2768) {
    switch (state(rdram)) {
    case 0:
        turn_face(rdram, 4096);
        if (frames(rdram) > 20) {
            set_state(rdram, 1);
        }
        break;
    case 1: {
        STRETCH16_CALL(func_802E5160, current(rdram));
        const uint32_t o = current(rdram);
        // 0xFC holds the path's base height without the arc. Adding the arc to pos_y itself would
        // pile it up from frame to frame.
        set_object_f32(rdram, o, 0xFC, object_f32(rdram, o, 0xFC) + object::vel_y::load(rdram, o));
        // Half a turn spread over 30 frames: frame 0 gives 0, frame 15 gives 0x4000 with the full
        // 400 units of lift, and frame 30 gives 0x8000, where the sine is back at zero and the
        // height meets the base again.
        const uint32_t a = static_cast<uint32_t>(frames(rdram) * 0x8000 / 30) & 0xFFFF;
        object::pos_y::store(rdram, o, object_f32(rdram, o, 0xFC) + 400.0f * sine(rdram, a));
        turn_face(rdram, 4096);
        trail_and_sound(rdram, ctx);
        if (frames(rdram) == 30) {
            set_state(rdram, 2);
            // With no forward speed left, the next state moves the reward straight up and down.
            object::forward_speed::store(rdram, current(rdram), 0.0f);
            STRETCH16_CALL(func_80322168, 1);
        }
        break;
    }
    case 2: {
        const int32_t n = frames(rdram);
        // A last small rise before the fall: 20 at frame 0, 1 at frame 19, then a steady -10. This
        // needs the timer to restart with the state; a count carried on from 30 would skip the
        // rise.
        object::vel_y::store(rdram, current(rdram), n < 20 ? static_cast<float>(20 - n) : -10.0f);
        trail_and_sound(rdram, ctx);
        STRETCH16_CALL(func_802E5160, current(rdram));
        // The spin slows by 16 a frame, from 4096 at frame 0 to 2496 at frame 100, and would
        // reverse after frame 256.
        turn_face(rdram, 4096 - 16 * frames(rdram));
        STRETCH16_CALL(func_802CA190, 0x40140011);
        const uint32_t o = current(rdram);
        // The step can end below home, so the height is snapped back to home exactly before the
        // state moves on.
        if (object::pos_y::load(rdram, o) < object::home_y::load(rdram, o)) {
            STRETCH16_CALL(func_802CA1E0, 0x3057FF91);
            GVDA_CALL(func_802A05D4);
            object::pos_y::store(rdram, current(rdram), object::home_y::load(rdram, current(rdram)));
            set_state(rdram, 3);
        }
        break;
    }
    case 3:
        turn_face(rdram, 2048);
        // Equality makes this a single step, taken 20 frames after landing.
        if (frames(rdram) == 20) {
            sw(rdram, reward_touchable, 1);
            STRETCH16_CALL(func_802A4774, 10);
            const uint32_t o = current(rdram);
            // Bit 0x20 alone is cleared; storing a whole new value would lose the other bits that
            // keep the object going.
            object::active::store(rdram, o, static_cast<int16_t>(object::active::load(rdram, o) & ~0x20));
        }
        if ((object::interaction::load(rdram, current(rdram)) & 0x8000) != 0) {
            STRETCH16_CALL(func_802CA028, current(rdram));
            // Clearing the interaction word keeps one touch from being handled again on the next
            // frame.
            object::interaction::store(rdram, current(rdram), 0);
        }
        break;
    default:
        break;
    }
}

// Spawns the reward of variant 1 flying to the target point (f12, f14, a2).
GVDA_FUNC(func_802F2BD4) {
    // The coordinates are kept as raw bits and read before the call below, which needs the
    // argument registers for itself.
    const uint32_t x = get_fpr_bits(ctx, 12), y = get_fpr_bits(ctx, 14), z = gpr(ctx, reg::a2);
    const uint32_t reward = STRETCH16_CALL(func_802F2AA0, 0, x, y, z);
    object::parameter::store(rdram, reward, 1);
}

// The counter of eight; it shows its count in the byte at 0x803613FE.
GVDA_FUNC(func_802F2D8C) {
    // The copy is made before the counter runs, so the eighth count is shown as well; the low 8
    // bits are kept.
    sb(rdram, counter_copy, static_cast<uint8_t>(object_s32(rdram, current(rdram), 0xF4)));
    reward_counter(rdram, ctx, 8);
}

// The counter of five.
GVDA_FUNC(func_802F30F0) { reward_counter(rdram, ctx, 5); }

// An object that exists only while its variant's saved flags are set.
GVDA_FUNC(func_802F3D30) {
    GVDA_CALL(func_802F3CC8);
    uint32_t mask = 0;
    switch (object::parameter::load(rdram, current(rdram))) {
    case 1:
        // Either bit is enough: with mask 0x50, a result of 0x10 or 0x40 keeps the object, and it
        // goes when both are clear. Variants without a mask return early and stay.
        mask = 0x50;
        break;
    case 2:
        mask = 0xA0;
        break;
    default:
        return;
    }
    GVDA_CALL(func_8027A16C);
    if ((gpr(ctx, reg::v0) & mask) == 0) {
        remove_current(rdram);
    }
}

// The touch pick-up, drawn while the player is within 3000.
GVDA_FUNC(func_802F45B8) {
    GVDA_CALL(func_802F3C54);
    STRETCH16_CALL(func_802E5360, current(rdram), 3000);
}

// The push block: slides while pushed, slides along or bounces off what it meets, tilts under the player
// and is replaced when lost.
GVDA_FUNC(func_802F55A4) {
    uint32_t o = current(rdram);
    // Velocity is rebuilt from zero each frame, so the block keeps no momentum once the direction
    // byte returns to 0.
    set_object_f32(rdram, o, 0x11C, 0.0f);
    set_object_f32(rdram, o, 0x114, 0.0f);
    object::vel_x::store(rdram, o, 0.0f);
    object::vel_z::store(rdram, o, 0.0f);
    const uint8_t d = lbu(rdram, push_direction);
    if (d >= 1 && d <= 4) {
        switch (d) {
        case 1:
            object::vel_z::store(rdram, o, 10.0f);
            break;
        case 2:
            object::vel_z::store(rdram, o, -10.0f);
            break;
        case 3:
            object::vel_x::store(rdram, o, 10.0f);
            break;
        default:
            object::vel_x::store(rdram, o, -10.0f);
            break;
        }
        double k[5];
        for (uint32_t i = 0; i < 5; ++i) {
            // Direction 3 with i = 2 reads 80 + 16 bytes in, at 0x803388C0. Direction 0 would read
            // before the table, which the range test above prevents.
            k[i] = ldc1(rdram, probe_offsets + 40 * (d - 1u) + 8 * i);
        }
        const double x = object::pos_x::load(rdram, o), z = object::pos_z::load(rdram, o);
        const float y = object::pos_y::load(rdram, o);
        // left, centre and right probe (x, z) of each direction
        double px[3], pz[3];
        // The centre probe lies k[2] straight ahead along the motion; k[0], k[1] and k[3], k[4]
        // place the two side probes.
        switch (d) {
        case 1:
            px[0] = x + k[0], pz[0] = z + k[1], px[1] = x, pz[1] = z + k[2], px[2] = x - k[3], pz[2] = z + k[4];
            break;
        case 2:
            px[0] = x + k[0], pz[0] = z - k[1], px[1] = x, pz[1] = z - k[2], px[2] = x - k[3], pz[2] = z - k[4];
            break;
        case 3:
            px[0] = x + k[0], pz[0] = z + k[1], px[1] = x + k[2], pz[1] = z, px[2] = x + k[3], pz[2] = z - k[4];
            break;
        default:
            px[0] = x - k[0], pz[0] = z + k[1], px[1] = x - k[2], pz[1] = z, px[2] = x - k[3], pz[2] = z - k[4];
            break;
        }
        // Indexed by direction, this gives the opposite one: pushing toward +x (3) passes 4, which
        // is -x. Entry 0 is filler, as d is at least 1 here.
        static constexpr uint32_t bounce_code[] = {0, 2, 1, 4, 3};
        StackFrame frame(ctx, 0x48);
        // Three 12-byte vectors fill 0x20 to 0x43 and the three hit bytes follow at 0x44, so both
        // fit in the 0x48-byte frame.
        const uint32_t vectors = frame.slot(0x20), hits = frame.slot(0x44);
        for (uint32_t i = 0; i < 3; ++i) {
            // The fifth argument is written again on each pass, because a callee may overwrite its
            // argument area.
            sw(rdram, frame.outgoing_arg(0), f32_to_bits(50.0f));
            const uint32_t hit = STRETCH16_CALL(func_802E569C, vectors + 12 * i, f32_to_bits(static_cast<float>(px[i])),
                                                f32_to_bits(y), f32_to_bits(static_cast<float>(pz[i])));
            sb(rdram, hits + i, static_cast<uint8_t>(hit));
        }
        sw(rdram, frame.outgoing_arg(0), vectors + 24);
        STRETCH16_CALL(func_802F5068, bounce_code[d], hits, vectors, vectors + 12);
    } else if (d == 5) {
        // Direction 5 leaves at once, skipping the shared movement and sound below.
        GVDA_CALL(func_802F52C0);
        return;
    } else if (d == 6) {
        if (STRETCH16_CALL(func_802E5824, current(rdram), 150) != 0) {
            o = current(rdram);
            StackFrame frame(ctx, 0x30);
            // The home position is cut to whole 16-bit units, so -1200.7 becomes -1200.
            const uint32_t words[] = {static_cast<uint32_t>(static_cast<int16_t>(trunc_w(object::home_x::load(rdram, o)))),
                                      static_cast<uint32_t>(static_cast<int16_t>(trunc_w(object::home_y::load(rdram, o)))),
                                      static_cast<uint32_t>(static_cast<int16_t>(trunc_w(object::home_z::load(rdram, o)))),
                                      0, 0, 0};
            for (uint32_t i = 0; i < 6; ++i) {
                sw(rdram, frame.outgoing_arg(i), words[i]);
            }
            STRETCH16_CALL(func_8029E9AC, o, 0, 54, 0x130041BC);
        }
    } else if (d == 0) {
        // Integer division rounds toward zero, so tilts of either sign reach level: -3, -1, 0. A
        // right shift would stick at -1.
        object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) / 2);
        object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) / 2);
        // After 31 idle frames with 0x100 set, the block counts as lost. The timer is cleared for
        // direction 6, which takes effect on the next frame since d is already read.
        if (object_s32(rdram, o, 0x100) == 1 && frames(rdram) >= 31) {
            sb(rdram, push_direction, 6);
            object::state_timer::store(rdram, o, 0);
        }
    }
    GVDA_CALL(func_802F547C);
    o = current(rdram);
    // Velocity is loaded after func_802F547C, so a change made there counts in this frame's move.
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::vel_x::load(rdram, o));
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + object::vel_z::load(rdram, o));
    // The byte is read again because d may be stale: the idle branch can just have written 6,
    // which must stay silent.
    const uint8_t now = lbu(rdram, push_direction);
    if (now != 0 && now != 6) {
        STRETCH16_CALL(func_802CA190, 0x40080001);
    }
}
