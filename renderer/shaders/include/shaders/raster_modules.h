#pragma once
// The embedded SPIR-V raster modules, each built with and without descriptor indexing.
#include <cstddef>
#include <cstdint>

namespace QELD {

enum class RasterModule : uint32_t {
    /// Specialiser modules: the key comes from specialisation constants 0-4.
    VertexSmooth,
    VertexFlat,
    PixelSmooth,
    PixelSmoothMS,
    PixelFlat,
    PixelFlatMS,
    /// Uber modules: the key is read per draw from set 0, binding 6.
    UberVertex,
    UberPixel,
    UberPixelMS,
    /// Post-blend noise pixel shaders.
    NoiseFirst,
    NoiseSecond,
    NoiseThird,
    Count
};

struct RasterModuleBlob {
    const uint32_t* words = nullptr;
    size_t byteSize = 0;
};

/// The embedded module (or its test override).
RasterModuleBlob rasterModule(RasterModule module, bool descriptorIndexing);

/// The module's name, as "PixelFlatMS".
const char* rasterModuleName(RasterModule module);

/// Test hook: the module reads as `blob` until it is called again with an empty blob.
void overrideRasterModuleForTesting(RasterModule module, bool descriptorIndexing, RasterModuleBlob blob);

} // namespace QELD
