#pragma once
// The vertex inputs of the generated raster pipelines: position, texture coordinate and colour,
// each in a per-vertex buffer slot of its own.
#include "vlarn/render_types.h"

namespace QELD {

inline constexpr vlarn::RenderInputSlot RasterInputSlots[3] = {
    {0, 16, vlarn::RenderInputSlotClassification::PER_VERTEX_DATA},
    {1, 8, vlarn::RenderInputSlotClassification::PER_VERTEX_DATA},
    {2, 16, vlarn::RenderInputSlotClassification::PER_VERTEX_DATA},
};

inline constexpr vlarn::RenderInputElement RasterInputElements[3] = {
    {"POSITION", 0, 0, vlarn::RenderFormat::R32G32B32A32_FLOAT, 0, 0},
    {"TEXCOORD", 0, 1, vlarn::RenderFormat::R32G32_FLOAT, 1, 0},
    {"COLOR", 0, 2, vlarn::RenderFormat::R32G32B32A32_FLOAT, 2, 0},
};

} // namespace QELD
