// Held-object release launch and contact-triggered removal.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

// Keeps an object in its carried state until its owner's held field reads zero, then launches it
// at a fixed forward speed, with heading and vertical speed worked out from the distance. Once in
// flight, a contact bit makes it burst.
constexpr uint32_t heading_factor = 0x80338B60; // f32
constexpr uint32_t rise_factor = 0x80338B64;    // f32
constexpr uint32_t burst_effect = 0x803329B8;

} // namespace

// State 0: carried; launched by the distance when the owner lets go.
GVDA_FUNC(func_80304E28) {
    const uint32_t obj = cur(rdram);
    swc1(rdram, obj + 0x138, 80.0f);
    swc1(rdram, obj + 0x13C, -50.0f);
    swc1(rdram, obj + 0x140, 0.0f);
    const uint32_t owner = object::parent::load(rdram, obj);
    if (object::held::load(rdram, owner) != 0) {
        return;
    }
    float d = object::reference_distance::load(rdram, obj);
    // The cap limits both the heading correction and the rise: a distance of 900 launches exactly
    // as 600 does.
    if (d > 600.0f) {
        d = 600.0f;
    }
    object::state::store(rdram, obj, 1);
    const float heading = static_cast<float>(lw_s(rdram, owner + 0xC8) + 500) - lwc1(rdram, heading_factor) * d;
    sw(rdram, obj + 0xC8, static_cast<uint32_t>(trunc_w(heading)));
    object::forward_speed::store(rdram, obj, 40.0f);
    object::vel_y::store(rdram, obj, lwc1(rdram, rise_factor) * d + 8.0f);
    // Contact bits left from the carried state would otherwise meet the 0xB test in state 1 and
    // burst it at launch.
    object::move_status::store(rdram, obj, 0);
}

// State 1: flying; any contact bursts it.
GVDA_FUNC(func_80304F74) {
    GVDA_CALL(func_802A2320);
    if ((object::move_status::load(rdram, cur(rdram)) & 0xB) != 0) {
        CALL_ARGS(func_802A32AC, burst_effect);
        CALL_ARGS(func_802A0568, cur(rdram));
    }
    CALL_ARGS(func_802A2348, 78);
}
