/*
 * Covers what SpirvSpecializer::load refuses and what it records about a module it accepts.
 * Refusals are compared with the exact message, on fixtures and on small modules assembled word by
 * word. The accepted modules expose the tables load fills: instructions, edges, visiting order,
 * decorations, phis and one slot per SpecId. Those tables refer to instructions by index, and an
 * instruction's wordIndex leads back into the original words.
 */
#include <gtest/gtest.h>

#include <spirv/unified1/spirv.hpp11>

#include "spirv_test_support.h"

namespace {

using QELD::SpirvSpecializer;
using qeld_test::ModuleBuilder;

// The scoped enum does not convert implicitly, and the tests need a plain integer to combine with
// a word count.
constexpr uint32_t op(spv::Op opcode) { return static_cast<uint32_t>(opcode); }

// Returns the message of a failed load, or "loaded" on success, so one string comparison covers
// both outcomes. On failure it also checks that the text printed to stderr equals error() and that
// the object does not report itself as loaded.
std::string loadError(const std::vector<uint32_t>& words, size_t byteSize) {
    SpirvSpecializer specializer;
    testing::internal::CaptureStderr();
    const bool loaded = specializer.load(words.data(), byteSize);
    const std::string printed = testing::internal::GetCapturedStderr();
    if (loaded) return "loaded";
    EXPECT_EQ(printed, specializer.error());
    EXPECT_FALSE(specializer.isLoaded());
    return specializer.error();
}
std::string loadError(const std::vector<uint32_t>& words) { return loadError(words, words.size() * 4); }

TEST(SpirvLoad, HeaderChecks) {
    // Magic number, version 1.0, generator, ID bound and schema: the smallest input that passes
    // the length check.
    std::vector<uint32_t> header{0x07230203u, 0x00010000u, 0u, 1u, 0u};
    // 16 bytes are four words, one short of a header.
    EXPECT_EQ(loadError(header, 16), "Not enough words in SPIR-V.\n");
    EXPECT_EQ(loadError({}, 0), "Not enough words in SPIR-V.\n");

    std::vector<uint32_t> badMagic = header;
    // The magic number with its bytes reversed, as in a module of the opposite endianness.
    badMagic[0] = 0x03022307u;
    EXPECT_EQ(loadError(badMagic), "Invalid SPIR-V Magic Number on header.\n");

    std::vector<uint32_t> newest = header;
    newest[1] = 0x10600u;
    EXPECT_EQ(loadError(newest), "loaded");
    // The version is judged as a whole word, so one above 0x10600 is already too new even though
    // the major and minor bytes still read 1.6.
    newest[1] = 0x10601u;
    EXPECT_EQ(loadError(newest),
              "SPIR-V Version is too new for the library. Max version for the library is 0x10600.\n");
}

TEST(SpirvLoad, FixturesRejectedWithTheirMessages) {
    struct Case {
        const char* fixture;
        const char* message;
    };
    const Case cases[] = {
        {"switch_without_int_constant",
         "Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction automatically "
         "is not supported yet.\n"},
        {"boolean_constant_true", "OpSpecConstantTrue is not supported yet.\n"},
        {"loop_phi", "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph (possibly "
                     "from loop operations).\n"},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = qeld_test::readFixture(c.fixture);
        // The fixture must first pass validation, so that the refusal comes from a limit of the
        // specializer and not from a broken module.
        ASSERT_EQ(qeld_test::validationError(words), "") << c.fixture;
        EXPECT_EQ(loadError(words), c.message) << c.fixture;
    }
}

TEST(SpirvLoad, MalformedInstructionsAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        const char* message;
    };
    // With a bound of 8, IDs up to 7 are in range. Below, 8, 9 and 100 fail the bound check, while
    // 3 and 5 are in range but fail because nothing defines them.
    const std::vector<uint32_t> header{0x07230203u, 0x00010000u, 0u, 8u, 0u};
    auto with = [&](std::initializer_list<uint32_t> body) {
        std::vector<uint32_t> words = header;
        words.insert(words.end(), body);
        return words;
    };
    // Four words: opcode, result ID, width and signedness. After the five-word header the next
    // instruction therefore starts at word 9.
    const uint32_t typeInt = (4u << 16) | op(spv::Op::OpTypeInt);
    const Case cases[] = {
        {"zero word count", with({typeInt, 1, 32, 0, 0u | op(spv::Op::OpNop)}),
         "SPIR-V Parsing error. Instruction at word 9 has a word count of zero.\n"},
        {"runs past the end", with({typeInt, 1, 32}),
         "SPIR-V Parsing error. Instruction at word 5 runs past the end of the module.\n"},
        {"result id not below bound", with({typeInt, 8, 32, 0}), "SPIR-V Parsing error. Invalid Result ID: 8.\n"},
        {"type id not below bound", with({typeInt, 1, 32, 0, (4u << 16) | op(spv::Op::OpConstant), 9, 2, 7}),
         "SPIR-V Parsing error. Invalid Type ID: 9.\n"},
        {"undefined type", with({typeInt, 1, 32, 0, (4u << 16) | op(spv::Op::OpConstant), 3, 2, 7}),
         "SPIR-V Parsing error. Result 3 is not valid.\n"},
        {"undefined operand",
         with({typeInt, 1, 32, 0, (4u << 16) | op(spv::Op::OpConstant), 1, 2, 7,
               (5u << 16) | op(spv::Op::OpIAdd), 1, 3, 2, 5}),
         "SPIR-V Parsing error. Result 5 is not valid.\n"},
        {"operand not below bound",
         with({typeInt, 1, 32, 0, (4u << 16) | op(spv::Op::OpConstant), 1, 2, 7,
               (5u << 16) | op(spv::Op::OpIAdd), 1, 3, 2, 100}),
         "SPIR-V Parsing error. Invalid Operand ID: 100.\n"},
        {"phi parent not a label",
         with({typeInt, 1, 32, 0, (4u << 16) | op(spv::Op::OpConstant), 1, 2, 7,
               (5u << 16) | op(spv::Op::OpPhi), 1, 3, 2, 2}),
         "SPIR-V Parsing error. Invalid Parent ID: 2.\n"},
        {"branch to a non-label", with({typeInt, 1, 32, 0, (2u << 16) | op(spv::Op::OpBranch), 1}),
         "SPIR-V Parsing error. Invalid Operand ID: 1.\n"},
        {"member decoration without its operands", with({(1u << 16) | op(spv::Op::OpMemberDecorate)}),
         "SPIR-V Parsing error. OpMemberDecorate at word 5 has too few words.\n"},
        {"unknown opcode", with({(1u << 16) | 0x7FFFu}), "Unknown opcode 32767 is not supported yet.\n"},
        {"unsupported opcode", with({(2u << 16) | op(spv::Op::OpTypeForwardPointer), 1}),
         "OpTypeForwardPointer is not supported yet.\n"},
        {"boolean specialisation constant",
         with({(2u << 16) | op(spv::Op::OpTypeBool), 1, (3u << 16) | op(spv::Op::OpSpecConstantFalse), 1, 2}),
         "OpSpecConstantFalse is not supported yet.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(c.words), c.message) << c.name;
}

TEST(SpirvLoad, HugeAllocationsAreRefused) {
    ModuleBuilder bound;
    // Five header words plus a two-word OpCapability make the 7 words in the message, far too few
    // for such a bound.
    bound.bound(0x7FFFFFFFu).add(op(spv::Op::OpCapability), {1});
    EXPECT_EQ(loadError(bound.words), "SPIR-V Parsing error. ID bound 2147483647 is too large for a module of 7 words.\n");

    // The first value past the limit, and the one for which adding 1 to get a table size would
    // wrap to 0.
    for (uint32_t specId : {65536u, 0xFFFFFFFFu}) {
        ModuleBuilder module;
        module.bound(4)
            .add(op(spv::Op::OpDecorate), {2, static_cast<uint32_t>(spv::Decoration::SpecId), specId})
            .add(op(spv::Op::OpTypeInt), {1, 32, 0})
            .add(op(spv::Op::OpSpecConstant), {1, 2, 0});
        EXPECT_EQ(loadError(module.words), "SPIR-V Parsing error. SpecId " + std::to_string(specId) + " is too large.\n");
    }

    ModuleBuilder largest;
    largest.bound(4)
        .add(op(spv::Op::OpDecorate), {2, static_cast<uint32_t>(spv::Decoration::SpecId), 65535})
        .add(op(spv::Op::OpTypeInt), {1, 32, 0})
        .add(op(spv::Op::OpSpecConstant), {1, 2, 0});
    SpirvSpecializer specializer;
    ASSERT_TRUE(specializer.load(largest.words.data(), largest.words.size() * 4)) << specializer.error();
    // The table is indexed by SpecId, so a single constant with ID 65535 needs 65536 slots. Its
    // slot names instructions 2 and 0, and unused slots hold None.
    ASSERT_EQ(specializer.specializations.size(), 65536u);
    EXPECT_EQ(specializer.specializations[65535].constantInstructionIndex, 2u);
    EXPECT_EQ(specializer.specializations[65535].decorationInstructionIndex, 0u);
    EXPECT_EQ(specializer.specializations[0].constantInstructionIndex, SpirvSpecializer::None);
}

// An instruction that depends on another is placed on a later level, and ties keep module order.
// The two types and the capability come first as 0, 2, 4, and the constants that use the types
// follow as 1, 3.
TEST(SpirvLoad, OrderIsByLevelThenModulePosition) {
    ModuleBuilder module;
    module.bound(5)
        .add(op(spv::Op::OpTypeInt), {1, 32, 0})      // 0: level 0
        .add(op(spv::Op::OpConstant), {1, 2, 7})      // 1: level 1
        .add(op(spv::Op::OpTypeFloat), {3, 32})       // 2: level 0
        .add(op(spv::Op::OpConstant), {3, 4, 0})      // 3: level 1
        .add(op(spv::Op::OpCapability), {1});         // 4: level 0
    SpirvSpecializer specializer;
    ASSERT_TRUE(specializer.load(module.words.data(), module.words.size() * 4)) << specializer.error();
    EXPECT_EQ(specializer.order, (std::vector<uint32_t>{0, 2, 4, 1, 3}));
    // The edges are 0 to 1 and 2 to 3, from each type to its constant, so each type has one
    // outgoing edge and each constant one incoming.
    EXPECT_EQ(specializer.degreeOut, (std::vector<uint32_t>{1, 0, 1, 0, 0}));
    EXPECT_EQ(specializer.degreeIn, (std::vector<uint32_t>{0, 1, 0, 1, 0}));
    EXPECT_EQ(specializer.switchConstantId, 2u);
}

TEST(SpirvLoad, SwitchReplacementIsTheFirst32BitIntegerConstant) {
    auto module = [](bool with32) {
        ModuleBuilder builder;
        // The constants that come first are all unsuitable: 64-bit integer, 16-bit integer and
        // float. Picking the first constant of any kind, or matching on the switch selector's
        // 16-bit type, would give the wrong ID.
        builder.bound(10)
            .add(op(spv::Op::OpTypeInt), {1, 64, 0})
            .add(op(spv::Op::OpConstant), {1, 2, 5, 0})
            .add(op(spv::Op::OpTypeInt), {3, 16, 1})
            .add(op(spv::Op::OpConstant), {3, 4, 5})
            .add(op(spv::Op::OpTypeFloat), {5, 32})
            .add(op(spv::Op::OpConstant), {5, 6, 0x3F800000u});
        if (with32) builder.add(op(spv::Op::OpTypeInt), {7, 32, 1}).add(op(spv::Op::OpConstant), {7, 8, 3});
        // The switch is what makes the replacement necessary: selector 4, default label 9.
        builder.add(op(spv::Op::OpLabel), {9}).add(op(spv::Op::OpSwitch), {4, 9});
        return builder.words;
    };
    EXPECT_EQ(loadError(module(false)),
              "Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction "
              "automatically is not supported yet.\n");
    const std::vector<uint32_t> words = module(true);
    SpirvSpecializer specializer;
    ASSERT_TRUE(specializer.load(words.data(), words.size() * 4)) << specializer.error();
    EXPECT_EQ(specializer.switchConstantId, 8u);
}

TEST(SpirvLoad, RecordsDecorationsPhisAndSpecConstantsOfARealModule) {
    const std::vector<uint32_t> words = qeld_test::readFixture("switch");
    SpirvSpecializer specializer;
    ASSERT_TRUE(specializer.load(words.data(), words.size() * 4)) << specializer.error();
    // The counts in this test belong to this fixture and have to change with it.
    EXPECT_EQ(specializer.instructions.size(), 47u);
    EXPECT_EQ(specializer.order.size(), specializer.instructions.size());
    EXPECT_EQ(specializer.decorations.size(), 5u); // SpecId, member offset, block, set, binding
    ASSERT_EQ(specializer.phis.size(), 1u);
    // The low half of an instruction's first word is its opcode, so the mask removes the word
    // count.
    EXPECT_EQ(words[specializer.instructions[specializer.phis[0]].wordIndex] & 0xFFFF, op(spv::Op::OpPhi));
    ASSERT_EQ(specializer.specializations.size(), 1u);
    const auto& slot = specializer.specializations[0];
    EXPECT_EQ(words[specializer.instructions[slot.constantInstructionIndex].wordIndex] & 0xFFFF,
              op(spv::Op::OpSpecConstant));
    EXPECT_EQ(words[specializer.instructions[slot.decorationInstructionIndex].wordIndex] & 0xFFFF,
              op(spv::Op::OpDecorate));
    // Every edge goes forward in the visiting order.
    std::vector<uint32_t> position(specializer.order.size());
    // Inverts the order: an order of 0, 2, 4, 1, 3 gives positions 0, 3, 1, 4, 2 for instructions
    // 0 to 4.
    for (uint32_t i = 0; i < specializer.order.size(); ++i) position[specializer.order[i]] = i;
    for (uint32_t source = 0; source < specializer.instructions.size(); ++source) {
        // Outgoing edges form a linked list inside the edges array: the instruction holds the
        // index of the first edge, each edge holds the next, and None ends the chain.
        for (uint32_t e = specializer.instructions[source].adjacentListIndex; e != SpirvSpecializer::None;
             e = specializer.edges[e].adjacentListIndex) {
            EXPECT_LT(position[source], position[specializer.edges[e].instructionIndex]);
        }
    }
}

} // namespace
