/*
 * Turns the two combiner words into a formula such as "(C_TEXEL0(1) - C_ZERO(8)) * C_SHADE(4) +
 * C_ZERO(7)", one cycle at a time. Each operand is cut out of its word as a bit field, named
 * through that operand's own table, and printed with the raw field value beside the name.
 */
#include "qeld/combiner_text.h"

#include "qeld/combiner_helpers.h"

namespace QELD {

namespace {

constexpr const char* colorNames[21] = {
    "C_COMBINED", "C_TEXEL0", "C_TEXEL1", "C_PRIMITIVE", "C_SHADE", "C_ENVIRONMENT", "C_KEY_CENTER",
    "C_KEY_SCALE", "C_COMBINED_ALPHA", "C_TEXEL0_ALPHA", "C_TEXEL1_ALPHA", "C_PRIMITIVE_ALPHA",
    "C_SHADE_ALPHA", "C_ENV_ALPHA", "C_LOD_FRACTION", "C_PRIM_LOD_FRAC", "C_NOISE", "C_K4", "C_K5",
    "C_ONE", "C_ZERO"};

constexpr uint32_t colorZero = 20;

// Field value to name index per colour operand; values past a table give C_ZERO.
constexpr uint32_t colorA[8] = {0, 1, 2, 3, 4, 5, 19, 16};
// The same value names different inputs per operand: 7 is C_NOISE for a, C_K4 for b,
// C_COMBINED_ALPHA for c and C_ZERO for d.
constexpr uint32_t colorB[8] = {0, 1, 2, 3, 4, 5, 6, 17};
constexpr uint32_t colorC[16] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18};
constexpr uint32_t colorD[8] = {0, 1, 2, 3, 4, 5, 19, colorZero};

constexpr const char* alphaABD[8] = {"A_COMBINED", "A_TEXEL0", "A_TEXEL1", "A_PRIMITIVE",
                                     "A_SHADE", "A_ENVIRONMENT", "A_ONE", "A_ZERO"};
constexpr const char* alphaC[8] = {"A_LOD_FRACTION", "A_TEXEL0", "A_TEXEL1", "A_PRIMITIVE",
                                   "A_SHADE", "A_ENVIRONMENT", "A_PRIM_LOD_FRAC", "A_ZERO"};

template <size_t N>
std::string colorName(const uint32_t (&table)[N], uint32_t value) {
    // Fields can be wider than their table: the 4-bit a may hold 9 while colorA has eight entries,
    // so it reads as C_ZERO.
    return colorCombinerInputName(value < N ? table[value] : colorZero);
}

uint32_t bits(uint32_t word, int low, int count) {
    return (word >> low) & ((1u << count) - 1);
}

std::string formula(const std::string& a, uint32_t av, const std::string& b, uint32_t bv,
                    const std::string& c, uint32_t cv, const std::string& d, uint32_t dv) {
    return formatString("(%s(%u) - %s(%u)) * %s(%u) + %s(%u)", a.c_str(), av, b.c_str(), bv,
                        c.c_str(), cv, d.c_str(), dv);
}

} // namespace

std::string colorCombinerInputName(uint32_t index) {
    return colorNames[index < 21 ? index : colorZero];
}

// Any cycle other than 0 reads the second cycle's fields. With word0 = 0x00300000, cycle 0 finds a
// = 3, C_PRIMITIVE.
std::string colorCombinerText(uint32_t word0, uint32_t word1, int cycle) {
    const uint32_t a = cycle == 0 ? bits(word0, 20, 4) : bits(word0, 5, 4);
    const uint32_t c = cycle == 0 ? bits(word0, 15, 5) : bits(word0, 0, 5);
    const uint32_t b = cycle == 0 ? bits(word1, 28, 4) : bits(word1, 24, 4);
    const uint32_t d = cycle == 0 ? bits(word1, 15, 3) : bits(word1, 6, 3);
    return formula(colorName(colorA, a), a, colorName(colorB, b), b, colorName(colorC, c), c,
                   colorName(colorD, d), d);
}

// All alpha fields are three bits wide, so they index the eight-entry tables without a range
// check. The second cycle lies wholly in word1.
std::string alphaCombinerText(uint32_t word0, uint32_t word1, int cycle) {
    const uint32_t a = cycle == 0 ? bits(word0, 12, 3) : bits(word1, 21, 3);
    const uint32_t c = cycle == 0 ? bits(word0, 9, 3) : bits(word1, 18, 3);
    const uint32_t b = cycle == 0 ? bits(word1, 12, 3) : bits(word1, 3, 3);
    const uint32_t d = cycle == 0 ? bits(word1, 9, 3) : bits(word1, 0, 3);
    return formula(alphaABD[a], a, alphaABD[b], b, alphaC[c], c, alphaABD[d], d);
}

} // namespace QELD
