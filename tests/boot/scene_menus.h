#pragma once
// The pause-and-dialog scene: the level's per-frame update of the game runs each frame; the script
// asks for a dialog, which the game draws glyph by glyph in its box and closes on A; Start opens
// the pause screen, whose entry list the stick moves over the save file's entries, and Start
// closes it. The save file (entries with flags) is the test's, in the application folder.
#include "boot_scenes.h"

namespace gvda::boot {

const SceneEntry& menus_scene();

} // namespace gvda::boot
