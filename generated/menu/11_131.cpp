// Fatal report and call-name trace.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Each entry is one word holding the address of a name, not the text itself, so a pushed name must
// stay in place while it is listed.
constexpr uint32_t trace_stack = global::trace_stack;
constexpr int32_t trace_capacity = 64;

// Pieces of the report in the segment's data.
constexpr uint32_t piece_trace_line = 0x801B8434;
constexpr uint32_t piece_d = 0x801B8440;
constexpr uint32_t piece_f = 0x801B8444;
constexpr uint32_t piece_s = 0x801B8448;
constexpr uint32_t piece_c = 0x801B844C;
constexpr uint32_t piece_x = 0x801B8450;
constexpr uint32_t piece_other = 0x801B8454;
constexpr uint32_t piece_backslash = 0x801B8458;
constexpr uint32_t piece_newline = 0x801B845C;
constexpr uint32_t piece_char = 0x801B8460;
constexpr uint32_t piece_before_trace = 0x801B8464;
constexpr uint32_t piece_after_trace = 0x801B8468;
constexpr uint32_t msg_trace_full = 0x801B846C;
constexpr uint32_t piece_underflow_line = 0x801B8488;
constexpr uint32_t msg_trace_underflow = 0x801B8490;

// The depth is read as signed, so that one pop too many shows as -1 and not as a huge count.
int32_t depth(uint8_t* rdram) { return lw_s(rdram, global::trace_depth); }
uint32_t entry_at(int32_t index) { return trace_stack + 4 * static_cast<uint32_t>(index); }

void print(uint8_t* rdram, velkor_context* ctx, uint32_t piece, uint32_t value) {
    set_gpr(ctx, reg::a0, piece);
    set_gpr(ctx, reg::a1, value);
    GVDA_CALL(func_8019B53C);
}

void print_piece(uint8_t* rdram, velkor_context* ctx, uint32_t piece) {
    set_gpr(ctx, reg::a0, piece);
    GVDA_CALL(func_8019B53C);
}

void fatal(uint8_t* rdram, velkor_context* ctx, uint32_t format) {
    set_gpr(ctx, reg::a0, format);
    GVDA_CALL(func_8018D298);
}

} // namespace

// fatal_printf: a0 format, a1-a3 and the caller's stack words the values. Prints the
// message piece by piece, then the trace, then stops the thread.
GVDA_FUNC(func_8018D298) {
    StackFrame frame(ctx, 56);
    // Storing the four registers next to the caller's stack words makes one continuous list: a1
    // lies at home + 4 and the first stack word at home + 16. It must happen before any printing,
    // which reloads a0 to a3.
    const uint32_t home = frame.slot(56); // the caller's argument area
    sw(rdram, home + 0, gpr(ctx, reg::a0));
    sw(rdram, home + 4, gpr(ctx, reg::a1));
    sw(rdram, home + 8, gpr(ctx, reg::a2));
    sw(rdram, home + 12, gpr(ctx, reg::a3));
    uint32_t list = home + 4;

    // The position in the format is kept in the stored a0 word, so each call reads one character
    // and moves that word on.
    auto next_char = [&]() {
        const uint32_t format = lw(rdram, home);
        sw(rdram, home, format + 1);
        return lb(rdram, format);
    };
    auto next_word = [&]() {
        // The position is rounded up to a word and moved past it, and the word's own address is
        // returned: a position of 0x1004 returns 0x1004 and leaves 0x1008.
        list = ((list + 3) & ~3u) + 4;
        return list - 4;
    };

    for (;;) {
        const int8_t c = next_char();
        if (c == 0) {
            break;
        }
        if (c == '\n') {
            print_piece(rdram, ctx, piece_newline);
            continue;
        }
        if (c == '\\') {
            print_piece(rdram, ctx, piece_backslash);
            continue;
        }
        if (c != '%') {
            print(rdram, ctx, piece_char, static_cast<uint32_t>(static_cast<int32_t>(c)));
            continue;
        }
        // One character follows the percent sign, and widths are not parsed. In "%5d" the 5 goes
        // to the default case and the d is printed as plain text.
        const int8_t letter = next_char();
        switch (letter) {
        case 'c':
            print(rdram, ctx, piece_c, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, next_word()))));
            break;
        case 'd':
            print(rdram, ctx, piece_d, lw(rdram, next_word()));
            break;
        case 's':
            print(rdram, ctx, piece_s, lw(rdram, next_word()));
            break;
        case 'x':
            print(rdram, ctx, piece_x, lw(rdram, next_word()));
            break;
        case 'f': {
            uint32_t slot;
            if ((list & 1) != 0) {
                list += 7;
                slot = list - 30;
            } else if ((list & 2) != 0) {
                list += 10;
                slot = list - 48;
            } else {
                // A double is aligned to eight bytes: from 0x1004 it is read at 0x1008 and the
                // list moves on to 0x1010.
                list = ((list + 7) & ~7u) + 8;
                slot = list - 8;
            }
            set_gpr(ctx, reg::a0, piece_f);
            // The two halves go in a2 and a3, skipping a1, because the calling convention passes a
            // double after a0 in that register pair.
            set_gpr(ctx, reg::a2, lw(rdram, slot));
            set_gpr(ctx, reg::a3, lw(rdram, slot + 4));
            GVDA_CALL(func_8019B53C);
            break;
        }
        default:
            print(rdram, ctx, piece_other, static_cast<uint32_t>(static_cast<int32_t>(letter)));
            break;
        }
        // The terminator has already been consumed here. Without this exit the loop would go on
        // reading beyond the format.
        if (letter == 0) {
            break; // a '%' at the end of the format
        }
    }

    print_piece(rdram, ctx, piece_before_trace);
    GVDA_CALL(func_8018D228);
    print_piece(rdram, ctx, piece_after_trace);
    set_gpr(ctx, reg::a0, 0xFFFFFFFF);
    GVDA_CALL(func_8019BB0C);
}

// fatal_printf with the message a0 alone.
GVDA_FUNC(func_8018D1F8) {
    // The called routine stores its arguments in its caller's area, so this frame gives it one of
    // its own. The message in a0 passes through unchanged.
    StackFrame frame(ctx, 24);
    GVDA_CALL(func_8018D298);
}

// Prints the trace entries 0 to depth - 1.
GVDA_FUNC(func_8018D228) {
    // The depth is read again on each turn. A negative depth prints nothing, and the second test
    // keeps the index inside the stack.
    for (int32_t i = 0; i < depth(rdram) && i < trace_capacity; ++i) {
        print(rdram, ctx, piece_trace_line, lw(rdram, entry_at(i)));
    }
}

// Pushes the name a0 on the trace stack.
GVDA_FUNC(func_8018D560) {
    const int32_t at = depth(rdram);
    // Outside the stack the name is dropped, but the depth still counts the push.
    if (at >= 0 && at < trace_capacity) {
        sw(rdram, entry_at(at), gpr(ctx, reg::a0));
    }
    const int32_t now = at + 1;
    sw(rdram, global::trace_depth, static_cast<uint32_t>(now));
    if (now >= 0 && now < trace_capacity) {
        // A zero after the newest name ends the list for the underflow report, which cannot use
        // the depth.
        sw(rdram, entry_at(now), 0);
    }
    // Reaching 64 is already fatal: the name fits in entry 63, but no entry is left for the
    // closing zero. The usable depth is therefore 63.
    if (now >= trace_capacity) {
        fatal(rdram, ctx, msg_trace_full);
    }
}

// Pops the trace stack; popping an empty stack lists what it holds and is fatal.
GVDA_FUNC(func_8018D5F0) {
    const int32_t now = depth(rdram) - 1;
    sw(rdram, global::trace_depth, static_cast<uint32_t>(now));
    if (now >= 0) {
        return;
    }
    // Popping does not erase names, so this lists what was pushed before. After two pushes and
    // three pops both names are still there, and the zero behind them stops the loop.
    for (int32_t i = 0; i < trace_capacity && lw(rdram, entry_at(i)) != 0; ++i) {
        print(rdram, ctx, piece_underflow_line, lw(rdram, entry_at(i)));
    }
    // The depth is negative by now, so the trace in the fatal report is empty. That is why the
    // names are printed before this call.
    fatal(rdram, ctx, msg_trace_underflow);
}
