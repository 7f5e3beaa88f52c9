// Deterministic mutations of valid modules: whatever the damage, `load` and
// `specialize` either succeed or return false with a message; they never crash
// (run under ASan and UBSan to make that mean something).
#include <gtest/gtest.h>

#include <spirv/unified1/spirv.hpp11>

#include "spirv_test_support.h"

namespace {

// Xorshift generator: a fixed seed replays the same mutations on every run, so a reported
// iteration number can be reproduced. The state must not be zero, because zero maps to itself and
// every draw would then be 0.
struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    // Yields 0 to n - 1, and returns 0 for n == 0 instead of dividing by zero. That case does not
    // advance the state.
    uint32_t below(uint32_t n) { return n == 0 ? 0 : next() % n; }
};

/// Word positions of the module's instructions.
std::vector<uint32_t> instructionStarts(const std::vector<uint32_t>& words) {
    std::vector<uint32_t> starts;
    // The header takes five words, and the high half of an instruction's first word is its length
    // in words. The input must be well formed: a zero length would loop forever, so the starts are
    // collected before any damage is done.
    for (uint32_t i = 5; i < words.size(); i += words[i] >> 16) starts.push_back(i);
    return starts;
}

std::vector<uint32_t> specIdWords(const std::vector<uint32_t>& words) {
    std::vector<uint32_t> positions;
    for (uint32_t i : instructionStarts(words)) {
        if ((words[i] & 0xFFFF) == static_cast<uint32_t>(spv::Op::OpDecorate) &&
            words[i + 2] == static_cast<uint32_t>(spv::Decoration::SpecId)) {
            // OpDecorate holds opcode, target, decoration and then the literal, so the SpecId
            // value sits three words after the start.
            positions.push_back(i + 3);
        }
    }
    return positions;
}

// Count is not a mutation; it sizes the tally array and bounds the random choice.
enum class Mutation { Truncate, ZeroWordCount, HugeBound, HugeSpecId, RandomWord, RandomWordCount, Count };

struct Outcome {
    bool loaded = false;
    bool specialized = false;
};

// Loads and specialises one module and checks the contract on both paths: failure leaves a message
// and, for specialize, an empty output. The byte size is separate from the words so that a module
// can end in the middle of a word.
Outcome tryModule(const std::vector<uint32_t>& words, size_t byteSize, const std::vector<QELD::SpecConstant>& constants,
                  bool optimize) {
    Outcome outcome;
    QELD::SpirvSpecializer specializer;
    outcome.loaded = specializer.load(words.data(), byteSize);
    if (!outcome.loaded) {
        EXPECT_FALSE(specializer.error().empty());
        return outcome;
    }
    std::vector<uint8_t> output;
    std::string error;
    outcome.specialized = QELD::specialize(specializer, constants, output, optimize, &error);
    if (outcome.specialized) {
        // 20 bytes is the five-word header alone.
        EXPECT_GE(output.size(), 20u);
        EXPECT_EQ(output.size() % 4, 0u);
    } else {
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(output.empty());
    }
    return outcome;
}

TEST(SpirvFuzz, TenThousandMutationsNeverCrash) {
    const std::vector<std::vector<uint32_t>> bases = {qeld_test::readFixture("raster_like_pixel"),
                                                      qeld_test::readFixture("oracle_compute"),
                                                      qeld_test::readFixture("switch")};
    Random random{0x9E3779B97F4A7C15ull};
    size_t counts[static_cast<int>(Mutation::Count)] = {};
    size_t loadedAfterRandomDamage = 0;

    testing::internal::CaptureStderr();
    for (int iteration = 0; iteration < 10000; ++iteration) {
        const std::vector<uint32_t>& base = bases[iteration % bases.size()];
        std::vector<uint32_t> words = base;
        size_t byteSize = words.size() * 4;
        const std::vector<uint32_t> starts = instructionStarts(words);
        const auto mutation = static_cast<Mutation>(random.below(static_cast<uint32_t>(Mutation::Count)));
        ++counts[static_cast<int>(mutation)];
        // Stays true for damage that load has to refuse. Random damage may leave a loadable
        // module, so those cases clear it.
        bool mustFail = true;
        switch (mutation) {
        case Mutation::Truncate: {
            // Cut inside an instruction (or inside the header), possibly mid-word.
            const uint32_t start = starts[random.below(static_cast<uint32_t>(starts.size()))];
            const uint32_t length = words[start] >> 16;
            // The cut always leaves an instruction incomplete. With start 10 and length 4 it is 11
            // to 13, giving 44 to 55 bytes where the instruction ends at 56. A one-word
            // instruction has no inside, so the cut falls in the header, at 19 bytes or fewer.
            const uint32_t cut = length > 1 ? start + 1 + random.below(length - 1) : random.below(5);
            byteSize = size_t(cut) * 4 + random.below(4);
            break;
        }
        case Mutation::ZeroWordCount:
            words[starts[random.below(static_cast<uint32_t>(starts.size()))]] &= 0xFFFFu;
            break;
        case Mutation::HugeBound:
            // The bound always exceeds the module's size in bytes. The random range stops at
            // 0xF0000000 to leave room for adding that size without wrapping.
            words[3] = static_cast<uint32_t>(words.size() * 4 + 1 + random.below(0xF0000000u));
            break;
        case Mutation::HugeSpecId: {
            const std::vector<uint32_t> positions = specIdWords(words);
            if (positions.empty()) {
                // A module without a SpecId decoration stays undamaged, so no failure can be
                // demanded.
                mustFail = false;
                break;
            }
            // Gives 65536 to 0xFFFEFFFF: every value is past the largest accepted SpecId, and the
            // sum cannot wrap.
            words[positions[random.below(static_cast<uint32_t>(positions.size()))]] = 65536u + random.below(0xFFFE0000u);
            break;
        }
        case Mutation::RandomWord:
            mustFail = false;
            for (uint32_t n = 1 + random.below(3); n > 0; --n) {
                const uint32_t position = random.below(static_cast<uint32_t>(words.size()));
                // One time in four the word is replaced outright; otherwise a single bit flips,
                // which keeps the module closer to valid.
                words[position] = random.below(4) == 0 ? random.next() : words[position] ^ (1u << random.below(32));
            }
            break;
        case Mutation::RandomWordCount: {
            mustFail = false;
            const uint32_t start = starts[random.below(static_cast<uint32_t>(starts.size()))];
            // Keeps the opcode and sets a length of 1 to 12 words, never zero, so the instructions
            // that follow are read from shifted positions.
            words[start] = (words[start] & 0xFFFFu) | ((1 + random.below(12)) << 16);
            break;
        }
        case Mutation::Count: break;
        }
        const uint32_t seed = random.next();
        const std::vector<QELD::SpecConstant> constants = qeld_test::keyConstants(
            {seed, seed * 3u, seed ^ 0xA5A5A5A5u, seed >> 3, seed * 0x9E3779B9u});
        const Outcome outcome = tryModule(words, byteSize, constants, random.below(4) != 0);
        if (mustFail) {
            EXPECT_FALSE(outcome.loaded) << "iteration " << iteration << " mutation " << static_cast<int>(mutation);
        } else if (outcome.loaded) {
            ++loadedAfterRandomDamage;
        }
        // Stops at the first failing iteration, so that later ones do not bury its message.
        if (HasFailure()) break;
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(messages.empty());
    // Six kinds over 10000 iterations average about 1667 each, so 1000 leaves a wide margin while
    // still catching a kind that is hardly drawn.
    for (size_t count : counts) EXPECT_GT(count, 1000u);
    EXPECT_GT(loadedAfterRandomDamage, 0u); // the random damage also reaches the folding
}

TEST(SpirvFuzz, FuzzEntryTakesArbitraryBytes) {
    const std::vector<uint32_t> base = qeld_test::readFixture("switch");
    const std::vector<uint8_t> bytes = qeld_test::toBytes(base);
    testing::internal::CaptureStderr();
    // A step of 3 runs through every remainder modulo 4 (0, 3, 2, 1), so sizes that end inside a
    // word are covered too.
    for (size_t size = 0; size <= bytes.size(); size += 3) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), size), 0);
    }
    // Ends the capture and drops the text, since only the return value matters here.
    testing::internal::GetCapturedStderr();
}

} // namespace
