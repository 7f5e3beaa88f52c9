// The table-driven decoder against the plain nested-switch reference, over seeded words under
// every combination of pseudo-instruction options: identities, and the flags and targets that a
// decoded instruction reports.
#include "mipsdec/decoder.h"

#include <gtest/gtest.h>

#include "recompiler_options.h"
#include "reference_decoder.h"

#include <random>

namespace {

using mipsdec::PseudoOptions;

// Seven option bits, so 0 to 127 name each combination exactly once. For example 0x41 = 64 + 1
// turns on b and negu and leaves the other five off.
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
    // The masks overlap on purpose of coverage: 0x7FF clears sa together with the function code,
    // and the wide ones clear whole runs of fields that sync and the COP0 operations require to be
    // zero.
    static constexpr std::uint32_t fields[] = {
        31u << 21, 31u << 16, 31u << 11, 31u << 6, 0x7FF, 0x01FFFFC0, 0x03FFFFC0, 0x001F0000 | 0x03E00000,
    };
    std::uint32_t word = rng();
    for (std::uint32_t field : fields) {
        if (rng() % 3 == 0) word &= ~field;
    }
    // The coprocessor formats and branch selectors get their share.
    if (rng() % 4 == 0) word = (word & ~(31u << 21)) | ((rng() % 22) << 21);
    // An rt of 0 to 3 is what decode_cop_branch accepts. This runs after the clearing loop, so the
    // chosen selector is not wiped again.
    if (rng() % 8 == 0) word = (word & ~(31u << 16)) | ((rng() % 4) << 16);
    return word;
}

// The tests below change the process-wide options many times; the base fixture puts the saved ones
// back after each test.
class DecodeTable : public mipsdec_test::RecompilerOptions {};

TEST_F(DecodeTable, AgreesWithTheReferenceUnderEveryOptionSet) {
    // A fixed seed gives the same words on every run, so a reported word and option set can be
    // reproduced.
    std::mt19937 rng(92);
    for (unsigned bits = 0; bits < 128; ++bits) {
        const PseudoOptions options = options_from_bits(bits);
        // The table decoder reads the process-wide options while the reference takes them as an
        // argument, so both must be given the same set before any word is compared.
        mipsdec::set_pseudo_options(options);
        ASSERT_EQ(mipsdec::pseudo_options(), options);
        // n & 63 cycles through the opcodes, giving 40,000 / 64 = 625 words to each one per option
        // set.
        for (int n = 0; n < 40'000; ++n) {
            // Each primary opcode in turn, the rest biased towards zero fields.
            const std::uint32_t word = (biased_word(rng) & 0x03FFFFFF) | (static_cast<std::uint32_t>(n & 63) << 26);
            ASSERT_EQ(mipsdec::decode_id(word), mipsdec_test::reference::decode_id(word, options))
                << std::hex << "word " << word << " options " << bits;
        }
    }
}

// What a decoded instruction reports follows from the reference identity alone.
TEST_F(DecodeTable, InstructionsReportTheFlagsAndTargetOfTheReferenceIdentity) {
    using mipsdec::InstrId;
    std::mt19937 rng(94);
    for (unsigned bits = 0; bits < 128; ++bits) {
        const PseudoOptions options = options_from_bits(bits);
        mipsdec::set_pseudo_options(options);
        for (int n = 0; n < 8'000; ++n) {
            const std::uint32_t word = (biased_word(rng) & 0x03FFFFFF) | (static_cast<std::uint32_t>(n & 63) << 26);
            // Instruction addresses are multiples of four, so the low two bits are cleared.
            const std::uint32_t vram = rng() & ~3u;
            const InstrId id = mipsdec_test::reference::decode_id(word, options);
            const mipsdec::Instruction i(word, vram);
            ASSERT_EQ(i.id(), id) << std::hex << "word " << word << " options " << bits;
            ASSERT_EQ(i.is_valid(), id != InstrId::invalid);
            ASSERT_EQ(i.is_branch(), mipsdec::instr_is_branch(id)) << i.name();
            ASSERT_EQ(i.is_jump(), mipsdec::instr_is_jump(id)) << i.name();
            ASSERT_EQ(i.writes_rd(), mipsdec::instr_writes_rd(id)) << i.name();
            ASSERT_EQ(i.writes_rt(), mipsdec::instr_writes_rt(id)) << i.name();
            ASSERT_EQ(i.is_system_only(), mipsdec::instr_is_system_only(id)) << i.name();
            // Stays 0 for everything without a static target, jr and jalr included.
            std::uint32_t target = 0;
            if (id == InstrId::j || id == InstrId::jal) {
                // The upper four bits come from the delay slot's address: at vram 0x8FFFFFFC a
                // zero jump field gives 0x90000000.
                target = ((vram + 4) & 0xF0000000u) | ((word & 0x03FFFFFF) << 2);
            } else if (mipsdec::instr_is_branch(id)) {
                // The offset is sign-extended before scaling: 0xFFFF is -1, so the target is vram
                // + 4 - 4, the branch itself.
                target = vram + 4 + static_cast<std::uint32_t>(static_cast<std::int16_t>(word) * 4);
            }
            ASSERT_EQ(i.target_vram(), target) << std::hex << "word " << word << " vram " << vram;
        }
    }
}

TEST_F(DecodeTable, AgreesWithTheReferenceOnPlainRandomWords) {
    std::mt19937 rng(93);
    // No pseudo-instructions, all of them, and b with negu, which are the fixture's own settings.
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
