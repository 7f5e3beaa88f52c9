// Action group dispatchers.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Pairs a full 32-bit action code with a slot id; the lookup compares the whole code, flag bits
// included, so a near match finds nothing.
struct Handler {
    uint32_t action;
    fn::Id handler;
};

// The whirl's step runs the code the whirl's handler enters, 0x300222E3 (no action of the game is
// 0x300022E3).
constexpr Handler first_group[] = {
    {0x380022C0, fn::func_802711D4}, {0x380022C1, fn::func_802712C0}, {0x300022C2, fn::func_802713BC},
    {0x300022C3, fn::func_802714A8}, {0x300022E2, fn::func_80272E3C}, {0x300222E3, fn::func_80273160},
    {0x300024D0, fn::func_80271AA0}, {0x300024D1, fn::func_80271D04}, {0x300024D2, fn::func_80271EB4},
    {0x300024D3, fn::func_8027202C}, {0x300024D4, fn::func_8027226C}, {0x300024D5, fn::func_802723F0},
    {0x300024D6, fn::func_80272548}, {0x300222C5, fn::func_80272B1C}, {0x300222C6, fn::func_80272B64},
    {0x300222C8, fn::func_80272BAC}, {0x300024E0, fn::func_80272778}, {0x300024E1, fn::func_80272870},
    {0x300032C4, fn::func_80272CBC}, {0x300032C7, fn::func_80272DC0}, {0x080042F0, fn::func_80273A2C},
    {0x080042F1, fn::func_80273BD4}, {0x000044F2, fn::func_80273CD0}, {0x000044F3, fn::func_80273E74},
    {0x000044F8, fn::func_80274030}, {0x000044F9, fn::func_80274134}, {0x000044FA, fn::func_802744AC},
    {0x000044FB, fn::func_80274580}, {0x000042F4, fn::func_80274268}, {0x000042F5, fn::func_80274384},
    {0x000042F6, fn::func_80274688}, {0x000042F7, fn::func_8027475C},
};

// The codes are all different, so the order of the entries does not affect which handler runs.
// Actions 0x00800380 and 0x80000588, set by the crouching and walking handlers, are served here.
constexpr Handler second_group[] = {
    {0x00000383, fn::func_8027546C}, {0x00000385, fn::func_802755FC}, {0x00000386, fn::func_802759B4},
    {0x00000387, fn::func_802756C8}, {0x00000390, fn::func_80275A80}, {0x00000391, fn::func_80275B34},
    {0x00000392, fn::func_80275E78}, {0x00800380, fn::func_80275328}, {0x80000588, fn::func_80275794},
    {0x80000589, fn::func_802758C0},
};

using body_field_14 = Field<int16_t, 0x14>;
using body_field_16 = Field<int16_t, 0x16>;
// This input bit and the frame flag below belong together: func_80275FE0 turns the one into the
// other.
constexpr uint32_t input_bit_200 = 0x200;
constexpr uint32_t frame_flag_80 = 0x80;

// Calls the handler of the state's action with a0 = state. A code without a handler calls
// nothing and leaves v0 as the common checks left it (0).
template <size_t N>
void run_handler(uint8_t* rdram, velkor_context* ctx, uint32_t state, const Handler (&table)[N]) {
    // Read once, before the handler runs. If the handler changes the action, the new action's
    // handler has to wait for the next step.
    const uint32_t action = player::action::load(rdram, state);
    for (const Handler& entry : table) {
        if (entry.action == action) {
            // The common checks ran as calls on the same registers, so a0 has to be set again.
            set_gpr(ctx, reg::a0, state);
            callee_slots[entry.handler](rdram, ctx);
            return;
        }
    }
}

} // namespace

// One step of an action of the first group.
GVDA_FUNC(func_8027499C) {
    // Kept in a local because the call below may overwrite a0.
    const uint32_t state = gpr(ctx, reg::a0);
    GVDA_CALL(func_80274864);
    if (gpr(ctx, reg::v0) != 0) {
        // Any nonzero answer is turned into exactly 1, and the handler is skipped for this step.
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // Cleared after the checks and before the handler, so each handler starts from zero and
    // whatever it writes here remains.
    sw(rdram, player::floor_gauge::at(state), 0);
    const uint32_t body = player::body_state::load(rdram, state);
    body_field_14::store(rdram, body, 0);
    body_field_16::store(rdram, body, 0);
    run_handler(rdram, ctx, state, first_group);
}

// One step of an action of the second group.
GVDA_FUNC(func_80275FE0) {
    const uint32_t state = gpr(ctx, reg::a0);
    GVDA_CALL(func_80275F0C);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // The arguments are set up again after the first check; 0.5 goes into a1 as raw float bits.
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, f32_to_bits(0.5f));
    GVDA_CALL(func_80255414);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    run_handler(rdram, ctx, state, second_group);
    // v0 still holds the handler's result, or the 0 from the checks if no entry matched. The flag
    // is therefore raised only in a step that ended with result 0.
    if (gpr(ctx, reg::v0) == 0 && (player::input::load(rdram, state) & input_bit_200) != 0) {
        player::frame_flags::store(rdram, state, player::frame_flags::load(rdram, state) | frame_flag_80);
    }
}
