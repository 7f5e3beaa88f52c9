/*
 * Builds the descriptor-set descriptions of the built-in shaders. Each constructor appends its
 * bindings in ascending order, stores the descriptor index that each call returns, and ends with
 * `finish`, which publishes the ranges and, given a device, creates the set. Binding numbers are
 * what the shaders use, while the stored members are positions counted from 0 within the set, so
 * the two differ wherever a set skips a binding. The sets with immutable samplers from the library
 * need that library's samplers to exist first.
 */
#include "qeld/shaderlib/descriptor_sets.h"

#include <array>

#include "qeld/shaderlib/shader_library.h"

namespace QELD {

namespace Type = vlarn::RenderDescriptorRangeType;

// The index is the number of descriptors added so far, whatever the binding number. Bindings 1 and
// 2 with one descriptor each give indices 0 and 1; a range of 8192 would move the next index on by
// 8192. Reordering calls therefore changes the indices as well as the ranges.
uint32_t DescriptorSetObject::addBinding(uint32_t type, uint32_t binding, uint32_t count) {
    const uint32_t index = descriptorTotal;
    // The last field is the immutable sampler pointer; null leaves the range without one.
    ranges.push_back({type, count, binding, nullptr});
    rangeCount++;
    descriptorTotal += count;
    return index;
}

// Passes the sampler on as an array of one. That array is this call's own parameter and is gone on
// return, which is why the ranges need copies of the sampler pointers.
uint32_t DescriptorSetObject::addImmutableSampler(uint32_t binding, const vlarn::RenderSampler* sampler) {
    return addImmutableSamplers(binding, &sampler, 1);
}

// Must come after the last binding: the description points into the storage of `ranges`, which a
// further push_back could move, and it takes the range count as it is now. The same pointer is why
// these objects are not copyable, as a copied description would still point into the first object.
void DescriptorSetObject::finish(vlarn::RenderDevice* device, bool lastRangeIsBoundless, uint32_t boundlessRangeSize) {
    description.descriptorRanges = ranges.data();
    description.descriptorRangesCount = rangeCount;
    description.lastRangeIsBoundless = lastRangeIsBoundless;
    description.boundlessRangeSize = boundlessRangeSize;
    // Without a device the object is still useful as a description, for example when a pipeline
    // layout is being put together.
    if (device != nullptr) {
        descriptorSet = device->createDescriptorSet(description);
    }
}

// The bindings start at 1, so the indices are 0, 1 and 2. The sampler is read from the library
// here; before the library has made it, get() yields null.
BicubicDescriptorSet::BicubicDescriptorSet(const ShaderLibrary& library, vlarn::RenderDevice* device) {
    gInput = addBinding(Type::TEXTURE, 1);
    gOutput = addBinding(Type::READ_WRITE_TEXTURE, 2);
    gSampler = addImmutableSampler(3, library.nearestSamplers.clampClamp.get());
    finish(device);
}

BoxFilterDescriptorSet::BoxFilterDescriptorSet(vlarn::RenderDevice* device) {
    gInput = addBinding(Type::TEXTURE, 1);
    gOutput = addBinding(Type::READ_WRITE_TEXTURE, 2);
    finish(device);
}

ComposeDescriptorSet::ComposeDescriptorSet(const ShaderLibrary& library, vlarn::RenderDevice* device) {
    gSampler = addImmutableSampler(0, library.linearSamplers.clampClamp.get());
    // No member keeps this index, but the binding still takes index 1. Dropping the call would
    // move `gDiffuse` from 2 to 1 and shift every index after it.
    addBinding(Type::TEXTURE, 1);
    gDiffuse = addBinding(Type::TEXTURE, 2);
    gDirectLight = addBinding(Type::TEXTURE, 3);
    gIndirectLight = addBinding(Type::TEXTURE, 4);
    gReflection = addBinding(Type::TEXTURE, 5);
    gRefraction = addBinding(Type::TEXTURE, 6);
    gTransparent = addBinding(Type::TEXTURE, 7);
    finish(device);
}

OutputCountDescriptorSet::OutputCountDescriptorSet(vlarn::RenderDevice* device) {
    gOutputCount = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, 0);
    finish(device);
}

// `gOutputCount` is index 2 here, at binding 3, but index 0 in the set that holds nothing else; an
// index is valid only with its own class.
FbChangesDescriptorSet::FbChangesDescriptorSet(vlarn::RenderDevice* device) {
    gNewInput = addBinding(Type::FORMATTED_BUFFER, 1);
    gCurInput = addBinding(Type::FORMATTED_BUFFER, 2);
    gOutputCount = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, 3);
    finish(device);
}

// Numbered from 0 without a gap, so here index and binding are equal.
FbChangesOutputDescriptorSet::FbChangesOutputDescriptorSet(vlarn::RenderDevice* device) {
    gOutputChangeColor = addBinding(Type::READ_WRITE_TEXTURE, 0);
    gOutputChangeDepth = addBinding(Type::READ_WRITE_TEXTURE, 1);
    gOutputChangeBoolean = addBinding(Type::READ_WRITE_TEXTURE, 2);
    finish(device);
}

FbReinterpretDescriptorSet::FbReinterpretDescriptorSet(vlarn::RenderDevice* device) {
    gInputColor = addBinding(Type::TEXTURE, 1);
    gInputTLUT = addBinding(Type::TEXTURE, 2);
    gOutput = addBinding(Type::READ_WRITE_TEXTURE, 3);
    finish(device);
}

// The output and the input of the write shaders are separate sets, so `gOutput` at binding 1 and
// `gInput` at binding 0 both have index 0.
FbWriteOutputDescriptorSet::FbWriteOutputDescriptorSet(vlarn::RenderDevice* device) {
    gOutput = addBinding(Type::READ_WRITE_FORMATTED_BUFFER, 1);
    finish(device);
}

FbWriteInputDescriptorSet::FbWriteInputDescriptorSet(vlarn::RenderDevice* device) {
    gInput = addBinding(Type::TEXTURE, 0);
    finish(device);
}

TextureSampleDescriptorSet::TextureSampleDescriptorSet(const ShaderLibrary& library, vlarn::RenderDevice* device) {
    gInput = addBinding(Type::TEXTURE, 1);
    gOutput = addBinding(Type::READ_WRITE_TEXTURE, 2);
    gSampler = addImmutableSampler(3, library.nearestSamplers.clampClamp.get());
    finish(device);
}

// Reads the histogram through a read-only view; the clearing set and the luminance histogram set
// bind it for writing.
HistogramAverageDescriptorSet::HistogramAverageDescriptorSet(vlarn::RenderDevice* device) {
    LuminanceHistogram = addBinding(Type::BYTE_ADDRESS_BUFFER, 1);
    LuminanceOutput = addBinding(Type::READ_WRITE_TEXTURE, 2);
    finish(device);
}

HistogramClearDescriptorSet::HistogramClearDescriptorSet(vlarn::RenderDevice* device) {
    LuminanceHistogram = addBinding(Type::READ_WRITE_BYTE_ADDRESS_BUFFER, 0);
    finish(device);
}

HistogramSetDescriptorSet::HistogramSetDescriptorSet(vlarn::RenderDevice* device) {
    LuminanceOutput = addBinding(Type::READ_WRITE_TEXTURE, 1);
    finish(device);
}

LuminanceHistogramDescriptorSet::LuminanceHistogramDescriptorSet(vlarn::RenderDevice* device) {
    HDRTexture = addBinding(Type::TEXTURE, 1);
    LuminanceHistogram = addBinding(Type::READ_WRITE_BYTE_ADDRESS_BUFFER, 2);
    finish(device);
}

// `screenPos` is writable here and read-only in the vertex-test-Z set.
RSPModifyDescriptorSet::RSPModifyDescriptorSet(vlarn::RenderDevice* device) {
    srcModifyPos = addBinding(Type::FORMATTED_BUFFER, 1);
    screenPos = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, 2);
    finish(device);
}

// The three lists fix the binding numbers by their order: formatted buffers take 1 to 12,
// structured ones 13 to 18 and written ones 19 to 21. Each index is one less than its binding, so
// `dstPos` at 19 gets 18. Inserting a name in the middle renumbers all that follow.
RSPProcessDescriptorSet::RSPProcessDescriptorSet(vlarn::RenderDevice* device) {
    uint32_t* const formatted[] = {&srcPos, &srcVel, &srcTc, &srcTcVel, &srcCol, &srcNorm, &srcViewProjIndices,
                                   &srcWorldIndices, &srcFogIndices, &srcLightIndices, &srcLightCounts,
                                   &srcLookAtIndices};
    uint32_t* const structured[] = {&rspViewportVector, &rspFogVector, &rspLightVector,
                                    &rspLookAtVector, &viewProjTransforms, &worldTransforms};
    uint32_t* const written[] = {&dstPos, &dstTc, &dstCol};
    uint32_t binding = 1;
    for (uint32_t* index : formatted) *index = addBinding(Type::FORMATTED_BUFFER, binding++);
    for (uint32_t* index : structured) *index = addBinding(Type::STRUCTURED_BUFFER, binding++);
    for (uint32_t* index : written) *index = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, binding++);
    finish(device);
}

RSPSmoothNormalDescriptorSet::RSPSmoothNormalDescriptorSet(vlarn::RenderDevice* device) {
    srcWorldPos = addBinding(Type::STRUCTURED_BUFFER, 1);
    srcCol = addBinding(Type::STRUCTURED_BUFFER, 2);
    srcFaceIndices = addBinding(Type::STRUCTURED_BUFFER, 3);
    dstWorldNorm = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, 4);
    finish(device);
}

// Four formatted inputs, three matrix buffers and three outputs, in that order; bindings run from
// 1 to 10 and indices from 0 to 9, so `dstPos` is 7.
RSPWorldDescriptorSet::RSPWorldDescriptorSet(vlarn::RenderDevice* device) {
    srcPos = addBinding(Type::FORMATTED_BUFFER, 1);
    srcVel = addBinding(Type::FORMATTED_BUFFER, 2);
    srcNorm = addBinding(Type::FORMATTED_BUFFER, 3);
    srcIndices = addBinding(Type::FORMATTED_BUFFER, 4);
    worldMats = addBinding(Type::STRUCTURED_BUFFER, 5);
    invTWorldMats = addBinding(Type::STRUCTURED_BUFFER, 6);
    prevWorldMats = addBinding(Type::STRUCTURED_BUFFER, 7);
    dstPos = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, 8);
    dstNorm = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, 9);
    dstVel = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, 10);
    finish(device);
}

TextureCopyDescriptorSet::TextureCopyDescriptorSet(vlarn::RenderDevice* device) {
    gInput = addBinding(Type::TEXTURE, 1);
    finish(device);
}

// Takes the sampler directly rather than from a library, so one class can serve shaders that
// differ only in filtering.
VideoInterfaceDescriptorSet::VideoInterfaceDescriptorSet(const vlarn::RenderSampler* sampler,
                                                         vlarn::RenderDevice* device) {
    gInput = addBinding(Type::TEXTURE, 1);
    gSampler = addImmutableSampler(2, sampler);
    finish(device);
}

FbChangesDrawDescriptorSet::FbChangesDrawDescriptorSet(vlarn::RenderDevice* device) {
    gColor = addBinding(Type::TEXTURE, 1);
    gDepth = addBinding(Type::TEXTURE, 2);
    gBoolean = addBinding(Type::TEXTURE, 3);
    finish(device);
}

RenderTargetCopyDescriptorSet::RenderTargetCopyDescriptorSet(vlarn::RenderDevice* device) {
    gInput = addBinding(Type::TEXTURE, 1);
    finish(device);
}

// The constant buffer at binding 0 makes index and binding equal. The sampler is the linear one,
// unlike the nearest one of the bicubic set.
PostProcessDescriptorSet::PostProcessDescriptorSet(const ShaderLibrary& library, vlarn::RenderDevice* device) {
    RtParams = addBinding(Type::CONSTANT_BUFFER, 0);
    gInput = addBinding(Type::TEXTURE, 1);
    gFlow = addBinding(Type::TEXTURE, 2);
    gLumaAvg = addBinding(Type::TEXTURE, 3);
    gSampler = addImmutableSampler(4, library.linearSamplers.clampClamp.get());
    finish(device);
}

namespace {

// The nine wrap/mirror/clamp samplers of a set, in member order.
std::array<const vlarn::RenderSampler*, 9> wrapMirrorClampSamplers(const SamplerSet& samplers) {
    // The order has to match the rows of `samplerIndices` in the raster set, which pairs the two
    // by position. `borderBorder` is left out.
    return {samplers.wrapWrap.get(),   samplers.wrapMirror.get(),   samplers.wrapClamp.get(),
            samplers.mirrorWrap.get(), samplers.mirrorMirror.get(), samplers.mirrorClamp.get(),
            samplers.clampWrap.get(),  samplers.clampMirror.get(),  samplers.clampClamp.get()};
}

} // namespace

// Lays out bindings 1 to 67, where 26 is optional. Up to binding 25 the index is the binding less
// one. Beyond 26 that holds only with ray tracing; without it the index is the binding less two.
// `gDepth` at binding 60 is thus 59 or 58, and the set has 67 or 66 descriptors. Use the stored
// members rather than fixed numbers.
RasterCommonDescriptorSet::RasterCommonDescriptorSet(const ShaderLibrary& library, bool raytracingSupported,
                                                     vlarn::RenderDevice* device) {
    FrParams = addBinding(Type::CONSTANT_BUFFER, 1);
    instanceRDPParams = addBinding(Type::STRUCTURED_BUFFER, 2);
    RDPTiles = addBinding(Type::STRUCTURED_BUFFER, 3);
    GPUTiles = addBinding(Type::STRUCTURED_BUFFER, 4);
    instanceRenderIndices = addBinding(Type::STRUCTURED_BUFFER, 5);
    // Adds a binding that has no member; it takes index 5 and keeps the samplers starting at index
    // 6.
    addBinding(Type::STRUCTURED_BUFFER, 6);
    uint32_t* const samplerIndices[2][9] = {
        {&gLinearWrapWrapSampler, &gLinearWrapMirrorSampler, &gLinearWrapClampSampler, &gLinearMirrorWrapSampler,
         &gLinearMirrorMirrorSampler, &gLinearMirrorClampSampler, &gLinearClampWrapSampler,
         &gLinearClampMirrorSampler, &gLinearClampClampSampler},
        {&gNearestWrapWrapSampler, &gNearestWrapMirrorSampler, &gNearestWrapClampSampler,
         &gNearestMirrorWrapSampler, &gNearestMirrorMirrorSampler, &gNearestMirrorClampSampler,
         &gNearestClampWrapSampler, &gNearestClampMirrorSampler, &gNearestClampClampSampler}};
    const std::array<const vlarn::RenderSampler*, 9> samplers[2] = {wrapMirrorClampSamplers(library.linearSamplers),
                                                                     wrapMirrorClampSamplers(library.nearestSamplers)};
    // Linear samplers take bindings 7 to 15 and nearest ones 16 to 24, ending just before
    // `RtParams` at 25. The first nearest sampler, at binding 16, gets index 15.
    uint32_t samplerBinding = 7;
    for (uint32_t set = 0; set < 2; set++) {
        for (uint32_t i = 0; i < 9; i++) {
            *samplerIndices[set][i] = addImmutableSampler(samplerBinding++, samplers[set][i]);
        }
    }
    RtParams = addBinding(Type::CONSTANT_BUFFER, 25);
    // When the binding is left out, the member stays 0, which is also the index of `FrParams`. It
    // must therefore not be used to write a descriptor unless ray tracing is supported.
    if (raytracingSupported) {
        accelerationStructure = addBinding(Type::ACCELERATION_STRUCTURE, 26);
    }
    // One counter runs on through the loops below: 27 to 35 are nine byte-address buffers, 36 to
    // 40 five structured buffers and 41 to 44 four formatted ones. It reaches the textures at 45
    // whether or not binding 26 was added.
    uint32_t binding = 27;
    for (; binding <= 35; binding++) addBinding(Type::BYTE_ADDRESS_BUFFER, binding);
    for (; binding <= 40; binding++) addBinding(Type::STRUCTURED_BUFFER, binding);
    for (; binding <= 44; binding++) addBinding(Type::READ_WRITE_FORMATTED_BUFFER, binding);
    // Read-write textures 45-66; the named ones take their indices.
    uint32_t* const named[22] = {nullptr,           &gShadingPosition,   &gShadingNormal,       &gShadingSpecular,
                                 &gDiffuse,         &gInstanceId,        &gDirectLightAccum,    &gIndirectLightAccum,
                                 &gReflection,      &gRefraction,        &gTransparent,         &gFlow,
                                 &gReactiveMask,    &gLockMask,          nullptr,               &gDepth,
                                 nullptr,           nullptr,             nullptr,               nullptr,
                                 &gFilteredDirectLight, &gFilteredIndirectLight};
    // Every entry adds a binding, null ones included, so that the position in the list fixes the
    // number: entry 15, `gDepth`, lands on 45 + 15 = 60. Removing a null entry would shift the
    // textures after it.
    for (uint32_t* index : named) {
        const uint32_t added = addBinding(Type::READ_WRITE_TEXTURE, binding++);
        if (index != nullptr) *index = added;
    }
    addBinding(Type::TEXTURE, 67);
    finish(device);
}

FramebufferDescriptorSet::FramebufferDescriptorSet(vlarn::RenderDevice* device) {
    FbParams = addBinding(Type::CONSTANT_BUFFER, 0);
    // Unnamed, but it holds index 1 so that `gBackgroundDepth` is 2.
    addBinding(Type::TEXTURE, 1);
    gBackgroundDepth = addBinding(Type::TEXTURE, 2);
    finish(device);
}

RSPVertexTestZDescriptorSet::RSPVertexTestZDescriptorSet(vlarn::RenderDevice* device) {
    screenPos = addBinding(Type::STRUCTURED_BUFFER, 1);
    srcFaceIndices = addBinding(Type::STRUCTURED_BUFFER, 2);
    dstFaceIndices = addBinding(Type::READ_WRITE_STRUCTURED_BUFFER, 3);
    finish(device);
}

TileTexturesDescriptorSet::TileTexturesDescriptorSet(vlarn::RenderDevice* device) {
    uint32_t* const textures[8] = {&gTileTexture0, &gTileTexture1, &gTileTexture2, &gTileTexture3,
                                   &gTileTexture4, &gTileTexture5, &gTileTexture6, &gTileTexture7};
    uint32_t* const samplers[8] = {&gTileSampler0, &gTileSampler1, &gTileSampler2, &gTileSampler3,
                                   &gTileSampler4, &gTileSampler5, &gTileSampler6, &gTileSampler7};
    // All textures come before all samplers, so tile n has its texture at index n and its sampler
    // at 8 + n; tile 3 uses 3 and 11.
    for (uint32_t i = 0; i < 8; i++) *textures[i] = addBinding(Type::TEXTURE, i);
    for (uint32_t i = 0; i < 8; i++) *samplers[i] = addBinding(Type::SAMPLER, 8 + i);
    finish(device);
}

TMEMPoolDescriptorSet::TMEMPoolDescriptorSet(vlarn::RenderDevice* device) {
    gTMEMPool = addBinding(Type::BYTE_ADDRESS_BUFFER, 0);
    finish(device);
}

TextureArrayDescriptorSet::TextureArrayDescriptorSet(uint32_t boundlessRangeSize, vlarn::RenderDevice* device) {
    // A single range holds the whole array, so texture n is at `gTextures` + n, with n below
    // `TextureCount`. Being the only range, it is also the last, which the boundless flag passed
    // to `finish` refers to.
    gTextures = addBinding(Type::TEXTURE, 0, TextureCount);
    finish(device, true, boundlessRangeSize);
}

TextureDecodeDescriptorSet::TextureDecodeDescriptorSet(vlarn::RenderDevice* device) {
    TMEM = addBinding(Type::TEXTURE, 1);
    RGBA32 = addBinding(Type::READ_WRITE_TEXTURE, 2);
    finish(device);
}

// Appends exactly two sets in either case, so later set numbers do not depend on the device. Set 0
// has to be in the layout already, since the position of each set follows from the order of the
// calls.
void addRasterTextureSets(vlarn::PipelineLayoutSetup& layout, const vlarn::RenderDeviceCapabilities& capabilities) {
    if (capabilities.descriptorIndexing) {
        // No device is passed, so only a description is made, with a boundless size of 0. Both
        // sets have the same shape and share it. The object and the ranges it points to live only
        // until the end of this branch.
        const TextureArrayDescriptorSet textures(0);
        layout.addDescriptorSet(textures.description);
        layout.addDescriptorSet(textures.description);
    } else {
        const TileTexturesDescriptorSet tiles;
        const TMEMPoolDescriptorSet pool;
        layout.addDescriptorSet(tiles.description);
        layout.addDescriptorSet(pool.description);
    }
}

} // namespace QELD
