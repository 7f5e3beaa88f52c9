#pragma once
// The framebuffer renderer's view of a closed workload: its draw calls in the order of their
// constant records and shader keys, each pair's projections, the viewports, the tile sources and
// the CPU vertex lists the raw draws and the indexed draws read.
#include <span>
#include <vector>

#include "qeld/fb/framebuffer_draw_input.h"
#include "qeld/textures/tile_descriptor.h"
#include "qeld/workload.h"

namespace QELD {

/// Refills `input` from `workload` after the full sync set its keys and constants; the GPU
/// buffers are left to the thread that draws it.
void buildFramebufferInput(const Workload& workload, FramebufferWorkloadInput& input);

/// Gives the tile sources of `input` the texture hashes `workload`'s records hold now (a later
/// pass hashes its pairs' textures after the earlier passes reached RDRAM).
void refreshTileHashes(const Workload& workload, FramebufferWorkloadInput& input);

/// The operations pair `p` starts with into `out`: those of `operations` (the workload's tile
/// copies and reinterpretations, lined up with the draw data's list from its end) it lists.
void pairStartOperations(const Workload& workload, size_t p, std::span<const FramebufferOperation> operations,
                         std::vector<FramebufferOperation>& out);
/// Gives each pair of `input` its start operations and `manager` to make them with; false when
/// no pair has any.
bool addFramebufferOperations(const Workload& workload, std::span<const FramebufferOperation> operations,
                              FramebufferManager& manager, FramebufferWorkloadInput& input);

} // namespace QELD
