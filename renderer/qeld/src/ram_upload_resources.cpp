/*
 * Builds the image sets that carry uploads and pools them by id. A set is written through one
 * descriptor set and read through the other, both bound to the same three images. getOrCreate
 * marks an entry in use, release makes it idle, and a later request under a new id either takes
 * over an idle set or destroys it.
 */
#include "qeld/ram_upload_resources.h"

#include <algorithm>

namespace QELD {

std::unique_ptr<RAMUpload> makeRAMUpload(vlarn::RenderDevice* device, uint32_t width, uint32_t height, bool usesHDR) {
    auto made = std::make_unique<RAMUpload>();
    RAMUpload& upload = *made;
    upload.width = std::max(1u, width);
    upload.height = std::max(1u, height);
    // Storage access is needed because the output descriptor set below binds these images for
    // writing.
    const auto storage = vlarn::RenderTextureFlag::STORAGE | vlarn::RenderTextureFlag::UNORDERED_ACCESS;
    upload.colorImage = device->createTexture(vlarn::RenderTextureDescription::Texture2D(
        upload.width, upload.height, 1, RenderTarget::colorBufferFormat(usesHDR), storage));
    upload.depthImage = device->createTexture(vlarn::RenderTextureDescription::Texture2D(
        upload.width, upload.height, 1, vlarn::RenderFormat::R32_FLOAT, storage));
    upload.changeImage = device->createTexture(vlarn::RenderTextureDescription::Texture2D(
        upload.width, upload.height, 1, vlarn::RenderFormat::R8_UINT, storage));
    upload.colorImage->setName("RAM Upload Color");
    upload.changeImage->setName("RAM Upload Changes");
    upload.depthImage->setName("RAM Upload Depth");
    upload.drawDescSet = std::make_unique<FbChangesDrawDescriptorSet>(device);
    vlarn::RenderDescriptorSet* draw = upload.drawDescSet->descriptorSet.get();
    // Binding records the layout but does not change it, so a barrier must bring the images to
    // SHADER_READ before this set is drawn with, and to GENERAL before the output set is used.
    draw->setTexture(upload.drawDescSet->gColor, upload.colorImage.get(), vlarn::RenderTextureLayout::SHADER_READ);
    draw->setTexture(upload.drawDescSet->gDepth, upload.depthImage.get(), vlarn::RenderTextureLayout::SHADER_READ);
    draw->setTexture(upload.drawDescSet->gBoolean, upload.changeImage.get(), vlarn::RenderTextureLayout::SHADER_READ);
    upload.outputDescSet = std::make_unique<FbChangesOutputDescriptorSet>(device);
    vlarn::RenderDescriptorSet* output = upload.outputDescSet->descriptorSet.get();
    output->setTexture(upload.outputDescSet->gOutputChangeColor, upload.colorImage.get(),
                       vlarn::RenderTextureLayout::GENERAL);
    output->setTexture(upload.outputDescSet->gOutputChangeDepth, upload.depthImage.get(),
                       vlarn::RenderTextureLayout::GENERAL);
    output->setTexture(upload.outputDescSet->gOutputChangeBoolean, upload.changeImage.get(),
                       vlarn::RenderTextureLayout::GENERAL);
    return made;
}

RAMUploadResources::Entry* RAMUploadResources::find(uint64_t id) {
    const auto found = entries_.find(id);
    return found != entries_.end() ? &found->second : nullptr;
}

RAMUploadResources::Entry& RAMUploadResources::getOrCreate(uint64_t id, vlarn::RenderDevice* device, uint32_t width,
                                                           uint32_t height, bool usesHDR) {
    // The same clamp as in makeRAMUpload, so a request of width 0 matches a set stored with width
    // 1.
    width = std::max(1u, width);
    height = std::max(1u, height);
    if (Entry* entry = find(id)) {
        entry->inUse = true;
        return *entry;
    }
    auto reusable = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& entry = it->second;
        const bool sameSize = entry.upload != nullptr && entry.upload->width == width &&
                              entry.upload->height == height && entry.usesHDR == usesHDR;
        // Keeps entries in use and the first idle match, erasing other idle ones. With two idle
        // 320x240 sets and one idle 640x480, a 320x240 request keeps the first. The saved iterator
        // must survive these erasures.
        if (entry.inUse || (sameSize && reusable == entries_.end())) {
            if (!entry.inUse) reusable = it;
            ++it;
        } else {
            it = entries_.erase(it);
        }
    }
    Entry fresh;
    if (reusable != entries_.end()) {
        // The set must be moved out before its entry is erased, or it would be destroyed with it.
        fresh.upload = std::move(reusable->second.upload);
        entries_.erase(reusable);
    } else {
        fresh.upload = makeRAMUpload(device, width, height, usesHDR);
    }
    fresh.usesHDR = usesHDR;
    fresh.inUse = true;
    return entries_[id] = std::move(fresh);
}

void RAMUploadResources::release(uint64_t id) {
    // Images stay alive until a request for a new id reuses or destroys them. Unknown ids are
    // ignored.
    if (Entry* entry = find(id)) entry->inUse = false;
}

void RAMUploadResources::releaseAll() {
    for (auto& [id, entry] : entries_) entry.inUse = false;
}

size_t RAMUploadResources::inUse() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e.second.inUse; }));
}

} // namespace QELD
