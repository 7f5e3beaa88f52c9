#pragma once
#include <cstdint>

// The game's own options: registered on the graphics tab, read by the patched game code.
namespace gvda {

/// Makes every settings tab, adds the game's options to the graphics tab and loads
/// every configuration. Throws std::filesystem::filesystem_error when the application
/// folder cannot be made.
void init_config();

namespace game_options {
/// 1 when "input_lag" is Reduced, else 0.
uint32_t input_lag_reduced();
/// The game's level-of-detail scale: 1 for Original, 4 for High, 0 (always most detailed) for Highest.
uint32_t level_of_detail();
/// The game's draw-distance scale: 4 for High, else 1.
uint32_t draw_distance_scale();
} // namespace game_options

} // namespace gvda
