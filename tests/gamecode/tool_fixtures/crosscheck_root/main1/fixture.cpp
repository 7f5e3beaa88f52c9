// Call sites of each kind the cross-checks read: one held and one broken of each.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

struct Step {
    uint32_t action;
    fn::Id routine;
};

constexpr Step steps[] = {
    {0x00001300, fn::func_80257A0C}, {0x00001301, fn::func_80257A5C}, {0x00001302, fn::func_80257AAC},
    {0x00001303, fn::func_80257AFC},
};

constexpr uint32_t entered_through_a_helper = 0x00001302;
constexpr uint32_t words[] = {0x00001303};

uint32_t call(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, std::initializer_list<uint32_t> args) {
    int r = reg::a0;
    for (const uint32_t value : args) {
        set_gpr(ctx, r++, value);
    }
    slot(rdram, ctx);
    return gpr(ctx, reg::v0);
}

uint32_t set_action(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t action) {
    return call(rdram, ctx, callee_slots[fn::func_80252CF4], {m, action, 0});
}

} // namespace

// The setter: stores a1 in the action word.
GVDA_FUNC(func_80252CF4) {
    player::action::store(rdram, gpr(ctx, reg::a0), gpr(ctx, reg::a1));
    set_gpr(ctx, reg::v0, 1);
}

// The dispatcher of the table.
GVDA_FUNC(func_8025D798) {
    const uint32_t m = gpr(ctx, reg::a0);
    for (const Step& s : steps) {
        if (s.action == player::action::load(rdram, m)) {
            set_gpr(ctx, reg::a0, m);
            callee_slots[s.routine](rdram, ctx);
        }
    }
}

// Enters 0x1300 directly, 0x1302 through the helper and 0x1303 from a table of the code;
// 0x1301 is entered by nothing.
GVDA_FUNC(func_80257A0C) {
    const uint32_t m = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, 0x00001300);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80252CF4);
    set_action(rdram, ctx, m, entered_through_a_helper);
    set_action(rdram, ctx, m, words[0]);
}

// v0 = 0, 1 or 2 by a1.
GVDA_FUNC(func_80257A5C) {
    const uint32_t kind = gpr(ctx, reg::a1);
    uint32_t result = 0;
    if (kind == 1) {
        result = 1;
    } else if (kind > 1) {
        result = 2;
    }
    set_gpr(ctx, reg::v0, result);
}

// Acts on results 1 and 2 (given) and 3 (never given).
GVDA_FUNC(func_80257AAC) {
    set_gpr(ctx, reg::a1, 2);
    GVDA_CALL(func_80257A5C);
    const uint32_t step = gpr(ctx, reg::v0);
    if (step == 1 || step == 3) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (call(rdram, ctx, callee_slots[fn::func_80257A5C], {0, 1}) == 2) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, 2);
}

// Reads a1 as the address of three singles and a2 through a helper call.
GVDA_FUNC(func_80257AFC) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t from = gpr(ctx, reg::a1);
    swc1(rdram, out, lwc1(rdram, from) + lwc1(rdram, from + 4) + lwc1(rdram, from + 8));
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a2));
    GVDA_CALL(func_80257B4C);
}

// Reads the word at a0.
GVDA_FUNC(func_80257B4C) { set_gpr(ctx, reg::v0, lw(rdram, gpr(ctx, reg::a0))); }

// Hands an address (held), a float and a small constant where addresses are read.
GVDA_FUNC(func_80257B9C) {
    StackFrame frame(ctx, 0x28);
    const uint32_t out = frame.slot(0x18);
    set_gpr(ctx, reg::a0, out);
    set_gpr(ctx, reg::a1, 0x80330000);
    set_gpr(ctx, reg::a2, 0x80331000);
    GVDA_CALL(func_80257AFC);
    set_gpr(ctx, reg::a0, out);
    set_gpr(ctx, reg::a1, f32_to_bits(100.0f));
    set_gpr(ctx, reg::a2, 0x2000);
    GVDA_CALL(func_80257AFC);
}
