// Selector display-node routine, rising level, group normals and a phase counter.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

// Runs a selector from its display node. func_802D5B98 finds the record through two tables and, on
// code 1, may first move its level with func_802D57A8, then fetches the display data, refreshes
// the trigger bits and runs the routine that can switch the record. The phase counter
// func_802D2470 and the normal builder func_802D44BC stand apart from that path.
constexpr uint32_t record_tables = 0x8033134C; // a word per table number
// Written as 0 at the low level, 2 while climbing and 3 once the high level is held.
constexpr uint32_t level_state = 0x8036131C;   // u8
constexpr uint32_t mesh_vectors = 0x80361314, mesh_groups = 0x80361310;
constexpr uint32_t watched = global::tick_counter; // u16
constexpr uint32_t last_seen = 0x803312F0, seen_before = 0x803312F4, phase = 0x803312F8;
constexpr uint32_t phase_flag = 0x803612F0;

using level = Field<float, 0x10>;

} // namespace

// Keeps a phase that advances by 1024 whenever the watched value changes; v0 = 0.
GVDA_FUNC(func_802D2470) {
    const uint16_t value = lhu(rdram, watched);
    if (gpr(ctx, reg::a0) == 1) {
        sh(rdram, seen_before, lhu(rdram, last_seen));
        sh(rdram, last_seen, value);
        // One change adds one step however far the counter moved: 7 to 9 adds 1024 once, and a
        // second call at 9 adds nothing. The phase is 16 bits wide, so 64 steps bring it full
        // circle.
        if (lhu(rdram, seen_before) != lhu(rdram, last_seen)) {
            sh(rdram, phase, static_cast<uint16_t>(lhu(rdram, phase) + 1024));
        }
    } else {
        sh(rdram, phase, 0);
        sh(rdram, seen_before, static_cast<uint16_t>(value - 1));
        sh(rdram, last_seen, value);
        sb(rdram, phase_flag, 0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// One normal per vertex group of list a0 (a1 groups), stored as three signed bytes.
GVDA_FUNC(func_802D44BC) {
    const uint32_t list = gpr(ctx, reg::a0);
    const int16_t groups = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t vectors = lw(rdram, mesh_vectors), records = lw(rdram, mesh_groups);
    uint32_t k = 0;
    for (int32_t i = 0; i < groups; ++i) {
        // A group is a count m followed by m vector indices. For 2, 4, 7, 1, 3 the first group
        // averages vectors 4 and 7 and the second takes vector 3. The count has to be at least 1,
        // as the sums are divided by it.
        const int16_t m = lh(rdram, list + 2 * k);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        for (int32_t j = 1; j <= m; ++j) {
            const uint32_t v = vectors + 12 * static_cast<uint32_t>(lh(rdram, list + 2 * (k + static_cast<uint32_t>(j))));
            x += lwc1(rdram, v);
            y += lwc1(rdram, v + 4);
            z += lwc1(rdram, v + 8);
        }
        k += static_cast<uint32_t>(m + 1);
        x /= static_cast<float>(m);
        y /= static_cast<float>(m);
        z /= static_cast<float>(m);
        set_f32(ctx, 12, z * z + (y * y + x * x));
        GVDA_CALL(func_80323A50);
        const float length = get_f32(ctx, 0);
        const uint32_t out = records + 10 * static_cast<uint32_t>(i) + 6;
        const float components[3] = {x, y, z};
        for (uint32_t c = 0; c < 3; ++c) {
            uint8_t byte = 0;
            // A sum of length zero has no direction, so its bytes stay 0 and nothing is divided by
            // zero.
            if (length != 0.0f) {
                set_f32(ctx, 12, components[c] / length);
                GVDA_CALL(func_802D43F8);
                byte = static_cast<uint8_t>(gpr(ctx, reg::v0));
            }
            sb(rdram, out + c, byte);
        }
    }
}

// Drives record a0's level between a1 and a2 (f32) by step a3 from two flags of the saved record.
GVDA_FUNC(func_802D57A8) {
    const uint32_t record = gpr(ctx, reg::a0);
    const float low = bits_to_f32(gpr(ctx, reg::a1)), high = bits_to_f32(gpr(ctx, reg::a2));
    const float step = bits_to_f32(gpr(ctx, reg::a3));
    const uint32_t number = static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1);
    const bool a = (call_fn(rdram, ctx, fn::func_8027A1C8, number, 8) & 0x1) != 0;
    GVDA_CALL(func_8027A16C);
    const bool b = (gpr(ctx, reg::v0) & 0x100) != 0;
    if (!a && !b) {
        level::store(rdram, record, low);
        sb(rdram, level_state, 0);
    } else if (a && !b) {
        float l = level::load(rdram, record) + step;
        level::store(rdram, record, l);
        sb(rdram, level_state, 2);
        // From 3456 in steps of 20 toward 5529.6, the 104th step gives 5536 and is cut back to the
        // high value. The call then gets 0x100, the mask that b tests.
        if (high <= l) {
            level::store(rdram, record, high);
            call_fn(rdram, ctx, fn::func_8027A0A8, 0x100);
        }
    } else if (a && b) {
        level::store(rdram, record, high);
        sb(rdram, level_state, 3);
    }
}

// Display-node routine of the selector named by node a1's parameter; v0 = its display data on code 1.
GVDA_FUNC(func_802D5B98) {
    const uint32_t code = gpr(ctx, reg::a0), node = gpr(ctx, reg::a1);
    const uint32_t parameter = lw(rdram, node + 0x18);
    const uint32_t h = (parameter >> 8) & 0xFF, e = parameter & 0xFF;
    const uint32_t table = lw(rdram, record_tables + 4 * h);
    const uint32_t record = call_fn(rdram, ctx, fn::func_80277F50, lw(rdram, table + 4 * e));
    uint32_t result = 0;
    if (code == 1) {
        // Parameter 0x0107 splits into table 1, entry 7, the one record whose level moves here. It
        // moves first, so the calls below see the new level.
        if (h == 1 && e == 7) {
            call_fn(rdram, ctx, fn::func_802D57A8, record, f32_to_bits(3456.0f), 0x45ACCCCD, f32_to_bits(20.0f));
        }
        call_fn(rdram, ctx, fn::func_802D58E4, node, record);
        result = call_fn(rdram, ctx, fn::func_802D593C, record);
        // The edges must be refreshed before the decider reads them. The result is already
        // fetched, so a switch made now can't change the value this call returns.
        call_fn(rdram, ctx, fn::func_802D3A2C, record);
        // Tests the low 16 bits of the truncated float, so 0.5 counts as zero and 1.0 does not.
        const bool family = (trunc_w(lwc1(rdram, record + 0x08)) & 0xFFFF) != 0;
        call_fn(rdram, ctx, family ? fn::func_802D5AA0 : fn::func_802D59A8, record, table);
    } else {
        call_fn(rdram, ctx, fn::func_802D5778, record);
    }
    set_gpr(ctx, reg::v0, result);
}
