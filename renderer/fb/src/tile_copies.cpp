// Tile copies and reinterpretations: made from the framebuffer operations at the frame's scale,
// then recorded as draws from the render targets and compute passes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "qeld/fb/framebuffer_manager.h"

namespace QELD {
namespace {

using vlarn::RenderTextureLayout;
namespace Stage = vlarn::RenderBarrierStage;

// Takes a signed value so that a negative origin becomes 0 instead of wrapping to a huge unsigned
// number: -3 gives 0, and anything past maxDimension gives maxDimension.
uint32_t clampOrigin(long v) { return uint32_t(std::min<long>(RenderTarget::maxDimension, std::max<long>(0, v))); }

// One deferred draw. The pointers are borrowed from the TileCopy and the RenderTarget, so both
// must keep these objects until the copy pass at the end of recordOperations has used them.
struct TileCopyDraw {
    vlarn::RenderTexture* source = nullptr;
    vlarn::RenderTexture* destination = nullptr;
    vlarn::RenderFramebuffer* framebuffer = nullptr;
    TextureCopyDescriptorSet* descriptorSet = nullptr;
    // Top left corner of the copied area in the resolved source, in scaled pixels. uvScale holds
    // the area's size after clipping to the source, and also sets the viewport and scissor.
    float uvScroll[2] = {0.0f, 0.0f};
    float uvScale[2] = {0.0f, 0.0f};
};

// Pushed to the compute shader as raw bytes, so the order, type and size of the fields are a
// contract with that shader. Change both sides together.
struct FbReinterpretConstants {
    uint32_t resolution[2];
    float sampleScale;
    uint32_t srcSiz;
    uint32_t srcFmt;
    uint32_t dstSiz;
    uint32_t dstFmt;
    // 0 means that no palette is bound; otherwise it is the operation's palette format plus one,
    // so format 0 stays distinct from no palette.
    uint32_t tlutFormat;
    uint32_t ditherPattern;
    uint32_t ditherRandomSeed;
    uint32_t ditherOffset[2];
    uint32_t usesHDR;
};
// Thirteen fields of four bytes each, with no padding. A field that changes the size stops the
// build here instead of shifting the values the shader reads.
static_assert(sizeof(FbReinterpretConstants) == 52);

struct ReinterpretDispatch {
    FbReinterpretDescriptorSet* descriptorSet = nullptr;
    vlarn::RenderTexture* source = nullptr;
    vlarn::RenderTexture* destination = nullptr;
    FbReinterpretConstants constants = {};
};

// Scratch lists, one set per thread, which keep their capacity between calls. recordOperations
// empties the first four when it starts, while barrierList is emptied by barrierAll after each
// batch.
thread_local std::vector<TileCopyDraw> copyList;
thread_local std::vector<RenderTarget*> copySources;
thread_local std::vector<vlarn::RenderTexture*> newTextures;
thread_local std::vector<ReinterpretDispatch> reinterpretList;
thread_local std::vector<vlarn::RenderTextureBarrier> barrierList;

// Submits the collected barriers as one batch and leaves the list empty for the next. An empty
// list records nothing, so callers need no check of their own.
void barrierAll(vlarn::RenderCommandList* list, vlarn::RenderBarrierStages stages) {
    if (!barrierList.empty()) list->barriers(stages, nullptr, 0, barrierList.data(), uint32_t(barrierList.size()));
    barrierList.clear();
}

/// Gives the copy a texture of at least width x height (32-aligned, remade when smaller) and its framebuffer.
void ensureTexture(vlarn::RenderWorker* worker, TileCopy& copy, bool usesHDR) {
    // Only a texture that is too small is dropped; a smaller request keeps the larger allocation.
    // The framebuffer goes first because it refers to the texture, and both being null makes the
    // two blocks below rebuild them.
    if (copy.allocatedWidth < copy.width || copy.allocatedHeight < copy.height) {
        copy.framebuffer.reset();
        copy.texture.reset();
    }
    if (copy.texture == nullptr) {
        // Rounds up to a multiple of 32: 330 becomes 352, and 320 stays 320. A copy that later
        // grows from 330 to 350 pixels then still fits without a new texture.
        copy.allocatedWidth = (copy.width + 31) & ~31u;
        copy.allocatedHeight = (copy.height + 31) & ~31u;
        copy.texture = worker->device->createTexture(vlarn::RenderTextureDescription::Texture2D(
            copy.allocatedWidth, copy.allocatedHeight, 1, RenderTarget::colorBufferFormat(usesHDR),
            vlarn::RenderTextureFlag::RENDER_TARGET | vlarn::RenderTextureFlag::STORAGE |
                vlarn::RenderTextureFlag::UNORDERED_ACCESS));
        // Stays set until recordOperations has put the texture on its list for the first barrier
        // and discard, so it survives if recording skips this copy.
        copy.textureCreated = true;
    }
    if (copy.framebuffer == nullptr) {
        vlarn::RenderFramebufferDescription description;
        const vlarn::RenderTexture* colour = copy.texture.get();
        description.colorAttachments = &colour;
        description.colorAttachmentsCount = 1;
        copy.framebuffer = worker->device->createFramebuffer(description);
    }
}

/// Grows the framebuffer's target of `usage` to its scaled size; true when it grew.
bool growTarget(vlarn::RenderWorker* worker, const Framebuffer& framebuffer, uint32_t usage, ResolutionScale scale,
                RenderTargetManager& pool, std::unordered_set<RenderTarget*>& resizedTargets) {
    // Usage is part of the key, so one framebuffer has separate colour and depth targets, and each
    // grows on its own.
    RenderTarget* target = pool.get({framebuffer.addressStart, framebuffer.width, framebuffer.siz, usage});
    const ScaledSize size = RenderTarget::computeScaledSize(framebuffer.width, framebuffer.height, scale);
    if (!target->resize(worker, size.width, size.height)) return false;
    // recordOperations multiplies the framebuffer's changed rectangle by this scale when it moves
    // depth pixels into the colour target.
    target->resolutionScale[0] = scale.x;
    target->resolutionScale[1] = scale.y;
    resizedTargets.insert(target);
    return true;
}

} // namespace

void TileCopy::describeTile(GPUTile& tile, uint32_t tileWidth, uint32_t tileHeight) const {
    // Copy pixels per tile texel: a copy 640 wide for a tile 320 wide gives 2. A tile size of 0
    // gives 1, which avoids a division by zero.
    tile.tcScale[0] = tileWidth != 0 ? float(width) / float(tileWidth) : 1.0f;
    tile.tcScale[1] = tileHeight != 0 ? float(height) / float(tileHeight) : 1.0f;
    // Decides per axis whether the tile's corner is scaled like its coordinates. Plain copies
    // scale it on both axes; reinterpretations follow the flags of their operation.
    tile.ulScale[0] = ulScaleS ? tile.tcScale[0] : 1.0f;
    tile.ulScale[1] = ulScaleT ? tile.tcScale[1] : 1.0f;
    tile.texelShift[0] = texelShift[0];
    tile.texelShift[1] = texelShift[1];
    tile.texelMask[0] = texelMask[0];
    tile.texelMask[1] = texelMask[1];
    // The allocated size, not the used one, because this is the real extent of the texture: a copy
    // 330 wide reports 352.
    tile.textureDimensions[0] = float(allocatedWidth);
    tile.textureDimensions[1] = float(allocatedHeight);
    tile.textureDimensions[2] = 1.0f;
}

void FramebufferManager::makeTileCopy(vlarn::RenderWorker* worker, const FramebufferOperation& operation,
                                      ResolutionScale scale, RenderTargetManager& pool,
                                      std::unordered_set<RenderTarget*>& resizedTargets) {
    // Creates the entry when the id is new, so a failure below is remembered under that id as
    // well.
    TileCopy& copy = tileCopies[operation.tileCopyId];
    Framebuffer* framebuffer = find(operation.address);
    if (framebuffer == nullptr) {
        // recordOperations skips a failed copy and also each reinterpretation that reads it, so a
        // texture left from an earlier use of the id is not taken for a new result.
        copy.failed = true;
        return;
    }
    const TileCopyRegion& region = operation.region;
    copy.id = operation.tileCopyId;
    copy.address = operation.address;
    // The size is scaled from the difference of the edges and rounded once. A region from 10 to 42
    // at scale 2 gives a width of 64 and, below, a left edge of 20.
    copy.width = RenderTarget::clampDimension(std::lroundf(float(region.right - region.left) * scale.x));
    copy.height = RenderTarget::clampDimension(std::lroundf(float(region.bottom - region.top) * scale.y));
    copy.left = clampOrigin(std::lroundf(float(region.left) * scale.x));
    copy.top = clampOrigin(std::lroundf(float(region.top) * scale.y));
    copy.identificationFlag = 1;
    memset(copy.identification, 0, 8);
    memset(copy.identification + 8, 0xFF, 8);
    // Unlike left and top, the dither offset stays in unscaled framebuffer pixels.
    // makeReinterpretation hands it on to the copies derived from this one.
    copy.ditherOffset[0] = region.left;
    copy.ditherOffset[1] = region.top;
    copy.ditherPattern = region.ditherPattern;
    // A plain copy holds the loaded texels in order: the tile's corner is in its texels.
    copy.ulScaleS = copy.ulScaleT = true;
    copy.texelShift[0] = copy.texelShift[1] = 0;
    copy.texelMask[0] = copy.texelMask[1] = ~0u;
    // Entries are reused under the same id, so the results of an earlier call must be wiped before
    // growth is tested again.
    copy.colorTargetGrew = copy.depthTargetGrew = copy.failed = false;
    ensureTexture(worker, copy, pool.usesHDR != 0);
    // When several copies read one framebuffer, the growth is noted on the copy whose operation
    // caused it. recordOperations walks the same order, so the pixels are restored there, before
    // the later copies need them.
    copy.colorTargetGrew = growTarget(worker, *framebuffer, RenderTarget::Color, scale, pool, resizedTargets);
    if (framebuffer->usedAsDepth) {
        copy.depthTargetGrew = growTarget(worker, *framebuffer, RenderTarget::Depth, scale, pool, resizedTargets);
    }
}

void FramebufferManager::makeReinterpretation(vlarn::RenderWorker* worker, const FramebufferOperation& operation,
                                              bool usesHDR) {
    auto source = tileCopies.find(operation.sourceId);
    // The size comes from the source, so the operation that makes the source has to stand earlier
    // in the list. With no source texture the destination is left untouched.
    if (source == tileCopies.end() || source->second.texture == nullptr) {
        if (source != tileCopies.end()) source->second.failed = true;
        return;
    }
    const TileCopy& from = source->second;
    TileCopy& copy = tileCopies[operation.destinationId];
    // Held in 64 bits so that the left shift below can't wrap before the width is clamped.
    uint64_t width = from.width;
    float sampleScale = 1.0f;
    if (operation.destinationSiz > operation.sourceSiz) {
        // Each size step doubles the bits of a pixel, so the same row holds half as many. From
        // size 0 to 2, a width of 320 becomes 80 and sampleScale is 4: one output pixel spans four
        // source pixels.
        const uint32_t difference = operation.destinationSiz - operation.sourceSiz;
        width >>= difference;
        sampleScale = float(1u << difference);
    } else if (operation.destinationSiz < operation.sourceSiz) {
        // The opposite case spreads one source pixel over several outputs. From size 2 to 1, a
        // width of 320 becomes 640 and sampleScale is 0.5.
        const uint32_t difference = operation.sourceSiz - operation.destinationSiz;
        width <<= difference;
        sampleScale = 1.0f / float(1u << difference);
    }
    copy.id = operation.destinationId;
    copy.identificationFlag = operation.identificationFlag;
    memcpy(copy.identification, operation.identification, sizeof(copy.identification));
    // The limit is applied before the conversion to long, which has only 32 bits on some
    // platforms. The height is kept, since a size change only repacks pixels within a row.
    copy.width = RenderTarget::clampDimension(long(std::min<uint64_t>(width, RenderTarget::maxDimension)));
    copy.height = RenderTarget::clampDimension(long(from.height));
    copy.sampleScale = sampleScale;
    copy.ditherOffset[0] = from.ditherOffset[0];
    copy.ditherOffset[1] = from.ditherOffset[1];
    copy.ditherPattern = from.ditherPattern;
    copy.ulScaleS = operation.ulScaleS != 0;
    copy.ulScaleT = operation.ulScaleT != 0;
    copy.texelShift[0] = operation.texelShift[0];
    copy.texelShift[1] = operation.texelShift[1];
    copy.texelMask[0] = operation.texelMask[0];
    copy.texelMask[1] = operation.texelMask[1];
    copy.failed = false;
    ensureTexture(worker, copy, usesHDR);
}

void FramebufferManager::makeTileCopies(vlarn::RenderWorker* worker,
                                        const std::vector<FramebufferOperation>& operations, ResolutionScale scale,
                                        RenderTargetManager& pool,
                                        std::unordered_set<RenderTarget*>& resizedTargets) {
    // Runs in list order because a reinterpretation takes its size and dither values from a copy
    // made earlier. RAMChange operations need no copy texture and are left to recordOperations.
    for (const FramebufferOperation& operation : operations) {
        if (operation.type == FramebufferOperation::TileCopyMake) {
            makeTileCopy(worker, operation, scale, pool, resizedTargets);
        } else if (operation.type == FramebufferOperation::Reinterpretation) {
            makeReinterpretation(worker, operation, pool.usesHDR != 0);
        }
    }
}

void FramebufferManager::resolveOperations(vlarn::RenderWorker* worker,
                                           const std::vector<FramebufferOperation>& operations,
                                           ResolutionScale scale, RenderTargetManager& pool,
                                           std::unordered_set<RenderTarget*>& resizedTargets,
                                           const RDRAMCopyStore& snapshots, const ShaderLibrary* shaderLibrary,
                                           TextureCache* textureCache, uint32_t frameId) {
    resetReinterpretSets();
    // Has to finish before recording starts: recordOperations relies on the textures, the growth
    // flags and the failed flags that are set here.
    makeTileCopies(worker, operations, scale, pool, resizedTargets);
    recordOperations(worker, snapshots, ramUploads, shaderLibrary, textureCache, operations, pool, frameId);
}

void FramebufferManager::recordOperations(vlarn::RenderWorker* worker, const RDRAMCopyStore& snapshots,
                                          RAMUploadPool& uploads, const ShaderLibrary* shaderLibrary,
                                          TextureCache* textureCache,
                                          const std::vector<FramebufferOperation>& operations,
                                          RenderTargetManager& pool, uint32_t frameId) {
    // The loop below records uploads and resolves at once but only collects the copies and
    // dispatches. These follow in two batches, copies first, so that reinterpretations read
    // finished copies and barriers can be grouped.
    copyList.clear();
    copySources.clear();
    newTextures.clear();
    reinterpretList.clear();
    vlarn::RenderDevice* device = worker->device;
    vlarn::RenderCommandList* list = worker->commandList.get();
    for (const FramebufferOperation& operation : operations) {
        if (operation.type == FramebufferOperation::RAMChange) {
            Framebuffer* framebuffer = find(operation.address);
            RAMUpload* upload = uploads.find(operation.uploadId);
            // changeType doubles as the usage of the target to update, and 0 means there is no
            // change to draw. A missing framebuffer or upload just skips the operation.
            if (framebuffer == nullptr || framebuffer->changeType == 0 || upload == nullptr) continue;
            RenderTarget* target =
                pool.get({framebuffer->addressStart, framebuffer->width, framebuffer->siz, framebuffer->changeType});
            if (target->isEmpty()) continue;
            target->drawFromRAMUpload(worker, upload, framebuffer->width, framebuffer->height, 0, shaderLibrary);
        } else if (operation.type == FramebufferOperation::TileCopyMake) {
            auto found = tileCopies.find(operation.tileCopyId);
            Framebuffer* framebuffer = find(operation.address);
            if (found == tileCopies.end() || found->second.failed || framebuffer == nullptr) continue;
            TileCopy& copy = found->second;
            RenderTarget* colour =
                pool.get({framebuffer->addressStart, framebuffer->width, framebuffer->siz, RenderTarget::Color});
            if (copy.colorTargetGrew) {
                // The grown target lost its pixels: they come back from this frame's RDRAM.
                colour->clearColorTarget(worker);
                // Covers all rows of the framebuffer. If no upload comes back, the target keeps
                // the cleared contents from the line above.
                RAMUpload* upload = framebuffer->uploadRAM(worker, snapshots, uploads, RenderTarget::Color,
                                                           framebuffer->fmt, frameId, 0, framebuffer->height,
                                                           shaderLibrary);
                if (upload != nullptr) {
                    colour->drawFromRAMUpload(worker, upload, framebuffer->width, framebuffer->height, 0,
                                              shaderLibrary);
                }
            }
            // The last change was made as depth, but the copy reads the colour target. The changed
            // pixels therefore have to be moved over from the depth target before the resolve
            // below.
            if (framebuffer->changeType == RenderTarget::Depth) {
                RenderTarget* depth =
                    pool.get({framebuffer->addressStart, framebuffer->width, framebuffer->siz, RenderTarget::Depth});
                // A grown depth target is refilled first, or the transfer below would carry lost
                // pixels into the colour target.
                if (copy.depthTargetGrew) {
                    depth->clearDepthTarget(worker);
                    RAMUpload* upload = framebuffer->uploadRAM(worker, snapshots, uploads, RenderTarget::Depth,
                                                               DepthImageFormat, frameId, 0, framebuffer->height,
                                                               shaderLibrary);
                    if (upload != nullptr) {
                        depth->drawFromRAMUpload(worker, upload, framebuffer->width, framebuffer->height, 0,
                                                 shaderLibrary);
                    }
                }
                if (!depth->isEmpty()) {
                    const FixedRect rect =
                        framebuffer->changeRect.scaled(colour->resolutionScale[0], colour->resolutionScale[1]);
                    colour->copyFromTarget(worker, depth, rect.leftPixel(false), rect.topPixel(false),
                                           rect.pixelWidth(false, true), rect.pixelHeight(false, true),
                                           shaderLibrary);
                }
                // Marks the change as handled, so a second copy of this framebuffer in the list
                // doesn't repeat the transfer. This happens even when the depth target was empty.
                framebuffer->clearChanges();
            }
            if (colour->isEmpty()) continue;
            // The draw samples the resolved texture, so this has to come after the refill and the
            // depth transfer, which change the target.
            colour->resolveTarget(worker, shaderLibrary);
            // Several copies may read the same target; listing it once gives its resolved texture
            // a single barrier in the batch.
            if (std::find(copySources.begin(), copySources.end(), colour) == copySources.end()) {
                copySources.push_back(colour);
            }
            if (copy.textureCreated) {
                newTextures.push_back(copy.texture.get());
                copy.textureCreated = false;
            }
            // Made on first use and stored on the target. Copies from one target share the set,
            // which lets the draw loop skip rebinding it.
            if (colour->tileCopyDescSet == nullptr) {
                colour->tileCopyDescSet = std::make_unique<TextureCopyDescriptorSet>(device);
                colour->tileCopyDescSet->descriptorSet->setTexture(colour->tileCopyDescSet->gInput,
                                                                   colour->getResolvedTexture(),
                                                                   RenderTextureLayout::SHADER_READ,
                                                                   colour->getResolvedTextureView());
            }
            TileCopyDraw draw;
            draw.source = colour->getResolvedTexture();
            draw.destination = copy.texture.get();
            draw.framebuffer = copy.framebuffer.get();
            draw.descriptorSet = colour->tileCopyDescSet.get();
            draw.uvScroll[0] = float(copy.left);
            draw.uvScroll[1] = float(copy.top);
            // Clips the area to the target: left 300 and width 64 in a target 320 wide give 20.
            // The subtraction is done in float so that an origin past the edge turns negative, as
            // 320 - 400 = -80, and is caught by the check below instead of wrapping.
            draw.uvScale[0] = float(std::min(copy.left + copy.width, colour->width)) - float(copy.left);
            draw.uvScale[1] = float(std::min(copy.top + copy.height, colour->height)) - float(copy.top);
            if (draw.uvScale[0] <= 0.0f || draw.uvScale[1] <= 0.0f) continue;
            copyList.push_back(draw);
        } else if (operation.type == FramebufferOperation::Reinterpretation) {
            auto source = tileCopies.find(operation.sourceId);
            auto destination = tileCopies.find(operation.destinationId);
            if (source == tileCopies.end() || source->second.failed || source->second.texture == nullptr ||
                destination == tileCopies.end() || destination->second.texture == nullptr) {
                continue;
            }
            TileCopy& copy = destination->second;
            // Each dispatch needs its own set, because the dispatches are recorded after the loop
            // and rewriting a shared set would change the earlier ones. Sets are kept for reuse,
            // and a new one is made only when all are taken.
            if (reinterpretDescSets.size() <= reinterpretDescSetsUsed) {
                reinterpretDescSets.push_back(std::make_unique<FbReinterpretDescriptorSet>(device));
            }
            FbReinterpretDescriptorSet* set = reinterpretDescSets[reinterpretDescSetsUsed++].get();
            set->descriptorSet->setTexture(set->gInputColor, source->second.texture.get(),
                                           RenderTextureLayout::SHADER_READ);
            set->descriptorSet->setTexture(set->gOutput, copy.texture.get(), RenderTextureLayout::GENERAL);
            vlarn::RenderTexture* palette = nullptr;
            // A palette hash of 0 means the operation uses no palette. A hash that the cache
            // doesn't find, or whose slot holds no texture, ends in the same dummy below.
            if (operation.paletteHash != 0 && textureCache != nullptr) {
                uint32_t slot = 0;
                if (textureCache->lookupTexture(operation.paletteHash, frameId, slot)) {
                    palette = textureCache->withTextureTable([&](TextureTable& table) -> vlarn::RenderTexture* {
                        return slot < table.textures.size() && table.textures[slot] != nullptr
                                   ? table.textures[slot]->tmem.get()
                                   : nullptr;
                    });
                }
            }
            if (palette == nullptr) {
                // The shader's palette input must have something bound even when no palette is
                // used. The dummy is made once, as a 1D texture, and goes to SHADER_READ here
                // because no later barrier covers it.
                if (dummyTLUT == nullptr) {
                    auto description =
                        vlarn::RenderTextureDescription::Texture2D(4, 1, 1, vlarn::RenderFormat::R8_UINT);
                    description.dimension = vlarn::RenderTextureDimension::TEXTURE_1D;
                    dummyTLUT = device->createTexture(description);
                    const vlarn::RenderTextureBarrier toRead = {dummyTLUT.get(), RenderTextureLayout::SHADER_READ};
                    list->barriers(Stage::COMPUTE, nullptr, 0, &toRead, 1);
                }
                palette = dummyTLUT.get();
            }
            set->descriptorSet->setTexture(set->gInputTLUT, palette, RenderTextureLayout::SHADER_READ);
            ReinterpretDispatch dispatch;
            dispatch.descriptorSet = set;
            dispatch.source = source->second.texture.get();
            dispatch.destination = copy.texture.get();
            FbReinterpretConstants& constants = dispatch.constants;
            constants.resolution[0] = copy.width;
            constants.resolution[1] = copy.height;
            constants.sampleScale = copy.sampleScale;
            constants.srcSiz = operation.sourceSiz;
            constants.srcFmt = operation.sourceFmt;
            constants.dstSiz = operation.destinationSiz;
            constants.dstFmt = operation.destinationFmt;
            // Tests the texture that was really bound, not the hash, so a palette that wasn't
            // found also reports 0.
            constants.tlutFormat = palette != dummyTLUT.get() ? uint32_t(operation.paletteFormat + 1) : 0;
            constants.ditherPattern = copy.ditherPattern;
            // Adding the sequence to the copy's id varies the random dither between copies and, as
            // sequence changes, over time.
            constants.ditherRandomSeed = uint32_t(copy.id + sequence);
            constants.ditherOffset[0] = copy.ditherOffset[0];
            constants.ditherOffset[1] = copy.ditherOffset[1];
            constants.usesHDR = pool.usesHDR;
            reinterpretList.push_back(dispatch);
            if (copy.textureCreated) {
                newTextures.push_back(copy.texture.get());
                copy.textureCreated = false;
            }
        }
    }

    // New textures have undefined contents, so they are discarded before first use. The discard is
    // made in the COLOR_WRITE layout, also for reinterpretation outputs, which move to GENERAL
    // later.
    for (vlarn::RenderTexture* texture : newTextures) barrierList.push_back({texture, RenderTextureLayout::COLOR_WRITE});
    barrierAll(list, Stage::GRAPHICS);
    for (vlarn::RenderTexture* texture : newTextures) list->discardTexture(texture);

    if (!copyList.empty()) {
        for (const TileCopyDraw& draw : copyList) barrierList.push_back({draw.destination, RenderTextureLayout::COLOR_WRITE});
        for (RenderTarget* source : copySources) {
            barrierList.push_back({source->getResolvedTexture(), RenderTextureLayout::SHADER_READ});
        }
        barrierAll(list, Stage::GRAPHICS);
        list->setPipeline(shaderLibrary->textureCopyPipeline.get());
        list->setGraphicsPipelineLayout(shaderLibrary->textureCopyLayout.get());
        // No vertex buffer is bound: the three vertices of each draw come from the vertex index
        // alone.
        list->setVertexBuffers(0, nullptr, 0, nullptr);
        const TextureCopyDescriptorSet* boundSet = nullptr;
        for (const TileCopyDraw& draw : copyList) {
            list->setFramebuffer(draw.framebuffer);
            // Only the clipped area is drawn. Pixels of the texture outside it, such as the
            // padding up to a multiple of 32, are not written.
            const vlarn::RenderViewport viewport = {0.0f, 0.0f, draw.uvScale[0], draw.uvScale[1], 0.0f, 1.0f};
            list->setViewports(&viewport, 1);
            const vlarn::RenderRect scissor = {0, 0, int32_t(std::lround(draw.uvScale[0])),
                                               int32_t(std::lround(draw.uvScale[1]))};
            list->setScissors(&scissor, 1);
            if (draw.descriptorSet != boundSet) {
                list->setGraphicsDescriptorSet(draw.descriptorSet->descriptorSet.get(), 0);
                boundSet = draw.descriptorSet;
            }
            const float constants[4] = {draw.uvScroll[0], draw.uvScroll[1], draw.uvScale[0], draw.uvScale[1]};
            list->setGraphicsPushConstants(0, constants);
            list->drawInstanced(3, 1, 0, 0);
        }
        // Both stages are named because the copies can be read by the reinterpretations that
        // follow and by later draws.
        for (const TileCopyDraw& draw : copyList) barrierList.push_back({draw.destination, RenderTextureLayout::SHADER_READ});
        barrierAll(list, Stage::GRAPHICS | Stage::COMPUTE);
    }

    if (!reinterpretList.empty()) {
        for (const ReinterpretDispatch& dispatch : reinterpretList) {
            // The source is only sampled, while the destination is written as a storage image and
            // needs GENERAL. The layouts match those given to the descriptor set.
            barrierList.push_back({dispatch.source, RenderTextureLayout::SHADER_READ});
            barrierList.push_back({dispatch.destination, RenderTextureLayout::GENERAL});
        }
        barrierAll(list, Stage::COMPUTE);
        list->setPipeline(shaderLibrary->fbReinterpretPipeline.get());
        list->setComputePipelineLayout(shaderLibrary->fbReinterpretLayout.get());
        for (const ReinterpretDispatch& dispatch : reinterpretList) {
            list->setComputeDescriptorSet(dispatch.descriptorSet->descriptorSet.get(), 0);
            list->setComputePushConstants(0, &dispatch.constants);
            // One group per block of 8 x 8 pixels, rounded up so that a partial block at the edge
            // is covered: 320 gives 40 groups and 321 gives 41.
            list->dispatch((dispatch.constants.resolution[0] + 7) >> 3, (dispatch.constants.resolution[1] + 7) >> 3, 1);
        }
        // Only the destinations change layout again; the sources are already in SHADER_READ.
        for (const ReinterpretDispatch& dispatch : reinterpretList) {
            barrierList.push_back({dispatch.destination, RenderTextureLayout::SHADER_READ});
        }
        barrierAll(list, Stage::GRAPHICS | Stage::COMPUTE);
    }
}

} // namespace QELD
