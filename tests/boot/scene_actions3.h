#pragma once
// Pelbo under water: scenes in Pelbo's level (scene_pelbo.h) driven by the harness's controller,
// with the checks every touching scene shares (scene_touch.h), that take him through the actions
// of the submerged group: an object picked up, carried and thrown while swimming, the cap that
// sinks him to the bottom (standing, walking, jumping and falling there, with and without the
// object), the knock-backs of the water, the two ways of losing his last health there, and a whirl
// that pulls him in.
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot::actions3 {

/// The scenes, by their `--image` names.
const std::vector<SceneEntry>& scenes();

} // namespace gvda::boot::actions3
