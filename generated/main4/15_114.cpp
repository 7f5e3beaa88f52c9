// Pre-check and a speed-table handler of a second action group.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_190.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t speed_table = 0x8032DD40; // s8 per frame, game data
constexpr uint32_t reference_level = 0x76;   // s16 of the character state

} // namespace

// a0 = m: the handler of action 0x00800380: runs the speed table from index 7 (argument 0) or 0.
GVDA_FUNC(func_80275328) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, m);
    if (input & 0x0400) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, m, 0x00020226));
        return;
    }
    if (input & 0x000F) {
        GVDA_CALL(func_80253218);
        return;
    }
    const bool first_frame = player::action_state::load(rdram, m) == 0;
    if (first_frame && (input & 0x0080)) {
        set_gpr(ctx, reg::a1, 0x018008AC);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_80252CF4);
        return;
    }
    player::action_state::store(rdram, m, 1);
    if (first_frame && player::action_argument::load(rdram, m) == 0) {
        player::action_timer::store(rdram, m, 7);
    }
    const float speed = static_cast<float>(lb(rdram, speed_table + player::action_timer::load(rdram, m)));
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, f32_to_bits(speed));
    GVDA_CALL(func_80251708);
    const uint16_t t = player::action_timer::load(rdram, m);
    if (t != 0) {
        player::action_timer::store(rdram, m, static_cast<uint16_t>(t - 1));
    }
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_80274F10);
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_80255D88);
    set_gpr(ctx, reg::v0, 0);
}

// a0 = m: the dispatcher's pre-check; v0 non-zero when it changed the action.
GVDA_FUNC(func_80275F0C) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (static_cast<float>(lh(rdram, m + reference_level) - 100) > player::pos_y::load(rdram, m)) {
        GVDA_CALL(func_80253488);
        return;
    }
    if (player::input::load(rdram, m) & 0x0040) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, m, 0x00020339));
        return;
    }
    if (player::display_value::load(rdram, m) < 256) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, m, 0x00021311));
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}
