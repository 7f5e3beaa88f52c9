// Object behaviour routines, part A.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;
using gvda::main7::s16_word;

namespace {

constexpr uint32_t burst_angles = 0x8033022C;   // {s16 heading, s16 pitch} x 6
constexpr uint32_t save_slot = 0x8032DDF4;      // s16, from 1
constexpr uint32_t course = 0x8033BAC6;         // s16, from 1
constexpr uint32_t reward_x = 0x803379D8;       // f32
constexpr uint32_t pending_pick = 0x8033D2D2;   // s16
constexpr uint32_t pick_index = 0x8033D2D4;     // u16
constexpr uint32_t pick_states = 0x8033045C;    // s8[16]
constexpr uint32_t ring_centres = 0x803305FC;   // {s16 x, s16 z, s16 angle, ...} 12-byte records
constexpr uint32_t ring_turn = 0x8033D2C2;      // s16
constexpr uint32_t ring_height = 0x80337B74;    // f32
constexpr uint32_t frame_counter = 0x8032D5D4;  // u32

int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
void add_field(uint8_t* rdram, uint32_t off, int32_t v) { set_field(rdram, off, field(rdram, off) + v); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

float random_float(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t behaviour) {
    return CALL_ARGS(func_8029EDCC, cur(rdram), model, behaviour);
}

void copy_position(uint8_t* rdram, velkor_context* ctx, uint32_t to, uint32_t from) {
    CALL_ARGS(func_8029F120, to, from);
}

void deactivate_cur(uint8_t* rdram, velkor_context* ctx) { CALL_ARGS(func_802A0568, cur(rdram)); }

} // namespace

// Moves home 250 above the reference object and takes the speed that reaches it in 23 frames.
GVDA_FUNC(func_802AB060) {
    const uint32_t obj = cur(rdram);
    const uint32_t o = other(rdram);
    object::home_x::store(rdram, obj, object::pos_x::load(rdram, o));
    object::home_y::store(rdram, obj, object::pos_y::load(rdram, o) + 250.0f);
    object::home_z::store(rdram, obj, object::pos_z::load(rdram, o));
    object::pos_y::store(rdram, obj, object::home_y::load(rdram, obj));
    const float dx = object::home_x::load(rdram, obj) - object::pos_x::load(rdram, obj);
    const float dz = object::home_z::load(rdram, obj) - object::pos_z::load(rdram, obj);
    object::forward_speed::store(rdram, obj, std::sqrt(dx * dx + dz * dz) / 23.0f);
}

// A burst of six pieces in the directions of the table, turned round from the reference object.
GVDA_FUNC(func_802AC4A0) {
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t child = spawn(rdram, ctx, 138, 0x13000ABC);
        const int32_t heading = lh(rdram, burst_angles + 4 * i) + lw_s(rdram, other(rdram) + 0xC8) + 0x8000;
        sw(rdram, child + 0xC8, static_cast<uint32_t>(heading));
        const uint32_t pitch = static_cast<uint32_t>(lh(rdram, burst_angles + 4 * i + 2));
        object::vel_y::store(rdram, child, 25.0f * sine(rdram, pitch));
        object::forward_speed::store(rdram, child, 25.0f * cosine(rdram, pitch));
    }
}

// Waits 10 to 39 frames, drawn on the first, then state 2.
GVDA_FUNC(func_802AD238) {
    if (object::state_timer::load(rdram, cur(rdram)) == 0) {
        set_field(rdram, 0xF4, trunc_w(random_float(rdram, ctx) * 30.0f + 10.0f));
    }
    if (field(rdram, 0xF4) < object::state_timer::load(rdram, cur(rdram))) {
        set_state(rdram, 2);
    }
}

GVDA_FUNC(func_802ADF98) {
    CALL_ARGS(func_802AE45C, 0x20000);
    spawn(rdram, ctx, 142, 0x13000D6C);
}

// Rides its parent until the parent reaches state 3, then becomes a reward.
GVDA_FUNC(func_802AE908) {
    const int32_t state = object::state::load(rdram, cur(rdram));
    if (state == 0) {
        if (object::state_timer::load(rdram, cur(rdram)) == 0) {
            const uint32_t v = CALL_ARGS(func_802A3F24, 1);
            const uint32_t w = CALL_ARGS(func_8027A1C8, static_cast<uint32_t>(lh(rdram, save_slot) - 1),
                                         static_cast<uint32_t>(lh(rdram, course) - 1));
            if ((v & w) != 0) {
                CALL_ARGS(func_802A04C0, 121);
            }
        }
        const uint32_t parent = object::parent::load(rdram, cur(rdram));
        copy_position(rdram, ctx, cur(rdram), parent);
        CALL_ARGS(func_802A5228, cur(rdram), object::parent::load(rdram, cur(rdram)));
        if (object::state::load(rdram, object::parent::load(rdram, cur(rdram))) == 3) {
            add_field(rdram, 0x14C, 1);
        }
    } else if (state == 1) {
        deactivate_cur(rdram, ctx);
        GVDA_CALL(func_802A37AC);
        CALL_ARGS(func_802AE0CC, 20, 138, f32_to_bits(0.7f), 3);
        set_f32(ctx, 12, lwc1(rdram, reward_x));
        set_f32(ctx, 14, -1200.0f);
        set_gpr(ctx, reg::a2, f32_to_bits(1300.0f));
        GVDA_CALL(func_802F2B88);
    }
    add_field(rdram, 0xD4, 1024);
}

// Steps of the held piece by +0x124; a touch plays a sound and throws it.
GVDA_FUNC(func_802B288C) {
    switch (field(rdram, 0x124)) {
    case 0:
        GVDA_CALL(func_802B2824);
        break;
    case 1:
        copy_position(rdram, ctx, cur(rdram), other(rdram));
        CALL_ARGS(func_802A04C0, 130);
        CALL_ARGS(func_802A01D8, 0xFFFFFFFF, 0);
        break;
    case 2:
        set_f32(ctx, 12, 40.0f);
        set_f32(ctx, 14, 20.0f);
        set_gpr(ctx, reg::a2, 1);
        GVDA_CALL(func_802A0380);
        break;
    case 3:
        GVDA_CALL(func_802A0474);
        set_state(rdram, 1);
        break;
    default:
        break;
    }
    if ((object::interaction::load(rdram, cur(rdram)) & 0x400000) != 0) {
        CALL_ARGS(func_802CA144, 0x3041C081);
        set_f32(ctx, 12, 46.0f);
        set_gpr(ctx, reg::a1, 1);
        GVDA_CALL(func_802A4440);
    }
    object::interaction::store(rdram, cur(rdram), 0);
}

// A thrown piece: moves and spins; after 90 frames or on landing it can be collected.
GVDA_FUNC(func_802B2DAC) {
    GVDA_CALL(func_802A2320);
    CALL_ARGS(func_802A2348, 78);
    uint32_t obj = cur(rdram);
    if (object::vertical_offset::load(rdram, obj) < 26.0f) {
        object::vertical_offset::store(rdram, obj, object::vertical_offset::load(rdram, obj) + 2.0f);
    }
    if ((lw(rdram, obj + 0xD8) & 0xFFFF) != 0) {
        sw(rdram, obj + 0xD8, lw(rdram, obj + 0xD8) & 0xF800);
        sw(rdram, obj + 0xD8, lw(rdram, obj + 0xD8) + 2048);
    }
    if ((object::move_status::load(rdram, obj) & 0x2) != 0) {
        object::vel_x::store(rdram, obj, 0.0f);
        object::vel_z::store(rdram, obj, 0.0f);
    }
    sw(rdram, obj + 0xD4, lw(rdram, obj + 0xD4) + 2048);
    if (object::state_timer::load(rdram, obj) > 90 || (object::move_status::load(rdram, obj) & 0x1) != 0) {
        GVDA_CALL(func_802A05D4);
        if (CALL_ARGS(func_802A1424, cur(rdram), other(rdram)) != 0) {
            obj = cur(rdram);
            object::interaction::store(rdram, object::parent::load(rdram, obj), 1);
            deactivate_cur(rdram, ctx);
            spawn(rdram, ctx, 149, 0x13000A14);
        }
    }
}

// Leaves its parent on the first frame, thrown along the reference object's heading; spins.
GVDA_FUNC(func_802B2F34) {
    const uint32_t parent = object::parent::load(rdram, cur(rdram));
    copy_position(rdram, ctx, cur(rdram), parent);
    const uint32_t obj = cur(rdram);
    if (object::state_timer::load(rdram, obj) == 0) {
        object::parent::store(rdram, obj, object::parent::load(rdram, parent));
        object::state::store(rdram, obj, 2);
        const uint32_t a = lw(rdram, other(rdram) + 0xC8);
        object::vel_x::store(rdram, obj, 3.0f * sine(rdram, a));
        object::vel_z::store(rdram, obj, 3.0f * cosine(rdram, a));
        object::vel_y::store(rdram, obj, 40.0f);
    }
    sw(rdram, obj + 0xD4, lw(rdram, obj + 0xD4) + 512);
    sw(rdram, obj + 0xD8, lw(rdram, obj + 0xD8) + 512);
}

// Sits 40 above its parent until the parent's +0x88 is set; spins.
GVDA_FUNC(func_802B3064) {
    const uint32_t parent = object::parent::load(rdram, cur(rdram));
    copy_position(rdram, ctx, cur(rdram), parent);
    const uint32_t obj = cur(rdram);
    object::pos_y::store(rdram, obj, object::pos_y::load(rdram, obj) + 40.0f);
    if (lw(rdram, parent + 0x88) != 0) {
        object::state::store(rdram, obj, 1);
    }
    sw(rdram, obj + 0xD8, lw(rdram, obj + 0xD8) + 512);
    sw(rdram, obj + 0xD4, lw(rdram, obj + 0xD4) + 512);
}

// Parameter 2 leaves a child on the floor; v0 = 1 then, else 0.
GVDA_FUNC(func_802B4184) {
    if (object::parameter::load(rdram, cur(rdram)) != 2) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t child = spawn(rdram, ctx, 104, 0x130011D0);
    object::pos_y::store(rdram, child, object::floor_height::load(rdram, cur(rdram)));
    set_gpr(ctx, reg::v0, 1);
}

// Takes a pending pick: the state from the pick table; v0 = that state, or 0 without a pick.
GVDA_FUNC(func_802B459C) {
    if (lh(rdram, pending_pick) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int8_t state = lb(rdram, pick_states + (lhu(rdram, pick_index) & 0xF));
    set_state(rdram, state);
    sh(rdram, pending_pick, 0);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(state)));
}

// Circles: sounds at frames 0 and 22, hovers up to frame 21, then falls; on even frames
// below 14 two effects on a shrinking ring round the centre of the kind; gone after 300.
GVDA_FUNC(func_802B8024) {
    const int32_t c = object::state_timer::load(rdram, cur(rdram));
    if (c == 0 || c == 22) {
        CALL_ARGS(func_802CA1E0, 0x31628081);
    }
    if (c > 21) {
        object::gravity::store(rdram, cur(rdram), -4.0f);
    } else {
        CALL_ARGS(func_8027F8B8, 10);
        object::vel_y::store(rdram, cur(rdram), 8.0f);
        object::gravity::store(rdram, cur(rdram), 0.0f);
    }
    if (c % 2 == 0 && c < 14) {
        StackFrame frame(ctx, 0x30);
        const uint32_t saved = frame.slot(0x20);
        const uint32_t k = static_cast<uint32_t>(object::parameter::load(rdram, cur(rdram)));
        const uint32_t centre = ring_centres + 12 * k;
        const int32_t a = lh(rdram, centre + 4) + 256 * lh(rdram, ring_turn);
        const int32_t r = 1740 - 290 * (c / 2);
        CALL_ARGS(func_802B98D4, saved, cur(rdram) + 0xA0);
        for (const int32_t angle : {a + 5296, a - 5296}) {
            const uint32_t obj = cur(rdram);
            const uint32_t u = static_cast<uint32_t>(angle);
            object::pos_x::store(rdram, obj, static_cast<float>(r) * sine(rdram, u) + static_cast<float>(lh(rdram, centre)));
            object::pos_z::store(rdram, obj, static_cast<float>(r) * cosine(rdram, u) + static_cast<float>(lh(rdram, centre + 2)));
            object::pos_y::store(rdram, obj, lwc1(rdram, ring_height));
            CALL_ARGS(func_802AAE8C, 4, 0, f32_to_bits(100.0f));
        }
        CALL_ARGS(func_802B98D4, cur(rdram) + 0xA0, saved);
    }
    GVDA_CALL(func_802A2644);
    if (c > 300) {
        deactivate_cur(rdram, ctx);
    }
}

// A random delay and spin phase, thrown up at 30 and forward at 20.
GVDA_FUNC(func_802B9034) {
    set_field(rdram, 0xF0, trunc_w(random_float(rdram, ctx) * 10.0f));
    const uint32_t obj = cur(rdram);
    object::vel_y::store(rdram, obj, 30.0f);
    object::forward_speed::store(rdram, obj, 20.0f);
    sw(rdram, obj + 0xF4, lw(rdram, obj + 0xAC));
    set_field(rdram, 0xF8, trunc_w(random_float(rdram, ctx) * 64.0f));
}

// Blinks: +0xF0 = 1 for 7 frames of every 50.
GVDA_FUNC(func_802BB838) {
    set_field(rdram, 0xF0, divu32(lw(rdram, frame_counter), 50).hi <= 6 ? 1 : 0);
}
