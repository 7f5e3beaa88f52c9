/*
 * Packs combiner selectors into the two command words and compares the text made from them with
 * fixed strings. Each formula has the form (a - b) * c + d, written once for each cycle and
 * separately for colour and alpha.
 */
#include <gtest/gtest.h>

#include "qeld/combiner_text.h"

namespace {

// The digit at the end is the cycle, and a leading A marks the alpha selectors. The shifts don't
// mask, so a value must fit its field or it spills into the next one: 5 bits for the colour c, 4
// for the colour a and b, 3 for the rest.
struct Fields {
    uint32_t a0 = 0, b0 = 0, c0 = 0, d0 = 0, Aa0 = 0, Ab0 = 0, Ac0 = 0, Ad0 = 0;
    uint32_t a1 = 0, b1 = 0, c1 = 0, d1 = 0, Aa1 = 0, Ab1 = 0, Ac1 = 0, Ad1 = 0;
    // With a0 = 1 and c0 = 4 this gives 0x100000 | 0x20000 = 0x120000.
    uint32_t word0() const {
        return (a0 << 20) | (c0 << 15) | (Aa0 << 12) | (Ac0 << 9) | (a1 << 5) | c1;
    }
    uint32_t word1() const {
        return (b0 << 28) | (b1 << 24) | (Aa1 << 21) | (Ac1 << 18) | (d0 << 15) | (Ab0 << 12) |
               (Ad0 << 9) | (d1 << 6) | (Ab1 << 3) | Ad1;
    }
};

struct Case {
    Fields f;
    int cycle;
    bool alpha;
    const char* text;
};

TEST(CombinerText, FormulasMatchTheirGoldens) {
    Fields example;
    example.a0 = 1, example.b0 = 15, example.c0 = 4, example.d0 = 7;
    Fields highC;
    highC.c0 = 16, highC.c1 = 31, highC.a1 = 7, highC.b1 = 7, highC.d1 = 7;
    Fields sevens;
    sevens.a0 = 7, sevens.b0 = 7, sevens.c0 = 7, sevens.d0 = 7;
    Fields sixes;
    sixes.a0 = 6, sixes.b0 = 6, sixes.c0 = 6, sixes.d0 = 6;
    Fields eights;
    eights.a0 = 8, eights.b0 = 8, eights.c0 = 15, eights.c1 = 13;
    Fields alpha;
    alpha.Aa0 = 0, alpha.Ab0 = 6, alpha.Ac0 = 0, alpha.Ad0 = 6;
    alpha.Aa1 = 1, alpha.Ab1 = 5, alpha.Ac1 = 6, alpha.Ad1 = 7;
    // One selector means a different input in each slot: 7 is noise in a, K4 in b, the combined
    // alpha in c and zero in d. The text therefore shows the raw number next to the name.
    const Case cases[] = {
        {example, 0, false, "(C_TEXEL0(1) - C_ZERO(15)) * C_SHADE(4) + C_ZERO(7)"},
        {example, 1, false, "(C_COMBINED(0) - C_COMBINED(0)) * C_COMBINED(0) + C_COMBINED(0)"},
        {highC, 0, false, "(C_COMBINED(0) - C_COMBINED(0)) * C_ZERO(16) + C_COMBINED(0)"},
        {highC, 1, false, "(C_NOISE(7) - C_K4(7)) * C_ZERO(31) + C_ZERO(7)"},
        {sevens, 0, false, "(C_NOISE(7) - C_K4(7)) * C_COMBINED_ALPHA(7) + C_ZERO(7)"},
        {sixes, 0, false, "(C_ONE(6) - C_KEY_CENTER(6)) * C_KEY_SCALE(6) + C_ONE(6)"},
        {eights, 0, false, "(C_ZERO(8) - C_ZERO(8)) * C_K5(15) + C_COMBINED(0)"},
        {eights, 1, false, "(C_COMBINED(0) - C_COMBINED(0)) * C_LOD_FRACTION(13) + C_COMBINED(0)"},
        {alpha, 0, true, "(A_COMBINED(0) - A_ONE(6)) * A_LOD_FRACTION(0) + A_ONE(6)"},
        {alpha, 1, true, "(A_TEXEL0(1) - A_ENVIRONMENT(5)) * A_PRIM_LOD_FRAC(6) + A_ZERO(7)"},
    };
    for (const Case& c : cases) {
        const std::string text = c.alpha ? QELD::alphaCombinerText(c.f.word0(), c.f.word1(), c.cycle)
                                         : QELD::colorCombinerText(c.f.word0(), c.f.word1(), c.cycle);
        EXPECT_EQ(text, c.text);
    }
}

TEST(CombinerText, InputNamesByIndex) {
    // These are positions in the list of names, not selectors: C_COMBINED_ALPHA is index 8 here
    // but selector 7 in slot c.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "C_COMBINED"}, {8, "C_COMBINED_ALPHA"}, {16, "C_NOISE"}, {19, "C_ONE"}, {20, "C_ZERO"}};
    for (const auto& [index, name] : cases) EXPECT_EQ(QELD::colorCombinerInputName(index), name);
}

} // namespace
