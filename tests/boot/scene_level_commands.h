#pragma once
// The command script's own commands on a script of the test's: in the hand-made scene's area, a
// script that runs, one frame a step, the flow commands no other scene's script uses (calls and
// returns, the conditional call and skips, the second wait, frames entered, jumped and left), the
// pool's mark and release, the compressed loads, the scene slot's and the node table's commands,
// a screen transition, the area's release, the music's fade and the video features; each step's
// effect on the interpreter's state, the pool, the segments and the slot's record is held to its
// command at the end of the step's object pass. The set-up also builds a node graph from a
// node-layout script of the test's with the node commands no other layout uses.
#include "boot_scenes.h"

namespace gvda::boot::level_commands {

const SceneEntry& level_commands_scene();

} // namespace gvda::boot::level_commands
