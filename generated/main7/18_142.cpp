// Roaming object with held, thrown and landing states.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

// Runs an object that roams on the ground, is carried by an owner, and flies when the owner lets
// go. The owner is the parent link; an object that is its own parent counts as unowned. State 1
// waits for the owner's held field to become 0 and launches into state 2, which ends in state 0 on
// landing. The owner's +0xF4 counts its objects and is lowered when one strays off or is hit in
// flight, while the same offset in the roaming object itself is a turn timer.
constexpr uint32_t drop_distance = 0x80338AE0; // f32
constexpr uint32_t speed_up = 0x80338AE4;      // f32
constexpr uint32_t hit_speed = 0x80338AE8;     // f32
constexpr uint32_t hit_rise = 0x80338AEC;      // f32
constexpr uint32_t roam_table = 0x80332954;
constexpr uint32_t roam_hit_table = 0x80332964;
constexpr uint32_t landed_animations = 0x05016EAC;

int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }
uint32_t owner(uint8_t* rdram) { return object::parent::load(rdram, cur(rdram)); }

uint32_t speed_toward(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_f32(ctx, 12, target);
    set_f32(ctx, 14, step);
    return CALL_V0(func_802FA5D0);
}

// Used by both moving states only while their ground bits are clear.
void wall_turn(uint8_t* rdram, velkor_context* ctx) {
    if ((object::move_status::load(rdram, cur(rdram)) & 0x200) != 0) {
        set_field(rdram, 0xC8, static_cast<int32_t>(CALL_V0(func_802A3268)));
    }
}

} // namespace

// v0 = 0 (and the object gone, its owner's count lowered) when an owned object strays too far.
GVDA_FUNC(func_80302358) {
    // Callers must return at once on 0, since the object has been handed to func_802A0568.
    // Lowering the owner's count lets a spawner that stops at three make another.
    const uint32_t o = owner(rdram);
    if (o != cur(rdram) && object::reference_distance::load(rdram, cur(rdram)) > lwc1(rdram, drop_distance)) {
        sw(rdram, o + 0xF4, lw(rdram, o + 0xF4) - 1);
        CALL_ARGS(func_802A0568, cur(rdram));
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::v0, 1);
}

// State 0: roams on the ground with random and wall turns; a hit knocks it back.
GVDA_FUNC(func_803023E4) {
    if (CALL_V0(func_80302358) == 0) {
        return;
    }
    GVDA_CALL(func_802A2320);
    set_field_f(rdram, 0xDC, -17.0f);
    CALL_ARGS(func_8029F4B4, 0);
    if ((object::move_status::load(rdram, cur(rdram)) & 0x3) != 0) {
        // Flag 0x8 marks that the object has come to rest once. Until then it brakes to 0, so the
        // speed of a throw runs out before walking starts; from then on it works toward speed 1.
        if ((object::flags::load(rdram, cur(rdram)) & 0x8) != 0) {
            speed_toward(rdram, ctx, 1.0f, lwc1(rdram, speed_up));
        } else if (speed_toward(rdram, ctx, 0.0f, 1.0f) == 1) {
            object::flags::store(rdram, cur(rdram), object::flags::load(rdram, cur(rdram)) | 0x8);
            set_field(rdram, 0xC8, field(rdram, 0xD4));
        }
        // Non-zero +0x100 means a wall turn is under way. The stored result of the turning call
        // ends it when it is 0, and random turns stay off until then.
        if (field(rdram, 0x100) != 0) {
            set_field(rdram, 0x100, static_cast<int32_t>(CALL_ARGS(func_802FB0CC, lw(rdram, cur(rdram) + 0xF8), 128)));
        } else {
            set_field(rdram, 0x100, static_cast<int32_t>(CALL_ARGS(func_802FB01C, cur(rdram) + 0xF8)));
            if (field(rdram, 0x100) == 0) {
                if (field(rdram, 0xF4) != 0) {
                    set_field(rdram, 0xF4, field(rdram, 0xF4) - 1);
                } else {
                    const int32_t side = static_cast<int32_t>(CALL_V0(func_80383D1C));
                    // An eighth of a full turn to one side. At 128 units a call, 0x2000 takes 64
                    // calls to complete.
                    set_field(rdram, 0xF8, field(rdram, 0xC8) + side * 0x2000);
                    set_field(rdram, 0xF4, static_cast<int32_t>(CALL_ARGS(func_802FA964, 100, 100)));
                }
                CALL_ARGS(func_8029E5EC, lw(rdram, cur(rdram) + 0xF8), 128);
            }
        }
    } else {
        wall_turn(rdram, ctx);
    }
    CALL_ARGS(func_802A2348, static_cast<uint32_t>(-78));
    // The index passed is a fixed 3, not the object's own state.
    if (CALL_ARGS(func_802FB518, roam_table, 3, roam_hit_table) != 0) {
        const uint32_t obj = cur(rdram);
        // Puts back state 0 after the call, so a hit while roaming never leaves this state; the
        // speeds are then scaled from whatever values they hold at this point.
        object::state::store(rdram, obj, 0);
        object::forward_speed::store(rdram, obj, object::forward_speed::load(rdram, obj) * lwc1(rdram, hit_speed));
        object::vel_y::store(rdram, obj, object::vel_y::load(rdram, obj) * lwc1(rdram, hit_rise));
        object::move_status::store(rdram, obj, 0);
        sw(rdram, obj + 0x130, 0x200000);
    } else {
        // Written on each pass without a hit, so the 0x200000 set above lasts only until the next
        // such pass.
        sw(rdram, cur(rdram) + 0x130, 256);
    }
}

// State 1: carried by its owner; thrown along the owner's facing when it lets go.
GVDA_FUNC(func_8030267C) {
    set_field_f(rdram, 0xDC, 15.0f);
    CALL_ARGS(func_8029F4B4, 0);
    const uint32_t obj = cur(rdram);
    swc1(rdram, obj + 0x138, -50.0f);
    swc1(rdram, obj + 0x13C, 35.0f);
    swc1(rdram, obj + 0x140, -100.0f);
    const uint32_t o = owner(rdram);
    // Looks only at whether the owner holds something, so clearing the owner's held field is the
    // whole release signal.
    if (object::held::load(rdram, o) != 0) {
        return;
    }
    object::state::store(rdram, obj, 2);
    sw(rdram, obj + 0xC8, lw(rdram, o + 0xD4));
    // The owner may face one way and move another. Cutting to 16 bits wraps the gap: facing 0x1000
    // and moving along 0xF000 gives 0x2000.
    const uint16_t difference = static_cast<uint16_t>(lw(rdram, obj + 0xC8) - lw(rdram, o + 0xC8));
    // Only the part of the owner's speed along the throw is passed on. An owner at speed 20 gives
    // 30 when the two angles agree, and 10 when they are a quarter turn apart.
    object::forward_speed::store(rdram, obj, object::forward_speed::load(rdram, o) * cosine(rdram, difference) + 10.0f);
    object::vel_y::store(rdram, obj, 30.0f);
    // Flight starts without ground bits left from before, as the landing test in state 2 reads
    // this field.
    object::move_status::store(rdram, obj, 0);
}

// State 2: thrown, spinning; on landing it takes its second appearance and roams.
GVDA_FUNC(func_803027AC) {
    if (CALL_V0(func_80302358) == 0) {
        return;
    }
    GVDA_CALL(func_802A2320);
    set_field_f(rdram, 0xDC, 15.0f);
    // An eighth of a turn per frame, so one full spin takes 8 frames.
    set_field(rdram, 0xD0, field(rdram, 0xD0) - 0x2000);
    CALL_ARGS(func_8029F4B4, 0);
    if ((object::move_status::load(rdram, cur(rdram)) & 0x1) != 0) {
        CALL_ARGS(func_802CA1E0, 0x50591081);
        CALL_ARGS(func_802A04C0, 86);
        CALL_ARGS(func_8029F59C, cur(rdram), landed_animations, 0);
        // The same value state 0 uses, so the landing frame already matches roaming; clearing the
        // tilt below stops the spin at level.
        set_field_f(rdram, 0xDC, -17.0f);
        set_field(rdram, 0xD0, 0);
        set_state(rdram, 0);
    } else {
        wall_turn(rdram, ctx);
    }
    CALL_ARGS(func_802A2348, static_cast<uint32_t>(-78));
    // The check runs for unowned objects too; only the count depends on an owner. On a landing
    // frame the state passed is already 0.
    if (CALL_ARGS(func_802FB938, roam_table, static_cast<uint32_t>(object::state::load(rdram, cur(rdram)))) != 0 &&
        owner(rdram) != cur(rdram)) {
        const uint32_t o = owner(rdram);
        sw(rdram, o + 0xF4, lw(rdram, o + 0xF4) - 1);
    }
}
