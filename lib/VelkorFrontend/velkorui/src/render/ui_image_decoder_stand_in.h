#pragma once
// Stand-in for the texture cache's loading from file bytes and its RGBA32 upload: the least the
// UI's named images need, replaced whole by the texture cache.
#include <cstdint>
#include <memory>
#include <vector>

#include "vlarn/render_interface.h"

namespace velkorui {

struct UiImageDecoderStandIn {
    /// A texture made from bytes; the caller takes `texture` and frees the rest.
    struct Texture {
        std::unique_ptr<vlarn::RenderTexture> texture;
        vlarn::RenderFormat format = vlarn::RenderFormat::UNKNOWN;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t mipCount = 0;
        uint64_t memorySize = 0;
    };

    /// A texture from the bytes of a DDS file (its format and mips) or a PNG file (RGBA8), its
    /// uploads recorded on `list` from `uploadBuffer`, which must live until the list has run;
    /// the texture is left in the copy-destination layout. Null for other or broken bytes.
    static std::unique_ptr<Texture> loadTextureFromBytes(vlarn::RenderDevice* device, vlarn::RenderCommandList* list,
                                                         const std::vector<uint8_t>& bytes,
                                                         std::unique_ptr<vlarn::RenderBuffer>& uploadBuffer);

    /// Makes an R8G8B8A8_UNORM texture of width x height (one mip) from rows `rowPitch` bytes
    /// apart and records its upload on `list` from a new `uploadBuffer` of 256-byte aligned rows.
    /// False (nothing recorded) when the texture or the buffer cannot be made or mapped.
    static bool setRGBA32(Texture* texture, vlarn::RenderDevice* device, vlarn::RenderCommandList* list,
                          const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                          std::unique_ptr<vlarn::RenderBuffer>& uploadBuffer);
};

/// Bytes between rows of an RGBA8 upload of `width` pixels: width x 4 rounded up to 256.
uint32_t rgba8UploadPitch(uint32_t width);
/// Writes `height` rows of width x 4 bytes (`srcPitch` apart) to `dst`, rows `dstPitch` apart.
void writeUploadRows(uint8_t* dst, uint32_t dstPitch, const uint8_t* src, uint32_t srcPitch, uint32_t width,
                     uint32_t height);
/// Records a copy-stage barrier of `texture` to the copy-destination layout and the copy of an
/// R8G8B8A8 region of width x height from `buffer` (rows `pitch` bytes apart) into mip 0.
void recordRGBA8Copy(vlarn::RenderCommandList* list, const vlarn::RenderTexture* texture,
                     const vlarn::RenderBuffer* buffer, uint32_t width, uint32_t height, uint32_t pitch);

} // namespace velkorui
