// Compressed-block expander.
#include "gvda/game.h"

using namespace gvda;

// a0 = compressed block, a1 = destination; expands (+0x04) bytes into the destination.
// A block that would write outside [a1, a1 + size) ends the program naming the fault.
GVDA_FUNC(func_8027F4E0) {
    const uint32_t block = gpr(ctx, reg::a0);
    const uint32_t start = gpr(ctx, reg::a1);
    const uint32_t size = lw(rdram, block + 0x04);
    // The block holds three streams read by separate cursors: halfword back-references at +0x08,
    // literal bytes at +0x0C, both offsets counted from the block's own address, and flag words
    // from +0x10.
    uint32_t refs = block + lw(rdram, block + 0x08);
    uint32_t lits = block + lw(rdram, block + 0x0C);
    uint32_t flag_at = block + 0x10;
    if (!velkor::in_rdram(start, size)) {
        bad_game_data("compressed block 0x%08X: its %u expanded bytes at 0x%08X lie outside RDRAM", block, size,
                      start);
    }
    const uint32_t end = start + size;
    uint32_t out = start;
    uint32_t flags = 0;
    uint32_t bits_left = 0;
    // Equality is enough to stop, because a literal adds one byte and the length check keeps a
    // back-reference from passing `end`. A size of 0 reads no flags.
    while (out != end) {
        if (bits_left == 0) {
            flags = lw(rdram, flag_at);
            flag_at += 4;
            bits_left = 32;
        }
        if ((flags & 0x80000000u) != 0) {
            sb(rdram, out, lbu(rdram, lits));
            ++out;
            ++lits;
        } else {
            const uint16_t ref = lhu(rdram, refs);
            refs += 2;
            // A halfword of 0x2005 gives length 2 + 3 = 5 and distance 5 + 1 = 6, so lengths run
            // from 3 to 18 and distances from 1 to 4096.
            const uint32_t length = (ref >> 12) + 3u;
            const uint32_t distance = (ref & 0x0FFFu) + 1u;
            if (distance > out - start) {
                bad_game_data("compressed block 0x%08X: a back-reference at output byte %u reaches %u bytes back, "
                              "before the destination 0x%08X",
                              block, out - start, distance, start);
            }
            if (length > end - out) {
                bad_game_data("compressed block 0x%08X: a back-reference of %u bytes at output byte %u runs past "
                              "the expanded size of %u bytes",
                              block, length, out - start, size);
            }
            // The copy must go one byte at a time, upward: when the distance is shorter than the
            // length it reads bytes it has just written. Distance 1 repeats the last byte.
            for (uint32_t from = out - distance, i = 0; i < length; ++i) {
                sb(rdram, out, lbu(rdram, from + i));
                ++out;
            }
        }
        flags <<= 1;
        --bits_left;
    }
}
