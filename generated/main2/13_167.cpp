// Text records and number parsing.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t queued_count = g::data_80331360; // s16
constexpr uint32_t queue = g::queued_text_items;    // words up to 0x803613F0
constexpr int32_t queue_entries = 52;
constexpr uint32_t record_size = 60;
constexpr uint32_t record_text_bytes = 50;
constexpr uint32_t max_digits = 12;

} // namespace

// a0 to the power a1 (1 for a1 <= 0), in 32 bits.
GVDA_FUNC(func_802D5E00) {
    const int32_t base = gpr_s(ctx, reg::a0), exponent = gpr_s(ctx, reg::a1);
    uint32_t r = 1;
    for (int32_t i = 0; i < exponent; ++i) {
        r = mult32(static_cast<int32_t>(r), base).lo;
    }
    result(ctx, r);
}

// Reads the width digits before a 'd' or 'x' of the format a0 at index *a1: the width
// byte *a2 (0 when the directive holds another byte), the leading-zero flag *a3. More
// digits than the twelve kept read as a bad directive.
GVDA_FUNC(func_802D6144) {
    const uint32_t format = gpr(ctx, reg::a0), index_at = gpr(ctx, reg::a1);
    const uint32_t width_at = gpr(ctx, reg::a2), zero_at = gpr(ctx, reg::a3);
    uint8_t digits[max_digits] = {};
    uint32_t count = 0;
    if (lbu(rdram, format + lw(rdram, index_at)) == '0') {
        sb(rdram, zero_at, 1);
    }
    for (;;) {
        const uint8_t c = lbu(rdram, format + lw(rdram, index_at));
        if (c == 'd' || c == 'x') {
            break;
        }
        const auto d = static_cast<uint8_t>(c - '0');
        if (d >= 10 || count == max_digits) {
            sb(rdram, width_at, 0);
            return;
        }
        digits[count++] = d;
        sw(rdram, index_at, lw(rdram, index_at) + 1);
    }
    if (count == 0) {
        return;
    }
    for (uint32_t i = 0; i + 1 < count; ++i) {
        sb(rdram, width_at, static_cast<uint8_t>(lbu(rdram, width_at) + 10 * (count - 1 - i) * digits[i]));
    }
    sb(rdram, width_at, static_cast<uint8_t>(lbu(rdram, width_at) + digits[count - 1]));
}

// Queues the text a2 (ended by 0, at most 50 bytes kept) centred at (a0, a1); nothing
// when the queue's 52 entries are taken.
GVDA_FUNC(func_802D66C0) {
    const int32_t x = gpr_s(ctx, reg::a0), y = gpr_s(ctx, reg::a1);
    const uint32_t text = gpr(ctx, reg::a2);
    const int16_t n = lh(rdram, queued_count);
    if (n < 0 || n >= queue_entries) {
        return;
    }
    const uint32_t slot = queue + 4 * static_cast<uint32_t>(n);
    const uint32_t r = call(rdram, ctx, GVDA_SLOT(func_80278C58), {lw(rdram, g::startup_block_pool), record_size});
    sw(rdram, slot, r);
    if (r == 0) {
        sw(rdram, slot, 0);
        return;
    }
    uint32_t length = 0;
    while (length < record_text_bytes) {
        const uint8_t c = lbu(rdram, text + length);
        if (c == 0) {
            break;
        }
        sb(rdram, r + 10 + length, c);
        ++length;
    }
    sh(rdram, r + 8, static_cast<uint16_t>(length));
    sw(rdram, r, static_cast<uint32_t>(x - static_cast<int32_t>(12 * length) / 2));
    sw(rdram, r + 4, static_cast<uint32_t>(y));
    sh(rdram, queued_count, static_cast<uint16_t>(n + 1));
}

// Clamps the position *a0, *a1 to [10, 300] x [5, 220].
GVDA_FUNC(func_802D6ACC) {
    const uint32_t x_at = gpr(ctx, reg::a0), y_at = gpr(ctx, reg::a1);
    if (lw_s(rdram, x_at) < 10) {
        sw(rdram, x_at, 10);
    }
    if (lw_s(rdram, x_at) > 300) {
        sw(rdram, x_at, 300);
    }
    if (lw_s(rdram, y_at) < 5) {
        sw(rdram, y_at, 5);
    }
    if (lw_s(rdram, y_at) > 220) {
        sw(rdram, y_at, 220);
    }
}
