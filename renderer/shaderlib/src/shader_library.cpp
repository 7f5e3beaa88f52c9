#include "qeld/shaderlib/shader_library.h"

#include <cfloat>
#include <cstdio>
#include <initializer_list>

#include "qeld/shaderlib/builtin_shaders.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/render_target_formats.h"

namespace QELD {

namespace {

using vlarn::RenderShaderStageFlag::COMPUTE;
using vlarn::RenderShaderStageFlag::PIXEL;

/// A descriptor set of a layout; temporaries live until the end of the call that lists them.
struct SetRef {
    SetRef(const DescriptorSetObject& setIn) : set(&setIn) {}
    const DescriptorSetObject* set;
};

/// Makes the shaders, layouts and pipelines of one set-up run; reports the first failure.
class Builder {
public:
    Builder(vlarn::RenderDevice* device, vlarn::RenderShaderFormat format) : device_(device), format_(format) {}

    /// The shader, or null (with the reason, for `pipeline`) when its blob is missing or malformed
    /// or the device cannot make it.
    std::unique_ptr<vlarn::RenderShader> shader(BuiltinShader id, const char* pipeline) {
        const ShaderBlob blob = builtinShaderBlob(id, format_);
        const BuiltinShaderInfo info = builtinShader(id);
        if (blob.data == nullptr || blob.size == 0) {
            report(pipeline, "its shader has no module for this shader format");
            return nullptr;
        }
        if (format_ == vlarn::RenderShaderFormat::SPIRV && !isWellFormedSPIRV(blob)) {
            report(pipeline, "its shader module is malformed");
            return nullptr;
        }
        auto made = device_->createShader(blob.data, blob.size, info.entryPoint, format_);
        if (made == nullptr || !made->isShaderValid()) {
            report(pipeline, "the device could not make its shader");
            return nullptr;
        }
        return made;
    }

    /// A layout of the given sets (set 0 first) and a push-constant range of `pushSize` bytes (none
    /// when 0) visible to `stages`.
    static vlarn::PipelineLayoutSetup layoutSetup(std::initializer_list<SetRef> sets,
                                                  uint32_t pushSize, uint32_t stages) {
        vlarn::PipelineLayoutSetup setup;
        setup.begin(false, false);
        if (pushSize > 0) {
            setup.pushConstantRanges.push_back({0, 0, 0, pushSize, stages});
        }
        for (const SetRef& set : sets) {
            setup.addDescriptorSet(set.set->description);
        }
        return setup;
    }

    std::unique_ptr<vlarn::RenderPipelineLayout> layout(vlarn::PipelineLayoutSetup& setup, const char* pipeline) {
        auto made = device_->createPipelineLayout(setup.getDescription());
        if (made == nullptr || !made->isLayoutValid()) {
            report(pipeline, "the device could not make its pipeline layout");
            return nullptr;
        }
        return made;
    }

    std::unique_ptr<vlarn::RenderPipeline> compute(BuiltinShader id, const vlarn::RenderPipelineLayout* layout,
                                                   const char* pipeline) {
        if (layout == nullptr) return nullptr;
        const auto computeShader = shader(id, pipeline);
        if (computeShader == nullptr) return nullptr;
        vlarn::RenderComputePipelineDescription description;
        description.pipelineLayout = layout;
        description.computeShader = computeShader.get();
        return checked(device_->createComputePipeline(description), pipeline);
    }

    std::unique_ptr<vlarn::RenderPipeline> graphics(const vlarn::RenderGraphicsPipelineDescription& description,
                                                    const char* pipeline) {
        if (description.pipelineLayout == nullptr || description.vertexShader == nullptr ||
            description.pixelShader == nullptr) {
            return nullptr;
        }
        return checked(device_->createGraphicsPipeline(description), pipeline);
    }

    bool failed() const { return failed_; }

    void report(const char* pipeline, const char* reason) {
        if (!failed_) {
            fprintf(stderr, "QELD: the shader library could not make %s: %s.\n", pipeline, reason);
        }
        failed_ = true;
    }

private:
    std::unique_ptr<vlarn::RenderPipeline> checked(std::unique_ptr<vlarn::RenderPipeline> made, const char* pipeline) {
        if (made == nullptr || !made->isPipelineValid()) {
            report(pipeline, "the device could not make the pipeline");
            return nullptr;
        }
        return made;
    }

    vlarn::RenderDevice* device_;
    vlarn::RenderShaderFormat format_;
    bool failed_ = false;
};

/// A full-screen-triangle pass into one target: no culling, no vertex input, no depth clipping.
vlarn::RenderGraphicsPipelineDescription fullScreenPass(const vlarn::RenderPipelineLayout* layout,
                                                        const vlarn::RenderShader* vertexShader,
                                                        const vlarn::RenderShader* pixelShader,
                                                        vlarn::RenderFormat target, bool alphaBlend,
                                                        const vlarn::RenderMultisampling& multisampling) {
    vlarn::RenderGraphicsPipelineDescription description;
    description.pipelineLayout = layout;
    description.vertexShader = vertexShader;
    description.pixelShader = pixelShader;
    description.primitiveTopology = vlarn::RenderPrimitiveTopology::TRIANGLE_LIST;
    description.cullMode = vlarn::RenderCullMode::NONE;
    description.depthClipEnabled = false;
    description.renderTargetFormat[0] = target;
    description.renderTargetBlend[0] =
        alphaBlend ? vlarn::RenderBlendDescription::AlphaBlend() : vlarn::RenderBlendDescription::Copy();
    description.renderTargetCount = 1;
    description.multisampling = multisampling;
    return description;
}

/// Depth test and write on, function always, into the renderer's depth format.
void writeDepth(vlarn::RenderGraphicsPipelineDescription& description) {
    description.depthEnabled = true;
    description.depthWriteEnabled = true;
    description.depthFunction = vlarn::RenderComparisonFunction::ALWAYS;
    description.depthTargetFormat = RenderTargetFormats::depthBufferFormat();
}

/// True when the interface's shader format has embedded modules; prints why not otherwise.
bool shaderFormatSupported(vlarn::RenderShaderFormat format) {
    if (builtinShaderBlob(BuiltinShader::FullScreenVS, format).size > 0) {
        return true;
    }
    fprintf(stderr, "QELD: the shader library has no shaders in the shader format %u; set-up fails.\n",
            uint32_t(format));
    return false;
}

bool makeSamplers(vlarn::RenderDevice* device, SamplerSet& set, vlarn::RenderFilter filter, bool anisotropy) {
    using Mode = vlarn::RenderTextureAddressMode;
    struct Entry {
        std::unique_ptr<vlarn::RenderSampler>& sampler;
        Mode u, v;
    };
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
        description.mipLODBias = -0.25f;
        description.maxAnisotropy = 16;
        description.anisotropyEnabled = anisotropy;
        description.comparisonEnabled = false;
        description.comparisonFunc = vlarn::RenderComparisonFunction::NEVER;
        description.borderColor = vlarn::RenderBorderColor::OPAQUE_BLACK;
        description.minLOD = 0.0f;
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

/// Stores a made pipeline and its layout (releasing what the members held); false when either
/// is missing.
bool store(std::unique_ptr<vlarn::RenderPipeline>&& pipeline, std::unique_ptr<vlarn::RenderPipeline>& pipelineMember,
           std::unique_ptr<vlarn::RenderPipelineLayout>&& layout,
           std::unique_ptr<vlarn::RenderPipelineLayout>& layoutMember) {
    if (pipeline == nullptr || layout == nullptr) {
        return false;
    }
    layoutMember = std::move(layout);
    pipelineMember = std::move(pipeline);
    return true;
}

} // namespace

ShaderLibrary::ShaderLibrary(bool usesHDRIn, bool hardwareResolveIn)
    : usesHDR(usesHDRIn), hardwareResolve(hardwareResolveIn) {}

ShaderLibrary::~ShaderLibrary() = default;

bool ShaderLibrary::setup(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device) {
    const vlarn::RenderShaderFormat format = renderInterface->getCapabilities().shaderFormat;
    if (!shaderFormatSupported(format)) {
        return false;
    }
    const vlarn::RenderDeviceCapabilities capabilities = device->getCapabilities();
    Builder build(device, format);
    const auto vertexShader = build.shader(BuiltinShader::FullScreenVS, "the full-screen vertex shader");
    if (vertexShader == nullptr) {
        return false;
    }
    if (!makeSamplers(device, nearestSamplers, vlarn::RenderFilter::NEAREST, false) ||
        !makeSamplers(device, linearSamplers, vlarn::RenderFilter::LINEAR, true)) {
        return false;
    }
    const vlarn::RenderFormat colour = RenderTargetFormats::colorBufferFormat(usesHDR);
    const vlarn::RenderMultisampling singleSampled;

    // A compute pipeline with its layout of `sets` and `pushSize` bytes of push constants.
    const auto computePass = [&](BuiltinShader shader, std::initializer_list<SetRef> sets,
                                 uint32_t pushSize, std::unique_ptr<vlarn::RenderPipeline>& pipeline,
                                 std::unique_ptr<vlarn::RenderPipelineLayout>& layout, const char* name) {
        auto setup = Builder::layoutSetup(sets, pushSize, COMPUTE);
        auto madeLayout = build.layout(setup, name);
        auto madePipeline = build.compute(shader, madeLayout.get(), name);
        return store(std::move(madePipeline), pipeline, std::move(madeLayout), layout);
    };

    if (!computePass(BuiltinShader::BicubicCS, {BicubicDescriptorSet(*this)}, 16, bicubicScalingPipeline,
                     bicubicScalingLayout, "bicubicScalingPipeline") ||
        !computePass(BuiltinShader::BoxFilterCS, {BoxFilterDescriptorSet()}, 24, boxFilterPipeline, boxFilterLayout,
                     "boxFilterPipeline")) {
        return false;
    }
    {
        const char* name = "composePipeline";
        auto setup = Builder::layoutSetup({ComposeDescriptorSet(*this)}, 0, PIXEL);
        auto layout = build.layout(setup, name);
        const auto pixelShader = build.shader(BuiltinShader::ComposePS, name);
        auto pipeline = build.graphics(fullScreenPass(layout.get(), vertexShader.get(), pixelShader.get(),
                                                      vlarn::RenderFormat::R32G32B32A32_FLOAT, true, singleSampled),
                                       name);
        if (!store(std::move(pipeline), composePipeline, std::move(layout), composeLayout)) return false;
    }
    if (!computePass(BuiltinShader::EmptyCS, {}, 0, idlePipeline, idleLayout, "idlePipeline") ||
        !computePass(BuiltinShader::OutputCountClearCS, {OutputCountDescriptorSet()}, 0, outputCountClearPipeline,
                     outputCountClearLayout, "outputCountClearPipeline")) {
        return false;
    }
    {
        const FbChangesDescriptorSet changes;
        const FbChangesOutputDescriptorSet output;
        auto setup = Builder::layoutSetup({changes, output}, 36, COMPUTE);
        auto compareLayout = build.layout(setup, "fbChangesComparePipeline");
        auto uploadLayout = build.layout(setup, "fbChangesUploadPipeline");
        auto compare = build.compute(BuiltinShader::FbChangesCompareCS, compareLayout.get(), "fbChangesComparePipeline");
        auto upload = build.compute(BuiltinShader::FbChangesUploadCS, uploadLayout.get(), "fbChangesUploadPipeline");
        if (!store(std::move(compare), fbChangesComparePipeline, std::move(compareLayout), fbChangesCompareLayout) ||
            !store(std::move(upload), fbChangesUploadPipeline, std::move(uploadLayout), fbChangesUploadLayout)) {
            return false;
        }
    }
    if (!computePass(BuiltinShader::FbReinterpretCS, {FbReinterpretDescriptorSet()}, 52, fbReinterpretPipeline,
                     fbReinterpretLayout, "fbReinterpretPipeline")) {
        return false;
    }
    {
        const FbWriteOutputDescriptorSet output;
        const FbWriteInputDescriptorSet input;
        auto setup = Builder::layoutSetup({output, input}, 36, COMPUTE);
        auto layout = build.layout(setup, "fbWriteToRamPipeline");
        auto format5Layout = build.layout(setup, "fbWriteToRamFormat5Pipeline");
        auto format5MSLayout = build.layout(setup, "fbWriteToRamFormat5MSPipeline");
        auto pipeline = build.compute(BuiltinShader::FbWriteToRamCS, layout.get(), "fbWriteToRamPipeline");
        auto format5 = build.compute(BuiltinShader::FbWriteToRamFormat5CS, format5Layout.get(),
                                     "fbWriteToRamFormat5Pipeline");
        auto format5MS = build.compute(BuiltinShader::FbWriteToRamFormat5MSCS, format5MSLayout.get(),
                                       "fbWriteToRamFormat5MSPipeline");
        if (!store(std::move(pipeline), fbWriteToRamPipeline, std::move(layout), fbWriteToRamLayout) ||
            !store(std::move(format5), fbWriteToRamFormat5Pipeline, std::move(format5Layout),
                   fbWriteToRamFormat5Layout) ||
            !store(std::move(format5MS), fbWriteToRamFormat5MSPipeline, std::move(format5MSLayout),
                   fbWriteToRamFormat5MSLayout)) {
            return false;
        }
    }
    if (!computePass(BuiltinShader::TextureSampleCS, {TextureSampleDescriptorSet(*this)}, 16, textureSamplePipeline,
                     textureSampleLayout, "textureSamplePipeline") ||
        !computePass(BuiltinShader::HistogramAverageCS, {HistogramAverageDescriptorSet()}, 20,
                     histogramAveragePipeline, histogramAverageLayout, "histogramAveragePipeline") ||
        !computePass(BuiltinShader::HistogramClearCS, {HistogramClearDescriptorSet()}, 0, histogramClearPipeline,
                     histogramClearLayout, "histogramClearPipeline") ||
        !computePass(BuiltinShader::HistogramSetCS, {HistogramSetDescriptorSet()}, 4, histogramSetPipeline,
                     histogramSetLayout, "histogramSetPipeline") ||
        !computePass(BuiltinShader::LuminanceHistogramCS, {LuminanceHistogramDescriptorSet()}, 16,
                     luminanceHistogramPipeline, luminanceHistogramLayout, "luminanceHistogramPipeline") ||
        !computePass(BuiltinShader::RSPModifyCS, {RSPModifyDescriptorSet()}, 4, rspModifyPipeline, rspModifyLayout,
                     "rspModifyPipeline") ||
        !computePass(BuiltinShader::RSPProcessCS, {RSPProcessDescriptorSet()}, 16, rspProcessPipeline,
                     rspProcessLayout, "rspProcessPipeline") ||
        !computePass(BuiltinShader::RSPSmoothNormalCS, {RSPSmoothNormalDescriptorSet()}, 8, rspSmoothNormalPipeline,
                     rspSmoothNormalLayout, "rspSmoothNormalPipeline") ||
        !computePass(BuiltinShader::RSPWorldCS, {RSPWorldDescriptorSet()}, 16, rspWorldPipeline, rspWorldLayout,
                     "rspWorldPipeline")) {
        return false;
    }
    {
        const char* name = "textureCopyPipeline";
        auto setup = Builder::layoutSetup({TextureCopyDescriptorSet()}, 16, PIXEL);
        auto layout = build.layout(setup, name);
        const auto pixelShader = build.shader(BuiltinShader::TextureCopyPS, name);
        auto pipeline = build.graphics(
            fullScreenPass(layout.get(), vertexShader.get(), pixelShader.get(), colour, false, singleSampled), name);
        if (!store(std::move(pipeline), textureCopyPipeline, std::move(layout), textureCopyLayout)) return false;
    }
    if (!computePass(BuiltinShader::TextureDecodeCS, {TextureDecodeDescriptorSet()}, 32, textureDecodePipeline,
                     textureDecodeLayout, "textureDecodePipeline")) {
        return false;
    }
    {
        const auto viShader = build.shader(BuiltinShader::VideoInterfacePS, "videoInterfaceNearestPipeline");
        const auto scalingShader =
            build.shader(BuiltinShader::VideoInterfacePixelScalingPS, "videoInterfacePixelScalingPipeline");
        const vlarn::RenderFormat display = capabilities.preferredSwapChainFormat;
        auto nearestSetup =
            Builder::layoutSetup({VideoInterfaceDescriptorSet(nearestSamplers.borderBorder.get())}, 28, PIXEL);
        auto nearestLayout = build.layout(nearestSetup, "videoInterfaceNearestPipeline");
        auto nearest = build.graphics(
            fullScreenPass(nearestLayout.get(), vertexShader.get(), viShader.get(), display, false, singleSampled),
            "videoInterfaceNearestPipeline");
        auto linearSetup =
            Builder::layoutSetup({VideoInterfaceDescriptorSet(linearSamplers.borderBorder.get())}, 28, PIXEL);
        auto linearLayout = build.layout(linearSetup, "videoInterfaceLinearPipeline");
        auto scalingLayout = build.layout(linearSetup, "videoInterfacePixelScalingPipeline");
        auto linear = build.graphics(
            fullScreenPass(linearLayout.get(), vertexShader.get(), viShader.get(), display, false, singleSampled),
            "videoInterfaceLinearPipeline");
        auto scaling = build.graphics(fullScreenPass(scalingLayout.get(), vertexShader.get(), scalingShader.get(),
                                                     display, false, singleSampled),
                                      "videoInterfacePixelScalingPipeline");
        if (!store(std::move(nearest), videoInterfaceNearestPipeline, std::move(nearestLayout),
                   videoInterfaceNearestLayout) ||
            !store(std::move(linear), videoInterfaceLinearPipeline, std::move(linearLayout),
                   videoInterfaceLinearLayout) ||
            !store(std::move(scaling), videoInterfacePixelScalingPipeline, std::move(scalingLayout),
                   videoInterfacePixelScalingLayout)) {
            return false;
        }
    }
    return !build.failed();
}

namespace {

struct MultisampledShaders {
    BuiltinShader colorCopy, depthCopy, resolve;
};

/// The multisampled variants for a sample count; false for counts other than 2, 4 and 8.
bool multisampledShaders(uint32_t sampleCount, MultisampledShaders& shaders) {
    switch (sampleCount) {
    case 2:
        shaders = {BuiltinShader::RenderTargetCopyMS2PS, BuiltinShader::RenderTargetCopyDepthMS2PS,
                   BuiltinShader::TextureResolveMS2PS};
        return true;
    case 4:
        shaders = {BuiltinShader::RenderTargetCopyMS4PS, BuiltinShader::RenderTargetCopyDepthMS4PS,
                   BuiltinShader::TextureResolveMS4PS};
        return true;
    case 8:
        shaders = {BuiltinShader::RenderTargetCopyMS8PS, BuiltinShader::RenderTargetCopyDepthMS8PS,
                   BuiltinShader::TextureResolveMS8PS};
        return true;
    default: return false;
    }
}

} // namespace

bool ShaderLibrary::setupCommonShaders(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device,
                                       const vlarn::RenderMultisampling& multisampling) {
    const vlarn::RenderShaderFormat format = renderInterface->getCapabilities().shaderFormat;
    if (!shaderFormatSupported(format)) {
        return false;
    }
    const vlarn::RenderDeviceCapabilities capabilities = device->getCapabilities();
    Builder build(device, format);
    const auto vertexShader = build.shader(BuiltinShader::FullScreenVS, "the full-screen vertex shader");
    if (vertexShader == nullptr) {
        return false;
    }
    MultisampledShaders msShaders{};
    const bool multisampled = multisampledShaders(multisampling.sampleCount, msShaders);
    const vlarn::RenderFormat colour = RenderTargetFormats::colorBufferFormat(usesHDR);
    const vlarn::RenderMultisampling singleSampled;

    // Change drawing.
    {
        auto setup = Builder::layoutSetup({FbChangesDrawDescriptorSet()}, 8, PIXEL);
        auto colorLayout = build.layout(setup, "fbChangesDrawColorPipeline");
        auto depthLayout = build.layout(setup, "fbChangesDrawDepthPipeline");
        const auto colorShader = build.shader(BuiltinShader::FbChangesDrawColorPS, "fbChangesDrawColorPipeline");
        auto color = build.graphics(
            fullScreenPass(colorLayout.get(), vertexShader.get(), colorShader.get(), colour, false, multisampling),
            "fbChangesDrawColorPipeline");
        const auto depthShader = build.shader(BuiltinShader::FbChangesDrawDepthPS, "fbChangesDrawDepthPipeline");
        auto depthDescription =
            fullScreenPass(depthLayout.get(), vertexShader.get(), depthShader.get(), colour, false, multisampling);
        writeDepth(depthDescription);
        auto depth = build.graphics(depthDescription, "fbChangesDrawDepthPipeline");
        if (!store(std::move(color), fbChangesDrawColorPipeline, std::move(colorLayout), fbChangesDrawColorLayout) ||
            !store(std::move(depth), fbChangesDrawDepthPipeline, std::move(depthLayout), fbChangesDrawDepthLayout)) {
            return false;
        }
    }

    // Render-target copies: the multisampled ones use their single-sampled twin's layout.
    {
        auto setup = Builder::layoutSetup({RenderTargetCopyDescriptorSet()}, 4, PIXEL);
        auto copyLayout = build.layout(setup, "renderTargetCopyPipeline");
        auto copyMSLayout = build.layout(setup, "renderTargetCopyMSPipeline");
        auto depthLayout = build.layout(setup, "renderTargetCopyDepthPipeline");
        auto depthMSLayout = build.layout(setup, "renderTargetCopyDepthMSPipeline");
        if (copyMSLayout == nullptr || depthMSLayout == nullptr) return false;

        const auto copyShader = build.shader(BuiltinShader::RenderTargetCopyPS, "renderTargetCopyPipeline");
        auto copy = build.graphics(
            fullScreenPass(copyLayout.get(), vertexShader.get(), copyShader.get(), colour, false, singleSampled),
            "renderTargetCopyPipeline");
        std::unique_ptr<vlarn::RenderPipeline> copyMS;
        if (multisampled) {
            const auto shader = build.shader(msShaders.colorCopy, "renderTargetCopyMSPipeline");
            copyMS = build.graphics(
                fullScreenPass(copyLayout.get(), vertexShader.get(), shader.get(), colour, false, multisampling),
                "renderTargetCopyMSPipeline");
        }
        const auto depthShader = build.shader(BuiltinShader::RenderTargetCopyDepthPS, "renderTargetCopyDepthPipeline");
        auto depthDescription =
            fullScreenPass(depthLayout.get(), vertexShader.get(), depthShader.get(), colour, false, singleSampled);
        writeDepth(depthDescription);
        auto depth = build.graphics(depthDescription, "renderTargetCopyDepthPipeline");
        std::unique_ptr<vlarn::RenderPipeline> depthMS;
        if (multisampled) {
            const auto shader = build.shader(msShaders.depthCopy, "renderTargetCopyDepthMSPipeline");
            auto description =
                fullScreenPass(depthLayout.get(), vertexShader.get(), shader.get(), colour, false, multisampling);
            writeDepth(description);
            depthMS = build.graphics(description, "renderTargetCopyDepthMSPipeline");
        }
        if (build.failed() ||
            !store(std::move(copy), renderTargetCopyPipeline, std::move(copyLayout), renderTargetCopyLayout) ||
            !store(std::move(depth), renderTargetCopyDepthPipeline, std::move(depthLayout),
                   renderTargetCopyDepthLayout)) {
            return false;
        }
        renderTargetCopyMSLayout = std::move(copyMSLayout);
        renderTargetCopyDepthMSLayout = std::move(depthMSLayout);
        if (multisampled) {
            renderTargetCopyMSPipeline = std::move(copyMS);
            renderTargetCopyDepthMSPipeline = std::move(depthMS);
        }
    }

    // Post-process.
    {
        const char* name = "postProcessPipeline";
        auto setup = Builder::layoutSetup({PostProcessDescriptorSet(*this)}, 0, PIXEL);
        auto layout = build.layout(setup, name);
        const auto pixelShader = build.shader(BuiltinShader::PostProcessPS, name);
        auto pipeline = build.graphics(
            fullScreenPass(layout.get(), vertexShader.get(), pixelShader.get(), colour, true, multisampling), name);
        if (!store(std::move(pipeline), postProcessPipeline, std::move(layout), postProcessLayout)) return false;
    }

    // Visualisation: raster set 0, the texture sets 1 and 2, the framebuffer set 3.
    {
        const char* name = "visualizationPipeline";
        vlarn::PipelineLayoutSetup setup;
        setup.begin(false, false);
        setup.addDescriptorSet(RasterCommonDescriptorSet(*this, capabilities.raytracing).description);
        addRasterTextureSets(setup, capabilities);
        setup.addDescriptorSet(FramebufferDescriptorSet().description);
        auto layout = build.layout(setup, name);
        const BuiltinShader shader = capabilities.descriptorIndexing ? BuiltinShader::VisualizationDescriptorIndexingPS
                                                                     : BuiltinShader::VisualizationPS;
        const auto pixelShader = build.shader(shader, name);
        auto pipeline = build.graphics(
            fullScreenPass(layout.get(), vertexShader.get(), pixelShader.get(), colour, true, multisampling), name);
        if (!store(std::move(pipeline), visualizationPipeline, std::move(layout), visualizationLayout)) return false;
    }

    // Vertex test, at every sample count.
    {
        const RSPVertexTestZDescriptorSet vertices;
        const FramebufferDescriptorSet framebuffer;
        auto setup = Builder::layoutSetup({vertices, framebuffer}, 24, COMPUTE);
        auto layout = build.layout(setup, "rspVertexTestZPipeline");
        auto msLayout = build.layout(setup, "rspVertexTestZMSPipeline");
        auto pipeline = build.compute(BuiltinShader::RSPVertexTestZCS, layout.get(), "rspVertexTestZPipeline");
        auto msPipeline = build.compute(BuiltinShader::RSPVertexTestZMSCS, msLayout.get(), "rspVertexTestZMSPipeline");
        if (!store(std::move(pipeline), rspVertexTestZPipeline, std::move(layout), rspVertexTestZLayout) ||
            !store(std::move(msPipeline), rspVertexTestZMSPipeline, std::move(msLayout), rspVertexTestZMSLayout)) {
            return false;
        }
    }

    // Texture resolve.
    if (multisampled) {
        const char* name = "textureResolvePipeline";
        auto setup = Builder::layoutSetup({TextureCopyDescriptorSet()}, 16, PIXEL);
        auto layout = build.layout(setup, name);
        const auto pixelShader = build.shader(msShaders.resolve, name);
        auto pipeline = build.graphics(
            fullScreenPass(layout.get(), vertexShader.get(), pixelShader.get(), colour, false, singleSampled), name);
        if (!store(std::move(pipeline), textureResolvePipeline, std::move(layout), textureResolveLayout)) return false;
    }
    return !build.failed();
}

} // namespace QELD
