// The descriptor-set classes, built without a device: their ranges, index members and the
// raster texture sets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/shader_library.h"

namespace QELD {
namespace {

namespace Type = vlarn::RenderDescriptorRangeType;

// Adds nothing to the interface; only the address of each object matters to the tests.
class FakeSampler : public vlarn::RenderSampler {};

/// A library whose samplers are distinct objects (no device needed to describe sets).
std::unique_ptr<ShaderLibrary> libraryWithSamplers() {
    auto library = std::make_unique<ShaderLibrary>(false, false);
    // Ten samplers in each of two sets give twenty different addresses. Were they left null, the
    // sampler test could compare null with null and pass even for a set that names no sampler.
    for (SamplerSet* set : {&library->linearSamplers, &library->nearestSamplers}) {
        for (auto* sampler : {&set->wrapWrap, &set->wrapMirror, &set->wrapClamp, &set->mirrorWrap,
                              &set->mirrorMirror, &set->mirrorClamp, &set->clampWrap, &set->clampMirror,
                              &set->clampClamp, &set->borderBorder}) {
            *sampler = std::make_unique<FakeSampler>();
        }
    }
    return library;
}

// An expectation for one index member: the value the class gave it, then the binding number and
// range type it should lead to. The index counts descriptors, while the binding is the number the
// shader uses, so the two need not be equal.
struct Binding {
    uint32_t index;
    uint32_t binding;
    uint32_t type;
};

// Describes one class to the table-driven test: make builds the set, and named reads the index
// members back from that same object. The name only labels failures.
struct ClassCase {
    const char* name;
    std::function<std::unique_ptr<DescriptorSetObject>(const ShaderLibrary&)> make;
    std::function<std::vector<Binding>(const DescriptorSetObject&)> named;
};

// The cast is unchecked, so the named function of a case must use exactly the class that its make
// function builds.
template <typename T> const T& as(const DescriptorSetObject& set) { return static_cast<const T&>(set); }

/// Every class with its named bindings (index member, binding number, type).
std::vector<ClassCase> classCases() {
    // A null sampler is enough here because this table checks only indices, bindings and types;
    // the immutable sampler of this class is tested separately with a real object.
    const vlarn::RenderSampler* const noSampler = nullptr;
    return {
        {"Bicubic", [](const ShaderLibrary& l) { return std::make_unique<BicubicDescriptorSet>(l); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<BicubicDescriptorSet>(s);
             return std::vector<Binding>{{d.gInput, 1, Type::TEXTURE}, {d.gOutput, 2, Type::READ_WRITE_TEXTURE},
                                         {d.gSampler, 3, Type::SAMPLER}};
         }},
        {"BoxFilter", [](const ShaderLibrary&) { return std::make_unique<BoxFilterDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<BoxFilterDescriptorSet>(s);
             return std::vector<Binding>{{d.gInput, 1, Type::TEXTURE}, {d.gOutput, 2, Type::READ_WRITE_TEXTURE}};
         }},
        {"Compose", [](const ShaderLibrary& l) { return std::make_unique<ComposeDescriptorSet>(l); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<ComposeDescriptorSet>(s);
             // Binding 1 is not listed. The lists may be partial, since the test looks up only the
             // entries given here, but the order and total checks still cover every range of the
             // set.
             return std::vector<Binding>{{d.gSampler, 0, Type::SAMPLER},       {d.gDiffuse, 2, Type::TEXTURE},
                                         {d.gDirectLight, 3, Type::TEXTURE},   {d.gIndirectLight, 4, Type::TEXTURE},
                                         {d.gReflection, 5, Type::TEXTURE},    {d.gRefraction, 6, Type::TEXTURE},
                                         {d.gTransparent, 7, Type::TEXTURE}};
         }},
        {"OutputCount", [](const ShaderLibrary&) { return std::make_unique<OutputCountDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{
                 {as<OutputCountDescriptorSet>(s).gOutputCount, 0, Type::READ_WRITE_STRUCTURED_BUFFER}};
         }},
        {"FbChanges", [](const ShaderLibrary&) { return std::make_unique<FbChangesDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<FbChangesDescriptorSet>(s);
             // The counter that sits at binding 0 in the OutputCount set is at 3 here, so an index
             // from one class cannot be reused with another even where the member names match.
             return std::vector<Binding>{{d.gNewInput, 1, Type::FORMATTED_BUFFER},
                                         {d.gCurInput, 2, Type::FORMATTED_BUFFER},
                                         {d.gOutputCount, 3, Type::READ_WRITE_STRUCTURED_BUFFER}};
         }},
        {"FbChangesOutput", [](const ShaderLibrary&) { return std::make_unique<FbChangesOutputDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<FbChangesOutputDescriptorSet>(s);
             // All three are writable here, while the FbChangesDraw case below expects its colour,
             // depth and boolean inputs as plain textures at bindings 1 to 3.
             return std::vector<Binding>{{d.gOutputChangeColor, 0, Type::READ_WRITE_TEXTURE},
                                         {d.gOutputChangeDepth, 1, Type::READ_WRITE_TEXTURE},
                                         {d.gOutputChangeBoolean, 2, Type::READ_WRITE_TEXTURE}};
         }},
        {"FbReinterpret", [](const ShaderLibrary&) { return std::make_unique<FbReinterpretDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<FbReinterpretDescriptorSet>(s);
             return std::vector<Binding>{{d.gInputColor, 1, Type::TEXTURE}, {d.gInputTLUT, 2, Type::TEXTURE},
                                         {d.gOutput, 3, Type::READ_WRITE_TEXTURE}};
         }},
        {"FbWriteOutput", [](const ShaderLibrary&) { return std::make_unique<FbWriteOutputDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{
                 {as<FbWriteOutputDescriptorSet>(s).gOutput, 1, Type::READ_WRITE_FORMATTED_BUFFER}};
         }},
        {"FbWriteInput", [](const ShaderLibrary&) { return std::make_unique<FbWriteInputDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{{as<FbWriteInputDescriptorSet>(s).gInput, 0, Type::TEXTURE}};
         }},
        {"TextureSample", [](const ShaderLibrary& l) { return std::make_unique<TextureSampleDescriptorSet>(l); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<TextureSampleDescriptorSet>(s);
             return std::vector<Binding>{{d.gInput, 1, Type::TEXTURE}, {d.gOutput, 2, Type::READ_WRITE_TEXTURE},
                                         {d.gSampler, 3, Type::SAMPLER}};
         }},
        {"HistogramAverage", [](const ShaderLibrary&) { return std::make_unique<HistogramAverageDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<HistogramAverageDescriptorSet>(s);
             // The histogram is only read in this set, but is writable at binding 0 in
             // HistogramClear and at binding 2 in LuminanceHistogram. The type belongs to the use
             // in each shader, not to the buffer.
             return std::vector<Binding>{{d.LuminanceHistogram, 1, Type::BYTE_ADDRESS_BUFFER},
                                         {d.LuminanceOutput, 2, Type::READ_WRITE_TEXTURE}};
         }},
        {"HistogramClear", [](const ShaderLibrary&) { return std::make_unique<HistogramClearDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{
                 {as<HistogramClearDescriptorSet>(s).LuminanceHistogram, 0, Type::READ_WRITE_BYTE_ADDRESS_BUFFER}};
         }},
        {"HistogramSet", [](const ShaderLibrary&) { return std::make_unique<HistogramSetDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{
                 {as<HistogramSetDescriptorSet>(s).LuminanceOutput, 1, Type::READ_WRITE_TEXTURE}};
         }},
        {"LuminanceHistogram",
         [](const ShaderLibrary&) { return std::make_unique<LuminanceHistogramDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<LuminanceHistogramDescriptorSet>(s);
             return std::vector<Binding>{{d.HDRTexture, 1, Type::TEXTURE},
                                         {d.LuminanceHistogram, 2, Type::READ_WRITE_BYTE_ADDRESS_BUFFER}};
         }},
        {"RSPModify", [](const ShaderLibrary&) { return std::make_unique<RSPModifyDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<RSPModifyDescriptorSet>(s);
             // screenPos is written through this set and read through RSPVertexTestZ, where it is
             // a plain structured buffer at binding 1.
             return std::vector<Binding>{{d.srcModifyPos, 1, Type::FORMATTED_BUFFER},
                                         {d.screenPos, 2, Type::READ_WRITE_STRUCTURED_BUFFER}};
         }},
        {"RSPProcess", [](const ShaderLibrary&) { return std::make_unique<RSPProcessDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<RSPProcessDescriptorSet>(s);
             // A selection that straddles the changes of type: 12 is a formatted buffer and 13 a
             // structured one, 18 is read-only and 19 writable. A range declared with its
             // neighbour's type is caught at these edges.
             return std::vector<Binding>{
                 {d.srcPos, 1, Type::FORMATTED_BUFFER},           {d.srcNorm, 6, Type::FORMATTED_BUFFER},
                 {d.srcLookAtIndices, 12, Type::FORMATTED_BUFFER}, {d.rspViewportVector, 13, Type::STRUCTURED_BUFFER},
                 {d.worldTransforms, 18, Type::STRUCTURED_BUFFER}, {d.dstPos, 19, Type::READ_WRITE_STRUCTURED_BUFFER},
                 {d.dstCol, 21, Type::READ_WRITE_STRUCTURED_BUFFER}};
         }},
        {"RSPSmoothNormal", [](const ShaderLibrary&) { return std::make_unique<RSPSmoothNormalDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<RSPSmoothNormalDescriptorSet>(s);
             return std::vector<Binding>{{d.srcWorldPos, 1, Type::STRUCTURED_BUFFER},
                                         {d.srcFaceIndices, 3, Type::STRUCTURED_BUFFER},
                                         {d.dstWorldNorm, 4, Type::READ_WRITE_STRUCTURED_BUFFER}};
         }},
        {"RSPWorld", [](const ShaderLibrary&) { return std::make_unique<RSPWorldDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<RSPWorldDescriptorSet>(s);
             // The gaps between 5, 7 and 10 stand for bindings not checked by name. Each index
             // must still start a range with the stated binding, so an index member taken from a
             // neighbouring range fails.
             return std::vector<Binding>{{d.srcIndices, 4, Type::FORMATTED_BUFFER},
                                         {d.worldMats, 5, Type::STRUCTURED_BUFFER},
                                         {d.prevWorldMats, 7, Type::STRUCTURED_BUFFER},
                                         {d.dstVel, 10, Type::READ_WRITE_STRUCTURED_BUFFER}};
         }},
        {"TextureCopy", [](const ShaderLibrary&) { return std::make_unique<TextureCopyDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{{as<TextureCopyDescriptorSet>(s).gInput, 1, Type::TEXTURE}};
         }},
        {"VideoInterface",
         [noSampler](const ShaderLibrary&) { return std::make_unique<VideoInterfaceDescriptorSet>(noSampler); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<VideoInterfaceDescriptorSet>(s);
             return std::vector<Binding>{{d.gInput, 1, Type::TEXTURE}, {d.gSampler, 2, Type::SAMPLER}};
         }},
        {"FbChangesDraw", [](const ShaderLibrary&) { return std::make_unique<FbChangesDrawDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<FbChangesDrawDescriptorSet>(s);
             return std::vector<Binding>{{d.gColor, 1, Type::TEXTURE}, {d.gDepth, 2, Type::TEXTURE},
                                         {d.gBoolean, 3, Type::TEXTURE}};
         }},
        {"RenderTargetCopy", [](const ShaderLibrary&) { return std::make_unique<RenderTargetCopyDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{{as<RenderTargetCopyDescriptorSet>(s).gInput, 1, Type::TEXTURE}};
         }},
        {"PostProcess", [](const ShaderLibrary& l) { return std::make_unique<PostProcessDescriptorSet>(l); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<PostProcessDescriptorSet>(s);
             return std::vector<Binding>{{d.RtParams, 0, Type::CONSTANT_BUFFER}, {d.gInput, 1, Type::TEXTURE},
                                         {d.gFlow, 2, Type::TEXTURE},           {d.gLumaAvg, 3, Type::TEXTURE},
                                         {d.gSampler, 4, Type::SAMPLER}};
         }},
        {"RasterCommon",
         [](const ShaderLibrary& l) { return std::make_unique<RasterCommonDescriptorSet>(l, false); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<RasterCommonDescriptorSet>(s);
             // Built without the acceleration structure, so binding 26 is absent and the indices
             // after it are one lower than with ray tracing. The samplers are checked at both ends
             // of two blocks of nine: linear at 7 to 15 and nearest at 16 to 24. The other entries
             // are spread over the rest up to 66, so that a slip anywhere before them is likely to
             // show.
             return std::vector<Binding>{
                 {d.FrParams, 1, Type::CONSTANT_BUFFER},
                 {d.instanceRenderIndices, 5, Type::STRUCTURED_BUFFER},
                 {d.gLinearWrapWrapSampler, 7, Type::SAMPLER},
                 {d.gLinearClampClampSampler, 15, Type::SAMPLER},
                 {d.gNearestWrapWrapSampler, 16, Type::SAMPLER},
                 {d.gNearestClampClampSampler, 24, Type::SAMPLER},
                 {d.RtParams, 25, Type::CONSTANT_BUFFER},
                 {d.gShadingPosition, 46, Type::READ_WRITE_TEXTURE},
                 {d.gInstanceId, 50, Type::READ_WRITE_TEXTURE},
                 {d.gLockMask, 58, Type::READ_WRITE_TEXTURE},
                 {d.gDepth, 60, Type::READ_WRITE_TEXTURE},
                 {d.gFilteredDirectLight, 65, Type::READ_WRITE_TEXTURE},
                 {d.gFilteredIndirectLight, 66, Type::READ_WRITE_TEXTURE}};
         }},
        {"Framebuffer", [](const ShaderLibrary&) { return std::make_unique<FramebufferDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<FramebufferDescriptorSet>(s);
             // Binding 1 is left out of the list; gBackgroundDepth must lead to binding 2 whatever
             // its index is.
             return std::vector<Binding>{{d.FbParams, 0, Type::CONSTANT_BUFFER},
                                         {d.gBackgroundDepth, 2, Type::TEXTURE}};
         }},
        {"RSPVertexTestZ", [](const ShaderLibrary&) { return std::make_unique<RSPVertexTestZDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<RSPVertexTestZDescriptorSet>(s);
             return std::vector<Binding>{{d.screenPos, 1, Type::STRUCTURED_BUFFER},
                                         {d.srcFaceIndices, 2, Type::STRUCTURED_BUFFER},
                                         {d.dstFaceIndices, 3, Type::READ_WRITE_STRUCTURED_BUFFER}};
         }},
        {"TileTextures", [](const ShaderLibrary&) { return std::make_unique<TileTexturesDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<TileTexturesDescriptorSet>(s);
             // The ends of two blocks of eight: textures at 0 to 7 and samplers at 8 to 15.
             // Checking 7 and 8 pins the border between them.
             return std::vector<Binding>{{d.gTileTexture0, 0, Type::TEXTURE}, {d.gTileTexture7, 7, Type::TEXTURE},
                                         {d.gTileSampler0, 8, Type::SAMPLER}, {d.gTileSampler7, 15, Type::SAMPLER}};
         }},
        {"TMEMPool", [](const ShaderLibrary&) { return std::make_unique<TMEMPoolDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{{as<TMEMPoolDescriptorSet>(s).gTMEMPool, 0, Type::BYTE_ADDRESS_BUFFER}};
         }},
        {"TextureArray", [](const ShaderLibrary&) { return std::make_unique<TextureArrayDescriptorSet>(0); },
         [](const DescriptorSetObject& s) {
             return std::vector<Binding>{{as<TextureArrayDescriptorSet>(s).gTextures, 0, Type::TEXTURE}};
         }},
        {"TextureDecode", [](const ShaderLibrary&) { return std::make_unique<TextureDecodeDescriptorSet>(); },
         [](const DescriptorSetObject& s) {
             const auto& d = as<TextureDecodeDescriptorSet>(s);
             return std::vector<Binding>{{d.TMEM, 1, Type::TEXTURE}, {d.RGBA32, 2, Type::READ_WRITE_TEXTURE}};
         }},
    };
}

/// The first descriptor index of each range: the descriptors before it.
std::vector<uint32_t> firstIndices(const DescriptorSetObject& set) {
    // A running sum of the counts, with one entry for each range. Ranges of 1, 4 and 1 descriptors
    // give 0, 1 and 5, so a range of several descriptors moves all later ones by its full count.
    // The result is computed from the ranges alone, independently of the index members it is
    // compared with.
    std::vector<uint32_t> firsts;
    uint32_t total = 0;
    for (const vlarn::RenderDescriptorRange& range : set.ranges) {
        firsts.push_back(total);
        total += range.count;
    }
    return firsts;
}

TEST(DescriptorSets, EveryClassDescribesItsRangesAndIndexesEachBindingByTheDescriptorsBeforeIt) {
    // The library must outlive the sets made from it, since their ranges can refer to its
    // samplers.
    const auto library = libraryWithSamplers();
    for (const ClassCase& c : classCases()) {
        SCOPED_TRACE(c.name);
        const auto set = c.make(*library);
        // Constructing the object only describes the set; nothing has been created on a device
        // yet.
        EXPECT_EQ(set->descriptorSet, nullptr);
        // The description must point into this object's own vector. If the vector grew or was
        // copied after the pointer was taken, the addresses would differ. This stops the test at
        // once, because the later checks rely on the ranges being the ones described.
        ASSERT_EQ(set->description.descriptorRanges, set->ranges.data());
        ASSERT_EQ(set->description.descriptorRangesCount, set->ranges.size());
        EXPECT_EQ(set->rangeCount, set->ranges.size());
        const std::vector<uint32_t> firsts = firstIndices(*set);
        uint32_t total = 0;
        for (size_t i = 0; i < set->ranges.size(); i++) {
            total += set->ranges[i].count;
            // The first range has no predecessor. Strictly greater also rules out two ranges with
            // the same binding.
            if (i > 0) {
                EXPECT_GT(set->ranges[i].binding, set->ranges[i - 1].binding) << "bindings in order";
            }
        }
        // The total counts descriptors, not ranges, so it exceeds rangeCount as soon as one range
        // holds more than one.
        EXPECT_EQ(set->descriptorTotal, total);
        for (const Binding& named : c.named(*set)) {
            SCOPED_TRACE(named.binding);
            // Goes from index to range: with first indices 0, 1 and 5, index 5 selects the third
            // range, while index 3 lies inside the second one and is rejected. The assertion has
            // to come before the lookup, as the end position would read past the ranges.
            const auto at = std::find(firsts.begin(), firsts.end(), named.index);
            ASSERT_NE(at, firsts.end()) << "index " << named.index << " starts no range";
            const vlarn::RenderDescriptorRange& range = set->ranges[size_t(at - firsts.begin())];
            EXPECT_EQ(range.binding, named.binding);
            EXPECT_EQ(range.type, named.type);
        }
    }
}

TEST(DescriptorSets, ImmutableSamplersAreTheLibrarySamplersTheSetNames) {
    const auto library = libraryWithSamplers();
    // Returns null both when the binding does not exist and when its range has no immutable
    // sampler. Only the first sampler of the range is looked at.
    const auto samplerAt = [](const DescriptorSetObject& set, uint32_t binding) -> const vlarn::RenderSampler* {
        for (const vlarn::RenderDescriptorRange& range : set.ranges) {
            if (range.binding == binding) return range.immutableSamplers ? range.immutableSamplers[0] : nullptr;
        }
        return nullptr;
    };
    // The temporary set lives until the end of the full expression, and the pointer returned is
    // the library's sampler, not part of the set.
    EXPECT_EQ(samplerAt(BicubicDescriptorSet(*library), 3), library->nearestSamplers.clampClamp.get());
    EXPECT_EQ(samplerAt(TextureSampleDescriptorSet(*library), 3), library->nearestSamplers.clampClamp.get());
    EXPECT_EQ(samplerAt(ComposeDescriptorSet(*library), 0), library->linearSamplers.clampClamp.get());
    EXPECT_EQ(samplerAt(PostProcessDescriptorSet(*library), 4), library->linearSamplers.clampClamp.get());
    // This class takes its sampler from the caller instead of picking one from the library, so a
    // border sampler is passed to tell it from the clamp samplers above.
    const VideoInterfaceDescriptorSet vi(library->linearSamplers.borderBorder.get());
    EXPECT_EQ(samplerAt(vi, 2), library->linearSamplers.borderBorder.get());
    const RasterCommonDescriptorSet raster(*library, false);
    EXPECT_EQ(samplerAt(raster, 7), library->linearSamplers.wrapWrap.get());
    // Four past wrapWrap at binding 7. In the order wrap, mirror, clamp for each axis,
    // mirrorMirror is the fifth of nine, which gives 7 + 4 = 11.
    EXPECT_EQ(samplerAt(raster, 11), library->linearSamplers.mirrorMirror.get());
    EXPECT_EQ(samplerAt(raster, 24), library->nearestSamplers.clampClamp.get());
    const TileTexturesDescriptorSet tiles;
    // Null alone would also fit a missing binding; the class table above confirms that binding 8
    // exists and is a sampler.
    EXPECT_EQ(samplerAt(tiles, 8), nullptr) << "tile samplers are not immutable";
}

TEST(DescriptorSets, RasterCommonHas66RangesAnd67WithRayTracingWithLaterIndicesShiftedByOne) {
    const auto library = libraryWithSamplers();
    const RasterCommonDescriptorSet plain(*library, false);
    const RasterCommonDescriptorSet traced(*library, true);
    ASSERT_EQ(plain.ranges.size(), 66u);
    ASSERT_EQ(traced.ranges.size(), 67u);
    // Zero is what the member holds when there is no acceleration structure. It is also the index
    // of a set's first range, so the value alone does not tell whether one is present.
    EXPECT_EQ(plain.accelerationStructure, 0u);
    // The descriptor index and the position in the range list are both 25, so the 25 ranges in
    // front hold 25 descriptors in total.
    EXPECT_EQ(traced.accelerationStructure, 25u);
    EXPECT_EQ(traced.ranges[25].binding, 26u);
    EXPECT_EQ(traced.ranges[25].type, uint32_t(Type::ACCELERATION_STRUCTURE));
    std::vector<uint32_t> withoutAS;
    for (const auto& range : traced.ranges) {
        // With binding 26 removed, the remaining bindings must match the plain set exactly. Ray
        // tracing therefore changes indices but never binding numbers, and shaders can keep
        // theirs.
        if (range.binding != 26) withoutAS.push_back(range.binding);
    }
    std::vector<uint32_t> plainBindings;
    for (const auto& range : plain.ranges) plainBindings.push_back(range.binding);
    EXPECT_EQ(plainBindings, withoutAS);
    EXPECT_EQ(plain.ranges.back().binding, 67u);
    EXPECT_EQ(plain.RtParams, traced.RtParams) << "binding 25 comes before the acceleration structure";
    // These have bindings 46, 60 and 66, all behind the acceleration structure at 26, so one extra
    // descriptor in front moves each index up by exactly one.
    const std::pair<uint32_t, uint32_t> later[] = {{plain.gShadingPosition, traced.gShadingPosition},
                                                   {plain.gDepth, traced.gDepth},
                                                   {plain.gFilteredIndirectLight, traced.gFilteredIndirectLight}};
    for (const auto& [without, with] : later) EXPECT_EQ(with, without + 1);
    EXPECT_EQ(traced.descriptorTotal, plain.descriptorTotal + 1);
}

TEST(DescriptorSets, RasterTextureSetsAreTileTexturesAndPoolOrTwoBoundlessArrays) {
    // The first half relies on descriptorIndexing being off in default-constructed capabilities.
    vlarn::RenderDeviceCapabilities capabilities;
    vlarn::PipelineLayoutSetup layout;
    layout.begin(false, false);
    addRasterTextureSets(layout, capabilities);
    vlarn::RenderPipelineLayoutDescription description = layout.getDescription();
    ASSERT_EQ(description.descriptorSetDescsCount, 2u);
    // Eight tile textures and eight tile samplers, each in a range of its own.
    EXPECT_EQ(description.descriptorSetDescs[0].descriptorRangesCount, 16u);
    EXPECT_FALSE(description.descriptorSetDescs[0].lastRangeIsBoundless);
    ASSERT_EQ(description.descriptorSetDescs[1].descriptorRangesCount, 1u);
    EXPECT_EQ(description.descriptorSetDescs[1].descriptorRanges[0].type, uint32_t(Type::BYTE_ADDRESS_BUFFER));

    capabilities.descriptorIndexing = true;
    // Starting again on the same object must drop the sets of the first build; otherwise the count
    // below would be four instead of two.
    layout.begin(false, false);
    addRasterTextureSets(layout, capabilities);
    // The description is fetched again because the earlier one belongs to the first build.
    description = layout.getDescription();
    ASSERT_EQ(description.descriptorSetDescsCount, 2u);
    for (uint32_t i = 0; i < 2; i++) {
        const vlarn::RenderDescriptorSetDescription& set = description.descriptorSetDescs[i];
        ASSERT_EQ(set.descriptorRangesCount, 1u);
        // The same length as the two texture arrays that the descriptor-indexing shader declares,
        // so layout and shader have to change together.
        EXPECT_EQ(set.descriptorRanges[0].count, 8192u);
        EXPECT_EQ(set.descriptorRanges[0].type, uint32_t(Type::TEXTURE));
        EXPECT_TRUE(set.lastRangeIsBoundless);
        // Only the upper limit of 8192 is fixed in the layout; no actual size is given for the
        // boundless range at this point.
        EXPECT_EQ(set.boundlessRangeSize, 0u);
    }
}

} // namespace
} // namespace QELD
