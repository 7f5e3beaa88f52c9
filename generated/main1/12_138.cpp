// Selector records: trigger bits and switching between stored alternatives.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

using namespace gvda;
using namespace gvda::player_steps;

namespace {

// Lets a selector record swap its four current values for one of two stored sets, driven by a
// global trigger code and a global height. func_802D3A2C has to run first, as it turns both inputs
// into rising-edge bytes in the record. func_802D59A8 then picks a decider from the record's kind
// and present alternative. A decider that finds its edge goes through switch_to into
// func_802D2EB8, which copies the values and recomputes two floats. The next func_802D3A2C run
// overwrites the edge bytes, so an unread edge is lost.
constexpr uint32_t trigger_code = 0x80361300;  // s16
constexpr uint32_t global_height = 0x80361308; // f32
constexpr uint32_t height_copy = 0x80330F3C;   // s32
constexpr uint32_t last_switched = 0x80361318;

namespace selector {
using index = records::Field<int16_t, 0x00>;
using previous_bits = records::Field<uint8_t, 0x04>;
using bits = records::Field<uint8_t, 0x05>;
using rising = records::Field<uint8_t, 0x06>;
using alternative = records::Field<int8_t, 0x07>;
using threshold = records::Field<float, 0x14>;
using cleared = records::Field<float, 0x4C>;
using first_computed = records::Field<float, 0x50>;
using second_computed = records::Field<float, 0x54>;
using kind = records::Field<int8_t, 0x6C>;
using previous_below = records::Field<uint8_t, 0x6E>;
using below = records::Field<uint8_t, 0x6F>;
using rising_below = records::Field<uint8_t, 0x70>;
using bound = records::Field<float, 0x74>;
// Value v sits at 0x1C + 12 * v, its alternatives 4 and 8 bytes further on; the table ends right
// before the field at 0x4C.
constexpr uint32_t values = 0x1C; // four triples of s32: current, alternative 1, alternative 2
} // namespace selector

// 0x38 joins bits 0x20, 0x10 and 0x08, and 0x07 the lower three, so these masks must change
// together with the trigger table in func_802D3A2C.
constexpr uint8_t first_group = 0x38, second_group = 0x07;

// func_802D2EB8 (k, record, pointer, codes).
void switch_to(uint8_t* rdram, velkor_context* ctx, int32_t k, uint32_t record, uint32_t pointer, uint32_t first,
               uint32_t second) {
    // The fifth and sixth arguments go on the stack, so the frame must exist before they are
    // written. The sixth is 100, which makes func_802D2EB8 zero the field at 0x4C.
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), second);
    sw(rdram, frame.outgoing_arg(1), 100);
    call_fn(rdram, ctx, fn::func_802D2EB8, static_cast<uint32_t>(k), record, pointer, first);
}

bool rising_below_with_second_group(uint8_t* rdram, uint32_t record) {
    // Needs an edge for the height but only the present state of the bits, so a second-group
    // trigger that began in an earlier frame still counts.
    return selector::rising_below::load(rdram, record) != 0 && (selector::bits::load(rdram, record) & second_group) != 0;
}

} // namespace

// f0 = the height over record a0's threshold plus 50, held to 0 .. the record's bound.
GVDA_FUNC(func_802D2A74) {
    const uint32_t record = gpr(ctx, reg::a0);
    const float d = static_cast<float>(
        static_cast<double>(lwc1(rdram, global_height) - selector::threshold::load(rdram, record)) + 50.0);
    float result = d;
    // With threshold 1000 and bound 80, height 980 gives 30, height 940 gives -10 and so 0, and
    // height 1100 gives 150 and so 80.
    if (0.0f > d) {
        result = 0.0f;
    } else if (d > selector::bound::load(rdram, record)) {
        result = selector::bound::load(rdram, record);
    }
    set_f32(ctx, 0, result);
}

// f0 = record a0's computed value for code a1 (30, 40 or 50).
GVDA_FUNC(func_802D2DFC) {
    const uint32_t record = gpr(ctx, reg::a0);
    switch (static_cast<int8_t>(gpr(ctx, reg::a1))) {
    case 30: call_fn(rdram, ctx, fn::func_802D2C40, record); break;
    case 40: call_fn(rdram, ctx, fn::func_802D2D80, record); break;
    case 50: set_f32(ctx, 0, static_cast<float>(static_cast<double>(selector::bound::load(rdram, record)) / 2.0)); break;
    default: break;
    }
}

// Switches selector a1 to alternative a0 and stores the values of codes a3 and [sp+0x10].
GVDA_FUNC(func_802D2EB8) {
    const int8_t k = static_cast<int8_t>(gpr(ctx, reg::a0));
    const uint32_t record = gpr(ctx, reg::a1), pointer = gpr(ctx, reg::a2);
    const uint32_t first = gpr(ctx, reg::a3) & 0xFF;
    const uint32_t second = stack_arg(rdram, ctx, 0) & 0xFF, clear = stack_arg(rdram, ctx, 1) & 0xFF;
    call_fn(rdram, ctx, fn::func_802D29C0, record, pointer);
    // Alternative k of a triple lies k words after its current value: for k = 1 and v = 2 the word
    // at 0x38 is copied to 0x34. Other k leave the current values alone, yet the steps below still
    // run.
    if (k == 1 || k == 2) {
        for (uint32_t v = 0; v < 4; ++v) {
            const uint32_t triple = record + selector::values + 12 * v;
            sw(rdram, triple, lw(rdram, triple + 4 * static_cast<uint32_t>(k)));
        }
    }
    selector::alternative::store(rdram, record, k);
    // Comes after the copy and the new alternative number, so the routines called from here on
    // find the record already switched.
    call_fn(rdram, ctx, fn::func_802D2DFC, record, first);
    selector::first_computed::store(rdram, record, get_f32(ctx, 0));
    call_fn(rdram, ctx, fn::func_802D2B84, record, second);
    selector::second_computed::store(rdram, record, get_f32(ctx, 0));
    // Moves the 32 bits of the f32 as they are, with no conversion to an integer.
    sw(rdram, height_copy, lw(rdram, global_height));
    if (clear == 100) {
        selector::cleared::store(rdram, record, 0.0f);
    }
    sw(rdram, last_switched, record);
}

// Decider: a rising first-group bit switches to 1, a rising second-group bit to 2.
GVDA_FUNC(func_802D2FFC) {
    const uint32_t record = gpr(ctx, reg::a0), pointer = gpr(ctx, reg::a1);
    const uint8_t rising = selector::rising::load(rdram, record);
    if ((rising & first_group) != 0) {
        switch_to(rdram, ctx, 1, record, pointer, 30, 60);
    } else if ((rising & second_group) != 0) {
        switch_to(rdram, ctx, 2, record, pointer, 30, 60);
    }
}

// Decider: a rising first-group bit switches to 1; sinking below the threshold with a second-group
// bit set, to 2.
GVDA_FUNC(func_802D34FC) {
    const uint32_t record = gpr(ctx, reg::a0), pointer = gpr(ctx, reg::a1);
    if ((selector::rising::load(rdram, record) & first_group) != 0) {
        switch_to(rdram, ctx, 1, record, pointer, 40, 70);
    } else if (rising_below_with_second_group(rdram, record)) {
        switch_to(rdram, ctx, 2, record, pointer, 40, 70);
    }
}

// Decider: sinking below the threshold with a second-group bit set switches to 2.
GVDA_FUNC(func_802D36AC) {
    const uint32_t record = gpr(ctx, reg::a0), pointer = gpr(ctx, reg::a1);
    if (rising_below_with_second_group(rdram, record)) {
        switch_to(rdram, ctx, 2, record, pointer, 40, 70);
    }
}

// The trigger bits and height flag of selector a0 for this frame.
GVDA_FUNC(func_802D3A2C) {
    const uint32_t record = gpr(ctx, reg::a0);
    static constexpr struct {
        uint8_t bit;
        int32_t offset;
    } triggers[] = {{0x20, 166}, {0x10, 167}, {0x08, 168}, {0x04, 211}, {0x02, 212}, {0x01, 213}};
    const int32_t c = lh(rdram, trigger_code);
    const int32_t n = selector::index::load(rdram, record);
    uint8_t b = 0;
    for (const auto& t : triggers) {
        // Index 2 with code 173 matches 3 * 2 + 167 and sets 0x10. The offsets differ, so one code
        // sets at most one bit. Indices 0 to 14 keep the groups apart: 3 * 14 + 168 is 210, and
        // the second group starts at 211.
        if (c == 3 * n + t.offset) {
            b |= t.bit;
        }
    }
    const uint8_t old_bits = selector::bits::load(rdram, record);
    selector::previous_bits::store(rdram, record, old_bits);
    selector::bits::store(rdram, record, b);
    // Keeps bits that are set now and were clear before: old 0x10 and new 0x20 give 0x20, while
    // 0x10 twice running gives 0.
    selector::rising::store(rdram, record, b & (b ^ old_bits));
    const uint8_t old_below = selector::below::load(rdram, record);
    selector::previous_below::store(rdram, record, old_below);
    const uint8_t below = lwc1(rdram, global_height) < selector::threshold::load(rdram, record) ? 1 : 0;
    selector::below::store(rdram, record, below);
    selector::rising_below::store(rdram, record, below & (below ^ old_below));
}

// Runs the decider of selector a0's kind and last alternative.
GVDA_FUNC(func_802D59A8) {
    const uint32_t record = gpr(ctx, reg::a0), pointer = gpr(ctx, reg::a1);
    const int8_t kind = selector::kind::load(rdram, record), alternative = selector::alternative::load(rdram, record);
    // fn::count stands for no decider. It stays in place when the alternative is 2 or the kind is
    // neither 10 nor 20, and then nothing is called.
    fn::Id decider = fn::count;
    if (kind == 10 && alternative == 0) {
        decider = fn::func_802D2FFC;
    } else if (kind == 10 && alternative == 1) {
        decider = fn::func_802D319C;
    } else if (kind == 20 && alternative == 0) {
        decider = fn::func_802D327C;
    } else if (kind == 20 && alternative == 1) {
        decider = fn::func_802D341C;
    }
    if (decider != fn::count) {
        call_fn(rdram, ctx, decider, record, pointer);
    }
}
