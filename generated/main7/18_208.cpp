// Roll of a platform object that tilts under P.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t roll_velocity = 0xF8; // f32

} // namespace

// Springs the roll toward P's side when P stands on the object and into its motion, else back to level.
GVDA_FUNC(func_80305904) {
    const int32_t moved = trunc_w(lwc1(rdram, cur(rdram) + roll_velocity));
    object::rotation_z::store(rdram, cur(rdram), object::rotation_z::load(rdram, cur(rdram)) + moved);
    int32_t target = 0;
    if (object::standing_on::load(rdram, other(rdram)) == cur(rdram)) {
        const uint32_t o = cur(rdram);
        const uint32_t side = static_cast<uint32_t>(object::reference_angle::load(rdram, o) - object::rotation_y::load(rdram, o));
        const float a = static_cast<float>(trunc_w(object::reference_distance::load(rdram, o) * sine(rdram, side) * -4.0f));
        const float b = sine(rdram, static_cast<uint32_t>(object::heading::load(rdram, o))) *
                        object::forward_speed::load(rdram, o) * -50.0f;
        target = trunc_w(a + b);
    }
    StackFrame frame(ctx, 32);
    set_args(ctx, {cur(rdram) + object::rotation_z::offset, cur(rdram) + roll_velocity, static_cast<uint32_t>(target),
                   f32_to_bits(5.0f)});
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(6.0f));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(1.5f));
    GVDA_CALL(func_802FAC18);
    CALL_ARGS(func_802FA2BC, cur(rdram) + roll_velocity, f32_to_bits(-100.0f), f32_to_bits(100.0f));
}
