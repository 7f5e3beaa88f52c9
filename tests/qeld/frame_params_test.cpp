// The per-workload frame parameters from the user's choices, the screen and the window.
#include <gtest/gtest.h>

#include "qeld/frame_params.h"

namespace QELD {
namespace {

using Config = UserConfiguration;

TEST(FrameParamsTest, DefaultsOfTheRecord) {
    // The defaults change nothing: unit scales, no downsampling and no target rate.
    const FrameParams params;
    EXPECT_EQ(params.resolutionScale[0], 1.0f);
    EXPECT_EQ(params.resolutionScale[1], 1.0f);
    EXPECT_EQ(params.downsampleMultiplier, 1u);
    EXPECT_EQ(params.nativeAspect, 1.0f);
    EXPECT_EQ(params.targetAspect, 1.0f);
    EXPECT_EQ(params.extensionRatio, 1.0f);
    EXPECT_EQ(params.targetRate, 0u);
}

TEST(FrameParamsTest, AspectChoices) {
    struct Case {
        Config::AspectRatio aspect;
        double aspectTarget;
        // The correction divides the manual target, so 2.0 with a correction of 0.5 becomes 4.0.
        // The native aspect is not affected by it.
        float correction;
        uint32_t windowWidth, windowHeight;
        float target;
    };
    const Case cases[] = {
        {Config::AspectRatio::Original, 2.0, 1.0f, 1920, 1080, 320.0f / 240.0f},
        {Config::AspectRatio::Manual, 2.0, 1.0f, 1920, 1080, 2.0f},
        {Config::AspectRatio::Manual, 2.0, 0.5f, 1920, 1080, 4.0f},
        {Config::AspectRatio::Expand, 2.0, 1.0f, 1920, 1080, 1920.0f / 1080.0f},
        // A window narrower than the picture keeps the native aspect; no window keeps it too.
        {Config::AspectRatio::Expand, 2.0, 1.0f, 1000, 1000, 320.0f / 240.0f},
        {Config::AspectRatio::Expand, 2.0, 1.0f, 0, 0, 320.0f / 240.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.aspect));
        Config config;
        config.aspectRatio = c.aspect;
        config.aspectTarget = c.aspectTarget;
        // This holds the resolution multiplier at 1, so the horizontal scale below shows the
        // widening alone.
        config.resolution = Config::Resolution::Original;
        FrameParamsInput input;
        input.screenWidth = 320;
        input.screenHeight = 240;
        input.aspectCorrection = c.correction;
        input.windowWidth = c.windowWidth;
        input.windowHeight = c.windowHeight;
        // The last argument receives the applied rate and may be null when the caller doesn't need
        // it.
        const FrameParams params = computeFrameParams(config, input, nullptr);
        EXPECT_FLOAT_EQ(params.nativeAspect, 320.0f / 240.0f);
        EXPECT_FLOAT_EQ(params.targetAspect, c.target);
        // The ratio says how much wider the target is than the native picture: 2.0 / (4/3) = 1.5
        // for the plain manual case. Only the horizontal scale takes it up; the vertical one stays
        // at 1.
        EXPECT_FLOAT_EQ(params.extensionRatio, c.target / (320.0f / 240.0f));
        EXPECT_FLOAT_EQ(params.resolutionScale[0], params.extensionRatio);
        EXPECT_FLOAT_EQ(params.resolutionScale[1], 1.0f);
    }
}

TEST(FrameParamsTest, ResolutionMultiplier) {
    struct Case {
        Config::Resolution resolution;
        uint32_t screenHeight, windowHeight;
        float multiplier;
    };
    // The integer scale is the window height over the screen height, rounded up and at least 1:
    // 241 / 240 gives 2, while 100 / 240 and a missing window give 1. With 50 lines the division
    // is 240 / 60 = 4, where 240 / 50 would round up to 5.
    const Case cases[] = {
        {Config::Resolution::WindowIntegerScale, 240, 241, 2.0f},
        {Config::Resolution::WindowIntegerScale, 240, 240, 1.0f},
        {Config::Resolution::WindowIntegerScale, 240, 100, 1.0f},
        {Config::Resolution::WindowIntegerScale, 240, 0, 1.0f},
        // Fewer than 60 lines count as 60.
        {Config::Resolution::WindowIntegerScale, 50, 240, 4.0f},
        // No screen counts as 240 lines.
        {Config::Resolution::WindowIntegerScale, 0, 480, 2.0f},
        {Config::Resolution::Manual, 240, 241, 3.0f},
        {Config::Resolution::Original, 240, 960, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.resolution) << " " << c.screenHeight << " " << c.windowHeight);
        Config config;
        config.resolution = c.resolution;
        // Set for each case, so the rows also show that the other two modes ignore the manual
        // multiplier.
        config.resolutionMultiplier = 3.0;
        config.downsampleMultiplier = 2;
        FrameParamsInput input;
        input.screenWidth = 320;
        input.screenHeight = c.screenHeight;
        input.windowWidth = 320;
        input.windowHeight = c.windowHeight;
        const FrameParams params = computeFrameParams(config, input, nullptr);
        // The vertical scale is compared because the aspect widening doesn't enter it.
        EXPECT_FLOAT_EQ(params.resolutionScale[1], c.multiplier);
        EXPECT_EQ(params.downsampleMultiplier, 2u);
    }
}

TEST(FrameParamsTest, NoScreenGivesFourThirds) {
    Config config;
    FrameParamsInput input;
    // The correction is set on purpose although no screen size is given. If it were applied, the
    // manual target at the end would be 2.0 / 0.5 = 4.0 instead of 2.0.
    input.aspectCorrection = 0.5f;
    const FrameParams params = computeFrameParams(config, input, nullptr);
    EXPECT_FLOAT_EQ(params.nativeAspect, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(params.targetAspect, 4.0f / 3.0f);
    // The correction is 1 without a screen.
    config.aspectRatio = Config::AspectRatio::Manual;
    config.aspectTarget = 2.0;
    EXPECT_FLOAT_EQ(computeFrameParams(config, input, nullptr).targetAspect, 2.0f);
}

// The weight says how far the extended aspect lies between the native aspect and the target,
// limited to 0 to 1. For 5/3 it is (5/3 - 4/3) / (2/3) = 0.5; 3.0 would give 2.5 and is cut to 1,
// and 1.0 would be negative and becomes 0. Original and Expand give 0 and 1 directly, whatever the
// extended target holds.
TEST(FrameParamsTest, ExtendedWeight) {
    struct Case {
        Config::AspectRatio extended;
        double extendedTarget;
        float weight;
    };
    // Native 4/3, target 2: the span is 2/3.
    const Case cases[] = {
        {Config::AspectRatio::Original, 3.0, 0.0f},
        {Config::AspectRatio::Expand, 1.0, 1.0f},
        {Config::AspectRatio::Manual, 5.0 / 3.0, 0.5f},
        {Config::AspectRatio::Manual, 3.0, 1.0f},
        {Config::AspectRatio::Manual, 1.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extendedTarget);
        Config config;
        config.aspectRatio = Config::AspectRatio::Manual;
        config.aspectTarget = 2.0;
        config.extAspectRatio = c.extended;
        config.extAspectTarget = c.extendedTarget;
        FrameParamsInput input;
        input.screenWidth = 320;
        input.screenHeight = 240;
        // The 16:9 window doesn't enter the Expand weight: measured against it the result would be
        // about 0.67, not 1.
        input.windowWidth = 1920;
        input.windowHeight = 1080;
        // A tolerance is needed because thirds have no exact binary form.
        EXPECT_NEAR(computeFrameParams(config, input, nullptr).extendedWeight, c.weight, 1e-6f);
    }
}

TEST(FrameParamsTest, TargetRate) {
    struct Case {
        Config::RefreshRate choice;
        int32_t manual;
        uint32_t display, cap;
        // Applied is the rate before the cap and target the rate after it. With a manual 120, a
        // display of 144 and a cap of 90, applied stays 120 and target drops to 90.
        uint32_t applied, target;
    };
    // The display rate limits a manual choice, so 120 on a 60 display becomes 60, but a display
    // rate of 0 sets no limit. A cap of 0 means no cap, and a cap above the rate, such as 200 over
    // 144, changes nothing.
    const Case cases[] = {
        {Config::RefreshRate::Original, 120, 60, 0, 0, 0},
        {Config::RefreshRate::Display, 120, 144, 0, 144, 144},
        {Config::RefreshRate::Manual, 120, 60, 0, 60, 60},
        {Config::RefreshRate::Manual, 120, 0, 0, 120, 120},
        {Config::RefreshRate::Manual, 120, 144, 90, 120, 90},
        {Config::RefreshRate::Display, 120, 144, 200, 144, 144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.choice) << " " << c.display << " " << c.cap);
        Config config;
        config.refreshRate = c.choice;
        config.refreshRateTarget = c.manual;
        FrameParamsInput input;
        input.displayRate = c.display;
        input.rateCap = c.cap;
        // The display flags don't depend on the rate choice; they are carried into the result as
        // given.
        input.displayFlags[1] = 1;
        // The start value is one that no row expects, so the function has to write the output even
        // for Original, where the answer is 0.
        uint32_t applied = 99;
        const FrameParams params = computeFrameParams(config, input, &applied);
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(params.targetRate, c.target);
        EXPECT_EQ(params.displayFlags[1], 1);
    }
}

} // namespace
} // namespace QELD
