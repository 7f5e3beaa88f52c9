// Display lists by key and id-table searches.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

struct Key {
    uint32_t key, list;
};
constexpr Key keys[] = {
    {0x0400, 0x07026E24}, {0x0401, 0x07026E34}, {0x0501, 0x07016708}, {0x0600, 0x070790F0}, {0x0612, 0x07079100},
    {0x0701, 0x0702B900}, {0x0702, 0x0702B950}, {0x0801, 0x07012778}, {0x0851, 0x070127C8}, {0x1001, 0x0700FA70},
    {0x1101, 0x07018748}, {0x1102, 0x07018778}, {0x1201, 0x0700D2CC}, {0x1202, 0x0701139C}, {0x1205, 0x0700D304},
    {0x1301, 0x0700E31C}, {0x1302, 0x0700E39C}, {0x1601, 0x07011738}, {0x2202, 0x07028780}, {0x2301, 0x0700FCB4},
    {0x2302, 0x0700FD00}, {0x2401, 0x07011E08}, {0x2601, 0x07006E6C}, {0x3601, 0x07017124},
};

constexpr uint32_t table_a = 0x80330F64, table_b = 0x8033127C;
constexpr uint32_t entry_size = 36;

using node_high_flags = Field<uint16_t, 0x02>;
using node_id = Field<uint32_t, 0x18>;

// The first entry of `table` with the node's id: the node's high flag byte, the entry's
// data resolved and the builder's list (v0), 0 when none matches.
void search(uint8_t* rdram, velkor_context* ctx, uint32_t table, bool prepare, uint32_t builder_mode) {
    const int32_t mode = gpr_s(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    uint32_t list = 0;
    if (mode == 1) {
        for (uint32_t e = table; lw(rdram, e + 0x0C) != 0; e += entry_size) {
            if (lw(rdram, e) != node_id::load(rdram, node)) {
                continue;
            }
            node_high_flags::store(rdram, node,
                                   static_cast<uint16_t>((node_high_flags::load(rdram, node) & 0xFF) | (lw(rdram, e + 0x20) << 8)));
            const uint32_t data = call(rdram, ctx, GVDA_SLOT(func_80277F50), {lw(rdram, e + 0x0C)});
            if (prepare) {
                call(rdram, ctx, GVDA_SLOT(func_802D1330), {data, 4});
            }
            list = call(rdram, ctx, GVDA_SLOT(func_802D18B4), {data, e, builder_mode});
            break;
        }
    }
    result(ctx, list);
}

} // namespace

// The display list of key a0, 0 for a key not listed.
GVDA_FUNC(func_802D0C84) {
    const uint32_t key = gpr(ctx, reg::a0);
    uint32_t list = 0;
    for (const Key& k : keys) {
        if (k.key == key) {
            list = k.list;
        }
    }
    result(ctx, list);
}

// Appends a call of one of two lists by the key a0 at the write pointer held at a1.
GVDA_FUNC(func_802D0F28) {
    const uint32_t key = gpr(ctx, reg::a0), pointer = gpr(ctx, reg::a1);
    const uint32_t p = lw(rdram, pointer);
    sw(rdram, pointer, p + 8);
    sw(rdram, p, 0x06000000);
    sw(rdram, p + 4, key == 0x0702 || key == 0x0851 || key == 0x1205 ? 0x02017630 : 0x020175F0);
}

// Table A search (a0 mode 1, a1 node).
GVDA_FUNC(func_802D1B70) { search(rdram, ctx, table_a, true, 0); }

// Table B search (a0 mode 1, a1 node).
GVDA_FUNC(func_802D1FA8) { search(rdram, ctx, table_b, false, 1); }
