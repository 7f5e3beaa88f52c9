// The library on lavapipe: every member made, the multisampled copies by sample count, the
// colour formats of usesHDR, and the failures of a corrupted module and an unknown shader format.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "qeld/shaderlib/builtin_shaders.h"
#include "shaderlib_vulkan_fixture.h"

namespace QELD::test {
namespace {

using PipelineMember = std::unique_ptr<vlarn::RenderPipeline> ShaderLibrary::*;
using LayoutMember = std::unique_ptr<vlarn::RenderPipelineLayout> ShaderLibrary::*;

// One row of the table the tests loop over. It holds pointers to members, not objects, so the same
// row reaches the same pipeline and layout in whichever library instance a test has at hand.
struct Member {
    const char* name;
    PipelineMember pipeline;
    LayoutMember layout;
    // Set for a pipeline that stays null until setupCommonShaders has run with more than one
    // sample.
    bool multisamplingOnly = false;
    // Set for a pipeline made through createGraphicsPipeline. The HDR test looks up the recorded
    // target format of these rows, and a compute pipeline flagged here would make that lookup
    // throw.
    bool graphics = false;
};

// QELD_MEMBER(compose, false, true) becomes {"composePipeline", &ShaderLibrary::composePipeline,
// &ShaderLibrary::composeLayout, false, true}. With no flags given, the list ends in a comma,
// which a braced initialiser allows, and both flags keep their default of false.
#define QELD_MEMBER(name, ...) {#name "Pipeline", &ShaderLibrary::name##Pipeline, &ShaderLibrary::name##Layout, __VA_ARGS__}
// A pipeline added to the library needs a row here to be covered by the loops below. The MS suffix
// does not decide the first flag: fbWriteToRamFormat5MS and rspVertexTestZMS are expected at one
// sample too, while textureResolve, which has no suffix, is not.
const std::vector<Member> Members = {
    QELD_MEMBER(bicubicScaling),
    QELD_MEMBER(boxFilter),
    QELD_MEMBER(compose, false, true),
    QELD_MEMBER(visualization, false, true),
    QELD_MEMBER(outputCountClear),
    QELD_MEMBER(fbChangesDrawColor, false, true),
    QELD_MEMBER(fbChangesDrawDepth, false, true),
    QELD_MEMBER(fbChangesCompare),
    QELD_MEMBER(fbChangesUpload),
    QELD_MEMBER(fbReinterpret),
    QELD_MEMBER(fbWriteToRam),
    QELD_MEMBER(fbWriteToRamFormat5),
    QELD_MEMBER(fbWriteToRamFormat5MS),
    QELD_MEMBER(textureSample),
    QELD_MEMBER(histogramAverage),
    QELD_MEMBER(histogramClear),
    QELD_MEMBER(histogramSet),
    QELD_MEMBER(idle),
    QELD_MEMBER(luminanceHistogram),
    QELD_MEMBER(postProcess, false, true),
    QELD_MEMBER(rspModify),
    QELD_MEMBER(rspProcess),
    QELD_MEMBER(rspSmoothNormal),
    QELD_MEMBER(rspVertexTestZ),
    QELD_MEMBER(rspVertexTestZMS),
    QELD_MEMBER(rspWorld),
    QELD_MEMBER(renderTargetCopyDepth, false, true),
    QELD_MEMBER(renderTargetCopy, false, true),
    QELD_MEMBER(renderTargetCopyDepthMS, true, true),
    QELD_MEMBER(renderTargetCopyMS, true, true),
    QELD_MEMBER(textureDecode),
    QELD_MEMBER(textureCopy, false, true),
    QELD_MEMBER(textureResolve, true, true),
    QELD_MEMBER(depthSample, false, true),
    QELD_MEMBER(depthSampleMS, true, true),
    QELD_MEMBER(videoInterfaceDepth, false, true),
    QELD_MEMBER(videoInterfaceLinear, false, true),
    QELD_MEMBER(videoInterfaceNearest, false, true),
    QELD_MEMBER(videoInterfacePixelScaling, false, true),
};
#undef QELD_MEMBER

// Gathers ten address-mode samplers from both filter sets and the two single ones, 22 in all. Null
// entries are kept so that callers can test for them, and the pointers are borrowed from the
// library, which must outlive the result.
std::vector<const vlarn::RenderSampler*> allSamplers(const ShaderLibrary& library) {
    std::vector<const vlarn::RenderSampler*> samplers;
    for (const SamplerSet* set : {&library.linearSamplers, &library.nearestSamplers}) {
        for (const auto* sampler : {&set->wrapWrap, &set->wrapMirror, &set->wrapClamp, &set->mirrorWrap,
                                    &set->mirrorMirror, &set->mirrorClamp, &set->clampWrap, &set->clampMirror,
                                    &set->clampClamp, &set->borderBorder}) {
            samplers.push_back(sampler->get());
        }
    }
    samplers.push_back(library.pointSampler.get());
    samplers.push_back(library.screenLinearSampler.get());
    return samplers;
}

TEST_F(ShaderLibraryVulkanTest, AtOneSampleEveryMemberButTheMultisampledCopiesExists) {
    makeLibrary();
    for (const Member& member : Members) {
        SCOPED_TRACE(member.name);
        // Comparing the two booleans checks both directions: an ordinary pipeline must exist and a
        // multisampled copy must not. unique_ptr has no ->* operator, hence the get().
        EXPECT_EQ((library.get()->*member.pipeline) != nullptr, !member.multisamplingOnly);
        // The layouts of the multisampled copies do not follow their pipelines, so they are left
        // out here and checked by name after the loop.
        if (!member.multisamplingOnly) {
            EXPECT_NE(library.get()->*member.layout, nullptr);
        }
    }
    // The four copy layouts are made at every sample count; the resolve layout only with its pipeline.
    EXPECT_NE(library->renderTargetCopyMSLayout, nullptr);
    EXPECT_NE(library->renderTargetCopyDepthMSLayout, nullptr);
    EXPECT_EQ(library->textureResolveLayout, nullptr);
    for (const vlarn::RenderSampler* sampler : allSamplers(*library)) {
        // The assertion ends the test on a null sampler, before the next line would dereference
        // it.
        ASSERT_NE(sampler, nullptr);
        EXPECT_TRUE(sampler->isSamplerValid());
    }
}

TEST_F(ShaderLibraryVulkanTest, FourSamplesAddTheMultisampledCopiesAndOneSampleKeepsThem) {
    makeLibrary();
    // This is a second call on the same library, after makeLibrary has already run it at one
    // sample. It has to add the multisampled copies to what is there.
    ASSERT_TRUE(library->setupCommonShaders(renderInterface.get(), device.get(), samples(4)));
    std::map<std::string, const vlarn::RenderPipeline*> atFour;
    for (const Member& member : Members) {
        SCOPED_TRACE(member.name);
        EXPECT_NE(library.get()->*member.pipeline, nullptr);
        EXPECT_NE(library.get()->*member.layout, nullptr);
        // The addresses are noted to be compared after the next call. The parentheses are needed
        // because .get() binds tighter than ->*.
        atFour[member.name] = (library.get()->*member.pipeline).get();
    }
    // Going back to one sample must not drop the multisampled copies. Rows without the flag are
    // only required to be non-null, since they may be made anew, while flagged rows must still
    // hold the pipeline noted above.
    ASSERT_TRUE(library->setupCommonShaders(renderInterface.get(), device.get(), samples(1)));
    for (const Member& member : Members) {
        SCOPED_TRACE(member.name);
        EXPECT_NE(library.get()->*member.pipeline, nullptr);
        if (member.multisamplingOnly) {
            EXPECT_EQ((library.get()->*member.pipeline).get(), atFour[member.name]) << "kept from the 4-sample run";
        }
    }
}

/// A device that forwards everything and records the colour-target format of every graphics pipeline.
class RecordingDevice : public vlarn::RenderDevice {
public:
    // The inner device is borrowed. It must outlive this wrapper and the objects made through it,
    // which belong to the inner device.
    explicit RecordingDevice(vlarn::RenderDevice* inner) : inner_(inner) {}
    // Keyed by the address of the pipeline. Moving the unique_ptr into the library leaves that
    // address unchanged, so a test can look the format up from the library's own member.
    std::map<const vlarn::RenderPipeline*, vlarn::RenderFormat> targetFormats;

    std::unique_ptr<vlarn::RenderPipeline> createGraphicsPipeline(
        const vlarn::RenderGraphicsPipelineDescription& description) override {
        auto pipeline = inner_->createGraphicsPipeline(description);
        // Colour target 0 is the one recorded. The description is readable only during this call,
        // so its format is copied out now.
        targetFormats[pipeline.get()] = description.renderTargetFormat[0];
        return pipeline;
    }
    std::unique_ptr<vlarn::RenderDescriptorSet> createDescriptorSet(
        const vlarn::RenderDescriptorSetDescription& d) override { return inner_->createDescriptorSet(d); }
    std::unique_ptr<vlarn::RenderShader> createShader(const void* data, uint64_t size, const char* entry,
                                                      vlarn::RenderShaderFormat format) override {
        return inner_->createShader(data, size, entry, format);
    }
    std::unique_ptr<vlarn::RenderSampler> createSampler(const vlarn::RenderSamplerDescription& d) override {
        return inner_->createSampler(d);
    }
    // Compute pipelines are passed on without an entry in targetFormats, so looking one up with
    // at() throws.
    std::unique_ptr<vlarn::RenderPipeline> createComputePipeline(
        const vlarn::RenderComputePipelineDescription& d) override { return inner_->createComputePipeline(d); }
    std::unique_ptr<vlarn::RenderPipeline> createRaytracingPipeline(const vlarn::RenderRaytracingPipelineDescription& d,
                                                                    const vlarn::RenderPipeline* p) override {
        return inner_->createRaytracingPipeline(d, p);
    }
    std::unique_ptr<vlarn::RenderCommandQueue> createCommandQueue(vlarn::RenderCommandListType t) override {
        return inner_->createCommandQueue(t);
    }
    std::unique_ptr<vlarn::RenderBuffer> createBuffer(const vlarn::RenderBufferDescription& d) override {
        return inner_->createBuffer(d);
    }
    std::unique_ptr<vlarn::RenderTexture> createTexture(const vlarn::RenderTextureDescription& d) override {
        return inner_->createTexture(d);
    }
    std::unique_ptr<vlarn::RenderAccelerationStructure> createAccelerationStructure(
        const vlarn::RenderAccelerationStructureDescription& d) override {
        return inner_->createAccelerationStructure(d);
    }
    std::unique_ptr<vlarn::RenderPool> createPool(const vlarn::RenderPoolDescription& d) override {
        return inner_->createPool(d);
    }
    std::unique_ptr<vlarn::RenderPipelineLayout> createPipelineLayout(
        const vlarn::RenderPipelineLayoutDescription& d) override { return inner_->createPipelineLayout(d); }
    std::unique_ptr<vlarn::RenderCommandFence> createCommandFence() override { return inner_->createCommandFence(); }
    std::unique_ptr<vlarn::RenderCommandSemaphore> createCommandSemaphore() override {
        return inner_->createCommandSemaphore();
    }
    std::unique_ptr<vlarn::RenderFramebuffer> createFramebuffer(const vlarn::RenderFramebufferDescription& d) override {
        return inner_->createFramebuffer(d);
    }
    std::unique_ptr<vlarn::RenderQueryPool> createQueryPool(uint32_t count) override {
        return inner_->createQueryPool(count);
    }
    void setBottomLevelASBuildInfo(vlarn::RenderBottomLevelASBuildInfo& info, const vlarn::RenderBottomLevelASMesh* m,
                                   uint32_t c, bool b, bool t) override {
        inner_->setBottomLevelASBuildInfo(info, m, c, b, t);
    }
    void setTopLevelASBuildInfo(vlarn::RenderTopLevelASBuildInfo& info, const vlarn::RenderTopLevelASInstance* i,
                                uint32_t c, bool b, bool t) override {
        inner_->setTopLevelASBuildInfo(info, i, c, b, t);
    }
    void setShaderBindingTableInfo(vlarn::RenderShaderBindingTableInfo& info, const vlarn::RenderShaderBindingGroups& g,
                                   const vlarn::RenderPipeline* p) override {
        inner_->setShaderBindingTableInfo(info, g, p);
    }
    // The capabilities are those of the inner device, so a library set up through the wrapper sees
    // the same preferred swap chain format that the HDR test reads from the device itself.
    const vlarn::RenderDeviceCapabilities& getCapabilities() const override { return inner_->getCapabilities(); }
    const vlarn::RenderDeviceDescription& getDescription() const override { return inner_->getDescription(); }
    vlarn::RenderSampleCounts getSampleCountsSupported(vlarn::RenderFormat f) const override {
        return inner_->getSampleCountsSupported(f);
    }
    bool beginCapture() override { return inner_->beginCapture(); }
    bool endCapture() override { return inner_->endCapture(); }
    bool isLost() override { return inner_->isLost(); }

private:
    vlarn::RenderDevice* inner_;
};

// Sets up one library without HDR and one with it, then compares the target format of each
// graphics pipeline between the two. Formats in the changed set must go from 8-bit to 16-bit
// UNORM, and the others must stay as they are.
TEST_F(ShaderLibraryVulkanTest, UsesHDRChangesTheColourTargetsOfTheCopyDrawPostAndVisualisationPipelinesOnly) {
    // Declared before the libraries in the loop, so it outlives the pipelines they make through
    // it.
    RecordingDevice recording(device.get());
    // Indexed by the usesHDR flag: formats[0] is the run without HDR and formats[1] the run with
    // it.
    std::map<std::string, vlarn::RenderFormat> formats[2];
    for (const bool usesHDR : {false, true}) {
        ShaderLibrary hdrLibrary(usesHDR, false);
        ASSERT_TRUE(hdrLibrary.setup(renderInterface.get(), &recording));
        // Four samples are needed for the multisampled copies to exist; at one sample their
        // pipelines would be null and have no recorded format.
        ASSERT_TRUE(hdrLibrary.setupCommonShaders(renderInterface.get(), &recording, samples(4)));
        for (const Member& member : Members) {
            if (member.graphics) {
                formats[usesHDR][member.name] = recording.targetFormats.at((hdrLibrary.*member.pipeline).get());
            }
        }
        // The library is destroyed at the end of this pass and its pipeline addresses can be used
        // again. Clearing the map keeps an old entry from answering a lookup in the next pass.
        recording.targetFormats.clear();
    }
    // These names must match the strings built by QELD_MEMBER, suffix included. A graphics
    // pipeline left out of the set falls into the else branch below and is then expected to keep
    // its format.
    const std::set<std::string> changed = {
        "renderTargetCopyPipeline",   "renderTargetCopyMSPipeline", "renderTargetCopyDepthPipeline",
        "renderTargetCopyDepthMSPipeline", "fbChangesDrawColorPipeline", "fbChangesDrawDepthPipeline",
        "postProcessPipeline",        "visualizationPipeline",      "textureCopyPipeline",
        "textureResolvePipeline",     "depthSamplePipeline",        "depthSampleMSPipeline"};
    const vlarn::RenderFormat display = device->getCapabilities().preferredSwapChainFormat;
    for (const auto& [name, format] : formats[false]) {
        SCOPED_TRACE(name);
        if (changed.count(name) != 0) {
            EXPECT_EQ(format, vlarn::RenderFormat::R8G8B8A8_UNORM);
            EXPECT_EQ(formats[true][name], vlarn::RenderFormat::R16G16B16A16_UNORM);
        } else {
            EXPECT_EQ(formats[true][name], format);
            // The unchanged pipelines are compose, which draws to a float target, and the four
            // videoInterface ones, which draw to the display format.
            EXPECT_EQ(format, name == std::string("composePipeline") ? vlarn::RenderFormat::R32G32B32A32_FLOAT : display);
        }
    }
    // The 12 changed names, compose and the four videoInterface pipelines make 17. This catches a
    // graphics flag lost from the table, which would otherwise just skip that pipeline; a new
    // graphics row has to raise the number.
    EXPECT_EQ(formats[false].size(), 17u);
}

TEST_F(ShaderLibraryVulkanTest, ACorruptedModuleFailsSetupNamingItsPipelineAndReleasesWhatWasMade) {
    const ShaderBlob original = builtinShader(BuiltinShader::BoxFilterCS).spirv;
    // The blob size is in bytes, so a quarter of it is the number of 32-bit words. Working on a
    // copy leaves the built-in module itself unchanged.
    std::vector<uint32_t> corrupted(static_cast<const uint32_t*>(original.data),
                                    static_cast<const uint32_t*>(original.data) + original.size / 4);
    corrupted[0] = 0; // no SPIR-V magic
    // The override is given a pointer into the vector, which stays alive until the override is
    // cleared below.
    overrideBuiltinShaderForTesting(BuiltinShader::BoxFilterCS, {corrupted.data(), corrupted.size() * 4});
    // The library is made by hand because makeLibrary asserts that setup succeeds, and here it has
    // to fail.
    library = std::make_unique<ShaderLibrary>(false, false);
    testing::internal::CaptureStderr();
    const bool made = library->setup(renderInterface.get(), device.get());
    const std::string messages = testing::internal::GetCapturedStderr();
    // Cleared before the expectations, so that the built-in module is back in place whatever they
    // find. An empty blob removes the override.
    overrideBuiltinShaderForTesting(BuiltinShader::BoxFilterCS, {});
    EXPECT_FALSE(made);
    EXPECT_NE(messages.find("boxFilterPipeline"), std::string::npos) << messages;
    // One newline means one message: the failure is reported once and setup does not go on to
    // report others.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    // This and the checks below rest on the order in which setup makes its pipelines:
    // bicubicScaling before boxFilter, videoInterfaceLinear after it. Changing that order in the
    // library changes what may be expected here.
    EXPECT_NE(library->bicubicScalingPipeline, nullptr) << "made before the failure";
    EXPECT_EQ(library->boxFilterPipeline, nullptr);
    EXPECT_EQ(library->boxFilterLayout, nullptr);
    EXPECT_EQ(library->videoInterfaceLinearPipeline, nullptr) << "never reached";
    // Destroys the half-made library while the device is alive, with the validation callback still
    // turning messages into test failures.
    library.reset();

    // With the module restored, set-up succeeds.
    makeLibrary();
}

/// An interface that reports another shader format.
class FormatInterface : public vlarn::RenderInterface {
public:
    FormatInterface(vlarn::RenderInterface* inner, vlarn::RenderShaderFormat format) : inner_(inner) {
        // Just this field is set. The other capabilities keep their defaults and are not taken
        // from the inner interface.
        capabilities_.shaderFormat = format;
    }
    std::unique_ptr<vlarn::RenderDevice> createDevice(const std::string& name) override {
        return inner_->createDevice(name);
    }
    const std::vector<std::string>& getDeviceNames() const override { return inner_->getDeviceNames(); }
    const vlarn::RenderInterfaceCapabilities& getCapabilities() const override { return capabilities_; }

private:
    vlarn::RenderInterface* inner_;
    vlarn::RenderInterfaceCapabilities capabilities_;
};

TEST_F(ShaderLibraryVulkanTest, AShaderFormatWithoutModulesFailsBothSetUpsWithAMessage) {
    for (const auto format : {vlarn::RenderShaderFormat::UNKNOWN, vlarn::RenderShaderFormat::DXIL,
                              vlarn::RenderShaderFormat(7)}) {
        SCOPED_TRACE(uint32_t(format));
        FormatInterface other(renderInterface.get(), format);
        ShaderLibrary unmade(false, false);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(unmade.setup(&other, device.get()));
        // Called although setup has failed, to show that this call checks the format for itself
        // and reports failure too.
        EXPECT_FALSE(unmade.setupCommonShaders(&other, device.get(), samples(1)));
        const std::string messages = testing::internal::GetCapturedStderr();
        // The message has to carry the format as a number, for example "shader format 7" for the
        // last one.
        EXPECT_NE(messages.find("shader format " + std::to_string(uint32_t(format))), std::string::npos) << messages;
        // Samplers need no shader module, so a null one shows that the format is refused before
        // anything is made.
        EXPECT_EQ(unmade.linearSamplers.wrapWrap, nullptr);
        EXPECT_EQ(unmade.idlePipeline, nullptr);
    }
}

// The constructor is given neither an interface nor a device, so nothing can be created before
// setup; each table member and all 22 samplers must start out null.
TEST_F(ShaderLibraryVulkanTest, ConstructionStoresTheFlagsAndLeavesEverythingEmpty) {
    const ShaderLibrary unset(true, true);
    EXPECT_TRUE(unset.usesHDR);
    EXPECT_TRUE(unset.hardwareResolve);
    for (const Member& member : Members) {
        EXPECT_EQ(unset.*member.pipeline, nullptr) << member.name;
        EXPECT_EQ(unset.*member.layout, nullptr) << member.name;
    }
    for (const vlarn::RenderSampler* sampler : allSamplers(unset)) EXPECT_EQ(sampler, nullptr);
}

} // namespace
} // namespace QELD::test
