#pragma once
// The multisampling description of the render targets. Stand-in until the framebuffer library's own.
#include <cstdint>

#include "vlarn/render_types.h"

namespace QELD {

/// 1, 2, 4 or 8 samples (any other count gives 1) at fixed positions in 1/16 pixel; the
/// positions are enabled only when the device supports programmable sample locations.
vlarn::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported);

} // namespace QELD
