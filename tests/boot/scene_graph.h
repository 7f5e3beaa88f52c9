#pragma once
// The display routines of graph nodes, in Pelbo's level: node-layout scripts of the test's name the
// game's routines in function nodes of the area, of Pelbo's model and of objects' models, and the
// game's graph walk calls them as it draws each frame. Every call the walk makes while drawing is
// held to what the routine leaves: the display list it gives back, the node's drawing layer and
// fields, and the game's words it writes, against what it read before the call.
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot::graph {

/// The scenes.
const std::vector<SceneEntry>& graph_scenes();

} // namespace gvda::boot::graph
