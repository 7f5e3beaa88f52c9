/*
 * Creates a fixed set of general raster pipelines on several threads, covering the combinations of
 * depth test, depth write and coverage wrap, plus three noise pipelines. The constructor makes the
 * shaders and the layout, starts the threads that fill `pipelines`, and creates the noise
 * pipelines itself in the meantime. waitForPipelines() joins the threads and drops the shaders;
 * getPipeline() takes no lock and is meant for use after that. cancelCreation() cuts the remaining
 * work short but joins nothing. A pipeline that could not be made stays null.
 */
#include "qeld/fb/raster_shader_uber.h"

#include <algorithm>
#include <cstdio>

#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/raster_input_layout.h"
#include "qeld/shaderlib/render_target_formats.h"
#include "qeld/shaderlib/shader_library.h"
#include "shaders/raster_modules.h"

namespace QELD {

namespace {

// An invalid shader is turned into null, so the code that uses it has only null to check for.
std::unique_ptr<vlarn::RenderShader> createModule(vlarn::RenderDevice* device, RasterModule module,
                                                  bool descriptorIndexing, const char* entry) {
    const RasterModuleBlob blob = rasterModule(module, descriptorIndexing);
    std::unique_ptr<vlarn::RenderShader> shader =
        device->createShader(blob.words, blob.byteSize, entry, vlarn::RenderShaderFormat::SPIRV);
    if (shader != nullptr && !shader->isShaderValid()) shader.reset();
    return shader;
}

} // namespace

// Decodes a pipeline index: bit 0 is the depth test, bit 1 the depth write, bit 2 coverage wrap.
// Index 5 is binary 101, so it tests and wraps but does not write depth. getPipeline() goes the
// other way through uberPipelineIndex(), and both must agree on the bits.
RasterPipelineInput uberPipelineInput(uint32_t index, bool highPrecisionColor) {
    RasterPipelineInput input;
    input.depthTest = (index & 1) != 0;
    input.depthWrite = (index & 2) != 0;
    input.coverageWrap = (index & 4) != 0;
    // The settings from here on do not depend on the index, because one pipeline serves many keys:
    // blending is on, nothing is culled and depth is not clipped, whatever a key's own flags ask
    // for.
    input.blendWithMemory = true;
    input.cullFront = false;
    input.noDepthClip = true;
    input.highPrecisionColor = highPrecisionColor;
    return input;
}

// Deals the indices out in turn: with 3 lists, 0 and 3 go to list 0, and 1 and 4 to list 1. Index
// 0 is therefore the first entry of list 0, on which createPipelines() relies. The clamp prevents
// empty lists and a remainder by zero.
std::vector<std::vector<uint32_t>> uberPipelineWorkLists(uint32_t threadCount) {
    const uint32_t lists = std::clamp<uint32_t>(threadCount, 1, RasterShaderUber::PipelineCount);
    std::vector<std::vector<uint32_t>> result(lists);
    for (uint32_t i = 0; i < RasterShaderUber::PipelineCount; i++) result[i % lists].push_back(i);
    return result;
}

RasterShaderUber::RasterShaderUber(vlarn::RenderDevice* device, vlarn::RenderShaderFormat shaderFormat,
                                   const vlarn::RenderMultisampling& multisampling, const ShaderLibrary& library,
                                   uint32_t threadCount)
    : device_(device), multisampling_(multisampling), highPrecisionColor_(library.usesHDR) {
    // Without a device no thread starts, and ready_ makes waitForPipelines() return at once.
    if (device_ == nullptr) {
        ready_ = true;
        return;
    }
    const vlarn::RenderDeviceCapabilities& capabilities = device_->getCapabilities();
    dualSourceBlending_ = capabilities.dualSourceBlending;
    // Local, because only this constructor uses them, whereas the threads may read vertexShader_
    // and pixelShader_ after it has returned. For a format other than SPIR-V all of them stay
    // null, and so do the pipelines.
    std::unique_ptr<vlarn::RenderShader> noiseShaders[3];
    if (shaderFormat == vlarn::RenderShaderFormat::SPIRV) {
        const bool indexing = capabilities.descriptorIndexing;
        vertexShader_ = createModule(device_, RasterModule::UberVertex, indexing, "VSMain");
        pixelShader_ = createModule(device_, multisampling.sampleCount < 2 ? RasterModule::UberPixel
                                                                           : RasterModule::UberPixelMS,
                                    indexing, "PSMain");
        const RasterModule noise[3] = {RasterModule::NoiseFirst, RasterModule::NoiseSecond, RasterModule::NoiseThird};
        for (uint32_t i = 0; i < 3; i++) noiseShaders[i] = createModule(device_, noise[i], indexing, "PSMain");
    }

    vlarn::PipelineLayoutSetup setup;
    setup.begin(false, false);
    setup.pushConstantRanges.push_back(
        {0, 0, 0, RasterPushConstantSize, vlarn::RenderShaderStageFlag::VERTEX | vlarn::RenderShaderStageFlag::PIXEL});
    setup.addDescriptorSet(RasterCommonDescriptorSet(library, capabilities.raytracing).description);
    addRasterTextureSets(setup, capabilities);
    setup.addDescriptorSet(FramebufferDescriptorSet().description);
    // The cache passes this layout to the specialised pipelines as well, so a change to the sets
    // or push constants above reaches both kinds.
    layout = device_->createPipelineLayout(setup.getDescription());
    if (layout != nullptr && !layout->isLayoutValid()) layout.reset();

    // The shaders, the layout and the work lists are complete before the first thread starts and
    // stay unchanged until the threads are joined. That is why createPipelines() reads them
    // without a lock.
    workLists_ = uberPipelineWorkLists(threadCount);
    // Stored separately because waitForPipelines() empties workLists_.
    creationThreadCount_ = uint32_t(workLists_.size());
    for (uint32_t k = 0; k < workLists_.size(); k++) threads_.emplace_back([this, k] { createPipelines(k); });

    std::unique_ptr<vlarn::RenderPipeline>* noisePipelines[3] = {
        &postBlendNoisePipelineFirst, &postBlendNoisePipelineSecond, &postBlendNoisePipelineThird};
    // Runs while the threads above are creating theirs, so the device gets
    // createGraphicsPipeline() calls from several threads at once.
    for (uint32_t i = 0; i < 3; i++) {
        vlarn::RenderGraphicsPipelineDescription description;
        description.pipelineLayout = layout.get();
        description.vertexShader = vertexShader_.get();
        description.pixelShader = noiseShaders[i].get();
        description.inputSlots = RasterInputSlots;
        description.inputSlotsCount = 3;
        description.inputElements = RasterInputElements;
        description.inputElementsCount = 3;
        description.primitiveTopology = vlarn::RenderPrimitiveTopology::TRIANGLE_LIST;
        description.cullMode = vlarn::RenderCullMode::NONE;
        description.depthEnabled = false;
        description.depthWriteEnabled = false;
        description.depthClipEnabled = false;
        description.renderTargetCount = 1;
        description.renderTargetFormat[0] = RenderTargetFormats::colorBufferFormat(library.usesHDR);
        description.depthTargetFormat = RenderTargetFormats::depthBufferFormat();
        description.multisampling = multisampling_;
        vlarn::RenderBlendDescription& blend = description.renderTargetBlend[0];
        blend.blendEnabled = true;
        // Both colours count in full. The first pipeline adds, the other two subtract the source
        // from the target: a target of 0.5 and a source of 0.1 give 0.6 and 0.4.
        blend.srcBlend = vlarn::RenderBlend::ONE;
        blend.dstBlend = vlarn::RenderBlend::ONE;
        blend.blendOp = i == 0 ? vlarn::RenderBlendOperation::ADD : vlarn::RenderBlendOperation::REV_SUBTRACT;
        // Factors of zero and one keep the stored alpha as it was.
        blend.srcBlendAlpha = vlarn::RenderBlend::ZERO;
        blend.dstBlendAlpha = vlarn::RenderBlend::ONE;
        blend.blendOpAlpha = vlarn::RenderBlendOperation::ADD;
        if (description.vertexShader != nullptr && description.pixelShader != nullptr && layout != nullptr) {
            *noisePipelines[i] = device_->createGraphicsPipeline(description);
            if (*noisePipelines[i] != nullptr && !(*noisePipelines[i])->isPipelineValid()) noisePipelines[i]->reset();
        }
    }
}

// Thread body for one work list. No index is in two lists, so entries other than 0 are written
// without the mutex.
void RasterShaderUber::createPipelines(uint32_t list) {
    if (list > 0) {
        // The first pipeline is made alone; the others follow once it has been tried.
        std::unique_lock lock(mutex_);
        firstMade_.wait(lock, [&] { return firstAttempted_ || cancelled_.load(); });
    }
    for (uint32_t index : workLists_[list]) {
        std::unique_ptr<vlarn::RenderPipeline> made;
        // Cancellation is checked before each pipeline; one already being created is still
        // finished and stored.
        if (vertexShader_ != nullptr && pixelShader_ != nullptr && layout != nullptr && !cancelled_.load()) {
            vlarn::RenderGraphicsPipelineDescription description = rasterPipelineDescription(
                uberPipelineInput(index, highPrecisionColor_), multisampling_, dualSourceBlending_);
            description.pipelineLayout = layout.get();
            description.vertexShader = vertexShader_.get();
            description.pixelShader = pixelShader_.get();
            made = device_->createGraphicsPipeline(description);
            if (made != nullptr && !made->isPipelineValid()) made.reset();
        }
        // firstAttempted_ is set even when nothing was made. Otherwise a failure of the first
        // pipeline would leave the other threads waiting for ever.
        if (index == 0) {
            {
                std::lock_guard lock(mutex_);
                pipelines[0] = std::move(made);
                firstAttempted_ = true;
            }
            firstMade_.notify_all();
        } else {
            pipelines[index] = std::move(made);
        }
    }
}

void RasterShaderUber::cancelCreation() {
    {
        // The flag is atomic, yet it is set under the mutex: a thread that has just found its
        // condition false but is not asleep yet would otherwise miss the notification.
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    firstMade_.notify_all();
}

// May be called from several threads: the first one joins, the others block on waitMutex_ and then
// find ready_ set.
void RasterShaderUber::waitForPipelines() {
    std::lock_guard lock(waitMutex_);
    if (ready_) return;
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    workLists_.clear();
    // Both shaders can go now, since the threads have ended and the constructor finished the noise
    // pipelines before it returned. The layout stays for the specialised pipelines.
    vertexShader_.reset();
    pixelShader_.reset();
    uint32_t missing = 0;
    for (const auto& pipeline : pipelines) missing += pipeline == nullptr ? 1 : 0;
    // Gaps are expected after a cancellation and are not reported.
    if (missing > 0 && !cancelled_.load()) {
        fprintf(stderr, "QELD: %u of the %u uber raster pipelines could not be made; their draws are not drawn.\n",
                missing, PipelineCount);
    }
    ready_ = true;
}

// With a device, this turns true through waitForPipelines(), not by itself when the threads end.
bool RasterShaderUber::pipelinesReady() const {
    std::lock_guard lock(waitMutex_);
    return ready_;
}

// The result is null for a pipeline that failed or was cancelled, so the caller has to check it.
const vlarn::RenderPipeline* RasterShaderUber::getPipeline(bool depthTest, bool depthWrite, bool coverageWrap) const {
    return pipelines[uberPipelineIndex(depthTest, depthWrite, coverageWrap)].get();
}

RasterShaderUber::~RasterShaderUber() {
    // The threads use members of this object and must end before these are destroyed. Without an
    // earlier cancelCreation(), this waits until the remaining pipelines have been tried.
    waitForPipelines();
    for (auto& pipeline : pipelines) pipeline.reset();
    postBlendNoisePipelineFirst.reset();
    postBlendNoisePipelineSecond.reset();
    postBlendNoisePipelineThird.reset();
    layout.reset();
}

} // namespace QELD
