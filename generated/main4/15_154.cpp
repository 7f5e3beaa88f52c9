// Fading overlay alpha, vertex helpers and display-list emission.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// alpha = func_802CB640(mode, kind, count), then the overlay of that alpha (func_802CBA18).
void fading_overlay(uint8_t* rdram, velkor_context* ctx, uint32_t mode) {
    const uint32_t kind = static_cast<uint32_t>(static_cast<int8_t>(gpr(ctx, reg::a0)));
    const uint32_t count = static_cast<uint8_t>(gpr(ctx, reg::a1));
    const uint32_t word = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, mode);
    set_gpr(ctx, reg::a1, kind);
    set_gpr(ctx, reg::a2, count);
    GVDA_CALL(func_802CB640);
    const uint32_t alpha = static_cast<uint8_t>(gpr(ctx, reg::v0));
    set_gpr(ctx, reg::a0, kind);
    set_gpr(ctx, reg::a1, count);
    set_gpr(ctx, reg::a2, word);
    set_gpr(ctx, reg::a3, alpha);
    GVDA_CALL(func_802CBA18);
}

} // namespace

// Overlay of kind a0 whose alpha follows its frame count toward a1 in mode 1; a2 its vertex word.
GVDA_FUNC(func_802CBBC4) { fading_overlay(rdram, ctx, 1); }

// The same in mode 0.
GVDA_FUNC(func_802CBC20) { fading_overlay(rdram, ctx, 0); }

// Appends the overlay drawn from the vertices for the word a2 and alpha a3, when there are any,
// then advances the frame counter of kind a0 toward a1.
GVDA_FUNC(func_802CBA18) {
    const uint32_t kind = static_cast<uint32_t>(static_cast<int8_t>(gpr(ctx, reg::a0)));
    const uint32_t count = static_cast<uint8_t>(gpr(ctx, reg::a1));
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a2));
    set_gpr(ctx, reg::a1, static_cast<uint8_t>(gpr(ctx, reg::a3)));
    GVDA_CALL(func_802CB894);
    const uint32_t v = gpr(ctx, reg::v0);
    if (v != 0) {
        const uint32_t commands[6][2] = {
            {0x06000000, 0x020174C0}, {0xFCFFFFFF, 0xFFFE793C}, {0xB900031D, 0x005041C8},
            {0x04300040, v & 0x1FFFFFFF}, {0x06000000, 0x02017350}, {0x06000000, 0x020174F8},
        };
        for (const auto& c : commands) {
            append_command(rdram, c[0], c[1]);
        }
    }
    set_gpr(ctx, reg::a0, kind);
    set_gpr(ctx, reg::a1, count);
    GVDA_CALL(func_802CB5C0);
}

// v0 = (s16) of radius a1 x cos(angle a2) + the s16 at a0 + 8, rounded by adding 0.5 and truncating.
GVDA_FUNC(func_802CBEE0) {
    const uint32_t record = gpr(ctx, reg::a0);
    const float radius = bits_to_f32(gpr(ctx, reg::a1));
    const uint32_t index = static_cast<uint16_t>(gpr(ctx, reg::a2)) >> 4;
    const float cosine = lwc1(rdram, cosine_table + index * 4);
    const float value = radius * cosine + static_cast<float>(lh(rdram, record + 8)) + 0.5f;
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(trunc_w(value))));
}
