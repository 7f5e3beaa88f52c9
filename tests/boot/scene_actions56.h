#pragma once
// Pelbo's actions that hold on to something, in his level driven by the harness's controller
// (scene_pelbo.h), with the checks every touching scene shares (scene_touch.h) and their own: a
// pole he catches in a standing jump, climbs to its top and jumps off; objects he picks up with a
// punch (a heavy one he walks with and throws, one he takes by its tail and swings round); dives
// that slide to a stop, one into an object he picks up and puts down at once; the ledge of a box
// he takes hold of in a jump; a star whose dance keeps him in the level and asks the save panel,
// and one under water whose dance leaves the level; the climbs down onto that ledge and up from it.
#include "boot_scenes.h"

namespace gvda::boot::actions56 {

const SceneEntry& pole_top_scene();
const SceneEntry& heavy_swing_scene();
const SceneEntry& dive_place_scene();
const SceneEntry& ledge_scene();
const SceneEntry& star_stays_scene();
const SceneEntry& star_water_scene();
const SceneEntry& ledge_climbs_scene();

} // namespace gvda::boot::actions56
