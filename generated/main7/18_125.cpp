// Object behaviour routines 0x802EF524-0x802F7068: watchers, an actor, a spawner, a command follower, fliers and emitters.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// Runs the behaviour of watchers, actors, spawners, fliers and sliding platforms on the object
// that cur() finds in emulated memory. Some routines switch on the object's state and hand the
// work of a state to another routine, while others recompute speed and angles on each call.
// Several decide by distance through other_within. The command follower takes its orders from a
// command record shared through mover_command, and the ring emitter shares a running number with
// its parent. Offsets +0xF4 and +0xF8 mean different things from one object kind to another.
constexpr uint32_t mover_command = 0x80361450;
constexpr uint32_t glider_path = 0x803327B8;

int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, cur(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

uint32_t other_within(uint8_t* rdram, velkor_context* ctx, uint32_t range) {
    const uint32_t obj = cur(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_y::load(rdram, obj));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, obj)));
    set_gpr(ctx, reg::a3, range);
    return CALL_V0(func_802E5208);
}

// Hands the current +0xF4 to func_802F0BD4 in f12. The caller reads +0xF4 again afterwards, so it
// must not keep an older copy.
void grow(uint8_t* rdram, velkor_context* ctx) {
    set_f32(ctx, 12, field_f(rdram, 0xF4));
    GVDA_CALL(func_802F0BD4);
    CALL_ARGS(func_802CA190, 0x400A0001);
}

uint32_t approach(uint8_t* rdram, velkor_context* ctx, uint32_t current, uint32_t target, uint32_t step) {
    return CALL_ARGS(func_8029E530, current, target, step);
}

// Slides the platform 12 a frame along its +0xD4 line; v0 = 1 at the end of its travel.
void slide(uint8_t* rdram, velkor_context* ctx, bool out) {
    uint32_t flag = 0;
    // The two directions lie half a turn apart, a quarter to either side of the line angle in
    // +0xD4.
    set_field(rdram, 0xC8, field(rdram, 0xD4) + (out ? -0x4000 : 0x4000));
    object::vel_y::store(rdram, cur(rdram), 0.0f);
    object::forward_speed::store(rdram, cur(rdram), 12.0f);
    if (out) {
        set_field_f(rdram, 0xF4, field_f(rdram, 0xF4) + object::forward_speed::load(rdram, cur(rdram)));
        // The compare is strict. From 0, 32 calls reach exactly 384 and still report 0; the 33rd
        // gets 396, is cut back to 384 and reports 1.
        if (field_f(rdram, 0xF4) > 384.0f) {
            // Zeroed before func_802E5160 runs, so the final call hands it a stopped platform.
            object::forward_speed::store(rdram, cur(rdram), 0.0f);
            set_field_f(rdram, 0xF4, 384.0f);
            flag = 1;
        }
    } else {
        set_field_f(rdram, 0xF4, field_f(rdram, 0xF4) - object::forward_speed::load(rdram, cur(rdram)));
        // The same strictness applies on the way back: landing exactly on 0 does not end the
        // travel, and the next call at -12 does.
        if (field_f(rdram, 0xF4) < 0.0f) {
            object::forward_speed::store(rdram, cur(rdram), 0.0f);
            set_field_f(rdram, 0xF4, 0.0f);
            flag = 1;
        }
    }
    CALL_ARGS(func_802E5160, cur(rdram));
    // Set after the last call, which may itself overwrite v0. Through it both wrappers below
    // return the flag to their callers.
    set_gpr(ctx, reg::v0, flag);
}

} // namespace

// Watcher: shows itself within 3000, runs its step, and rests until within 5000 again.
GVDA_FUNC(func_802EF524) {
    object::gravity::store(rdram, cur(rdram), 5.5f);
    switch (state(rdram)) {
    case 0:
        if (other_within(rdram, ctx, 3000) != 0) {
            set_state(rdram, 1);
            object::node_flags::store(rdram, cur(rdram), object::node_flags::load(rdram, cur(rdram)) & ~0x10u);
            GVDA_CALL(func_802A05D4);
        }
        break;
    case 1:
        GVDA_CALL(func_802EF3F4);
        break;
    case 2:
        // The wake range is wider than the 3000 of state 0. At a distance of 4000 the object
        // returns to state 0 but stays there until the other object comes closer.
        if (other_within(rdram, ctx, 5000) != 0) {
            set_state(rdram, 0);
        }
        break;
    default:
        break;
    }
}

// Five-state actor: starts after a message exchange within 400, then grows as it moves.
GVDA_FUNC(func_802F105C) {
    switch (state(rdram)) {
    case 0:
        // The order matters: func_80257640 is called with 1 only when the range test has returned
        // 1, and the exchange starts only if that call answers 2.
        if (other_within(rdram, ctx, 400) == 1 && CALL_ARGS(func_80257640, 1) == 2) {
            // Only the low 16 bits of the answer count, so the cast comes before the test against
            // zero.
            const int16_t m = static_cast<int16_t>(CALL_ARGS(func_8028FF04, 162, cur(rdram), 110));
            if (m != 0) {
                object::forward_speed::store(rdram, cur(rdram), 10.0f);
                set_state(rdram, 1);
                CALL_ARGS(func_80257640, 0);
            }
        }
        break;
    case 1:
        GVDA_CALL(func_802F0C94);
        grow(rdram, ctx);
        break;
    case 2:
        GVDA_CALL(func_802F0DF0);
        grow(rdram, ctx);
        break;
    case 3:
        GVDA_CALL(func_802F0FA8);
        break;
    case 4:
        set_f32(ctx, 12, 210.0f);
        set_f32(ctx, 14, lwc1(rdram, 0x80338704));
        GVDA_CALL(func_802A390C);
        break;
    default:
        break;
    }
    // The rest runs in every state, after the state's own step, so it uses the +0xF4 that step
    // left behind.
    GVDA_CALL(func_802F0B7C);
    CALL_ARGS(func_802E5360, cur(rdram), 8000);
    set_f32(ctx, 12, field_f(rdram, 0xF4));
    GVDA_CALL(func_8029F430);
    // This value follows +0xF4 in proportion: 0.5 gives 90 and 2 gives 360.
    set_field_f(rdram, 0xDC, field_f(rdram, 0xF4) * 180.0f);
}

GVDA_FUNC(func_802F15A8) {
    const uint32_t obj = cur(rdram);
    // The present position becomes home, so this must run before the object is moved.
    object::home_x::store(rdram, obj, object::pos_x::load(rdram, obj));
    object::home_y::store(rdram, obj, object::pos_y::load(rdram, obj));
    object::home_z::store(rdram, obj, object::pos_z::load(rdram, obj));
    object::gravity::store(rdram, obj, 8.0f);
    swc1(rdram, obj + 0x170, lwc1(rdram, 0x8033873C));
    swc1(rdram, obj + 0x174, 2.0f);
}

// Spawns a child with a random heading every 64 frames (every 128 when the reference object
// is beyond 6000), while it is not within 1500.
GVDA_FUNC(func_802F17F0) {
    // Wrapping at 256 keeps both spacings even, since 64 and 128 both divide it.
    if (object::state_timer::load(rdram, cur(rdram)) > 255) {
        object::state_timer::store(rdram, cur(rdram), 0);
    }
    if (CALL_ARGS(func_802E58B4, 4) == 0 || other_within(rdram, ctx, 1500) != 0) {
        return;
    }
    // Near the reference object the low six bits must be zero, giving timer values 0, 64, 128 and
    // 192. Farther off it takes seven bits, leaving 0 and 128.
    const int32_t mask = other_within(rdram, ctx, 6000) != 0 ? 63 : 127;
    if ((object::state_timer::load(rdram, cur(rdram)) & mask) != 0) {
        return;
    }
    const uint32_t child = CALL_ARGS(func_8029EDCC, cur(rdram), 57, 0x13003D74);
    GVDA_CALL(func_80383CB4);
    // Scaling by 4096 makes a result of 0.5 a heading of 2048, or 11.25 degrees.
    sw(rdram, child + 0xC8, static_cast<uint32_t>(trunc_w(get_f32(ctx, 0) * 4096.0f)));
}

// Follows the scripted mover's current command.
GVDA_FUNC(func_802F1A10) {
    const uint32_t command = lw(rdram, mover_command);
    // A zero pointer means there is no command, and the object keeps its state, heading and speed.
    if (command == 0) {
        return;
    }
    const int16_t code = lh(rdram, command);
    bool move = false;
    switch (code) {
    case 10:
        object::active::store(rdram, cur(rdram), 0);
        break;
    case 33:
    case 34:
    // These codes only stop the object and set its state. The parameter halfword is not read for
    // them, so the heading stays.
    case 38:
        set_state(rdram, 10);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        break;
    case 35:
        set_state(rdram, 12);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        break;
    case 36:
    case 37:
    case 39:
        set_state(rdram, 11);
        move = true;
        break;
    case 45:
        set_state(rdram, 13);
        move = true;
        break;
    default:
        break;
    }
    if (move) {
        const uint16_t p = lhu(rdram, command + 2);
        // The low byte is the heading in 1/256 turns and the high byte slows the object. A
        // parameter of 0x0140 gives heading 0x4000 and speed 8 - 2 * 1 = 6; a high byte of 4 gives
        // 0 and higher ones go negative.
        set_field(rdram, 0xC8, (p & 0xFF) << 8);
        object::forward_speed::store(rdram, cur(rdram), static_cast<float>(8 - 2 * (p >> 8)));
    }
}

// Rolls by its speed and follows the mover's commands when it lands.
GVDA_FUNC(func_802F2030) {
    const uint32_t obj = cur(rdram);
    // Each unit of speed adds 128 to the roll, so speed 8 adds 1024, 1/64 of a turn. The roll
    // comes first and so uses the speed from before any new command.
    set_field(rdram, 0xD4, trunc_w(static_cast<float>(lw_s(rdram, obj + 0xD4)) + object::forward_speed::load(rdram, obj) * 128.0f));
    if ((CALL_V0(func_802E4E90) & 1) != 0) {
        GVDA_CALL(func_802F1A10);
    }
}

// Flies at 30 toward a point 120 above the reference object.
GVDA_FUNC(func_802F3EA8) {
    uint32_t obj = cur(rdram);
    const uint32_t o = other(rdram);
    const float dx = lwc1(rdram, o + 0x20) - object::pos_x::load(rdram, obj);
    const float dy = lwc1(rdram, o + 0x24) + 120.0f - object::pos_y::load(rdram, obj);
    const float dz = lwc1(rdram, o + 0x28) - object::pos_z::load(rdram, obj);
    // The squared horizontal distance goes through func_80323A50, and its result is paired with
    // the height difference to get the pitch to aim for.
    set_f32(ctx, 12, dx * dx + dz * dz);
    GVDA_CALL(func_80323A50);
    set_f32(ctx, 12, get_f32(ctx, 0));
    set_f32(ctx, 14, dy);
    const uint32_t p = CALL_V0(func_8037A9A8);
    CALL_ARGS(func_8029E714, cur(rdram), other(rdram), 16, 4096);
    set_field(rdram, 0xC4, static_cast<int32_t>(approach(rdram, ctx, lw(rdram, cur(rdram) + 0xC4), p, 4096)));
    obj = cur(rdram);
    const uint16_t pitch = lhu(rdram, obj + 0xC6);
    // Splitting 30 by sine and cosine keeps the overall speed at 30 whatever the pitch. At 0x2000,
    // an eighth of a turn, both parts are about 21.2.
    object::vel_y::store(rdram, obj, 30.0f * sine(rdram, pitch));
    object::forward_speed::store(rdram, obj, 30.0f * cosine(rdram, pitch));
    GVDA_CALL(func_802F3C54);
}

GVDA_FUNC(func_802F6A44) { slide(rdram, ctx, true); }

GVDA_FUNC(func_802F6B2C) { slide(rdram, ctx, false); }

// Glides along its path, banking while it holds its heading.
GVDA_FUNC(func_802F6EB0) {
    const int16_t frame = object::animation_frame::load(rdram, cur(rdram));
    // The path address must be in place before func_802A2C5C runs; the words at +0x108 and +0x10C
    // are then read back as the pitch and heading to steer for.
    sw(rdram, cur(rdram) + 0xFC, glider_path);
    GVDA_CALL(func_802A2C5C);
    uint32_t obj = cur(rdram);
    sw(rdram, obj + 0xF8, lw(rdram, obj + 0x10C));
    sw(rdram, obj + 0xF4, lw(rdram, obj + 0x108));
    object::forward_speed::store(rdram, obj, 10.0f);
    set_field(rdram, 0xC8, static_cast<int32_t>(approach(rdram, ctx, lw(rdram, cur(rdram) + 0xC8), lw(rdram, cur(rdram) + 0xF8), 128)));
    set_field(rdram, 0xC4, static_cast<int32_t>(approach(rdram, ctx, lw(rdram, cur(rdram) + 0xC4), lw(rdram, cur(rdram) + 0xF4), 128)));
    obj = cur(rdram);
    // Only the low halfwords are compared, so headings a whole number of turns apart count as
    // equal.
    if (lh(rdram, obj + 0xCA) == lh(rdram, obj + 0xFA)) {
        set_field(rdram, 0xCC, field(rdram, 0xCC) + 91);
        if (ldc1(rdram, 0x80338918) < static_cast<double>(field(rdram, 0xCC))) {
            // 5461 is about 30 degrees and the step of 91 about half a degree, so the bank builds
            // up gradually and swings to the other side while the object turns.
            set_field(rdram, 0xCC, 5461);
        }
    } else {
        set_field(rdram, 0xCC, field(rdram, 0xCC) - 91);
        if (ldc1(rdram, 0x80338910) > static_cast<double>(field(rdram, 0xCC))) {
            set_field(rdram, 0xCC, -5461);
        }
    }
    GVDA_CALL(func_802A31E0);
    if (frame == 0) {
        CALL_ARGS(func_802CA1E0, 0x30090081);
    }
}

// Emits a ring 200 behind it on frames 0, 50, 150, 200 and 250 of every 300, numbered by its parent.
GVDA_FUNC(func_802F7068) {
    const uint32_t parent = object::parent::load(rdram, cur(rdram));
    // The reset comes before the timer is read, so the call that finds 300 emits the ring for 0
    // itself.
    if (object::state_timer::load(rdram, cur(rdram)) == 300) {
        object::state_timer::store(rdram, cur(rdram), 0);
    }
    const int32_t t = object::state_timer::load(rdram, cur(rdram));
    if (!(t == 0 || t == 50 || t == 150 || t == 200 || t == 250)) {
        return;
    }
    const uint32_t child = CALL_ARGS(func_8029EDCC, cur(rdram), 104, 0x13003798);
    const uint32_t obj = cur(rdram);
    sw(rdram, child + 0xD4, lw(rdram, obj + 0xC8));
    sw(rdram, child + 0xD0, lw(rdram, obj + 0xC4) + 0x4000);
    // Half a turn added to the heading points backwards. At heading 0 the sine is 0 and the cosine
    // -1, so the ring appears at z - 200.
    const uint16_t b = static_cast<uint16_t>(lw(rdram, obj + 0xC8) + 0x8000);
    object::pos_x::store(rdram, child, object::pos_x::load(rdram, obj) + 200.0f * sine(rdram, b));
    object::pos_y::store(rdram, child, object::pos_y::load(rdram, obj) + 10.0f + 200.0f * sine(rdram, lhu(rdram, obj + 0xC6)));
    object::pos_z::store(rdram, child, object::pos_z::load(rdram, obj) + 200.0f * cosine(rdram, b));
    // The ring takes the number before it is raised. The count restarts once it passes 10000, so
    // numbers run from 0 to 10000 and then repeat.
    sw(rdram, child + 0x110, lw(rdram, parent + 0xF4));
    sw(rdram, parent + 0xF4, lw(rdram, parent + 0xF4) + 1);
    if (lw_s(rdram, parent + 0xF4) > 10000) {
        sw(rdram, parent + 0xF4, 0);
    }
}
