#pragma once
// View sequences of the image's: Pelbo walks into an object that holds and launches him, and its
// hold plays the sequence of the launch, two scripts of shots and the step that ends it, each
// frame of the sequence player held to its step and each script to the rows it hands on.
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot::views {

/// "views-1", "views-2", ...: each plays its own two of the scripts.
const std::vector<SceneEntry>& views_scenes();

} // namespace gvda::boot::views
