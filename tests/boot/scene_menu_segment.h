#pragma once
// The menu segment's 3-D scene system, entered as the game enters it: the level script loads the
// segment's code, runs the command that carves the segment's memory from the main pool and sets a
// scene mode up, and the area's function node hands the mode to the main segment's display
// callback, which builds the mode's frame every frame and has the segment's end-of-frame routine
// run after the frame's task. The scene's objects come from build lists of the test's in the data
// segment (segment 4) that the set-ups load.
#include "boot_scenes.h"

namespace gvda::boot::menu_segment {

const std::vector<SceneEntry>& scenes();

} // namespace gvda::boot::menu_segment
