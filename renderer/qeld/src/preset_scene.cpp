/*
 * Loads and saves one scene preset as a flat JSON object, sharing the enabled flag's handling with
 * PresetBase. Both directions must use the same key names, or a saved value will not come back on
 * load.
 */
#include "qeld/preset_scene.h"

#include "qeld/json_fields.h"

namespace QELD {

using nlohmann::json;
using json_fields::read;

bool PresetScene::fromJson(const json& object) {
    if (!readEnabled(object)) return false;
    auto color = [&](const char* name, float3& v) {
        // Resetting first keeps a missing key from leaving the previous preset's colour in place.
        // A key that is present must hold at least three numbers, since Vec3::fromJson throws
        // otherwise.
        v = {};
        const auto it = object.find(name);
        if (it != object.end()) Vec3::fromJson(*it, v);
    };
    estimateAmbientLight = read<bool>(object, "estimateAmbientLight", true);
    ambientLightIntensity = read<float>(object, "ambientLightIntensity", 0.03f);
    color("ambientBaseColor", ambientBaseColor);
    color("ambientNoGIColor", ambientNoGIColor);
    color("eyeLightDiffuseColor", eyeLightDiffuseColor);
    color("eyeLightSpecularColor", eyeLightSpecularColor);
    giDiffuseStrength = read<float>(object, "giDiffuseStrength", 0.0f);
    giBackgroundStrength = read<float>(object, "giBackgroundStrength", 0.0f);
    tonemapExposure = read<float>(object, "tonemapExposure", 0.0f);
    tonemapWhite = read<float>(object, "tonemapWhite", 0.0f);
    tonemapBlack = read<float>(object, "tonemapBlack", 0.0f);
    minLuminance = read<float>(object, "minLuminance", 0.0f);
    luminanceRange = read<float>(object, "luminanceRange", 0.0f);
    lumaUpdateTime = read<float>(object, "lumaUpdateTime", 0.0f);
    return true;
}

bool PresetScene::toJson(json& object) const {
    // Null or any other non-object value is replaced by an empty object. An existing object keeps
    // its unrelated keys, because only the names below are overwritten.
    if (!object.is_object()) object = json::object();
    writeEnabled(object);
    object["estimateAmbientLight"] = estimateAmbientLight;
    object["ambientLightIntensity"] = ambientLightIntensity;
    // Indexing a missing key inserts a null under it, which toJson then replaces with the array.
    Vec3::toJson(object["ambientBaseColor"], ambientBaseColor);
    Vec3::toJson(object["ambientNoGIColor"], ambientNoGIColor);
    Vec3::toJson(object["eyeLightDiffuseColor"], eyeLightDiffuseColor);
    Vec3::toJson(object["eyeLightSpecularColor"], eyeLightSpecularColor);
    object["giDiffuseStrength"] = giDiffuseStrength;
    object["giBackgroundStrength"] = giBackgroundStrength;
    object["tonemapExposure"] = tonemapExposure;
    object["tonemapWhite"] = tonemapWhite;
    object["tonemapBlack"] = tonemapBlack;
    object["minLuminance"] = minLuminance;
    object["luminanceRange"] = luminanceRange;
    object["lumaUpdateTime"] = lumaUpdateTime;
    return true;
}

} // namespace QELD
