#pragma once
// The cache of compiled raster shaders. Stand-in: the hold-back query alone.
#include "qeld/workload.h"

namespace QELD {

class RasterShaderCache {
public:
    /// True when the workload should wait for shaders still compiling.
    bool holdsBack(const Workload& /*workload*/) const { return false; }
};

} // namespace QELD
