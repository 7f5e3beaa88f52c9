#pragma once
// Draw-call and light records of a workload, as far as the presets read and write them; the display-list
// interpreter completes them.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "qeld/math_types.h"

namespace QELD {

/// The overridable material attributes; enabledAttributes chooses the ones a preset applies.
/// Its JSON form belongs to the inspector library.
struct MaterialDescription {
    float rspLightDiffuseMix = 0.0f;
    float ignoreNormalFactor = 0.0f;
    float uvDetailScale = 0.0f;
    float reflectionFactor = 0.0f;
    float reflectionFresnelFactor = 0.0f;
    float roughnessFactor = 0.0f;
    float refractionFactor = 0.0f;
    float shadowCatcherFactor = 0.0f;
    float3 specularColor = {1.0f, 1.0f, 1.0f};
    float specularExponent = 1.0f;
    float solidAlphaMultiplier = 1.0f;
    float shadowAlphaMultiplier = 1.0f;
    float depthOrderBias = 0.0f;
    float depthDecalBias = 0.0f;
    float shadowRayBias = 0.0f;
    float3 selfLight = {};
    uint32_t lightGroupMaskBits = 0;
    float4 diffuseColorMix = {};
    uint32_t enabledAttributes = 0;

    void fromJson(const nlohmann::json& object);
    void toJson(nlohmann::json& object) const;
    bool operator==(const MaterialDescription&) const = default;
};

/// One light; the workload's light list holds records of this layout. Its JSON form belongs to the
/// inspector library.
struct LightDescription {
    float3 position = {};
    float3 direction = {0.0f, -10.0f, 0.0f};
    float3 diffuseColor = {1.0f, 1.0f, 1.0f};
    float attenuationRadius = 500.0f;
    float pointRadius = 5.0f;
    float spotFalloffCosine = 1.0f;
    float spotMaxCosine = 1.0f;
    float3 specularColor = {0.5f, 0.5f, 0.5f};
    float shadowOffset = 5.0f;
    float attenuationExponent = 1.0f;
    float flickerIntensity = 0.0f;
    uint32_t groupBits = 1;

    void fromJson(const nlohmann::json& object);
    void toJson(nlohmann::json& object) const;
    bool operator==(const LightDescription&) const = default;
};

struct DrawCall {
    uint16_t minModelMatrix = 0;
    uint16_t maxModelMatrix = 0;
    uint32_t combineL = 0;
    uint32_t combineH = 0;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    float4 primColor = {};
    float4 envColor = {};
    /// First workload-wide tile index and count.
    uint32_t tileIndex = 0;
    uint32_t tileCount = 0;
    /// The material record (enabledAttributes unused).
    MaterialDescription materialDescription;
    bool interpolationEnabled = false;
};

struct TextureTile {
    /// The TMEM hash, or the tile-copy identifier when tileCopyUsed is set.
    uint64_t tmemHashOrID = 0;
    uint8_t tileCopyUsed = 0;
};

} // namespace QELD
