#pragma once
// The formats of the renderer's render targets. `QELD::RenderTarget` derives from this record, so
// its users read `RenderTarget::colorBufferFormat(usesHDR)` and the others through it.
#include <cstdint>

#include "vlarn/render_types.h"

namespace QELD {

struct RenderTargetFormats {
    /// 16-bit unsigned normalised RGBA with `usesHDR`, else 8-bit.
    static constexpr vlarn::RenderFormat colorBufferFormat(bool usesHDR) {
        return vlarn::RenderFormat((uint32_t(usesHDR) ^ 1u) * 9u + 11u);
    }
    static constexpr vlarn::RenderFormat depthBufferFormat() { return vlarn::RenderFormat::D32_FLOAT; }
    /// The largest width or height of any target or tile copy.
    static constexpr uint32_t maxDimension = 16384;
};
static_assert(RenderTargetFormats::colorBufferFormat(true) == vlarn::RenderFormat::R16G16B16A16_UNORM);
static_assert(RenderTargetFormats::colorBufferFormat(false) == vlarn::RenderFormat::R8G8B8A8_UNORM);

} // namespace QELD
