#pragma once
// The material preset: overrides of a draw call's material and the lights placed around it.
#include <string>

#include "qeld/draw_call.h"
#include "qeld/preset_base.h"

namespace QELD {

struct PresetMaterial : PresetBase {
    MaterialDescription description;
    std::string lightPresetName;
    float lightPrimColorTint = 0.0f;
    float lightPrimAlphaAttenuation = 0.0f;
    float lightEnvColorTint = 0.0f;
    float lightEnvAlphaAttenuation = 0.0f;
    float lightScale = 1.0f;
    bool interpolationEnabled = true;

    /// False, with only "enabled" read, when "description" is missing.
    virtual bool fromJson(const nlohmann::json& object);
    virtual bool toJson(nlohmann::json& object) const;
};

} // namespace QELD
