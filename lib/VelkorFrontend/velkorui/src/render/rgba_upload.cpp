/*
 * Prepares tightly packed RGBA8 pixels for a texture copy: a row pitch, a row-by-row write into
 * mapped memory, and the recorded copy. The same pitch must go to all three steps.
 */
#include "render/rgba_upload.h"

#include <cstring>

namespace velkorui {

// Width 64 gives 256 bytes exactly; width 65 needs 260 and gets 512.
uint32_t rgba8UploadPitch(uint32_t width) { return (width * 4 + 255) & ~255u; }

void writeUploadRows(uint8_t* dst, uint32_t dstPitch, const uint8_t* src, uint32_t srcPitch, uint32_t width,
                     uint32_t height) {
    const size_t rowBytes = size_t(width) * 4;
    if (dstPitch == srcPitch) {
        // The last row adds only its pixels, so padding after it is neither read nor written;
        // `height` must be at least 1.
        memcpy(dst, src, size_t(srcPitch) * (height - 1) + rowBytes);
        return;
    }
    for (uint32_t y = 0; y < height; y++) memcpy(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, rowBytes);
}

void recordRGBA8Copy(vlarn::RenderCommandList* list, const vlarn::RenderTexture* texture,
                     const vlarn::RenderBuffer* buffer, uint32_t width, uint32_t height, uint32_t pitch) {
    const vlarn::RenderTextureBarrier toCopy = {texture, vlarn::RenderTextureLayout::COPY_DEST};
    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    // The footprint takes its row length in pixels, hence pitch / 4.
    list->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(texture),
                            vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                buffer, vlarn::RenderFormat::R8G8B8A8_UNORM, width, height, 1, pitch / 4),
                            0, 0, 0, nullptr);
}

} // namespace velkorui
