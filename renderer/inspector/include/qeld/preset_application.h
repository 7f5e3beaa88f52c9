#pragma once
// The preset steps of the renderer state's full synchronisation: the global lights once per
// workload, then per draw call the materials its key resolves to, with their lights.
#include <vector>

#include "qeld/draw_call.h"
#include "qeld/preset_draw_call.h"
#include "qeld/preset_lights.h"
#include "qeld/preset_material.h"

namespace QELD {

/// Appends, unchanged, the enabled lights of every enabled preset, both in name order.
void addGlobalLights(const LightsPresets& lightsPresets, std::vector<LightDescription>& workloadLights);

/// Copies the enabled attributes and the interpolation flag of `material` into the draw call and
/// appends its lights preset's enabled lights, scaled, tinted and moved to the draw call's last
/// model matrix.
void applyMaterial(const PresetMaterial& material, DrawCall& call, const LightsPresets& lightsPresets,
                   const std::vector<mat4>& modelMatrices, std::vector<LightDescription>& workloadLights);

/// Builds the draw call's key and applies every material it resolves to, in order. The draw call's
/// default material is set before.
void applyDrawCallPresets(DrawCall& call, const std::vector<TextureTile>& tiles, DrawCallPresets& drawCallPresets,
                          const MaterialPresets& materialPresets, const LightsPresets& lightsPresets,
                          const std::vector<mat4>& modelMatrices, std::vector<LightDescription>& workloadLights);

} // namespace QELD
