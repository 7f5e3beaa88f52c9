// Sequence player requests.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t player_size = 320;
constexpr uint32_t player_count = 3;
constexpr uint32_t bank_row = 0x460;
constexpr uint32_t entry_size = 28;
constexpr uint32_t entries_per_bank = 40;
constexpr uint32_t mode_limit_flag = 0x8033323C;

uint32_t seq_player(uint32_t n) { return g::seq_players + player_size * n; }
bool active(uint8_t* rdram, uint32_t n) { return (lw(rdram, seq_player(n)) & 0x80000000u) != 0; }

} // namespace

// Marks the engine busy.
GVDA_FUNC(func_8031FD84) {
    sw(rdram, g::data_80332e54, 1);
    GVDA_CALL(func_8031FD7C);
}

// Fades player a0 to the percentage a2 of its volume over a1 frames (player 0 by the
// volume cap instead). A player index past the three players does nothing.
GVDA_FUNC(func_80320E3C) {
    const uint32_t n = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t frames = gpr(ctx, reg::a1) & 0xFFFF;
    const uint32_t percent = gpr(ctx, reg::a2) & 0xFF;
    if (n == 0) {
        sb(rdram, g::volume_cap_40, 1);
        call(rdram, ctx, GVDA_SLOT(func_80320F68), {frames});
    } else if (n < player_count && active(rdram, n)) {
        call(rdram, ctx, GVDA_SLOT(func_8031E60C), {n, frames, percent});
    }
}

// Fades player a0 back to its volume over a1 frames.
GVDA_FUNC(func_80320EC4) {
    const uint32_t n = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t frames = gpr(ctx, reg::a1) & 0xFFFF;
    sb(rdram, g::volume_cap_40, 0);
    if (n == 0) {
        if (lbu(rdram, seq_player(0) + 2) != 1) {
            call(rdram, ctx, GVDA_SLOT(func_80320F68), {frames});
        }
    } else if (n < player_count && active(rdram, n)) {
        call(rdram, ctx, GVDA_SLOT(func_8031E6A4), {n, frames});
    }
}

// Stops the first queued sound entry of sound a0 from the source a1.
GVDA_FUNC(func_80321474) {
    const uint32_t sound = gpr(ctx, reg::a0), source = gpr(ctx, reg::a1);
    const uint32_t bank = (sound >> 28) & 0xF;
    const uint32_t row = g::sound_entries + bank * bank_row;
    uint32_t i = lbu(rdram, row + 27);
    BoundedWalk walk(entries_per_bank, "sound entry chain");
    while (i != 255 && walk.next()) {
        const uint32_t entry = row + entry_size * i;
        if ((lw(rdram, entry + 0x14) >> 16) == ((sound >> 16) & 0xFFFF) && lw(rdram, entry) == source) {
            call(rdram, ctx, GVDA_SLOT(func_8031EF6C), {bank, i});
            sw(rdram, entry + 0x14, 0);
            return;
        }
        i = lbu(rdram, entry + 0x1B);
    }
}

// Starts sequence 21 on player 1 and caps player 0 (a0 0 also clears the other request).
GVDA_FUNC(func_80322168) {
    if ((gpr(ctx, reg::a0) & 0xFF) == 0) {
        sb(rdram, g::volume_limit_request_1, 0);
    }
    call(rdram, ctx, GVDA_SLOT(func_80320544), {1, 21, 0});
    sb(rdram, g::volume_limit_request_2, 148);
    call(rdram, ctx, GVDA_SLOT(func_80320F68), {50});
}

// Sets the sound-engine mode a0 (0-7) up and starts the base sequences.
GVDA_FUNC(func_80322230) {
    uint32_t m = gpr(ctx, reg::a0) & 0xFF;
    if (m >= 8) {
        m = 0;
        sb(rdram, mode_limit_flag, 0);
    }
    sw(rdram, g::data_80332e54, 0);
    GVDA_CALL(func_803217A8);
    GVDA_CALL(func_8032112C);
    call(rdram, ctx, GVDA_SLOT(func_80317948), {g::configuration_record + 28 * m});
    GVDA_CALL(func_80322F40_velkor);
    if (m != 7) {
        call(rdram, ctx, GVDA_SLOT(func_80319220), {27, 3});
        call(rdram, ctx, GVDA_SLOT(func_80319220), {29, 3});
        call(rdram, ctx, GVDA_SLOT(func_80319220), {21, 3});
    }
    call(rdram, ctx, GVDA_SLOT(func_80320544), {2, 0, 0});
    const uint8_t b = static_cast<uint8_t>((lbu(rdram, g::keeping_lower_four_bits) & 0xF0) + m);
    sb(rdram, g::keeping_lower_four_bits, b);
    sb(rdram, g::data_80226b7f, static_cast<uint8_t>(b >> 4));
    sb(rdram, g::data_8033321c, 0);
}

// Stores a0 in the caller's home slot.
GVDA_FUNC(func_8032235C) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// Copies a2 bytes from a1 to a0; v0 the address past them.
GVDA_FUNC(func_8032255C) {
    const uint32_t to = gpr(ctx, reg::a0), count = gpr(ctx, reg::a2);
    GVDA_CALL(func_803273F0);
    result(ctx, to + count);
}
