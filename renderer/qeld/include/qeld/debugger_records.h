#pragma once
// Records a workload keeps for the frame debugger: the interpreter's warnings, S2D commands and
// vertex modifications.
#include <cstdint>
#include <string>

namespace QELD {

/// A note of the interpreter on a load operation, a texture tile or a draw call.
struct DebugWarning {
    /// 0 load operation, 1 texture tile (both with `index`), 2 draw call (with the triple).
    uint32_t kind = 0;
    std::string text;
    /// Workload-wide load-operation or tile index.
    uint32_t index = 0;
    uint32_t pairIndex = 0;
    uint32_t projectionIndex = 0;
    uint32_t callIndex = 0;
};

/// The draw calls one S2D command made, and the texture it drew.
struct S2DCommand {
    uint32_t pairIndex = 0;
    uint32_t projectionIndex = 0;
    uint32_t callIndex = 0;
    uint32_t callCount = 0;
    uint64_t textureHash = 0;
};

/// A vertex modification: `vertex` holds bit 0 set for Z and the vertex number in bits 1-31.
struct VertexModify {
    uint32_t vertex = 0;
    uint32_t value = 0;
};

} // namespace QELD
