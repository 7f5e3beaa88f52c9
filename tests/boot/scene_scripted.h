#pragma once
// Pelbo's scripted actions (the action group whose steps move him by a script of timed steps):
// scenes in Pelbo's level, driven by the harness's controller from the level's start, in which
// what a player meets puts him into one of those actions: a door whose warp leads to an arrival
// object of one of the game's arrival kinds (the arrival table is game data: the scenes' image
// holds one of the test's), or an object of an interaction kind whose handler starts one. Each
// scene holds the action's steps to what they leave in his record and his object, and names the
// actions it never reached.
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot::scripted {

/// The scenes, by name: "arrival-N" for the arrival kinds, and the touching ones.
const std::vector<SceneEntry>& scripted_scenes();

} // namespace gvda::boot::scripted
