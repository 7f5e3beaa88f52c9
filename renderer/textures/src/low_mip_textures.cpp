/*
 * Creates a texture for each record that has no placeholder yet and records the commands that fill
 * them all from one upload buffer. Everything that can return false comes before the first
 * command, so a failure leaves the list, the slot, the placeholders and the counter as they were.
 * The copies read the buffer when the list executes, so the slot has to keep it alive until that
 * work is done.
 */
#include <qeld/textures/low_mip_textures.h>

#include <qeld/textures/texture.h>

#include <algorithm>
#include <cstring>

namespace QELD {
namespace {

// Counts the halvings of the longer side down to 1, plus the full size: 256x64 gives 9 levels.
uint32_t fullMipChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1) levels++;
    return levels;
}

} // namespace

bool uploadLowMipTextures(vlarn::RenderDevice* device, vlarn::RenderCommandList* list, const std::vector<uint8_t>& file,
                          const LowMipMap& records, std::unique_ptr<vlarn::RenderBuffer>& slot,
                          LowMipPlaceholders& placeholders, uint64_t& byteCounter) {
    // The path and record pointers refer to elements of the caller's map, which must not change
    // while these are in use.
    struct Made {
        const std::string* path;
        const LowMipTexture* record;
        std::unique_ptr<Texture> texture;
    };
    std::vector<Made> made;
    uint64_t total = 0;
    for (const auto& [path, record] : records) {
        // Skipping records without copies also means that no texture with zero levels is
        // requested.
        if (placeholders.count(path) != 0 || record.copies.empty()) continue;
        // An unknown format or more levels than the size has would be an invalid texture.
        if (record.renderFormat == 0 || record.mipCount > fullMipChain(record.width, record.height)) return false;
        auto texture = std::make_unique<Texture>();
        texture->texture = device->createTexture(vlarn::RenderTextureDescription::Texture2D(
            record.width, record.height, record.mipCount, vlarn::RenderFormat(record.renderFormat)));
        if (texture->texture == nullptr) return false;
        texture->format = record.renderFormat;
        texture->width = record.width;
        texture->height = record.height;
        texture->mipmaps = record.mipCount;
        texture->memorySize = record.byteSize;
        total += record.byteSize;
        made.push_back({&path, &record, std::move(texture)});
    }
    // Nothing new to upload counts as success, and the slot keeps the buffer it had.
    if (made.empty()) return true;
    std::unique_ptr<vlarn::RenderBuffer> buffer =
        device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(file.size()));
    void* mapped = buffer != nullptr ? buffer->map() : nullptr;
    if (mapped == nullptr) return false;
    // The whole file is copied, so a record's file offsets serve unchanged as offsets into the
    // buffer.
    memcpy(mapped, file.data(), file.size());
    buffer->unmap();

    std::vector<vlarn::RenderTextureBarrier> barriers;
    barriers.reserve(made.size());
    for (const Made& m : made) barriers.push_back({m.texture->texture.get(), vlarn::RenderTextureLayout::COPY_DEST});
    // One batch moves all the new textures to the copy layout, which the copies below rely on;
    // nothing here moves them out of it afterwards.
    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
    for (Made& m : made) {
        const vlarn::RenderFormat format = vlarn::RenderFormat(m.record->renderFormat);
        for (uint32_t level = 0; level < m.record->copies.size(); level++) {
            const LowMipCopy& copy = m.record->copies[level];
            list->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(m.texture->texture.get(), level),
                                    vlarn::RenderTextureCopyLocation::PlacedFootprint(buffer.get(), format, copy.width,
                                                                                      copy.height, 1, copy.rowLength,
                                                                                      copy.fileOffset),
                                    0, 0, 0, nullptr);
        }
        ReplacementMap::LowMipPlaceholder& placeholder = placeholders[*m.path];
        // Ownership passes on only after the texture's copies are recorded, as they take its
        // pointer from here.
        placeholder.texture = std::move(m.texture);
        placeholder.used = 0;
    }
    // This frees any buffer the slot held before, so earlier commands that read from that one must
    // have finished.
    slot = std::move(buffer);
    byteCounter += total;
    return true;
}

} // namespace QELD
