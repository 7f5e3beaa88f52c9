#pragma once
// The parts of Pelbo's level a player meets between the touches: a platform of the game's own
// routine that carries him, an enemy that chases him and that he defeats, a launcher that throws
// him, a pause in the middle of the level, and a warp into a second level with its own start and
// exit. Each scene runs in Pelbo's level (scene_pelbo.h) driven by the harness's controller, with
// the checks every touching scene shares (scene_touch.h) and its own.
#include "boot_scenes.h"

namespace gvda::boot::play {

const SceneEntry& platform_scene();
const SceneEntry& enemy_scene();
const SceneEntry& launcher_scene();
const SceneEntry& pause_scene();
const SceneEntry& second_level_scene();
/// The game's per-frame object routines that no other scene runs, on objects of their own in the level.
const SceneEntry& level_objects_scene();

} // namespace gvda::boot::play
