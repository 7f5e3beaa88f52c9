#pragma once
// Object behaviours of Pelbo's level run past their first states: objects placed by the level's
// command script with behaviour scripts of the test's that run the game's per-frame dispatchers,
// whose states follow from what their routines react to (Pelbo's distance, timers, partners, the
// floor). Each scene holds every state it reaches to what its routine leaves.
#include "boot_scenes.h"

namespace gvda::boot::states2 {

/// An object that rises from the ground near Pelbo, holds an object it spawned, throws it at him,
/// and sinks back once he is far; the thrown object's flight and burst.
const SceneEntry& thrower_scene();
/// Objects that claim a free partner from a chain of candidates, hop and give it back; an object
/// that slides out to 250 and back.
const SceneEntry& hopper_scene();
/// An object tied to an anchor by a chain that watches Pelbo and lunges at him.
const SceneEntry& tethered_scene();
/// A guard that idles, wanders, flees from Pelbo and is squashed by his punch.
const SceneEntry& wanderer_scene();

} // namespace gvda::boot::states2
