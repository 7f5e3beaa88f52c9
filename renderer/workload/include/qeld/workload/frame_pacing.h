#pragma once
// How many frames a workload is drawn as, with which weights, and how big a pair's targets are:
// the pure parts of the workload thread.
#include <cstdint>

#include "qeld/fixed_rect.h"

namespace QELD {

/// Interpolation targets are reused by their number modulo the list size, at most this many.
constexpr uint32_t MaxInterpolationTargets = 8;

/// Start and end of a frame within the workload's interval (0 the previous workload, 1 this one).
struct FrameWeights {
    float start = 0.0f;
    float end = 1.0f;
};

/// Counts game ticks in (target rate per workload) against ticks out (game rate per frame), so
/// that a game rate r below the target rate f gives f / r frames per workload on average.
class FramePacer {
public:
    struct Plan {
        uint32_t frameCount = 1;
        bool interpolating = false;
        float deltaTime = 1.0f / 30.0f;
    };

    /// Plans a workload of game rate `r` for target rate `f`; `eligible` when it may be
    /// interpolated (r and f known, r < f, not a repeat, a display target found).
    Plan beginWorkload(uint32_t r, uint32_t f, bool eligible);
    /// The weights of the next frame of an interpolated workload.
    FrameWeights weights() const;
    /// A frame drawn or skipped moves the ticks out by one game tick each.
    void frameDone() { ticksOut_ += rate_; }
    void framesLeftOut(uint32_t count) { ticksOut_ += int64_t(count) * rate_; }

    int64_t ticksIn() const { return ticksIn_; }
    int64_t ticksOut() const { return ticksOut_; }

private:
    int64_t ticksIn_ = 0;
    int64_t ticksOut_ = 0;
    uint32_t rate_ = 0;
    uint32_t target_ = 0;
};

/// The weights of the next frame: the pacer's when interpolating, (1 - w, w) for a repeated
/// workload of repeat weight w, else (0, 1).
FrameWeights frameWeights(const FramePacer& pacer, const FramePacer::Plan& plan, bool repeat, float repeatWeight);

/// Interpolation targets a workload of `frameCount` frames needs: one per frame, less the real
/// frame when it draws into its own target, for each of the two present slots, and never more
/// than `MaxInterpolationTargets` in all.
uint32_t interpolationTargetsNeeded(uint32_t frameCount, uint32_t sampleCount, bool interpolating);

/// Whether frame `frame` of a workload is skipped: it would start after its share of the
/// remaining period, or it would not end before the period does.
bool shouldSkipFrame(uint32_t frame, int64_t periodUs, int64_t remainingUs, int64_t perFrameUs, int64_t spentUs,
                     int64_t averageRenderUs);

/// The targets of one framebuffer pair.
struct PairTargetSetup {
    float resolutionScale[2] = {1.0f, 1.0f};
    uint32_t downsampleMultiplier = 1;
    /// Size of the pair's scissor, in native pixels, and of its targets.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t targetWidth = 1;
    uint32_t targetHeight = 1;
};

/// A pair taller than 1.5 screens (360 rows without a screen) halves a scale of 2 or more and
/// the downsample multiplier; the targets are the scissor's size times the scale, at least 1.
PairTargetSetup pairTargetSetup(const FixedRect& scissor, uint32_t screenHeight, const float resolutionScale[2],
                                uint32_t downsampleMultiplier);

} // namespace QELD
