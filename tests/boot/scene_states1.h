#pragma once
// Object behaviours of the game's own run through their states in Pelbo's level: each object is
// placed by the level's command script with a behaviour script of the test's that runs the game's
// per-frame dispatcher, and its states follow from what the dispatcher's handlers react to (Pelbo's
// distance and attacks, timers, the parent's state, the floor). Each scene holds every state change
// to what its handler leaves.
#include "boot_scenes.h"

namespace gvda::boot::states {

/// The flying object of func_8031129C: circling, hit by Pelbo, rising, returning, swooping.
const SceneEntry& flyer_scene();
/// The pair of func_8030FFF8 with their parent of func_8030EA9C.
const SceneEntry& pair_scene();
/// The same pair with Pelbo beside one child, whose steps his punches hit.
const SceneEntry& pair_hit_scene();
/// The pair's parent from its own start: the children made, woken and active, the exchange begun.
const SceneEntry& pair_start_scene();
/// The object of func_80312070 asking Pelbo its message.
const SceneEntry& asker_scene();

} // namespace gvda::boot::states
