// Memory pools, ROM loading and a geometry-mode callback.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The engine code segment: its RDRAM place and size, and its ROM range.
constexpr uint32_t engine_segment = 0x80378800;
constexpr uint32_t engine_segment_size = 0x17000;
constexpr uint32_t engine_rom_start = 0xF5580;
constexpr uint32_t engine_rom_end = 0x108A10;

// ROM-table loader record and the ROM table it names.
namespace rom_loader {
using table = Field<uint32_t, 0x0>;
using loaded_start = Field<uint32_t, 0x4>;
using destination = Field<uint32_t, 0x8>;
} // namespace rom_loader
namespace rom_table {
using count = Field<uint32_t, 0x0>;
using base = Field<uint32_t, 0x4>;
constexpr uint32_t entries = 0x8; // {u32 offset from base, u32 size}
} // namespace rom_table

// The graph node drawn while this callback's display list applies.
constexpr uint32_t culling_node_owner = global::data_8033b350;

constexpr uint32_t clear_geometry_mode = 0xB6000000;
constexpr uint32_t set_geometry_mode = 0xB7000000;
constexpr uint32_t end_display_list = 0xB8000000;

} // namespace

// Bump allocation of a1 bytes (rounded up to words) from the pool record a0; v0 the
// block, or 0 when the size is not positive or the pool too small.
GVDA_FUNC(func_80278AB8) {
    const uint32_t pool = gpr(ctx, reg::a0);
    const int32_t requested = gpr_s(ctx, reg::a1);
    const int32_t size = static_cast<int32_t>((static_cast<uint32_t>(requested) + 3) & ~3u);
    uint32_t block = 0;
    if (static_cast<int32_t>(static_cast<uint32_t>(requested) + 3) > 3 &&
        static_cast<int32_t>(bump_pool::capacity::load(rdram, pool)) >=
            static_cast<int32_t>(bump_pool::used::load(rdram, pool) + static_cast<uint32_t>(size))) {
        block = bump_pool::next_free::load(rdram, pool);
        bump_pool::next_free::store(rdram, pool, block + static_cast<uint32_t>(size));
        bump_pool::used::store(rdram, pool, bump_pool::used::load(rdram, pool) + static_cast<uint32_t>(size));
    }
    set_gpr(ctx, reg::v0, block);
}

// Loads entry a1 of the loader a0's ROM table into its buffer unless it is the entry
// loaded last; v0 1 when bytes were copied.
GVDA_FUNC(func_80279084) {
    const uint32_t loader = gpr(ctx, reg::a0);
    const uint32_t index = gpr(ctx, reg::a1);
    const uint32_t table = rom_loader::table::load(rdram, loader);
    uint32_t copied = 0;
    if (index < rom_table::count::load(rdram, table)) {
        const uint32_t entry = table + rom_table::entries + 8 * index;
        const uint32_t start = lw(rdram, entry) + rom_table::base::load(rdram, table);
        const uint32_t size = lw(rdram, entry + 4);
        if (start != rom_loader::loaded_start::load(rdram, loader)) {
            set_gpr(ctx, reg::a0, rom_loader::destination::load(rdram, loader));
            set_gpr(ctx, reg::a1, start);
            set_gpr(ctx, reg::a2, start + size);
            GVDA_CALL(func_80278504);
            rom_loader::loaded_start::store(rdram, loader, start);
            copied = 1;
        }
    }
    set_gpr(ctx, reg::v0, copied);
}

// Clears the engine segment's place and copies the segment from ROM.
GVDA_FUNC(func_80278974) {
    set_gpr(ctx, reg::a0, engine_segment);
    set_gpr(ctx, reg::a1, engine_segment_size);
    GVDA_CALL(func_80324570);
    GVDA_CALL(func_80322F40_velkor);
    set_gpr(ctx, reg::a0, engine_segment);
    set_gpr(ctx, reg::a1, engine_rom_start);
    set_gpr(ctx, reg::a2, engine_rom_end);
    GVDA_CALL(func_80278504);
    set_gpr(ctx, reg::a0, engine_segment);
    set_gpr(ctx, reg::a1, engine_segment_size);
    GVDA_CALL(func_80324610_velkor);
    set_gpr(ctx, reg::a0, engine_segment);
    set_gpr(ctx, reg::a1, engine_segment_size);
    GVDA_CALL(osInvalDCache_velkor);
}

// Graph-node callback (a0 call kind, a1 node): on kind 1 for the culling node's owner,
// a display list that swaps the two culling bits by the node's selector; v0 the list or 0.
GVDA_FUNC(func_80277D6C) {
    const int32_t kind = gpr_s(ctx, reg::a0);
    const uint32_t graph_node = gpr(ctx, reg::a1);
    uint32_t list = 0;
    if (kind == 1 && lw(rdram, global::display_ancestor_24) == culling_node_owner) {
        set_gpr(ctx, reg::a0, 24);
        GVDA_CALL(func_80278F2C);
        list = gpr(ctx, reg::v0);
        if (list != 0) { // the game writes through a failed allocation's 0 as well
            const bool selected = node::callback_parameter::load(rdram, graph_node) != 0;
            sw(rdram, list + 0x00, clear_geometry_mode);
            sw(rdram, list + 0x04, selected ? 0x00001000 : 0x00002000);
            sw(rdram, list + 0x08, set_geometry_mode);
            sw(rdram, list + 0x0C, selected ? 0x00002000 : 0x00001000);
            sw(rdram, list + 0x10, end_display_list);
            sw(rdram, list + 0x14, 0);
        }
        node::flags::store(rdram, graph_node, static_cast<uint16_t>((node::flags::load(rdram, graph_node) & 0xFF) | 0x100));
    }
    set_gpr(ctx, reg::v0, list);
}
