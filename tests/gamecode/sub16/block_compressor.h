// A small compressor for the game's compressed blocks, so that the expander's tests and benchmark
// build their input from plain data: a flag word stream (most significant bit first, 1 = literal),
// a stream of u16 back-references ((length - 3) << 12 | (distance - 1)) and a stream of literals.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sub16 {

/// One token: a literal byte, or a back-reference of `length` bytes from `distance` back.
struct BlockToken {
    bool literal;
    uint8_t byte = 0;
    uint32_t length = 0;
    uint32_t distance = 0;
};

inline void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

/// The block of `tokens` (`size` = the size the header states): header, flag words, the
/// back-reference stream at a word boundary, then the literals. `tail_flags` fills the flag
/// bits after the last token.
inline std::vector<uint8_t> pack_block(const std::vector<BlockToken>& tokens, uint32_t size, bool tail_flags = false) {
    std::vector<uint32_t> flags((tokens.size() + 31) / 32, tail_flags ? 0xFFFFFFFFu : 0u);
    std::vector<uint8_t> refs;
    std::vector<uint8_t> lits;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const uint32_t bit = 0x80000000u >> (i % 32);
        const BlockToken& t = tokens[i];
        if (t.literal) {
            flags[i / 32] |= bit;
            lits.push_back(t.byte);
        } else {
            flags[i / 32] &= ~bit;
            const uint32_t entry = ((t.length - 3) << 12) | (t.distance - 1);
            refs.push_back(static_cast<uint8_t>(entry >> 8));
            refs.push_back(static_cast<uint8_t>(entry));
        }
    }
    const size_t refs_at = 0x10 + 4 * flags.size();
    const size_t lits_at = (refs_at + refs.size() + 3) & ~size_t{3};
    std::vector<uint8_t> block(lits_at + lits.size(), 0);
    put_u32(block, 0x00, 0x4D494F30); // not read by the expander
    put_u32(block, 0x04, size);
    put_u32(block, 0x08, static_cast<uint32_t>(refs_at));
    put_u32(block, 0x0C, static_cast<uint32_t>(lits_at));
    for (size_t i = 0; i < flags.size(); ++i) put_u32(block, 0x10 + 4 * i, flags[i]);
    std::copy(refs.begin(), refs.end(), block.begin() + static_cast<std::ptrdiff_t>(refs_at));
    std::copy(lits.begin(), lits.end(), block.begin() + static_cast<std::ptrdiff_t>(lits_at));
    return block;
}

/// Greedy tokens of `data`: the longest match (3 to 18 bytes, up to 4096 back, the nearest of
/// equal length among the last `candidates` places with the same first three bytes) where there
/// is one, else a literal. Matches may overlap the bytes they make.
inline std::vector<BlockToken> tokenize(const std::vector<uint8_t>& data, int candidates = 64) {
    constexpr size_t none = SIZE_MAX;
    std::vector<size_t> head(1u << 16, none);
    std::vector<size_t> previous(data.size(), none);
    auto key = [&](size_t at) {
        return ((data[at] << 8) ^ (data[at + 1] << 4) ^ data[at + 2]) & 0xFFFFu;
    };
    auto insert = [&](size_t at) {
        if (at + 2 < data.size()) {
            const uint32_t k = key(at);
            previous[at] = head[k];
            head[k] = at;
        }
    };
    std::vector<BlockToken> tokens;
    size_t at = 0;
    while (at < data.size()) {
        uint32_t best_length = 0;
        uint32_t best_distance = 0;
        if (at + 2 < data.size()) {
            size_t from = head[key(at)];
            for (int n = 0; n < candidates && from != none && at - from <= 4096 && best_length < 18; ++n) {
                uint32_t length = 0;
                while (length < 18 && at + length < data.size() && data[at + length] == data[from + length]) {
                    ++length;
                }
                if (length > best_length) {
                    best_length = length;
                    best_distance = static_cast<uint32_t>(at - from);
                }
                from = previous[from];
            }
        }
        const size_t step = best_length >= 3 ? best_length : 1;
        if (best_length >= 3) {
            tokens.push_back({false, 0, best_length, best_distance});
        } else {
            tokens.push_back({true, data[at]});
        }
        for (size_t i = 0; i < step; ++i) insert(at + i);
        at += step;
    }
    return tokens;
}

inline std::vector<uint8_t> compress_block(const std::vector<uint8_t>& data) {
    return pack_block(tokenize(data), static_cast<uint32_t>(data.size()));
}

} // namespace sub16
