// Sequence frame scheduler, sequence word, and the effect-kind dispatch.
#include "15_124.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4::mode;

namespace {

constexpr uint32_t effect_kind = 0x8033C5A0; // u8
constexpr uint32_t effect_value = global::view_scalar;
constexpr uint32_t handler_argument = 0x8033B170;

} // namespace

// a0 = piece, a1 = its argument, a2 = first frame, a3 = last frame (-1 = no end): runs the piece while the
// sequence frame lies in the window; v0 = 0.
GVDA_FUNC(func_8029A2F8) {
    const uint32_t piece = gpr(ctx, reg::a0), argument = gpr(ctx, reg::a1);
    const int16_t first = static_cast<int16_t>(gpr(ctx, reg::a2)), last = static_cast<int16_t>(gpr(ctx, reg::a3));
    const int16_t t = lh(rdram, sequence_frame);
    if (t >= first && (last == -1 || t <= last)) {
        set_gpr(ctx, reg::a0, argument);
        call_indirect(rdram, ctx, piece);
    }
    set_gpr(ctx, reg::v0, 0);
}

// a0 = value, a1 = frame: the sequence word takes the value on that frame; v0 = 0.
GVDA_FUNC(func_8029A37C) {
    if (lh(rdram, sequence_frame) == static_cast<int16_t>(gpr(ctx, reg::a1))) {
        sw(rdram, global::sequence_word, gpr(ctx, reg::a0));
    }
    set_gpr(ctx, reg::v0, 0);
}

GVDA_FUNC(func_8029A670) { swc1(rdram, effect_value, 29.0f); }

// a0 = call code, a1 = record X: on code 1 the handler of the effect kind runs; X+0x1C takes the effect
// value, to which func_8029A4D0 adds its oscillation; v0 = 0.
GVDA_FUNC(func_8029AA3C) {
    const uint32_t code = gpr(ctx, reg::a0), x = gpr(ctx, reg::a1);
    if (code == 1) {
        set_gpr(ctx, reg::a0, handler_argument);
        switch (lbu(rdram, effect_kind)) {
        case 1: GVDA_CALL(func_8029A64C); break;
        case 2: GVDA_CALL(func_8029A6F4); break;
        case 4: GVDA_CALL(func_8029A8D0); break;
        case 5: GVDA_CALL(func_8029A5E8); break;
        case 6: GVDA_CALL(func_8029A60C); break;
        case 7: GVDA_CALL(func_8029A9A4); break;
        case 9: GVDA_CALL(func_8029A968); break;
        case 10: GVDA_CALL(func_8029A858); break;
        case 11: GVDA_CALL(func_8029A894); break;
        case 12: GVDA_CALL(func_8029A694); break;
        case 13: GVDA_CALL(func_8029A670); break;
        default: break;
        }
    }
    sw(rdram, x + 0x1C, lw(rdram, effect_value));
    set_gpr(ctx, reg::a0, x);
    GVDA_CALL(func_8029A4D0);
    set_gpr(ctx, reg::v0, 0);
}
