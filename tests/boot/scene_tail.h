#pragma once
// Object behaviours of the game's own that the other scenes never reach, in Pelbo's level
// (scene_pelbo.h) driven by the harness's controller: per-frame routines and state dispatchers
// placed on objects of their own, each scene with checks of what their routines write.
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot::tail {

/// The scenes of this file, by their `--image` names.
const std::vector<SceneEntry>& scenes();

} // namespace gvda::boot::tail
