#pragma once
// The multisampling record every raster pipeline and render target is made with.
#include <cstdint>

#include "vlarn/render_types.h"

namespace QELD {

/// Without programmable sample locations: one sample. Otherwise the count asked for (0 counts as
/// 1); from 2 samples on the locations are enabled, with the fixed positions of 2, 4 and 8 samples
/// (cells of the 8 x 8 grid) and zero positions for other counts.
vlarn::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported);

} // namespace QELD
