// Edge-directed pixel-art upscaler: scales an image of 32-bit pixels by a whole
// factor from 1 to 6 over a range of source rows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gvda {

/// Pixel words: blue in bits 0-7, green 8-15, red 16-23, alpha (not in Rgb) 24-31.
enum class UpscaleColorFormat : std::uint32_t {
    Rgb = 0,        // opaque colours, table distance, border pixels repeat outward
    Argb = 1,       // straight alpha, table distance, outside pixels are 0
    ArgbDirect = 2, // straight alpha, distance computed directly (no table)
};

/// Tuning values of the edge analysis and the blend decision; read, never written.
struct UpscaleSettings {
    double same_color_limit;  // colours closer than this count as the same colour
    double center_weight;     // weight of the centre pair in the diagonal scores
    double strong_edge_ratio; // larger score above smaller times this gives a strong corner
    double steep_ratio;       // ratio of the cross distances that makes a line shallow or steep
};

/// Scales source rows [first_row, last_row) of a width x height image by `factor`.
/// Factor 1 copies the (clamped) rows to the start of the target. Factors 2 to 6
/// write target rows factor*first to factor*end - 1 of a (factor*width) x
/// (factor*height) target and nothing else; source and target must not overlap.
/// An unsupported factor or format, a width of 0 or less, or an empty clamped row
/// range writes nothing. Allocates nothing, except that the first Rgb or Argb
/// distance of the process builds the shared difference table (may throw
/// std::bad_alloc; a later call retries).
void upscale_pixel_art(std::size_t factor, const std::uint32_t* source, std::uint32_t* target,
                       std::int32_t width, std::int32_t height, UpscaleColorFormat format,
                       const UpscaleSettings& settings, std::int32_t first_row,
                       std::int32_t last_row);

/// YCbCr (BT.2020) distance of the colour bytes through the difference table; alpha ignored.
double color_distance_rgb(std::uint32_t a, std::uint32_t b);
/// Alpha-weighted table distance: |alpha_a - alpha_b| * 255 + min(alpha) * rgb distance.
double color_distance_argb(std::uint32_t a, std::uint32_t b);
/// The alpha-weighted distance computed directly from the full channel differences.
double color_distance_direct(std::uint32_t a, std::uint32_t b);

/// Mixes `front` over `back` with weight m/n of the front colour (0 < m < n <= 256);
/// colour channels only, the result's top byte is 0.
std::uint32_t mix_rgb(std::uint32_t front, std::uint32_t back, std::uint32_t m, std::uint32_t n);
/// Mixes with straight alpha: channels weighted by alpha and weight, alpha averaged.
std::uint32_t mix_argb(std::uint32_t front, std::uint32_t back, std::uint32_t m, std::uint32_t n);

} // namespace gvda
