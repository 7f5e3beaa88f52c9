/*
 * Decides how many frames a workload is drawn as, the interval weights of each, which to skip, and
 * target sizes. The pacer carries a tick balance across workloads: planning adds ticks in, and
 * each frame drawn or left out adds ticks out. Weights come from that balance, so they must be
 * read before the frame is counted as done.
 */
#include "qeld/workload/frame_pacing.h"

#include <algorithm>
#include <cmath>

namespace QELD {

namespace {

float clamp01(double value) { return float(std::clamp(value, 0.0, 1.0)); }

} // namespace

FramePacer::Plan FramePacer::beginWorkload(uint32_t r, uint32_t f, bool eligible) {
    Plan plan;
    if (!eligible || r == 0 || f <= r) {
        ticksIn_ = ticksOut_ = 0;
        rate_ = r;
        target_ = f;
        plan.deltaTime = r != 0 ? 1.0f / float(r) : 1.0f / 30.0f;
        return plan;
    }
    // The running balance only has meaning for one pair of rates, so a change of either starts it
    // again from zero.
    if (r != rate_ || f != target_) {
        ticksIn_ = ticksOut_ = 0;
        rate_ = r;
        target_ = f;
    }
    ticksIn_ += f;
    // Skipped frames can put the ticks out past the ticks in: still one frame, and never more
    // than the rates allow.
    const int64_t maxFrames = (int64_t(f) + r - 1) / r;
    // At r = 20 and f = 30 the first workload gets 30 / 20 = 1 frame; the second has 60 - 20 = 40
    // ticks left and gets 2. The upper bound is f / r rounded up, at least 2 here since f > r.
    plan.frameCount = uint32_t(std::clamp<int64_t>((ticksIn_ - ticksOut_) / int64_t(r), 1, maxFrames));
    plan.interpolating = true;
    plan.deltaTime = 1.0f / float(f);
    return plan;
}

FrameWeights FramePacer::weights() const {
    // The interval spans the last `target_` ticks in. With r = 20 and f = 60, the first workload's
    // frames end at 1/3, 2/3 and 1. The sum can be negative when a frame began in the previous
    // interval, hence the clamp.
    const double f = double(target_);
    return {clamp01(double(ticksOut_ + target_ - ticksIn_) / f),
            clamp01(double(ticksOut_ + rate_ + target_ - ticksIn_) / f)};
}

FrameWeights frameWeights(const FramePacer& pacer, const FramePacer::Plan& plan, bool repeat, float repeatWeight) {
    if (plan.interpolating) return pacer.weights();
    if (repeat) return {1.0f - repeatWeight, repeatWeight};
    return {0.0f, 1.0f};
}

uint32_t interpolationTargetsNeeded(uint32_t frameCount, uint32_t sampleCount, bool interpolating) {
    // An interpolated multisampled workload needs a target for its real frame too: 3 frames take 2
    // * 3 = 6 targets, against 2 * 2 = 4 when single-sampled.
    const uint32_t ownFrame = (sampleCount < 2 || !interpolating) ? 1 : 0;
    const uint32_t perSlot = frameCount > ownFrame ? frameCount - ownFrame : 0;
    return 2 * std::min(MaxInterpolationTargets / 2, perSlot);
}

bool shouldSkipFrame(uint32_t frame, int64_t periodUs, int64_t remainingUs, int64_t perFrameUs, int64_t spentUs,
                     int64_t averageRenderUs) {
    // Frame 0 is always drawn, so a late workload still shows something.
    if (frame == 0 || periodUs <= 0) return false;
    return int64_t(frame) * perFrameUs < spentUs || remainingUs < spentUs + averageRenderUs;
}

PairTargetSetup pairTargetSetup(const FixedRect& scissor, uint32_t screenHeight, const float resolutionScale[2],
                                uint32_t downsampleMultiplier) {
    PairTargetSetup setup;
    setup.width = uint32_t(std::max(0, scissor.rightPixel(true)));
    setup.height = uint32_t(std::max(0, scissor.bottomPixel(true)));
    setup.resolutionScale[0] = resolutionScale[0];
    setup.resolutionScale[1] = resolutionScale[1];
    setup.downsampleMultiplier = std::max(1u, downsampleMultiplier);
    const double limit = screenHeight != 0 ? 1.5 * double(screenHeight) : 360.0;
    if (double(setup.height) > limit) {
        for (float& scale : setup.resolutionScale) {
            // A scale below 2 is kept, so halving never goes under native size: 3 becomes 1.5,
            // while 1.5 stays.
            if (scale >= 2.0f) scale = std::max(1.0f, scale / 2.0f);
        }
        setup.downsampleMultiplier = std::max(1u, setup.downsampleMultiplier / 2);
    }
    setup.targetWidth = std::max(1u, uint32_t(std::lround(double(setup.width) * setup.resolutionScale[0])));
    setup.targetHeight = std::max(1u, uint32_t(std::lround(double(setup.height) * setup.resolutionScale[1])));
    return setup;
}

} // namespace QELD
