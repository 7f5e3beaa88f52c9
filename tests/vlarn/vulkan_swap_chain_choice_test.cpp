// The swap chain's choices from what a surface offers.
#include <gtest/gtest.h>

#include "vlarn/vulkan_swap_chain.h"

namespace vlarn {
namespace {

// Within a proper range the request is simply clamped: 1 in [2, 8] rises to 2 and 5 in [2, 4]
// drops to 4.
TEST(SwapChainChoice, ImageCountIsClampedToTheSurfaceRange) {
    struct Case {
        uint32_t requested, minCount, maxCount, expected;
    };
    const Case cases[] = {
        {3, 2, 0, 2}, // no upper limit reported: the minimum
        {3, 2, 8, 3},
        {1, 2, 8, 2},
        {5, 2, 4, 4},
        {2, 3, 2, 3}, // a maximum below the minimum counts as none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseSwapChainImageCount(c.requested, c.minCount, c.maxCount), c.expected)
            << c.requested << " in [" << c.minCount << ", " << c.maxCount << "]";
    }
}

// The result is an index into the offered list, or -1 when the format is missing. The format is a
// condition and the colour space only a preference: `other` has the preferred colour space and
// comes first, yet is passed over for its format.
TEST(SwapChainChoice, FormatPrefersSrgbNonlinearAmongMatches) {
    const VkSurfaceFormatKHR hdr = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT};
    const VkSurfaceFormatKHR p3 = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT};
    const VkSurfaceFormatKHR srgb = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR other = {VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    struct Case {
        std::vector<VkSurfaceFormatKHR> formats;
        int expected;
    };
    const Case cases[] = {
        {{other, hdr, srgb}, 2},
        {{other, hdr, p3}, 1}, // only other colour spaces: the first match
        {{other}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseSurfaceFormat(c.formats, VK_FORMAT_B8G8R8A8_UNORM), c.expected);
    }
}

// The arguments are vsync and whether the surface offers immediate mode. FIFO is the fallback
// because Vulkan requires it wherever presenting is supported.
TEST(SwapChainChoice, ImmediateOnlyWithoutVsyncAndWhenOffered) {
    EXPECT_EQ(swapChainPresentMode(false, true), VK_PRESENT_MODE_IMMEDIATE_KHR);
    EXPECT_EQ(swapChainPresentMode(false, false), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(swapChainPresentMode(true, true), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(swapChainPresentMode(true, false), VK_PRESENT_MODE_FIFO_KHR);
}

// Opaque wins when both are offered, inherit comes next, and 0 tells the caller that neither is
// available.
TEST(SwapChainChoice, CompositeAlphaOpaqueThenInherit) {
    EXPECT_EQ(chooseCompositeAlpha(VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR),
              VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
    EXPECT_EQ(chooseCompositeAlpha(VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR | VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR),
              VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR);
    EXPECT_EQ(chooseCompositeAlpha(VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR), 0);
}

// The expected id is presents - latency + 1 once there are at least `latency` presents: 5 presents
// at latency 2 give 4, and 3 at latency 3 give 1. Too few presents (1 at latency 2) or a latency
// of 0 give 0, so the unsigned subtraction must not be allowed to wrap.
TEST(SwapChainChoice, PresentWaitTrailsByTheFrameLatency) {
    struct Case {
        uint64_t presents;
        uint32_t latency;
        uint64_t waitId;
    };
    for (const Case& c : {Case{1, 2, 0}, Case{2, 2, 1}, Case{5, 2, 4}, Case{1, 1, 1}, Case{3, 3, 1}, Case{9, 0, 0},
                          Case{0, 1, 0}}) {
        EXPECT_EQ(swapChainPresentWaitId(c.presents, c.latency), c.waitId) << c.presents << " / " << c.latency;
    }
}

// The extent takes value, minimum, maximum. The rate is a billion nanoseconds divided by the
// duration, rounded to nearest: 16683350 gives about 59.94 and so 60, where truncation would give
// 59. A duration of 0 yields 0 instead of a division by zero.
TEST(SwapChainChoice, ExtentAndRefreshRate) {
    EXPECT_EQ(clampSwapChainExtent(5000, 1, 4096), 4096u);
    EXPECT_EQ(clampSwapChainExtent(640, 1, 4096), 640u);
    EXPECT_EQ(clampSwapChainExtent(1, 8, 4096), 8u);
    EXPECT_EQ(refreshRateFromDuration(16666667), 60u);
    EXPECT_EQ(refreshRateFromDuration(6944444), 144u);
    EXPECT_EQ(refreshRateFromDuration(16683350), 60u); // 59.94 Hz
    EXPECT_EQ(refreshRateFromDuration(0), 0u);
}

} // namespace
} // namespace vlarn
