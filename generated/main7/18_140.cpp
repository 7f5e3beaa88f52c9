// Tethered object: tether limit and follower sub-states.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

// Drives a tethered object through its attack and its end, and keeps it within reach of its
// partner. func_80300940 runs state 1: it calls the step chosen by +0x1AC, then the physics, and
// applies the tether last to the resulting positions. The shown steps move +0x1AC from 2 up to 5,
// after which state 2 releases the tether block. The block at +0xF4 holds the vector from partner
// to object and must be present while state 1 runs.
constexpr uint32_t tether_pool = 0x8036117C;
constexpr uint32_t handed_over = 0x8033CBC8;
constexpr uint32_t interactions = 0x80332900;
constexpr uint32_t first_target_x = 0x80338A90;
constexpr uint32_t first_target_z = 0x80338A94;
constexpr uint32_t wall_speed = 0x80338A98;
constexpr uint32_t second_target_x = 0x80338A9C;
constexpr uint32_t second_target_z = 0x80338AA0;

int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
bool on_ground(uint8_t* rdram) { return (object::move_status::load(rdram, cur(rdram)) & 0x3) != 0; }

// Aims at the target point (x at `xa`, z at `za` of the game data) and jumps with the speed
// from its distance.
float aim_at(uint8_t* rdram, velkor_context* ctx, uint32_t xa, uint32_t za) {
    // The target must be stored before the two calls, which supply the heading and the distance to
    // it. The jump speeds are left to the caller, who derives the forward speed from the returned
    // distance.
    set_field_f(rdram, 0x164, lwc1(rdram, xa));
    set_field_f(rdram, 0x16C, lwc1(rdram, za));
    set_field(rdram, 0xC8, static_cast<int32_t>(CALL_V0(func_802A2748)));
    GVDA_CALL(func_802A1634);
    return get_f32(ctx, 0);
}

// Keeps the tether from the partner at most 5 x +0xF8 long.
void tether(uint8_t* rdram) {
    const uint32_t obj = cur(rdram);
    const uint32_t partner = object::parent::load(rdram, obj);
    const uint32_t v = lw(rdram, obj + 0xF4);
    const float vx = object::pos_x::load(rdram, obj) - object::pos_x::load(rdram, partner);
    swc1(rdram, v + 0, vx);
    const float vy = object::pos_y::load(rdram, obj) - object::pos_y::load(rdram, partner);
    swc1(rdram, v + 4, vy);
    const float vz = object::pos_z::load(rdram, obj) - object::pos_z::load(rdram, partner);
    swc1(rdram, v + 8, vz);
    swc1(rdram, obj + 0x100, std::sqrt(vx * vx + vy * vy + vz * vz));
    // With +0xF8 at 180 the limit is 900. An offset 1200 long is then scaled by 0.75, so a part of
    // 800 becomes 600.
    const float limit = 5.0f * lwc1(rdram, obj + 0xF8);
    if (!(limit < lwc1(rdram, obj + 0x100))) {
        sw(rdram, obj + 0x108, 0);
        return;
    }
    const float k = limit / lwc1(rdram, obj + 0x100);
    swc1(rdram, obj + 0x100, limit);
    for (uint32_t i = 0; i < 3; ++i) {
        swc1(rdram, v + 4 * i, lwc1(rdram, v + 4 * i) * k);
    }
    // Once +0x1AC is nonzero the object leads and drags its partner; until then the partner is the
    // anchor and the object is pulled back.
    if (lw(rdram, obj + 0x1AC) != 0) {
        const float old_y = object::pos_y::load(rdram, partner);
        object::pos_x::store(rdram, partner, object::pos_x::load(rdram, obj) - lwc1(rdram, v + 0));
        object::pos_y::store(rdram, partner, object::pos_y::load(rdram, obj) - lwc1(rdram, v + 4));
        // The partner's vertical speed becomes the height it was just moved, which is why its old
        // y is saved first.
        object::vel_y::store(rdram, partner, object::pos_y::load(rdram, partner) - old_y);
        object::pos_z::store(rdram, partner, object::pos_z::load(rdram, obj) - lwc1(rdram, v + 8));
    } else {
        object::pos_x::store(rdram, obj, object::pos_x::load(rdram, partner) + lwc1(rdram, v + 0));
        object::pos_y::store(rdram, obj, object::pos_y::load(rdram, partner) + lwc1(rdram, v + 4));
        object::pos_z::store(rdram, obj, object::pos_z::load(rdram, partner) + lwc1(rdram, v + 8));
        sw(rdram, obj + 0x108, 1);
    }
}

} // namespace

// Sub-state 2: turns to the other object and waits, hops five times round it, then jumps at
// the first target point.
GVDA_FUNC(func_8030059C) {
    GVDA_CALL(func_8030009C);
    // While airborne nothing advances, so each hop has to land before the next one is counted.
    if (!on_ground(rdram)) {
        return;
    }
    if (field(rdram, 0x110) != 0) {
        set_field(rdram, 0x110, field(rdram, 0x110) + 1);
        // The wait leaves the count at 1 and it rises before this test, so counts 2 to 5 give four
        // sideways hops and 6 starts the jump at the target.
        if (field(rdram, 0x110) >= 6) {
            set_field(rdram, 0x1AC, 3);
            const float distance = aim_at(rdram, ctx, first_target_x, first_target_z);
            // The forward speed grows with the distance while the upward speed is fixed: 800 away
            // gives 100.
            object::forward_speed::store(rdram, cur(rdram), distance * 0.125f);
            object::vel_y::store(rdram, cur(rdram), 50.0f);
        } else {
            CALL_ARGS(func_802CA1E0, 0x30390081);
            const int32_t side = static_cast<int32_t>(CALL_V0(func_80383D1C));
            // One step of the result is 0x2000, an eighth of a turn, so 1 and -1 hop 45 degrees to
            // either side of the angle in +0x160. Shifting as unsigned keeps negative values well
            // defined.
            set_field(rdram, 0xC8, field(rdram, 0x160) + static_cast<int32_t>(static_cast<uint32_t>(side) << 13));
            object::forward_speed::store(rdram, cur(rdram), 30.0f);
            object::vel_y::store(rdram, cur(rdram), 50.0f);
        }
        return;
    }
    if (CALL_ARGS(func_8029E5EC, lw(rdram, cur(rdram) + 0x160), 800) != 0) {
        if (object::state_timer::load(rdram, cur(rdram)) > 60) {
            set_field(rdram, 0x110, field(rdram, 0x110) + 1);
            set_field_f(rdram, 0x128, 200.0f);
        }
    } else {
        // Resetting the timer means the facing test must hold without a break until the timer
        // passes 60.
        object::state_timer::store(rdram, cur(rdram), 0);
    }
}

// Sub-state 3: bounces off one wall; on the landing after it jumps at the second target point.
GVDA_FUNC(func_80300778) {
    // After the wall hit only a landing matters, so a second wall is ignored. Before it, touching
    // the ground does nothing.
    if (field(rdram, 0x1B0) != 0) {
        if (on_ground(rdram)) {
            set_field(rdram, 0x1AC, 4);
            const float distance = aim_at(rdram, ctx, second_target_x, second_target_z);
            // This jump is higher and slower: a distance of 1000 gives forward speed 20.
            object::forward_speed::store(rdram, cur(rdram), distance / 50.0f);
            object::vel_y::store(rdram, cur(rdram), 120.0f);
        }
        return;
    }
    if ((object::move_status::load(rdram, cur(rdram)) & 0x200) != 0) {
        set_field(rdram, 0x1B0, 1);
        set_field(rdram, 0xC8, static_cast<int32_t>(CALL_V0(func_802A3268)));
        object::forward_speed::store(rdram, cur(rdram), object::forward_speed::load(rdram, cur(rdram)) * lwc1(rdram, wall_speed));
    }
}

GVDA_FUNC(func_803008A8) {
    if (on_ground(rdram)) {
        sw(rdram, handed_over, 1);
        set_field(rdram, 0x1AC, 5);
    }
}

GVDA_FUNC(func_803008EC) {
    // The object waits in this step, asking again on each call, until the answer is -1.
    if (static_cast<int32_t>(CALL_ARGS(func_8029000C, 173, cur(rdram))) == -1) {
        CALL_ARGS(func_80257640, 0);
        object::state::store(rdram, cur(rdram), 2);
    }
}

// State 1: the sub-state's step, physics, the tether, the chain and the interaction check.
GVDA_FUNC(func_80300940) {
    // Distance ends the state only while +0x1AC is 0; once the sequence has begun it runs on
    // however far away the reference object is.
    if (field(rdram, 0x1AC) == 0 && object::reference_distance::load(rdram, cur(rdram)) > 4000.0f) {
        object::state::store(rdram, cur(rdram), 2);
        object::vel_y::store(rdram, cur(rdram), 0.0f);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        return;
    }
    GVDA_CALL(func_802A2320);
    switch (static_cast<uint32_t>(field(rdram, 0x1AC))) {
    case 0:
        if (object::sub_state::load(rdram, cur(rdram)) == 0) {
            GVDA_CALL(func_803000E4);
        } else if (object::sub_state::load(rdram, cur(rdram)) == 1) {
            GVDA_CALL(func_803002F4);
        }
        break;
    case 1:
        GVDA_CALL(func_803004F0);
        break;
    case 2:
        GVDA_CALL(func_8030059C);
        break;
    case 3:
        GVDA_CALL(func_80300778);
        break;
    case 4:
        GVDA_CALL(func_803008A8);
        break;
    case 5:
        GVDA_CALL(func_803008EC);
        break;
    default:
        break;
    }
    CALL_ARGS(func_802A2348, 78);
    // The tether comes after the physics, so it corrects the positions of this frame. The new
    // +0xF8 set below therefore first limits the tether on the next call.
    tether(rdram);
    GVDA_CALL(func_802FFDAC);
    if (CALL_ARGS(func_802FB938, interactions, static_cast<uint32_t>(object::state::load(rdram, cur(rdram)))) != 0) {
        const uint32_t obj = cur(rdram);
        object::sub_state::store(rdram, obj, 1);
        swc1(rdram, obj + 0xF8, 180.0f);
        object::forward_speed::store(rdram, obj, 0.0f);
        object::vel_y::store(rdram, obj, 300.0f);
        object::gravity::store(rdram, obj, -4.0f);
        sw(rdram, obj + 0x10C, static_cast<uint32_t>(-0x3000));
    }
}

// State 2: gives the block back; an object past sub-state 0 is gone.
GVDA_FUNC(func_80300DD4) {
    GVDA_CALL(func_8029F6BC);
    // The block goes back to its pool but +0xF4 keeps the old address. tether() writes through
    // that field, so a new block must be stored there before state 1 runs again.
    CALL_ARGS(func_80278D74, lw(rdram, tether_pool), lw(rdram, cur(rdram) + 0xF4));
    object::state::store(rdram, cur(rdram), 0);
    // Comes last because the lines above still use the object's fields.
    if (field(rdram, 0x1AC) != 0) {
        CALL_ARGS(func_802A0568, cur(rdram));
    }
}
