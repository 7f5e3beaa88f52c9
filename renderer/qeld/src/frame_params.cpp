/*
 * Turns the user's settings and the current screen, window and display sizes into the aspect,
 * scale and rate of a frame. It keeps no state; a zero input counts as unknown and falls back to a
 * default or skips its limit.
 */
#include "qeld/frame_params.h"

#include <algorithm>
#include <cmath>

namespace QELD {

FrameParams computeFrameParams(const UserConfiguration& config, const FrameParamsInput& input, uint32_t* appliedRate) {
    FrameParams params;
    using AspectRatio = UserConfiguration::AspectRatio;
    float native = 4.0f / 3.0f;
    uint32_t lines = 240;
    float correction = 1.0f;
    if (input.screenHeight != 0) {
        native = float(input.screenWidth) / float(input.screenHeight);
        lines = std::max(60u, input.screenHeight);
        correction = input.aspectCorrection;
    }
    const bool windowKnown = input.windowWidth != 0 && input.windowHeight != 0;
    float target = native;
    if (config.aspectRatio == AspectRatio::Manual) {
        target = float(config.aspectTarget) / correction;
    } else if (config.aspectRatio == AspectRatio::Expand && input.windowHeight != 0) {
        // Expand only ever widens: a window narrower than the native picture keeps the native
        // aspect.
        target = std::max(native, float(input.windowWidth) / float(input.windowHeight) / correction);
    }
    float extendedWeight = 0.0f;
    if (config.extAspectRatio == AspectRatio::Expand) {
        extendedWeight = 1.0f;
    } else if (config.extAspectRatio == AspectRatio::Manual && windowKnown) {
        const float extension = float(config.extAspectTarget) / correction - native;
        const float span = target - native;
        // The weight is the share of the widening that the extended part may use. With native 4:3,
        // target 16:9 and an extended aspect of 1.5 it is 0.167 / 0.444 = 0.375.
        if (extension > 0.0f && span > 0.0f) extendedWeight = std::min(1.0f, extension / span);
    }
    float multiplier = 1.0f;
    if (config.resolution == UserConfiguration::Resolution::Manual) {
        multiplier = float(config.resolutionMultiplier);
    } else if (config.resolution == UserConfiguration::Resolution::WindowIntegerScale && input.windowHeight != 0) {
        // Rounds up, so the picture covers the window: 1080 rows over 240 lines is 4.5 and gives
        // 5.
        multiplier = std::max(1.0f, std::ceil(float(input.windowHeight) / float(lines)));
    }
    params.nativeAspect = native;
    params.targetAspect = target;
    params.extensionRatio = target / native;
    params.extendedWeight = extendedWeight;
    // The horizontal scale also carries the widening: 16:9 from 4:3 at multiplier 5 gives 6.67 by
    // 5.
    params.resolutionScale[0] = params.extensionRatio * multiplier;
    params.resolutionScale[1] = multiplier;
    params.downsampleMultiplier = uint32_t(std::max(1, config.downsampleMultiplier));

    uint32_t rate = 0;
    if (config.refreshRate == UserConfiguration::RefreshRate::Manual) {
        rate = uint32_t(std::max(0, config.refreshRateTarget));
        if (input.displayRate != 0) rate = std::min(rate, input.displayRate);
    } else if (config.refreshRate == UserConfiguration::RefreshRate::Display) {
        rate = input.displayRate;
    }
    // Reported before the cap, so the caller sees the rate that the settings and the display alone
    // give.
    if (appliedRate != nullptr) *appliedRate = rate;
    if (input.rateCap != 0) rate = std::min(rate, input.rateCap);
    params.targetRate = rate;
    params.displayFlags[0] = input.displayFlags[0];
    params.displayFlags[1] = input.displayFlags[1];
    return params;
}

} // namespace QELD
