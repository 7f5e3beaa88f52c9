// Frames per workload, their weights, the interpolation targets and the pair targets: the pure
// tables of the workload thread.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qeld/shared_queue_resources.h"
#include "qeld/workload/frame_pacing.h"

namespace QELD {
namespace {

struct Frame {
    float start, end;
};

/// The frames of `workloads` workloads as the thread draws them: no frame skipped.
std::vector<std::vector<Frame>> pace(uint32_t rate, uint32_t target, uint32_t workloads, bool repeat = false,
                                     float repeatWeight = 0.0f) {
    // One pacer serves all the workloads, because the ticks left over from one decide the frame
    // count of the next.
    FramePacer pacer;
    std::vector<std::vector<Frame>> result;
    for (uint32_t w = 0; w < workloads; w++) {
        // The caller decides whether the pacer may interpolate. A rate of 0, no target, a rate
        // already at the target or a repeat gives one frame.
        const bool eligible = target != 0 && rate != 0 && rate < target && !repeat;
        const FramePacer::Plan plan = pacer.beginWorkload(rate, target, eligible);
        std::vector<Frame>& frames = result.emplace_back();
        for (uint32_t o = 0; o < plan.frameCount; o++) {
            // The plan is fixed for the loop, so the weights move on only through the pacer's
            // ticks. Read them before frameDone, or the first frame would get the weights of the
            // second.
            const FrameWeights weights = frameWeights(pacer, plan, repeat, repeatWeight);
            frames.push_back({weights.start, weights.end});
            pacer.frameDone();
        }
    }
    return result;
}

TEST(FramePacingTest, FrameCountsAndWeights) {
    struct Case {
        uint32_t rate, target;
        std::vector<std::vector<Frame>> frames;
    };
    // The last row works out with 60 ticks to a workload and 24 to a frame. 60 / 24 gives 2 frames
    // and leaves 12 ticks; the next workload has 72, exactly 3 frames, the first ending 12 / 60 =
    // 0.2 in. Nothing is left then, so the pattern starts again.
    const Case cases[] = {
        {30, 0, {{{0.0f, 1.0f}}, {{0.0f, 1.0f}}}},
        {0, 60, {{{0.0f, 1.0f}}}},
        {60, 60, {{{0.0f, 1.0f}}}},
        {30, 60, {{{0.0f, 0.5f}, {0.5f, 1.0f}}, {{0.0f, 0.5f}, {0.5f, 1.0f}}}},
        {20, 60, {{{0.0f, 1.0f / 3}, {1.0f / 3, 2.0f / 3}, {2.0f / 3, 1.0f}}}},
        // 24 into 60: 2, 3, 2, 3 frames; the second workload starts 0.2 into its interval.
        {24, 60,
         {{{0.0f, 0.4f}, {0.4f, 0.8f}},
          {{0.0f, 0.2f}, {0.2f, 0.6f}, {0.6f, 1.0f}},
          {{0.0f, 0.4f}, {0.4f, 0.8f}},
          {{0.0f, 0.2f}, {0.2f, 0.6f}, {0.6f, 1.0f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " to " << c.target);
        const auto frames = pace(c.rate, c.target, uint32_t(c.frames.size()));
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t w = 0; w < frames.size(); w++) {
            ASSERT_EQ(frames[w].size(), c.frames[w].size()) << "workload " << w;
            for (size_t o = 0; o < frames[w].size(); o++) {
                EXPECT_NEAR(frames[w][o].start, c.frames[w][o].start, 1e-6f) << w << " " << o;
                EXPECT_NEAR(frames[w][o].end, c.frames[w][o].end, 1e-6f) << w << " " << o;
            }
        }
    }
}

TEST(FramePacingTest, RepeatDrawsOneFrameBetweenTheTwoWorkloads) {
    // At 30 to 60 a workload would have two frames; the repeat cuts it to one, with weights 1 -
    // 0.25 and 0.25, so start can lie above end.
    const auto frames = pace(30, 60, 2, true, 0.25f);
    for (const auto& workload : frames) {
        ASSERT_EQ(workload.size(), 1u);
        EXPECT_FLOAT_EQ(workload[0].start, 0.75f);
        EXPECT_FLOAT_EQ(workload[0].end, 0.25f);
    }
}

TEST(FramePacingTest, DeltaTime) {
    FramePacer pacer;
    // Interpolated frames last one target period, others one source period; a rate of 0 falls back
    // to about 1/30 s.
    EXPECT_FLOAT_EQ(pacer.beginWorkload(30, 60, true).deltaTime, 1.0f / 60);
    EXPECT_FLOAT_EQ(pacer.beginWorkload(20, 0, false).deltaTime, 1.0f / 20);
    EXPECT_FLOAT_EQ(pacer.beginWorkload(0, 60, false).deltaTime, 0.033333335f);
}

TEST(FramePacingTest, SkippedFramesPastTheTicksInGiveOneFrame) {
    FramePacer pacer;
    ASSERT_EQ(pacer.beginWorkload(30, 60, true).frameCount, 2u);
    // Both frames and three more skipped ones: the ticks out pass the ticks in.
    for (int i = 0; i < 5; i++) pacer.frameDone();
    EXPECT_GT(pacer.ticksOut(), pacer.ticksIn());
    // Five frames of 30 ticks make 150, while two workloads bring in only 120. Even with that debt
    // one frame is drawn.
    const FramePacer::Plan plan = pacer.beginWorkload(30, 60, true);
    EXPECT_EQ(plan.frameCount, 1u);
    EXPECT_TRUE(plan.interpolating);
}

TEST(FramePacingTest, FrameCountsStayWithinTheRates) {
    FramePacer pacer;
    EXPECT_EQ(pacer.beginWorkload(1, 1000, true).frameCount, 1000u);
    // Left-out frames never make a later count larger than f / r.
    FramePacer idle;
    // No frameDone follows, so ticks could pile up from workload to workload; the count is still
    // held to 60 / 30 = 2.
    idle.beginWorkload(30, 60, true);
    for (int w = 0; w < 10; w++) EXPECT_LE(idle.beginWorkload(30, 60, true).frameCount, 2u);
    // Frames left out when a new workload waits count as drawn.
    FramePacer leaving;
    leaving.beginWorkload(24, 60, true);
    leaving.frameDone();
    leaving.framesLeftOut(4);
    // One drawn and four left out are 5 frames of 24 ticks. Their 120 use up two workloads of 60,
    // and the next still draws one frame.
    EXPECT_EQ(leaving.ticksOut(), 120);
    EXPECT_EQ(leaving.beginWorkload(24, 60, true).frameCount, 1u);
}

TEST(FramePacingTest, InterpolationTargets) {
    // Two of everything: each present slot has its own half.
    EXPECT_EQ(interpolationTargetsNeeded(1, 1, false), 0u);
    // With 1 as the second argument, each frame after the first needs two targets: 2 frames take
    // 2, 3 take 4. At 1000 frames the cap decides.
    EXPECT_EQ(interpolationTargetsNeeded(2, 1, true), 2u);
    EXPECT_EQ(interpolationTargetsNeeded(2, 4, true), 4u);
    EXPECT_EQ(interpolationTargetsNeeded(3, 1, true), 4u);
    FramePacer pacer;
    const uint32_t frames = pacer.beginWorkload(1, 1000, true).frameCount;
    EXPECT_EQ(interpolationTargetsNeeded(frames, 1, true), MaxInterpolationTargets);
    EXPECT_EQ(interpolationTargetsNeeded(frames, 8, true), MaxInterpolationTargets);
    // Slot 0 uses the first half, slot 1 the second, each wrapping within its half.
    EXPECT_EQ(interpolationTargetIndex(0, 0, 2), 0u);
    EXPECT_EQ(interpolationTargetIndex(1, 0, 2), 1u);
    // Half of 8 is 4: frame 5 wraps to 5 % 4 = 1, and slot 1 adds 4 to that.
    EXPECT_EQ(interpolationTargetIndex(0, 5, 8), 1u);
    EXPECT_EQ(interpolationTargetIndex(1, 5, 8), 5u);
    // One target cannot be halved: 1 / 2 is 0, no usable divisor, and index 0 is the only valid
    // one.
    EXPECT_EQ(interpolationTargetIndex(1, 3, 1), 0u);
}

TEST(FramePacingTest, SkipTest) {
    // 33333 us per workload, 5000 spent before the loop: 28333 left, 14166 per frame of two.
    EXPECT_FALSE(shouldSkipFrame(0, 33333, 28333, 14166, 30000, 0));
    // One frame's share is 14166: 10000 + 2000 stays under it, 15000 and 10000 + 20000 do not.
    // Frame 0 is drawn even at 30000.
    EXPECT_FALSE(shouldSkipFrame(1, 33333, 28333, 14166, 10000, 2000));
    EXPECT_TRUE(shouldSkipFrame(1, 33333, 28333, 14166, 15000, 0));
    EXPECT_TRUE(shouldSkipFrame(1, 33333, 28333, 14166, 10000, 20000));
    // A workload time of 0 turns skipping off, however much time has passed.
    EXPECT_FALSE(shouldSkipFrame(1, 0, 0, 0, 1000000, 0));
}

TEST(FramePacingTest, PairTargets) {
    struct Case {
        uint32_t rows, screenHeight;
        float scale;
        uint32_t downsample;
        float scaleAfter;
        uint32_t downsampleAfter;
    };
    // A downsampled pair taller than 1.5 screens, here 240 * 1.5 = 360 rows, has its scale and
    // downsampling halved once; without downsampling it keeps its scale. A screen height of 0
    // gives the same limit as 240.
    const Case cases[] = {
        {240, 240, 2.0f, 2, 2.0f, 2},
        {360, 240, 2.0f, 2, 2.0f, 2},
        {361, 240, 2.0f, 2, 1.0f, 1},
        {361, 240, 1.5f, 1, 1.5f, 1},
        {480, 240, 4.0f, 4, 2.0f, 2},
        {361, 0, 2.0f, 2, 1.0f, 1},
        {360, 0, 2.0f, 2, 2.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows on " << c.screenHeight);
        const float scale[2] = {c.scale, c.scale};
        const PairTargetSetup setup =
            pairTargetSetup(FixedRect(0, 0, 320 * 4, int32_t(c.rows) * 4), c.screenHeight, scale, c.downsample);
        EXPECT_EQ(setup.width, 320u);
        EXPECT_EQ(setup.height, c.rows);
        EXPECT_FLOAT_EQ(setup.resolutionScale[1], c.scaleAfter);
        EXPECT_EQ(setup.downsampleMultiplier, c.downsampleAfter);
        EXPECT_EQ(setup.targetWidth, uint32_t(std::lround(320 * c.scaleAfter)));
        EXPECT_EQ(setup.targetHeight, uint32_t(std::lround(float(c.rows) * c.scaleAfter)));
    }
    const float one[2] = {1.0f, 1.0f};
    const PairTargetSetup empty = pairTargetSetup(FixedRect(0, 0, 0, 0), 240, one, 1);
    // A texture needs at least one pixel a side, so an empty rectangle still gets 1 x 1.
    EXPECT_EQ(empty.targetWidth, 1u);
    EXPECT_EQ(empty.targetHeight, 1u);
}

} // namespace
} // namespace QELD
