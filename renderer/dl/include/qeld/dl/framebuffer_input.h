#pragma once
// The framebuffer renderer's view of a closed workload: its draw calls in the order of their
// constant records and shader keys, each pair's projections, the viewports, the tile sources and
// the CPU vertex lists the raw draws and the indexed draws read.
#include "qeld/fb/framebuffer_draw_input.h"
#include "qeld/textures/tile_descriptor.h"
#include "qeld/workload.h"

namespace QELD {

/// Refills `input` from `workload` after the full sync set its keys and constants; the GPU
/// buffers are left to the thread that draws it.
void buildFramebufferInput(const Workload& workload, FramebufferWorkloadInput& input);

} // namespace QELD
