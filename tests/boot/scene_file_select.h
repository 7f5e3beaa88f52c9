#pragma once
// The menu segment's file-select menu as the game runs it: the level script loads the menu
// segment, places the menu's object (whose behaviour sets the menu up, spawns the main page's
// buttons and runs the per-frame dispatch on the active button) and calls the menu's own loop
// each frame until it gives a chosen slot; every button runs the button behaviour of the game's
// behaviour segment (the test's script at its address), and the area's function node runs the
// cursor and the page texts. The stick moves the cursor, A clicks: the scripted input opens and
// leaves the pages (a slot's score page, a copy between slots, the option page) and chooses a slot.
#include "boot_scenes.h"

namespace gvda::boot {

const SceneEntry& file_select_scene();
/// The item-row screen of the same segment: the screen's object (the test's behaviour) counts the
/// current course's items of a save file of the test's, builds the row of item objects (each
/// running the item behaviour step) and moves the selection by the stick; the area's function node
/// draws the screen's texts.
const SceneEntry& item_row_scene();

} // namespace gvda::boot
