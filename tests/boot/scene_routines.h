#pragma once
// Scenes of placed objects, one for each stretch of the game code's object routines: each places a
// stand-in for the player's object and one object for each routine, run once a frame from its
// behaviour script, and checks what a few of them write.
#include "boot_scenes.h"

namespace gvda::boot {

/// "objects-main2", "objects-main3" and "objects-main4": routines of those folders of generated/;
/// "objects-main5-7": of main5, main6 and main7.
const SceneEntry& objects_main2_scene();
const SceneEntry& objects_main3_scene();
const SceneEntry& objects_main4_scene();
const SceneEntry& objects_main57_scene();
/// "objects-extra": routines of every folder that those scenes leave out.
const SceneEntry& objects_extra_scene();
const SceneEntry& objects_extra2_scene();

} // namespace gvda::boot
