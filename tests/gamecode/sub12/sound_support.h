// A small game image for the sound driver's tests, and callee bodies taken from the
// driver's service texts.
#pragma once
#include "game_test_kit.h"
#include "gvda/records.h"

#include <cstdint>
#include <map>
#include <vector>

namespace sound_test {

/// ROM bytes by ROM address, in the console's order.
struct Rom {
    std::map<uint32_t, uint8_t> bytes;
    void put(uint32_t at, const std::vector<uint8_t>& data) {
        for (size_t i = 0; i < data.size(); ++i) bytes[at + static_cast<uint32_t>(i)] = data[i];
    }
    void put_half(uint32_t at, uint16_t v) { put(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }
    void put_word(uint32_t at, uint32_t v) {
        put(at, {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                 static_cast<uint8_t>(v)});
    }
    /// An offset table: a 4-byte head with the count at +2, then (offset, length) entries.
    void put_table(uint32_t at, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
        put_half(at, 0x0003);
        put_half(at + 2, static_cast<uint16_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            put_word(at + 4 + 8 * static_cast<uint32_t>(i), entries[i].first);
            put_word(at + 8 + 8 * static_cast<uint32_t>(i), entries[i].second);
        }
    }
    uint8_t at(uint32_t address) const {
        const auto it = bytes.find(address);
        return it == bytes.end() ? 0 : it->second;
    }
};

/// func_80318040: copies a2 bytes from ROM a0 to a1.
inline auto rom_copy(const Rom& rom) {
    return [&rom](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t from = gvda::gpr(ctx, gvda::reg::a0), to = gvda::gpr(ctx, gvda::reg::a1);
        for (uint32_t k = 0; k < gvda::gpr(ctx, gvda::reg::a2); ++k) gvda::sb(rdram, to + k, rom.at(from + k));
    };
}

/// func_80317040: the pool allocation of its service text.
inline void pool_alloc(uint8_t* rdram, velkor_context* ctx) {
    using namespace gvda;
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t size = (gpr(ctx, reg::a1) + 15) & ~15u;
    const uint32_t start = lw(rdram, p), current = lw(rdram, p + 4), total = lw(rdram, p + 8);
    if (start + total < current + size) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, p + 4, current + size);
    for (uint32_t k = 0; k < size; ++k) sb(rdram, current + k, 0);
    set_gpr(ctx, reg::v0, current);
}

/// func_80317128: the two pools over the audio heap (start, current, size, count).
inline void split_heap(uint8_t* rdram, velkor_context* ctx) {
    using namespace gvda;
    const uint32_t first = gpr(ctx, reg::a0), heap = 0x801CE000, total = lw(rdram, 0x80334FFC);
    for (uint32_t k = 0; k < 16; k += 4) {
        sw(rdram, 0x80220EB8 + k, 0);
        sw(rdram, 0x80220EA8 + k, 0);
    }
    sw(rdram, 0x80220EB8, heap);
    sw(rdram, 0x80220EBC, heap);
    sw(rdram, 0x80220EC0, first);
    sw(rdram, 0x80220EA8, heap + first);
    sw(rdram, 0x80220EAC, heap + first);
    sw(rdram, 0x80220EB0, total - first);
}

} // namespace sound_test

namespace sound_test {

/// An audio command: its two words.
using Command = std::pair<uint32_t, uint32_t>;

/// The commands between `from` and `to`.
inline std::vector<Command> read_commands(gvda::testing::Harness& h, uint32_t from, uint32_t to) {
    std::vector<Command> out;
    for (uint32_t at = from; at < to; at += 8) out.push_back({h.rdram.word(at), h.rdram.word(at + 4)});
    return out;
}

/// func_803160DC by its service text: set the buffers and resample to the output rate.
inline void resample_commands(uint8_t* rdram, velkor_context* ctx) {
    using namespace gvda;
    const uint32_t at = gpr(ctx, reg::a0), n = gpr(ctx, reg::a1);
    sw(rdram, at, 0x08000000 | (stack_arg(rdram, ctx, 0) & 0xFFFF));
    sw(rdram, at + 4, gpr(ctx, reg::a2) & 0xFFFF);
    sw(rdram, at + 8, 0x05000000 | (stack_arg(rdram, ctx, 1) & 0xFF) << 16 | (gpr(ctx, reg::a3) & 0xFFFF));
    sw(rdram, at + 12, lw(rdram, n + 0x34) + 0x20 - 0x80000000u);
    set_gpr(ctx, reg::v0, at + 16);
}

} // namespace sound_test
