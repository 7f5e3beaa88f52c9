// Debug formatter, halt and heap front end.
#include "gvda/game.h"
#include "gvda/records.h"

#include "ostrakern/threads.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t record_table = global::frame_index;

// Formatter frame: outgoing stack word, conversion buffer, value slot, then the text
// buffer with room after it for the longest single conversion.
constexpr uint32_t formatter_frame = 352;
constexpr uint32_t conversion_at = 20;
constexpr uint32_t value_slot_at = 32;
constexpr uint32_t text_at = 40;
constexpr uint32_t text_limit = 255;

constexpr uint32_t msg_text_too_long = 0x801B8EC8;
constexpr uint32_t msg_halt = 0x801B8ED8;

void call_format(uint8_t* rdram, velkor_context* ctx, uint32_t format, std::initializer_list<uint32_t> values) {
    StackFrame frame(ctx, 40);
    set_gpr(ctx, reg::a0, format);
    uint32_t index = 0;
    for (const uint32_t value : values) {
        if (index < 3) {
            set_gpr(ctx, reg::a1 + static_cast<int>(index), value);
        } else {
            sw(rdram, frame.outgoing_arg(index - 3), value);
        }
        ++index;
    }
    GVDA_CALL(func_8019B53C);
}

// The two usage lines, the timer report and the region report of an allocation failure.
void allocation_report(uint8_t* rdram, velkor_context* ctx, uint32_t size_format, uint32_t size,
                       uint32_t count_format, uint32_t count) {
    call_format(rdram, ctx, size_format, {div32(static_cast<int32_t>(size), 1024).lo, size});
    call_format(rdram, ctx, count_format, {div32(static_cast<int32_t>(count), 1024).lo, count});
    GVDA_CALL(func_8018C7B4);
    GVDA_CALL(func_801780B0);
}

uint32_t record_at(uint8_t* rdram, uint32_t index) { return lw(rdram, record_table + 4 * index); }

// Takes a command slot of the current record and writes a call of `target`.
void append_list_call(uint8_t* rdram, velkor_context* ctx, uint32_t target) {
    GVDA_CALL(func_8019B158);
    const uint32_t slot = gpr(ctx, reg::v0);
    sw(rdram, slot, 0x06000000);
    sw(rdram, slot + 4, target & 0x0FFFFFFF);
}

} // namespace

// v0 = bytes held by block allocations.
GVDA_FUNC(func_8019B060) {
    set_gpr(ctx, reg::v0, lw(rdram, global::usage_count));
}

// v0 = low word of the OS time.
GVDA_FUNC(func_8019B080) {
    GVDA_CALL(osGetTime_velkor);
    set_gpr(ctx, reg::v0, gpr(ctx, reg::v1));
}

// f0 = divisor of the frame meters' shares.
GVDA_FUNC(func_8019B0B0) {
    set_f32(ctx, 0, lwc1(rdram, global::divisor_frame_meters_shares));
}

// Usage report of the current display-list record.
GVDA_FUNC(func_8019B0D0) {
    const uint32_t record = lw(rdram, global::current_display_list_record);
    call_format(rdram, ctx, 0x801B8E30, {lw(rdram, record + 0x40)});
    call_format(rdram, ctx, 0x801B8E34,
                {lw(rdram, record + 0x00), lw(rdram, record + 0x04), lw(rdram, record + 0x0C),
                 lw(rdram, record + 0x10), lw(rdram, record + 0x18), lw(rdram, record + 0x1C),
                 lw(rdram, record + 0x24), lw(rdram, record + 0x28)});
}

namespace {
// The double f12:f13 rounded to single for the main segment's single routine `single`, whose
// single result comes back widened to the double f0:f1.
void through_single(uint8_t* rdram, velkor_context* ctx, fn::Id single) {
    set_f32(ctx, 12, static_cast<float>(get_f64(ctx, 12)));
    callee_slots[single](rdram, ctx);
    set_f64(ctx, 0, static_cast<double>(get_f32(ctx, 0)));
}
} // namespace

// f0:f1 = the main segment's sine (0x80325480) of the double f12:f13.
GVDA_FUNC(func_8019B41C) { through_single(rdram, ctx, fn::func_80325480); }

// f0:f1 = the main segment's cosine (0x80325310) of the double f12:f13.
GVDA_FUNC(func_8019B45C) { through_single(rdram, ctx, fn::func_80325310); }

// f0:f1 = square root of the double f12:f13, through single precision; 0.0 below the
// segment's bound.
GVDA_FUNC(func_8019B49C) {
    const double x = get_f64(ctx, 12);
    if (ldc1(rdram, 0x801B9878) > x) {
        set_f64(ctx, 0, 0.0);
        return;
    }
    set_f32(ctx, 12, static_cast<float>(x));
    GVDA_CALL(func_80323A50);
    set_f64(ctx, 0, static_cast<double>(get_f32(ctx, 0)));
}

// f0:f1 = 0.0; the argument goes to its home slots.
GVDA_FUNC(func_8019B514) {
    sdc1(rdram, gpr(ctx, reg::sp), get_f64(ctx, 12));
    set_f64(ctx, 0, 0.0);
}

// The debug formatter: a0 format, a1-a3 and the caller's stack words the arguments. The
// text stays in the local buffer; 255 characters or more are fatal.
GVDA_FUNC(func_8019B53C) {
    StackFrame frame(ctx, formatter_frame);
    const uint32_t home = frame.slot(formatter_frame);
    sw(rdram, home + 0, gpr(ctx, reg::a0));
    sw(rdram, home + 4, gpr(ctx, reg::a1));
    sw(rdram, home + 8, gpr(ctx, reg::a2));
    sw(rdram, home + 12, gpr(ctx, reg::a3));
    const uint32_t text = frame.slot(text_at);
    const uint32_t conversion = frame.slot(conversion_at);
    const uint32_t value_slot = frame.slot(value_slot_at);
    uint32_t format = gpr(ctx, reg::a0);
    uint32_t cursor = home + 4;
    uint32_t position = text;
    sb(rdram, position, 0);

    auto put = [&](uint8_t c) {
        sb(rdram, position, c);
        position += 1;
        sb(rdram, position, 0);
    };
    auto take_word = [&]() {
        cursor = ((cursor + 3) & ~3u) + 4;
        return lw(rdram, cursor - 4);
    };
    auto convert = [&](uint32_t value) {
        sw(rdram, value_slot, value);
        set_gpr(ctx, reg::a0, position);
        set_gpr(ctx, reg::a2, lw(rdram, value_slot));
        set_gpr(ctx, reg::a3, lw(rdram, value_slot + 4));
        sw(rdram, frame.outgoing_arg(0), conversion);
        GVDA_CALL(func_8018DB38);
        position = gpr(ctx, reg::v0);
    };
    auto convert_double = [&]() {
        cursor = ((cursor + 7) & ~7u) + 8;
        convert(f32_to_bits(static_cast<float>(ldc1(rdram, cursor - 8))));
    };

    // The walk ends once the text is long enough to be fatal; each conversion adds at
    // most a few dozen characters, which the frame holds after the buffer.
    while (position - text < text_limit) {
        const uint8_t c = lbu(rdram, format++);
        if (c == 0) {
            break;
        }
        if (c != '%') {
            put(c);
            continue;
        }
        uint8_t x = lbu(rdram, format++);
        uint32_t length = 0;
        if (x >= '0' && x <= '9') {
            while (length < 3 && ((x >= '0' && x <= '9') || x == '.')) {
                sb(rdram, conversion + length++, x);
                x = lbu(rdram, format++);
            }
        }
        sb(rdram, conversion + length++, x);
        sb(rdram, conversion + length, 0);
        if (x == 0) {
            format -= 1; // the format's terminator ends the walk next
        }

        switch (lbu(rdram, conversion)) {
        case 'c':
            put(static_cast<uint8_t>(take_word()));
            break;
        case 'd':
        case 'x':
            convert(take_word());
            break;
        case 'f':
            convert_double();
            break;
        case 's': {
            const uint32_t source = take_word();
            uint32_t room = 0;
            while (position - text + room < text_limit && lbu(rdram, source + room) != 0) {
                ++room;
            }
            if (position - text + room >= text_limit) {
                position = text + text_limit; // the appended text would reach the limit
                break;
            }
            set_gpr(ctx, reg::a0, position);
            set_gpr(ctx, reg::a1, source);
            GVDA_CALL(func_8018DF6C);
            position = gpr(ctx, reg::v0);
            break;
        }
        case '%':
            put('%');
            break;
        default:
            if (length == 4 && lbu(rdram, conversion + 3) == 'f') {
                convert_double();
            }
            break;
        }
    }
    if (position - text < text_limit) {
        sb(rdram, position, 0);
    }
    if (position - text >= text_limit) {
        set_gpr(ctx, reg::a0, msg_text_too_long);
        GVDA_CALL(func_8018D298);
    }
}

// Halt: formats the halt text, then the calling game thread runs the idle loop for good.
GVDA_FUNC(func_8019BB0C) {
    set_gpr(ctx, reg::a0, msg_halt);
    GVDA_CALL(func_8019B53C);
    ostrakern::idle_loop(rdram);
}

// Releases the block at a0.
GVDA_FUNC(func_8019BB44) {
    GVDA_CALL(func_80177BB8);
    sw(rdram, global::usage_count, lw(rdram, global::usage_count) - gpr(ctx, reg::v0));
}

// Bump allocation of a0 bytes (rounded up to 8) from the heap; exhaustion is fatal.
GVDA_FUNC(func_8019BB90) {
    const uint32_t size = (gpr(ctx, reg::a0) + 7) & ~7u;
    const uint32_t used = lw(rdram, global::heap_bytes_used);
    if (lw(rdram, global::heap_capacity) < used + size) {
        allocation_report(rdram, ctx, 0x801B8EE0, size, 0x801B8F14, used);
        set_gpr(ctx, reg::a0, 0x801B8F44);
        GVDA_CALL(func_8018D298);
        return;
    }
    sw(rdram, global::heap_bytes_used, used + size);
    set_gpr(ctx, reg::v0, lw(rdram, global::heap_start) + used);
}

// Block allocation of a0 bytes (rounded up to 8) with tag a1; v0 = address or 0.
GVDA_FUNC(func_8019BC88) {
    const uint32_t size = (gpr(ctx, reg::a0) + 7) & ~7u;
    set_gpr(ctx, reg::a0, size);
    GVDA_CALL(func_80177C58);
    const uint32_t address = gpr(ctx, reg::v0);
    if (address != 0) {
        sw(rdram, global::usage_count, lw(rdram, global::usage_count) + size);
        set_gpr(ctx, reg::v0, address);
        return;
    }
    allocation_report(rdram, ctx, 0x801B8F4C, size, 0x801B8F7C, lw(rdram, global::usage_count));
    set_gpr(ctx, reg::v0, 0);
}

// Block of a0 bytes with the tag 0xF0.
GVDA_FUNC(func_8019BD58) {
    set_gpr(ctx, reg::a1, 0xF0);
    GVDA_CALL(func_8019BC88);
}

// Block of a0 x a1 bytes.
GVDA_FUNC(func_8019BDC8) {
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a0) * gpr(ctx, reg::a1));
    GVDA_CALL(func_8019BD58);
}

// Block of a0 bytes.
GVDA_FUNC(func_8019BE14) {
    GVDA_CALL(func_8019BD58);
}

// Appends a call of sub-list a1 (from 1) of record a0, or of its display list for a1 = 0.
GVDA_FUNC(func_8019BE4C) {
    const uint32_t record = record_at(rdram, gpr(ctx, reg::a0));
    const uint32_t number = gpr(ctx, reg::a1);
    const uint32_t target = number != 0 ? lw(rdram, lw(rdram, record + 0x30) + 4 * number - 4)
                                        : lw(rdram, record + 0x2C);
    append_list_call(rdram, ctx, target);
}

// Appends a call of the display list of record a0.
GVDA_FUNC(func_8019BF08) {
    append_list_call(rdram, ctx, lw(rdram, record_at(rdram, gpr(ctx, reg::a0)) + 0x2C));
}

// v0 = display-list start of record a0.
GVDA_FUNC(func_8019BF80) {
    set_gpr(ctx, reg::v0, lw(rdram, record_at(rdram, gpr(ctx, reg::a0)) + 0x2C));
}
