// Shuttle, square patroller, timed block, breakable box and small routines.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t box_hitbox = 0x803303B0;     // game image
constexpr uint32_t walker_hitbox = 0x803303F8;  // game image
constexpr uint32_t walker_handlers = 0x80330408; // game image
constexpr uint32_t block_data = 0x07018528;     // segmented level data
constexpr uint32_t throw_first = player::address + 0x54;  // f32 0x8033B1C4
constexpr uint32_t throw_second = player::address + 0x4C; // f32 0x8033B1BC

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void install_hitbox(uint8_t* rdram, velkor_context* ctx, uint32_t record) { STRETCH16_CALL(func_802A34A4, current(rdram), record); }

} // namespace

// The shuttle: legs of trunc(length / speed) frames back and forth along the yaw.
GVDA_FUNC(func_802B00E4) {
    // A length of 1000 at speed 30 gives n = 33, and the leg ends on the first timer value above
    // that, 34. The speed is a divisor and must not be zero.
    const int32_t n = trunc_w(real(rdram, 0x110) / real(rdram, 0x10C));
    switch (field(rdram, 0x14C)) {
    case 0:
        if (n < timer(rdram)) {
            set_field(rdram, 0x14C, field(rdram, 0x14C) + 1);
        }
        // Written even in the call that changes the state, so that call still moves in the old
        // direction.
        set_real(rdram, 0xB8, -real(rdram, 0x10C));
        break;
    case 1:
        if (n < timer(rdram)) {
            set_field(rdram, 0x14C, 0);
        }
        set_real(rdram, 0xB8, real(rdram, 0x10C));
        break;
    default:
        break;
    }
    // Has to stay between the new 0xB8 and the position update, which reads vel_x and vel_z.
    GVDA_CALL(func_802A1308);
    const uint32_t o = current(rdram);
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::vel_x::load(rdram, o));
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + object::vel_z::load(rdram, o));
    if (object::state::load(rdram, object::parent::load(rdram, o)) == 3) {
        STRETCH16_CALL(func_802A0568, o);
    }
}

// The patroller that walks a square, a side every 61 frames.
GVDA_FUNC(func_802B0BEC) {
    set_real(rdram, 0xB8, 10.0f);
    const int32_t state = field(rdram, 0x14C);
    if (state == 0) {
        // The low two bits of the parameter choose the first side: a parameter of 6 leaves 2, so
        // the walk begins in state 3 with yaw 0x8000.
        set_field(rdram, 0x14C, (object::parameter::load(rdram, current(rdram)) & 3) + 1);
    } else if (state >= 1 && state <= 4) {
        const uint32_t yaw = static_cast<uint32_t>(state - 1) * 0x4000;
        if (STRETCH16_CALL(func_802B0B9C, yaw, 60) != 0) {
            // After the fourth side the walk returns to 1 rather than 0, so the parameter is not
            // read again.
            set_field(rdram, 0x14C, state == 4 ? 1 : state + 1);
        }
    }
    GVDA_CALL(func_802A2644);
    GVDA_CALL(func_803839CC);
}

// The timed block: shown once the watched object reaches state 2, then blinks away.
GVDA_FUNC(func_802B19D8) {
    STRETCH16_CALL(func_802A44F4, current(rdram), block_data);
    if (field(rdram, 0x14C) == 0) {
        GVDA_CALL(func_8029F66C);
        GVDA_CALL(func_802A05B4);
        // 0xF4 caches the object that was found. Zero means none yet, so the search is repeated on
        // the next call until it succeeds.
        if (field(rdram, 0xF4) == 0) {
            set_field(rdram, 0xF4, static_cast<int32_t>(STRETCH16_CALL(func_8029F95C, 0x130014AC)));
        }
        const uint32_t watched = static_cast<uint32_t>(field(rdram, 0xF4));
        // The zero test must come first, because the state is read through this address.
        if (watched != 0 && object::state::load(rdram, watched) == 2) {
            set_field(rdram, 0x14C, field(rdram, 0x14C) + 1);
            GVDA_CALL(func_8029F620);
            GVDA_CALL(func_8029F694);
        }
    } else {
        GVDA_CALL(func_802A05D4);
        if (STRETCH16_CALL(func_802A36A4, 360, 20) == 1) {
            // Back in state 0 the block is hidden again. The cached object is kept, so if it is
            // still in state 2 the next call starts another round.
            set_field(rdram, 0x14C, 0);
        }
        GVDA_CALL(func_803839CC);
    }
}

// The breakable box: a hit breaks it into its reward.
GVDA_FUNC(func_802B1B2C) {
    install_hitbox(rdram, ctx, box_hitbox);
    STRETCH16_CALL(func_802A04C0, 130);
    if (timer(rdram) == 0) {
        GVDA_CALL(func_802B1714);
    }
    if (STRETCH16_CALL(func_802A51AC) == 1) {
        // The float goes in f12 and uses up the first argument position, which is why the integer
        // that follows goes in a1 and not a0.
        set_f32(ctx, 12, 46.0f);
        set_gpr(ctx, reg::a1, 1);
        GVDA_CALL(func_802A4440);
        STRETCH16_CALL(func_802CA144, 0x3041C081);
    }
}

// The throwing child: held at (200, -50, 0) and facing with the parent, it throws the player on command 2.
GVDA_FUNC(func_802B1C54) {
    STRETCH16_CALL(func_8029E8BC, current(rdram), 200, static_cast<uint32_t>(-50), 0);
    const uint32_t p = object::parent::load(rdram, current(rdram));
    // The heading is copied on each call, so the child keeps turning with its parent between
    // throws.
    set_field(rdram, 0xC8, object::heading::load(rdram, p));
    if (object_s32(rdram, p, 0x88) == 2) {
        STRETCH16_CALL(func_802CA1E0, 0x505D4081);
        const uint32_t player = player_object(rdram);
        // Only bit 4 is added, and the player's other bits in 0x134 are kept.
        sw(rdram, player + 0x134, lw(rdram, player + 0x134) | 4);
        swc1(rdram, throw_first, -45.0f);
        swc1(rdram, throw_second, 95.0f);
        // Clearing the command makes the throw happen once for each time the parent is given a 2.
        set_object_s32(rdram, p, 0x88, 0);
    }
}

// Shown only above the water with the player within 4000.
GVDA_FUNC(func_802B20A0) {
    GVDA_CALL(func_802A184C);
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_z::load(rdram, o));
    GVDA_CALL(func_80381BA0);
    // The water height comes back in f0 and is copied at once, before another call can overwrite
    // it. The position is then read through a fresh lookup of the current object.
    const float water = get_f32(ctx, 0);
    if (water < object::pos_y::load(rdram, current(rdram)) && object::reference_distance::load(rdram, current(rdram)) < 4000.0f) {
        GVDA_CALL(func_802A05D4);
        GVDA_CALL(func_8029F694);
        // Set on the visible path only; the hidden path leaves 0x14C as it was.
        set_field(rdram, 0x14C, 1);
    } else {
        GVDA_CALL(func_802A05B4);
        GVDA_CALL(func_8029F6BC);
    }
}

// The walking kind's frame.
GVDA_FUNC(func_802B2824) {
    STRETCH16_CALL(func_802A04C0, 129);
    set_f32(ctx, 12, 0.5f);
    GVDA_CALL(func_8029F430);
    install_hitbox(rdram, ctx, walker_hitbox);
    // The hitbox is installed before this call, and the handler table is passed last, after
    // func_802A2348 has run.
    GVDA_CALL(func_802A2320);
    STRETCH16_CALL(func_802A2348, 78);
    STRETCH16_CALL(func_802A3E30, walker_handlers);
}
