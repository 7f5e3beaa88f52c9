#pragma once
// The lights preset: named lights added to every workload while enabled, or placed around the draw
// calls of a material that names the preset.
#include <map>
#include <string>

#include "qeld/draw_call.h"
#include "qeld/preset_base.h"

namespace QELD {

struct PresetLights : PresetBase {
    struct Light {
        LightDescription description;
        bool enabled = false;
    };
    std::map<std::string, Light> lights;

    /// False, with only "enabled" read, when "lights" is missing.
    virtual bool fromJson(const nlohmann::json& object);
    virtual bool toJson(nlohmann::json& object) const;
};

using LightsPresets = std::map<std::string, PresetLights>;

} // namespace QELD
