/*
 * Manages a render target's textures and records the GPU commands that clear, resolve, copy,
 * sample and downsample it. One of the setup functions creates the main texture, while
 * framebuffers, descriptor sets and helper textures are made on first use and kept until the
 * textures are replaced. Drawing sets a used flag, which resolveTarget consumes to refresh the
 * single-sample copy only when needed. Work goes into the worker's command list, so barriers,
 * framebuffer binding and draws must stay in the order they are recorded.
 */
#include "qeld/render_target.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace QELD {
namespace {

using vlarn::RenderTextureLayout;
namespace Stage = vlarn::RenderBarrierStage;

// Scratch storage reused by recordBarriers, so its capacity survives between calls. One per thread
// lets several threads record without locking.
thread_local std::vector<vlarn::RenderTextureBarrier> barrierList;

void recordBarriers(vlarn::RenderCommandList* list, vlarn::RenderBarrierStages stages,
                    std::initializer_list<vlarn::RenderTextureBarrier> barriers) {
    barrierList.clear();
    for (const auto& barrier : barriers) {
        // Entries without a texture are dropped, which lets callers list an optional attachment,
        // such as the dummy colour texture, without branching. It also means a texture that should
        // have been created earlier is skipped silently.
        if (barrier.texture != nullptr) barrierList.push_back(barrier);
    }
    list->barriers(stages, nullptr, 0, barrierList.data(), uint32_t(barrierList.size()));
}

vlarn::RenderTextureViewDescription view2D(vlarn::RenderFormat format) {
    vlarn::RenderTextureViewDescription description;
    description.format = format;
    description.dimension = vlarn::RenderTextureViewDimension::TEXTURE_2D;
    return description;
}

void setViewportAndScissor(vlarn::RenderCommandList* list, float x, float y, float w, float h,
                           const vlarn::RenderRect& scissor) {
    const vlarn::RenderViewport viewport = {x, y, w, h, 0.0f, 1.0f};
    list->setViewports(&viewport, 1);
    list->setScissors(&scissor, 1);
}

/// Draws, into the bound framebuffer, one texel per console pixel of a `width` x `rows` picture of
/// `source` through a copy pipeline: the texel under each pixel's centre mapped into the picture,
/// which is the vertical scale wide, centred in a wider target.
void drawConsolePicture(vlarn::RenderCommandList* list, const vlarn::RenderPipeline* pipeline,
                        const vlarn::RenderPipelineLayout* layout, vlarn::RenderDescriptorSet* descriptorSet,
                        const RenderTarget& source, uint32_t width, uint32_t rows) {
    list->setPipeline(pipeline);
    list->setGraphicsPipelineLayout(layout);
    // No vertex data is bound; the three vertices drawn below have to get their positions from the
    // vertex shader.
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    setViewportAndScissor(list, 0.0f, 0.0f, float(width), float(rows), {0, 0, int32_t(width), int32_t(rows)});
    list->setGraphicsDescriptorSet(descriptorSet, 0);
    const float sx = source.resolutionScale[0], sy = source.resolutionScale[1];
    // Offset x and y, then picture width and height, in source texels. With scales 4 and 2, width
    // 320 and 240 rows, the offset is (4 - 2) * 320 / 2 = 320 and the size 640x480, so the picture
    // spans 320 to 960 in a source 1280 wide. Equal scales give offset 0.
    const float constants[4] = {(sx - sy) * float(width) / 2.0f, 0.0f, sy * float(width), sy * float(rows)};
    list->setGraphicsPushConstants(0, constants);
    list->drawInstanced(3, 1, 0, 0);
}

} // namespace

// Creates no GPU objects; resize, setupColor or setupDepth has to run before anything is drawn.
RenderTarget::RenderTarget(uint32_t address, uint32_t usage, const vlarn::RenderMultisampling& multisampling,
                           bool usesHDR)
    : multisampling(multisampling), address(address), usage(usage), usesHDR(usesHDR) {}

// Releases dependents before what they refer to: descriptor sets and framebuffers first, then each
// view ahead of its texture.
RenderTarget::~RenderTarget() {
    writeToRamDescSet.reset();
    downsampleDescSet.reset();
    depthSampleDescSet.reset();
    resolveDescSet.reset();
    tileCopyDescSet.reset();
    targetCopyDescSet.reset();
    resolvedFramebuffer.reset();
    textureFramebuffer.reset();
    dummyTexture.reset();
    downsampledTexture.reset();
    resolvedTextureView.reset();
    resolvedTexture.reset();
    depthPictureView.reset();
    textureView.reset();
    texture.reset();
}

// Everything built on the old textures has to go with them. The functions that create
// framebuffers, descriptor sets and the dummy only test for null, so anything left here would keep
// being used with the replaced textures.
void RenderTarget::releaseTextures() {
    depthPictureView.reset();
    textureView.reset();
    resolvedTextureView.reset();
    texture.reset();
    resolvedTexture.reset();
    downsampledTexture.reset();
    dummyTexture.reset();
    textureFramebuffer.reset();
    resolvedFramebuffer.reset();
    targetCopyDescSet.reset();
    tileCopyDescSet.reset();
    resolveDescSet.reset();
    depthSampleDescSet.reset();
    downsampleDescSet.reset();
    writeToRamDescSet.reset();
}

// Grows but never shrinks, and each side grows on its own: a 320x240 target asked for 200x480
// becomes 320x480. True means the textures were set up again, so earlier contents are gone and
// pointers to the old textures or views no longer hold.
bool RenderTarget::resize(vlarn::RenderWorker* worker, uint32_t newWidth, uint32_t newHeight) {
    if (width >= newWidth && height >= newHeight) return false;
    const uint32_t grownWidth = std::max(width, newWidth);
    const uint32_t grownHeight = std::max(height, newHeight);
    if (usage == Depth) {
        setupDepth(worker, grownWidth, grownHeight);
    } else {
        setupColor(worker, grownWidth, grownHeight);
    }
    return true;
}

void RenderTarget::setupTexture(vlarn::RenderWorker* worker, uint32_t newWidth, uint32_t newHeight,
                                vlarn::RenderFormat newFormat, const vlarn::RenderClearValue& clearValue,
                                const char* name) {
    releaseTextures();
    width = newWidth;
    height = newHeight;
    // Zero marks that no downsampled copy exists, so downsample() will build one for the new size.
    downsampledMultiplier = 0;
    format = newFormat;
    // The format alone decides between depth and colour here; usage is not consulted.
    const bool depth = format == depthBufferFormat();
    auto description = vlarn::RenderTextureDescription::Texture2D(
        width, height, 1, format, depth ? vlarn::RenderTextureFlag::DEPTH_TARGET : vlarn::RenderTextureFlag::RENDER_TARGET);
    description.multisampling = multisampling;
    // Only the address is stored, so clearValue must outlive both createTexture calls. The setup
    // functions pass a local that does.
    description.optimizedClearValue = &clearValue;
    texture = worker->device->createTexture(description);
    // One counter for every target: a target freed and another made at its address never share a
    // revision, so nothing cached against the old one's views is taken for the new one's.
    static std::atomic<uint64_t> revisions{0};
    // Raised before the null check, so even a failed creation leaves the old revision behind.
    textureRevision = ++revisions;
    if (texture == nullptr) return;
    textureView = texture->createTextureView(view2D(format));
    if (depth) {
        vlarn::RenderTextureViewDescription grey = view2D(format);
        // Repeats the depth channel in red, green and blue with alpha 1, so this view shows depth
        // as opaque grey.
        grey.componentMapping = {vlarn::RenderSwizzle::R, vlarn::RenderSwizzle::R, vlarn::RenderSwizzle::R,
                                 vlarn::RenderSwizzle::ONE};
        depthPictureView = texture->createTextureView(grey);
    }
    texture->setName(name + std::to_string(address));
    // Only multisampled colour gets a single-sample copy. Depth has none, so resolveTarget returns
    // early for it and depth readers bind the main texture itself.
    if (!depth && multisampling.sampleCount >= 2) {
        // The same description is reused with only the sample count changed, so size, format,
        // flags and clear value match the main texture, as a resolve between the two requires.
        description.multisampling = vlarn::RenderMultisampling();
        resolvedTexture = worker->device->createTexture(description);
        if (resolvedTexture == nullptr) return;
        resolvedTextureView = resolvedTexture->createTextureView(view2D(format));
        resolvedTexture->setName("Render Target Color Resolved #" + std::to_string(address));
    }
}

void RenderTarget::setupColor(vlarn::RenderWorker* worker, uint32_t newWidth, uint32_t newHeight) {
    vlarn::RenderClearValue clearValue;
    clearValue.format = colorBufferFormat(usesHDR);
    // The same alpha as clearColorTarget writes; a clear that differs from the optimised value can
    // be slower on some backends.
    clearValue.color[3] = 1.0f;
    setupTexture(worker, newWidth, newHeight, clearValue.format, clearValue, "Render Target Color #");
}

void RenderTarget::setupDepth(vlarn::RenderWorker* worker, uint32_t newWidth, uint32_t newHeight) {
    vlarn::RenderClearValue clearValue;
    clearValue.format = depthBufferFormat();
    clearValue.depthStencil.depth = 1.0f;
    clearValue.depthStencil.stencil = 0;
    setupTexture(worker, newWidth, newHeight, clearValue.format, clearValue, "Render Target Depth #");
}

// Makes the colour attachment that goes with a depth texture. It copies the target's size and
// multisampling because attachments of one framebuffer must agree in sample count. It reads width
// and height, so it has to run after setupTexture, which also discards the previous dummy.
void RenderTarget::setupDummy(vlarn::RenderWorker* worker) {
    if (dummyTexture != nullptr) return;
    auto description = vlarn::RenderTextureDescription::Texture2D(width, height, 1, colorBufferFormat(usesHDR),
                                                                  vlarn::RenderTextureFlag::RENDER_TARGET);
    description.multisampling = multisampling;
    dummyTexture = worker->device->createTexture(description);
    dummyTexture->setName("Render Target Dummy");
}

// Builds the framebuffer over the main texture once and then keeps it. A depth target gets the
// dummy as its colour attachment, so either kind ends up with exactly one.
void RenderTarget::makeTextureFramebuffer(vlarn::RenderWorker* worker) {
    if (textureFramebuffer != nullptr) return;
    vlarn::RenderFramebufferDescription description;
    const vlarn::RenderTexture* colour = nullptr;
    if (usage == Depth) {
        setupDummy(worker);
        colour = dummyTexture.get();
        description.depthAttachment = texture.get();
    } else {
        colour = texture.get();
    }
    // Points at a local variable, so the framebuffer must be created before this function returns.
    description.colorAttachments = &colour;
    description.colorAttachmentsCount = 1;
    textureFramebuffer = worker->device->createFramebuffer(description);
}

void RenderTarget::makeResolvedFramebuffer(vlarn::RenderWorker* worker) {
    if (resolvedFramebuffer != nullptr) return;
    vlarn::RenderFramebufferDescription description;
    const vlarn::RenderTexture* colour = resolvedTexture.get();
    description.colorAttachments = &colour;
    description.colorAttachmentsCount = 1;
    resolvedFramebuffer = worker->device->createFramebuffer(description);
}

void RenderTarget::clearColorTarget(vlarn::RenderWorker* worker) {
    vlarn::RenderCommandList* list = worker->commandList.get();
    recordBarriers(list, Stage::GRAPHICS, {{texture.get(), RenderTextureLayout::COLOR_WRITE}});
    makeTextureFramebuffer(worker);
    list->setFramebuffer(textureFramebuffer.get());
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    list->clearColor(0, black, nullptr, 0);
    // Marks the main texture as newer than its resolved copy, so the next resolveTarget call has
    // work to do.
    used = true;
}

void RenderTarget::clearDepthTarget(vlarn::RenderWorker* worker) {
    // makeTextureFramebuffer would create the dummy too, but the barrier comes first and would
    // silently leave out a texture that is still null.
    setupDummy(worker);
    vlarn::RenderCommandList* list = worker->commandList.get();
    recordBarriers(list, Stage::GRAPHICS,
                   {{texture.get(), RenderTextureLayout::DEPTH_WRITE},
                    {dummyTexture.get(), RenderTextureLayout::COLOR_WRITE}});
    makeTextureFramebuffer(worker);
    list->setFramebuffer(textureFramebuffer.get());
    // Depth 1.0 equals the optimised clear value set in setupDepth.
    list->clearDepth(true, false, 1.0f, 0, nullptr, 0);
    used = true;
}

// Brings the single-sample copy up to date, at most once per change. The library's flag picks a
// hardware resolve or a draw with the resolve shader, and each needs its own pair of layouts.
// Targets without a resolved texture return at once.
void RenderTarget::resolveTarget(vlarn::RenderWorker* worker, const ShaderLibrary* shaderLibrary) {
    if (!used || resolvedTexture == nullptr) return;
    vlarn::RenderCommandList* list = worker->commandList.get();
    if (shaderLibrary->hardwareResolve) {
        recordBarriers(list, Stage::COPY,
                       {{texture.get(), RenderTextureLayout::RESOLVE_SOURCE},
                        {resolvedTexture.get(), RenderTextureLayout::RESOLVE_DEST}});
        list->resolveTexture(resolvedTexture.get(), texture.get());
    } else {
        recordBarriers(list, Stage::GRAPHICS,
                       {{texture.get(), RenderTextureLayout::SHADER_READ},
                        {resolvedTexture.get(), RenderTextureLayout::COLOR_WRITE}});
        // Made on first use and then kept. It refers to the current texture and view, which is why
        // releaseTextures drops it.
        if (resolveDescSet == nullptr) {
            resolveDescSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
            resolveDescSet->descriptorSet->setTexture(resolveDescSet->gInput, texture.get(),
                                                      RenderTextureLayout::SHADER_READ, textureView.get());
        }
        drawResolve(worker, resolveDescSet.get(), 0, 0, width, height, shaderLibrary);
    }
    // Further calls do nothing until a clear, copy or draw sets the flag again.
    used = false;
}

// Draws the given input into a rectangle of this target: into the resolved texture if there is
// one, otherwise into the main texture. resolveTarget relies on the first case, resolveFromTarget
// on the second. The caller records the barriers, so they must name the texture that is chosen
// here.
void RenderTarget::drawResolve(vlarn::RenderWorker* worker, TextureCopyDescriptorSet* descriptorSet, uint32_t x,
                               uint32_t y, uint32_t w, uint32_t h, const ShaderLibrary* shaderLibrary) {
    vlarn::RenderCommandList* list = worker->commandList.get();
    if (resolvedTexture != nullptr) {
        makeResolvedFramebuffer(worker);
        list->setFramebuffer(resolvedFramebuffer.get());
    } else {
        makeTextureFramebuffer(worker);
        list->setFramebuffer(textureFramebuffer.get());
    }
    list->setPipeline(shaderLibrary->textureResolvePipeline.get());
    list->setGraphicsPipelineLayout(shaderLibrary->textureResolveLayout.get());
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    setViewportAndScissor(list, float(x), float(y), float(w), float(h),
                          {int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)});
    list->setGraphicsDescriptorSet(descriptorSet->descriptorSet.get(), 0);
    const float constants[4] = {float(x), float(y), float(w), float(h)};
    list->setGraphicsPushConstants(0, constants);
    list->drawInstanced(3, 1, 0, 0);
}

// Resolves another target's multisampled texture into this one, over the area the two share. This
// target should be single-sampled: both paths put its main texture in the destination layout,
// while the shader path would draw into a resolved texture if one existed.
void RenderTarget::resolveFromTarget(vlarn::RenderWorker* worker, RenderTarget* source,
                                     const ShaderLibrary* shaderLibrary) {
    vlarn::RenderCommandList* list = worker->commandList.get();
    const uint32_t w = std::min(width, source->width);
    const uint32_t h = std::min(height, source->height);
    // Resolving a region needs a device capability that the whole-texture resolve in resolveTarget
    // does not ask for, so this can fall back to the shader when that one does not.
    if (shaderLibrary->hardwareResolve && worker->device->getCapabilities().resolveModes) {
        recordBarriers(list, Stage::COPY,
                       {{source->texture.get(), RenderTextureLayout::RESOLVE_SOURCE},
                        {texture.get(), RenderTextureLayout::RESOLVE_DEST}});
        const vlarn::RenderRect region = {0, 0, int32_t(w), int32_t(h)};
        list->resolveTextureRegion(texture.get(), 0, 0, source->texture.get(), &region, 0);
    } else {
        recordBarriers(list, Stage::GRAPHICS,
                       {{source->texture.get(), RenderTextureLayout::SHADER_READ},
                        {texture.get(), RenderTextureLayout::COLOR_WRITE}});
        // Cached on the source because it binds the source's texture. The source's own
        // resolveTarget uses the same set, so whichever runs first creates it.
        if (source->resolveDescSet == nullptr) {
            source->resolveDescSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
            source->resolveDescSet->descriptorSet->setTexture(source->resolveDescSet->gInput, source->texture.get(),
                                                              RenderTextureLayout::SHADER_READ,
                                                              source->textureView.get());
        }
        drawResolve(worker, source->resolveDescSet.get(), 0, 0, w, h, shaderLibrary);
    }
    // The pixels keep the source's scale and alignment, so those values must travel with them. A
    // changed multiplier also makes downsample() rebuild its reduced texture.
    std::copy(std::begin(source->resolutionScale), std::end(source->resolutionScale), resolutionScale);
    downsampleMultiplier = source->downsampleMultiplier;
    misalignX = source->misalignX;
    invMisalignX = source->invMisalignX;
}

// Fills this target with one texel per console pixel of the source's colour and leaves it ready
// for compute shaders to read. A missing or empty source, or a zero size, leaves the target as it
// was.
void RenderTarget::sampleConsolePixels(vlarn::RenderWorker* worker, RenderTarget* source, uint32_t sourceWidth,
                                       uint32_t rows, const ShaderLibrary* shaderLibrary) {
    if (source == nullptr || source->isEmpty() || sourceWidth == 0 || rows == 0) return;
    if (isEmpty() || width < sourceWidth || height < rows) {
        // Taking the larger value on each axis keeps one side from shrinking while the other
        // grows: 320x200 asked for 256x240 becomes 320x240.
        setupColor(worker, std::max(width, sourceWidth), std::max(height, rows));
        if (isEmpty()) return;
    }
    // Has to come before the barrier below, because it may draw into the source and move its
    // textures to other layouts.
    source->resolveTarget(worker, shaderLibrary);
    vlarn::RenderCommandList* list = worker->commandList.get();
    recordBarriers(list, Stage::GRAPHICS,
                   {{source->getResolvedTexture(), RenderTextureLayout::SHADER_READ},
                    {texture.get(), RenderTextureLayout::COLOR_WRITE}});
    if (source->tileCopyDescSet == nullptr) {
        source->tileCopyDescSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
        source->tileCopyDescSet->descriptorSet->setTexture(source->tileCopyDescSet->gInput,
                                                           source->getResolvedTexture(),
                                                           RenderTextureLayout::SHADER_READ,
                                                           source->getResolvedTextureView());
    }
    makeTextureFramebuffer(worker);
    list->setFramebuffer(textureFramebuffer.get());
    drawConsolePicture(list, shaderLibrary->textureCopyPipeline.get(), shaderLibrary->textureCopyLayout.get(),
                       source->tileCopyDescSet->descriptorSet.get(), *source, sourceWidth, rows);
    // The draw left the texture in COLOR_WRITE; this makes its result visible to the compute
    // stage.
    recordBarriers(list, Stage::COMPUTE, {{texture.get(), RenderTextureLayout::SHADER_READ}});
}

// The depth counterpart of sampleConsolePixels. Since depth has no resolved copy, it reads the
// source's main texture directly and chooses the pipeline by sample count.
void RenderTarget::sampleConsoleDepth(vlarn::RenderWorker* worker, RenderTarget* source, uint32_t sourceWidth,
                                      uint32_t rows, const ShaderLibrary* shaderLibrary) {
    if (source == nullptr || source->isEmpty() || sourceWidth == 0 || rows == 0) return;
    const bool multisampled = source->multisampling.sampleCount >= 2;
    const vlarn::RenderPipeline* pipeline =
        multisampled ? shaderLibrary->depthSampleMSPipeline.get() : shaderLibrary->depthSamplePipeline.get();
    const vlarn::RenderPipelineLayout* layout =
        multisampled ? shaderLibrary->depthSampleMSLayout.get() : shaderLibrary->depthSampleLayout.get();
    // Without the needed pipeline or layout it returns before any resize, so the target keeps its
    // old contents.
    if (pipeline == nullptr || layout == nullptr) return;
    if (isEmpty() || width < sourceWidth || height < rows) {
        setupDepth(worker, std::max(width, sourceWidth), std::max(height, rows));
        if (isEmpty()) return;
    }
    // Has to follow the possible setupDepth above, which throws away the dummy and the
    // framebuffer, and precede the barrier that names the dummy.
    setupDummy(worker);
    makeTextureFramebuffer(worker);
    if (source->depthSampleDescSet == nullptr) {
        source->depthSampleDescSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
        source->depthSampleDescSet->descriptorSet->setTexture(source->depthSampleDescSet->gInput,
                                                              source->texture.get(), RenderTextureLayout::SHADER_READ,
                                                              source->textureView.get());
    }
    vlarn::RenderCommandList* list = worker->commandList.get();
    recordBarriers(list, Stage::GRAPHICS,
                   {{source->texture.get(), RenderTextureLayout::SHADER_READ},
                    {texture.get(), RenderTextureLayout::DEPTH_WRITE},
                    {dummyTexture.get(), RenderTextureLayout::COLOR_WRITE}});
    list->setFramebuffer(textureFramebuffer.get());
    drawConsolePicture(list, pipeline, layout, source->depthSampleDescSet->descriptorSet.get(), *source, sourceWidth,
                       rows);
    used = true;
}

// Resolves the target if needed, then runs a box filter that writes a copy reduced by the
// multiplier. The reduced texture and its descriptor set are kept between calls, but the filter
// itself is dispatched each time.
void RenderTarget::downsample(vlarn::RenderWorker* worker, const ShaderLibrary* shaderLibrary) {
    resolveTarget(worker, shaderLibrary);
    // A texture made for another multiplier has the wrong size. The descriptor set goes too, since
    // it is bound to that texture.
    if (downsampledMultiplier != downsampleMultiplier) {
        downsampledTexture.reset();
        downsampleDescSet.reset();
        downsampledMultiplier = 0;
    }
    // At least 1, so the filter never gets an empty block.
    const uint32_t m = std::max(1u, downsampleMultiplier);
    const uint32_t reducedWidth = downsampledSize(width, m);
    const uint32_t reducedHeight = downsampledSize(height, m);
    if (downsampledTexture == nullptr) {
        auto description = vlarn::RenderTextureDescription::Texture2D(
            reducedWidth, reducedHeight, 1, colorBufferFormat(usesHDR),
            vlarn::RenderTextureFlag::STORAGE | vlarn::RenderTextureFlag::UNORDERED_ACCESS);
        downsampledTexture = worker->device->createTexture(description);
        downsampledTexture->setName("Render Target Downsampled");
        downsampledMultiplier = m;
        downsampleDescSet.reset();
    }
    if (downsampleDescSet == nullptr) {
        downsampleDescSet = std::make_unique<BoxFilterDescriptorSet>(worker->device);
        downsampleDescSet->descriptorSet->setTexture(downsampleDescSet->gInput, getResolvedTexture(),
                                                     RenderTextureLayout::SHADER_READ);
        downsampleDescSet->descriptorSet->setTexture(downsampleDescSet->gOutput, downsampledTexture.get(),
                                                     RenderTextureLayout::GENERAL);
    }
    vlarn::RenderCommandList* list = worker->commandList.get();
    recordBarriers(list, Stage::COMPUTE,
                   {{getResolvedTexture(), RenderTextureLayout::SHADER_READ},
                    {downsampledTexture.get(), RenderTextureLayout::GENERAL}});
    list->setPipeline(shaderLibrary->boxFilterPipeline.get());
    list->setComputePipelineLayout(shaderLibrary->boxFilterLayout.get());
    const int32_t constants[6] = {int32_t(width), int32_t(height), int32_t(m), int32_t(m), int32_t(invMisalignX), 0};
    list->setComputePushConstants(0, constants);
    list->setComputeDescriptorSet(downsampleDescSet->descriptorSet.get(), 0);
    // Counts groups of 8 by 8 texels, rounded up so the edges are covered: a reduced width of 100
    // gives 107 >> 3 = 13 groups, reaching 104.
    list->dispatch((reducedWidth + 7) >> 3, (reducedHeight + 7) >> 3, 1);
}

// Draws the source's contents into a rectangle of this target, for colour or depth. The source's
// main texture is read directly, so no resolve is needed first, and its sample count selects the
// pipeline.
void RenderTarget::copyFromTarget(vlarn::RenderWorker* worker, RenderTarget* source, int32_t x, int32_t y,
                                  int32_t w, int32_t h, const ShaderLibrary* shaderLibrary) {
    const int64_t right = int64_t(width);
    const int64_t bottom = int64_t(height);
    // Clips the rectangle to this target only; the source's size is not checked. The sums are
    // 64-bit so that x + w cannot overflow. For a 640 wide target, x = -10 and w = 100 give 0 to
    // 90. A negative width or height collapses to an empty range.
    const int64_t x0 = std::min(right, std::max<int64_t>(0, x));
    const int64_t y0 = std::min(bottom, std::max<int64_t>(0, y));
    const int64_t x1 = std::min(right, std::max<int64_t>(x0, int64_t(x) + w));
    const int64_t y1 = std::min(bottom, std::max<int64_t>(y0, int64_t(y) + h));
    // An empty rectangle ends here, before any barrier is recorded and without setting used.
    if (x0 == x1 || y0 == y1) return;
    const bool multisampledSource = source->multisampling.sampleCount >= 2;
    const vlarn::RenderPipeline* pipeline = nullptr;
    const vlarn::RenderPipelineLayout* layout = nullptr;
    RenderTextureLayout destinationLayout = RenderTextureLayout::COLOR_WRITE;
    if (usage == Depth) {
        // Needed now because the barrier list below names the dummy; for colour that entry is null
        // and gets dropped.
        setupDummy(worker);
        pipeline = multisampledSource ? shaderLibrary->renderTargetCopyDepthMSPipeline.get()
                                      : shaderLibrary->renderTargetCopyDepthPipeline.get();
        layout = multisampledSource ? shaderLibrary->renderTargetCopyDepthMSLayout.get()
                                    : shaderLibrary->renderTargetCopyDepthLayout.get();
        destinationLayout = RenderTextureLayout::DEPTH_WRITE;
    } else {
        pipeline = multisampledSource ? shaderLibrary->renderTargetCopyMSPipeline.get()
                                      : shaderLibrary->renderTargetCopyPipeline.get();
        layout = multisampledSource ? shaderLibrary->renderTargetCopyMSLayout.get()
                                    : shaderLibrary->renderTargetCopyLayout.get();
    }
    makeTextureFramebuffer(worker);
    if (source->targetCopyDescSet == nullptr) {
        source->targetCopyDescSet = std::make_unique<RenderTargetCopyDescriptorSet>(worker->device);
        source->targetCopyDescSet->descriptorSet->setTexture(source->targetCopyDescSet->gInput, source->texture.get(),
                                                             RenderTextureLayout::SHADER_READ,
                                                             source->textureView.get());
    }
    vlarn::RenderCommandList* list = worker->commandList.get();
    recordBarriers(list, Stage::GRAPHICS,
                   {{texture.get(), destinationLayout},
                    {source->texture.get(), RenderTextureLayout::SHADER_READ},
                    {usage == Depth ? dummyTexture.get() : nullptr, RenderTextureLayout::COLOR_WRITE}});
    list->setFramebuffer(textureFramebuffer.get());
    const uint32_t constants = usesHDR ? 1 : 0;
    setViewportAndScissor(list, float(x0), float(y0), float(x1 - x0), float(y1 - y0),
                          {int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)});
    list->setPipeline(pipeline);
    list->setGraphicsPipelineLayout(layout);
    list->setGraphicsPushConstants(0, &constants);
    list->setGraphicsDescriptorSet(source->targetCopyDescSet->descriptorSet.get(), 0);
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    list->drawInstanced(3, 1, 0, 0);
    used = true;
}

// Draws an uploaded picture into this target, into depth or colour according to usage. The picture
// keeps its proportions by using the smaller of the two scales on both axes and is centred along
// the other. The upload's images are moved to SHADER_READ here, the layout its draw set was bound
// with.
void RenderTarget::drawFromRAMUpload(vlarn::RenderWorker* worker, RAMUpload* upload, uint32_t uploadWidth,
                                     uint32_t rows, uint32_t rowOffset, const ShaderLibrary* shaderLibrary) {
    const bool depth = usage == Depth;
    if (depth) setupDummy(worker);
    makeTextureFramebuffer(worker);
    vlarn::RenderCommandList* list = worker->commandList.get();
    recordBarriers(list, Stage::GRAPHICS,
                   {{texture.get(), depth ? RenderTextureLayout::DEPTH_WRITE : RenderTextureLayout::COLOR_WRITE},
                    {upload->colorImage.get(), RenderTextureLayout::SHADER_READ},
                    {upload->depthImage.get(), RenderTextureLayout::SHADER_READ},
                    {upload->changeImage.get(), RenderTextureLayout::SHADER_READ},
                    {depth ? dummyTexture.get() : nullptr, RenderTextureLayout::COLOR_WRITE}});
    list->setFramebuffer(textureFramebuffer.get());
    const float sx = resolutionScale[0];
    const float sy = resolutionScale[1];
    float x, y, w, h;
    if (sx > sy) {
        // Wider than tall: scales 4 and 2 with an upload of 320x240 and row offset 10 give x = 640
        // - 320 = 320, y = 20 and a size of 640x480.
        x = 0.5f * float(uploadWidth) * sx - 0.5f * float(uploadWidth) * sy;
        y = float(rowOffset) * sy;
        w = float(uploadWidth) * sy;
        h = float(rows) * sy;
    } else {
        x = 0.0f;
        // Taller or equal: scales 2 and 3 with the same upload at row 0 give y = 360 - 240 = 120
        // and a size of 640x480. With equal scales the two halves cancel and only the row offset
        // remains.
        y = float(rowOffset) * sy + 0.5f * float(rows) * sy - 0.5f * float(rows) * sx;
        w = float(uploadWidth) * sx;
        h = float(rows) * sx;
    }
    // The scissor is rounded outwards, so fractional edges of the viewport do not lose pixels they
    // partly cover.
    setViewportAndScissor(list, x, y, w, h,
                          {int32_t(std::floor(x)), int32_t(std::floor(y)), int32_t(std::ceil(x + w)),
                           int32_t(std::ceil(y + h))});
    list->setPipeline(depth ? shaderLibrary->fbChangesDrawDepthPipeline.get()
                            : shaderLibrary->fbChangesDrawColorPipeline.get());
    list->setGraphicsPipelineLayout(depth ? shaderLibrary->fbChangesDrawDepthLayout.get()
                                          : shaderLibrary->fbChangesDrawColorLayout.get());
    const uint32_t constants[2] = {uploadWidth, rows};
    list->setGraphicsPushConstants(0, constants);
    list->setGraphicsDescriptorSet(upload->drawDescSet->descriptorSet.get(), 0);
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    list->drawInstanced(3, 1, 0, 0);
    // Without this, a multisampled colour target would keep serving its old resolved copy.
    used = true;
}

// Values below 2, including zero and negatives, become 1, so a texture side is never empty. The
// upper limit is tested while the value is still a long, before narrowing.
uint32_t RenderTarget::clampDimension(long value) {
    if (value > long(maxDimension)) return maxDimension;
    return value < 2 ? 1 : uint32_t(value);
}

// Computes the pixel size at the given scale, and how far the horizontal margin is from a multiple
// of the rounded vertical scale.
ScaledSize RenderTarget::computeScaledSize(uint32_t width, uint32_t height, ResolutionScale scale) {
    ScaledSize size;
    size.width = clampDimension(std::lroundf(float(width) * scale.x));
    size.height = clampDimension(std::lroundf(float(height) * scale.y));
    const uint32_t widthAtY = clampDimension(std::lroundf(scale.y * float(width)));
    const long rounded = std::lroundf(scale.y);
    // At least 1, which keeps the modulo below from dividing by zero for small scales.
    const int64_t m = rounded < 2 ? 1 : rounded;
    const int64_t difference = std::abs(int64_t(size.width) - int64_t(widthAtY));
    // The amount to add to half the width difference to reach a multiple of m. Width 320 with
    // scales 4 and 3 gives 1280 and 960, so half the difference is 160; 160 % 3 is 1 and the
    // result is 2, since 162 divides by 3. The outer modulo turns a full m into 0.
    size.misalignX = int32_t((m - ((difference >> 1) % m)) % m);
    return size;
}

// Adjusts the horizontal scale so the scaled width comes out even, leaving the vertical scale
// alone. Width 5 at 1.4 gives 7, which is raised to 8, so the scale becomes 1.6. Zero width
// returns early because it is the divisor.
ResolutionScale RenderTarget::evenWidthScale(uint32_t width, ResolutionScale scale) {
    if (width == 0) return scale;
    const uint32_t w = clampDimension(std::lroundf(scale.x * float(width)));
    scale.x = float(w + (w & 1)) / float(width);
    return scale;
}

} // namespace QELD
