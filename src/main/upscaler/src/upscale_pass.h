// The scan loop shared by the fifteen passes: edge analysis of every 2x2 square,
// the per-corner blend decision and the output blocks, fixed per factor and format.
#pragma once

#include "color_math.h"
#include "edge_kernels.h"
#include "upscaler/pixel_art_upscaler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gvda::upscaler {

enum class CornerBlend : std::uint8_t { None = 0, Normal = 1, Strong = 2 };

/// Four corner classes of one source pixel, 2 bits each: top-left (bits 0-1),
/// top-right (2-3), bottom-right (4-5), bottom-left (6-7).
using PixelBlendInfo = std::uint8_t;

template <UpscaleColorFormat F>
struct FormatTraits;

template <>
struct FormatTraits<UpscaleColorFormat::Rgb> {
    static constexpr bool kRepeatBorder = true;
    using Mix = RgbMix;
    [[gnu::always_inline]] static double distance(std::uint32_t a, std::uint32_t b) { return distance_rgb(a, b); }
    [[gnu::always_inline]] static DistancePair distance_pair(std::uint32_t a0, std::uint32_t b0, std::uint32_t a1,
                                                             std::uint32_t b1) {
        return {distance(a0, b0), distance(a1, b1)};
    }
};

template <>
struct FormatTraits<UpscaleColorFormat::Argb> {
    static constexpr bool kRepeatBorder = false;
    using Mix = ArgbMix;
    [[gnu::always_inline]] static double distance(std::uint32_t a, std::uint32_t b) { return distance_argb(a, b); }
    [[gnu::always_inline]] static DistancePair distance_pair(std::uint32_t a0, std::uint32_t b0, std::uint32_t a1,
                                                             std::uint32_t b1) {
        return {distance(a0, b0), distance(a1, b1)};
    }
};

template <>
struct FormatTraits<UpscaleColorFormat::ArgbDirect> {
    static constexpr bool kRepeatBorder = false;
    using Mix = ArgbMix;
    [[gnu::always_inline]] static double distance(std::uint32_t a, std::uint32_t b) { return distance_direct(a, b); }
    [[gnu::always_inline]] static DistancePair distance_pair(std::uint32_t a0, std::uint32_t b0, std::uint32_t a1,
                                                             std::uint32_t b1) {
        return distance_direct_pair(a0, b0, a1, b1);
    }
};

/// Source rows y - 1 to y + 2 of the current scan position: clamped into the image
/// when the border repeats, null outside it otherwise.
struct SourceRows {
    const std::uint32_t* row[4];
};

/// Reads P(x + dx, y + dy), dx and dy from -1 to 2, where the whole 4x4 window
/// lies inside the image.
struct InteriorReader {
    SourceRows rows;
    std::ptrdiff_t x;
    std::uint32_t get(int dx, int dy) const { return rows.row[dy + 1][x + dx]; }
};

/// Reads P(x + dx, y + dy) anywhere, by the format's rule for outside pixels.
template <bool RepeatBorder>
struct BorderReader {
    SourceRows rows;
    std::int64_t x;
    std::int64_t width;
    std::uint32_t get(int dx, int dy) const {
        const std::uint32_t* row = rows.row[dy + 1];
        const std::int64_t column = x + dx;
        if constexpr (RepeatBorder) {
            return row[std::clamp<std::int64_t>(column, 0, width - 1)];
        } else {
            return row != nullptr && column >= 0 && column < width ? row[column] : 0u;
        }
    }
};

/// The reader of column x; out-of-line helpers rebuild theirs from the row table so
/// that the scan loop hands them only a pointer and the column.
template <class Reader>
inline Reader make_reader(const SourceRows& rows, std::int64_t x, std::int64_t width) {
    if constexpr (std::is_same_v<Reader, InteriorReader>) {
        (void)width;
        return InteriorReader{rows, static_cast<std::ptrdiff_t>(x)};
    } else {
        return Reader{rows, x, width};
    }
}

/// Classes that one square gives, each already in its field of the receiving pixel.
struct SquareClasses {
    PixelBlendInfo top_left_pixel = 0;     // TL's bottom-right corner
    PixelBlendInfo top_right_pixel = 0;    // TR's bottom-left corner
    PixelBlendInfo bottom_left_pixel = 0;  // BL's top-right corner
    PixelBlendInfo bottom_right_pixel = 0; // BR's top-left corner
};

/// Scores of a square that the shortcut did not skip; out of line, flat areas never get here.
template <class Traits, class Reader>
[[gnu::noinline]] SquareClasses score_square(const SourceRows& rows, std::int64_t x, std::int64_t width,
                                             const UpscaleSettings& settings) {
    const Reader q = make_reader<Reader>(rows, x, width);
    SquareClasses out;
    const std::uint32_t tl = q.get(0, 0);
    const std::uint32_t tr = q.get(1, 0);
    const std::uint32_t bl = q.get(0, 1);
    const std::uint32_t br = q.get(1, 1);
    const DistancePair a12 = Traits::distance_pair(q.get(-1, 1), tl, tl, q.get(1, -1));
    const DistancePair a34 = Traits::distance_pair(q.get(0, 2), br, br, q.get(2, 0));
    const DistancePair m12 = Traits::distance_pair(q.get(-1, 0), bl, bl, q.get(1, 2));
    const DistancePair m34 = Traits::distance_pair(q.get(0, -1), tr, tr, q.get(2, 1));
    const DistancePair centers = Traits::distance_pair(bl, tr, tl, br);
    const double a1 = a12.first, a2 = a12.second, a3 = a34.first, a4 = a34.second, a_center = centers.first;
    const double m1 = m12.first, m2 = m12.second, m3 = m34.first, m4 = m34.second, m_center = centers.second;
    const double anti = (((a1 + a2) + a3) + a4) + settings.center_weight * a_center;
    const double main = (((m1 + m2) + m3) + m4) + settings.center_weight * m_center;
    if (main > anti) {
        // The edge runs along the anti-diagonal, between TL and BR.
        const auto blend = static_cast<PixelBlendInfo>(
            main > anti * settings.strong_edge_ratio ? CornerBlend::Strong : CornerBlend::Normal);
        if (!(tl == tr || tl == bl)) {
            out.top_left_pixel = static_cast<PixelBlendInfo>(blend << 4);
        }
        if (!(br == bl || br == tr)) {
            out.bottom_right_pixel = blend;
        }
    } else if (anti > main) {
        const auto blend = static_cast<PixelBlendInfo>(
            anti > main * settings.strong_edge_ratio ? CornerBlend::Strong : CornerBlend::Normal);
        if (!(tr == tl || tr == br)) {
            out.top_right_pixel = static_cast<PixelBlendInfo>(blend << 6);
        }
        if (!(bl == br || bl == tl)) {
            out.bottom_left_pixel = static_cast<PixelBlendInfo>(blend << 2);
        }
    }
    return out;
}

/// Edge analysis of the square whose top-left pixel is q's (0, 0), q reading column x
/// of `rows`.
template <class Traits, class Reader>
[[gnu::always_inline]] inline SquareClasses analyse_square(const Reader& q, const SourceRows& rows, std::int64_t x,
                                                           std::int64_t width, const UpscaleSettings& settings) {
    const std::uint32_t tl = q.get(0, 0);
    const std::uint32_t tr = q.get(1, 0);
    const std::uint32_t bl = q.get(0, 1);
    const std::uint32_t br = q.get(1, 1);
    if ((tl == tr && bl == br) || (tl == bl && tr == br)) [[likely]] {
        return {};
    }
    return score_square<Traits, Reader>(rows, x, width, settings);
}

/// Frame neighbour F(dx, dy) of rotation R: the neighbourhood turned clockwise R times.
template <int R, class Reader>
inline std::uint32_t frame_pixel(const Reader& q, int dx, int dy) {
    if constexpr (R == 0) {
        return q.get(dx, dy);
    } else if constexpr (R == 1) {
        return q.get(dy, -dx);
    } else if constexpr (R == 2) {
        return q.get(-dx, -dy);
    } else {
        return q.get(-dy, dx);
    }
}

struct KernelChoice {
    bool blend = false;
    EdgeKernel kind = EdgeKernel::Corner;
    std::uint32_t color = 0;
};

/// Blend decision for the corner that rotation R serves; reads source pixels only.
template <int R, class Traits, class Reader>
inline KernelChoice choose_edge_kernel(PixelBlendInfo info, const Reader& q, double same_color_limit,
                                       double steep_ratio) {
    const unsigned b = (static_cast<unsigned>(info) << (2 * R) | static_cast<unsigned>(info) >> (8 - 2 * R)) & 0xFFu;
    if ((b & 0x30u) == 0) {
        return {};
    }
    const std::uint32_t center = q.get(0, 0);
    const std::uint32_t top = frame_pixel<R>(q, 0, -1);
    const std::uint32_t top_right = frame_pixel<R>(q, 1, -1);
    const std::uint32_t left = frame_pixel<R>(q, -1, 0);
    const std::uint32_t right = frame_pixel<R>(q, 1, 0);
    const std::uint32_t bottom_left = frame_pixel<R>(q, -1, 1);
    const std::uint32_t bottom = frame_pixel<R>(q, 0, 1);
    const std::uint32_t bottom_right = frame_pixel<R>(q, 1, 1);
    const auto same = [same_color_limit](std::uint32_t x, std::uint32_t y) {
        return Traits::distance(x, y) < same_color_limit;
    };

    bool line_blend;
    if ((b & 0x20u) != 0) {
        line_blend = true;
    } else if ((b & 0x0Cu) != 0 && !same(center, bottom_left)) {
        line_blend = false;
    } else if (b >= 0x40u && !same(center, top_right)) {
        line_blend = false;
    } else if (same(center, bottom_right)) {
        line_blend = true;
    } else {
        line_blend = !(same(bottom_left, bottom) && same(bottom, bottom_right) && same(bottom_right, right) &&
                       same(right, top_right));
    }

    const DistancePair to_neighbour = Traits::distance_pair(center, right, center, bottom);
    const double to_right = to_neighbour.first;
    const double to_bottom = to_neighbour.second;
    KernelChoice choice{true, EdgeKernel::Corner, to_right <= to_bottom ? right : bottom};
    if (!line_blend) {
        return choice;
    }
    const DistancePair cross = Traits::distance_pair(right, bottom_left, bottom, top_right);
    const double shallow_pair = cross.first;
    const double steep_pair = cross.second;
    const bool steep = steep_ratio * steep_pair <= shallow_pair && center != top_right && top != top_right;
    const bool shallow = steep_ratio * shallow_pair <= steep_pair && center != bottom_left && left != bottom_left;
    choice.kind = shallow && steep ? EdgeKernel::SteepAndShallow
                  : shallow        ? EdgeKernel::Shallow
                  : steep          ? EdgeKernel::Steep
                                   : EdgeKernel::Diagonal;
    return choice;
}

template <int N, class Traits, int R, class Reader>
inline void paint_corner(const Reader& q, PixelBlendInfo info, const OutputBlock& block,
                         const UpscaleSettings& settings) {
    const KernelChoice choice = choose_edge_kernel<R, Traits>(info, q, settings.same_color_limit, settings.steep_ratio);
    if (!choice.blend) {
        return;
    }
    using Mix = typename Traits::Mix;
    switch (choice.kind) {
    case EdgeKernel::Shallow: apply_edge_kernel<N, Mix, EdgeKernel::Shallow, R>(choice.color, block); break;
    case EdgeKernel::Steep: apply_edge_kernel<N, Mix, EdgeKernel::Steep, R>(choice.color, block); break;
    case EdgeKernel::SteepAndShallow:
        apply_edge_kernel<N, Mix, EdgeKernel::SteepAndShallow, R>(choice.color, block);
        break;
    case EdgeKernel::Diagonal: apply_edge_kernel<N, Mix, EdgeKernel::Diagonal, R>(choice.color, block); break;
    case EdgeKernel::Corner:
    case EdgeKernel::Count: apply_edge_kernel<N, Mix, EdgeKernel::Corner, R>(choice.color, block); break;
    }
}

/// Paints the blended corners of a filled block, rotations 0 to 3 in order.
template <int N, class Traits, class Reader>
[[gnu::noinline]] void paint_corners(const SourceRows& rows, std::int64_t x, std::int64_t width, PixelBlendInfo info,
                                     const OutputBlock block, const UpscaleSettings& settings) {
    const Reader q = make_reader<Reader>(rows, x, width);
    paint_corner<N, Traits, 0>(q, info, block, settings);
    paint_corner<N, Traits, 1>(q, info, block, settings);
    paint_corner<N, Traits, 2>(q, info, block, settings);
    paint_corner<N, Traits, 3>(q, info, block, settings);
}

template <bool RepeatBorder>
inline const std::uint32_t* source_row(const std::uint32_t* source, std::int64_t y, std::int32_t width,
                                       std::int32_t height) {
    if constexpr (RepeatBorder) {
        y = std::clamp<std::int64_t>(y, 0, height - 1);
    } else if (y < 0 || y >= height) {
        return nullptr;
    }
    return source + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

template <bool RepeatBorder>
inline SourceRows source_rows(const std::uint32_t* source, std::int64_t y, std::int32_t width, std::int32_t height) {
    SourceRows rows;
    for (int k = 0; k < 4; ++k) {
        rows.row[k] = source_row<RepeatBorder>(source, y - 1 + k, width, height);
    }
    return rows;
}

/// What the scan of one source row writes: the scratch row of blend classes, the
/// first target row of the row's blocks, the target stride and the source width.
struct RowScan {
    std::uint8_t* scratch;
    std::uint32_t* block_row;
    std::ptrdiff_t stride;
    std::int32_t width;
};

/// Step x of a row scan: completes pixel x's classes, hands the next row its corners
/// (pending collects those of pixel (x, y + 1)) and writes pixel x's block.
template <int N, class Traits, class Reader>
[[gnu::always_inline]] inline void scan_pixel(const std::uint32_t* r0, const std::uint32_t* r1,
                                              const std::uint32_t* r2, const std::uint32_t* r3, std::int32_t x,
                                              const RowScan& scan, PixelBlendInfo& pending,
                                              const UpscaleSettings& settings) {
    // The row pointers arrive as plain values: the byte stores into the scratch row
    // could otherwise alias a row table in memory and force reloads every pixel.
    const SourceRows rows{{r0, r1, r2, r3}};
    const Reader q = make_reader<Reader>(rows, x, scan.width);
    PixelBlendInfo info = scan.scratch[x];
    const std::uint32_t tl = q.get(0, 0);
    const std::uint32_t tr = q.get(1, 0);
    const std::uint32_t bl = q.get(0, 1);
    const std::uint32_t br = q.get(1, 1);
    if ((tl == tr && bl == br) || (tl == bl && tr == br)) [[likely]] {
        // The square gives no corner; the pending corners of pixel x + 1 start empty.
        scan.scratch[x] = pending;
        pending = 0;
    } else {
        const SourceRows table{{r0, r1, r2, r3}};
        const SquareClasses classes = score_square<Traits, Reader>(table, x, scan.width, settings);
        info |= classes.top_left_pixel;
        pending |= classes.bottom_left_pixel;
        scan.scratch[x] = pending;
        if (x + 1 < scan.width) {
            scan.scratch[x + 1] |= classes.top_right_pixel;
            pending = classes.bottom_right_pixel;
        }
    }
    const std::uint32_t pixel = tl;
    std::uint32_t* const cells = scan.block_row + static_cast<std::ptrdiff_t>(x) * N;
#pragma GCC unroll 6
    for (int j = 0; j < N; ++j) {
        std::uint32_t* row = cells + j * scan.stride;
        for (int i = 0; i < N; ++i) {
            row[i] = pixel;
        }
    }
    if (info != 0) {
        const SourceRows table{{r0, r1, r2, r3}};
        paint_corners<N, Traits, Reader>(table, x, scan.width, info, OutputBlock{cells, scan.stride}, settings);
    }
}

/// Scans one source row, with unchecked reads where the square's window lies inside.
template <int N, class Traits>
void scan_row(const SourceRows rows, bool rows_inside, const RowScan scan, PixelBlendInfo pending,
              const UpscaleSettings& settings) {
    constexpr bool kRepeat = Traits::kRepeatBorder;
    const std::int32_t width = scan.width;
    const std::uint32_t* const r0 = rows.row[0];
    const std::uint32_t* const r1 = rows.row[1];
    const std::uint32_t* const r2 = rows.row[2];
    const std::uint32_t* const r3 = rows.row[3];
    const std::int32_t fast_begin = rows_inside ? std::min(1, width) : width;
    const std::int32_t fast_end = rows_inside ? std::max(width - 2, fast_begin) : width;
    for (std::int32_t x = 0; x < fast_begin; ++x) {
        scan_pixel<N, Traits, BorderReader<kRepeat>>(r0, r1, r2, r3, x, scan, pending, settings);
    }
    for (std::int32_t x = fast_begin; x < fast_end; ++x) {
        scan_pixel<N, Traits, InteriorReader>(r0, r1, r2, r3, x, scan, pending, settings);
    }
    for (std::int32_t x = fast_end; x < width; ++x) {
        scan_pixel<N, Traits, BorderReader<kRepeat>>(r0, r1, r2, r3, x, scan, pending, settings);
    }
}

/// One pass of factor N in format F over source rows [first_row, last_row), clamped.
template <int N, UpscaleColorFormat F>
void run_upscale_pass(const std::uint32_t* source, std::uint32_t* target, std::int32_t width, std::int32_t height,
                      const UpscaleSettings& settings, std::int32_t first_row, std::int32_t last_row) {
    using Traits = FormatTraits<F>;
    constexpr bool kRepeat = Traits::kRepeatBorder;
    const std::int32_t first = std::max(first_row, 0);
    const std::int32_t end = std::min(last_row, height);
    if (width <= 0 || first >= end) {
        return;
    }
    // Sizes and offsets in size_t: a target can exceed 2^32 pixels.
    const std::size_t w = static_cast<std::size_t>(width);
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(N) * width;
    const std::size_t block_row_pixels = static_cast<std::size_t>(stride) * N;
    const auto inside = [height](std::int64_t y) { return kRepeat || (y - 1 >= 0 && y + 2 < height); };

    // Blend classes of the row being scanned live in the tail of the last target row
    // of this call; entry x is overwritten only by the blocks of pixels at or right
    // of x, after its last use.
    auto* const scratch =
        reinterpret_cast<std::uint8_t*>(target + block_row_pixels * static_cast<std::size_t>(end)) - w;

    // Pre-pass: the squares of the row above give row `first` its top corners.
    std::memset(scratch, 0, w);
    {
        const std::int64_t y0 = static_cast<std::int64_t>(first) - 1;
        const SourceRows rows = source_rows<kRepeat>(source, y0, width, height);
        if constexpr (!kRepeat) {
            const SquareClasses classes =
                analyse_square<Traits>(BorderReader<kRepeat>{rows, -1, width}, rows, -1, width, settings);
            scratch[0] |= classes.bottom_right_pixel;
        }
        for (std::int32_t x = 0; x < width; ++x) {
            const SquareClasses classes =
                analyse_square<Traits>(BorderReader<kRepeat>{rows, x, width}, rows, x, width, settings);
            scratch[x] |= classes.bottom_left_pixel;
            if (x + 1 < width) {
                scratch[x + 1] |= classes.bottom_right_pixel;
            }
        }
    }

    for (std::int32_t y = first; y < end; ++y) {
        const SourceRows rows = source_rows<kRepeat>(source, y, width, height);
        PixelBlendInfo pending = 0;
        if constexpr (!kRepeat) {
            const SquareClasses classes =
                analyse_square<Traits>(BorderReader<kRepeat>{rows, -1, width}, rows, -1, width, settings);
            scratch[0] |= classes.top_right_pixel;
            pending = classes.bottom_right_pixel;
        }
        const RowScan scan{scratch, target + block_row_pixels * static_cast<std::size_t>(y), stride, width};
        scan_row<N, Traits>(rows, inside(y), scan, pending, settings);
    }
}

} // namespace gvda::upscaler
