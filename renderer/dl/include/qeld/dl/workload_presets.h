#pragma once
// The full sync's preset step: the global lights, then every draw call's material.
#include "qeld/preset_draw_call.h"
#include "qeld/preset_lights.h"
#include "qeld/workload.h"

namespace QELD {

/// Refills the workload's preset lights with the enabled global lights, then, for every draw call
/// of its pairs in draw order, starts from the default material (interpolated), applies the
/// materials its key resolves to and appends its `DrawCallMaterialRecord` to `drawCallBounds`.
void applyWorkloadPresets(Workload& workload, DrawCallPresets& drawCallPresets, const MaterialPresets& materialPresets,
                          const LightsPresets& lightsPresets);

} // namespace QELD
