#pragma once
// Script commands on the test's own scripts: objects in Pelbo's level whose behaviour scripts run
// the object script's commands one frame after another (the variables' arithmetic and random
// values, the fields they set, spawns, calls, jumps, waits and loops), each frame's effect held to
// the command's relation with the object as it was before the frame.
#include "boot_scenes.h"

namespace gvda::boot::script_commands {

const SceneEntry& object_commands_scene();

} // namespace gvda::boot::script_commands
