#pragma once
// The camera's shots in Pelbo's level: an object holds and launches Pelbo, and its hold plays the
// launch's view sequence, whose entries the image holds: shot steps, the sequence scripts that hand
// rows of shots to the row runner, and the steps that end a sequence. Each entry runs for its
// frames; each shot the scenes know is held to what it leaves in the view and the sequence's work.
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot::camera {

/// "shots-1", "shots-2", ...: each plays its own entries.
const std::vector<SceneEntry>& camera_scenes();

} // namespace gvda::boot::camera
