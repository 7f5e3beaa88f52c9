#pragma once
#include <string>

#include "shaders/render_params.h"

namespace QELD {

/// The generated entry texts of one specialised raster shader.
struct RasterShaderSource {
    std::string vertexText;
    std::string pixelText;
};

/// Generates the vertex and pixel entry texts with the key built in as
/// `getRenderParams()`; they call the raster library's `RasterVS` / `RasterPS`.
RasterShaderSource generateRasterShaderSource(const RenderParams& params);

} // namespace QELD
