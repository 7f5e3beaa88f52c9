/*
 * Pins two results derived from a RenderParams key: the statement text from printRenderParams and
 * the 64-bit value from hashRenderParams. Text is compared whole, so a changed suffix, space or
 * field order fails. The hash is checked against fixed answers and then for sensitivity to every
 * byte of the key.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "shaders/render_params.h"

namespace {

using QELD::RenderParams;

TEST(RenderParams, PrintsAllZerosWithUnsignedSuffixOnTheFourWords) {
    EXPECT_EQ(QELD::printRenderParams(RenderParams{}),
              "RenderParams rp;rp.omL = 0U;rp.omH = 0U;rp.ccL = 0U;rp.ccH = 0U;rp.flags = 0;");
}

TEST(RenderParams, PrintsLargestValuesInUnsignedDecimal) {
    const RenderParams params{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(QELD::printRenderParams(params),
              "RenderParams rp;rp.omL = 4294967295U;rp.omH = 4294967295U;rp.ccL = 4294967295U;"
              "rp.ccH = 4294967295U;rp.flags = 4294967295;");
}

TEST(RenderParams, PrintsInOtherModeThenCombinerThenFlagsOrder) {
    // The key is declared ccL, ccH, omL, omH, flags but printed with omL and omH first. Five
    // different values make a swapped pair visible, which equal values would hide.
    RenderParams params;
    params.ccL = 1;
    params.ccH = 2;
    params.omL = 3;
    params.omH = 4;
    params.flags = 5;
    EXPECT_EQ(QELD::printRenderParams(params),
              "RenderParams rp;rp.omL = 3U;rp.omH = 4U;rp.ccL = 1U;rp.ccH = 2U;rp.flags = 5;");
}

// Reference values from an independent XXH3-64 implementation over the key's bytes.
TEST(RenderParams, HashMatchesKnownXxh3Answers) {
    struct Case {
        RenderParams params;
        uint64_t hash;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, 0x16773ceb7fe497b1ull},
        {{1, 2, 3, 4, 5}, 0xf2f19a6764b86d62ull},
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0x5f3455e3912c8e0eull},
        {{0xFC121824u, 0xFF5FFE38u, 0x00552078u, 0xEF182C00u, 0x8A0E6008u}, 0x8362a934a35a9567ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QELD::hashRenderParams(c.params), c.hash) << QELD::printRenderParams(c.params);
    }
}

TEST(RenderParams, EverySingleByteFlipChangesTheHash) {
    const RenderParams base{0xFC121824u, 0xFF5FFE38u, 0x00552078u, 0xEF182C00u, 0x8A0E6008u};
    const uint64_t baseHash = QELD::hashRenderParams(base);
    const uint8_t flips[] = {0x01, 0x80, 0xFF};
    // Each byte gets its lowest bit, its highest bit and then all bits flipped, always starting
    // from a fresh copy of the base key, so flips never accumulate.
    for (size_t byte = 0; byte < sizeof(RenderParams); ++byte) {
        for (uint8_t flip : flips) {
            RenderParams changed = base;
            auto* bytes = reinterpret_cast<uint8_t*>(&changed);
            bytes[byte] ^= flip;
            // The cast to int makes the stream print a number instead of a character.
            EXPECT_NE(QELD::hashRenderParams(changed), baseHash) << "byte " << byte << " xor " << int(flip);
        }
    }
}

} // namespace
