// Output kernels: the fixed cell patterns that paint one blended corner of a
// source pixel's N x N output block, for factors 2 to 6 and rotations 0 to 3.
#pragma once

#include "color_math.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace gvda::upscaler {

// The enumerator's value is the low part of the key factor * 8 + kind in kernel_pattern, so real
// kinds must stay below 8. Count has no pattern.
enum class EdgeKernel : std::uint8_t { Shallow, Steep, SteepAndShallow, Diagonal, Corner, Count };
inline constexpr int kEdgeKernelCount = static_cast<int>(EdgeKernel::Count);

/// The target cells of one source pixel: cell (i, j) is cells[j * stride + i].
struct OutputBlock {
    // Top-left cell of the block. scan_pixel fills the block with the source pixel before a kernel
    // mixes into it.
    std::uint32_t* cells;
    std::ptrdiff_t stride; // target row stride in pixels
};

// A mixed cell ends with top byte 0, while a kCopy cell bypasses this and keeps the top byte of
// the source colour.
struct RgbMix {
    template <std::uint32_t M, std::uint32_t N>
    static std::uint32_t mix(std::uint32_t front, std::uint32_t back) {
        return mix_rgb_value(front, back, M, N);
    }
};

// A transparent front lowers alpha but leaves the colour alone: weight 1/4 with front alpha 0 over
// back alpha 255 gives alpha (765 + 2) / 4 = 191 and the back's channels.
struct ArgbMix {
    template <std::uint32_t M, std::uint32_t N>
    static std::uint32_t mix(std::uint32_t front, std::uint32_t back) {
        return mix_argb_value(front, back, M, N);
    }
};

/// One entry of a pattern in the frame of rotation 0: mix weight m/n, or a copy when n is 0.
struct KernelCell {
    std::uint8_t i;
    std::uint8_t j;
    std::uint8_t m;
    std::uint8_t n;
};

// The array size fits the longest pattern, SteepAndShallow at factor 6. Unused entries are all
// zero, which reads as a copy into cell (0, 0), so count must equal the number of listed cells
// exactly.
struct KernelPattern {
    KernelCell cells[16];
    std::size_t count;
};

inline constexpr std::uint8_t kCopy = 0;

/// The pattern of `kind` at `factor`, in the order of writing.
constexpr KernelPattern kernel_pattern(int factor, EdgeKernel kind) {
    using K = EdgeKernel;
    // Eight keys per factor keep the factors apart: Steep at factor 3 is 3 * 8 + 1 = 25. No
    // pattern lists a cell twice; a repeat would blend it twice.
    switch (factor * 8 + static_cast<int>(kind)) {
    case 2 * 8 + static_cast<int>(K::SteepAndShallow): return {{{0, 1, 1, 4}, {1, 0, 1, 4}, {1, 1, 5, 6}}, 3};
    // At each factor Steep is this pattern with i and j swapped, so a change to one needs the
    // mirrored change in the other.
    case 2 * 8 + static_cast<int>(K::Shallow): return {{{0, 1, 1, 4}, {1, 1, 3, 4}}, 2};
    case 2 * 8 + static_cast<int>(K::Steep): return {{{1, 0, 1, 4}, {1, 1, 3, 4}}, 2};
    case 2 * 8 + static_cast<int>(K::Diagonal): return {{{1, 1, 1, 2}}, 1};
    case 2 * 8 + static_cast<int>(K::Corner): return {{{1, 1, 21, 100}}, 1};

    case 3 * 8 + static_cast<int>(K::SteepAndShallow):
        return {{{0, 2, 1, 4}, {2, 0, 1, 4}, {1, 2, 3, 4}, {2, 1, 3, 4}, {2, 2, 0, kCopy}}, 5};
    case 3 * 8 + static_cast<int>(K::Shallow): return {{{0, 2, 1, 4}, {2, 1, 1, 4}, {1, 2, 3, 4}, {2, 2, 0, kCopy}}, 4};
    case 3 * 8 + static_cast<int>(K::Steep): return {{{2, 0, 1, 4}, {1, 2, 1, 4}, {2, 1, 3, 4}, {2, 2, 0, kCopy}}, 4};
    case 3 * 8 + static_cast<int>(K::Diagonal): return {{{2, 1, 1, 8}, {1, 2, 1, 8}, {2, 2, 7, 8}}, 3};
    case 3 * 8 + static_cast<int>(K::Corner): return {{{2, 2, 45, 100}}, 1};

    case 4 * 8 + static_cast<int>(K::Shallow):
        return {{{0, 3, 1, 4}, {2, 2, 1, 4}, {1, 3, 3, 4}, {3, 2, 3, 4}, {2, 3, 0, kCopy}, {3, 3, 0, kCopy}}, 6};
    case 4 * 8 + static_cast<int>(K::Steep):
        return {{{3, 0, 1, 4}, {2, 2, 1, 4}, {3, 1, 3, 4}, {2, 3, 3, 4}, {3, 2, 0, kCopy}, {3, 3, 0, kCopy}}, 6};
    case 4 * 8 + static_cast<int>(K::SteepAndShallow):
        // Cell (2, 2) has weight 1/4 in both single patterns and 1/3 here. Cells (2, 3) and (3, 2)
        // are a copy in one and 3/4 in the other; here both are copies.
        return {{{1, 3, 3, 4}, {3, 1, 3, 4}, {0, 3, 1, 4}, {3, 0, 1, 4}, {2, 2, 1, 3},
                 {3, 3, 0, kCopy}, {2, 3, 0, kCopy}, {3, 2, 0, kCopy}},
                8};
    case 4 * 8 + static_cast<int>(K::Diagonal): return {{{2, 3, 1, 2}, {3, 2, 1, 2}, {3, 3, 0, kCopy}}, 3};
    case 4 * 8 + static_cast<int>(K::Corner): return {{{3, 3, 68, 100}, {2, 3, 9, 100}, {3, 2, 9, 100}}, 3};

    case 5 * 8 + static_cast<int>(K::Shallow):
        return {{{0, 4, 1, 4}, {2, 3, 1, 4}, {4, 2, 1, 4}, {1, 4, 3, 4}, {3, 3, 3, 4},
                 {2, 4, 0, kCopy}, {3, 4, 0, kCopy}, {4, 4, 0, kCopy}, {4, 3, 0, kCopy}},
                9};
    case 5 * 8 + static_cast<int>(K::Steep):
        return {{{4, 0, 1, 4}, {3, 2, 1, 4}, {2, 4, 1, 4}, {4, 1, 3, 4}, {3, 3, 3, 4},
                 {4, 2, 0, kCopy}, {4, 3, 0, kCopy}, {4, 4, 0, kCopy}, {3, 4, 0, kCopy}},
                9};
    case 5 * 8 + static_cast<int>(K::SteepAndShallow):
        // Not a plain union of Shallow and Steep: cell (3, 3) is 3/4 in both of them but 2/3 here.
        return {{{4, 0, 1, 4}, {3, 2, 1, 4}, {4, 1, 3, 4}, {0, 4, 1, 4}, {2, 3, 1, 4}, {1, 4, 3, 4},
                 {3, 3, 2, 3}, {4, 2, 0, kCopy}, {4, 3, 0, kCopy}, {4, 4, 0, kCopy}, {2, 4, 0, kCopy},
                 {3, 4, 0, kCopy}},
                12};
    case 5 * 8 + static_cast<int>(K::Diagonal):
        return {{{2, 4, 1, 8}, {3, 3, 1, 8}, {4, 2, 1, 8}, {3, 4, 7, 8}, {4, 3, 7, 8}, {4, 4, 0, kCopy}}, 6};
    case 5 * 8 + static_cast<int>(K::Corner): return {{{4, 4, 86, 100}, {3, 4, 23, 100}, {4, 3, 23, 100}}, 3};

    case 6 * 8 + static_cast<int>(K::Shallow):
        return {{{0, 5, 1, 4}, {2, 4, 1, 4}, {4, 3, 1, 4}, {1, 5, 3, 4}, {3, 4, 3, 4}, {5, 3, 3, 4},
                 {2, 5, 0, kCopy}, {3, 5, 0, kCopy}, {4, 5, 0, kCopy}, {5, 5, 0, kCopy}, {4, 4, 0, kCopy},
                 {5, 4, 0, kCopy}},
                12};
    case 6 * 8 + static_cast<int>(K::Steep):
        return {{{5, 0, 1, 4}, {4, 2, 1, 4}, {3, 4, 1, 4}, {5, 1, 3, 4}, {4, 3, 3, 4}, {3, 5, 3, 4},
                 {5, 2, 0, kCopy}, {5, 3, 0, kCopy}, {5, 4, 0, kCopy}, {5, 5, 0, kCopy}, {4, 4, 0, kCopy},
                 {4, 5, 0, kCopy}},
                12};
    case 6 * 8 + static_cast<int>(K::SteepAndShallow):
        // Where the single patterns overlap, the stronger entry stands: (3, 4) is 3/4 in Shallow
        // and 1/4 in Steep, and stays 3/4.
        return {{{5, 0, 1, 4}, {4, 2, 1, 4}, {5, 1, 3, 4}, {4, 3, 3, 4}, {0, 5, 1, 4}, {2, 4, 1, 4},
                 {1, 5, 3, 4}, {3, 4, 3, 4}, {5, 2, 0, kCopy}, {5, 3, 0, kCopy}, {5, 4, 0, kCopy},
                 {5, 5, 0, kCopy}, {4, 4, 0, kCopy}, {4, 5, 0, kCopy}, {2, 5, 0, kCopy}, {3, 5, 0, kCopy}},
                16};
    case 6 * 8 + static_cast<int>(K::Diagonal):
        return {{{3, 5, 1, 2}, {4, 4, 1, 2}, {5, 3, 1, 2}, {5, 4, 0, kCopy}, {5, 5, 0, kCopy}, {4, 5, 0, kCopy}}, 6};
    case 6 * 8 + static_cast<int>(K::Corner):
        return {{{5, 5, 97, 100}, {5, 4, 42, 100}, {4, 5, 42, 100}, {3, 5, 6, 100}, {5, 3, 6, 100}}, 5};
    // An empty pattern turns into a build error through the count check in apply_edge_kernel.
    default: return {{}, 0};
    }
}

/// Column and row of pattern cell (i, j) under rotation R of an N x N block.
template <int N, int R>
constexpr std::pair<int, int> rotated_cell(int i, int j) {
    // For N = 3, cell (2, 2) goes to (2, 0), (0, 0) and (0, 2) under R = 1, 2 and 3: top-right,
    // top-left, bottom-left. This turn must agree with frame_pixel and with the bit rotation in
    // choose_edge_kernel, or the colour chosen for one corner is painted in another.
    static_assert(R >= 0 && R < 4);
    if constexpr (R == 0) {
        return {i, j};
    } else if constexpr (R == 1) {
        return {j, N - 1 - i};
    } else if constexpr (R == 2) {
        return {N - 1 - i, N - 1 - j};
    } else {
        return {N - 1 - j, i};
    }
}

// Mixing reads the cell it writes, so paint left by an earlier rotation becomes the back colour of
// a later one, and the order of rotations affects the result. Passing C as a template argument
// requires KernelCell to keep only public, non-mutable members.
template <int N, class Mix, int R, KernelCell C>
inline void write_kernel_cell(std::uint32_t color, const OutputBlock& block) {
    constexpr std::pair<int, int> cell = rotated_cell<N, R>(C.i, C.j);
    std::uint32_t* target = block.cells + cell.second * block.stride + cell.first;
    // Decided at build time, so mix is never instantiated with N = 0, which would divide by zero.
    if constexpr (C.n == kCopy) {
        *target = color;
    } else {
        *target = Mix::template mix<C.m, C.n>(color, *target);
    }
}

/// Paints the pattern of kind K through rotation R into `block`: straight-line code
/// with every cell and weight fixed at build time.
template <int N, class Mix, EdgeKernel K, int R>
inline void apply_edge_kernel(std::uint32_t color, const OutputBlock& block) {
    // Static storage lets the lambda below use the pattern in constant expressions without
    // capturing it.
    static constexpr KernelPattern pattern = kernel_pattern(N, K);
    static_assert(pattern.count > 0, "no pattern for this factor and kind");
    // The comma fold runs left to right, so cells are written in table order.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (write_kernel_cell<N, Mix, R, pattern.cells[I]>(color, block), ...);
    }(std::make_index_sequence<pattern.count>{});
}

} // namespace gvda::upscaler
