// Output kernels, called directly: the known cell values of each factor, and every
// kernel compared with its grid in the frame of rotation 0 mapped through the cell rule.
#include "edge_kernels.h"
#include "reference_upscaler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using gvda::upscaler::ArgbMix;
using gvda::upscaler::EdgeKernel;
using gvda::upscaler::OutputBlock;
using gvda::upscaler::RgbMix;

// Mixes nothing: logs every mix and returns a fresh tag, so that a test sees which
// cells were mixed, with which weight, over what, and in which order.
struct RecordingMix {
    // The weights reach mix() as template arguments and are kept here as plain numbers, so that
    // tests can compare them at run time.
    struct Entry {
        std::uint32_t front, back, m, n;
    };
    // One log for all kernels, and mix() only adds to it. A test clears it before calling a
    // kernel, so that tag offsets count from that kernel's first mix.
    static inline std::vector<Entry> log;
    // Lies above the starting cell values, which are 0x10000000 plus a small index, so value >=
    // kTag rules out an untouched cell. A cell holding the copied colour 0x7F123456 passes that
    // test too, but its offset is far beyond the log and log.at() throws.
    static constexpr std::uint32_t kTag = 0x20000000;
    template <std::uint32_t M, std::uint32_t N>
    static std::uint32_t mix(std::uint32_t front, std::uint32_t back) {
        log.push_back({front, back, M, N});
        // The entry is pushed first, so the tag is its index: the first mix returns 0x20000000,
        // the second 0x20000001.
        return kTag + static_cast<std::uint32_t>(log.size() - 1);
    }
};

using KernelFn = void (*)(std::uint32_t, const OutputBlock&);

template <int N, class Mix, int I>
void kernel_entry(std::uint32_t color, const OutputBlock& block) {
    gvda::upscaler::apply_edge_kernel<N, Mix, static_cast<EdgeKernel>(I / 4), I % 4>(color, block);
}

// Expands to one kernel_entry per index from 0 to 19, five kinds of four rotations, in the order
// of the index.
template <int N, class Mix, std::size_t... I>
constexpr std::array<KernelFn, 20> kernels_of(std::index_sequence<I...>) {
    return {&kernel_entry<N, Mix, static_cast<int>(I)>...};
}

// Picks a kernel from run-time values. Row 0 is factor 2, so factor 3 with kind 2 at rotation 1 is
// table[1][9]. Nothing checks the indexes: factor must be 2 to 6 and rotation 0 to 3.
template <class Mix>
KernelFn kernel(int factor, EdgeKernel kind, int rotation) {
    static constexpr std::array<std::array<KernelFn, 20>, 5> table = {
        kernels_of<2, Mix>(std::make_index_sequence<20>{}), kernels_of<3, Mix>(std::make_index_sequence<20>{}),
        kernels_of<4, Mix>(std::make_index_sequence<20>{}), kernels_of<5, Mix>(std::make_index_sequence<20>{}),
        kernels_of<6, Mix>(std::make_index_sequence<20>{})};
    return table[factor - 2][static_cast<int>(kind) * 4 + rotation];
}

// The reference has an enum of its own. Matching by name instead of casting keeps the tests right
// even if the two enums order their kinds differently.
EdgeKernel library_kind(ref::Kind kind) {
    switch (kind) {
    case ref::Kind::Shallow: return EdgeKernel::Shallow;
    case ref::Kind::Steep: return EdgeKernel::Steep;
    case ref::Kind::SteepAndShallow: return EdgeKernel::SteepAndShallow;
    case ref::Kind::Diagonal: return EdgeKernel::Diagonal;
    case ref::Kind::Corner: return EdgeKernel::Corner;
    }
    return EdgeKernel::Count;
}

/// An N x N block inside a wider target, so that the stride matters; cell (i, j).
struct Block {
    // With factor 2 a row is 5 pixels long, so cell (1, 1) is pixel 6. A kernel that took the
    // factor as the stride would write pixel 3, in the padding of row 0.
    static constexpr int kPad = 3;
    int factor;
    std::vector<std::uint32_t> pixels;
    explicit Block(int n, std::uint32_t fill) : factor(n), pixels(static_cast<std::size_t>(n) * (n + kPad), fill) {}
    // i is the column and j the row, as in the cell lists below.
    std::uint32_t& at(int i, int j) { return pixels[static_cast<std::size_t>(j) * (factor + kPad) + i]; }
    // Points into pixels, so the result is usable only while this Block exists.
    OutputBlock output() { return {pixels.data(), factor + kPad}; }
};

// One kernel call. The steps of a case share a block, so a later step mixes over what the earlier
// ones left.
struct Step {
    ref::Kind kind;
    int rotation;
    std::uint32_t color;
};

struct Cell {
    int i, j;
    std::uint32_t value;
};

// The block is filled with back, the steps run in order, and the listed cells are then compared.
// rgb selects RgbMix instead of ArgbMix. Where rest_untouched is false, other cells may have
// changed and are not compared.
struct KernelCase {
    int factor;
    bool rgb;
    std::vector<Step> steps;
    std::uint32_t back;
    std::vector<Cell> cells;
    bool rest_untouched; // every cell not listed keeps `back`
};

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kHalfWhite = 0x80FFFFFF;
// Alpha 0 over full colour bytes: an ARGB mix must not let the hidden colour through. At 21/100
// over opaque black only alpha changes, 255 * 79 / 100 = 201, giving 0xC9000000.
constexpr std::uint32_t kClearWhite = 0x00FFFFFF;
constexpr std::uint32_t kClearRed = 0x00FF0000;

using K = ref::Kind;

std::vector<KernelCase> known_cases() {
    // Both kernels write the same cell, (4, 0) for factor 5 and (5, 0) for factor 6. The first
    // leaves white at 1/4, 0xFF404040; blue then goes over it at 86/100, so red and green fall to
    // 64 * 14 / 100 = 8.96 before rounding. Factor 6 differs only in the second weight, 97/100.
    const std::uint32_t white_then_blue_5 = ref::mix(false, kBlue, ref::mix(false, kWhite, kBlack, 1, 4), 86, 100);
    const std::uint32_t white_then_blue_6 = ref::mix(false, kBlue, ref::mix(false, kWhite, kBlack, 1, 4), 97, 100);
    // Cases with two steps depend on the order. For factor 3, cell (2, 0) is 0xFF404040 after the
    // first step; blue at 45/100 then gives 64 * 55 / 100 = 35.2 (0x23) in red and green, and 35.2
    // + 114.75 = 149.95 (0x96) in blue.
    return {
        // Factor 2.
        {2, false, {{K::Corner, 0, kWhite}}, kBlack, {{1, 1, 0xFF363636}}, true},
        {2, false, {{K::Corner, 2, kWhite}}, kBlack, {{0, 0, 0xFF363636}}, true},
        {2, true, {{K::Corner, 0, kWhite}}, kBlack, {{1, 1, 0x00363636}}, true},
        {2, false, {{K::SteepAndShallow, 0, kWhite}}, kBlack,
         {{0, 1, 0xFF404040}, {1, 0, 0xFF404040}, {1, 1, 0xFFD5D5D5}}, true},
        {2, true, {{K::SteepAndShallow, 0, kWhite}}, kBlack,
         {{0, 1, 0x00404040}, {1, 0, 0x00404040}, {1, 1, 0x00D5D5D5}}, true},
        {2, false, {{K::Shallow, 0, kHalfWhite}}, kBlack, {{0, 1, 0xDF252525}, {1, 1, 0xA0999999}}, true},
        {2, false, {{K::Steep, 1, kWhite}}, kBlack, {{0, 0, 0xFF404040}, {1, 0, 0xFFBFBFBF}}, true},
        {2, false, {{K::Diagonal, 2, kWhite}}, kBlack, {{0, 0, 0xFF808080}}, true},
        {2, false, {{K::Corner, 0, kClearWhite}}, kBlack, {{1, 1, 0xC9000000}}, true},
        {2, false, {{K::Corner, 0, kBlue}}, kClearRed, {{1, 1, 0x360000FF}}, true},
        {2, false, {{K::Corner, 0, kWhite}, {K::SteepAndShallow, 1, kBlue}}, kBlack,
         {{1, 1, 0xFF292968}, {0, 0, 0xFF000040}, {1, 0, 0xFF0000D5}, {0, 1, 0xFF000000}}, true},
        {2, false,
         {{K::SteepAndShallow, 0, kWhite},
          {K::SteepAndShallow, 1, kWhite},
          {K::SteepAndShallow, 2, kWhite},
          {K::SteepAndShallow, 3, kWhite}},
         kBlack, {{0, 0, 0xFFE7E7E7}, {1, 0, 0xFFE7E7E7}, {0, 1, 0xFFE7E7E7}, {1, 1, 0xFFE8E8E8}}, true},
        // Factor 3.
        {3, false, {{K::Corner, 0, kWhite}}, kBlack, {{2, 2, 0xFF737373}}, true},
        {3, false, {{K::Corner, 1, kWhite}}, kBlack, {{2, 0, 0xFF737373}}, true},
        {3, true, {{K::Corner, 0, kWhite}}, kBlack, {{2, 2, 0x00737373}}, true},
        {3, false, {{K::SteepAndShallow, 0, kWhite}}, kBlack,
         {{0, 2, 0xFF404040}, {2, 0, 0xFF404040}, {1, 2, 0xFFBFBFBF}, {2, 1, 0xFFBFBFBF}, {2, 2, kWhite}}, true},
        {3, true, {{K::SteepAndShallow, 0, kWhite}}, kBlack,
         {{0, 2, 0x00404040}, {2, 0, 0x00404040}, {1, 2, 0x00BFBFBF}, {2, 1, 0x00BFBFBF}, {2, 2, kWhite}}, true},
        {3, false, {{K::Diagonal, 0, kWhite}}, kBlack, {{2, 1, 0xFF202020}, {1, 2, 0xFF202020}, {2, 2, 0xFFDFDFDF}},
         true},
        {3, false, {{K::Shallow, 0, kHalfWhite}}, kBlack,
         {{0, 2, 0xDF252525}, {2, 1, 0xDF252525}, {1, 2, 0xA0999999}, {2, 2, kHalfWhite}}, true},
        {3, false, {{K::Corner, 0, kClearWhite}}, kBlack, {{2, 2, 0x8C000000}}, true},
        {3, false, {{K::Corner, 0, kBlue}}, kClearRed, {{2, 2, 0x730000FF}}, true},
        {3, false, {{K::SteepAndShallow, 0, kWhite}}, kBlack, {{2, 0, 0xFF404040}}, false},
        {3, false, {{K::SteepAndShallow, 0, kWhite}, {K::Corner, 1, kBlue}}, kBlack, {{2, 0, 0xFF232396}}, false},
        // Factor 4.
        {4, false, {{K::Corner, 0, kWhite}}, kBlack, {{3, 3, 0xFFADADAD}, {2, 3, 0xFF171717}, {3, 2, 0xFF171717}},
         true},
        {4, false, {{K::Corner, 1, kWhite}}, kBlack, {{3, 0, 0xFFADADAD}, {3, 1, 0xFF171717}, {2, 0, 0xFF171717}},
         true},
        {4, true, {{K::Corner, 0, kWhite}}, kBlack, {{3, 3, 0x00ADADAD}, {2, 3, 0x00171717}, {3, 2, 0x00171717}},
         true},
        {4, true, {{K::Diagonal, 0, kWhite}}, kBlack, {{2, 3, 0x00808080}, {3, 2, 0x00808080}, {3, 3, kWhite}}, true},
        {4, false, {{K::SteepAndShallow, 0, kWhite}}, kBlack,
         {{1, 3, 0xFFBFBFBF},
          {3, 1, 0xFFBFBFBF},
          {0, 3, 0xFF404040},
          {3, 0, 0xFF404040},
          {2, 2, 0xFF555555},
          {3, 3, kWhite},
          {2, 3, kWhite},
          {3, 2, kWhite}},
         true},
        {4, false, {{K::Diagonal, 0, kWhite}}, kBlack, {{2, 3, 0xFF808080}, {3, 2, 0xFF808080}, {3, 3, kWhite}}, true},
        {4, false, {{K::Shallow, 0, kHalfWhite}}, kBlack,
         {{0, 3, 0xDF252525},
          {2, 2, 0xDF252525},
          {1, 3, 0xA0999999},
          {3, 2, 0xA0999999},
          {2, 3, kHalfWhite},
          {3, 3, kHalfWhite}},
         true},
        {4, false, {{K::Corner, 0, kClearWhite}}, kBlack,
         {{3, 3, 0x52000000}, {2, 3, 0xE8000000}, {3, 2, 0xE8000000}}, true},
        {4, false, {{K::Corner, 0, kBlue}}, kClearRed, {{3, 3, 0xAD0000FF}, {2, 3, 0x170000FF}, {3, 2, 0x170000FF}},
         true},
        {4, false, {{K::SteepAndShallow, 0, kWhite}, {K::Corner, 1, kBlue}}, kBlack,
         {{3, 0, 0xFF1414C2}, {3, 1, 0xFFAEAEC5}, {2, 0, 0xFF000017}}, false},
        // Factor 5.
        {5, false, {{K::Corner, 0, kWhite}}, kBlack, {{4, 4, 0xFFDBDBDB}, {3, 4, 0xFF3B3B3B}, {4, 3, 0xFF3B3B3B}},
         true},
        {5, false, {{K::Corner, 1, kWhite}}, kBlack, {{4, 0, 0xFFDBDBDB}, {4, 1, 0xFF3B3B3B}, {3, 0, 0xFF3B3B3B}},
         true},
        {5, true, {{K::Corner, 0, kWhite}}, kBlack, {{4, 4, 0x00DBDBDB}, {3, 4, 0x003B3B3B}, {4, 3, 0x003B3B3B}},
         true},
        {5, false, {{K::SteepAndShallow, 0, kWhite}}, kBlack,
         {{4, 0, 0xFF404040},
          {3, 2, 0xFF404040},
          {0, 4, 0xFF404040},
          {2, 3, 0xFF404040},
          {4, 1, 0xFFBFBFBF},
          {1, 4, 0xFFBFBFBF},
          {3, 3, 0xFFAAAAAA},
          {4, 2, kWhite},
          {4, 3, kWhite},
          {4, 4, kWhite},
          {2, 4, kWhite},
          {3, 4, kWhite}},
         true},
        {5, false, {{K::Diagonal, 0, kWhite}}, kBlack,
         {{2, 4, 0xFF202020},
          {3, 3, 0xFF202020},
          {4, 2, 0xFF202020},
          {3, 4, 0xFFDFDFDF},
          {4, 3, 0xFFDFDFDF},
          {4, 4, kWhite}},
         true},
        {5, false, {{K::Shallow, 0, kHalfWhite}}, kBlack,
         {{0, 4, 0xDF252525},
          {2, 3, 0xDF252525},
          {4, 2, 0xDF252525},
          {1, 4, 0xA0999999},
          {3, 3, 0xA0999999},
          {2, 4, kHalfWhite},
          {3, 4, kHalfWhite},
          {4, 4, kHalfWhite},
          {4, 3, kHalfWhite}},
         true},
        {5, false, {{K::Corner, 0, kClearWhite}}, kBlack,
         {{4, 4, 0x24000000}, {3, 4, 0xC4000000}, {4, 3, 0xC4000000}}, true},
        {5, false, {{K::Corner, 0, kBlue}}, kClearRed, {{4, 4, 0xDB0000FF}, {3, 4, 0x3B0000FF}, {4, 3, 0x3B0000FF}},
         true},
        {5, false, {{K::SteepAndShallow, 0, kWhite}, {K::Corner, 1, kBlue}}, kBlack, {{4, 0, white_then_blue_5}},
         false},
        // Factor 6.
        {6, false, {{K::SteepAndShallow, 0, kWhite}, {K::Corner, 1, kBlue}}, kBlack, {{5, 0, white_then_blue_6}},
         false},
        // A copied cell keeps the new colour's top byte, also 0, in every format.
        {6, true, {{K::Diagonal, 0, kClearWhite}}, kBlack, {{5, 5, kClearWhite}, {4, 4, 0x00808080}}, false},
        {6, false, {{K::Diagonal, 0, kClearWhite}}, kBlack, {{5, 5, kClearWhite}, {4, 4, 0x80000000}}, false},
    };
}

TEST(EdgeKernel, KnownCellValues) {
    for (const KernelCase& c : known_cases()) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << (c.rgb ? " rgb" : " argb") << ", first kind "
                                        << static_cast<int>(c.steps[0].kind) << " rotation " << c.steps[0].rotation
                                        << ", " << c.steps.size() << " steps");
        Block block(c.factor, c.back);
        for (const Step& step : c.steps) {
            // The mixer is a template argument, so the flag chooses between two tables at run
            // time. Both branches have the type KernelFn.
            const KernelFn fn = c.rgb ? kernel<RgbMix>(c.factor, library_kind(step.kind), step.rotation)
                                      : kernel<ArgbMix>(c.factor, library_kind(step.kind), step.rotation);
            fn(step.color, block.output());
        }
        // Marks the cells the case names, so that the sweep below can demand back in the others.
        // It is packed factor x factor, without the block's padding.
        std::vector<bool> listed(static_cast<std::size_t>(c.factor) * c.factor, false);
        for (const Cell& cell : c.cells) {
            EXPECT_EQ(block.at(cell.i, cell.j), cell.value) << "cell (" << cell.i << ", " << cell.j << ")";
            listed[static_cast<std::size_t>(cell.j) * c.factor + cell.i] = true;
        }
        // rest_untouched sits in the loop condition, so a case without it skips the whole sweep.
        for (int j = 0; j < c.factor && c.rest_untouched; ++j) {
            for (int i = 0; i < c.factor; ++i) {
                if (!listed[static_cast<std::size_t>(j) * c.factor + i]) {
                    EXPECT_EQ(block.at(i, j), c.back) << "cell (" << i << ", " << j << ")";
                }
            }
        }
        // The padding beside the block is never written.
        for (int j = 0; j < c.factor; ++j) {
            for (int i = c.factor; i < c.factor + Block::kPad; ++i) {
                EXPECT_EQ(block.at(i, j), c.back);
            }
        }
    }
}

// m / n is the expected weight of the new colour, compared as a ratio.
struct RotatedCell {
    int i, j;
    int m, n; // n == 0: copy
};

struct RotatedCase {
    int factor;
    ref::Kind kind;
    int rotation;
    std::vector<RotatedCell> cells; // every cell the kernel writes
};

TEST(EdgeKernel, RotatedPatternsWriteTheListedCells) {
    // Cells are given where they lie after the turn. A quarter turn takes (i, j) to (j, N - 1 -
    // i), so with factor 4 the corner cell (3, 3) goes to (3, 0), (0, 0) and (0, 3) for rotations
    // 1, 2 and 3.
    const RotatedCase cases[] = {
        {2, K::SteepAndShallow, 3, {{0, 0, 1, 4}, {1, 1, 1, 4}, {0, 1, 5, 6}}},
        {2, K::Steep, 2, {{0, 1, 1, 4}, {0, 0, 3, 4}}},
        {3, K::Shallow, 1, {{2, 2, 1, 4}, {1, 0, 1, 4}, {2, 1, 3, 4}, {2, 0, 1, 0}}},
        {3, K::Diagonal, 3, {{1, 2, 1, 8}, {0, 1, 1, 8}, {0, 2, 7, 8}}},
        {4, K::SteepAndShallow, 2,
         {{2, 0, 3, 4}, {0, 2, 3, 4}, {3, 0, 1, 4}, {0, 3, 1, 4}, {1, 1, 1, 3}, {0, 0, 1, 0}, {1, 0, 1, 0},
          {0, 1, 1, 0}}},
        {4, K::Steep, 3, {{3, 3, 1, 4}, {1, 2, 1, 4}, {2, 3, 3, 4}, {0, 2, 3, 4}, {1, 3, 1, 0}, {0, 3, 1, 0}}},
        {4, K::Corner, 2, {{0, 0, 68, 100}, {1, 0, 9, 100}, {0, 1, 9, 100}}},
        {5, K::Shallow, 2,
         {{4, 0, 1, 4}, {3, 0, 3, 4}, {2, 0, 1, 0}, {1, 0, 1, 0}, {0, 0, 1, 0}, {2, 1, 1, 4}, {1, 1, 3, 4},
          {0, 1, 1, 0}, {0, 2, 1, 4}}},
        {6, K::Shallow, 2,
         {{5, 0, 1, 4}, {4, 0, 3, 4}, {3, 0, 1, 0}, {2, 0, 1, 0}, {1, 0, 1, 0}, {0, 0, 1, 0}, {3, 1, 1, 4},
          {2, 1, 3, 4}, {1, 1, 1, 0}, {0, 1, 1, 0}, {1, 2, 1, 4}, {0, 2, 3, 4}}},
        {6, K::Corner, 3, {{0, 5, 97, 100}, {1, 5, 42, 100}, {0, 4, 42, 100}, {0, 3, 6, 100}, {2, 5, 6, 100}}},
    };
    // Differs from the starting values and from the tags a kernel can produce, so a copied cell
    // cannot be mistaken for an untouched or a mixed one.
    constexpr std::uint32_t kColor = 0x7F123456;
    for (const RotatedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " kind " << static_cast<int>(c.kind)
                                        << " rotation " << c.rotation);
        Block block(c.factor, 0x10000000);
        for (int j = 0; j < c.factor; ++j) {
            for (int i = 0; i < c.factor; ++i) {
                // Each cell starts with a value of its own, for example 0x10000005 for cell (2, 1)
                // at factor 3, so that a stray write or a copy from a neighbour shows.
                block.at(i, j) = 0x10000000u + static_cast<std::uint32_t>(j * c.factor + i);
            }
        }
        RecordingMix::log.clear();
        kernel<RecordingMix>(c.factor, library_kind(c.kind), c.rotation)(kColor, block.output());
        std::vector<bool> written(static_cast<std::size_t>(c.factor) * c.factor, false);
        for (const RotatedCell& cell : c.cells) {
            written[static_cast<std::size_t>(cell.j) * c.factor + cell.i] = true;
            const std::uint32_t value = block.at(cell.i, cell.j);
            // Copies do not pass through the mixer and leave no log entry, so the colour itself is
            // all there is to check.
            if (cell.n == 0) {
                EXPECT_EQ(value, kColor) << "copy into (" << cell.i << ", " << cell.j << ")";
                continue;
            }
            // Must stop here on failure: below kTag the unsigned subtraction on the next line
            // would wrap to a huge index.
            ASSERT_GE(value, RecordingMix::kTag) << "mix into (" << cell.i << ", " << cell.j << ")";
            const RecordingMix::Entry& entry = RecordingMix::log.at(value - RecordingMix::kTag);
            // Cross products compare the ratios and not the terms: a kernel using 17/25 would
            // satisfy a listed 68/100, since 17 * 100 = 68 * 25 = 1700.
            EXPECT_EQ(entry.m * static_cast<std::uint32_t>(cell.n), entry.n * static_cast<std::uint32_t>(cell.m))
                << "weight at (" << cell.i << ", " << cell.j << "): " << entry.m << "/" << entry.n;
        }
        for (int j = 0; j < c.factor; ++j) {
            for (int i = 0; i < c.factor; ++i) {
                if (!written[static_cast<std::size_t>(j) * c.factor + i]) {
                    EXPECT_EQ(block.at(i, j), 0x10000000u + static_cast<std::uint32_t>(j * c.factor + i))
                        << "cell (" << i << ", " << j << ") written";
                }
            }
        }
    }
}

// Every kernel of every factor and rotation is its rotation-0 grid mapped through the
// cell rule, with the grid's weights, and writes each cell at most once.
TEST(EdgeKernel, EveryRotationIsTheMappedPatternWrittenOnce) {
    constexpr std::uint32_t kColor = 0x7F123456;
    for (int factor = 2; factor <= 6; ++factor) {
        for (ref::Kind kind : ref::kAllKinds) {
            for (int rotation = 0; rotation < 4; ++rotation) {
                SCOPED_TRACE(testing::Message() << "factor " << factor << " kind " << static_cast<int>(kind)
                                                << " rotation " << rotation);
                // The starting value depends on the position alone, so later checks can work it
                // out again instead of keeping a copy of the block.
                const auto original = [factor](int column, int row) {
                    return 0x10000000u + static_cast<std::uint32_t>(row * factor + column);
                };
                Block block(factor, 0);
                for (int row = 0; row < factor; ++row) {
                    for (int column = 0; column < factor; ++column) {
                        block.at(column, row) = original(column, row);
                    }
                }
                RecordingMix::log.clear();
                kernel<RecordingMix>(factor, library_kind(kind), rotation)(kColor, block.output());

                // named collects the positions the grid accounts for, after rotation, and mixes
                // counts the grid's mixed cells. They serve the two checks after the loop: no
                // surplus mix, and no write outside the grid.
                std::vector<bool> named(static_cast<std::size_t>(factor) * factor, false);
                std::size_t mixes = 0;
                for (int j = 0; j < factor; ++j) {
                    for (int i = 0; i < factor; ++i) {
                        // The grid is asked at the unrotated (i, j), while the block is read at
                        // the mapped (column, row). The kernel's own rotation is thus checked
                        // against ref::rotate_cell.
                        const ref::Action action = ref::kernel_action(factor, kind, i, j);
                        if (action.type == ref::Action::None) {
                            continue;
                        }
                        int column = 0, row = 0;
                        ref::rotate_cell(factor, rotation, i, j, column, row);
                        named[static_cast<std::size_t>(row) * factor + column] = true;
                        const std::uint32_t value = block.at(column, row);
                        if (action.type == ref::Action::Copy) {
                            EXPECT_EQ(value, kColor) << "copy of (" << i << ", " << j << ")";
                            continue;
                        }
                        ++mixes;
                        ASSERT_GE(value, RecordingMix::kTag) << "mix of (" << i << ", " << j << ")";
                        const RecordingMix::Entry& entry = RecordingMix::log.at(value - RecordingMix::kTag);
                        EXPECT_EQ(entry.front, kColor);
                        // Mixed over the untouched cell: nothing wrote it before.
                        EXPECT_EQ(entry.back, original(column, row)) << "cell (" << i << ", " << j << ")";
                        // Stricter than the listed patterns above: m and n must each match, so an
                        // equal ratio in other terms fails.
                        EXPECT_EQ(entry.m, static_cast<std::uint32_t>(action.m));
                        EXPECT_EQ(entry.n, static_cast<std::uint32_t>(action.n));
                    }
                }
                // No mix that a later write of the same kernel overwrote.
                EXPECT_EQ(RecordingMix::log.size(), mixes);
                // Finds writes to cells the grid leaves alone, which the loop over the grid
                // skipped.
                for (int row = 0; row < factor; ++row) {
                    for (int column = 0; column < factor; ++column) {
                        if (!named[static_cast<std::size_t>(row) * factor + column]) {
                            EXPECT_EQ(block.at(column, row), original(column, row))
                                << "cell (" << column << ", " << row << ") written";
                        }
                    }
                }
            }
        }
    }
}

TEST(EdgeKernel, TransparentOverTransparentClearsMixedCellsAndCopiesTheColour) {
    // Green at alpha 0 is neither 0 nor kClearWhite, so the three outcomes stay distinct:
    // untouched keeps this value, mixed becomes 0, copied becomes kClearWhite.
    constexpr std::uint32_t kBack = 0x0000FF00;
    for (int factor = 2; factor <= 6; ++factor) {
        for (ref::Kind kind : ref::kAllKinds) {
            for (int rotation = 0; rotation < 4; ++rotation) {
                Block block(factor, kBack);
                kernel<ArgbMix>(factor, library_kind(kind), rotation)(kClearWhite, block.output());
                // Packed without padding, so its index is row * factor + column, while block.at()
                // steps over the three extra pixels of each row.
                std::vector<std::uint32_t> expected(static_cast<std::size_t>(factor) * factor, kBack);
                ref::apply_kernel(expected, factor, kind, rotation, kClearWhite, false);
                for (int row = 0; row < factor; ++row) {
                    for (int column = 0; column < factor; ++column) {
                        const std::uint32_t want = expected[static_cast<std::size_t>(row) * factor + column];
                        // Checks the reference before relying on it: a fourth value would mean
                        // that expected itself does not follow the rule under test, so the test
                        // ends there.
                        ASSERT_TRUE(want == kBack || want == 0 || want == kClearWhite);
                        EXPECT_EQ(block.at(column, row), want) << "factor " << factor << " kind "
                                                               << static_cast<int>(kind) << " rotation " << rotation
                                                               << " cell (" << column << ", " << row << ")";
                    }
                }
            }
        }
    }
}

} // namespace
