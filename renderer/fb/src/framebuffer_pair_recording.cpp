/*
 * Turns one framebuffer pair of a workload into draw commands that a later step can submit. It
 * first fills a pooled pair record with its constant buffer, two descriptor sets, targets and
 * viewport, then sets the vertex and index views from the workload's buffers. After that it walks
 * the pair's projections and their draw calls, works out where each lands in the target, and
 * appends a command and a matching render index entry to lists shared by all pairs. The file-local
 * helpers decode mode bits and compare or clip rectangles. Call order matters, since pair, command
 * and depth-test index counters carry on from the previous call.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "qeld/color_helpers.h"
#include "qeld/fb/framebuffer_renderer.h"
#include "qeld/fb/pair_placement.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/shaderlib/descriptor_sets.h"

namespace QELD {

namespace {

// Bits 20 and 21 of the word, as 0 to 3. Below, 3 turns a call into a clear and 2 switches off
// both depth flags of the uber pipeline.
constexpr uint32_t omHCycleType(uint32_t omH) { return (omH >> 20) & 3; }
// Both bits of 0xC00 must be set; 0x800 or 0x400 alone does not count.
constexpr bool omLDecal(uint32_t omL) { return (omL & 0xC00) == 0xC00; }

void setColor(float out[4], const float4& color) {
    out[0] = color.x;
    out[1] = color.y;
    out[2] = color.z;
    out[3] = color.w;
}

// Looks at the horizontal extent only, and an edge lying exactly on the scissor's counts as
// reaching it. A null rectangle reaches nothing.
bool reachesBothEdges(const FixedRect& rect, const FixedRect& scissor) {
    return !rect.isNull() && rect.left <= scissor.left && rect.right >= scissor.right;
}

// True as soon as one of the call's tiles comes from a framebuffer. Tile indices past the end of
// the workload's list are skipped, so a call with no valid tile gives false.
bool samplesFramebufferTile(const FramebufferWorkloadInput& workload, const PairDrawCall& call) {
    for (uint32_t t = 0; t < call.tileCount; t++) {
        const uint32_t index = call.firstTile + t;
        if (index < workload.tileSources.size() && workload.tileSources[index].framebufferTile) return true;
    }
    return false;
}

// The whole console pixels a rectangle's texture coordinates span (both edges taken upward): a
// copy-mode edge at n + 0.75 covers pixel n whatever the scale.
FixedRect wholePixels(const FixedRect& rect) {
    // The pixel getters return whole pixels, and the factor 4 takes them back to the quarter-pixel
    // units that FixedRect holds: pixel 10 becomes 40.
    return FixedRect(rect.leftPixel(true) * 4, rect.topPixel(true) * 4, rect.rightPixel(true) * 4,
                     rect.bottomPixel(true) * 4);
}

// Intersection of the two rectangles. When they do not overlap, the result has right below left or
// bottom below top; it is not normalised to an empty rectangle.
vlarn::RenderRect clampTo(const vlarn::RenderRect& rect, const vlarn::RenderRect& clamp) {
    return {std::max(rect.left, clamp.left), std::max(rect.top, clamp.top), std::min(rect.right, clamp.right),
            std::min(rect.bottom, clamp.bottom)};
}

// Copied rather than constructed: a fresh command per draw call costs a zeroing loop each.
const DrawCommand blankCommand;

} // namespace

// Returns before touching any state if the workload is null or the pair index is out of range, so
// no pair record is used up in that case.
void FramebufferRenderer::recordFramebufferPair(vlarn::RenderWorker* /*worker*/, const FramebufferPairParams& params) {
    if (params.workload == nullptr || params.pairIndex >= params.workload->pairs.size()) return;
    const FramebufferWorkloadInput& workload = *params.workload;
    const PairInput& pairInput = workload.pairs[params.pairIndex];
    const float rsx = params.resolutionScale[0], rsy = params.resolutionScale[1];
    // Width of the scaled native picture, not of the target texture. Both sizes are held to at
    // least 1 because they are divisors throughout the method.
    const float w = std::max(1.0f, rsx * float(params.nativeWidth));
    const float h = std::max(1.0f, float(params.targetHeight));
    // Clip space is 2 units wide, so 1/w is half a pixel. The y part is negative because clip y
    // points up while pixel rows run down.
    const float halfPixel[2] = {1.0f / w, -1.0f / h};
    const float nativeWidth = std::max(1.0f, float(params.nativeWidth));
    const float nativeHeight = rsy > 0.0f ? std::max(1.0f, float(params.targetHeight) / rsy) : h;
    // Space left on each side when the picture is drawn with the vertical scale in both
    // directions. With scales 4 and 3 and a native width of 320, w is 1280, the picture is 960
    // wide and the margin is 160.
    const float margin = (w - rsy * float(params.nativeWidth)) / 2.0f;
    // Horizontal shrink that gives the picture equal scale in x and y: 3 / 4 = 0.75 for scales 4
    // and 3.
    const float squeeze = rsx > 0.0f ? rsy / rsx : 1.0f;
    const float aspectScale = pairAspectScale(pairInput.scissor, params.nativeAspect, params.outputAspect);
    const float misalignment = params.horizontalMisalignment;

    // The pair record, made on first use and rewritten every frame.
    if (pairCount_ == pairs_.size()) {
        auto record = std::make_unique<FramebufferPairRecord>();
        record->paramsBuffer = device_->createBuffer(
            vlarn::RenderBufferDescription::UploadBuffer(256, vlarn::RenderBufferFlag::CONSTANT));
        record->setA = std::make_unique<FramebufferDescriptorSet>(device_);
        record->setB = std::make_unique<FramebufferDescriptorSet>(device_);
        pairs_.push_back(std::move(record));
    }
    // Records are handed out in call order, and the pool grows only when all existing ones are
    // taken. They are held by pointer, so growing the pool does not move a record.
    FramebufferPairRecord& pair = *pairs_[pairCount_++];
    FramebufferParams fbParams{};
    // Target size in native pixels, the inverse of the scaling; a scale that is not positive gives
    // 0 rather than a division by zero.
    fbParams.resolution[0] = rsx > 0.0f ? float(params.targetWidth) / rsx : 0.0f;
    fbParams.resolution[1] = rsy > 0.0f ? float(params.targetHeight) / rsy : 0.0f;
    fbParams.resolutionScale[0] = rsx;
    fbParams.resolutionScale[1] = rsy;
    fbParams.horizontalMisalignment = params.horizontalMisalignment;
    fbParams.colorSize = params.colorSize;
    if (pair.paramsBuffer != nullptr) {
        if (void* mapped = pair.paramsBuffer->map()) {
            // FramebufferParams must stay within the 256 bytes the buffer was created with, as the
            // copy has no size check of its own.
            std::memcpy(mapped, &fbParams, sizeof(fbParams));
            pair.paramsBuffer->unmap();
        }
    }
    RenderTarget* color = params.targets.colorTarget;
    RenderTarget* depth = params.targets.depthTarget;
    // Both sets share the constants and the colour texture and differ only in background depth:
    // set A gets the pair's real depth texture, set B the dummy. The colour texture goes in the
    // slot right after the constants.
    for (FramebufferDescriptorSet* set : {pair.setA.get(), pair.setB.get()}) {
        if (set->descriptorSet == nullptr) continue;
        set->descriptorSet->setBuffer(set->FbParams, pair.paramsBuffer.get(), sizeof(FramebufferParams));
        if (color != nullptr && color->getResolvedTexture() != nullptr) {
            set->descriptorSet->setTexture(set->FbParams + 1, color->getResolvedTexture(),
                                           vlarn::RenderTextureLayout::SHADER_READ, color->getResolvedTextureView());
        } else if (colorDummy_ != nullptr) {
            set->descriptorSet->setTexture(set->FbParams + 1, colorDummy_.get(), vlarn::RenderTextureLayout::SHADER_READ,
                                           colorDummyView_.get());
        }
    }
    if (pair.setA->descriptorSet != nullptr && depth != nullptr && depth->texture != nullptr) {
        pair.setA->descriptorSet->setTexture(pair.setA->gBackgroundDepth, depth->texture.get(),
                                             vlarn::RenderTextureLayout::DEPTH_READ, depth->textureView.get());
    }
    if (pair.setB->descriptorSet != nullptr && depthDummy_ != nullptr) {
        pair.setB->descriptorSet->setTexture(pair.setB->gBackgroundDepth, depthDummy_.get(),
                                             vlarn::RenderTextureLayout::DEPTH_READ, depthDummyView_.get());
    }

    const RasterShaderUber* uber = params.rasterShaderCache != nullptr ? params.rasterShaderCache->uberShader() : nullptr;
    // The layout and noise pipelines come from the uber shader even when draw calls use
    // specialised ones. Without an uber shader the members keep their earlier values.
    if (uber != nullptr) {
        pipelineLayout_ = uber->layout.get();
        noisePipelines_[0] = uber->postBlendNoisePipelineFirst.get();
        noisePipelines_[1] = uber->postBlendNoisePipelineSecond.get();
        noisePipelines_[2] = uber->postBlendNoisePipelineThird.get();
    }

    const FramebufferWorkloadBuffers& b = workload.buffers;
    // The strides 16, 8 and 16 serve both the processed and the raw views below, so the two sets
    // of buffers must keep the same element sizes. Each view's byte size is its count times that
    // stride.
    inputSlots_[0] = {0, 16, vlarn::RenderInputSlotClassification::PER_VERTEX_DATA};
    inputSlots_[1] = {1, 8, vlarn::RenderInputSlotClassification::PER_VERTEX_DATA};
    inputSlots_[2] = {2, 16, vlarn::RenderInputSlotClassification::PER_VERTEX_DATA};
    processedVertexViews_[0] = {b.screenPositions, b.vertexCount * 16};
    processedVertexViews_[1] = {b.texcoords, b.vertexCount * 8};
    processedVertexViews_[2] = {b.colors, b.vertexCount * 16};
    rawVertexViews_[0] = {b.rawPositions, b.rawVertexCount * 16};
    rawVertexViews_[1] = {b.rawTexcoords, b.rawVertexCount * 8};
    rawVertexViews_[2] = {b.rawColors, b.rawVertexCount * 16};
    faceIndexView_ = {b.faceIndices, b.faceIndexCount * 4, vlarn::RenderFormat::R32_UINT};
    testZIndexView_ = {b.testZIndices, b.testZIndexCount * 4, vlarn::RenderFormat::R32_UINT};
    testZIndexBuffer_ = b.testZIndices;

    pair.targets = params.targets;
    pair.targetWidth = params.targetWidth;
    pair.targetHeight = params.targetHeight;
    // One group, its storage kept across frames.
    pair.groups.resize(1);
    std::vector<uint32_t>& group = pair.groups[0];
    group.clear();
    pair.groupEntries.clear();
    pair.viewport = {0.0f, 0.0f, w, h, 0.0f, 1.0f};

    EdgePlacement placement;
    placement.nativeWidth = params.nativeWidth;
    placement.resolutionScale[0] = rsx;
    placement.resolutionScale[1] = rsy;
    placement.originWeight = params.originWeight;
    // Copies the shared placement and changes only the aspect scale, so each caller picks
    // stretched (1) or squeezed without affecting the next.
    auto placed = [&](float aspect) {
        EdgePlacement p = placement;
        p.aspectScale = aspect;
        return p;
    };

    // The command list already holds earlier pairs' commands; this mark tells at the end whether
    // this pair added any.
    const size_t firstCommand = commands_.size();
    // Index of the depth-test command whose block is open, or -1. An index is kept, not a pointer,
    // because appending commands can reallocate the list. It lives outside the projection loop, so
    // a block can continue into the next projection.
    int64_t openBlock = -1;
    // The budget is the caller's counter, decremented in place, so it can run across several
    // pairs. Null means no limit.
    auto budgetLeft = [&] { return params.drawCallBudget == nullptr || *params.drawCallBudget > 0; };

    for (const PairProjection& projection : pairInput.projections) {
        if (!budgetLeft()) break;
        if (projection.scissor.isNull()) continue;
        PairViewport viewport;
        // An index past the end leaves the default-constructed viewport in use.
        if (projection.viewportIndex < workload.viewports.size()) viewport = workload.viewports[projection.viewportIndex];
        const FixedRect area = viewportRectangle(viewport.viewport, viewport.clipRatios, projection.scissor);
        const uint16_t origin = viewport.origin;
        // Such a projection is stretched over the whole width: it spans the pair's scissor, has no
        // origin and is wider than it is high. Everything else is squeezed.
        const bool fullWidth = !area.isEmpty() && reachesBothEdges(area, pairInput.scissor) && origin == NoOrigin &&
                               area.right - area.left > area.bottom - area.top;
        float scaleX = 1.0f, projectionAspect = 1.0f, offsetX = halfPixel[0];
        if (!fullWidth) {
            scaleX = squeeze;
            projectionAspect = aspectScale;
            if (origin < NoOrigin) {
                // Moves the squeezed picture according to its origin, in clip units. With margin
                // 160, w 1280 and weight 1, origin 0 gives -160 / 640 = -0.25, and as the picture
                // reaches 0.75 either side of its centre, its left edge lands on -1. Origin 512
                // gives 0, the centre. Weight 0 gives 0 for every origin.
                offsetX = ((float(origin) * margin / 512.0f) * params.originWeight +
                           (1.0f - params.originWeight) * margin - margin) /
                              (w / 2.0f) +
                          halfPixel[0];
            }
        }
        const vlarn::RenderViewport clampViewport = placeViewport(area, origin, origin, placed(projectionAspect), 0.0f);
        // Rounded outwards, so pixels the viewport covers only partly stay inside the clamp.
        const vlarn::RenderRect clampRect = {int32_t(std::floor(clampViewport.x)), int32_t(std::floor(clampViewport.y)),
                                             int32_t(std::ceil(clampViewport.x + clampViewport.width)),
                                             int32_t(std::ceil(clampViewport.y + clampViewport.height))};

        for (uint32_t callIndex : projection.drawCalls) {
            if (!budgetLeft()) break;
            if (callIndex >= workload.drawCalls.size()) continue;
            const PairDrawCall& call = workload.drawCalls[callIndex];
            // Pushed for every command, clears and markers included, so the two lists grow in
            // step. Adding a command without its entry would shift the pairing for all later ones.
            renderIndices_.push_back(RenderIndices{call.drawIndex, call.firstFaceIndex, call.firstTile, call.tileCount,
                                      call.highlightColor});
            const uint32_t commandIndex = uint32_t(commands_.size());
            commands_.push_back(blankCommand);
            // This reference holds only until the next append to the list, so nothing may be
            // pushed for the rest of the iteration.
            DrawCommand& command = commands_.back();
            const uint32_t omL = call.params.omL, omH = call.params.omH;
            // Tested before the call's kind, so cycle type 3 is a clear whatever the kind says. A
            // highlight colour wins over the fill value. Without a colour target the low 16 bits
            // are decoded as depth; otherwise colour size 3 uses all 32 bits and other sizes the
            // low 16.
            if (omHCycleType(omH) == 3) {
                command.type = DrawCommandType::Clear;
                if (call.highlightColor != 0) {
                    setColor(command.clearColor, rgba8ToFloat4(call.highlightColor));
                } else if (color == nullptr) {
                    command.clearColor[0] = decodeDepth16(uint16_t(call.fillValue));
                } else if (params.colorSize == 3) {
                    setColor(command.clearColor, rgba8ToFloat4(call.fillValue));
                } else {
                    setColor(command.clearColor, rgba5551ToFloat4(uint16_t(call.fillValue)));
                }
                // A fill across the full scissor width is stretched and not shifted, so it leaves
                // no uncovered strip at the sides.
                const bool whole = reachesBothEdges(call.rect, pairInput.scissor);
                command.clearRect = placeRectangle(call.rect, call.rectLeftOrigin, call.rectRightOrigin,
                                                   placed(whole ? 1.0f : aspectScale), whole ? 0.0f : misalignment);
            } else if (call.kind == 2) {
                // Closes the block. The command draws nothing, but later triangles read the
                // ordinary face indices again.
                command.type = DrawCommandType::None;
                openBlock = -1;
            } else if (call.kind == 1) {
                command.type = DrawCommandType::VertexTestZ;
                // Target pixels per console pixel as the projection draws: squeezed into the 4:3
                // picture unless stretched over the target.
                command.testZ.resolutionScale[0] = rsx * scaleX;
                command.testZ.resolutionScale[1] = rsy;
                command.testZ.vertexIndex = call.testZVertex;
                // The block's source indices begin after the first three of this call. The count
                // starts at 0 and grows as the triangle calls that follow are recorded.
                command.testZ.srcIndexStart = call.firstFaceIndex + 3;
                command.testZ.dstIndexStart = testZIndexCount_;
                command.testZ.indexCount = 0;
                // Where the projection's x offset puts the picture's left edge, in target pixels.
                command.testZ.pictureOffset = (1.0f - scaleX + offsetX - halfPixel[0]) * w / 2.0f;
                openBlock = int64_t(commandIndex);
            } else {
                command.params = call.params;
                std::shared_ptr<RasterShader> shader;
                if (!params.forceUberShaders && params.rasterShaderCache != nullptr) {
                    shader = params.rasterShaderCache->lookup(call.params);
                }
                // A missing or invalid specialised shader falls back to the uber shader, which
                // sets no prepass pipeline.
                if (shader != nullptr && shader->isValid()) {
                    command.pipeline = shader->pipeline.get();
                    command.prepassPipeline = shader->prepassPipeline.get();
                } else if (uber != nullptr) {
                    bool zCompare = false, zUpdate = false;
                    // An omL of 0x30 asks for both compare and update; 0xC30 keeps the update but
                    // drops the compare because of the decal bits. For cycle type 2 both stay off.
                    if (omHCycleType(omH) != 2) {
                        zUpdate = (omL & 0x20) != 0;
                        zCompare = (omL & 0x10) != 0 && !omLDecal(omL);
                    }
                    command.pipeline = uber->getPipeline(zCompare, zUpdate, (omL & 0x100) != 0);
                }
                // Suppressed geometry still records its command with zero triangles, so command
                // order, render indices and the budget count stay the same.
                command.triangleCount = params.suppressGeometry ? 0 : call.triangleCount;
                if (openBlock >= 0) command.flags |= DrawCommand::UseTestZIndices;
                // Noise passes need the value 2 in bits 6 and 7 of omH and neither depth bit in
                // omL.
                if (params.noisePassesEnabled && ((omH >> 6) & 3) == 2 && (omL & 0x30) == 0) {
                    command.flags |= DrawCommand::NoisePasses;
                    if (params.singleNoisePass) command.flags |= DrawCommand::SingleNoisePass;
                }
                if (projection.type == Perspective || projection.type == Orthographic) {
                    command.type = DrawCommandType::IndexedTriangles;
                    command.firstIndex = call.firstFaceIndex;
                    if (openBlock >= 0) {
                        // Each call in the block takes the next stretch of the depth-test index
                        // buffer. If the running count is 30 and calls of 2 and 4 triangles
                        // follow, they start at 30 and 36, the block's count becomes 18 and the
                        // running count 48. The block has one source start and one count, so its
                        // triangles must lie one after another in the face indices.
                        command.firstIndex = testZIndexCount_;
                        commands_[size_t(openBlock)].testZ.indexCount += 3 * call.triangleCount;
                        testZIndexCount_ += 3 * call.triangleCount;
                    }
                    // Clipped to the projection's own area as well, which the other two kinds of
                    // draw do not do.
                    command.scissor = clampTo(placeRectangle(call.scissor, call.scissorLeftOrigin,
                                                             call.scissorRightOrigin, placed(projectionAspect), 0.0f),
                                              clampRect);
                    // The vertex passes place these vertices in console pixels (y down): the
                    // screen scale and offset take them onto the -1..1 scale of the pair's
                    // native picture first.
                    command.screenScale[0] = scaleX * 2.0f / nativeWidth;
                    command.screenScale[1] = -2.0f / nativeHeight;
                    command.screenOffset[0] = offsetX - scaleX;
                    command.screenOffset[1] = halfPixel[1] + 1.0f;
                } else if (projection.type == Rectangles) {
                    command.type = DrawCommandType::Rectangles;
                    command.firstIndex = call.firstRawVertex;
                    const bool bothNoOrigin = call.rectLeftOrigin >= NoOrigin && call.rectRightOrigin >= NoOrigin;
                    // Mode 2 always squeezes and mode 1 always stretches. In other modes a
                    // rectangle is stretched if it samples a framebuffer tile, or if it has no
                    // origin on either side and spans the scissor's width.
                    const bool squeezed =
                        call.rectangleMode == 2 ||
                        (call.rectangleMode != 1 && !samplesFramebufferTile(workload, call) &&
                         !(bothNoOrigin && reachesBothEdges(call.rect, pairInput.scissor)));
                    const float aspect = squeezed ? aspectScale : 1.0f;
                    const float d = squeezed ? misalignment : 0.0f;
                    const vlarn::RenderViewport v = placeViewport(wholePixels(call.rect), call.rectLeftOrigin,
                                                                  call.rectRightOrigin, placed(aspect), d);
                    // Expresses the placed viewport as a scale and centre in clip space. For w
                    // 1280, a viewport at x 160 and 960 wide gives scale 0.75 and offset (480 +
                    // 160 - 640) / 640 = 0. The y offset is subtracted the other way round because
                    // clip y points up.
                    command.screenScale[0] = v.width / w;
                    command.screenScale[1] = v.height / h;
                    command.screenOffset[0] = (v.width / 2.0f + v.x - w / 2.0f) / (w / 2.0f) + halfPixel[0];
                    command.screenOffset[1] = (h / 2.0f - (v.height / 2.0f + v.y)) / (h / 2.0f) + halfPixel[1];
                    // Uses the same aspect and shift as the rectangle itself; otherwise the
                    // scissor would cut at edges the rectangle no longer has.
                    command.scissor = placeRectangle(call.scissor, call.scissorLeftOrigin, call.scissorRightOrigin,
                                                     placed(aspect), d);
                } else {
                    command.type = DrawCommandType::RawTriangles;
                    command.firstIndex = call.firstRawVertex;
                    // Only the squeeze and shift are applied here, without the console-pixel
                    // mapping of the indexed triangles. The vertical scale keeps the blank
                    // command's value.
                    command.screenScale[0] = scaleX;
                    command.screenOffset[0] = offsetX;
                    command.screenOffset[1] = halfPixel[1];
                    command.scissor = placeRectangle(call.scissor, call.scissorLeftOrigin, call.scissorRightOrigin,
                                                     placed(aspectScale), 0.0f);
                }
            }
            group.push_back(commandIndex);
            // Charged for every recorded command, clears and markers too, but not for call indices
            // skipped as out of range.
            if (params.drawCallBudget != nullptr) --*params.drawCallBudget;
        }
    }
    // Entry 0 names the single group. A pair that recorded nothing keeps an empty entry list.
    if (commands_.size() > firstCommand) pair.groupEntries.push_back(0);
}

} // namespace QELD
