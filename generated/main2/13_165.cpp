// Clamped offsets and fractions of a span.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;

namespace {

using record_flags = Field<uint8_t, 0x06>;
using record_x = Field<float, 0x10>;
using record_z = Field<float, 0x18>;
using record_span = Field<float, 0x74>;

// v clamped to [0, span of R].
float clamp_to_span(uint8_t* rdram, uint32_t r, float v) {
    if (v < 0.0f) {
        return 0.0f;
    }
    const float span = record_span::load(rdram, r);
    return v > span ? span : v;
}

} // namespace

// f0 = R+0x18 - the global z, clamped to [0, span].
GVDA_FUNC(func_802D2B08) {
    const uint32_t r = gpr(ctx, reg::a0);
    set_f32(ctx, 0, clamp_to_span(rdram, r, record_z::load(rdram, r) - lwc1(rdram, global::data_8036130c)));
}

// f0 = the quarter, half or three-quarter point of the span by the first flag bit set;
// f0 is kept when none of the six bits is set.
GVDA_FUNC(func_802D2C40) {
    const uint32_t r = gpr(ctx, reg::a0);
    const double span = record_span::load(rdram, r);
    const float q1 = static_cast<float>(span / 4.0);
    const float q2 = static_cast<float>(span / 2.0);
    const float q3 = static_cast<float>(span * 3.0 / 4.0);
    const uint8_t flags = record_flags::load(rdram, r);
    const struct {
        uint8_t bit;
        float value;
    } picks[] = {{0x20, q1}, {0x10, q2}, {0x08, q3}, {0x04, q1}, {0x02, q2}, {0x01, q3}};
    for (const auto& pick : picks) {
        if ((flags & pick.bit) != 0) {
            set_f32(ctx, 0, pick.value);
            return;
        }
    }
}

// f0 = the global x - R+0x10, clamped to [0, span].
GVDA_FUNC(func_802D2D80) {
    const uint32_t r = gpr(ctx, reg::a0);
    set_f32(ctx, 0, clamp_to_span(rdram, r, lwc1(rdram, global::data_80361304) - record_x::load(rdram, r)));
}
