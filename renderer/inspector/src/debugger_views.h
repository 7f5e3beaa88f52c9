#pragma once
// What the "Debugger" tab's views share within one frame.
#include <cstdint>
#include <span>
#include <string>

#include "qeld/debugger_state.h"
#include "qeld/debugger_tab.h"
#include "qeld/preset_draw_call.h"
#include "qeld/texture_replacement_panel.h"

namespace QELD {

struct DebuggerView {
    DebuggerState& state;
    DebuggerWorkload& workload;
    FramebufferManager* framebufferManager = nullptr;
    TextureReplacementContext replacement;
    DrawCallKey& drawCallKey;
    bool& createPreset;
};

/// The packed colours of the tab.
struct HighlightColors {
    uint32_t highlight;
    uint32_t groupZero;
    uint32_t allNative;
    uint32_t someNative;
    uint32_t noneNative;
    uint32_t noTiles;
};
const HighlightColors& highlightColors();

/// The names of an image format, a pixel size and a tile's addressing ("Unknown (%d)" for values
/// without one).
std::string imageFormatName(uint32_t format);
std::string pixelSizeName(uint32_t size);
std::string addressingName(uint32_t addressing);

/// The pair's projection records in use.
std::span<const ProjectionRecord> projectionsOf(const FramebufferPair& pair);
/// The recorded draw call at a pair, projection and call index, or null when any index lies past
/// what the workload holds.
DrawCall* recordedCall(DebuggerWorkload& workload, uint32_t pairIndex, uint32_t projectionIndex, uint32_t callIndex);
/// Sets the highlight of every recorded call of a projection.
void highlightProjection(DebuggerWorkload& workload, const ProjectionRecord& projection, uint32_t color);

/// "0x%08X (POS %u ... EDIT %u)" of the group at `groupIndex`; nothing for one past the list.
void drawMatrixGroup(const DebuggerWorkload& workload, uint32_t groupIndex);
/// The four rows as "%f %f %f %f".
void drawMatrixRows(const mat4& m);

/// The content of an open "Operation #" node.
void drawFramebufferOperation(const FramebufferOperation& operation);
/// The node of call `callIndex` of an open projection; `projectionRevealed` tells whether the
/// reveal forced its projection open.
void drawDrawCallNode(DebuggerView& view, const FramebufferPair& pair, const ProjectionRecord& projection,
                      uint32_t callIndex, bool projectionRevealed);

} // namespace QELD
