#include "qeld/fb/render_target_manager.h"

namespace QELD {

void createColorTarget(vlarn::RenderDevice* device, PoolTarget& target, uint32_t width, uint32_t height, bool hdr) {
    const vlarn::RenderFormat format =
        hdr ? vlarn::RenderFormat::R16G16B16A16_UNORM : vlarn::RenderFormat::R8G8B8A8_UNORM;
    target.framebuffer.reset();
    target.texture = device->createTexture(vlarn::RenderTextureDescription::Texture2D(
        width, height, 1, format, vlarn::RenderTextureFlag::RENDER_TARGET));
    const vlarn::RenderTexture* attachments[] = {target.texture.get()};
    vlarn::RenderFramebufferDescription description;
    description.colorAttachments = attachments;
    description.colorAttachmentsCount = 1;
    target.framebuffer = device->createFramebuffer(description);
    target.format = format;
    target.width = width;
    target.height = height;
}

RenderTarget presentRecord(const PoolTarget& target) {
    RenderTarget record;
    record.texture = target.texture.get();
    record.format = target.format;
    record.width = target.width;
    record.height = target.height;
    record.resolutionScale[0] = target.resolutionScale[0];
    record.resolutionScale[1] = target.resolutionScale[1];
    record.downsampleFactor = target.downsampleFactor;
    return record;
}

PoolTarget& RenderTargetManager::get(const RenderTargetKey& key) {
    PoolTarget& target = targets_[key];
    target.key = key;
    return target;
}

void RenderTargetManager::setup(vlarn::RenderDevice* device, PoolTarget& target, uint32_t width, uint32_t height,
                                const float resolutionScale[2], uint32_t downsampleFactor, bool hdr) {
    const vlarn::RenderFormat format =
        hdr ? vlarn::RenderFormat::R16G16B16A16_UNORM : vlarn::RenderFormat::R8G8B8A8_UNORM;
    if (target.texture == nullptr || target.width != width || target.height != height || target.format != format) {
        createColorTarget(device, target, width, height, hdr);
    }
    target.resolutionScale[0] = resolutionScale[0];
    target.resolutionScale[1] = resolutionScale[1];
    target.downsampleFactor = downsampleFactor;
    if (target.key.type == RenderTargetType::Color) storage_->set(target.key.address, presentRecord(target));
}

void RenderTargetManager::reset() {
    for (const auto& entry : targets_) {
        if (entry.first.type == RenderTargetType::Color) storage_->remove(entry.first.address);
    }
    targets_.clear();
}

} // namespace QELD
