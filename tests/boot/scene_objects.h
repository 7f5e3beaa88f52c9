#pragma once
// The scene "objects": a command script that places many objects in the hand-made scene's area, each
// with a behaviour script of its own that runs one of the game's per-frame object routines, and a
// stand-in for the player's object, which those routines read as the other object.
#include "boot_scenes.h"

namespace gvda::boot {

const SceneEntry& objects_scene();

} // namespace gvda::boot
