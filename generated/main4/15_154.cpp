// Fading overlay alpha, vertex helpers and display-list emission.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t frames_run = 0x80330EC0;  // u8 per overlay kind
constexpr uint32_t fade_out_level = 0x80338000; // f64, mode 0
constexpr uint32_t fade_in_level = 0x80338008;  // f64, mode 1
constexpr int32_t shape_outer = 2000;
constexpr int32_t shape_small_tile = 32, shape_large_tile = 64;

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

// v0 = the alpha of overlay kind a1 after its frames run of a2: mode 1 rises from 0 to the f64
// at 0x80338008, mode 0 falls from the f64 at 0x80338000 to 0; other modes leave v0.
GVDA_FUNC(func_802CB640) {
    const int32_t mode = gpr_s(ctx, reg::a0);
    const int32_t kind = static_cast<int8_t>(gpr(ctx, reg::a1));
    const int32_t last = static_cast<int32_t>(static_cast<uint8_t>(gpr(ctx, reg::a2))) - 1;
    const double t = static_cast<double>(lbu(rdram, frames_run + static_cast<uint32_t>(kind)));
    double value;
    if (mode == 1) {
        const double level = ldc1(rdram, fade_in_level);
        value = last <= 0 ? level : level * t / static_cast<double>(last);
    } else if (mode == 0) {
        value = last <= 0 ? 0.0 : ldc1(rdram, fade_out_level) * (static_cast<double>(last) - t) / static_cast<double>(last);
    } else {
        return;
    }
    const int32_t alpha = cvt_w(value);
    set_gpr(ctx, reg::v0, alpha < 0 ? 0xFFu : static_cast<uint32_t>(alpha) & 0xFF);
}

// The eight vertices of the transition shape in buffer a0 around (a1, a2): a square of half
// size a3, its texture 32 or 64 texels by the mode byte at [sp+0x14], then the four outer
// corners at +-2000; slot [sp+0x10] turns them.
GVDA_FUNC(func_802CC180) {
    const uint32_t buffer = gpr(ctx, reg::a0);
    const int32_t cx = static_cast<int16_t>(gpr(ctx, reg::a1)), cy = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int32_t r = static_cast<int16_t>(gpr(ctx, reg::a3));
    const uint32_t sp = gpr(ctx, reg::sp);
    const int32_t slot = static_cast<int8_t>(lw(rdram, sp + 0x10));
    const int32_t tile = (lw(rdram, sp + 0x14) & 0xFF) == 1 ? shape_large_tile : shape_small_tile;
    StackFrame frame(ctx, 0x38);
    const uint32_t black = frame.slot(0x30);
    sw(rdram, black, 0);
    static constexpr int32_t corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (uint32_t i = 0; i < 8; ++i) {
        const bool inner = i < 4;
        const int32_t half = inner ? r : shape_outer;
        const int32_t* c = corners[i % 4];
        const int32_t words[6] = {cx, cy, c[0] * half, c[1] * half, inner && c[0] > 0 ? tile : 0,
                                  inner && c[1] > 0 ? tile : 0};
        for (uint32_t w = 0; w < 6; ++w) {
            sw(rdram, frame.outgoing_arg(w), static_cast<uint32_t>(words[w]));
        }
        set_gpr(ctx, reg::a0, buffer);
        set_gpr(ctx, reg::a1, i);
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(slot));
        set_gpr(ctx, reg::a3, black);
        GVDA_CALL(func_802CBFE8);
    }
}
