// The table-driven decoder against the plain nested-switch reference, over seeded words under
// every combination of pseudo-instruction options.
#include "mipsdec/decoder.h"

#include <gtest/gtest.h>

#include "recompiler_options.h"
#include "reference_decoder.h"

#include <random>

namespace {

using mipsdec::PseudoOptions;

PseudoOptions options_from_bits(unsigned bits) {
    PseudoOptions o;
    o.b = bits & 1;
    o.bal = bits & 2;
    o.beqz = bits & 4;
    o.bnez = bits & 8;
    o.move = bits & 16;
    o.not_ = bits & 32;
    o.negu = bits & 64;
    return o;
}

// A random word whose fields are often zero, as the masks and pseudo-instructions test them.
std::uint32_t biased_word(std::mt19937& rng) {
    static constexpr std::uint32_t fields[] = {
        31u << 21, 31u << 16, 31u << 11, 31u << 6, 0x7FF, 0x01FFFFC0, 0x03FFFFC0, 0x001F0000 | 0x03E00000,
    };
    std::uint32_t word = rng();
    for (std::uint32_t field : fields) {
        if (rng() % 3 == 0) word &= ~field;
    }
    // The coprocessor formats and branch selectors get their share.
    if (rng() % 4 == 0) word = (word & ~(31u << 21)) | ((rng() % 22) << 21);
    if (rng() % 8 == 0) word = (word & ~(31u << 16)) | ((rng() % 4) << 16);
    return word;
}

class DecodeTable : public mipsdec_test::RecompilerOptions {};

TEST_F(DecodeTable, AgreesWithTheReferenceUnderEveryOptionSet) {
    std::mt19937 rng(92);
    for (unsigned bits = 0; bits < 128; ++bits) {
        const PseudoOptions options = options_from_bits(bits);
        mipsdec::set_pseudo_options(options);
        ASSERT_EQ(mipsdec::pseudo_options(), options);
        for (int n = 0; n < 40'000; ++n) {
            // Each primary opcode in turn, the rest biased towards zero fields.
            const std::uint32_t word = (biased_word(rng) & 0x03FFFFFF) | (static_cast<std::uint32_t>(n & 63) << 26);
            ASSERT_EQ(mipsdec::decode_id(word), mipsdec_test::reference::decode_id(word, options))
                << std::hex << "word " << word << " options " << bits;
        }
    }
}

TEST_F(DecodeTable, AgreesWithTheReferenceOnPlainRandomWords) {
    std::mt19937 rng(93);
    for (const unsigned bits : {0u, 0x7Fu, 0x41u}) {
        const PseudoOptions options = options_from_bits(bits);
        mipsdec::set_pseudo_options(options);
        for (int n = 0; n < 1'000'000; ++n) {
            const std::uint32_t word = rng();
            ASSERT_EQ(mipsdec::decode_id(word), mipsdec_test::reference::decode_id(word, options))
                << std::hex << "word " << word << " options " << bits;
        }
    }
}

} // namespace
