// Screen transition shape routines.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Each transition slot has a byte frame counter and a 16-bit angle, and these routines turn the
// two into geometry. One steps the counter and clears both values at the end of the period,
// another scales a distance by the counter, and the last emits a vertex turned by the angle. All
// of them must be given the same slot number to work on the same transition. The angle is only
// read or zeroed here, never stepped.
constexpr uint32_t transition_counters = global::data_80330ec0; // u8 per slot
constexpr uint32_t transition_angles = global::data_80330ec4;   // s16 per slot

uint32_t counter_at(int8_t slot) { return transition_counters + static_cast<uint32_t>(static_cast<int32_t>(slot)); }
uint32_t angle_at(int8_t slot) { return transition_angles + 2 * static_cast<uint32_t>(static_cast<int32_t>(slot)); }

int16_t round_s16(uint8_t* rdram, velkor_context* ctx, float value) {
    set_f32(ctx, 12, value);
    GVDA_CALL(func_802D22C4);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

} // namespace

// Advances the slot's frame counter; at the period it and the slot's angle go back to 0 and v0 = 1.
GVDA_FUNC(func_802CB5C0) {
    const int8_t slot = static_cast<int8_t>(gpr(ctx, reg::a0));
    const uint8_t period = static_cast<uint8_t>(gpr(ctx, reg::a1));
    // The sum is cut to a byte and then tested for equality only, so a counter already past the
    // period runs on through 255 and 0 before it matches. With period 3 the stored values go 1, 2,
    // 0, and the third call returns 1.
    const uint8_t count = static_cast<uint8_t>(lbu(rdram, counter_at(slot)) + 1);
    sb(rdram, counter_at(slot), count);
    if (count == period) {
        sb(rdram, counter_at(slot), 0);
        sh(rdram, angle_at(slot), 0);
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// f0 = the distance between the record's two points times counter / (period - 1).
GVDA_FUNC(func_802CBD54) {
    const int8_t slot = static_cast<int8_t>(gpr(ctx, reg::a0));
    const int8_t period = static_cast<int8_t>(gpr(ctx, reg::a1));
    const uint32_t record = gpr(ctx, reg::a2);
    const float dx = static_cast<float>(lh(rdram, record + 0x08) - lh(rdram, record + 0x0C));
    const float dy = static_cast<float>(lh(rdram, record + 0x0A) - lh(rdram, record + 0x0E));
    set_f32(ctx, 12, dx * dx + dy * dy);
    GVDA_CALL(func_80323A50);
    const float d = get_f32(ctx, 0);
    const float count = static_cast<float>(lbu(rdram, counter_at(slot)));
    // Dividing by period - 1 lets the last frame reach the full distance: for distance 100 and
    // period 5, counter 2 gives 50 and counter 4 gives 100. A period of 1 would make the divisor
    // 0.
    set_f32(ctx, 0, d * count / static_cast<float>(period - 1));
}

// Writes one vertex of the shape: the corner offset turned by the slot's angle around the centre.
GVDA_FUNC(func_802CBFE8) {
    const uint32_t buffer = gpr(ctx, reg::a0);
    const uint32_t index = gpr(ctx, reg::a1);
    const int8_t slot = static_cast<int8_t>(gpr(ctx, reg::a2));
    const uint32_t colour = gpr(ctx, reg::a3);
    const auto arg = [&](uint32_t n) { return static_cast<int16_t>(stack_arg(rdram, ctx, n)); };
    const float cx = arg(0), cy = arg(1), dx = arg(2), dy = arg(3);
    const int32_t s = arg(4), t = arg(5);

    const uint32_t theta = lhu(rdram, angle_at(slot));
    const float sn = sine(rdram, theta), cs = cosine(rdram, theta);
    // Plain rotation, then the move to the centre: with sine 1 and cosine 0, the offset (10, 0)
    // becomes (0, 10).
    const float x = cs * dx - sn * dy + cx;
    const float y = sn * dx + cs * dy + cy;
    const int16_t rx = round_s16(rdram, ctx, x);
    const int16_t ry = round_s16(rdram, ctx, y);

    StackFrame frame(ctx, 0x38);
    // Stack arguments in order: z of -1, texture s and t, red, green, blue, alpha. The factor 32
    // gives the five fraction bits of N64 vertex texture coordinates, so 31 is stored as 992.
    const uint32_t words[] = {0xFFFFFFFFu,
                              static_cast<uint32_t>(s * 32),
                              static_cast<uint32_t>(t * 32),
                              lbu(rdram, colour),
                              lbu(rdram, colour + 1),
                              lbu(rdram, colour + 2),
                              255};
    for (uint32_t i = 0; i < 7; ++i) {
        sw(rdram, frame.outgoing_arg(i), words[i]);
    }
    set_args(ctx, {buffer, index, static_cast<uint32_t>(static_cast<int32_t>(rx)),
                   static_cast<uint32_t>(static_cast<int32_t>(ry))});
    GVDA_CALL(func_802D2210);
}
