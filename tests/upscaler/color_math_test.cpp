/*
 * Pins three colour distances and two weighted mixes, doubles included, by exact equality. The
 * expected results are written constants, the separately coded ref::distance, or properties such
 * as symmetry and equal results for scaled weights. distance_of() turns a Distance tag into the
 * matching call, so that one table or loop covers all three distances. Colours are 32-bit words
 * with alpha in the top byte.
 */
#include "upscaler/pixel_art_upscaler.h"

#include "color_math.h"
#include "reference_upscaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>

namespace {

using gvda::color_distance_argb;
using gvda::color_distance_direct;
using gvda::color_distance_rgb;

enum class Distance { Rgb, Argb, Direct };

struct DistanceCase {
    Distance distance;
    std::uint32_t a;
    std::uint32_t b;
    double expected;
};

// Without a default label a compiler can warn about an enumerator that has no case. The -1.0 is
// reached only for a value outside the enum and equals no expected distance.
double distance_of(Distance distance, std::uint32_t a, std::uint32_t b) {
    switch (distance) {
    case Distance::Rgb: return color_distance_rgb(a, b);
    case Distance::Argb: return color_distance_argb(a, b);
    case Distance::Direct: return color_distance_direct(a, b);
    }
    return -1.0;
}

TEST(ColorDistance, KnownValuesAreExact) {
    // A step of 1 in every channel measures 0 as Rgb but just under 1 as Direct. In Argb the
    // smaller alpha scales the colour part and the alpha difference is added: 0x80FFFFFF against
    // opaque black is 254 * 128 / 255 + 127 = 254.498.
    const DistanceCase cases[] = {
        {Distance::Rgb, 0x00FFFFFF, 0x00000000, 254.0},
        {Distance::Rgb, 0x00000000, 0x00FFFFFF, 254.0},
        {Distance::Rgb, 0x00010101, 0x00000000, 0.0},
        {Distance::Rgb, 0xFF102030, 0x00102030, 0.0},
        // One full channel: 255 is measured as 254.
        {Distance::Rgb, 0x00FF0000, 0x00000000, 147.78082275390625},
        {Distance::Rgb, 0x0000FF00, 0x00000000, 227.31983947753906},
        {Distance::Rgb, 0x000000FF, 0x00000000, 128.29733276367188},
        {Distance::Rgb, 0x00000000, 0x00FF0000, 147.78082275390625},
        {Distance::Argb, 0xFF000000, 0x00000000, 255.0},
        {Distance::Argb, 0xFFFFFFFF, 0x00FFFFFF, 255.0},
        {Distance::Argb, 0x00FFFFFF, 0x00000000, 0.0},
        {Distance::Argb, 0x80FFFFFF, 0xFF000000, 254.49803921568628},
        {Distance::Direct, 0xFF010101, 0xFF000000, 0.9999999999999999},
        {Distance::Direct, 0xFF000001, 0xFF000000, 0.5051075920580592},
        {Distance::Direct, 0xFFFFFFFF, 0xFF000000, 254.99999999999997},
        {Distance::Direct, 0xFF000000, 0x00000000, 255.0},
        {Distance::Direct, 0x00FFFFFF, 0x00123456, 0.0},
    };
    for (const DistanceCase& c : cases) {
        // Deliberately strict: EXPECT_DOUBLE_EQ would accept neighbouring doubles, and
        // 0.9999999999999999 would then pass as 1.
        EXPECT_EQ(distance_of(c.distance, c.a, c.b), c.expected)
            << "distance " << static_cast<int>(c.distance) << std::hex << " of 0x" << c.a << " and 0x" << c.b;
    }
}

TEST(ColorDistance, IsSymmetricAndZeroOnItself) {
    std::mt19937 random(7);
    for (int n = 0; n < 2000; ++n) {
        const std::uint32_t a = random();
        const std::uint32_t b = random();
        for (Distance distance : {Distance::Rgb, Distance::Argb, Distance::Direct}) {
            EXPECT_EQ(distance_of(distance, a, b), distance_of(distance, b, a)) << std::hex << a << " " << b;
            EXPECT_EQ(distance_of(distance, a, a), 0.0) << std::hex << a;
        }
    }
}

TEST(ColorDistance, EqualsThePlainFormulaToTheLastBit) {
    std::mt19937 random(17);
    for (int n = 0; n < 20000; ++n) {
        std::uint32_t a = random();
        std::uint32_t b = random();
        if (n % 4 == 0) {
            // Flips at most the two low bits of each byte, alpha included, so channels differ by 3
            // at most, which two independent random words hardly ever do.
            b = a ^ (random() & 0x03030303u); // small differences, odd and even
        }
        EXPECT_EQ(color_distance_direct(a, b), ref::distance(ref::Format::ArgbDirect, a, b))
            << std::hex << a << " " << b;
        EXPECT_EQ(color_distance_argb(a, b), ref::distance(ref::Format::Argb, a, b)) << std::hex << a << " " << b;
        EXPECT_EQ(color_distance_rgb(a, b), ref::distance(ref::Format::Rgb, a, b)) << std::hex << a << " " << b;
    }
}

TEST(ColorDistance, VectorLanesEqualTheScalarDistance) {
    std::mt19937 random(19);
    for (int n = 0; n < 20000; ++n) {
        const std::uint32_t a0 = random(), b0 = random(), a1 = random();
        const std::uint32_t b1 = n % 3 == 0 ? a1 ^ (random() & 0x01010101u) : random();
        // The two lanes get different pairs, so values swapped or shared between lanes would show.
        const gvda::upscaler::DistancePair pair = gvda::upscaler::distance_direct_pair(a0, b0, a1, b1);
        EXPECT_EQ(pair.first, color_distance_direct(a0, b0)) << std::hex << a0 << " " << b0;
        EXPECT_EQ(pair.second, color_distance_direct(a1, b1)) << std::hex << a1 << " " << b1;
    }
}

// m / n is the weight of front. rgb is empty where only mix_argb has an expected value.
struct MixCase {
    std::uint32_t front;
    std::uint32_t back;
    std::uint32_t m;
    std::uint32_t n;
    std::uint32_t argb;
    std::optional<std::uint32_t> rgb;
};

TEST(ColorMix, KnownValues) {
    // Colours are weighted by alpha as well. For 0x80FFFFFF over opaque black at 1/4 the alpha sum
    // is 128 + 3 * 255 = 893, so alpha is 893 / 4 = 223 (0xDF) and each channel 255 * 128 / 893 =
    // 36.6, rounded to 37 (0x25).
    const MixCase cases[] = {
        {0xFFFFFFFF, 0xFF000000, 1, 4, 0xFF404040, 0x00404040},
        {0xFFFFFFFF, 0xFF000000, 3, 4, 0xFFBFBFBF, 0x00BFBFBF},
        {0xFFFFFFFF, 0xFF000000, 5, 6, 0xFFD5D5D5, 0x00D5D5D5},
        {0xFFFFFFFF, 0xFF000000, 1, 2, 0xFF808080, 0x00808080},
        {0xFFFFFFFF, 0xFF000000, 21, 100, 0xFF363636, 0x00363636},
        {0xFF808080, 0xFF808080, 1, 4, 0xFF808080, 0x00808080},
        {0x80FFFFFF, 0xFF000000, 1, 4, 0xDF252525, std::nullopt},
        {0x80FFFFFF, 0xFF000000, 3, 4, 0xA0999999, std::nullopt},
        {0x00FFFFFF, 0xFF123456, 1, 4, 0xBF123456, std::nullopt},
        {0xFF123456, 0x00FFFFFF, 1, 4, 0x40123456, std::nullopt},
        {0x00FFFFFF, 0xFF000000, 21, 100, 0xC9000000, std::nullopt},
        {0xFF0000FF, 0x00FF0000, 21, 100, 0x360000FF, std::nullopt},
        // Halves round upwards.
        {0x00000001, 0x00000000, 1, 2, 0x00000000, 0x00000001},
        {0xFF000001, 0xFF000000, 1, 2, 0xFF000001, std::nullopt},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << c.front << " over 0x" << c.back << std::dec << " with "
                                        << c.m << "/" << c.n);
        EXPECT_EQ(gvda::mix_argb(c.front, c.back, c.m, c.n), c.argb);
        if (c.rgb) {
            EXPECT_EQ(gvda::mix_rgb(c.front, c.back, c.m, c.n), *c.rgb);
        }
    }
}

TEST(ColorMix, TwoTransparentColoursGiveZeroForEveryWeight) {
    const std::uint32_t weights[][2] = {{1, 4}, {3, 4}, {5, 6}, {1, 2}, {21, 100}, {1, 3}, {2, 3},
                                        {1, 8}, {7, 8}, {45, 100}, {68, 100}, {97, 100}, {6, 100}};
    // With both alphas 0 the alpha-weighted average has no total to divide by. The result is fixed
    // as an all-zero word, not as either hidden colour.
    for (const auto& w : weights) {
        EXPECT_EQ(gvda::mix_argb(0x00FFFFFF, 0x0000FF00, w[0], w[1]), 0u) << w[0] << "/" << w[1];
    }
}

TEST(ColorMix, ScaledWeightsMixAlike) {
    std::mt19937 random(11);
    for (int n = 0; n < 5000; ++n) {
        const std::uint32_t front = random();
        const std::uint32_t back = random();
        // 45/100 and 9/20 are one fraction, so rounding must not depend on the size of n.
        EXPECT_EQ(gvda::mix_argb(front, back, 45, 100), gvda::mix_argb(front, back, 9, 20));
        EXPECT_EQ(gvda::mix_rgb(front, back, 45, 100), gvda::mix_rgb(front, back, 9, 20));
        EXPECT_EQ(gvda::mix_argb(front, back, 1, 2), gvda::mix_argb(front, back, 50, 100));
    }
}

TEST(ColorMix, OpaqueColoursMixAsRgbWithFullAlpha) {
    std::mt19937 random(13);
    for (int n = 0; n < 5000; ++n) {
        const std::uint32_t front = random() | 0xFF000000u;
        const std::uint32_t back = random() | 0xFF000000u;
        // Equal alphas cancel out of the weighting, which leaves the plain RGB average. mix_rgb
        // returns a top byte of 0, hence the OR.
        EXPECT_EQ(gvda::mix_argb(front, back, 3, 4), gvda::mix_rgb(front, back, 3, 4) | 0xFF000000u);
        EXPECT_EQ(gvda::mix_argb(front, back, 23, 100), gvda::mix_rgb(front, back, 23, 100) | 0xFF000000u);
    }
}

} // namespace
