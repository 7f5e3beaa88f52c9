#pragma once
// RGBA8 texture uploads through a staging buffer of 256-byte aligned rows.
#include <cstdint>
#include "vlarn/render_interface.h"

namespace velkorui {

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
