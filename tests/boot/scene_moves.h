#pragma once
// Pelbo's moves at ledges and ceilings and in long falls, and the answers to the questions objects
// ask him, in his level driven by the harness's controller (scene_pelbo.h) with the checks every
// touching scene shares (scene_touch.h): the ledge of a box he takes hold of in a jump (with a lip
// over its side, from which he climbs at once; without one, where he lets go, and climbs slowly),
// the climb down onto its far ledge and slowly up again, a hang from a ceiling he jumps into, a
// walk off a high floor onto hard ground, and the dialogs of the asker and of the pair's parent
// answered.
#include "boot_scenes.h"

namespace gvda::boot::moves {

const SceneEntry& ledge_scene();
const SceneEntry& ledge_climbs_scene();
const SceneEntry& bare_ledge_scene();
const SceneEntry& burning_wall_scene();
const SceneEntry& hang_scene();
const SceneEntry& long_fall_scene();
const SceneEntry& asker_answered_scene();
const SceneEntry& pair_answered_scene();

} // namespace gvda::boot::moves
