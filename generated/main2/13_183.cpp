// Memory, matrix and 64-bit division library routines.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Copies `count` bytes forwards: bytes until the destination is word-aligned, then words
// when both ends share their alignment, then the remaining bytes.
void copy_forwards(uint8_t* rdram, uint32_t from, uint32_t to, uint32_t count) {
    if (count >= 16 && ((from ^ to) & 3) == 0) {
        while ((to & 3) != 0) {
            sb(rdram, to++, lbu(rdram, from++));
            --count;
        }
        for (; count >= 4; count -= 4, from += 4, to += 4) {
            sw(rdram, to, lw(rdram, from));
        }
    }
    for (; count != 0; --count) {
        sb(rdram, to++, lbu(rdram, from++));
    }
}

// Copies `count` bytes backwards from the ends of both ranges, the same grouping mirrored.
void copy_backwards(uint8_t* rdram, uint32_t from, uint32_t to, uint32_t count) {
    uint32_t from_end = from + count;
    uint32_t to_end = to + count;
    if (count >= 16 && ((from_end ^ to_end) & 3) == 0) {
        while ((to_end & 3) != 0) {
            sb(rdram, --to_end, lbu(rdram, --from_end));
            --count;
        }
        for (; count >= 4; count -= 4) {
            from_end -= 4;
            to_end -= 4;
            sw(rdram, to_end, lw(rdram, from_end));
        }
    }
    for (; count != 0; --count) {
        sb(rdram, --to_end, lbu(rdram, --from_end));
    }
}

float arg_f32(uint8_t* rdram, const velkor_context* ctx, int index) {
    return bits_to_f32(stack_arg(rdram, ctx, index));
}

} // namespace

// Zeroes a1 bytes from a0 (nothing for a count of 0 or less).
GVDA_FUNC(func_80324570) {
    uint32_t at = gpr(ctx, reg::a0);
    int32_t count = gpr_s(ctx, reg::a1);
    if (count >= 12) {
        const uint32_t head = (4 - (at & 3)) & 3;
        if (head != 0) {
            swl(rdram, at, 0); // the bytes from `at` to the end of its word
            at += head;
            count -= static_cast<int32_t>(head);
        }
        for (; count >= 32; count -= 32, at += 32) {
            for (uint32_t word = 0; word < 32; word += 4) {
                sw(rdram, at + word, 0);
            }
        }
        for (; count >= 4; count -= 4, at += 4) {
            sw(rdram, at, 0);
        }
    }
    for (; count > 0; --count) {
        sb(rdram, at++, 0);
    }
}

// Copies a2 bytes from a0 to a1, backwards when the destination starts inside the
// source; v0 = a1.
GVDA_FUNC(func_80324910) {
    const uint32_t from = gpr(ctx, reg::a0);
    const uint32_t to = gpr(ctx, reg::a1);
    const uint32_t count = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::v0, to);
    if (count == 0 || from == to) {
        return;
    }
    if (from < to && to < from + count) {
        copy_backwards(rdram, from, to, count);
    } else {
        copy_forwards(rdram, from, to, count);
    }
}

// Orthographic projection into the float matrix at a0: l, r, b in a1-a3; t, n, f and
// the scale in the four stack words.
GVDA_FUNC(func_80324C20) {
    const uint32_t matrix = gpr(ctx, reg::a0);
    const float l = bits_to_f32(gpr(ctx, reg::a1));
    const float r = bits_to_f32(gpr(ctx, reg::a2));
    const float b = bits_to_f32(gpr(ctx, reg::a3));
    const float t = arg_f32(rdram, ctx, 0);
    const float n = arg_f32(rdram, ctx, 1);
    const float f = arg_f32(rdram, ctx, 2);
    const float scale = arg_f32(rdram, ctx, 3);
    GVDA_CALL(func_80329550);
    swc1(rdram, matrix + 0x00, 2.0f / (r - l));
    swc1(rdram, matrix + 0x14, 2.0f / (t - b));
    swc1(rdram, matrix + 0x28, -2.0f / (f - n));
    swc1(rdram, matrix + 0x30, -(l + r) / (r - l));
    swc1(rdram, matrix + 0x34, -(b + t) / (t - b));
    swc1(rdram, matrix + 0x38, -(n + f) / (f - n));
    swc1(rdram, matrix + 0x3C, 1.0f);
    for (uint32_t element = 0; element < 64; element += 4) {
        swc1(rdram, matrix + element, lwc1(rdram, matrix + element) * scale);
    }
}

// The orthographic projection of func_80324C20 in the console's fixed-point form at a0.
GVDA_FUNC(func_80324D74) {
    const uint32_t fixed = gpr(ctx, reg::a0);
    uint32_t words[4];
    for (int i = 0; i < 4; ++i) {
        words[i] = stack_arg(rdram, ctx, i);
    }
    StackFrame frame(ctx, 0x68);
    const uint32_t block = frame.slot(0x28);
    for (uint32_t i = 0; i < 4; ++i) {
        sw(rdram, frame.outgoing_arg(i), words[i]);
    }
    set_gpr(ctx, reg::a0, block);
    GVDA_CALL(func_80324C20);
    set_gpr(ctx, reg::a0, block);
    set_gpr(ctx, reg::a1, fixed);
    GVDA_CALL(func_80329450);
}

// The projection of func_80324DE0 in the console's fixed-point form at a0.
GVDA_FUNC(func_80325010) {
    const uint32_t fixed = gpr(ctx, reg::a0);
    uint32_t words[3];
    for (int i = 0; i < 3; ++i) {
        words[i] = stack_arg(rdram, ctx, i);
    }
    StackFrame frame(ctx, 0x68);
    const uint32_t block = frame.slot(0x28);
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, frame.outgoing_arg(i), words[i]);
    }
    set_gpr(ctx, reg::a0, block);
    GVDA_CALL(func_80324DE0);
    set_gpr(ctx, reg::a0, block);
    set_gpr(ctx, reg::a1, fixed);
    GVDA_CALL(func_80329450);
}

// Signed 64-bit division of a2:a3 by the stack pair; stores quotient and remainder,
// with the game's fix-up of a negative quotient with a positive remainder, at a0.
GVDA_FUNC(func_8032B060) {
    const uint32_t result = gpr(ctx, reg::a0);
    const uint32_t n_hi = gpr(ctx, reg::a2);
    const uint32_t n_lo = gpr(ctx, reg::a3);
    const uint32_t d_hi = stack_arg(rdram, ctx, 0);
    const uint32_t d_lo = stack_arg(rdram, ctx, 1);
    const auto pair = [ctx] {
        return (static_cast<uint64_t>(gpr(ctx, reg::v0)) << 32) | gpr(ctx, reg::v1);
    };
    set_gpr(ctx, reg::a0, n_hi);
    set_gpr(ctx, reg::a1, n_lo);
    set_gpr(ctx, reg::a2, d_hi);
    set_gpr(ctx, reg::a3, d_lo);
    GVDA_CALL(__ll_div_velkor);
    int64_t q = static_cast<int64_t>(pair());
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<uint64_t>(q) >> 32));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(q));
    set_gpr(ctx, reg::a2, d_hi);
    set_gpr(ctx, reg::a3, d_lo);
    GVDA_CALL(__ll_mul_velkor);
    const uint64_t numerator = (static_cast<uint64_t>(n_hi) << 32) | n_lo;
    const uint64_t denominator = (static_cast<uint64_t>(d_hi) << 32) | d_lo;
    int64_t r = static_cast<int64_t>(numerator - pair());
    if (q < 0 && r > 0) {
        q = static_cast<int64_t>(static_cast<uint64_t>(q) + 1);
        r = static_cast<int64_t>(static_cast<uint64_t>(r) - denominator);
    }
    sd(rdram, result + 0, static_cast<uint64_t>(q));
    sd(rdram, result + 8, static_cast<uint64_t>(r));
}
