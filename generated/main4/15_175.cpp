// Object routines: state dispatchers with a linked record, a placed follower.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"
#include "15_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// The view record at 0x8033C698: home x, a height, home z, then the point P.
constexpr uint32_t view = global::camera_view_focus;
constexpr uint32_t view_home_x = view + 0x00;
constexpr uint32_t view_height = view + 0x04;
constexpr uint32_t view_home_z = view + 0x08;
constexpr uint32_t view_point = view + 0x0C;
constexpr uint32_t point_limit_high = 0x80338B28; // f32 of the game image
constexpr uint32_t point_limit_low = 0x80338B2C;  // f32 of the game image
constexpr uint32_t placed_x = 0x80338B30;         // f32 of the game image

constexpr uint32_t countdown = 0xF4;
constexpr uint32_t linked = 0xF8;     // address of the linked record
constexpr uint32_t rate = 0xFC;       // f32

} // namespace

// The leader: state 0 sets it up, state 5 alone runs its routine, the others the common work
// around theirs; the linked record then gets the position and two angles.
GVDA_FUNC(func_80302154) {
    const int32_t state = action(rdram);
    if (state == 0) {
        GVDA_CALL(func_803014CC);
        return;
    }
    if (state == 5) {
        GVDA_CALL(func_80302024);
    } else {
        keep_toward(rdram, ctx, 1200.0f);
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, lw(rdram, active(rdram) + rate));
        GVDA_CALL(func_8029F514);
        if (lwc1(rdram, active(rdram) + rate) != 0.0f) {
            set_gpr(ctx, reg::a0, 0);
            set_gpr(ctx, reg::a1, 13);
            set_gpr(ctx, reg::a2, object::interaction_value_1::load(rdram, active(rdram)) < 4 ? 0x505C4081 : 0x50712081);
            GVDA_CALL(func_802FA428);
        } else {
            GVDA_CALL(func_8029FE6C);
        }
        GVDA_CALL(func_802A2320);
        switch (action(rdram)) {
        case 1:
            GVDA_CALL(func_80301940);
            break;
        case 2:
            GVDA_CALL(func_80301E84);
            break;
        case 3:
            GVDA_CALL(func_80301C88);
            break;
        case 4:
            GVDA_CALL(func_80301F70);
            break;
        case 5:
            GVDA_CALL(func_80302024);
            break;
        default:
            break;
        }
        CALL_A0(func_802A2348, static_cast<uint32_t>(-78));
    }
    const uint32_t o = active(rdram), record = lw(rdram, o + linked);
    sw(rdram, record + 0x00, lw(rdram, o + 0xA0));
    sw(rdram, record + 0x04, lw(rdram, o + 0xA4));
    sw(rdram, record + 0x08, lw(rdram, o + 0xA8));
    sh(rdram, record + 0x0C, static_cast<uint16_t>(object::rotation_x::load(rdram, o)));
    sh(rdram, record + 0x0E, static_cast<uint16_t>(object::rotation_y::load(rdram, o)));
    GVDA_CALL(func_803016E0);
}

// Keeps the heading toward the primary object within 2000, then state 0 or 1's routine.
GVDA_FUNC(func_80303028) {
    keep_toward(rdram, ctx, 2000.0f);
    switch (action(rdram)) {
    case 0:
        GVDA_CALL(func_803029B8);
        break;
    case 1:
        GVDA_CALL(func_80302F04);
        break;
    default:
        break;
    }
}

// A guide: its countdown, then its state's routine, or (mode 0) placed at the view record's
// point, facing home, hidden while the point lies outside the two limits.
GVDA_FUNC(func_80303F64) {
    if ((object::active::load(rdram, active(rdram)) & 0x08) != 0) {
        return;
    }
    set_gpr(ctx, reg::a0, active(rdram) + countdown);
    set_gpr(ctx, reg::a1, 20);
    set_gpr(ctx, reg::a2, 40);
    set_gpr(ctx, reg::a3, 4);
    GVDA_CALL(func_802FAD34);
    if (object::parameter::load(rdram, active(rdram)) != 0) {
        switch (action(rdram)) {
        case 0:
            GVDA_CALL(func_80303A20);
            break;
        case 1:
            GVDA_CALL(func_80303B08);
            break;
        case 2:
            GVDA_CALL(func_80303C14);
            break;
        default:
            break;
        }
        return;
    }
    const float px = lwc1(rdram, view_point), py = lwc1(rdram, view_point + 4), pz = lwc1(rdram, view_point + 8);
    const float d = lwc1(rdram, point_limit_high) - px;
    if (lwc1(rdram, point_limit_low) > px || d < 0.0f) {
        GVDA_CALL(func_8029F6BC);
        return;
    }
    GVDA_CALL(func_8029F694);
    uint32_t o = active(rdram);
    object::pos_x::store(rdram, o, px);
    object::pos_y::store(rdram, o, py);
    object::pos_z::store(rdram, o, pz);
    object::home_x::store(rdram, o, lwc1(rdram, view_home_x));
    object::home_z::store(rdram, o, lwc1(rdram, view_home_z));
    const int32_t home_heading = static_cast<int32_t>(CALL_V0(func_802A2748));
    object::rotation_y::store(rdram, active(rdram), -home_heading);
    GVDA_CALL(func_802A1634);
    const float across = get_f32(ctx, 0);
    set_f32(ctx, 12, across);
    set_f32(ctx, 14, object::pos_y::load(rdram, active(rdram)) - lwc1(rdram, view_height));
    GVDA_CALL(func_8037A9A8);
    object::rotation_x::store(rdram, active(rdram), gpr_s(ctx, reg::v0));
    object::pos_x::store(rdram, active(rdram), d + lwc1(rdram, placed_x));
}

// Clears the countdown.
GVDA_FUNC(func_803044C0) {
    sw(rdram, active(rdram) + countdown, 0);
}
