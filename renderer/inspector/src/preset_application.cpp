/*
 * Applies user-defined material and light presets to draw calls. applyDrawCallPresets finds the
 * materials matching a call and runs applyMaterial for each, which overwrites the enabled material
 * attributes and appends the material's lights, placed at the call's model matrix. addGlobalLights
 * covers the lights that belong to no draw call. Both paths append to the same kind of workload
 * light list and leave the presets unchanged.
 */
#include "qeld/preset_application.h"

namespace QELD {

// A light is added only if both its preset and the light itself are enabled. Existing entries
// stay, so calling this twice for one workload would add the lights twice.
void addGlobalLights(const LightsPresets& lightsPresets, std::vector<LightDescription>& workloadLights) {
    for (const auto& [presetName, preset] : lightsPresets) {
        if (!preset.enabled) continue;
        for (const auto& [lightName, light] : preset.lights)
            if (light.enabled) workloadLights.push_back(light.description);
    }
}

namespace {

void copyAttributes(const MaterialDescription& from, MaterialDescription& to) {
    // Each bit guards one attribute, and an attribute whose bit is clear keeps its value in the
    // target. A mask of 0x5 copies only ignoreNormalFactor and reflectionFactor.
    const uint32_t bits = from.enabledAttributes;
    auto copy = [bits](uint32_t bit, auto& target, const auto& source) {
        if (bits & bit) target = source;
    };
    copy(0x1, to.ignoreNormalFactor, from.ignoreNormalFactor);
    copy(0x2, to.uvDetailScale, from.uvDetailScale);
    copy(0x4, to.reflectionFactor, from.reflectionFactor);
    copy(0x8, to.reflectionFresnelFactor, from.reflectionFresnelFactor);
    copy(0x10, to.roughnessFactor, from.roughnessFactor);
    copy(0x20, to.refractionFactor, from.refractionFactor);
    copy(0x40, to.shadowCatcherFactor, from.shadowCatcherFactor);
    copy(0x80, to.specularColor, from.specularColor);
    copy(0x100, to.specularExponent, from.specularExponent);
    copy(0x200, to.solidAlphaMultiplier, from.solidAlphaMultiplier);
    copy(0x400, to.shadowAlphaMultiplier, from.shadowAlphaMultiplier);
    copy(0x800, to.depthOrderBias, from.depthOrderBias);
    copy(0x2000, to.shadowRayBias, from.shadowRayBias);
    copy(0x4000, to.selfLight, from.selfLight);
    copy(0x8000, to.lightGroupMaskBits, from.lightGroupMaskBits);
    copy(0x10000, to.diffuseColorMix, from.diffuseColorMix);
    copy(0x20000, to.rspLightDiffuseMix, from.rspLightDiffuseMix);
    copy(0x40000, to.depthDecalBias, from.depthDecalBias);
}

void tint(float3& color, const float4& by, float strength) {
    color.x *= 1.0f + (by.x - 1.0f) * strength;
    color.y *= 1.0f + (by.y - 1.0f) * strength;
    color.z *= 1.0f + (by.z - 1.0f) * strength;
}

} // namespace

void applyMaterial(const PresetMaterial& material, DrawCall& call, const LightsPresets& lightsPresets,
                   const std::vector<mat4>& modelMatrices, std::vector<LightDescription>& workloadLights) {
    copyAttributes(material.description, call.materialDescription);
    // Taken over for every matching material, with no attribute bit to guard it.
    call.interpolationEnabled = material.interpolationEnabled;
    // A missing or unknown light preset ends the work here, after the material attributes have
    // already been applied.
    if (material.lightPresetName.empty()) return;
    const auto preset = lightsPresets.find(material.lightPresetName);
    if (preset == lightsPresets.end()) return;
    // A model-matrix index the workload does not hold places the lights at the origin.
    const float4 t = call.maxModelMatrix < modelMatrices.size() ? modelMatrices[call.maxModelMatrix][3] : float4{};
    // Only each light's own enabled flag is tested. The preset's flag decides about global use in
    // addGlobalLights and has no effect on lights attached through a material.
    for (const auto& [name, light] : preset->second.lights) {
        if (!light.enabled) continue;
        // Works on a copy, so the tints and scales of one draw call do not build up in the preset.
        LightDescription placed = light.description;
        if (material.lightPrimColorTint > 0.0f) {
            tint(placed.diffuseColor, call.primColor, material.lightPrimColorTint);
            tint(placed.specularColor, call.primColor, material.lightPrimColorTint);
        }
        // Radius and position grow together: with a scale of 2, a radius of 100 becomes 200 and an
        // offset of 10 becomes 20 before the translation is added.
        placed.attenuationRadius *= material.lightScale;
        if (material.lightPrimAlphaAttenuation > 0.0f)
            placed.attenuationRadius *= 1.0f + (call.primColor.w - 1.0f) * material.lightPrimAlphaAttenuation;
        // Multiplies on top of the primitive color tint, so with both strengths above zero the two
        // effects combine.
        if (material.lightEnvColorTint > 0.0f) {
            tint(placed.diffuseColor, call.envColor, material.lightEnvColorTint);
            tint(placed.specularColor, call.envColor, material.lightEnvColorTint);
        }
        if (material.lightEnvAlphaAttenuation > 0.0f)
            placed.attenuationRadius *= 1.0f + (call.envColor.w - 1.0f) * material.lightEnvAlphaAttenuation;
        // Only the translation of the model matrix is used, so a light's offset does not turn or
        // scale with the model.
        placed.position = {light.description.position.x * material.lightScale + t.x,
                           light.description.position.y * material.lightScale + t.y,
                           light.description.position.z * material.lightScale + t.z};
        workloadLights.push_back(placed);
    }
}

void applyDrawCallPresets(DrawCall& call, const std::vector<TextureTile>& tiles, DrawCallPresets& drawCallPresets,
                          const MaterialPresets& materialPresets, const LightsPresets& lightsPresets,
                          const std::vector<mat4>& modelMatrices, std::vector<LightDescription>& workloadLights) {
    // The key is built once, before any material alters the call, so all matches are judged on the
    // call as it came in.
    const DrawCallKey key = DrawCallKey::fromDrawCall(call, tiles);
    const auto [first, last] = drawCallPresets.findMaterials(key, materialPresets);
    // With several matches the order matters: a later material overwrites attributes set by an
    // earlier one, while the lights of all of them add up. No match leaves the call untouched.
    for (auto it = first; it != last; ++it)
        applyMaterial(drawCallPresets.resolvedMaterials[it->second], call, lightsPresets, modelMatrices,
                      workloadLights);
}

} // namespace QELD
