#pragma once
// The game's boot into its first menu, as far as the synthetic image allows: the level script
// (game data, the test's) loads the menu segment's code from its ROM place and runs the start
// screen until Start, then the number selector until Start; what the chosen number would start
// (a level's scripts, models and texts) is game data the image does not have, so the scene stops
// there in a loop of object passes.
#include "boot_scenes.h"

namespace gvda::boot {

const SceneEntry& title_scene();

} // namespace gvda::boot
