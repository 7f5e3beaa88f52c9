/*
 * Reads and writes material presets as JSON: a description of the surface, plus the name of a
 * light preset and the values that go with it. The preset requires a description and passes it on
 * to be parsed, while other members fall back to defaults when absent. The light preset is held by
 * name only, and reading does not check that it exists.
 */
#include "qeld/preset_material.h"

#include "qeld/json_fields.h"

namespace QELD {

using nlohmann::json;
using namespace json_fields;

// Assigns every field, so nothing from an earlier read remains. An exception part way leaves the
// fields above it already changed, which is why the preset parses into a temporary.
void MaterialDescription::fromJson(const json& object) {
    requireObject(object);
    // Leaves the vector alone when the member is absent, so each caller has to assign the default
    // first, as specularColor does with white and selfLight with zero.
    auto vec3 = [&](const char* name, float3& v) {
        const auto it = object.find(name);
        if (it != object.end()) Vec3::fromJson(*it, v);
    };
    auto vec4 = [&](const char* name, float4& v) {
        const auto it = object.find(name);
        if (it != object.end()) Vec4::fromJson(*it, v);
    };
    ignoreNormalFactor = read<float>(object, "ignoreNormalFactor", 0.0f);
    uvDetailScale = read<float>(object, "uvDetailScale", 0.0f);
    reflectionFactor = read<float>(object, "reflectionFactor", 0.0f);
    reflectionFresnelFactor = read<float>(object, "reflectionFresnelFactor", 0.0f);
    roughnessFactor = read<float>(object, "roughnessFactor", 0.0f);
    refractionFactor = read<float>(object, "refractionFactor", 0.0f);
    shadowCatcherFactor = read<float>(object, "shadowCatcherFactor", 0.0f);
    specularColor = {1.0f, 1.0f, 1.0f};
    vec3("specularColor", specularColor);
    specularExponent = read<float>(object, "specularExponent", 1.0f);
    // Multipliers default to 1, which leaves a product unchanged, whereas the factors and biases
    // default to 0.
    solidAlphaMultiplier = read<float>(object, "solidAlphaMultiplier", 1.0f);
    shadowAlphaMultiplier = read<float>(object, "shadowAlphaMultiplier", 1.0f);
    depthOrderBias = read<float>(object, "depthOrderBias", 0.0f);
    depthDecalBias = read<float>(object, "depthDecalBias", 0.0f);
    shadowRayBias = read<float>(object, "shadowRayBias", 0.0f);
    selfLight = {};
    vec3("selfLight", selfLight);
    lightGroupMaskBits = read<uint32_t>(object, "lightGroupMaskBits", 0);
    diffuseColorMix = {};
    vec4("diffuseColorMix", diffuseColorMix);
    rspLightDiffuseMix = read<float>(object, "rspLightDiffuseMix", 0.0f);
    // Read as signed and kept as a bit set: -1 becomes 0xFFFFFFFF, all 32 bits on, and 3 sets the
    // two lowest bits.
    enabledAttributes = uint32_t(read<int32_t>(object, "enabledAttributes", 0));
}

// Starts from an empty object, so members this code does not know are lost from the description.
// PresetMaterial::toJson, in contrast, keeps unknown members at its own level.
void MaterialDescription::toJson(json& object) const {
    object = json::object();
    object["ignoreNormalFactor"] = ignoreNormalFactor;
    object["uvDetailScale"] = uvDetailScale;
    object["reflectionFactor"] = reflectionFactor;
    object["reflectionFresnelFactor"] = reflectionFresnelFactor;
    object["roughnessFactor"] = roughnessFactor;
    object["refractionFactor"] = refractionFactor;
    object["shadowCatcherFactor"] = shadowCatcherFactor;
    Vec3::toJson(object["specularColor"], specularColor);
    object["specularExponent"] = specularExponent;
    object["solidAlphaMultiplier"] = solidAlphaMultiplier;
    object["shadowAlphaMultiplier"] = shadowAlphaMultiplier;
    object["depthOrderBias"] = depthOrderBias;
    object["depthDecalBias"] = depthDecalBias;
    object["shadowRayBias"] = shadowRayBias;
    Vec3::toJson(object["selfLight"], selfLight);
    object["lightGroupMaskBits"] = lightGroupMaskBits;
    Vec4::toJson(object["diffuseColorMix"], diffuseColorMix);
    object["rspLightDiffuseMix"] = rspLightDiffuseMix;
    object["enabledAttributes"] = enabledAttributes;
}

bool PresetMaterial::fromJson(const json& object) {
    if (!readEnabled(object)) return false;
    const auto it = object.find("description");
    // Without a description the load fails, and the present description and light settings are
    // left as they were.
    if (it == object.end()) return false;
    // A temporary keeps the current description whole if parsing throws. Its name hides the read
    // function template, so the calls below need the json_fields qualifier.
    MaterialDescription read;
    read.fromJson(*it);
    description = read;
    lightPresetName = readString(object, "lightPresetName");
    lightPrimColorTint = json_fields::read<float>(object, "lightPrimColorTint", 0.0f);
    lightPrimAlphaAttenuation = json_fields::read<float>(object, "lightPrimAlphaAttenuation", 0.0f);
    lightEnvColorTint = json_fields::read<float>(object, "lightEnvColorTint", 0.0f);
    lightEnvAlphaAttenuation = json_fields::read<float>(object, "lightEnvAlphaAttenuation", 0.0f);
    // Scale defaults to 1 while the tints and attenuations above default to 0, so a preset without
    // these members asks for unscaled light and no tint.
    lightScale = json_fields::read<float>(object, "lightScale", 1.0f);
    // Interpolation is on unless the preset turns it off.
    interpolationEnabled = json_fields::read<bool>(object, "interpolationEnabled", true);
    return true;
}

bool PresetMaterial::toJson(json& object) const {
    if (!object.is_object()) object = json::object();
    writeEnabled(object);
    // Replaces the whole "description" member, creating it first if it is absent.
    description.toJson(object["description"]);
    object["lightPresetName"] = lightPresetName;
    object["lightPrimColorTint"] = lightPrimColorTint;
    object["lightPrimAlphaAttenuation"] = lightPrimAlphaAttenuation;
    object["lightEnvColorTint"] = lightEnvColorTint;
    object["lightEnvAlphaAttenuation"] = lightEnvAlphaAttenuation;
    object["lightScale"] = lightScale;
    object["interpolationEnabled"] = interpolationEnabled;
    return true;
}

} // namespace QELD
