// Object carried and thrown by its parent: states 0 to 2.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t launch_factor = 0x80338BE8; // f32 of the game image
constexpr uint32_t flight_descriptor = 0x80332B24;
constexpr uint32_t burst_sound = 0x303C0081;
constexpr int32_t parent_throws = 4;

uint32_t parent(uint8_t* rdram) { return object::parent::load(rdram, cur(rdram)); }

} // namespace

// State 0: moves by its velocity until the parent holds it, then rides at its offset.
GVDA_FUNC(func_80308F08) {
    GVDA_CALL(func_802A2644);
    if (object::held::load(rdram, parent(rdram)) == cur(rdram)) {
        object::state::store(rdram, cur(rdram), 1);
        object::offset_x::store(rdram, cur(rdram), 190.0f);
        object::offset_z::store(rdram, cur(rdram), -38.0f);
        object::offset_y::store(rdram, cur(rdram), -38.0f);
    }
}

// State 1: held; when let go, launched toward P if the parent throws, and in flight either way.
GVDA_FUNC(func_80308F94) {
    if (object::held::load(rdram, parent(rdram)) != 0) {
        return;
    }
    if (object::state::load(rdram, parent(rdram)) == parent_throws) {
        const float d = std::min(object::reference_distance::load(rdram, cur(rdram)), 800.0f);
        const float aim = static_cast<float>(object::heading::load(rdram, parent(rdram)) + 4000) - 4.0f * d;
        object::heading::store(rdram, cur(rdram), trunc_w(aim));
        object::forward_speed::store(rdram, cur(rdram), 40.0f);
        object::vel_y::store(rdram, cur(rdram), lwc1(rdram, launch_factor) * d - 20.0f);
    }
    object::state::store(rdram, cur(rdram), 2);
    object::move_status::store(rdram, cur(rdram), 0);
}

// State 2: in flight; bursts on an interaction or on touching anything.
GVDA_FUNC(func_803090B8) {
    GVDA_CALL(func_802A2320);
    CALL_ARGS(func_802FB938, flight_descriptor, static_cast<uint32_t>(-1));
    if (object::state::load(rdram, cur(rdram)) == -1 || (object::move_status::load(rdram, cur(rdram)) & 0xB) != 0) {
        StackFrame frame(ctx, 24);
        set_args(ctx, {6, 0, 5, 10});
        sw(rdram, frame.outgoing_arg(0), 3);
        GVDA_CALL(func_80307FB8);
        CALL_ARGS(func_802CA144, burst_sound);
        CALL_ARGS(func_802A0568, cur(rdram));
    }
    CALL_ARGS(func_802A2348, 78);
}
