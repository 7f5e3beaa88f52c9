/*
 * Moves framebuffer pixels between RAM words and render textures with compute dispatches, using a
 * pool of buffer slots numbered by slotsUsed. uploadRAM copies words into a slot, lets a shader
 * write the color, depth and change images, and returns a pixel count. readback records the
 * opposite direction into host-readable buffers, and readbackRows hands those out in recording
 * order, so the recorded list must have been executed and waited for in between. flushPending then
 * folds the pool back to one slot, forgets the last upload and empties the readback queue.
 */
#include "qeld/fb/framebuffer_storage.h"

#include <cstring>

namespace QELD {
namespace {

using vlarn::RenderTextureLayout;
namespace Stage = vlarn::RenderBarrierStage;
namespace BufferFlag = vlarn::RenderBufferFlag;

// Pushed to the shaders as raw bytes, so the order and width of the fields are part of the
// interface with them.
struct FbCommonConstants {
    uint32_t offset[2];
    uint32_t resolution[2];
    uint32_t fmt;
    uint32_t siz;
    uint32_t ditherPattern;
    uint32_t ditherRandomSeed;
    uint32_t usesHDR;
};
// Nine 4-byte words without padding.
static_assert(sizeof(FbCommonConstants) == 36);

// Each step of siz doubles the bytes, with siz 0 at half a byte per pixel: a width of 320 gives
// 160 bytes for siz 0 and 640 for siz 2. An odd width at siz 0 rounds down, so 5 pixels give 2
// bytes.
uint32_t rowBytes(uint32_t width, uint32_t siz) { return (width << siz) >> 1; }

void bufferBarrier(vlarn::RenderCommandList* list, vlarn::RenderBarrierStages stages,
                   const vlarn::RenderBuffer* buffer) {
    const vlarn::RenderBufferBarrier barrier = {buffer, 0};
    list->barriers(stages, &barrier, 1, nullptr, 0);
}

/// Re-makes `view` for `siz` unless it already is.
void ensureView(vlarn::RenderBuffer* buffer, std::unique_ptr<vlarn::RenderBufferFormattedView>& view,
                uint32_t& viewSiz, uint32_t siz) {
    if (view != nullptr && viewSiz == siz) return;
    view = buffer->createBufferFormattedView(framebufferViewFormat(siz));
    viewSiz = siz;
}

} // namespace

// Half-byte pixels share the byte format, so a shader has to split them itself. UNKNOWN marks a
// size that uploadRAM and readback turn away before they take a slot.
vlarn::RenderFormat framebufferViewFormat(uint32_t siz) {
    switch (siz) {
    case 0:
    case 1: return vlarn::RenderFormat::R8_UINT;
    case 2: return vlarn::RenderFormat::R16_UINT;
    case 3: return vlarn::RenderFormat::R32_UINT;
    default: return vlarn::RenderFormat::UNKNOWN;
    }
}

// The resize may move every slot, so a reference or pointer to a slot must be taken after the last
// takeSlot call that could grow the list.
FramebufferStorage::Slot& FramebufferStorage::takeSlot(vlarn::RenderWorker* worker, uint32_t index, uint32_t size) {
    if (slots.size() <= index) slots.resize(index + 1);
    Slot& slot = slots[index];
    if (slot.buffer == nullptr || slot.size < size) {
        // Resetting the whole slot also drops the upload buffer, views and descriptor sets, which
        // belong to the old buffer or its size.
        slot = Slot();
        // Formatted reads and writes, copies in and out.
        slot.buffer = worker->device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(
            size, BufferFlag::STORAGE | BufferFlag::FORMATTED | BufferFlag::UNORDERED_ACCESS));
        // This is the capacity, which can exceed what a later, smaller use of the slot needs.
        slot.size = size;
    }
    return slot;
}

uint32_t FramebufferStorage::uploadRAM(vlarn::RenderWorker* worker, RAMUpload* upload, uint32_t width, uint32_t rows,
                                       uint32_t fmt, uint32_t siz, const uint8_t* words, bool skipCompare,
                                       const ShaderLibrary* shaderLibrary) {
    const uint32_t size = rows * rowBytes(width, siz);
    if (size == 0 || framebufferViewFormat(siz) == vlarn::RenderFormat::UNKNOWN) return 0;
    vlarn::RenderDevice* device = worker->device;
    // Made on the first upload and shared by all later ones: a single 4-byte counter, its
    // host-readable copy and the set that binds it for clearing.
    if (outputCountBuffer == nullptr) {
        outputCountBuffer = device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(
            4, BufferFlag::STORAGE | BufferFlag::UNORDERED_ACCESS));
        outputCountReadback = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(4));
        outputCountDescSet = std::make_unique<OutputCountDescriptorSet>(device);
        outputCountDescSet->descriptorSet->setBuffer(outputCountDescSet->gOutputCount, outputCountBuffer.get(), 4);
    }
    // A compare needs an earlier upload since the last flush to compare with. The first upload
    // after flushPending therefore takes the plain path.
    const bool compare = !skipCompare && uploadsSinceFlush_ > 0 && lastUploadSlot_ >= 0;
    const uint32_t index = slotsUsed++;
    Slot& slot = takeSlot(worker, index, size);
    if (slot.uploadBuffer == nullptr) {
        // Sized to the slot's capacity rather than to this upload, so that any later upload that
        // fits the slot also fits here.
        slot.uploadBuffer = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(slot.size));
    }
    ensureView(slot.buffer.get(), slot.uploadView, slot.uploadViewSiz, siz);
    // A descriptor set per upload: one already bound in the list may not be rewritten.
    slot.descSet = std::make_unique<FbChangesDescriptorSet>(device);
    slot.descSet->descriptorSet->setBuffer(slot.descSet->gNewInput, slot.buffer.get(), slot.size, nullptr,
                                           slot.uploadView.get());
    // Looked up after takeSlot, whose resize could have moved the slot.
    Slot* previous = compare ? &slots[uint32_t(lastUploadSlot_)] : nullptr;
    if (previous != nullptr) {
        // The previous words are read through a view in the new upload's format, kept apart from
        // the view that its own upload used.
        ensureView(previous->buffer.get(), previous->compareView, previous->compareViewSiz, siz);
        slot.descSet->descriptorSet->setBuffer(slot.descSet->gCurInput, previous->buffer.get(), previous->size,
                                               nullptr, previous->compareView.get());
        slot.descSet->descriptorSet->setBuffer(slot.descSet->gOutputCount, outputCountBuffer.get(), 4);
    } else {
        // The compare bindings are unused by the upload shader but must be valid.
        slot.descSet->descriptorSet->setBuffer(slot.descSet->gCurInput, slot.buffer.get(), slot.size, nullptr,
                                               slot.uploadView.get());
        slot.descSet->descriptorSet->setBuffer(slot.descSet->gOutputCount, outputCountBuffer.get(), 4);
    }

    void* mapped = slot.uploadBuffer->map();
    // Nothing has been recorded yet and lastUploadSlot_ has not moved, so a later compare still
    // refers to the last upload that went through.
    if (mapped == nullptr) return 0;
    memcpy(mapped, words, size);
    slot.uploadBuffer->unmap();

    vlarn::RenderCommandList* list = worker->commandList.get();
    if (compare) {
        // The counter holds the result of the previous compare, so it is cleared on the GPU first.
        // The second barrier makes the compare shader see the cleared value.
        bufferBarrier(list, Stage::COMPUTE, outputCountBuffer.get());
        list->setPipeline(shaderLibrary->outputCountClearPipeline.get());
        list->setComputePipelineLayout(shaderLibrary->outputCountClearLayout.get());
        list->setComputeDescriptorSet(outputCountDescSet->descriptorSet.get(), 0);
        list->dispatch(1, 1, 1);
        bufferBarrier(list, Stage::COMPUTE, outputCountBuffer.get());
    }
    // The words reach the device-local buffer by a copy, and the barrier after it keeps the shader
    // from reading before the copy is done.
    bufferBarrier(list, Stage::COPY, slot.buffer.get());
    list->copyBufferRegion(slot.buffer.get(), slot.uploadBuffer.get(), size);
    bufferBarrier(list, Stage::COMPUTE, slot.buffer.get());

    const FbCommonConstants constants = {{0, 0}, {width, rows}, fmt, siz, 0, 0, shaderLibrary->usesHDR ? 1u : 0u};
    const vlarn::RenderTextureBarrier toGeneral[] = {{upload->colorImage.get(), RenderTextureLayout::GENERAL},
                                                     {upload->depthImage.get(), RenderTextureLayout::GENERAL},
                                                     {upload->changeImage.get(), RenderTextureLayout::GENERAL}};
    // The shader writes all three images, which needs the general layout; they return to the read
    // layout after the dispatch.
    list->barriers(Stage::COMPUTE, nullptr, 0, toGeneral, 3);
    list->setPipeline(compare ? shaderLibrary->fbChangesComparePipeline.get()
                              : shaderLibrary->fbChangesUploadPipeline.get());
    list->setComputePipelineLayout(compare ? shaderLibrary->fbChangesCompareLayout.get()
                                           : shaderLibrary->fbChangesUploadLayout.get());
    list->setComputePushConstants(0, &constants);
    list->setComputeDescriptorSet(slot.descSet->descriptorSet.get(), 0);
    list->setComputeDescriptorSet(upload->outputDescSet->descriptorSet.get(), 1);
    // One group covers 8 by 8 pixels, rounded up so that partial blocks are covered: 320 by 240
    // gives 40 by 30 groups, and a width of 321 gives 41.
    list->dispatch((width + 7) >> 3, (rows + 7) >> 3, 1);
    const vlarn::RenderTextureBarrier toRead[] = {{upload->colorImage.get(), RenderTextureLayout::SHADER_READ},
                                                  {upload->depthImage.get(), RenderTextureLayout::SHADER_READ},
                                                  {upload->changeImage.get(), RenderTextureLayout::SHADER_READ}};
    list->barriers(Stage::GRAPHICS | Stage::COMPUTE | Stage::COPY, nullptr, 0, toRead, 3);

    lastUploadSlot_ = int32_t(index);
    uploadsSinceFlush_++;
    // Without a compare every pixel counts as changed. The list stays open and nothing is
    // submitted.
    if (!compare) return rows * width;

    bufferBarrier(list, Stage::COPY, outputCountBuffer.get());
    list->copyBufferRegion(outputCountReadback.get(), outputCountBuffer.get(), 4);
    // The one synchronous round trip: callers continue on a list begun again.
    list->end();
    worker->execute();
    worker->wait();
    list->begin();
    // Must follow the wait, when the GPU has finished the work just submitted.
    releaseDeferred();
    uint32_t changed = 0;
    const void* count = outputCountReadback->map();
    if (count != nullptr) memcpy(&changed, count, sizeof(changed));
    outputCountReadback->unmap();
    return changed;
}

// Records the copy of rows firstRow up to but not including endRow. No data can be read by the
// host until the caller has executed the list.
void FramebufferStorage::readback(vlarn::RenderWorker* worker, RenderTarget* target, uint32_t width,
                                  uint32_t firstRow, uint32_t endRow, uint32_t siz, uint32_t fmt,
                                  uint32_t ditherPattern, uint32_t ditherSeed, const ShaderLibrary* shaderLibrary) {
    if (endRow <= firstRow || target == nullptr || target->isEmpty()) return;
    const uint32_t rows = endRow - firstRow;
    const uint32_t size = rows * rowBytes(width, siz);
    if (size == 0 || framebufferViewFormat(siz) == vlarn::RenderFormat::UNKNOWN) return;
    vlarn::RenderDevice* device = worker->device;
    // Comes before the resolved texture is bound or read, so that the shader sees the target's
    // current pixels.
    target->resolveTarget(worker, shaderLibrary);
    if (target->writeToRamDescSet == nullptr) {
        target->writeToRamDescSet = std::make_unique<FbWriteInputDescriptorSet>(device);
        target->writeToRamDescSet->descriptorSet->setTexture(target->writeToRamDescSet->gInput,
                                                             target->getResolvedTexture(),
                                                             RenderTextureLayout::SHADER_READ,
                                                             target->getResolvedTextureView());
    }
    // The shader starts at firstRow in the texture, while the rows land at the start of the
    // buffer, which is why the copy below takes size bytes from its beginning.
    const FbCommonConstants constants = {
        {0, firstRow}, {width, rows}, fmt, siz, ditherPattern, ditherSeed, shaderLibrary->usesHDR ? 1u : 0u};
    const vlarn::RenderPipeline* pipeline = shaderLibrary->fbWriteToRamPipeline.get();
    const vlarn::RenderPipelineLayout* layout = shaderLibrary->fbWriteToRamLayout.get();
    // Depth has its own shaders, with a separate one for targets of two or more samples.
    if (fmt == DepthFormat) {
        const bool multisampled = target->multisampling.sampleCount >= 2;
        pipeline = multisampled ? shaderLibrary->fbWriteToRamFormat5MSPipeline.get()
                                : shaderLibrary->fbWriteToRamFormat5Pipeline.get();
        layout = multisampled ? shaderLibrary->fbWriteToRamFormat5MSLayout.get()
                              : shaderLibrary->fbWriteToRamFormat5Layout.get();
    }
    // The last slot when it is large enough, else a new one (its buffer may be pending).
    uint32_t index = slotsUsed > 0 ? slotsUsed - 1 : 0;
    // The last upload's slot is passed over because a later uploadRAM compares with its words.
    // With three slots used and slot 2 the last upload, slot 3 is taken.
    if (slotsUsed == 0 || slots[index].size < size || int32_t(index) == lastUploadSlot_) index = slotsUsed++;
    Slot& slot = takeSlot(worker, index, size);
    ensureView(slot.buffer.get(), slot.outputView, slot.outputViewSiz, siz);
    slot.writeDescSet = std::make_unique<FbWriteOutputDescriptorSet>(device);
    slot.writeDescSet->descriptorSet->setBuffer(slot.writeDescSet->gOutput, slot.buffer.get(), slot.size, nullptr,
                                                slot.outputView.get());
    // Each recorded readback has its own buffer, since its rows are fetched later and must outlive
    // the reuse of the slot.
    if (readbacks.size() <= readbacksRecorded) readbacks.resize(readbacksRecorded + 1);
    Readback& destination = readbacks[readbacksRecorded];
    if (destination.buffer == nullptr || destination.size < size) {
        destination.buffer = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(size));
        destination.size = size;
    }
    destination.firstRow = firstRow;

    vlarn::RenderCommandList* list = worker->commandList.get();
    const vlarn::RenderTextureBarrier toRead = {target->getResolvedTexture(), RenderTextureLayout::SHADER_READ};
    const vlarn::RenderBufferBarrier toWrite = {slot.buffer.get(), 0};
    list->barriers(Stage::COMPUTE, &toWrite, 1, &toRead, 1);
    list->setPipeline(pipeline);
    list->setComputePipelineLayout(layout);
    list->setComputePushConstants(0, &constants);
    list->setComputeDescriptorSet(slot.writeDescSet->descriptorSet.get(), 0);
    list->setComputeDescriptorSet(target->writeToRamDescSet->descriptorSet.get(), 1);
    list->dispatch((width + 7) >> 3, (rows + 7) >> 3, 1);
    bufferBarrier(list, Stage::COPY, slot.buffer.get());
    list->copyBufferRegion(destination.buffer.get(), slot.buffer.get(), size);
    readbacksRecorded++;
}

bool FramebufferStorage::readbackRows(uint32_t firstRow, uint32_t endRow, uint32_t width, uint32_t siz,
                                      uint8_t* destination) {
    // A false return leaves the entry in place, so it can be asked for again. An empty row range
    // succeeds and still consumes the entry.
    if (readbacksConsumed >= readbacksRecorded || endRow < firstRow) return false;
    Readback& source = readbacks[readbacksConsumed];
    if (firstRow < source.firstRow) return false;
    const uint64_t rowSize = rowBytes(width, siz);
    // Offsets count from the first recorded row. For rows 10 to 12 of a readback that began at row
    // 8, at width 320 and siz 2, begin is 2 * 640 = 1280 and end is 2560.
    const uint64_t begin = uint64_t(firstRow - source.firstRow) * rowSize;
    const uint64_t end = uint64_t(endRow - source.firstRow) * rowSize;
    if (end > source.size) return false;
    const vlarn::RenderRange range = {begin, end};
    const auto* mapped = static_cast<const uint8_t*>(source.buffer->map(0, &range));
    if (mapped == nullptr) return false;
    // The range only tells map which bytes will be read; the pointer is taken as the start of the
    // buffer, hence the added begin.
    memcpy(destination, mapped + begin, size_t(end - begin));
    source.buffer->unmap();
    readbacksConsumed++;
    return true;
}

void FramebufferStorage::flushPending() {
    // Keeps the newest slot as slot 0. With three in use, slot 0 goes to deferred_, slot 2 moves
    // to 0, and an empty slot stays at 2. The old slot 0 is held rather than destroyed because
    // recorded work may still use its buffer.
    if (slotsUsed > 1) {
        deferred_.push_back(std::move(slots[0]));
        slots[0] = std::move(slots[slotsUsed - 1]);
        slots[slotsUsed - 1] = Slot();
        slotsUsed = 1;
    }
    // The next upload will not compare, and readbacks not yet fetched are dropped while their
    // buffers stay for reuse.
    lastUploadSlot_ = -1;
    uploadsSinceFlush_ = 0;
    readbacksRecorded = 0;
    readbacksConsumed = 0;
}

} // namespace QELD
