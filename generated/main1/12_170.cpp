// Table relocation, counter take and empty routines.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;

GVDA_FUNC(func_80325AD0) {}

GVDA_FUNC(func_80325AD8) {}

// Turns the offsets of block item a0 and the part and leaf records below it into addresses:
// records by base a1, the leaves' +0x00 by base a3; each record is done once.
GVDA_FUNC(func_80325AE0) {
    const uint32_t item = gpr(ctx, reg::a0), base = gpr(ctx, reg::a1), leaf_base = gpr(ctx, reg::a3);
    if (lbu(rdram, item + 0x03) != 0) {
        return;
    }
    sb(rdram, item + 0x03, 1);
    auto add = [&](uint32_t at, uint32_t b) { sw(rdram, at, lw(rdram, at) + b); };
    for (int32_t i = 0; i < lh(rdram, item + 0x0E); ++i) {
        const uint32_t slot = item + 0x10 + 4 * static_cast<uint32_t>(i);
        const uint32_t part = lw(rdram, slot) + base;
        sw(rdram, slot, part);
        if (lbu(rdram, part + 0x0E) != 0) {
            continue;
        }
        sb(rdram, part + 0x0E, 1);
        add(part + 0x00, base);
        add(part + 0x04, base);
        add(part + 0x08, base);
        const uint32_t leaf = lw(rdram, part + 0x08);
        if (lbu(rdram, leaf + 0x09) != 0) {
            continue;
        }
        sb(rdram, leaf + 0x09, 1);
        add(leaf + 0x00, leaf_base);
        switch (lbu(rdram, leaf + 0x08)) {
        case 0:
            add(leaf + 0x10, base);
            if (lw(rdram, leaf + 0x0C) != 0) {
                add(leaf + 0x0C, base);
            }
            break;
        case 1:
            if (lw(rdram, leaf + 0x0C) != 0) {
                add(leaf + 0x0C, base);
            }
            break;
        default: break;
        }
    }
}

GVDA_FUNC(func_80325BCC) {}

// Adds base a1 to the first word of every 8-byte entry of offset table a0.
GVDA_FUNC(func_80325CD8) {
    const uint32_t table = gpr(ctx, reg::a0), base = gpr(ctx, reg::a1);
    for (int32_t i = 0; i < lh(rdram, table + 0x02); ++i) {
        const uint32_t at = table + 0x04 + 8 * static_cast<uint32_t>(i);
        sw(rdram, at, lw(rdram, at) + base);
    }
}

GVDA_FUNC(func_8032AA80) {}

GVDA_FUNC(func_8032AACC) {}

GVDA_FUNC(func_8032ACE0) {}

// Takes one unit from the counter at a0; v0 = 1 when there was one.
GVDA_FUNC(func_8032B200) {
    const uint32_t counter = gpr(ctx, reg::a0);
    GVDA_CALL(func_803274D0_velkor);
    const uint32_t kept = gpr(ctx, reg::v0);
    uint32_t result = 0;
    if (lw(rdram, counter) != 0) {
        sw(rdram, counter, lw(rdram, counter) - 1);
        result = 1;
    }
    set_gpr(ctx, reg::a0, kept);
    GVDA_CALL(func_803274F0_velkor);
    set_gpr(ctx, reg::v0, result);
}
