// Audio memory pools and loaded-data caches.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_154.h"

using namespace gvda;
using namespace gvda::sound;

namespace {

// Marks an unused entry. Each cache pairs persistent entries, which fill a pool in order, with a
// temporary area whose two sides grow toward each other from opposite ends. func_803173FC places
// data and func_8031782C finds it again, and the status bytes decide which temporary side may be
// replaced.
constexpr int32_t empty = -1;

// Any cache other than the sequence cache shares the bank status table.
uint32_t status_table(uint32_t cache_record) { return cache_record == sequence_cache ? sequence_status : bank_status; }

// Forgets the data of `number` in the status table and stops its users.
void forget(uint8_t* rdram, velkor_context* ctx, uint32_t cache_record, int32_t number, bool stop_sequences) {
    if (number == empty) {
        return;
    }
    // Status 0 makes the entry's side count as free the next time a place is sought.
    sb(rdram, status_table(cache_record) + static_cast<uint32_t>(number), 0);
    if (cache_record != sequence_cache) {
        // Users of bank data are always stopped. Sequence players are stopped only on request,
        // which func_803173FC makes when new data overlaps the other side.
        call_fn(rdram, ctx, fn::func_80316EC4, static_cast<uint32_t>(number));
    } else if (stop_sequences) {
        call_fn(rdram, ctx, fn::func_80316FB4, static_cast<uint32_t>(number));
    }
}

uint8_t status_of(uint8_t* rdram, uint32_t table, int32_t number) {
    // An empty entry reads as status 0, and -1 is never used as a table index.
    return number == empty ? 0 : lbu(rdram, table + static_cast<uint32_t>(number));
}

} // namespace

// Stores the float bits a1 as the playback rate of note a0.
GVDA_FUNC(func_80316DA8) { note::rate_word::store(rdram, gpr(ctx, reg::a0), gpr(ctx, reg::a1)); }

// Resets the pool at a0 + 4 and clears the word at a0.
GVDA_FUNC(func_803170D4) {
    const uint32_t record = gpr(ctx, reg::a0);
    // The pool follows a leading word. Start and size are kept and no data is erased: only the
    // count and the fill position go back.
    const uint32_t p = record + 4;
    sw(rdram, record, 0);
    pool::count::store(rdram, p, 0);
    pool::current::store(rdram, p, pool::start::load(rdram, p));
}

// Empties the two-sided temporary area a0.
GVDA_FUNC(func_803170E8) {
    const uint32_t area = gpr(ctx, reg::a0);
    const uint32_t p = area + temporary::pool;
    const uint32_t e0 = area + temporary::entry(0), e1 = area + temporary::entry(1);
    // Side 0 will be used first when both sides have equal claims.
    temporary::side::store(rdram, area, 0);
    pool::count::store(rdram, p, 0);
    entry::number::store(rdram, e0, empty);
    entry::number::store(rdram, e1, empty);
    const uint32_t start = pool::start::load(rdram, p);
    entry::address::store(rdram, e0, start);
    pool::current::store(rdram, p, start);
    // The upper entry is placed at the very end of the pool, so data put on the lower side does
    // not appear to overlap it.
    entry::address::store(rdram, e1, start + pool::size::load(rdram, p));
}

// Resets pool a0.
GVDA_FUNC(func_80317118) {
    const uint32_t p = gpr(ctx, reg::a0);
    pool::current::store(rdram, p, pool::start::load(rdram, p));
    // The next placement starts at the beginning again and may write over earlier data.
    pool::count::store(rdram, p, 0);
}

// Places a1 x a2 bytes of data number [sp+0x10] in cache a0 by kind a3; v0 = the space or 0.
GVDA_FUNC(func_803173FC) {
    const uint32_t cache_record = gpr(ctx, reg::a0);
    const uint32_t count = gpr(ctx, reg::a1), size = gpr(ctx, reg::a2), kind = gpr(ctx, reg::a3);
    // The fifth argument is on the stack because o32 has only four integer argument registers.
    const int32_t number = static_cast<int32_t>(stack_arg(rdram, ctx, 0));
    // Nonzero kinds try the persistent pool, kind 0 goes straight to the temporary area.
    if (kind != 0) {
        const uint32_t n = cache::count::load(rdram, cache_record);
        uint32_t address = 0;
        // A 33rd entry would lie over the temporary area: it is refused like a request that does not fit.
        const bool slot_free = n < cache::entry_slots;
        // Entries are 12 bytes, so n = 2 lies 24 bytes in. With a full table this address is
        // computed but not written.
        const uint32_t e = cache_record + cache::entries + 12 * n;
        if (slot_free) {
            address = call_fn(rdram, ctx, fn::func_80317040, cache_record + cache::pool, count * size);
            // Written before the result is checked. On failure the count does not rise, so the
            // slot still counts as unused.
            entry::address::store(rdram, e, address);
        }
        if (address == 0 && kind == 1) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        if (address == 0 && kind == 2) {
            StackFrame frame(ctx, 0x20);
            sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(number));
            // Kind 2 falls back by calling this routine again as kind 0, and that call's v0
            // becomes the result here.
            call_fn(rdram, ctx, fn::func_803173FC, cache_record, count, size, 0);
            return;
        }
        if (!slot_free) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        entry::number::store(rdram, e, number);
        entry::size::store(rdram, e, size);
        cache::count::store(rdram, cache_record, n + 1);
        set_gpr(ctx, reg::v0, entry::address::load(rdram, e));
        return;
    }
    const uint32_t area = cache_record + cache::temporary;
    const uint32_t p = area + temporary::pool;
    const uint32_t e0 = area + temporary::entry(0), e1 = area + temporary::entry(1);
    const uint32_t table = status_table(cache_record);
    const uint8_t m = status_of(rdram, table, entry::number::load(rdram, e0));
    const uint8_t t = status_of(rdram, table, entry::number::load(rdram, e1));
    uint32_t side;
    // A free side wins first, then one with status 3. If both have status 3, the remembered side
    // decides.
    if (m == 0) {
        side = 0;
    } else if (t == 0) {
        side = 1;
    } else if (m == 3 && t == 3) {
        side = temporary::side::load(rdram, area);
    } else if (m == 3) {
        side = 0;
    } else if (t == 3) {
        // Two sides with status 1 leave nothing to replace, so the request fails with 0.
        side = 1;
    } else if (m == 1 && t == 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    } else {
        // A side with status 1 is spared: statuses 1 and 2 choose side 1, while 2 and 1 or 2 and 2
        // choose side 0.
        side = m == 1 ? 1 : 0;
    }
    temporary::side::store(rdram, area, side);
    // Only the remembered side can exceed 1, as the other branches assign 0 or 1.
    if (side > 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t chosen = side == 0 ? e0 : e1;
    // The old data loses its status before its entry is overwritten, while its number can still be
    // read.
    forget(rdram, ctx, cache_record, entry::number::load(rdram, chosen), false);
    const uint32_t start = pool::start::load(rdram, p), pool_size = pool::size::load(rdram, p);
    if (side == 0) {
        entry::address::store(rdram, e0, start);
        entry::number::store(rdram, e0, number);
        entry::size::store(rdram, e0, size);
        pool::current::store(rdram, p, start + size);
        // With a pool from 0x1000 of 0x800 bytes and upper data at 0x1600, a lower block of 0x700
        // ends at 0x1700. The upper entry is then dropped and its address goes back to 0x1800.
        if (entry::address::load(rdram, e1) < pool::current::load(rdram, p)) {
            forget(rdram, ctx, cache_record, entry::number::load(rdram, e1), true);
            entry::number::store(rdram, e1, empty);
            entry::address::store(rdram, e1, start + pool_size);
        }
    } else {
        // Upper data is packed against the end with 16 bytes spare: in that pool a block of 0x200
        // starts at 0x15F0.
        entry::address::store(rdram, e1, start + pool_size - size - 16);
        entry::number::store(rdram, e1, number);
        entry::size::store(rdram, e1, size);
        if (entry::address::load(rdram, e1) < pool::current::load(rdram, p)) {
            forget(rdram, ctx, cache_record, entry::number::load(rdram, e0), true);
            entry::number::store(rdram, e0, empty);
            // The lower side is empty again, so its fill position returns to the start. Merely
            // touching blocks do not count as overlap.
            pool::current::store(rdram, p, start);
        }
    }
    // The other side is remembered, so two sides of status 3 are replaced in turn.
    temporary::side::store(rdram, area, side ^ 1);
    set_gpr(ctx, reg::v0, entry::address::load(rdram, chosen));
}

// v0 = the address of data number a2 in cache a0 by kind a1, or 0.
GVDA_FUNC(func_8031782C) {
    const uint32_t cache_record = gpr(ctx, reg::a0), kind = gpr(ctx, reg::a1);
    const int32_t number = gpr_s(ctx, reg::a2);
    if (kind != 0) {
        const uint32_t count = cache::count::load(rdram, cache_record);
        // The walk stops after the fixed number of slots even if the stored count is larger.
        BoundedWalk walk(cache::entry_slots, "persistent cache entries");
        for (uint32_t i = 0; i < count && walk.next(); ++i) {
            const uint32_t e = cache_record + cache::entries + 12 * i;
            if (entry::number::load(rdram, e) == number) {
                set_gpr(ctx, reg::v0, entry::address::load(rdram, e));
                return;
            }
        }
        // Kind 2 goes on to the temporary area, matching the fallback used when placing. Other
        // nonzero kinds stop here.
        if (kind != 2) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
    }
    const uint32_t area = cache_record + cache::temporary;
    const uint32_t e0 = area + temporary::entry(0), e1 = area + temporary::entry(1);
    if (entry::number::load(rdram, e0) == number) {
        // A hit points the remembered side at the other entry, so the data just asked for is not
        // the next choice when both have status 3.
        temporary::side::store(rdram, area, 1);
        set_gpr(ctx, reg::v0, entry::address::load(rdram, e0));
    } else if (entry::number::load(rdram, e1) == number) {
        temporary::side::store(rdram, area, 0);
        set_gpr(ctx, reg::v0, entry::address::load(rdram, e1));
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Does nothing.
GVDA_FUNC(func_8031E568) {}
