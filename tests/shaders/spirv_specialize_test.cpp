/*
 * Specialises precompiled SPIR-V fixtures and small hand-built modules, then checks the resulting
 * words. Most tests follow one path: loadFixture reads and loads a module, specialized patches it
 * and runs the validator, and the test then counts opcodes or searches the disassembly. Optimised
 * runs are checked for folded branches, switches and divisions, and unoptimised ones for changing
 * nothing but the constants. The remaining tests cover failure messages, many pseudo-random keys,
 * and several threads using one loaded specialiser.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include <spirv/unified1/spirv.hpp11>

#include "spirv_test_support.h"

namespace {

using QELD::SpecConstant;
using QELD::SpirvSpecializer;
using qeld_test::ModuleBuilder;

// The scoped enum does not convert to an integer by itself, while countOpcode, ModuleBuilder and
// the raw word comparisons need uint32_t.
constexpr uint32_t op(spv::Op opcode) { return static_cast<uint32_t>(opcode); }

// Members are destroyed in reverse order, so the specialiser goes before the words it points into.
// Keep words declared first.
struct Loaded {
    std::vector<uint32_t> words;
    SpirvSpecializer specializer;
};

// The specialiser keeps a pointer to the words, so both live together.
std::unique_ptr<Loaded> loadFixture(const std::string& name) {
    auto loaded = std::make_unique<Loaded>();
    loaded->words = qeld_test::readFixture(name);
    // ASSERT macros need a function that returns void, so a failed load is recorded here and the
    // object is still returned.
    EXPECT_TRUE(loaded->specializer.load(loaded->words.data(), loaded->words.size() * 4)) << name;
    return loaded;
}

/// Specialises and checks the result with the validator; returns its words.
std::vector<uint32_t> specialized(const SpirvSpecializer& specializer, const std::vector<SpecConstant>& constants,
                                  bool optimize = true) {
    std::vector<uint8_t> output;
    std::string error;
    // The error text is streamed only when the check fails, which is after the call has filled it.
    // A failure does not stop the function, so the validator then runs on whatever output holds.
    EXPECT_TRUE(QELD::specialize(specializer, constants, output, optimize, &error)) << error;
    const std::vector<uint32_t> words = qeld_test::toWords(output);
    EXPECT_EQ(qeld_test::validationError(words), "") << qeld_test::disassemble(words);
    return words;
}

/// Disassembly lines that contain `text`.
std::vector<std::string> linesWith(const std::string& disassembly, const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(disassembly);
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// The disassembler puts % before each id and not before literals, so counting that character
// counts ids. "%r = OpPhi %uint %a %b" gives 4.
size_t idsOnLine(const std::string& line) {
    size_t count = 0;
    for (char c : line) count += c == '%';
    return count;
}

/// Case words left in the module's switches.
size_t casesLeft(const std::vector<uint32_t>& words) {
    size_t cases = 0;
    // Instructions start after the five-word header, and each one carries its own length in the
    // upper 16 bits of its first word. A zero length would never advance, so it ends the walk.
    for (size_t i = 5; i < words.size() && (words[i] >> 16) != 0; i += words[i] >> 16) {
        // The three words taken off are the opcode word, the selector and the default label. With
        // a 32-bit selector each case adds a literal and a label, so a switch with three cases is
        // 9 words long and adds 6. The result counts words rather than cases, which is enough to
        // test for zero.
        if ((words[i] & 0xFFFF) == op(spv::Op::OpSwitch)) cases += (words[i] >> 16) - 3;
    }
    return cases;
}

const char* const allFixtures[] = {"branch",           "switch",         "constant_folding",
                                   "raster_like_pixel", "oracle_compute", "switch_merge_through_case",
                                   "unreachable_block"};

TEST(SpirvSpecialize, NothingToDoGivesTheInputBackByteForByte) {
    for (const char* name : allFixtures) {
        const auto loaded = loadFixture(name);
        const std::vector<uint32_t> words = specialized(loaded->specializer, {}, false);
        EXPECT_EQ(words, loaded->words) << name;
    }
}

TEST(SpirvSpecialize, PatchedConstantsLoseTheirSpecIdsEvenWithoutOptimizing) {
    const auto loaded = loadFixture("oracle_compute");
    const std::vector<uint32_t> words =
        specialized(loaded->specializer, qeld_test::keyConstants({1, 2, 3, 4, 5}), false);
    EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpSpecConstant)), 0u);
    // Checks the input as well, so that the zero above can't come from a fixture that had no
    // specialisation constants to begin with.
    EXPECT_EQ(qeld_test::countOpcode(loaded->words, op(spv::Op::OpSpecConstant)), 5u);
    EXPECT_TRUE(linesWith(qeld_test::disassemble(words), "SpecId").empty());
    // Each removed SpecId decoration is four words: opcode word, target, decoration and id. Five
    // of them make 20 words. Turning OpSpecConstant into OpConstant keeps the instruction's
    // length, so nothing else changes the size.
    EXPECT_EQ(words.size(), loaded->words.size() - 5 * 4);
}

TEST(SpirvSpecialize, FoldedBranchDropsTheUntakenArmAndItsPhiPair) {
    const auto loaded = loadFixture("branch");
    struct Case {
        uint32_t flags;
        bool callKept;     // the "then" arm calls a helper with 4242
        const char* gone;  // a constant only the untaken arm used
        const char* kept;
    };
    const Case cases[] = {{8, true, "%uint_77", "%uint_4242"}, {0, false, "%uint_4242", "%uint_77"},
                          {0xFFFFFFF7u, false, "%uint_4242", "%uint_77"}};
    // Only the bit with value 8 decides the branch: 8 alone takes the arm with the call, while
    // 0xFFFFFFF7 has every other bit set and still takes the other arm, just as 0 does.
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = specialized(loaded->specializer, {{4, {c.flags}}});
        const std::string text = qeld_test::disassemble(words);
        SCOPED_TRACE(text);
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpBranchConditional)), 0u);
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpSelectionMerge)), 0u);
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpLabel)), 4u); // helper, entry, taken arm, merge
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpFunctionCall)), c.callKept ? 1u : 0u);
        // The search covers the whole disassembly, declarations included, so the constant must be
        // gone from the module and not merely unused.
        EXPECT_TRUE(linesWith(text, c.gone).empty());
        EXPECT_FALSE(linesWith(text, c.kept).empty());
        const std::vector<std::string> phis = linesWith(text, "OpPhi");
        // This has to be an ASSERT, because the next line indexes the first element.
        ASSERT_EQ(phis.size(), 1u);
        EXPECT_EQ(idsOnLine(phis[0]), 4u) << phis[0]; // result, type, one (value, parent) pair
        // Optimising also strips debug names. The searches above still work because the friendly
        // names of constants are built from type and value, as in %uint_77.
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpName)), 0u);
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpMemberName)), 0u);
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpSource)), 0u);
    }
}

TEST(SpirvSpecialize, FoldedSwitchGoesToTheMatchingCaseOrTheDefault) {
    const auto loaded = loadFixture("switch");
    struct Case {
        uint32_t mode;
        const char* keptConstant; // what the surviving arm adds or yields
    };
    // mode & 3 selects the case; 3 matches none and continues at the default.
    const Case cases[] = {{0, "%uint_100"}, {1, "%uint_200"}, {6, "%uint_300"}, {3, "%uint_9"}, {0xFFFFFFFFu, "%uint_9"}};
    // 6 & 3 is 2, so mode 6 must keep 300 even though no case is numbered 6. 0xFFFFFFFF & 3 is 3,
    // which ends at the default and keeps 9.
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = specialized(loaded->specializer, {{0, {c.mode}}});
        const std::string text = qeld_test::disassemble(words);
        SCOPED_TRACE(text);
        const std::vector<std::string> switches = linesWith(text, "OpSwitch");
        ASSERT_EQ(switches.size(), 1u);
        // Unlike a folded conditional branch, a folded switch stays an OpSwitch. It only loses its
        // cases, and its default label leads to the chosen target.
        EXPECT_EQ(idsOnLine(switches[0]), 2u) << switches[0]; // selector and default only
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpLabel)), 3u); // entry, target, merge
        for (const char* constant : {"%uint_100", "%uint_200", "%uint_300", "%uint_9"}) {
            // The line is absent exactly when the constant is not the expected one, so each pass
            // checks one survivor and three removals. Wrapping one side in std::string compares
            // the text instead of the two pointers.
            EXPECT_EQ(linesWith(text, constant).empty(), std::string(constant) != c.keptConstant) << constant;
        }
        const std::vector<std::string> phis = linesWith(text, "OpPhi");
        ASSERT_EQ(phis.size(), 1u);
        EXPECT_EQ(idsOnLine(phis[0]), 4u) << phis[0];
        // The masking of the mode is folded too, and its instruction must not stay behind as dead
        // code.
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpBitwiseAnd)), 0u);
    }
}

TEST(SpirvSpecialize, MergeBlockLeftWithoutBranchesBecomesUnreachable) {
    const auto loaded = loadFixture("switch_merge_through_case");
    // Mode 1 takes the default, which returns: the merge block then has no branch to it
    // and must not keep its use of the erased case's value.
    const std::vector<uint32_t> skipped = specialized(loaded->specializer, {{0, {1}}});
    const std::string text = qeld_test::disassemble(skipped);
    // The block itself survives with OpUnreachable as its end. With no store and no addition left,
    // nothing can still refer to the erased value.
    EXPECT_EQ(qeld_test::countOpcode(skipped, op(spv::Op::OpUnreachable)), 1u) << text;
    EXPECT_EQ(qeld_test::countOpcode(skipped, op(spv::Op::OpStore)), 0u) << text;
    EXPECT_EQ(qeld_test::countOpcode(skipped, op(spv::Op::OpIAdd)), 0u) << text;

    // The opposite mode guards against removing too much: here the case does lead to the merge
    // block, so its store must remain.
    const std::vector<uint32_t> taken = specialized(loaded->specializer, {{0, {0}}});
    EXPECT_EQ(qeld_test::countOpcode(taken, op(spv::Op::OpUnreachable)), 0u);
    EXPECT_EQ(qeld_test::countOpcode(taken, op(spv::Op::OpStore)), 1u);
}

TEST(SpirvSpecialize, BlocksNoBranchReachesGoWhenOptimizing) {
    const auto loaded = loadFixture("unreachable_block");
    for (uint32_t flag : {0u, 1u}) {
        const std::vector<uint32_t> words = specialized(loaded->specializer, {{0, {flag}}});
        // The fixture has four blocks, as the unoptimised check below shows. Optimising drops the
        // one nothing branches to, which leaves 3 with flag 1. With flag 0 the arm holding the
        // store goes as well, which leaves 2.
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpLabel)), flag ? 3u : 2u) << qeld_test::disassemble(words);
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpStore)), flag ? 1u : 0u);
    }
    // Without optimising nothing but the constant changes.
    const std::vector<uint32_t> patched = specialized(loaded->specializer, {{0, {0}}}, false);
    EXPECT_EQ(qeld_test::countOpcode(patched, op(spv::Op::OpLabel)), 4u);
}

TEST(SpirvSpecialize, DivisionsWithoutADefinedResultStayToRunTime) {
    const auto loaded = loadFixture("constant_folding");
    struct Case {
        uint32_t a, b;
        bool folded;
        const char* marker; // the merge phi's surviving value when folded
    };
    // The surviving value is 1 when the signed and unsigned quotients are both non-zero, and 2
    // otherwise. 0xFFFFFFFE / 3 is 1431655764 unsigned but 0 signed, so folding both divisions as
    // unsigned would wrongly give 1. The last two rows have no defined signed result, so the
    // branch must stay.
    const Case cases[] = {
        {12, 3, true, "%uint_1"},           // 4 and 4: both non-zero
        {2, 5, true, "%uint_2"},            // 0 and 0
        {0xFFFFFFFEu, 3, true, "%uint_2"},  // signed -2 / 3 is 0 though the unsigned quotient is not
        {7, 0, false, nullptr},             // division by zero
        {0x80000000u, 0xFFFFFFFFu, false, nullptr}, // INT_MIN / -1
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = specialized(loaded->specializer, {{0, {c.a}}, {1, {c.b}}});
        const std::string text = qeld_test::disassemble(words);
        SCOPED_TRACE(text);
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpBranchConditional)), c.folded ? 0u : 1u);
        const std::vector<std::string> phis = linesWith(text, "OpPhi");
        ASSERT_EQ(phis.size(), 1u);
        // A folded branch leaves one (value, parent) pair, so result, type and pair make 4 ids. An
        // unfolded one keeps both pairs and has 6.
        EXPECT_EQ(idsOnLine(phis[0]), c.folded ? 4u : 6u) << phis[0];
        // Unfolded rows have no marker, since either value may still arrive at run time.
        if (c.marker) {
            EXPECT_NE(phis[0].find(c.marker), std::string::npos) << phis[0];
        }
    }
}

TEST(SpirvSpecialize, UndeclaredSpecIdsAreIgnoredSilently) {
    const auto loaded = loadFixture("switch");
    testing::internal::CaptureStderr();
    // This module declares neither id. 70000 does not fit in 16 bits either: cut to that width it
    // would become 4464. The whole output is compared with the input, which works because
    // optimising is off.
    const std::vector<uint32_t> words = specialized(loaded->specializer, {{1, {5}}, {70000, {1}}}, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(words, loaded->words);
}

TEST(SpirvSpecialize, FailuresAreReportedAndLeaveNoOutput) {
    const auto oracle = loadFixture("oracle_compute");

    // The constant has a type and a result id but no value word, so it is three words long instead
    // of four. Loading accepts it, and the failure only appears once a value has to be written for
    // SpecId 0.
    ModuleBuilder shortConstant;
    shortConstant.bound(3)
        .add(op(spv::Op::OpDecorate), {2, static_cast<uint32_t>(spv::Decoration::SpecId), 0})
        .add(op(spv::Op::OpTypeInt), {1, 32, 0})
        .add(op(spv::Op::OpSpecConstant), {1, 2});
    SpirvSpecializer shortSpecializer;
    ASSERT_TRUE(shortSpecializer.load(shortConstant.words.data(), shortConstant.words.size() * 4));

    // The phi comes before any label, so it belongs to no block. Its operands are type 1, result
    // 4, value 2 and parent 3. Loading succeeds here too, and specialising must fail even with no
    // constants given and optimising off.
    ModuleBuilder phiWithoutBlock;
    phiWithoutBlock.bound(5)
        .add(op(spv::Op::OpTypeInt), {1, 32, 0})
        .add(op(spv::Op::OpConstant), {1, 2, 7})
        .add(op(spv::Op::OpPhi), {1, 4, 2, 3})
        .add(op(spv::Op::OpLabel), {3});
    SpirvSpecializer phiSpecializer;
    ASSERT_TRUE(phiSpecializer.load(phiWithoutBlock.words.data(), phiWithoutBlock.words.size() * 4));

    SpirvSpecializer unloaded;

    struct Case {
        const char* name;
        // The table only points at the specialisers, so they and the word buffers behind them must
        // outlive the loop below.
        const SpirvSpecializer* specializer;
        std::vector<SpecConstant> constants;
        bool optimize;
        std::string message;
    };
    // Opcode 43 is OpConstant. The first value for SpecId 0 has already turned its OpSpecConstant
    // into one, so the second value for the same id finds an instruction that can't be patched.
    const Case cases[] = {
        {"two values for a scalar", &oracle->specializer, {{2, {1, 2}}}, true,
         "Optimization error. Value count for specialization constant 2 differs from the expected size.\n"},
        {"no value", &oracle->specializer, {{4, {}}}, false,
         "Optimization error. Value count for specialization constant 4 differs from the expected size.\n"},
        {"same SpecId twice", &oracle->specializer, {{0, {1}}, {0, {2}}}, true,
         "Optimization error. Can't patch opCode 43.\n"},
        {"constant without a value word", &shortSpecializer, {{0, {1}}}, false,
         "Optimization error. Specialization constant has less words than expected.\n"},
        {"phi outside a block", &phiSpecializer, {}, false, "Unable to find a label before OpPhi.\n"},
        {"nothing loaded", &unloaded, {}, false, "The SPIR-V specialiser has no module loaded.\n"},
    };
    for (const Case& c : cases) {
        // The output starts out non-empty, so finding it empty afterwards proves that the failing
        // call cleared it.
        std::vector<uint8_t> output{1, 2, 3, 4};
        std::string error;
        // Googletest allows one stderr capture at a time, so each pass must fetch its text before
        // the next pass starts another.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(QELD::specialize(*c.specializer, c.constants, output, c.optimize, &error)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
        // The same text, final newline included, must reach both stderr and the caller's string.
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_TRUE(output.empty()) << c.name;
    }
}

TEST(SpirvSpecialize, RasterModuleShrinksForEveryKeyAndStaysValid) {
    const auto loaded = loadFixture("raster_like_pixel");
    const QELD::RenderParams keys[] = {
        {0, 0, 0, 0, 0},
        {0xFC121824u, 0xFF5FFE38u, 0x00552078u, 0x00100000u, 0x0006000Au},  // two cycles, both texels
        {0x11111111u, 0x22222222u, 0x00000001u, 0x00200000u, 0x00020008u},  // copy cycle, alpha compare
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const QELD::RenderParams& key : keys) {
        const std::vector<uint32_t> words = specialized(loaded->specializer, qeld_test::keyConstants(key));
        // The specialised module must be less than half the size of the input, whatever the key.
        // All-zero and all-one words are among the keys as extremes.
        EXPECT_LT(words.size() * 2, loaded->words.size()) << QELD::printRenderParams(key);
        // Every key decision is folded: switches keep no cases, and the one conditional
        // branch left is the alpha test on run-time colour values.
        EXPECT_EQ(casesLeft(words), 0u) << QELD::printRenderParams(key);
        EXPECT_EQ(qeld_test::countOpcode(words, op(spv::Op::OpBranchConditional)), 1u)
            << QELD::printRenderParams(key) << qeld_test::disassemble(words);
    }
}

TEST(SpirvSpecialize, ManyKeysAllGiveValidModules) {
    // A xorshift generator with a fixed seed gives the same keys on every run, so a failure can be
    // repeated. The seed must not be zero, because the shifts and XORs would then yield zero
    // forever.
    uint32_t state = 0xC0FFEE11u;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (const char* name : {"raster_like_pixel", "oracle_compute"}) {
        const auto loaded = loadFixture(name);
        for (int i = 0; i < 300; ++i) {
            // Sparse words too, so that zero selectors and default cases come up often.
            const uint32_t mask = i % 2 ? 0xFFFFFFFFu : 0x00F0000Fu;
            // Braced initialisers are evaluated left to right, so the five next() calls fill the
            // fields in a fixed order. Even passes keep only bits 0-3 and 20-23 of each word, odd
            // passes keep all 32.
            const QELD::RenderParams key{next() & mask, next() & mask, next() & mask, next() & mask, next() & mask};
            std::vector<uint8_t> output;
            std::string error;
            // Calls specialize directly instead of going through the helper, so that ASSERT ends
            // the test at the first bad key rather than reporting up to 600 of them.
            ASSERT_TRUE(QELD::specialize(loaded->specializer, qeld_test::keyConstants(key), output, true, &error))
                << error;
            const std::string invalid = qeld_test::validationError(qeld_test::toWords(output));
            ASSERT_EQ(invalid, "") << name << " " << QELD::printRenderParams(key);
        }
    }
}

TEST(SpirvSpecialize, ThreadsShareOneSpecializer) {
    const auto loaded = loadFixture("raster_like_pixel");
    std::vector<std::vector<uint32_t>> expected;
    for (uint32_t t = 0; t < 4; ++t) {
        // The reference results are made on one thread before any worker starts. Index 1, for
        // example, gives the words 0x01010101, 0x00100000, 1, 0x00100000 and 0x00020000, and index
        // 0 gives all zeros.
        expected.push_back(specialized(loaded->specializer, qeld_test::keyConstants({t * 0x01010101u, t << 20, t, t << 20, t << 17})));
    }
    // The outer vector gets its full size up front and each thread assigns only its own element,
    // so no lock is needed. Growing it from the threads would be a data race.
    std::vector<std::vector<uint32_t>> results(4);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) {
        // The index is captured by value because the loop variable changes while the thread runs.
        threads.emplace_back([&, t] {
            std::vector<uint8_t> output;
            for (int round = 0; round < 20; ++round) {
                // Each thread starts at its own key and moves on every round: thread 1 uses 1, 2,
                // 3, 0 and so on. It meets its own key in rounds 0, 4, 8, 12 and 16, and in
                // between reuses the same output vector for the other keys.
                const uint32_t k = (t + round) % 4;
                if (!QELD::specialize(loaded->specializer,
                                      qeld_test::keyConstants({k * 0x01010101u, k << 20, k, k << 20, k << 17}), output,
                                      true)) {
                    return;
                }
                if (k == t) results[t] = qeld_test::toWords(output);
            }
        });
    }
    // Joining first makes the workers' writes visible here and ends their use of the locals
    // captured by reference.
    for (std::thread& thread : threads) thread.join();
    for (uint32_t t = 0; t < 4; ++t) EXPECT_EQ(results[t], expected[t]) << t;
}

} // namespace
