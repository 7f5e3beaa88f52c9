// Region allocator: free and in-use lists of address ranges, best-fit allocation, release and report.
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

// Region record (20 bytes).
namespace region {
using start = Field<uint32_t, 0x00>;
using size = Field<uint32_t, 0x04>;
using list_kind = Field<uint8_t, 0x08>;
using tag = Field<uint8_t, 0x09>;
using next = Field<uint32_t, 0x0C>;
using previous = Field<uint32_t, 0x10>;
} // namespace region

constexpr uint32_t record_size = 20;
constexpr uint8_t kind_free = 1;
constexpr uint8_t kind_in_use = 2;

constexpr uint32_t free_head = global::global;
constexpr uint32_t in_use_head = global::data_801b9ca4;
constexpr uint32_t spare_head = global::spare_list;

// Messages in the segment's data.
constexpr uint32_t msg_out_of_records = 0x801B5500;
constexpr uint32_t msg_bad_list_kind = 0x801B5524;
constexpr uint32_t msg_not_in_use = 0x801B553C;
constexpr uint32_t msg_record_line = 0x801B555C;
constexpr uint32_t msg_summary = 0x801B5574;

// A list holds no more records than the segment's pool (0xE1000 bytes) has room for.
constexpr uint32_t list_bound = 0xE1000 / record_size;

void fatal(uint8_t* rdram, velkor_context* ctx, uint32_t format) {
    set_gpr(ctx, reg::a0, format);
    GVDA_CALL(func_8018D298);
}

// Kilobytes of an unsigned byte count: single precision (2^32 added for a set top bit),
// widened to double and divided by 1024.
double kilobytes(uint32_t bytes) {
    float value = static_cast<float>(static_cast<int32_t>(bytes));
    if (static_cast<int32_t>(bytes) < 0) {
        value = value + 4294967296.0f;
    }
    return static_cast<double>(value) / 1024.0;
}

// Prints `format` with a double in a2:a3 and the words at sp+16 on.
void print_with_double(uint8_t* rdram, velkor_context* ctx, uint32_t format, double value,
                       std::initializer_list<uint32_t> words) {
    StackFrame frame(ctx, 24);
    set_gpr(ctx, reg::a0, format);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(bits >> 32));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(bits));
    uint32_t index = 0;
    for (const uint32_t word : words) {
        sw(rdram, frame.outgoing_arg(index++), word);
    }
    GVDA_CALL(func_8019B53C);
}

uint32_t count_list(uint8_t* rdram, velkor_context* ctx, uint32_t head, uint32_t mask) {
    set_gpr(ctx, reg::a0, lw(rdram, head));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, mask);
    GVDA_CALL(func_80177F34);
    return gpr(ctx, reg::v0);
}

void print(uint8_t* rdram, velkor_context* ctx, uint32_t format) {
    set_gpr(ctx, reg::a0, format);
    GVDA_CALL(func_8019B53C);
}

} // namespace

// Takes a spare or new record and pushes it on list a0 (1 free, 2 in use) with tag a1.
GVDA_FUNC(func_801779DC) {
    const uint32_t kind = gpr(ctx, reg::a0);
    const uint8_t tag = static_cast<uint8_t>(gpr(ctx, reg::a1));
    if (lw(rdram, spare_head) == 0) {
        set_gpr(ctx, reg::a0, record_size);
        GVDA_CALL(func_8019BB90);
        const uint32_t fresh = gpr(ctx, reg::v0);
        sw(rdram, spare_head, fresh);
        if (fresh == 0) {
            fatal(rdram, ctx, msg_out_of_records);
        }
        region::next::store(rdram, fresh, 0);
        region::previous::store(rdram, fresh, 0);
    }
    const uint32_t record = lw(rdram, spare_head);
    const uint32_t next_spare = region::next::load(rdram, record);
    if (next_spare != 0) {
        sw(rdram, spare_head, next_spare);
        region::previous::store(rdram, next_spare, 0);
    } else {
        sw(rdram, spare_head, 0);
    }
    uint32_t head = in_use_head;
    if (kind == kind_free) {
        head = free_head;
    } else if (kind != kind_in_use) {
        fatal(rdram, ctx, msg_bad_list_kind);
    }
    const uint32_t old_head = lw(rdram, head);
    region::next::store(rdram, record, old_head);
    if (old_head != 0) {
        region::previous::store(rdram, old_head, record);
    }
    sw(rdram, head, record);
    region::previous::store(rdram, record, 0);
    region::list_kind::store(rdram, record, static_cast<uint8_t>(kind));
    region::tag::store(rdram, record, tag);
    set_gpr(ctx, reg::v0, record);
}

// Moves record a0 to the head of the free list as a new record with its start, size and tag.
GVDA_FUNC(func_80177924) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t start = region::start::load(rdram, record);
    const uint32_t size = region::size::load(rdram, record);
    const uint8_t tag = region::tag::load(rdram, record);
    GVDA_CALL(func_80177820);
    set_gpr(ctx, reg::a0, kind_free);
    set_gpr(ctx, reg::a1, tag);
    GVDA_CALL(func_801779DC);
    const uint32_t fresh = gpr(ctx, reg::v0);
    region::start::store(rdram, fresh, start);
    region::size::store(rdram, fresh, size);
    region::tag::store(rdram, fresh, tag);
    set_gpr(ctx, reg::v0, fresh);
}

// Releases the in-use region that starts at a0; v0 = its size.
GVDA_FUNC(func_80177BB8) {
    const uint32_t start = gpr(ctx, reg::a0);
    uint32_t record = lw(rdram, in_use_head);
    BoundedWalk walk(list_bound, "in-use region list");
    while (record != 0 && walk.next() && region::start::load(rdram, record) != start) {
        record = region::next::load(rdram, record);
    }
    if (record == 0 || walk.ended_at_bound()) {
        fatal(rdram, ctx, msg_not_in_use);
    }
    const uint32_t size = region::size::load(rdram, record);
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_80177924);
    set_gpr(ctx, reg::v0, size);
}

// Allocates a0 bytes from the smallest free region whose tag meets mask a1; v0 = start or 0.
GVDA_FUNC(func_80177C58) {
    const uint32_t request = gpr(ctx, reg::a0);
    const uint8_t mask = static_cast<uint8_t>(gpr(ctx, reg::a1));
    set_gpr(ctx, reg::a0, kind_in_use);
    set_gpr(ctx, reg::a1, mask);
    GVDA_CALL(func_801779DC);
    const uint32_t result = gpr(ctx, reg::v0);

    uint32_t candidate = 0;
    uint32_t record = lw(rdram, free_head);
    BoundedWalk walk(list_bound, "free region list");
    while (record != 0 && walk.next()) {
        if ((region::tag::load(rdram, record) & mask) != 0) {
            const uint32_t size = region::size::load(rdram, record);
            if (size == request) {
                candidate = record;
                break;
            }
            if (size > request && (candidate == 0 || size < region::size::load(rdram, candidate))) {
                candidate = record;
            }
        }
        record = region::next::load(rdram, record);
    }

    if (candidate == 0) {
        // The result record holds no region: back to the spare list.
        set_gpr(ctx, reg::a0, result);
        GVDA_CALL(func_80177820);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t candidate_start = region::start::load(rdram, candidate);
    const uint32_t candidate_size = region::size::load(rdram, candidate);
    region::start::store(rdram, result, candidate_start);
    region::size::store(rdram, result, request);
    if (candidate_size > request) {
        region::size::store(rdram, candidate, candidate_size - request);
        region::start::store(rdram, candidate, candidate_start + request);
    } else {
        set_gpr(ctx, reg::a0, candidate);
        GVDA_CALL(func_80177820);
    }
    set_gpr(ctx, reg::v0, region::start::load(rdram, result));
}

// Adds a free region of a0 bytes at a1 with tag a2, both aligned to 8; v0 = its record.
GVDA_FUNC(func_80177E7C) {
    const uint32_t size = (gpr(ctx, reg::a0) - 8) & ~7u;
    const uint32_t start = (gpr(ctx, reg::a1) + 8) & ~7u;
    set_gpr(ctx, reg::a0, kind_free);
    set_gpr(ctx, reg::a1, gpr(ctx, reg::a2) & 0xFF);
    GVDA_CALL(func_801779DC);
    const uint32_t record = gpr(ctx, reg::v0);
    region::start::store(rdram, record, start);
    region::size::store(rdram, record, size);
}

// Empties the free, in-use and spare lists.
GVDA_FUNC(func_80177F0C) {
    sd(rdram, free_head, 0);
    sw(rdram, spare_head, 0);
}

// Counts and sums the records from a0 whose tag meets mask a2, printing each when a1 is set;
// prints the summary; v0 = the count.
GVDA_FUNC(func_80177F34) {
    uint32_t record = gpr(ctx, reg::a0);
    const uint32_t print_each = gpr(ctx, reg::a1);
    const uint8_t mask = static_cast<uint8_t>(gpr(ctx, reg::a2));
    uint32_t count = 0;
    uint32_t sum = 0;
    BoundedWalk walk(list_bound, "region list");
    while (record != 0 && walk.next()) {
        if ((region::tag::load(rdram, record) & mask) != 0) {
            const uint32_t size = region::size::load(rdram, record);
            count += 1;
            if (print_each != 0) {
                print_with_double(rdram, ctx, msg_record_line, kilobytes(size), {size});
            }
            sum += size;
        }
        record = region::next::load(rdram, record);
    }
    print_with_double(rdram, ctx, msg_summary, kilobytes(sum), {sum, count});
    set_gpr(ctx, reg::v0, count);
}

// Prints the usage report of the three lists.
GVDA_FUNC(func_801780B0) {
    print(rdram, ctx, 0x801B559C);
    count_list(rdram, ctx, in_use_head, 0xF0);
    print(rdram, ctx, 0x801B55B0);
    print(rdram, ctx, 0x801B55B4);
    count_list(rdram, ctx, free_head, 0xF0);
    print(rdram, ctx, 0x801B55C8);
    print(rdram, ctx, 0x801B55CC);
    count_list(rdram, ctx, in_use_head, 0x0F);
    print(rdram, ctx, 0x801B55E0);
    print(rdram, ctx, 0x801B55E4);
    count_list(rdram, ctx, free_head, 0x0F);
    print(rdram, ctx, 0x801B55F8);
    print(rdram, ctx, 0x801B55FC);
    count_list(rdram, ctx, spare_head, 0xFF);
}
