// Frame flag set: flags raised during a frame and those new since the previous frame.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {
constexpr uint32_t raised = global::frame_flag_word;
constexpr uint32_t previous = global::data_801b9cb4;
} // namespace

// v0 = flags raised this frame that the previous frame did not have.
GVDA_FUNC(func_80178200) {
    set_gpr(ctx, reg::v0, lw(rdram, raised) & ~lw(rdram, previous));
}

// Closes the frame: the raised flags become the previous ones and are cleared.
GVDA_FUNC(func_8017822C) {
    sw(rdram, previous, lw(rdram, raised));
    sw(rdram, raised, 0);
}

// Raises the flags a0.
GVDA_FUNC(func_80178254) {
    sw(rdram, raised, lw(rdram, raised) | gpr(ctx, reg::a0));
}
