/*
 * Creates the samplers, pipeline layouts and pipelines that the library object owns, in two
 * separate runs: one for objects that do not depend on the sample count, and one that takes the
 * multisampling settings. Each run makes its own local builder, which loads embedded shader
 * modules, asks the device for objects and remembers the first failure. Tables of passes tie a
 * shader to the pair of members that receives its results, and a group's results are moved into
 * those members once the whole group exists. The first run makes its samplers before its layouts,
 * because some layouts are built around sampler pointers. A false result can still leave groups
 * finished earlier in the run stored in the library.
 */
#include "qeld/shaderlib/shader_library.h"

#include <cfloat>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "qeld/shaderlib/builtin_shaders.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/render_target_formats.h"

namespace QELD {

namespace {

using vlarn::RenderShaderStageFlag::COMPUTE;
using vlarn::RenderShaderStageFlag::PIXEL;
using PipelinePtr = std::unique_ptr<vlarn::RenderPipeline>;
using LayoutPtr = std::unique_ptr<vlarn::RenderPipelineLayout>;

/// A descriptor set of a layout; temporaries live until the end of the call that lists them.
struct SetRef {
    // Left implicit so that a braced list can mix different descriptor set types. Only the address
    // is kept, so a listed set must stay alive until layoutSetup has read its description.
    SetRef(const DescriptorSetObject& setIn) : set(&setIn) {}
    const DescriptorSetObject* set;
};

/// A layout of the given sets (set 0 first) and a push-constant range of `pushSize` bytes (none
/// when 0) visible to `stages`.
vlarn::PipelineLayoutSetup layoutSetup(std::initializer_list<SetRef> sets, uint32_t pushSize, uint32_t stages) {
    // The position in the list decides the set index, so the order has to match the set numbers
    // the shader declares. For example, {changes, changesOutput} makes changes set 0 and
    // changesOutput set 1.
    vlarn::PipelineLayoutSetup setup;
    setup.begin(false, false);
    // An empty range is left out altogether, since Vulkan does not accept a push-constant range of
    // size zero; `stages` then has no effect. Vulkan also wants sizes in multiples of four, as
    // with the 36 and 52 bytes used below.
    if (pushSize > 0) {
        setup.pushConstantRanges.push_back({0, 0, 0, pushSize, stages});
    }
    for (const SetRef& set : sets) {
        setup.addDescriptorSet(set.set->description);
    }
    return setup;
}

/// The render state of a full-screen pass: its one colour target, blending, samples and depth.
struct GraphicsState {
    // States are filled by position, so the field order matters: {colour, false, {}, true} means
    // no blending, default multisampling and depth writes. The format and the multisampling have
    // to match the target the pipeline will draw into.
    vlarn::RenderFormat target;
    bool alphaBlend;
    vlarn::RenderMultisampling multisampling;
    bool writesDepth = false;
};

/// One pipeline to make, with the member pair it is stored in; `graphics` is null for compute.
struct Pass {
    BuiltinShader shader;
    // A reference to the library's own member, so moving a result into it updates the library
    // directly. The member must outlive the pass, and a pass cannot be pointed at another member
    // later.
    PipelinePtr& pipeline;
    LayoutPtr& layout;
    // Used only in failure messages.
    const char* name;
    const GraphicsState* graphics = nullptr;
};

/// Makes the shaders, layouts and pipelines of one set-up run; reports the first failure.
class Builder {
public:
    // A constructor cannot return a result, so callers have to test failed() before they go on.
    // The full-screen vertex shader is loaded here, once, and then shared by the graphics
    // pipelines of the run.
    Builder(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device)
        : capabilities(device->getCapabilities()), device_(device),
          format_(renderInterface->getCapabilities().shaderFormat) {
        // Only SPIR-V is embedded here; DXIL would count once a build embeds it.
        if (builtinShaderBlob(BuiltinShader::FullScreenVS, format_).size == 0) {
            fprintf(stderr, "QELD: the shader library has no shaders in the shader format %u; set-up fails.\n",
                    uint32_t(format_));
            failed_ = true;
            return;
        }
        // A failure here goes through report(), so it sets the same flag as the format check
        // above.
        vertexShader_ = shader(BuiltinShader::FullScreenVS, "the full-screen vertex shader");
    }

    bool failed() const { return failed_; }

    // A copy taken at construction, so the choices made during one run all rest on the same
    // values.
    const vlarn::RenderDeviceCapabilities capabilities;

    /// Makes one layout per pass from `setup`, then the passes' pipelines, and stores them all
    /// (releasing what the members held). False, storing nothing, when any of them fails.
    bool makePasses(vlarn::PipelineLayoutSetup& setup, std::initializer_list<Pass> passes) {
        // Works in phases: all layouts, then all pipelines, then the moves into the members. The
        // results stay in local vectors until the end, so a failure in the third of three passes
        // discards the first two and leaves the members of all three as they were.
        std::vector<LayoutPtr> layouts;
        for (const Pass& pass : passes) {
            // The same setup is used for each pass, yet each pass gets a layout object of its own.
            // After a failure this pushes null, which keeps the vector's indexes in step with the
            // passes.
            layouts.push_back(layout(setup, pass.name));
        }
        std::vector<PipelinePtr> pipelines;
        size_t i = 0;
        for (const Pass& pass : passes) {
            // The layout pointer may be null after a failure; pipeline() returns before it would
            // use it. The pipelines are made against the raw pointers, which stay valid later
            // because moving a unique_ptr does not move the object it owns.
            pipelines.push_back(pipeline(pass, layouts[i++].get()));
        }
        // One check is enough for both loops, because the flag is never cleared once it is set.
        if (failed_) {
            return false;
        }
        i = 0;
        for (const Pass& pass : passes) {
            // Assigning destroys what the member held before. Nothing here waits for the device,
            // so no GPU work may still be using the old objects when a run is repeated.
            pass.layout = std::move(layouts[i]);
            // The index advances here and not one line earlier, so that the layout and the
            // pipeline of a pass come from the same position.
            pass.pipeline = std::move(pipelines[i++]);
        }
        return true;
    }

    /// A pass with a layout of its own.
    bool makePass(std::initializer_list<SetRef> sets, uint32_t pushSize, const Pass& pass) {
        // The push constants are made visible to the one stage that fits the pass: the pixel stage
        // if it has a graphics state, otherwise the compute stage. The full-screen vertex shader
        // therefore gets no push constants.
        auto setup = layoutSetup(sets, pushSize, pass.graphics != nullptr ? PIXEL : COMPUTE);
        return makePasses(setup, {pass});
    }

    LayoutPtr layout(vlarn::PipelineLayoutSetup& setup, const char* name) {
        // Once something has failed, later requests do nothing, so a caller can make several and
        // check failed() once afterwards.
        if (failed_) return nullptr;
        auto made = device_->createPipelineLayout(setup.getDescription());
        // The device can signal failure in two ways, with a null pointer or with an object that
        // reports itself invalid, and both end the run. The other creation steps test for the same
        // two cases.
        if (made == nullptr || !made->isLayoutValid()) {
            report(name, "the device could not make its pipeline layout");
            return nullptr;
        }
        return made;
    }

    PipelinePtr pipeline(const Pass& pass, const vlarn::RenderPipelineLayout* layout) {
        if (failed_) return nullptr;
        // This shader object lives only until the method returns, long enough to make one
        // pipeline. No message is needed on null, because shader() has already reported the
        // reason.
        const auto made = shader(pass.shader, pass.name);
        if (made == nullptr) return nullptr;
        PipelinePtr pipeline;
        if (pass.graphics == nullptr) {
            vlarn::RenderComputePipelineDescription description;
            description.pipelineLayout = layout;
            description.computeShader = made.get();
            pipeline = device_->createComputePipeline(description);
        } else {
            // `made` serves as the pixel shader here; the vertex shader comes from the builder
            // itself.
            pipeline = device_->createGraphicsPipeline(fullScreenPass(layout, made.get(), *pass.graphics));
        }
        if (pipeline == nullptr || !pipeline->isPipelineValid()) {
            report(pass.name, "the device could not make the pipeline");
            return nullptr;
        }
        return pipeline;
    }

    void report(const char* name, const char* reason) {
        // Only the first reason is printed, so that the message names the cause and not something
        // that followed from it.
        if (!failed_) {
            fprintf(stderr, "QELD: the shader library could not make %s: %s.\n", name, reason);
        }
        failed_ = true;
    }

private:
    /// The shader, or null (with the reason) when its blob is missing or malformed or the device
    /// cannot make it.
    std::unique_ptr<vlarn::RenderShader> shader(BuiltinShader id, const char* name) {
        // A blob of size 0 means that there is no module for this id in the device's format. That
        // is tested first, so the later steps always have data to work on.
        const ShaderBlob blob = builtinShaderBlob(id, format_);
        if (blob.size == 0) {
            report(name, "its shader has no module for this shader format");
            return nullptr;
        }
        // The check understands SPIR-V only, so modules in another format go to the device without
        // it.
        if (format_ == vlarn::RenderShaderFormat::SPIRV && !isWellFormedSPIRV(blob)) {
            report(name, "its shader module is malformed");
            return nullptr;
        }
        auto made = device_->createShader(blob.data, blob.size, builtinShader(id).entryPoint, format_);
        if (made == nullptr || !made->isShaderValid()) {
            report(name, "the device could not make its shader");
            return nullptr;
        }
        return made;
    }

    /// A full-screen-triangle pass: no culling, no vertex input, no depth clipping; with depth,
    /// test and write on, function always, in the renderer's depth format.
    vlarn::RenderGraphicsPipelineDescription fullScreenPass(const vlarn::RenderPipelineLayout* layout,
                                                            const vlarn::RenderShader* pixelShader,
                                                            const GraphicsState& state) const {
        vlarn::RenderGraphicsPipelineDescription description;
        description.pipelineLayout = layout;
        description.vertexShader = vertexShader_.get();
        description.pixelShader = pixelShader;
        description.primitiveTopology = vlarn::RenderPrimitiveTopology::TRIANGLE_LIST;
        description.cullMode = vlarn::RenderCullMode::NONE;
        description.depthClipEnabled = false;
        description.renderTargetFormat[0] = state.target;
        // Copy overwrites the target with the shader's output, while AlphaBlend combines it with
        // what is already there. The composing, post-processing and visualization passes use the
        // second.
        description.renderTargetBlend[0] =
            state.alphaBlend ? vlarn::RenderBlendDescription::AlphaBlend() : vlarn::RenderBlendDescription::Copy();
        description.renderTargetCount = 1;
        description.multisampling = state.multisampling;
        if (state.writesDepth) {
            // The test has to be enabled even though it rejects nothing, because graphics APIs
            // such as Vulkan and Direct3D 12 write no depth while the depth test is off. With
            // ALWAYS, each covered sample takes the new depth whatever was stored before.
            description.depthEnabled = true;
            description.depthWriteEnabled = true;
            description.depthFunction = vlarn::RenderComparisonFunction::ALWAYS;
            description.depthTargetFormat = RenderTargetFormats::depthBufferFormat();
        }
        return description;
    }

    vlarn::RenderDevice* device_;
    vlarn::RenderShaderFormat format_;
    // Has to stay alive while graphics pipelines are being made, since each description points to
    // it. It is released with the builder at the end of the run.
    std::unique_ptr<vlarn::RenderShader> vertexShader_;
    // Never reset, so a builder that has failed cannot be used again; each set-up run starts with
    // a new one.
    bool failed_ = false;
};

// Fills the ten address-mode combinations of one filter. Unlike makePasses, it stores each sampler
// as soon as it is made, so a failure partway leaves the earlier entries of the table replaced and
// the later ones untouched.
bool makeSamplers(vlarn::RenderDevice* device, SamplerSet& set, vlarn::RenderFilter filter, bool anisotropy) {
    using Mode = vlarn::RenderTextureAddressMode;
    struct Entry {
        std::unique_ptr<vlarn::RenderSampler>& sampler;
        Mode u, v;
    };
    // The first mode is for U and the second for V, so wrapMirror repeats horizontally and mirrors
    // vertically. Swapping the two would give mirrorWrap.
    const Entry entries[] = {
        {set.wrapWrap, Mode::WRAP, Mode::WRAP},        {set.wrapMirror, Mode::WRAP, Mode::MIRROR},
        {set.wrapClamp, Mode::WRAP, Mode::CLAMP},      {set.mirrorWrap, Mode::MIRROR, Mode::WRAP},
        {set.mirrorMirror, Mode::MIRROR, Mode::MIRROR}, {set.mirrorClamp, Mode::MIRROR, Mode::CLAMP},
        {set.clampWrap, Mode::CLAMP, Mode::WRAP},      {set.clampMirror, Mode::CLAMP, Mode::MIRROR},
        {set.clampClamp, Mode::CLAMP, Mode::CLAMP},    {set.borderBorder, Mode::BORDER, Mode::BORDER}};
    for (const Entry& entry : entries) {
        vlarn::RenderSamplerDescription description;
        description.minFilter = filter;
        description.magFilter = filter;
        description.mipmapMode = vlarn::RenderMipmapMode::LINEAR;
        description.addressU = entry.u;
        description.addressV = entry.v;
        description.addressW = Mode::CLAMP;
        // Shifts sampling towards the more detailed level. A computed level of 2.0 becomes 1.75,
        // which linear mip filtering mixes as a quarter of level 1 and three quarters of level 2.
        // A level of 0.1 would become -0.15 and is held at 0 by minLOD.
        description.mipLODBias = -0.25f;
        // Takes effect only where anisotropy is enabled, which setup does for the linear set and
        // not for the nearest one.
        description.maxAnisotropy = 16;
        description.anisotropyEnabled = anisotropy;
        description.comparisonEnabled = false;
        description.comparisonFunc = vlarn::RenderComparisonFunction::NEVER;
        // Matters only to borderBorder, the one entry that uses BORDER; reads outside the texture
        // return opaque black there.
        description.borderColor = vlarn::RenderBorderColor::OPAQUE_BLACK;
        description.minLOD = 0.0f;
        // Sets no practical upper limit, so the whole mip chain of a texture can be reached.
        description.maxLOD = FLT_MAX;
        auto sampler = device->createSampler(description);
        if (sampler == nullptr || !sampler->isSamplerValid()) {
            fprintf(stderr, "QELD: the shader library could not make its %s samplers.\n",
                    filter == vlarn::RenderFilter::LINEAR ? "linear" : "nearest");
            return false;
        }
        entry.sampler = std::move(sampler);
    }
    return true;
}

struct MultisampledShaders {
    // The cases below fill these by position, so reordering the fields would silently pair passes
    // with the wrong shaders.
    BuiltinShader colorCopy, depthCopy, resolve, depthSample;
};

/// The multisampled variants for a sample count; false for counts other than 2, 4 and 8.
bool multisampledShaders(uint32_t sampleCount, MultisampledShaders& shaders) {
    // Each variant is tied to one sample count; 4, for example, selects RenderTargetCopyMS4PS for
    // the colour copy. On false `shaders` is left as it was, so the caller must not use it.
    switch (sampleCount) {
    case 2:
        shaders = {BuiltinShader::RenderTargetCopyMS2PS, BuiltinShader::RenderTargetCopyDepthMS2PS,
                   BuiltinShader::TextureResolveMS2PS, BuiltinShader::DepthSampleMS2PS};
        return true;
    case 4:
        shaders = {BuiltinShader::RenderTargetCopyMS4PS, BuiltinShader::RenderTargetCopyDepthMS4PS,
                   BuiltinShader::TextureResolveMS4PS, BuiltinShader::DepthSampleMS4PS};
        return true;
    case 8:
        shaders = {BuiltinShader::RenderTargetCopyMS8PS, BuiltinShader::RenderTargetCopyDepthMS8PS,
                   BuiltinShader::TextureResolveMS8PS, BuiltinShader::DepthSampleMS8PS};
        return true;
    default: return false;
    }
}

} // namespace

// usesHDR selects the colour buffer format in both set-up runs, so the pipelines made for colour
// targets fit only targets created with the same choice.
ShaderLibrary::ShaderLibrary(bool usesHDRIn, bool hardwareResolveIn)
    : usesHDR(usesHDRIn), hardwareResolve(hardwareResolveIn) {}

ShaderLibrary::~ShaderLibrary() = default;

// Stops at the first failure and returns false. Samplers and passes stored before that point stay
// in the library, so a false result does not mean that it is unchanged.
bool ShaderLibrary::setup(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device) {
    Builder build(renderInterface, device);
    if (build.failed() || !makeSamplers(device, nearestSamplers, vlarn::RenderFilter::NEAREST, false) ||
        !makeSamplers(device, linearSamplers, vlarn::RenderFilter::LINEAR, true)) {
        return false;
    }
    vlarn::RenderSamplerDescription point;
    point.minFilter = point.magFilter = vlarn::RenderFilter::NEAREST;
    point.mipmapMode = vlarn::RenderMipmapMode::NEAREST;
    // Reads outside the texture return the border colour instead of a repeated edge texel.
    point.addressU = point.addressV = point.addressW = vlarn::RenderTextureAddressMode::BORDER;
    point.borderColor = vlarn::RenderBorderColor::OPAQUE_BLACK;
    pointSampler = device->createSampler(point);
    if (pointSampler == nullptr || !pointSampler->isSamplerValid()) {
        fprintf(stderr, "QELD: the shader library could not make its point sampler.\n");
        return false;
    }
    vlarn::RenderSamplerDescription screen;
    screen.minFilter = screen.magFilter = vlarn::RenderFilter::LINEAR;
    screen.mipmapMode = vlarn::RenderMipmapMode::NEAREST;
    screen.addressU = screen.addressV = screen.addressW = vlarn::RenderTextureAddressMode::CLAMP;
    // Restricts sampling to the base mip level. Together with CLAMP, a read past the edge returns
    // the nearest edge texels of the full-size image.
    screen.maxLOD = 0.0f;
    screenLinearSampler = device->createSampler(screen);
    if (screenLinearSampler == nullptr || !screenLinearSampler->isSamplerValid()) {
        fprintf(stderr, "QELD: the shader library could not make its screen sampler.\n");
        return false;
    }
    using S = BuiltinShader;
    const vlarn::RenderFormat colour = RenderTargetFormats::colorBufferFormat(usesHDR);
    // The composing pass draws into a 32-bit float target whatever usesHDR says, and blends with
    // what that target holds.
    const GraphicsState composeState = {vlarn::RenderFormat::R32G32B32A32_FLOAT, true, {}};
    const GraphicsState copyState = {colour, false, {}};
    const GraphicsState copyDepthState = {colour, false, {}, true};
    // The display pipelines are made for the device's preferred swap chain format, so they have to
    // be used with a target of that format.
    const GraphicsState displayState = {build.capabilities.preferredSwapChainFormat, false, {}};
    const FbChangesDescriptorSet changes;
    const FbChangesOutputDescriptorSet changesOutput;
    // Both frame buffer change passes, compare and upload, are made from this setup, so their
    // shaders must agree on the two sets and the 36 bytes.
    auto changesSetup = layoutSetup({changes, changesOutput}, 36, COMPUTE);
    const FbWriteOutputDescriptorSet ramOutput;
    const FbWriteInputDescriptorSet ramInput;
    // The output is set 0 and the input set 1 here, the reverse of what one might expect. All
    // three passes that write to RAM rely on this order.
    auto ramSetup = layoutSetup({ramOutput, ramInput}, 36, COMPUTE);
    // The chain stops at the first group that fails. Push sizes are in bytes and have to cover
    // what each shader reads, so a change to a shader's push constants needs the matching number
    // changed here. The idle pass lists no sets and a size of 0, which gives it an empty layout.
    const bool made =
        build.makePass({BicubicDescriptorSet(*this)}, 16,
                       {S::BicubicCS, bicubicScalingPipeline, bicubicScalingLayout, "bicubicScalingPipeline"}) &&
        build.makePass({BoxFilterDescriptorSet()}, 24,
                       {S::BoxFilterCS, boxFilterPipeline, boxFilterLayout, "boxFilterPipeline"}) &&
        build.makePass({ComposeDescriptorSet(*this)}, 0,
                       {S::ComposePS, composePipeline, composeLayout, "composePipeline", &composeState}) &&
        build.makePass({}, 0, {S::EmptyCS, idlePipeline, idleLayout, "idlePipeline"}) &&
        build.makePass({OutputCountDescriptorSet()}, 0,
                       {S::OutputCountClearCS, outputCountClearPipeline, outputCountClearLayout,
                        "outputCountClearPipeline"}) &&
        build.makePasses(changesSetup, {{S::FbChangesCompareCS, fbChangesComparePipeline, fbChangesCompareLayout,
                                         "fbChangesComparePipeline"},
                                        {S::FbChangesUploadCS, fbChangesUploadPipeline, fbChangesUploadLayout,
                                         "fbChangesUploadPipeline"}}) &&
        build.makePass({FbReinterpretDescriptorSet()}, 52,
                       {S::FbReinterpretCS, fbReinterpretPipeline, fbReinterpretLayout, "fbReinterpretPipeline"}) &&
        build.makePasses(ramSetup,
                         {{S::FbWriteToRamCS, fbWriteToRamPipeline, fbWriteToRamLayout, "fbWriteToRamPipeline"},
                          {S::FbWriteToRamFormat5CS, fbWriteToRamFormat5Pipeline, fbWriteToRamFormat5Layout,
                           "fbWriteToRamFormat5Pipeline"},
                          {S::FbWriteToRamFormat5MSCS, fbWriteToRamFormat5MSPipeline, fbWriteToRamFormat5MSLayout,
                           "fbWriteToRamFormat5MSPipeline"}}) &&
        build.makePass({TextureSampleDescriptorSet(*this)}, 16,
                       {S::TextureSampleCS, textureSamplePipeline, textureSampleLayout, "textureSamplePipeline"}) &&
        build.makePass({HistogramAverageDescriptorSet()}, 20,
                       {S::HistogramAverageCS, histogramAveragePipeline, histogramAverageLayout,
                        "histogramAveragePipeline"}) &&
        build.makePass({HistogramClearDescriptorSet()}, 0,
                       {S::HistogramClearCS, histogramClearPipeline, histogramClearLayout, "histogramClearPipeline"}) &&
        build.makePass({HistogramSetDescriptorSet()}, 4,
                       {S::HistogramSetCS, histogramSetPipeline, histogramSetLayout, "histogramSetPipeline"}) &&
        build.makePass({LuminanceHistogramDescriptorSet()}, 16,
                       {S::LuminanceHistogramCS, luminanceHistogramPipeline, luminanceHistogramLayout,
                        "luminanceHistogramPipeline"}) &&
        build.makePass({RSPModifyDescriptorSet()}, 4,
                       {S::RSPModifyCS, rspModifyPipeline, rspModifyLayout, "rspModifyPipeline"}) &&
        build.makePass({RSPProcessDescriptorSet()}, 16,
                       {S::RSPProcessCS, rspProcessPipeline, rspProcessLayout, "rspProcessPipeline"}) &&
        build.makePass({RSPSmoothNormalDescriptorSet()}, 8,
                       {S::RSPSmoothNormalCS, rspSmoothNormalPipeline, rspSmoothNormalLayout,
                        "rspSmoothNormalPipeline"}) &&
        build.makePass({RSPWorldDescriptorSet()}, 16,
                       {S::RSPWorldCS, rspWorldPipeline, rspWorldLayout, "rspWorldPipeline"}) &&
        build.makePass({TextureCopyDescriptorSet()}, 16,
                       {S::TextureCopyPS, textureCopyPipeline, textureCopyLayout, "textureCopyPipeline", &copyState}) &&
        build.makePass({TextureCopyDescriptorSet()}, 16,
                       {S::DepthSamplePS, depthSamplePipeline, depthSampleLayout, "depthSamplePipeline",
                        &copyDepthState}) &&
        build.makePass({TextureDecodeDescriptorSet()}, 32,
                       {S::TextureDecodeCS, textureDecodePipeline, textureDecodeLayout, "textureDecodePipeline"});
    if (!made) {
        return false;
    }
    // The video-interface layouts differ only in their immutable sampler.
    auto nearestSetup = layoutSetup({VideoInterfaceDescriptorSet(nearestSamplers.borderBorder.get())}, 28, PIXEL);
    auto linearSetup = layoutSetup({VideoInterfaceDescriptorSet(screenLinearSampler.get())}, 28, PIXEL);
    auto depthSetup = layoutSetup({VideoInterfaceDescriptorSet(pointSampler.get())}, 28, PIXEL);
    // Three of the four pipelines run the same shader and differ in the sampler within their
    // layout. The pixel-scaling pipeline has a shader of its own but shares the linear setup.
    return build.makePasses(depthSetup, {{S::VideoInterfacePS, videoInterfaceDepthPipeline, videoInterfaceDepthLayout,
                                          "videoInterfaceDepthPipeline", &displayState}}) &&
           build.makePasses(nearestSetup, {{S::VideoInterfacePS, videoInterfaceNearestPipeline,
                                            videoInterfaceNearestLayout, "videoInterfaceNearestPipeline",
                                            &displayState}}) &&
           build.makePasses(linearSetup,
                            {{S::VideoInterfacePS, videoInterfaceLinearPipeline, videoInterfaceLinearLayout,
                              "videoInterfaceLinearPipeline", &displayState},
                             {S::VideoInterfacePixelScalingPS, videoInterfacePixelScalingPipeline,
                              videoInterfacePixelScalingLayout, "videoInterfacePixelScalingPipeline", &displayState}});
}

// Can be run again with other multisampling settings; each finished group then replaces the
// objects of the previous run. It makes no samplers and hands the library as it stands to some
// descriptor sets, so whatever those read from it must already be in place.
bool ShaderLibrary::setupCommonShaders(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device,
                                       const vlarn::RenderMultisampling& multisampling) {
    Builder build(renderInterface, device);
    if (build.failed()) {
        return false;
    }
    using S = BuiltinShader;
    MultisampledShaders ms{};
    // A sample count of 1 gives false, and `ms` then keeps its zero-initialized values, which are
    // read only where `multisampled` is true.
    const bool multisampled = multisampledShaders(multisampling.sampleCount, ms);
    const vlarn::RenderFormat colour = RenderTargetFormats::colorBufferFormat(usesHDR);
    // The states carrying `multisampling` are for passes that draw into multisampled targets. The
    // copy states leave it at the default, because their passes write to a target without
    // multisampling.
    const GraphicsState drawState = {colour, false, multisampling};
    const GraphicsState drawDepthState = {colour, false, multisampling, true};
    const GraphicsState copyState = {colour, false, {}};
    const GraphicsState copyDepthState = {colour, false, {}, true};
    const GraphicsState blendState = {colour, true, multisampling};

    auto drawSetup = layoutSetup({FbChangesDrawDescriptorSet()}, 8, PIXEL);
    // Used for up to four layouts in this run: the colour and depth copies, and the multisampled
    // version of each.
    auto copySetup = layoutSetup({RenderTargetCopyDescriptorSet()}, 4, PIXEL);
    vlarn::PipelineLayoutSetup visualizationSetup;
    // Built by hand because addRasterTextureSets appends its sets to the setup directly, which
    // layoutSetup's list cannot express. The order fixes the set indexes: the common set is 0, the
    // texture sets follow, and the framebuffer set comes after however many were added.
    visualizationSetup.begin(false, false);
    visualizationSetup.addDescriptorSet(RasterCommonDescriptorSet(*this, build.capabilities.raytracing).description);
    addRasterTextureSets(visualizationSetup, build.capabilities);
    visualizationSetup.addDescriptorSet(FramebufferDescriptorSet().description);
    // The shader variant and the texture sets above are chosen from the same capabilities. They
    // have to stay in step, since a pipeline's shader must match its layout.
    const S visualizationShader =
        build.capabilities.descriptorIndexing ? S::VisualizationDescriptorIndexingPS : S::VisualizationPS;
    const RSPVertexTestZDescriptorSet vertexTest;
    const FramebufferDescriptorSet framebuffer;
    auto vertexTestSetup = layoutSetup({vertexTest, framebuffer}, RSPVertexTestZPushBytes, COMPUTE);

    const bool made =
        build.makePasses(drawSetup, {{S::FbChangesDrawColorPS, fbChangesDrawColorPipeline, fbChangesDrawColorLayout,
                                      "fbChangesDrawColorPipeline", &drawState},
                                     {S::FbChangesDrawDepthPS, fbChangesDrawDepthPipeline, fbChangesDrawDepthLayout,
                                      "fbChangesDrawDepthPipeline", &drawDepthState}}) &&
        build.makePasses(copySetup, {{S::RenderTargetCopyPS, renderTargetCopyPipeline, renderTargetCopyLayout,
                                      "renderTargetCopyPipeline", &copyState},
                                     {S::RenderTargetCopyDepthPS, renderTargetCopyDepthPipeline,
                                      renderTargetCopyDepthLayout, "renderTargetCopyDepthPipeline", &copyDepthState}});
    if (!made) {
        return false;
    }
    // The multisampled copies' layouts are made at every sample count; a run without
    // multisampling keeps the pipelines of an earlier one.
    if (multisampled) {
        // Here the copies draw into multisampled targets, so the states carry the sample count
        // that also selected the shaders.
        const GraphicsState copyMSState = {colour, false, multisampling};
        const GraphicsState copyDepthMSState = {colour, false, multisampling, true};
        if (!build.makePasses(copySetup, {{ms.colorCopy, renderTargetCopyMSPipeline, renderTargetCopyMSLayout,
                                           "renderTargetCopyMSPipeline", &copyMSState},
                                          {ms.depthCopy, renderTargetCopyDepthMSPipeline, renderTargetCopyDepthMSLayout,
                                           "renderTargetCopyDepthMSPipeline", &copyDepthMSState}})) {
            return false;
        }
    } else {
        // Layouts alone are made here, without pipelines, so makePasses does not fit. Both are
        // held in locals and moved only when both exist, which leaves the members unchanged if
        // either fails.
        auto copyMSLayout = build.layout(copySetup, "renderTargetCopyMSPipeline");
        auto copyDepthMSLayout = build.layout(copySetup, "renderTargetCopyDepthMSPipeline");
        if (build.failed()) {
            return false;
        }
        renderTargetCopyMSLayout = std::move(copyMSLayout);
        renderTargetCopyDepthMSLayout = std::move(copyDepthMSLayout);
    }
    // `!multisampled ||` makes a term true without running it, so the resolve and the multisampled
    // depth sampling are skipped, and their layouts and pipelines left as they are, when no
    // variant was selected. Both write to a target without multisampling, hence the plain copy
    // states.
    return build.makePass({PostProcessDescriptorSet(*this)}, 0,
                          {S::PostProcessPS, postProcessPipeline, postProcessLayout, "postProcessPipeline",
                           &blendState}) &&
           build.makePasses(visualizationSetup, {{visualizationShader, visualizationPipeline, visualizationLayout,
                                                  "visualizationPipeline", &blendState}}) &&
           build.makePasses(vertexTestSetup, {{S::RSPVertexTestZCS, rspVertexTestZPipeline, rspVertexTestZLayout,
                                               "rspVertexTestZPipeline"},
                                              {S::RSPVertexTestZMSCS, rspVertexTestZMSPipeline,
                                               rspVertexTestZMSLayout, "rspVertexTestZMSPipeline"}}) &&
           (!multisampled ||
            build.makePass({TextureCopyDescriptorSet()}, 16,
                           {ms.resolve, textureResolvePipeline, textureResolveLayout, "textureResolvePipeline",
                            &copyState})) &&
           (!multisampled ||
            build.makePass({TextureCopyDescriptorSet()}, 16,
                           {ms.depthSample, depthSampleMSPipeline, depthSampleMSLayout, "depthSampleMSPipeline",
                            &copyDepthState}));
}

} // namespace QELD
