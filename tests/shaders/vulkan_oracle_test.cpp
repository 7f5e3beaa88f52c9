// The driver's own specialisation is the reference: a module run with Vulkan
// specialisation constants and the same module folded by the specialiser must leave
// the same buffer contents.
#include <gtest/gtest.h>

#include "spirv_test_support.h"
#include "vulkan_compute.h"

namespace {

std::vector<QELD::RenderParams> oracleKeys() {
    std::vector<QELD::RenderParams> keys = {
        {0, 0, 0, 0, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0x00000002u, 0x00000007u, 0x80000000u, 0x00100000u, 0x00000008u}, // cycle 1, INT_MIN other mode
        {0x0000001Au, 0x00000023u, 0x00001234u, 0x00200000u, 0x80000000u}, // cycle 2
        {0xFFFFFFFBu, 0x00000003u, 0x00000010u, 0x00000001u, 0x00000000u}, // ccL = -5
        {0x00000007u, 0x00000007u, 0x00000000u, 0x00000000u, 0x00000001u}, // equal combiner words
    };
    uint32_t state = 0x12345678u; // xorshift: deterministic keys
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int i = 0; i < 26; ++i) keys.push_back({next(), next(), next(), next(), next()});
    return keys;
}

class VulkanOracle : public testing::Test {
protected:
    // One device for the whole run, never destroyed: the driver keeps allocations of
    // its own past vkDestroyInstance, which the leak checker would report once the
    // driver library is unloaded and its frames can no longer be matched.
    static void SetUpTestSuite() {
        if (compute_ == nullptr) compute_ = new qeld_test::VulkanCompute();
    }
    void SetUp() override {
        if (!compute_->available()) GTEST_SKIP() << "no Vulkan device: " << compute_->error();
    }

    /// Runs `module` for `key` both ways and compares the buffers.
    void expectSameResults(const char* fixture, const std::vector<QELD::SpecConstant>& constants, uint32_t groups,
                           uint32_t words, const std::string& label) {
        const std::vector<uint32_t> module = qeld_test::readFixture(fixture);
        QELD::SpirvSpecializer specializer;
        ASSERT_TRUE(specializer.load(module.data(), module.size() * 4)) << specializer.error();

        std::vector<uint32_t> expected;
        ASSERT_TRUE(compute_->run(module, constants, groups, words, expected)) << compute_->error();
        for (bool optimize : {true, false}) {
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(QELD::specialize(specializer, constants, bytes, optimize, &error)) << error;
            const std::vector<uint32_t> folded = qeld_test::toWords(bytes);
            ASSERT_EQ(qeld_test::validationError(folded), "") << label;
            if (optimize) {
                EXPECT_LT(folded.size(), module.size()) << label;
            }
            std::vector<uint32_t> actual;
            ASSERT_TRUE(compute_->run(folded, {}, groups, words, actual)) << compute_->error();
            EXPECT_EQ(actual, expected) << fixture << " " << label << (optimize ? " folded" : " patched");
        }
    }

    static qeld_test::VulkanCompute* compute_;
};

qeld_test::VulkanCompute* VulkanOracle::compute_ = nullptr;

TEST_F(VulkanOracle, KeyDrivenComputeShaderGivesTheDriversResults) {
    for (const QELD::RenderParams& key : oracleKeys()) {
        expectSameResults("oracle_compute", qeld_test::keyConstants(key), 2, 2 * 64 * 4, QELD::printRenderParams(key));
    }
}

TEST_F(VulkanOracle, BranchAndSwitchFixturesGiveTheDriversResults) {
    for (uint32_t value : {0u, 1u, 2u, 3u, 8u, 9u, 0xFFFFFFFFu, 0x80000000u}) {
        expectSameResults("branch", {{4, {value}}}, 1, 1, "flags " + std::to_string(value));
        expectSameResults("switch", {{0, {value}}}, 1, 1, "mode " + std::to_string(value));
        expectSameResults("switch_merge_through_case", {{0, {value}}}, 1, 1, "mode " + std::to_string(value));
        expectSameResults("unreachable_block", {{0, {value}}}, 1, 1, "flag " + std::to_string(value));
    }
}

} // namespace
