#pragma once
// The per-workload drawing parameters: resolution scale, aspects and the target refresh rate.
#include <cstdint>

#include "qeld/user_configuration.h"

namespace QELD {

struct FrameParams {
    float resolutionScale[2] = {1.0f, 1.0f};
    uint32_t downsampleMultiplier = 1;
    float nativeAspect = 1.0f;
    float targetAspect = 1.0f;
    /// Target over native aspect.
    float extensionRatio = 1.0f;
    float extendedWeight = 0.0f;
    /// Pictures per second to draw; 0 draws one per workload.
    uint32_t targetRate = 0;
    uint8_t displayFlags[2] = {0, 0};
};

/// What the frame parameters are computed from.
struct FrameParamsInput {
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    float aspectCorrection = 1.0f;
    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    /// 0 when not known.
    uint32_t displayRate = 0;
    /// 0 for no cap.
    uint32_t rateCap = 0;
    uint8_t displayFlags[2] = {0, 0};
};

/// The parameters for one workload; `appliedRate` gets the target rate before the cap.
FrameParams computeFrameParams(const UserConfiguration& config, const FrameParamsInput& input, uint32_t* appliedRate);

} // namespace QELD
