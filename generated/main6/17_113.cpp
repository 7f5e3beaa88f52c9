// Condition test of the tracked script value against an operand.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

// v0 = relation (low byte of a0) between the s32 at 0x8038BE24 and a1; relation 0 gives the
// common bits, codes of 8 or more (unsigned) give 0.
GVDA_FUNC(func_8037E1A0) {
    StackFrame frame(ctx, 8);
    const int32_t code = static_cast<int8_t>(gpr(ctx, reg::a0));
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(code));
    const uint32_t result = frame.slot(4);
    sw(rdram, result, 0);
    const int32_t r = lw_s(rdram, global::value_register);
    const int32_t x = gpr_s(ctx, reg::a1);
    if (static_cast<uint32_t>(code) < 8) {
        int32_t value = 0;
        switch (code) {
        case 0: value = r & x; break;
        case 1: value = (r & x) == 0; break;
        case 2: value = r == x; break;
        case 3: value = r != x; break;
        case 4: value = r < x; break;
        case 5: value = r <= x; break;
        case 6: value = r > x; break;
        default: value = r >= x; break;
        }
        sw(rdram, result, static_cast<uint32_t>(value));
    }
    set_gpr(ctx, reg::v0, lw(rdram, result));
}
