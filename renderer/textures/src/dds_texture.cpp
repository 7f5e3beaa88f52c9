/*
 * Turns DDS bytes into a GPU texture by planning the layout, filling a mapped staging buffer and
 * recording one copy per mip level. Nothing is submitted here, so the texture and the buffer in
 * `slot` must live until the command list has run. A refusal records no commands, returns false
 * and gives its reason through `problem` if that is set.
 */
#include <qeld/textures/dds_texture.h>

#include <qeld/textures/dds.h>

namespace QELD::DDS {

bool loadTexture(Texture& texture, vlarn::RenderDevice* device, vlarn::RenderCommandList* list, const uint8_t* bytes,
                 size_t size, vlarn::RenderPool* pool, std::unique_ptr<vlarn::RenderBuffer>& slot,
                 PoolMutex* poolLock, const char** problem) {
    auto refuse = [&](const char* why) {
        if (problem != nullptr) *problem = why;
        return false;
    };
    UploadPlan plan;
    // Planned before any GPU object is made, so bad bytes leave `texture` and `slot` as they were.
    const Error error = planUpload(bytes, size, plan, maxImageDimension(*device));
    if (error != Error::None) return refuse(errorText(error));

    vlarn::RenderTextureDescription description;
    description.dimension = vlarn::RenderTextureDimension(plan.renderDimension);
    description.width = plan.width;
    description.height = plan.height;
    // Stays 1 for a volume too, since the plan holds its first slice alone.
    description.depth = 1;
    description.mipLevels = plan.mipLevels;
    description.arraySize = 1;
    description.format = vlarn::RenderFormat(plan.renderFormat);
    texture.texture = device->createTexture(description);
    texture.format = plan.renderFormat;
    texture.width = plan.width;
    texture.height = plan.height;
    texture.mipmaps = plan.mipLevels;
    slot.reset();
    if (texture.texture != nullptr) slot = createStagingBuffer(device, plan.bufferSize, pool, poolLock);
    uint8_t* mapped = slot != nullptr ? static_cast<uint8_t*>(slot->map()) : nullptr;
    if (mapped == nullptr) {
        // A failed map or a null object gives no texture, never one of garbage.
        texture.texture.reset();
        slot.reset();
        return refuse(kNoGPUTexture);
    }
    // This is the staging size, including row and offset padding.
    texture.memorySize = plan.bufferSize;
    fillUpload(plan, bytes, mapped);
    slot->unmap();

    // The copies need the texture in this layout. It is still in it on return, so the caller has
    // to add the transition for sampling.
    const vlarn::RenderTextureBarrier toCopy = {texture.texture.get(), vlarn::RenderTextureLayout::COPY_DEST};
    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    const vlarn::RenderFormat format = vlarn::RenderFormat(plan.renderFormat);
    for (uint32_t i = 0; i < plan.mipLevels; i++) {
        const MipPlan& mip = plan.mips[i];
        list->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(texture.texture.get(), i),
                                vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                    slot.get(), format, mip.width, mip.height, 1, mip.rowLength, mip.bufferOffset),
                                0, 0, 0, nullptr);
    }
    return true;
}

} // namespace QELD::DDS
