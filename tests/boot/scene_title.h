#pragma once
// The game's boot into its first menu, as far as the synthetic image allows: the level script
// (game data, the test's) loads the menu segment's code from its ROM place and runs the start
// screen until Start, then the number selector until Start; what the chosen number would start
// (a level's scripts, models and texts) is game data the image does not have, so the scene stops
// there in a loop of object passes.
#include "boot_scenes.h"

namespace gvda::boot {

const SceneEntry& title_scene();
/// The command that loads the menu segment's code and data from its ROM place to its game address.
Script menu_segment_load();
/// The ROM offset of a game address of the menu segment's code and data.
uint32_t menu_rom_offset(uint32_t vram);

} // namespace gvda::boot
