// Object behaviour routines 0x802F6D58-0x802F965C.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;
using gvda::main2::call5;

namespace {

// Runs the behaviour of the object that current(rdram) names, reading and writing its fields in
// the emulated memory. Simple routines move, tilt or spawn by themselves, while func_802F8DAC and
// func_802F965C pick a routine by a state field. Arguments and results travel through the
// registers in ctx, so a result has to be read before a later call can overwrite it. func_802F8760
// shows the chain: it tests a distance, has func_802F85E0 choose a point, and turns the answer
// into the next state.
constexpr uint32_t hitbox_parameters = 0x803327FC;
constexpr uint32_t fall_x = 0x80338930;      // f32
// Compared with a squared distance in func_802F85E0, so it is in squared units.
constexpr uint32_t least_distance = 0x8033893C; // f32
constexpr uint32_t lowest_y = 0x80338974;    // f32
// The table holds ten segmented addresses, one per record, so the table and then its entries go
// through func_80277F50.
constexpr uint32_t point_table = 0x07079068; // segmented: ten point records

using word_f4 = Field<int32_t, 0xF4>;
using choice = Field<int32_t, 0xF8>;
using word_fc = Field<int32_t, 0xFC>;
using word_b8 = Field<uint32_t, 0xB8>;

void set_state(uint8_t* rdram, int32_t v) { object::state::store(rdram, current(rdram), v); }
// Stores 0 over the whole field, so flag bits kept in it are cleared too.
void deactivate(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }

// The callee takes seven arguments: four go in a0-a3 and three in outgoing stack words, so the
// frame has to stay open until the call returns. The offsets are integers, not float bits.
uint32_t spawn_offset(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, uint32_t x, uint32_t y, uint32_t z, uint32_t model,
                      uint32_t script) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), current(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), script);
    return call(rdram, ctx, GVDA_SLOT(func_8029EF64), {parameter, x, y, z});
}

} // namespace

// Bobs with a speed that falls by 2 and restarts at 14 below -21; a child at frame 35, then gone.
GVDA_FUNC(func_802F6D58) {
    // The old speed moves the object before it is lowered. From 14 the speeds used are 14, 12, ...
    // -20; the next value, -22, is below -21 and restarts at 14. Those 18 steps add up to -54, so
    // a full cycle ends lower than it began.
    uint32_t o = current(rdram);
    add_f32(rdram, object::pos_y::at(o), object::vel_y::load(rdram, o));
    add_f32(rdram, object::vel_y::at(o), -2.0f);
    if (object::vel_y::load(rdram, o) < -21.0f) {
        object::vel_y::store(rdram, o, 14.0f);
    }
    if (object::state_timer::load(rdram, o) == 35) {
        const uint32_t c = spawn_child(rdram, ctx, o, 149, 0x13000A14);
        add_f32(rdram, object::pos_y::at(c), -30.0f);
        deactivate(rdram);
    }
}

GVDA_FUNC(func_802F6E40) {
    // The parent field is pointed at the object just spawned, so here the link leads from the
    // spawner to its child.
    const uint32_t c = spawn_child(rdram, ctx, current(rdram), 0, 0x130037E0);
    object::parent::store(rdram, current(rdram), c);
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), hitbox_parameters});
    set_scale(rdram, ctx, 2.5f);
}

// Four children with parameters 0-3 at height offsets 300, 700, 1100, 1500.
GVDA_FUNC(func_802F7398) {
    for (uint32_t i = 0; i < 4; ++i) {
        spawn_offset(rdram, ctx, i, 0, 400 * i + 300, 0, 0, 0x130043C4);
    }
}

// Floats 10 above its base height.
GVDA_FUNC(func_802F7924) {
    const uint32_t o = current(rdram);
    // The angle grows by 0x400 per timer step and wraps at 0x10000, so the motion repeats after 64
    // steps; timer 16 gives 0x4000. The height is rebuilt from home_y, so no error builds up.
    const uint32_t a = (static_cast<uint32_t>(object::state_timer::load(rdram, o)) << 10) & 0xFFFF;
    object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + 10.0f * sine(rdram, a));
}

// Rocks +0xD8 with a speed that swings between -16 and 16; a sound at both ends.
GVDA_FUNC(func_802F79B0) {
    const uint32_t o = current(rdram);
    // No clamp holds the speed; its range follows from the starting values. From rotation -8 and
    // speed 0 the speed runs 8, 16, 8, 0, -8, -16, -8, 0 and the rotation 0, 16, 24, 24, 16, 0,
    // -8, -8, which plays the sound twice in eight calls.
    const int32_t step = object::rotation_z::load(rdram, o) < 1 ? 8 : -8;
    object::angular_speed_z::store(rdram, o, object::angular_speed_z::load(rdram, o) + step);
    object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) + object::angular_speed_z::load(rdram, o));
    const int32_t speed = object::angular_speed_z::load(rdram, o);
    if (speed == 16 || speed == -16) {
        object_sound(rdram, ctx, 0x30170081);
    }
}

GVDA_FUNC(func_802F8158) {
    // A row gives the first four arguments of func_802F7F1C as signed integers; the casts keep
    // their bit patterns, and call5 adds 0x7FFF as the fifth.
    const int32_t points[4][4] = {{1, -1700, -2812, -1150}, {2, -1150, -2812, -1550}, {3, -2400, -2812, -1800}, {4, -1800, -2812, -2100}};
    for (const auto& p : points) {
        call5(rdram, ctx, GVDA_SLOT(func_802F7F1C),
              {static_cast<uint32_t>(p[0]), static_cast<uint32_t>(p[1]), static_cast<uint32_t>(p[2]), static_cast<uint32_t>(p[3])}, 0x7FFF);
    }
    const uint32_t o = current(rdram);
    word_f4::store(rdram, o, 1);
    word_fc::store(rdram, o, 1);
}

// Waits for five signals (0), then after 60 frames shakes and drops an object (1).
GVDA_FUNC(func_802F83A4) {
    const uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        // The test is for exactly 5, so a larger count would not start the sequence. State 2 has
        // no case here, so after the drop this routine does nothing more.
        if (word_f4::load(rdram, o) == 5) {
            GVDA_CALL(func_803220F0);
            set_state(rdram, 1);
        }
        break;
    case 1:
        if (object::state_timer::load(rdram, o) == 60) {
            GVDA_CALL(func_802A37AC);
            set_f32(ctx, 12, lwc1(rdram, fall_x));
            set_f32(ctx, 14, -4000.0f);
            // With two floats already in f12 and f14, the calling convention takes the third float
            // as raw bits in a2.
            set_gpr(ctx, reg::a2, f32_to_bits(-1400.0f));
            GVDA_CALL(func_802F2B88);
            set_state(rdram, 2);
        }
        break;
    default:
        break;
    }
}

// The index of the point farthest from the reference object in the horizontal plane among the ten
// within 800 of the current object (past the least distance of the game's data); -1 when none.
GVDA_FUNC(func_802F85E0) {
    // Stays -1 when no point passes both tests, which func_802F8760 relies on.
    int32_t best = -1;
    float best_d = lwc1(rdram, least_distance);
    const uint32_t points = call(rdram, ctx, GVDA_SLOT(func_80277F50), {point_table});
    for (uint32_t i = 0; i < 10; ++i) {
        const uint32_t r = call(rdram, ctx, GVDA_SLOT(func_80277F50), {lw(rdram, points + 4 * i)});
        const float x = static_cast<float>(lh(rdram, r + 2));
        const float y = static_cast<float>(lh(rdram, r + 4));
        const float z = static_cast<float>(lh(rdram, r + 6));
        // The first argument is an integer, so the float coordinates follow as raw bits in a1-a3,
        // and 800 goes as the fifth argument.
        if (call5(rdram, ctx, GVDA_SLOT(func_802E52B8), {current(rdram), f32_to_bits(x), f32_to_bits(y), f32_to_bits(z)}, 800) != 0) {
            const uint32_t p = player_object(rdram);
            const float dz = z - object::node_pos_z::load(rdram, p);
            const float dx = x - object::node_pos_x::load(rdram, p);
            // No square root is taken, since squares keep the same order: offsets of 300 and 400
            // give 250000. Height is left out.
            const float d = dz * dz + dx * dx;
            // The strict comparison keeps the lower index when two points are equally far.
            if (best_d < d) {
                best = static_cast<int32_t>(i);
                best_d = d;
            }
        }
    }
    // The choice is kept in the object as well as returned in v0, and -1 is stored too.
    choice::store(rdram, current(rdram), best);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(best));
}

// Stands; once the reference object is within 500 it picks a point (state 1) or gives up (state 2).
GVDA_FUNC(func_802F8760) {
    word_b8::store(rdram, current(rdram), 0);
    GVDA_CALL(func_802E4E90);
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    // The z coordinate is loaded as a word because a2 needs the float's bits, not a converted
    // integer.
    set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(o)));
    set_gpr(ctx, reg::a3, 500);
    GVDA_CALL(func_802E5208);
    if (gpr(ctx, reg::v0) != 0) {
        GVDA_CALL(func_802F85E0);
        // The low half of v0 is read as signed, so 0xFFFFFFFF compares as -1 while indices 0-9 are
        // unchanged.
        if (static_cast<int16_t>(gpr(ctx, reg::v0)) == -1) {
            set_state(rdram, 2);
        } else {
            call(rdram, ctx, GVDA_SLOT(func_8029F464), {1});
            set_state(rdram, 1);
        }
    }
}

// Lands (state 2) on a floor status, with a child when it also touched down from above.
GVDA_FUNC(func_802F8988) {
    GVDA_CALL(func_802E4E90);
    const uint16_t r = static_cast<uint16_t>(gpr(ctx, reg::v0));
    uint32_t o = current(rdram);
    object::animation_frame::store(rdram, o, 0);
    // Bit 4 counts only together with bit 1: a status of 5 lands and spawns the child, while 4
    // alone does neither.
    if ((r & 1) != 0) {
        set_state(rdram, 2);
        o = current(rdram);
        object::flags::store(rdram, o, object::flags::load(rdram, o) | 8);
        object::heading::store(rdram, o, object::rotation_y::load(rdram, o));
        if ((r & 4) != 0) {
            spawn_child(rdram, ctx, o, 0, 0x13002D7C);
        }
    }
}

// Falls; below the lowest height of the game's data it ends the level and is gone.
GVDA_FUNC(func_802F9500) {
    GVDA_CALL(func_8029FEA4);
    call(rdram, ctx, GVDA_SLOT(func_802E5160), {current(rdram)});
    const uint32_t o = current(rdram);
    // The new speed is stored after both calls, so they run with the old one still in the field.
    object::vel_y::store(rdram, o, static_cast<float>(static_cast<double>(object::vel_y::load(rdram, o)) - 2.0));
    if (lwc1(rdram, lowest_y) > object::pos_y::load(rdram, o)) {
        call(rdram, ctx, GVDA_SLOT(func_80257640), {0});
        sw(rdram, global::data_8033cbc8, 1);
        sb(rdram, global::signed_byte_80332618, 1);
        deactivate(rdram);
    }
}

GVDA_FUNC(func_802F8DAC) {
    // Dispatches on secondary_state, not state. Values 2 and 3 run their routines in the reverse
    // of address order, so the pairs must not be sorted.
    switch (object::secondary_state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802F8AB4);
        break;
    case 1:
        GVDA_CALL(func_802F8B54);
        break;
    case 2:
        GVDA_CALL(func_802F8CF8);
        break;
    case 3:
        GVDA_CALL(func_802F8C74);
        break;
    default:
        break;
    }
}

GVDA_FUNC(func_802F965C) {
    // The unsigned cast sends negative states to the default case along with 6-9 and anything
    // above 10.
    switch (static_cast<uint32_t>(object::state::load(rdram, current(rdram)))) {
    case 0:
        GVDA_CALL(func_802F9054);
        break;
    case 1:
        GVDA_CALL(func_802F8F08);
        break;
    case 2:
        GVDA_CALL(func_802F923C);
        break;
    case 3:
        GVDA_CALL(func_802F93A8);
        break;
    case 4:
        GVDA_CALL(func_802F9500);
        break;
    case 5:
        GVDA_CALL(func_802F95AC);
        break;
    case 10:
        call(rdram, ctx, GVDA_SLOT(func_8029F464), {0});
        break;
    default:
        break;
    }
    // Runs after whichever case was taken, even when func_802F9500 has just cleared the active
    // field. It passes the address of the word at +0xF4, not its value.
    call(rdram, ctx, GVDA_SLOT(func_802E7324), {current(rdram) + 0xF4});
}
