#pragma once
// Talking in Pelbo's level: the level of the Pelbo scene with a talking object beside Pelbo's
// start, the harness's controller in place of the game's controller script. The object's
// conversation routine puts Pelbo into the action that turns him to it and holds him while the
// dialog it asks for is shown; A closes the dialog, the object releases Pelbo, who stands again.
// Then R, which the camera's update reads, is pressed twice: it toggles the alternative modes.
#include "boot_scenes.h"

namespace gvda::boot {

const SceneEntry& talk_scene();

} // namespace gvda::boot
