/*
 * Routes each scaling call to the pass prebuilt for its factor and colour format, or to a plain
 * row copy for factor 1. The choice is made once per call, so the pixel loops carry no factor or
 * format tests. The distance and mix functions forward to the inline versions that the passes use,
 * so both give the same values.
 */
#include "upscaler/pixel_art_upscaler.h"

#include "color_math.h"
#include "passes.h"

#include <algorithm>
#include <cstring>

namespace gvda {

namespace {

// Factor 1: rows [first, end) of the image, clamped, to the start of the target.
void copy_rows(const std::uint32_t* source, std::uint32_t* target, std::int32_t width, std::int32_t height,
               std::int32_t first_row, std::int32_t last_row) {
    // With height 10, rows [8, 12) become [8, 10) and two rows are copied.
    const std::int32_t first = std::max(first_row, 0);
    const std::int32_t end = std::min(last_row, height);
    if (width <= 0 || first >= end) {
        return;
    }
    const std::size_t w = static_cast<std::size_t>(width);
    std::memmove(target, source + static_cast<std::size_t>(first) * w,
                 static_cast<std::size_t>(end - first) * w * sizeof(std::uint32_t));
}

// Entry k serves factor k + 2; the range check in upscale_pixel_art must match this table's size.
const upscaler::UpscalePassFn* const kPassesByFactor[5] = {
    upscaler::kPassesFactor2, upscaler::kPassesFactor3, upscaler::kPassesFactor4,
    upscaler::kPassesFactor5, upscaler::kPassesFactor6,
};

} // namespace

void upscale_pixel_art(std::size_t factor, const std::uint32_t* source, std::uint32_t* target, std::int32_t width,
                       std::int32_t height, UpscaleColorFormat format, const UpscaleSettings& settings,
                       std::int32_t first_row, std::int32_t last_row) {
    if (factor == 1) {
        copy_rows(source, target, width, height, first_row, last_row);
        return;
    }
    // The unsigned value lets one comparison reject any format outside 0 to 2 before it is used as
    // an index.
    const auto format_index = static_cast<std::uint32_t>(format);
    if (factor < 2 || factor > 6 || format_index > 2) {
        return;
    }
    kPassesByFactor[factor - 2][format_index](source, target, width, height, settings, first_row, last_row);
}

double color_distance_rgb(std::uint32_t a, std::uint32_t b) { return upscaler::distance_rgb(a, b); }

double color_distance_argb(std::uint32_t a, std::uint32_t b) { return upscaler::distance_argb(a, b); }

double color_distance_direct(std::uint32_t a, std::uint32_t b) { return upscaler::distance_direct(a, b); }

std::uint32_t mix_rgb(std::uint32_t front, std::uint32_t back, std::uint32_t m, std::uint32_t n) {
    return upscaler::mix_rgb_value(front, back, m, n);
}

std::uint32_t mix_argb(std::uint32_t front, std::uint32_t back, std::uint32_t m, std::uint32_t n) {
    return upscaler::mix_argb_value(front, back, m, n);
}

} // namespace gvda
