// Loading instrument banks and sequences.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_154.h"

using namespace gvda;
using namespace gvda::sound;

namespace {

// Brings banks and sequences from ROM into the two caches and hooks them up to a player. The ROM
// tables give address and length, the sequence's bank list says which banks it needs, and a status
// byte of 2 or more together with a cache hit counts as loaded. Starting a player secures banks
// first, then the sequence data, and sets the player's running fields last, so a failed load
// returns before them. Sequence numbers are checked against the table's count before they index
// anything.
constexpr uint32_t sequence_count = 0x80226B5C; // u16
constexpr uint32_t bank_table = g::bank_table;
constexpr uint32_t sample_table = g::address_sample_table;
constexpr uint32_t sequence_bank_map = g::address_256_byte_sequence;
constexpr uint32_t bank_records = g::bank_records;

// Skips the 4-byte head; entry 3 is 28 bytes into the table. An entry holds a ROM address, then a
// length.
uint32_t table_entry(uint8_t* rdram, uint32_t table_pointer, uint32_t n) { return lw(rdram, table_pointer) + 4 + 8 * n; }

// Zero means that the cache does not hold the number; callers test for that.
uint32_t find(uint8_t* rdram, velkor_context* ctx, uint32_t cache_record, uint32_t number) {
    return call_fn(rdram, ctx, fn::func_8031782C, cache_record, 2, number);
}

bool known_sequence(uint8_t* rdram, uint32_t sequence) { return sequence < lhu(rdram, sequence_count); }

} // namespace

// Loads bank a0 into the bank cache by kind a1; v0 = its address or 0.
GVDA_FUNC(func_80318B30) {
    const uint32_t bank = gpr(ctx, reg::a0), kind = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x40);
    const uint32_t head = frame.slot(0x20);
    const uint32_t e = table_entry(rdram, bank_table, bank);
    const uint32_t rom = lw(rdram, e), length = lw(rdram, e + 4);
    // The first 16 bytes of the bank are not cached, so they are left out, and the result is a
    // multiple of 16: length 100 gives 130, cut to 128, less 16 is 112.
    const uint32_t size = ((length + 30) & ~15u) - 16;
    // The bank number is the fifth argument. The first four travel in registers, so this one must
    // be on the stack before the call.
    sw(rdram, frame.outgoing_arg(0), bank);
    const uint32_t address = call_fn(rdram, ctx, fn::func_803173FC, bank_cache, 1, size, kind);
    if (address == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The head goes to the stack for its two words, and the cached copy begins with the bytes
    // after it.
    call_fn(rdram, ctx, fn::func_80318040, rom, head, 16);
    call_fn(rdram, ctx, fn::func_80318040, rom + 16, address, size);
    const uint32_t w0 = lw(rdram, head), w1 = lw(rdram, head + 4);
    call_fn(rdram, ctx, fn::func_803188F4, address, lw(rdram, table_entry(rdram, sample_table, bank)), w0, w1);
    const uint32_t record = lw(rdram, bank_records) + 12 * bank;
    sb(rdram, record + 1, static_cast<uint8_t>(w0));
    sb(rdram, record + 2, static_cast<uint8_t>(w1));
    sw(rdram, record + 4, address + 4);
    // Read after the call above has worked on the cached data, so the record takes the word as
    // that call left it.
    sw(rdram, record + 8, lw(rdram, address));
    // Set last, when data and record are complete; 2 is the lowest value that the checks in this
    // group accept as loaded.
    sb(rdram, bank_status + bank, 2);
    set_gpr(ctx, reg::v0, address);
}

// Counts the banks of sequence a0 that are loaded (*a1) and missing (*a2); v0 = the last missing one.
GVDA_FUNC(func_80318FAC) {
    const uint32_t sequence = gpr(ctx, reg::a0), loaded = gpr(ctx, reg::a1), missing = gpr(ctx, reg::a2);
    sw(rdram, loaded, 0);
    sw(rdram, missing, 0);
    const uint32_t map = lw(rdram, sequence_bank_map);
    // The map starts with one halfword per sequence, an offset from the map's own start to a count
    // byte and its bank numbers. Bytes 2, 5, 7 mean banks 5 and 7.
    const uint32_t list = map + lhu(rdram, map + 2 * sequence);
    const uint32_t count = lbu(rdram, list);
    // Stays zero when nothing is missing, which looks the same as bank 0, so a caller has to look
    // at the missing count first.
    uint32_t last = 0;
    for (uint32_t i = 1; i <= count; ++i) {
        const uint32_t bank = lbu(rdram, list + i);
        // The status byte alone is not enough: a bank also has to be found in the cache to count
        // as loaded.
        if (lbu(rdram, bank_status + bank) >= 2 && find(rdram, ctx, bank_cache, bank) != 0) {
            sw(rdram, loaded, lw(rdram, loaded) + 1);
        } else {
            sw(rdram, missing, lw(rdram, missing) + 1);
            last = bank;
        }
    }
    set_gpr(ctx, reg::v0, last);
}

// Preloads sequence a0 (flag bit 0) and its banks (bit 1) under the preload lock.
GVDA_FUNC(func_80319220) {
    const uint32_t sequence = gpr(ctx, reg::a0), flags = gpr(ctx, reg::a1);
    if (!known_sequence(rdram, sequence)) {
        return;
    }
    StackFrame frame(ctx, 0x28);
    sw(rdram, load_lock, lock_preload);
    if ((flags & 0x2) != 0) {
        // The routine wants a place for a bank number. No player is involved in a preload, so it
        // gets a spare stack byte.
        call_fn(rdram, ctx, fn::func_803190F4, sequence, frame.slot(0x1F));
    }
    if ((flags & 0x1) != 0) {
        uint32_t address = 0;
        // The address stays zero unless both status and cache agree, and zero is what triggers the
        // load.
        if (lbu(rdram, sequence_status + sequence) >= 2) {
            address = find(rdram, ctx, sequence_cache, sequence);
        }
        if (address == 0) {
            call_fn(rdram, ctx, fn::func_80318DC4, sequence, 2);
        }
    }
    sw(rdram, load_lock, lock_open);
}

// Loads sequence a1 and its banks into player a0 (asynchronously when a2 is non-zero) and starts it.
GVDA_FUNC(func_80319388) {
    const uint32_t index = gpr(ctx, reg::a0), sequence = gpr(ctx, reg::a1), async = gpr(ctx, reg::a2);
    if (!known_sequence(rdram, sequence)) {
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t p = g::seq_players + player::size * index;
    call_fn(rdram, ctx, fn::func_8031BE44, p);
    bool load_banks = async == 0;
    if (async != 0) {
        const uint32_t loaded = frame.slot(0x24), missing = frame.slot(0x20);
        const uint32_t bank = call_fn(rdram, ctx, fn::func_80318FAC, sequence, loaded, missing);
        // Only a single missing bank takes the background route. With none or several missing, the
        // banks go through the same call as in the synchronous case.
        if (lw(rdram, missing) == 1) {
            if (call_fn(rdram, ctx, fn::func_80318C8C, bank, 2, p) == 0) {
                return;
            }
            // This route bypasses 803190F4, which is given the address of the player's bank byte,
            // so the byte is written here.
            player::bank::store(rdram, p, static_cast<uint8_t>(bank));
        } else {
            load_banks = true;
        }
    }
    if (load_banks && call_fn(rdram, ctx, fn::func_803190F4, sequence, player::bank::at(p)) == 0) {
        return;
    }
    player::sequence::store(rdram, p, static_cast<uint8_t>(sequence));
    uint32_t data = find(rdram, ctx, sequence_cache, sequence);
    if (data == 0) {
        // With flag 0x10 set, a sequence that is not cached is not loaded here and the start ends;
        // a cached one still goes ahead.
        if ((player::flags::load(rdram, p) & 0x10) != 0) {
            return;
        }
        data = async != 0 ? call_fn(rdram, ctx, fn::func_80318E70, sequence, 2, p)
                          : call_fn(rdram, ctx, fn::func_80318DC4, sequence, 2);
        if (data == 0) {
            return;
        }
    }
    call_fn(rdram, ctx, fn::func_8031E2E8, index);
    player::byte_84::store(rdram, p, 0);
    player::halfword_12::store(rdram, p, 0);
    player::flags::store(rdram, p, player::flags::load(rdram, p) | 0x80);
    // Script offsets are relative to this address, and the sequence number stored earlier gives
    // the interpreter the length that bounds them.
    player::data::store(rdram, p, data);
    player::data_copy::store(rdram, p, data);
}
