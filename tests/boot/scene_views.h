#pragma once
// View sequences and view regions of the image's. Sequences: Pelbo walks into an object that holds
// and launches him, and its hold plays the sequence of the launch, two scripts of shots and the
// step that ends it, each frame of the sequence player held to its step and each script to the
// rows it hands on. Regions: the level's table of view regions names region routines in one box
// round the level, each walk held to its box tests and the fixed eye point its routines leave.
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot::views {

/// "views-1", "views-2", ...: each plays its own two of the scripts; "regions-1", ...: each runs
/// its own region routines.
const std::vector<SceneEntry>& views_scenes();

} // namespace gvda::boot::views
