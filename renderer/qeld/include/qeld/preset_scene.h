#pragma once
// The scene preset: ambient, eye-light, global-illumination, tone-mapping and luminance-adaptation
// values, copied by value with the renderer's records.
#include "qeld/preset_base.h"

namespace QELD {

struct PresetScene : PresetBase {
    PresetScene() { enabled = true; }

    bool estimateAmbientLight = true;
    float ambientLightIntensity = 0.03f;
    float3 ambientBaseColor = {0.03f, 0.03f, 0.03f};
    float3 ambientNoGIColor = {0.03f, 0.03f, 0.03f};
    float3 eyeLightDiffuseColor = {0.008f, 0.008f, 0.008f};
    float3 eyeLightSpecularColor = {0.004f, 0.004f, 0.004f};
    float giDiffuseStrength = 1.5f;
    float giBackgroundStrength = 0.5f;
    float tonemapExposure = 0.35f;
    float tonemapWhite = 1.05f;
    float tonemapBlack = 0.0f;
    float minLuminance = 0.3f;
    float luminanceRange = 0.0f;
    float lumaUpdateTime = 1.1f;

    /// Absent members read as zero, except estimateAmbientLight (true) and ambientLightIntensity (0.03).
    virtual bool fromJson(const nlohmann::json& object);
    virtual bool toJson(nlohmann::json& object) const;
};

} // namespace QELD
