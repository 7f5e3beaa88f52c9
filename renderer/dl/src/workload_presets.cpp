/*
 * Applies the draw call, material and light presets to a finished workload. It collects the global
 * lights and decodes the textures once, then rebuilds each draw call reached through the pairs'
 * projections, runs the presets on it and stores the resulting material as a record in
 * drawCallBounds.
 */
#include "qeld/dl/workload_presets.h"

#include "qeld/dl/debugger_view.h"
#include "qeld/dl/draw_call_record.h"
#include "qeld/preset_application.h"

namespace QELD {

void applyWorkloadPresets(Workload& workload, DrawCallPresets& drawCallPresets, const MaterialPresets& materialPresets,
                          const LightsPresets& lightsPresets) {
    DrawData& data = workload.drawData;
    workload.presetLights.clear();
    addGlobalLights(lightsPresets, workload.presetLights);
    std::vector<TextureTile> tiles(data.textures.size());
    for (size_t i = 0; i < tiles.size(); i++) tiles[i] = debuggerTextureTile(readRecord<TextureRecord>(data.textures[i]));
    data.drawCallBounds.clear();
    const size_t pairCount = std::min<size_t>(workload.framebufferPairCount, workload.framebufferPairs.size());
    for (size_t p = 0; p < pairCount; p++) {
        const FramebufferPair& pair = workload.framebufferPairs[p];
        for (uint32_t k = 0; k < pair.projectionCount && k < pair.projections.size(); k++) {
            for (const uint32_t index : pair.projections[k].drawCalls) {
                // Projections refer to draws by index; one past the list is skipped and adds no
                // record.
                if (index >= data.drawCalls.size()) continue;
                DrawCall call = debuggerDrawCall(readRecord<DrawCallRecord>(data.drawCalls[index]), data.triangleIndices, 0);
                // Each draw starts from a default material with interpolation on, so nothing
                // carries over from the draw before.
                call.materialDescription = MaterialDescription();
                call.interpolationEnabled = true;
                applyDrawCallPresets(call, tiles, drawCallPresets, materialPresets, lightsPresets, data.transforms,
                                     workload.presetLights);
                DrawCallMaterialRecord record;
                record.material = call.materialDescription;
                // Cleared after the presets have run, so the stored record has no attribute
                // enabled whatever they set.
                record.material.enabledAttributes = 0;
                record.interpolationEnabled = call.interpolationEnabled ? 1 : 0;
                data.drawCallBounds.emplace_back();
                writeRecord(data.drawCallBounds.back(), record);
            }
        }
    }
}

} // namespace QELD
