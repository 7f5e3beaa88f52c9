// Colour distance and colour mixing of the upscaler, inline for the passes.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gvda::upscaler {

// BT.2020 luma weights and colour-difference scales, bit-exact.
inline constexpr double kKr = std::bit_cast<double>(0x3FD0D013A92A3055ull); // 0.2627
inline constexpr double kKb = std::bit_cast<double>(0x3FAE5C91D14E3BCDull); // 0.0593
inline constexpr double kKg = std::bit_cast<double>(0x3FE5B22D0E560418ull);
inline constexpr double kSb = std::bit_cast<double>(0x3FE102344E0C92A1ull);
inline constexpr double kSr = std::bit_cast<double>(0x3FE5B367A49D143Eull);
inline constexpr double kAlphaScale = 255.0;
static_assert(kKr == 0.2627 && kKb == 0.0593);
static_assert(kKg == (1.0 - kKb) - kKr, "Kg is formed in double arithmetic, not 0.678");
static_assert(kSb == 0.5 / (1.0 - kKb) && kSr == 0.5 / (1.0 - kKr));

/// Length of the colour difference (dr, dg, db) in YCbCr; the association is fixed.
[[gnu::always_inline]] inline double ycbcr_magnitude(double dr, double dg, double db) {
    const double y = (dr * kKr + dg * kKg) + db * kKb;
    const double cb = (db - y) * kSb;
    const double cr = (dr - y) * kSr;
    return std::sqrt((y * y + cb * cb) + cr * cr);
}

/// Entries of the difference table: index bits 16-23, 8-15, 0-7 hold the signed
/// halved red, green and blue differences.
inline constexpr std::size_t kYcbcrTableSize = std::size_t{1} << 24;

/// Fills `store` (kYcbcrTableSize floats) in index order.
void build_ycbcr_difference_table(float* store);

/// The complete table, or null before its first use.
extern std::atomic<const float*> g_ycbcr_difference_table;

/// Builds the table once for the process; concurrent first users wait for it. On
/// std::bad_alloc nothing is kept and the next use starts again.
const float* build_ycbcr_difference_table_once();

/// How many times the table has been built in this process (0 or 1).
unsigned ycbcr_difference_table_build_count();

inline const float* ycbcr_difference_table() {
    const float* table = g_ycbcr_difference_table.load(std::memory_order_acquire);
    if (table != nullptr) [[likely]] {
        return table;
    }
    return build_ycbcr_difference_table_once();
}

inline std::uint32_t channel(std::uint32_t color, int shift) { return (color >> shift) & 0xFFu; }

inline std::int32_t channel_difference(std::uint32_t a, std::uint32_t b, int shift) {
    return static_cast<std::int32_t>(channel(a, shift)) - static_cast<std::int32_t>(channel(b, shift));
}

/// Halved difference, truncated towards zero, as a two's-complement byte.
inline std::uint32_t table_code(std::uint32_t a, std::uint32_t b, int shift) {
    return static_cast<std::uint32_t>(channel_difference(a, b, shift) / 2) & 0xFFu;
}

[[gnu::always_inline]] inline double distance_rgb(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t index = table_code(a, b, 16) << 16 | table_code(a, b, 8) << 8 | table_code(a, b, 0);
    return static_cast<double>(ycbcr_difference_table()[index]);
}

/// alpha / 255.0 for every alpha byte, divided at build time: the same correctly
/// rounded quotients as a run-time division, without its latency.
inline constexpr auto kAlphaFraction = [] {
    std::array<double, 256> fractions{};
    for (int alpha = 0; alpha < 256; ++alpha) {
        fractions[alpha] = static_cast<double>(alpha) / kAlphaScale;
    }
    return fractions;
}();

[[gnu::always_inline]] inline double alpha_weighted(std::uint32_t a, std::uint32_t b, double color_distance) {
    const double alpha_a = kAlphaFraction[a >> 24];
    const double alpha_b = kAlphaFraction[b >> 24];
    const double alpha_difference = alpha_a >= alpha_b ? alpha_a - alpha_b : alpha_b - alpha_a;
    return alpha_difference * kAlphaScale + std::min(alpha_a, alpha_b) * color_distance;
}

[[gnu::always_inline]] inline double distance_argb(std::uint32_t a, std::uint32_t b) {
    return alpha_weighted(a, b, distance_rgb(a, b));
}

[[gnu::always_inline]] inline double distance_direct(std::uint32_t a, std::uint32_t b) {
    const double d = ycbcr_magnitude(static_cast<double>(channel_difference(a, b, 16)),
                                     static_cast<double>(channel_difference(a, b, 8)),
                                     static_cast<double>(channel_difference(a, b, 0)));
    return alpha_weighted(a, b, d);
}

/// Two direct distances at once, d(a0, b0) and d(a1, b1), one per vector lane. Each
/// lane runs the scalar sequence of operations and gives its result bit for bit.
struct DistancePair {
    double first;
    double second;
};

#if defined(__SSE2__)
[[gnu::always_inline]] inline DistancePair distance_direct_pair(std::uint32_t a0, std::uint32_t b0, std::uint32_t a1,
                                                                std::uint32_t b1) {
    const auto lanes = [&](int shift) {
        return _mm_set_pd(static_cast<double>(channel_difference(a1, b1, shift)),
                          static_cast<double>(channel_difference(a0, b0, shift)));
    };
    const __m128d dr = lanes(16);
    const __m128d dg = lanes(8);
    const __m128d db = lanes(0);
    const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dr, _mm_set1_pd(kKr)), _mm_mul_pd(dg, _mm_set1_pd(kKg))),
                                 _mm_mul_pd(db, _mm_set1_pd(kKb)));
    const __m128d cb = _mm_mul_pd(_mm_sub_pd(db, y), _mm_set1_pd(kSb));
    const __m128d cr = _mm_mul_pd(_mm_sub_pd(dr, y), _mm_set1_pd(kSr));
    const __m128d d =
        _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(y, y), _mm_mul_pd(cb, cb)), _mm_mul_pd(cr, cr)));
    const __m128d alpha_a = _mm_set_pd(kAlphaFraction[a1 >> 24], kAlphaFraction[a0 >> 24]);
    const __m128d alpha_b = _mm_set_pd(kAlphaFraction[b1 >> 24], kAlphaFraction[b0 >> 24]);
    // x - y and y - x are exact negations, so their maximum is the non-negative one.
    const __m128d alpha_difference = _mm_max_pd(_mm_sub_pd(alpha_a, alpha_b), _mm_sub_pd(alpha_b, alpha_a));
    const __m128d result = _mm_add_pd(_mm_mul_pd(alpha_difference, _mm_set1_pd(kAlphaScale)),
                                      _mm_mul_pd(_mm_min_pd(alpha_a, alpha_b), d));
    return {_mm_cvtsd_f64(result), _mm_cvtsd_f64(_mm_unpackhi_pd(result, result))};
}
#else
inline DistancePair distance_direct_pair(std::uint32_t a0, std::uint32_t b0, std::uint32_t a1, std::uint32_t b1) {
    return {distance_direct(a0, b0), distance_direct(a1, b1)};
}
#endif

/// Channel-wise m/n of front over back, rounded to nearest; top byte 0.
constexpr std::uint32_t mix_rgb_value(std::uint32_t front, std::uint32_t back, std::uint32_t m,
                                      std::uint32_t n) {
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t f = (front >> shift) & 0xFFu;
        const std::uint32_t b = (back >> shift) & 0xFFu;
        result |= ((m * f + (n - m) * b + n / 2) / n) << shift;
    }
    return result;
}

/// Straight-alpha mix: channels weighted by alpha times weight, alpha the weighted mean.
constexpr std::uint32_t mix_argb_value(std::uint32_t front, std::uint32_t back, std::uint32_t m,
                                       std::uint32_t n) {
    const std::uint32_t front_weight = (front >> 24) * m;
    const std::uint32_t back_weight = (back >> 24) * (n - m);
    const std::uint32_t total = front_weight + back_weight;
    if (total == 0) {
        return 0;
    }
    std::uint32_t result = ((total + n / 2) / n) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t f = (front >> shift) & 0xFFu;
        const std::uint32_t b = (back >> shift) & 0xFFu;
        result |= ((f * front_weight + b * back_weight + total / 2) / total) << shift;
    }
    return result;
}

} // namespace gvda::upscaler
