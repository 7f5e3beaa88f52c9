#pragma once
// The game's own options: registered on the graphics tab; their values reach the patch
// symbols that the patched game code reads (velkor/patch_symbols.h).
namespace gvda {

/// Makes every settings tab, adds the game's options to the graphics tab and loads
/// every configuration. Throws std::filesystem::filesystem_error when the application
/// folder cannot be made.
void init_config();

} // namespace gvda
