// Spherical offset of a 16-bit point and the point-in-range test.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t slot_array = 0x80361400; // 56-byte records

} // namespace

// Point a1 = point a0 + distance a2 along angles a3 and [sp+0x10] (three s16 each).
GVDA_FUNC(func_802DE23C) {
    const uint32_t src = gpr(ctx, reg::a0), dst = gpr(ctx, reg::a1);
    const float r = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2)));
    const uint32_t a = gpr(ctx, reg::a3) & 0xFFFF, b = stack_arg(rdram, ctx, 0) & 0xFFFF;
    const float x = (cosine(rdram, a) * r) * sine(rdram, b) + static_cast<float>(lh(rdram, src + 0));
    sh(rdram, dst + 0, static_cast<uint16_t>(trunc_w(x)));
    const float y = r * sine(rdram, a) + static_cast<float>(lh(rdram, src + 2));
    sh(rdram, dst + 2, static_cast<uint16_t>(trunc_w(y)));
    const float z = (cosine(rdram, a) * r) * cosine(rdram, b) + static_cast<float>(lh(rdram, src + 4));
    sh(rdram, dst + 4, static_cast<uint16_t>(trunc_w(z)));
}

// v0 = 1 when record a0's point lies within 300 horizontally and 201 vertically of (a1, a2, a3).
GVDA_FUNC(func_802DE360) {
    const uint32_t p = lw(rdram, slot_array) + 56 * gpr(ctx, reg::a0);
    const int32_t x = gpr_s(ctx, reg::a1), y = gpr_s(ctx, reg::a2), z = gpr_s(ctx, reg::a3);
    const uint32_t dx = static_cast<uint32_t>(lw_s(rdram, p + 0x4) - x), dz = static_cast<uint32_t>(lw_s(rdram, p + 0xC) - z);
    const int32_t s = static_cast<int32_t>(dx * dx + dz * dz);
    const int32_t py = lw_s(rdram, p + 0x8);
    set_gpr(ctx, reg::v0, s <= 90000 && y - 201 <= py && py <= y + 201 ? 1 : 0);
}
