#pragma once
// The "Draw call library" window: the draw-call presets by name, and the preset that "Create draw
// call mod" filled, stored under a name the user gives.
#include "qeld/preset_draw_call.h"

namespace QELD {

/// Draws the window for one frame. Toggling, deleting and adding presets go through
/// `DrawCallPresets::setPreset` and `removePreset`, which empty the resolution cache; a new preset
/// needs a name no preset has yet (`errorText` says why it was not added).
void drawDrawCallLibrary(DrawCallPresetLibrary& editor, DrawCallPresets& presets, const MaterialPresets& materials);

} // namespace QELD
