#pragma once
// Draw-call and light records of a workload, as the presets and the frame debugger read and write
// them; the display-list interpreter fills them.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "qeld/fixed_rect.h"
#include "qeld/math_types.h"
#include "shaders/render_params.h"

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
    uint32_t triangleCount = 0;
    /// Of a rectangle, in quarter pixels.
    FixedRect rect;
    /// 5.10 fixed point.
    int16_t dsdx = 0;
    int16_t dtdy = 0;
    FixedRect scissor;
    float primLODFraction = 0.0f;
    float primLODMin = 0.0f;
    float primDepthZ = 0.0f;
    float primDepthDz = 0.0f;
    float4 fogColor = {};
    float4 blendColor = {};
    float3 keyCenter = {};
    float3 keyScale = {};
    int32_t convertK[6] = {};
    uint32_t fillColor = 0;
    /// First workload-wide load operation and count.
    uint32_t loadOperationIndex = 0;
    uint32_t loadOperationCount = 0;
    uint8_t scissorMode = 0;
    uint32_t cullMask = 0;
    uint32_t smoothShadingMask = 0;
    /// Bits named by `drawAttributeName`.
    uint32_t changedAttributes = 0;
    RenderParams shaderKey;
    /// First raw rectangle or triangle vertex (rectangle and triangle projections).
    uint32_t firstVertex = 0;
    /// First position in the workload's face-index list (perspective and orthographic projections).
    uint32_t faceIndicesStart = 0;
    /// Packed RGBA8 the inspector writes and the raster shaders read; 0 is no highlight.
    uint32_t highlightColor = 0;
};

/// A draw call's material after the presets, one per draw index in the draw data's
/// `drawCallBounds` (enabledAttributes 0).
struct DrawCallMaterialRecord {
    MaterialDescription material;
    uint32_t interpolationEnabled = 1;
};
static_assert(sizeof(DrawCallMaterialRecord) == 108);

/// The name of a bit of `DrawCall::changedAttributes`; "Unknown" for bits without one.
const char* drawAttributeName(uint32_t bit);

} // namespace QELD
