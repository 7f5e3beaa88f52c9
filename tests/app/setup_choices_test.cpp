// The set-up choices that depend only on the configuration and the device.
#include <gtest/gtest.h>

#include "qeld/app/setup_choices.h"

namespace QELD {
namespace {

using API = UserConfiguration::GraphicsAPI;
using Format = UserConfiguration::InternalColorFormat;
constexpr uint64_t MiB = 1ull << 20;

// One row of the workaround table. The expected value holds when the device resolves to D3D12; the
// loop then reruns the row as Vulkan, where the answer must be false whatever is written here.
struct WorkaroundCase {
    const char* what;
    // The API the user asked for, kept apart from the one in use: Automatic and an explicit D3D12
    // both run as D3D12 in the loop but can give different answers.
    API configured;
    uint32_t vendor;
    uint64_t driver;
    const char* name;
    Format format;
    uint64_t memory;
    bool expected;
};

TEST(SetupChoices, DeviceWorkaroundsAtEachDriverBoundAndTheNameRule) {
    // The first AMD version that no longer needs the general AMD workaround. Versions compare as
    // plain integers, so newAmd - 1 is the highest value still below the bound.
    const uint64_t newAmd = driverVersion(24, 20, 11016, 5);
    // The RX 7 rows start from a match and change one condition at a time: the API must be left on
    // Automatic, the colour format must not be Standard, and memory must exceed 512 MiB. An
    // explicit D3D12 also switches off the NVIDIA rule, but not the Intel rule or the AMD driver
    // bound. The bounds differ in kind: Intel 2116 is already free of the workaround, while NVIDIA
    // 7514 is still included and 7515 is the first one out.
    const WorkaroundCase cases[] = {
        {"AMD below its bound", API::D3D12, VendorAMD, newAmd - 1, "AMD Radeon RX 6800", Format::Standard, 0, true},
        {"AMD at its bound", API::D3D12, VendorAMD, newAmd, "AMD Radeon RX 6800", Format::Standard, 0, false},
        {"RX 7 automatic", API::Automatic, VendorAMD, newAmd, "AMD Radeon RX 7900 XT", Format::Automatic, 1024 * MiB,
         true},
        {"RX 7 (TM) automatic", API::Automatic, VendorAMD, newAmd, "AMD Radeon(TM) RX 7600", Format::Automatic,
         1024 * MiB, true},
        {"RX 7 chosen D3D12", API::D3D12, VendorAMD, newAmd, "AMD Radeon RX 7900 XT", Format::Automatic, 1024 * MiB,
         false},
        {"RX 7 standard colour", API::Automatic, VendorAMD, newAmd, "AMD Radeon RX 7900 XT", Format::Standard,
         1024 * MiB, false},
        {"RX 7 with 512 MiB", API::Automatic, VendorAMD, newAmd, "AMD Radeon RX 7900 XT", Format::Automatic, 512 * MiB,
         false},
        {"RX 6 automatic", API::Automatic, VendorAMD, newAmd, "AMD Radeon RX 6800", Format::Automatic, 1024 * MiB,
         false},
        {"Intel 2115 chosen D3D12", API::D3D12, VendorIntel, driverVersion(31, 0, 101, 2115), "Intel", Format::Standard,
         0, true},
        {"Intel at 2116", API::D3D12, VendorIntel, driverVersion(31, 0, 101, 2116), "Intel", Format::Standard, 0, false},
        {"NVIDIA at its bound", API::Automatic, VendorNVIDIA, driverVersion(30, 0, 14, 7514), "NVIDIA", Format::Standard,
         0, true},
        {"NVIDIA one above", API::Automatic, VendorNVIDIA, driverVersion(30, 0, 14, 7515), "NVIDIA", Format::Standard,
         0, false},
        {"NVIDIA chosen D3D12", API::D3D12, VendorNVIDIA, driverVersion(30, 0, 14, 7514), "NVIDIA", Format::Standard, 0,
         false},
        {"another vendor", API::D3D12, 0x10005, 1, "llvmpipe", Format::Automatic, 0, false},
    };
    for (const WorkaroundCase& c : cases) {
        DeviceChoiceInput input;
        input.configuredApi = c.configured;
        input.resolvedApi = API::D3D12;
        input.vendorId = c.vendor;
        input.driverVersion = c.driver;
        input.deviceName = c.name;
        input.internalColorFormat = c.format;
        input.dedicatedVideoMemory = c.memory;
        EXPECT_EQ(needsVulkanWorkaround(input), c.expected) << c.what;
        // Only a D3D12 device is worked around.
        input.resolvedApi = API::Vulkan;
        // Nothing but the resolved API has changed since the check above, so rows that expect true
        // must flip here.
        EXPECT_FALSE(needsVulkanWorkaround(input)) << c.what;
    }
}

TEST(SetupChoices, HardwareResolveIsOffOnNewNvidiaD3D12DriversOnly) {
    const uint64_t bound = driverVersion(32, 0, 15, 6590);
    struct Case {
        UserConfiguration::HardwareResolve setting;
        API api;
        uint32_t vendor;
        uint64_t driver;
        bool expected;
    };
    using HR = UserConfiguration::HardwareResolve;
    // Automatic turns resolve off when NVIDIA, D3D12 and a driver at or above the bound come
    // together; changing any one of the three, as the rows do in turn, leaves it on. Enabled and
    // Disabled override that rule.
    const Case cases[] = {
        {HR::Automatic, API::D3D12, VendorNVIDIA, bound - 1, true}, {HR::Automatic, API::D3D12, VendorNVIDIA, bound, false},
        {HR::Enabled, API::D3D12, VendorNVIDIA, bound, true},       {HR::Automatic, API::Vulkan, VendorNVIDIA, bound, true},
        {HR::Automatic, API::D3D12, VendorAMD, bound, true},        {HR::Disabled, API::Vulkan, VendorAMD, 0, false},
    };
    for (const Case& c : cases) {
        DeviceChoiceInput input;
        input.hardwareResolve = c.setting;
        input.resolvedApi = c.api;
        input.vendorId = c.vendor;
        input.driverVersion = c.driver;
        EXPECT_EQ(hardwareResolveEnabled(input), c.expected) << int(c.setting) << " " << int(c.api) << " " << c.driver;
    }
}

TEST(SetupChoices, HdrFollowsTheColourFormatAndTheDedicatedMemory) {
    DeviceChoiceInput input;
    // Exactly 512 MiB is not enough for Automatic; one byte more is.
    input.dedicatedVideoMemory = 512 * MiB;
    input.internalColorFormat = Format::Automatic;
    EXPECT_FALSE(hdrEnabled(input));
    input.dedicatedVideoMemory = 512 * MiB + 1;
    EXPECT_TRUE(hdrEnabled(input));
    // Memory is still above the limit, so the format alone turns HDR off.
    input.internalColorFormat = Format::Standard;
    EXPECT_FALSE(hdrEnabled(input));
    input.internalColorFormat = Format::High;
    // High ignores memory, even when none is reported.
    input.dedicatedVideoMemory = 0;
    EXPECT_TRUE(hdrEnabled(input));
}

TEST(SetupChoices, ReplacementBudgetIsTwoThirdsButAtLeast512MiB) {
    // Two thirds of 600 MiB is 400 MiB, so the floor applies; 3072 MiB gives 2048 MiB, which is
    // above it.
    EXPECT_EQ(replacementMemoryBudget(600 * MiB), 512 * MiB);
    EXPECT_EQ(replacementMemoryBudget(3072 * MiB), 2048 * MiB);
    EXPECT_EQ(replacementMemoryBudget(0), 512 * MiB);
}

TEST(SetupChoices, SwapChainImagesAndFrameLatency) {
    // In both cases the expected latency is one less than the image count: 3 images give 2, and 2
    // give 1.
    const SwapChainChoice triple = chooseSwapChain(1, true, API::Vulkan);
    EXPECT_EQ(triple.textureCount, 3u);
    EXPECT_TRUE(triple.presentWait);
    EXPECT_EQ(triple.maxFrameLatency, 2u);
    const SwapChainChoice doubled = chooseSwapChain(0, false, API::D3D12);
    EXPECT_EQ(doubled.textureCount, 2u);
    EXPECT_FALSE(doubled.presentWait);
    EXPECT_EQ(doubled.maxFrameLatency, 1u);
}

TEST(SetupChoices, ThreadCounts) {
    // Each row holds the input, then rasterA, rasterB and textures. The values fit a half, the
    // input minus two, and a quarter, each raised to at least 1: 16 gives 8, 14 and 4, while 3
    // gives 1, 1 and 0 raised to 1. Inputs 0 and 1 must not wrap below zero in the subtraction.
    const uint32_t threads[][4] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {3, 1, 1, 1}, {4, 2, 2, 1}, {16, 8, 14, 4}};
    for (const auto& row : threads) {
        const ThreadCounts counts = chooseThreadCounts(row[0]);
        EXPECT_EQ(counts.rasterA, row[1]) << row[0];
        EXPECT_EQ(counts.rasterB, row[2]) << row[0];
        EXPECT_EQ(counts.textures, row[3]) << row[0];
    }
}

TEST(SetupChoices, DisplayMultisamplingLevelOfBothTargetsSampleCounts) {
    using namespace vlarn::RenderSampleCount;
    struct Case {
        bool locations;
        uint32_t color;
        uint32_t depth;
        int level;
    };
    // Level n means 2^n samples, and both targets must support every step from 2 upwards. With 2
    // and 8 but no 4, the climb stops at level 1; the missing single-sample bit does not matter.
    // Without locations the level is 0 even when all counts are supported.
    const Case cases[] = {
        {true, COUNT_1, COUNT_1, 0},
        {true, COUNT_1 | COUNT_2, COUNT_1 | COUNT_2 | COUNT_4, 1},
        {true, COUNT_1 | COUNT_2 | COUNT_4, COUNT_1 | COUNT_2 | COUNT_4 | COUNT_8, 2},
        {true, COUNT_1 | COUNT_2 | COUNT_4 | COUNT_8, COUNT_1 | COUNT_2 | COUNT_4 | COUNT_8, 3},
        {true, COUNT_2 | COUNT_8, COUNT_2 | COUNT_8, 1},
        {false, COUNT_1 | COUNT_2 | COUNT_4 | COUNT_8, COUNT_1 | COUNT_2 | COUNT_4 | COUNT_8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayMultisamplingLevel(c.locations, c.color, c.depth), c.level) << c.color << " " << c.depth;
    }
}

} // namespace
} // namespace QELD
