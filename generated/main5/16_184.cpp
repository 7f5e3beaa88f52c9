// Console library routines at the end of the main segment: cosine, matrices, bank files,
// memory copy and character search.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Doubles of the cosine in the game's read-only data.
constexpr uint32_t cos_reduction_factor = 0x803397F8;
constexpr uint32_t cos_period_high = 0x80339800;
constexpr uint32_t cos_period_low = 0x80339808;
constexpr uint32_t cos_p1 = global::data_803397d8;
constexpr uint32_t cos_p2 = 0x803397E0;
constexpr uint32_t cos_p3 = 0x803397E8;
constexpr uint32_t cos_p4 = 0x803397F0;
constexpr uint32_t cos_large_result = global::data_80339810;
constexpr uint32_t cos_nan_result = global::nan_argument;

// Audio bank file.
constexpr uint16_t bank_file_revision = 0x4231;
namespace bank_file {
using revision = Field<uint16_t, 0x00>;
using bank_count = Field<int16_t, 0x02>;
constexpr uint32_t banks = 0x04;
} // namespace bank_file
namespace bank {
using instrument_count = Field<int16_t, 0x00>;
using relocated = Field<uint8_t, 0x02>;
constexpr uint32_t percussion = 0x08;
constexpr uint32_t instruments = 0x0C;
} // namespace bank

using matrix_x = Field<float, 0x30>;
using matrix_y = Field<float, 0x34>;
using matrix_z = Field<float, 0x38>;

// Adds `base` to the offset word at `word` when it is not zero; gives the address.
uint32_t relocate(uint8_t* rdram, uint32_t word, uint32_t base) {
    uint32_t value = lw(rdram, word);
    if (value != 0) {
        value += base;
        sw(rdram, word, value);
    }
    return value;
}

void relocate_instrument(uint8_t* rdram, velkor_context* ctx, uint32_t word, uint32_t file, uint32_t samples) {
    const uint32_t instrument = relocate(rdram, word, file);
    if (instrument != 0) {
        set_gpr(ctx, reg::a0, instrument);
        set_gpr(ctx, reg::a1, file);
        set_gpr(ctx, reg::a3, samples);
        GVDA_CALL(func_80325AE0);
    }
}

} // namespace

// Cosine of f12 in double precision from the game's polynomial.
GVDA_FUNC(func_80325310) {
    const float x = get_f32(ctx, 12);
    const uint32_t e = (f32_to_bits(x) >> 22) & 0x1FF;
    if (e >= 310) {
        set_f32(ctx, 0, lwc1(rdram, x != x ? cos_nan_result : cos_large_result));
        return;
    }
    const double d = x < 0.0f ? -static_cast<double>(x) : static_cast<double>(x);
    const double t = d * ldc1(rdram, cos_reduction_factor) + 0.5;
    const int32_t n = t >= 0.0 ? trunc_w(t + 0.5) : trunc_w(t - 0.5);
    const double dn = static_cast<double>(n) - 0.5;
    const double r = d - dn * ldc1(rdram, cos_period_high) - dn * ldc1(rdram, cos_period_low);
    const double s = r * r;
    const double p =
        ((ldc1(rdram, cos_p4) * s + ldc1(rdram, cos_p3)) * s + ldc1(rdram, cos_p2)) * s + ldc1(rdram, cos_p1);
    const float result = static_cast<float>(r + r * s * p);
    set_f32(ctx, 0, (n & 1) != 0 ? -result : result);
}

// Translation matrix at a0 by (a1, a2, a3) as float bits.
GVDA_FUNC(func_80325640) {
    const uint32_t matrix = gpr(ctx, reg::a0);
    const uint32_t x = gpr(ctx, reg::a1);
    const uint32_t y = gpr(ctx, reg::a2);
    const uint32_t z = gpr(ctx, reg::a3);
    GVDA_CALL(func_80329550);
    matrix_x::store(rdram, matrix, bits_to_f32(x));
    matrix_y::store(rdram, matrix, bits_to_f32(y));
    matrix_z::store(rdram, matrix, bits_to_f32(z));
}

// Relocates an audio bank file (a0) in place against the sample table (a1).
GVDA_FUNC(func_80325BD4) {
    const uint32_t file = gpr(ctx, reg::a0);
    const uint32_t samples = gpr(ctx, reg::a1);
    if (bank_file::revision::load(rdram, file) != bank_file_revision) {
        return;
    }
    const int32_t banks = bank_file::bank_count::load(rdram, file);
    for (int32_t i = 0; i < banks; ++i) {
        const uint32_t b = relocate(rdram, file + bank_file::banks + 4 * i, file);
        if (b == 0 || bank::relocated::load(rdram, b) != 0) {
            continue;
        }
        bank::relocated::store(rdram, b, 1);
        relocate_instrument(rdram, ctx, b + bank::percussion, file, samples);
        const int32_t instruments = bank::instrument_count::load(rdram, b);
        for (int32_t k = 0; k < instruments; ++k) {
            relocate_instrument(rdram, ctx, b + bank::instruments + 4 * k, file, samples);
        }
    }
}

// Forward byte copy of a2 bytes from a1 to a0; v0 = a0.
GVDA_FUNC(func_803273F0) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t source = gpr(ctx, reg::a1);
    const uint32_t count = gpr(ctx, reg::a2);
    for (uint32_t i = 0; i < count; ++i) {
        sb(rdram, dest + i, lbu(rdram, source + i));
    }
    set_gpr(ctx, reg::v0, dest);
}

// First occurrence of byte a1 in the string at a0 (its terminator for 0), else 0.
GVDA_FUNC(func_80327444) {
    const uint8_t wanted = static_cast<uint8_t>(gpr(ctx, reg::a1));
    uint32_t at = gpr(ctx, reg::a0);
    for (;;) {
        const uint8_t c = lbu(rdram, at);
        if (c == wanted) {
            set_gpr(ctx, reg::v0, at);
            return;
        }
        if (c == 0) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        ++at;
    }
}

// 4x4 identity matrix at a0.
GVDA_FUNC(func_80329550) {
    const uint32_t matrix = gpr(ctx, reg::a0);
    for (uint32_t row = 0; row < 4; ++row) {
        for (uint32_t column = 0; column < 4; ++column) {
            swc1(rdram, matrix + 16 * row + 4 * column, row == column ? 1.0f : 0.0f);
        }
    }
}
