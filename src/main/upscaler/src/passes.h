// The fifteen passes, one per factor (2 to 6) and colour format, built in pass_factor*.cpp.
#pragma once

#include "upscaler/pixel_art_upscaler.h"

#include <cstdint>

namespace gvda::upscaler {

using UpscalePassFn = void (*)(const std::uint32_t* source, std::uint32_t* target, std::int32_t width,
                               std::int32_t height, const UpscaleSettings& settings, std::int32_t first_row,
                               std::int32_t last_row);

/// The passes of one factor, indexed by colour format.
extern const UpscalePassFn kPassesFactor2[3];
extern const UpscalePassFn kPassesFactor3[3];
extern const UpscalePassFn kPassesFactor4[3];
extern const UpscalePassFn kPassesFactor5[3];
extern const UpscalePassFn kPassesFactor6[3];

} // namespace gvda::upscaler
