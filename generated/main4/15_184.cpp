// Sound ROM transfers and the sample buffer cache.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t blocking_request = 0x80226320;
constexpr uint32_t blocking_queue = 0x80226300;
constexpr uint32_t cache_requests = 0x80225E00; // 20 bytes each
constexpr uint32_t cache_queue = 0x80225CE8;
constexpr uint32_t aged_word = 0x80226940;
constexpr uint32_t guard_held = 0x19710515;
constexpr uint32_t guard_open = 0x76557364;
constexpr uint32_t chunk = 4096;

// Cache entry (16 bytes).
constexpr uint32_t entry_size = 16;
constexpr uint32_t buffer = 0x0;   // u32
constexpr uint32_t rom = 0x4;      // u32
constexpr uint32_t filled = 0x8;   // u16
constexpr uint32_t length = 0xA;   // u16
constexpr uint32_t position = 0xD; // u8: its place in the free ring
constexpr uint32_t age = 0xE;      // u8: 0 = on the free ring

struct Ring {
    uint32_t slots;       // 256 u8 entry numbers
    uint32_t read, write; // u8 counters
};
constexpr Ring first_ring{0x80226948, 0x80226B48, 0x80226B4A};
constexpr Ring second_ring{0x80226A48, 0x80226B49, 0x80226B4B};

uint32_t entry(uint32_t i) { return global::sample_buffer_table + entry_size * i; }
uint32_t first_count(uint8_t* rdram) { return lw(rdram, global::number_sample_buffer_entries); }
uint32_t all_count(uint8_t* rdram) { return lw(rdram, global::sample_buffer_entries); }

bool ring_empty(uint8_t* rdram, const Ring& r) { return lbu(rdram, r.read) == lbu(rdram, r.write); }

// Moves the entry at the ring's read counter into the place of `e` and advances the counter.
void take_off_ring(uint8_t* rdram, const Ring& r, uint32_t e) {
    const uint8_t read = lbu(rdram, r.read);
    const uint8_t place = lbu(rdram, e + position);
    if (read != place) {
        const uint8_t moved = lbu(rdram, r.slots + read);
        sb(rdram, r.slots + place, moved);
        sb(rdram, entry(moved) + position, place);
    }
    sb(rdram, r.read, static_cast<uint8_t>(read + 1));
}

// The entry's data covers [a0, a0 + a1): the offset into its buffer, or -1.
int32_t offset_in(uint8_t* rdram, uint32_t e, uint32_t wanted, uint32_t count) {
    const int32_t offset = static_cast<int32_t>(wanted - lw(rdram, e + rom));
    if (offset >= 0 && static_cast<int32_t>(lhu(rdram, e + length)) - static_cast<int32_t>(count) >= offset) {
        return offset;
    }
    return -1;
}

void age_group(uint8_t* rdram, uint32_t from, uint32_t (*end)(uint8_t*), const Ring& r) {
    for (uint32_t i = from; i < end(rdram); ++i) {
        const uint32_t e = entry(i);
        const uint8_t left = lbu(rdram, e + age);
        if (left == 1) {
            sb(rdram, e + age, 0);
            const uint8_t w = lbu(rdram, r.write);
            sb(rdram, r.slots + w, static_cast<uint8_t>(i));
            sb(rdram, e + position, w);
            sb(rdram, r.write, static_cast<uint8_t>(w + 1));
        } else if (left > 1) {
            sb(rdram, e + age, static_cast<uint8_t>(left - 1));
        }
    }
}

void start_read(uint8_t* rdram, velkor_context* ctx, uint32_t request, uint32_t priority, uint32_t from, uint32_t to,
                uint32_t count, uint32_t queue) {
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, request);
    set_gpr(ctx, reg::a1, priority);
    set_gpr(ctx, reg::a2, 0); // read from the ROM
    set_gpr(ctx, reg::a3, from);
    sw(rdram, frame.outgoing_arg(0), to);
    sw(rdram, frame.outgoing_arg(1), count);
    sw(rdram, frame.outgoing_arg(2), queue);
    GVDA_CALL(osPiStartDma_velkor);
}

void invalidate(uint8_t* rdram, velkor_context* ctx, uint32_t at, uint32_t count) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, count);
    GVDA_CALL(osInvalDCache_velkor);
}

} // namespace

// a0 = ROM address, a1 = RDRAM address, a2 = bytes: a blocking ROM transfer.
GVDA_FUNC(func_80318040) {
    const uint32_t from = gpr(ctx, reg::a0), to = gpr(ctx, reg::a1), count = gpr(ctx, reg::a2);
    invalidate(rdram, ctx, to, count);
    start_read(rdram, ctx, blocking_request, 1, from, to, count, blocking_queue);
    set_gpr(ctx, reg::a0, blocking_queue);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 1); // block
    GVDA_CALL(osRecvMesg_velkor);
}

// a0, a1, a2 = addresses of the ROM address, RDRAM address and remaining count, a3 = queue,
// stack = request record: starts the next chunk of at most 4096 bytes, not waited for.
GVDA_FUNC(func_80318130) {
    const uint32_t from_at = gpr(ctx, reg::a0), to_at = gpr(ctx, reg::a1), left_at = gpr(ctx, reg::a2);
    const uint32_t queue = gpr(ctx, reg::a3);
    const uint32_t request = stack_arg(rdram, ctx, 0);
    const uint32_t left = lw(rdram, left_at);
    const uint32_t n = left < chunk ? left : chunk;
    sw(rdram, left_at, left - n);
    invalidate(rdram, ctx, lw(rdram, to_at), n);
    start_read(rdram, ctx, request, 0, lw(rdram, from_at), lw(rdram, to_at), n, queue);
    sw(rdram, from_at, lw(rdram, from_at) + n);
    sw(rdram, to_at, lw(rdram, to_at) + n);
}

// Once per audio frame: entries whose countdown runs out join their group's free ring.
GVDA_FUNC(func_803181EC) {
    age_group(rdram, 0, first_count, first_ring);
    age_group(rdram, first_count(rdram), all_count, second_ring);
    sw(rdram, aged_word, 0);
}

// a0 = ROM address, a1 = bytes, a2 = 0 to try the hint, a3 = address of the hint byte:
// v0 = an RDRAM address that holds (or will hold) the data, from a cache entry.
GVDA_FUNC(func_80318300) {
    const uint32_t wanted = gpr(ctx, reg::a0), count = gpr(ctx, reg::a1);
    const uint32_t try_hint = gpr(ctx, reg::a2), hint = gpr(ctx, reg::a3);
    const uint32_t first = first_count(rdram);
    bool search = true;
    if (try_hint == 0) {
        const uint32_t m = lbu(rdram, hint);
        if (m < first) {
            search = false;
            const uint32_t e = entry(m);
            const int32_t offset = offset_in(rdram, e, wanted, count);
            if (offset >= 0) {
                if (lbu(rdram, e + age) == 0) {
                    take_off_ring(rdram, first_ring, e);
                }
                sb(rdram, e + age, 2);
                set_gpr(ctx, reg::v0, lw(rdram, e + buffer) + static_cast<uint32_t>(offset));
                return;
            }
        }
    }
    if (search) {
        for (uint32_t i = first; i < all_count(rdram); ++i) {
            const uint32_t e = entry(i);
            const int32_t offset = offset_in(rdram, e, wanted, count);
            if (offset < 0) {
                continue;
            }
            if (lbu(rdram, e + age) == 0 && !ring_empty(rdram, second_ring)) {
                take_off_ring(rdram, second_ring, e);
            }
            sb(rdram, e + age, 60);
            sb(rdram, hint, static_cast<uint8_t>(i));
            set_gpr(ctx, reg::v0, lw(rdram, e + buffer) + static_cast<uint32_t>(offset));
            return;
        }
    }
    const Ring& ring = try_hint != 0 && !ring_empty(rdram, second_ring) ? second_ring : first_ring;
    const uint8_t read = lbu(rdram, ring.read);
    const uint8_t taken = lbu(rdram, ring.slots + read);
    sb(rdram, ring.read, static_cast<uint8_t>(read + 1));
    const uint32_t e = entry(taken);
    sb(rdram, e + age, 2);
    sw(rdram, e + rom, wanted & ~0xFu);
    sh(rdram, e + filled, lhu(rdram, e + length));
    invalidate(rdram, ctx, lw(rdram, e + buffer), lhu(rdram, e + length));
    const uint32_t k = lw(rdram, global::cache_transfers);
    sw(rdram, global::cache_transfers, k + 1);
    start_read(rdram, ctx, cache_requests + 20 * k, 0, wanted & ~0xFu, lw(rdram, e + buffer), lhu(rdram, e + length),
               cache_queue);
    sb(rdram, hint, taken);
    set_gpr(ctx, reg::v0, lw(rdram, e + buffer) + (wanted & 0xF));
}

// a0, a1, a2 as for the loader: runs it with the guard word held while a2 = 0.
GVDA_FUNC(func_80319328) {
    const uint32_t a0 = gpr(ctx, reg::a0), a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2);
    if (a2 == 0) {
        sw(rdram, global::load_lock_word, guard_held);
    }
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    GVDA_CALL(func_80319388);
    if (a2 == 0) {
        sw(rdram, global::load_lock_word, guard_open);
    }
}
