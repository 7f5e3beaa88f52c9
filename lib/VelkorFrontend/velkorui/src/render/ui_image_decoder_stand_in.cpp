/*
 * Turns in-memory DDS or PNG bytes, or raw RGBA8 pixels, into a GPU texture by filling an upload
 * buffer and recording copy commands. The first four bytes choose the path: DDS keeps its planned
 * format and mip chain, while PNG is decoded to RGBA8 and goes through setRGBA32 with a single
 * mip. Nothing is submitted here, so the upload buffer is handed back to the caller and must
 * outlive execution of the command list. Textures are left in the COPY_DEST layout, so a
 * transition is still needed before sampling.
 */
#include "render/ui_image_decoder_stand_in.h"

#include <stb_image.h>

#include <cstring>

#include "qeld/textures/dds.h"

namespace velkorui {

namespace {

// Only the first half of the eight-byte PNG signature; stb_image parses the rest.
constexpr uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};

// Returns null on failure, but uploadBuffer may already hold a new buffer by then, so judge
// success by the returned texture.
std::unique_ptr<UiImageDecoderStandIn::Texture> loadDDS(vlarn::RenderDevice* device, vlarn::RenderCommandList* list,
                                                        const std::vector<uint8_t>& bytes,
                                                        std::unique_ptr<vlarn::RenderBuffer>& uploadBuffer) {
    QELD::DDS::UploadPlan plan;
    if (QELD::DDS::planUpload(bytes.data(), bytes.size(), plan) != QELD::DDS::Error::None) return nullptr;
    // The texture below is created through Texture2D, so plans of another dimension are refused
    // before any GPU object exists.
    if (plan.renderDimension != 2) return nullptr;
    const auto format = vlarn::RenderFormat(plan.renderFormat);
    auto texture = std::make_unique<UiImageDecoderStandIn::Texture>();
    texture->texture = device->createTexture(
        vlarn::RenderTextureDescription::Texture2D(plan.width, plan.height, plan.mipLevels, format));
    if (texture->texture == nullptr) return nullptr;
    uploadBuffer = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(plan.bufferSize));
    auto* mapped = uploadBuffer != nullptr ? static_cast<uint8_t*>(uploadBuffer->map()) : nullptr;
    if (mapped == nullptr) return nullptr;
    QELD::DDS::fillUpload(plan, bytes.data(), mapped);
    uploadBuffer->unmap();
    const vlarn::RenderTextureBarrier toCopy = {texture->texture.get(), vlarn::RenderTextureLayout::COPY_DEST};
    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    // All mips share one upload buffer; each copy finds its level through bufferOffset and
    // rowLength from the plan.
    for (uint32_t mip = 0; mip < plan.mipLevels; mip++) {
        const QELD::DDS::MipPlan& m = plan.mips[mip];
        list->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(texture->texture.get(), mip),
                                vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                    uploadBuffer.get(), format, m.width, m.height, 1, m.rowLength, m.bufferOffset),
                                0, 0, 0, nullptr);
    }
    texture->format = format;
    texture->width = plan.info.width;
    texture->height = plan.info.height;
    texture->mipCount = plan.mipLevels;
    // Counts the upload buffer's bytes, row padding included, rather than the GPU allocation.
    texture->memorySize = plan.bufferSize;
    return texture;
}

std::unique_ptr<UiImageDecoderStandIn::Texture> loadPNG(vlarn::RenderDevice* device, vlarn::RenderCommandList* list,
                                                        const std::vector<uint8_t>& bytes,
                                                        std::unique_ptr<vlarn::RenderBuffer>& uploadBuffer) {
    int width = 0, height = 0, channels = 0;
    // The final 4 forces four channels whatever the file stores, which is why the source pitch
    // below is width * 4.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) return nullptr;
    auto texture = std::make_unique<UiImageDecoderStandIn::Texture>();
    const bool made = UiImageDecoderStandIn::setRGBA32(texture.get(), device, list, pixels, uint32_t(width),
                                                       uint32_t(height), uint32_t(width) * 4, uploadBuffer);
    // The pixels can go now because setRGBA32 has already copied them into the upload buffer.
    stbi_image_free(pixels);
    return made ? std::move(texture) : nullptr;
}

} // namespace

// Rounds a row up to a multiple of 256 bytes: width 100 gives 400, padded to 512, while width 64
// gives exactly 256.
uint32_t rgba8UploadPitch(uint32_t width) { return (width * 4 + 255) & ~255u; }

// Copies RGBA8 rows between differing pitches, leaving destination padding unwritten. Expects a
// height of at least 1.
void writeUploadRows(uint8_t* dst, uint32_t dstPitch, const uint8_t* src, uint32_t srcPitch, uint32_t width,
                     uint32_t height) {
    const size_t rowBytes = size_t(width) * 4;
    if (dstPitch == srcPitch) {
        // The last row is copied without its padding, so the source may end right after its final
        // pixel.
        memcpy(dst, src, size_t(srcPitch) * (height - 1) + rowBytes);
        return;
    }
    for (uint32_t y = 0; y < height; y++) memcpy(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, rowBytes);
}

void recordRGBA8Copy(vlarn::RenderCommandList* list, const vlarn::RenderTexture* texture,
                     const vlarn::RenderBuffer* buffer, uint32_t width, uint32_t height, uint32_t pitch) {
    const vlarn::RenderTextureBarrier toCopy = {texture, vlarn::RenderTextureLayout::COPY_DEST};
    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    // The footprint takes its row length in texels, hence pitch / 4: a 512-byte pitch becomes 128.
    list->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(texture),
                            vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                buffer, vlarn::RenderFormat::R8G8B8A8_UNORM, width, height, 1, pitch / 4),
                            0, 0, 0, nullptr);
}

std::unique_ptr<UiImageDecoderStandIn::Texture> UiImageDecoderStandIn::loadTextureFromBytes(
    vlarn::RenderDevice* device, vlarn::RenderCommandList* list, const std::vector<uint8_t>& bytes,
    std::unique_ptr<vlarn::RenderBuffer>& uploadBuffer) {
    // Guards both four-byte comparisons below, and also turns away empty input.
    if (bytes.size() < 4) return nullptr;
    if (memcmp(bytes.data(), "DDS ", 4) == 0) return loadDDS(device, list, bytes, uploadBuffer);
    if (memcmp(bytes.data(), kPngSignature, 4) == 0) return loadPNG(device, list, bytes, uploadBuffer);
    return nullptr;
}

// Fills in the caller's Texture; rowPitch is the source stride in bytes. The descriptive fields
// are written only on success.
bool UiImageDecoderStandIn::setRGBA32(Texture* texture, vlarn::RenderDevice* device, vlarn::RenderCommandList* list,
                                      const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                                      std::unique_ptr<vlarn::RenderBuffer>& uploadBuffer) {
    const vlarn::RenderFormat format = vlarn::RenderFormat::R8G8B8A8_UNORM;
    texture->texture = device->createTexture(vlarn::RenderTextureDescription::Texture2D(width, height, 1, format));
    if (texture->texture == nullptr) return false;
    const uint32_t pitch = rgba8UploadPitch(width);
    // Widening before the multiply keeps the size in 64 bits: a pitch of 65536 times a height of
    // 65536 would wrap to 0 in 32.
    uploadBuffer = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(uint64_t(pitch) * height));
    auto* mapped = uploadBuffer != nullptr ? static_cast<uint8_t*>(uploadBuffer->map()) : nullptr;
    if (mapped == nullptr) {
        // Drops the texture so that a failed call doesn't leave one whose contents were never
        // uploaded.
        texture->texture.reset();
        return false;
    }
    writeUploadRows(mapped, pitch, pixels, rowPitch, width, height);
    uploadBuffer->unmap();
    recordRGBA8Copy(list, texture->texture.get(), uploadBuffer.get(), width, height, pitch);
    texture->format = format;
    texture->width = width;
    texture->height = height;
    texture->mipCount = 1;
    texture->memorySize = uint64_t(pitch) * height;
    return true;
}

} // namespace velkorui
