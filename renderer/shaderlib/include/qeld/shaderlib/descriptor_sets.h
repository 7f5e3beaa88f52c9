#pragma once
// The descriptor-set classes of the built-in shaders. Each describes its set (one range per
// binding, in binding order) and, given a device, creates it; the index members are the descriptor
// index of each binding, named like the shader variables.
#include <cstdint>
#include <memory>

#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary;

/// The base of every class: the ranges (with copies of immutable sampler pointers), their
/// description and the set made on a device. `descriptorTotal` is the number of descriptors.
class DescriptorSetObject : public vlarn::DescriptorSetSetup {
public:
    DescriptorSetObject() = default;
    DescriptorSetObject(const DescriptorSetObject&) = delete;
    DescriptorSetObject& operator=(const DescriptorSetObject&) = delete;
    virtual ~DescriptorSetObject() = default;

    vlarn::RenderDescriptorSetDescription description;
    /// Null unless the object was built with a device.
    std::unique_ptr<vlarn::RenderDescriptorSet> descriptorSet;

protected:
    /// Appends a binding of `count` descriptors; returns its first descriptor index.
    uint32_t addBinding(uint32_t type, uint32_t binding, uint32_t count = 1);
    uint32_t addImmutableSampler(uint32_t binding, const vlarn::RenderSampler* sampler);
    /// Sets `description` and, with a device, creates `descriptorSet`.
    void finish(vlarn::RenderDevice* device, bool lastRangeIsBoundless = false, uint32_t boundlessRangeSize = 0);
};

struct BicubicDescriptorSet : DescriptorSetObject {
    explicit BicubicDescriptorSet(const ShaderLibrary& library, vlarn::RenderDevice* device = nullptr);
    uint32_t gInput, gOutput, gSampler;
};

struct BoxFilterDescriptorSet : DescriptorSetObject {
    explicit BoxFilterDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gInput, gOutput;
};

struct ComposeDescriptorSet : DescriptorSetObject {
    explicit ComposeDescriptorSet(const ShaderLibrary& library, vlarn::RenderDevice* device = nullptr);
    uint32_t gSampler, gDiffuse, gDirectLight, gIndirectLight, gReflection, gRefraction, gTransparent;
};

struct OutputCountDescriptorSet : DescriptorSetObject {
    explicit OutputCountDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gOutputCount;
};

struct FbChangesDescriptorSet : DescriptorSetObject {
    explicit FbChangesDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gNewInput, gCurInput, gOutputCount;
};

struct FbChangesOutputDescriptorSet : DescriptorSetObject {
    explicit FbChangesOutputDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gOutputChangeColor, gOutputChangeDepth, gOutputChangeBoolean;
};

struct FbReinterpretDescriptorSet : DescriptorSetObject {
    explicit FbReinterpretDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gInputColor, gInputTLUT, gOutput;
};

struct FbWriteOutputDescriptorSet : DescriptorSetObject {
    explicit FbWriteOutputDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gOutput;
};

struct FbWriteInputDescriptorSet : DescriptorSetObject {
    explicit FbWriteInputDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gInput;
};

struct TextureSampleDescriptorSet : DescriptorSetObject {
    explicit TextureSampleDescriptorSet(const ShaderLibrary& library, vlarn::RenderDevice* device = nullptr);
    uint32_t gInput, gOutput, gSampler;
};

struct HistogramAverageDescriptorSet : DescriptorSetObject {
    explicit HistogramAverageDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t LuminanceHistogram, LuminanceOutput;
};

struct HistogramClearDescriptorSet : DescriptorSetObject {
    explicit HistogramClearDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t LuminanceHistogram;
};

struct HistogramSetDescriptorSet : DescriptorSetObject {
    explicit HistogramSetDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t LuminanceOutput;
};

struct LuminanceHistogramDescriptorSet : DescriptorSetObject {
    explicit LuminanceHistogramDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t HDRTexture, LuminanceHistogram;
};

struct RSPModifyDescriptorSet : DescriptorSetObject {
    explicit RSPModifyDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t srcModifyPos, screenPos;
};

struct RSPProcessDescriptorSet : DescriptorSetObject {
    explicit RSPProcessDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t srcPos, srcVel, srcTc, srcTcVel, srcCol, srcNorm, srcViewProjIndices, srcWorldIndices, srcFogIndices,
        srcLightIndices, srcLightCounts, srcLookAtIndices;
    uint32_t rspViewportVector, rspFogVector, rspLightVector, rspLookAtVector, viewProjTransforms, worldTransforms;
    uint32_t dstPos, dstTc, dstCol;
};

struct RSPSmoothNormalDescriptorSet : DescriptorSetObject {
    explicit RSPSmoothNormalDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t srcWorldPos, srcCol, srcFaceIndices, dstWorldNorm;
};

struct RSPWorldDescriptorSet : DescriptorSetObject {
    explicit RSPWorldDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t srcPos, srcVel, srcNorm, srcIndices, worldMats, invTWorldMats, prevWorldMats, dstPos, dstNorm, dstVel;
};

struct TextureCopyDescriptorSet : DescriptorSetObject {
    explicit TextureCopyDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gInput;
};

/// The set of the video-interface shaders, with `sampler` as its immutable sampler.
struct VideoInterfaceDescriptorSet : DescriptorSetObject {
    explicit VideoInterfaceDescriptorSet(const vlarn::RenderSampler* sampler, vlarn::RenderDevice* device = nullptr);
    uint32_t gInput, gSampler;
};

struct FbChangesDrawDescriptorSet : DescriptorSetObject {
    explicit FbChangesDrawDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gColor, gDepth, gBoolean;
};

struct RenderTargetCopyDescriptorSet : DescriptorSetObject {
    explicit RenderTargetCopyDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gInput;
};

struct PostProcessDescriptorSet : DescriptorSetObject {
    explicit PostProcessDescriptorSet(const ShaderLibrary& library, vlarn::RenderDevice* device = nullptr);
    uint32_t RtParams, gInput, gFlow, gLumaAvg, gSampler;
};

/// Set 0 of the raster shaders. Without ray tracing binding 26 is left out and its index is 0.
struct RasterCommonDescriptorSet : DescriptorSetObject {
    RasterCommonDescriptorSet(const ShaderLibrary& library, bool raytracingSupported,
                              vlarn::RenderDevice* device = nullptr);
    uint32_t FrParams, instanceRDPParams, RDPTiles, GPUTiles, instanceRenderIndices;
    uint32_t gLinearWrapWrapSampler, gLinearWrapMirrorSampler, gLinearWrapClampSampler, gLinearMirrorWrapSampler,
        gLinearMirrorMirrorSampler, gLinearMirrorClampSampler, gLinearClampWrapSampler, gLinearClampMirrorSampler,
        gLinearClampClampSampler;
    uint32_t gNearestWrapWrapSampler, gNearestWrapMirrorSampler, gNearestWrapClampSampler,
        gNearestMirrorWrapSampler, gNearestMirrorMirrorSampler, gNearestMirrorClampSampler,
        gNearestClampWrapSampler, gNearestClampMirrorSampler, gNearestClampClampSampler;
    uint32_t RtParams;
    uint32_t accelerationStructure = 0;
    uint32_t gShadingPosition, gShadingNormal, gShadingSpecular, gDiffuse, gInstanceId, gDirectLightAccum,
        gIndirectLightAccum, gReflection, gRefraction, gTransparent, gFlow, gReactiveMask, gLockMask, gDepth,
        gFilteredDirectLight, gFilteredIndirectLight;
};

struct FramebufferDescriptorSet : DescriptorSetObject {
    explicit FramebufferDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t FbParams, gBackgroundDepth;
};

struct RSPVertexTestZDescriptorSet : DescriptorSetObject {
    explicit RSPVertexTestZDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t screenPos, srcFaceIndices, dstFaceIndices;
};

/// Raster set 1 without descriptor indexing: eight tile textures and their (not immutable) samplers.
struct TileTexturesDescriptorSet : DescriptorSetObject {
    explicit TileTexturesDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gTileTexture0, gTileTexture1, gTileTexture2, gTileTexture3, gTileTexture4, gTileTexture5,
        gTileTexture6, gTileTexture7;
    uint32_t gTileSampler0, gTileSampler1, gTileSampler2, gTileSampler3, gTileSampler4, gTileSampler5,
        gTileSampler6, gTileSampler7;
};

/// Raster set 2 without descriptor indexing: the TMEM pool.
struct TMEMPoolDescriptorSet : DescriptorSetObject {
    explicit TMEMPoolDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t gTMEMPool;
};

/// Raster set 1 or 2 with descriptor indexing: one boundless range of 8192 textures.
struct TextureArrayDescriptorSet : DescriptorSetObject {
    static constexpr uint32_t TextureCount = 8192;
    explicit TextureArrayDescriptorSet(uint32_t boundlessRangeSize, vlarn::RenderDevice* device = nullptr);
    uint32_t gTextures;
};

/// The texture cache's TMEM-decoding set: the raw TMEM texture and the RGBA output.
struct TextureDecodeDescriptorSet : DescriptorSetObject {
    explicit TextureDecodeDescriptorSet(vlarn::RenderDevice* device = nullptr);
    uint32_t TMEM, RGBA32;
};

/// Appends raster sets 1 and 2 to `layout`: two texture arrays with descriptor indexing, else the
/// tile textures and the TMEM pool.
void addRasterTextureSets(vlarn::PipelineLayoutSetup& layout, const vlarn::RenderDeviceCapabilities& capabilities);

} // namespace QELD
