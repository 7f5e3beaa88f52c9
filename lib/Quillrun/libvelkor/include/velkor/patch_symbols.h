#pragma once
#include "velkor/recomp.h"

#include <cstdint>

// The host functions behind the manual patch symbols that read the game's options and
// the display. Their inputs are set from outside: the game options through the
// setters (called by the options' change callbacks), the display through a provider.
// Setters may run on any thread; the values are atomics.
namespace velkor::patches {

/// What the aspect-ratio functions need of the window and the graphics configuration.
struct DisplayState {
    int window_width = 0;
    int window_height = 0;
    int32_t aspect_ratio_mode = 0; // 1: expand
    int32_t hud_ratio_mode = 0;    // 0: the game's, 1: clamped to 16:9, other: the target
};
using display_state_provider_t = DisplayState (*)();

/// Installs the display source; null restores the default (no window, original ratio).
void set_display_state_provider(display_state_provider_t provider);
DisplayState get_display_state();

/// Game option values; the initial ones equal the options' defaults.
void set_input_lag_reduced(bool reduced); // initially true
void set_level_of_detail(uint32_t level); // 0 Original, 1 High (initial), 2 Highest
void set_draw_distance(uint32_t value);   // 0 Original, 1 High (initial)

/// The ratio the game should draw at for its own ratio `game_ratio`; never narrower.
float target_aspect_ratio(float game_ratio, const DisplayState& display);
float hud_aspect_ratio(float game_ratio, const DisplayState& display);
/// 1 for Original, 4 for High, 0 for Highest (always the most detailed); 1 otherwise.
uint32_t level_of_detail_scale();
/// 4 for High, else 1.
uint32_t draw_distance_scale();
bool input_lag_reduced();

} // namespace velkor::patches

// Host functions of the manual patch symbols.
extern "C" {
velkor_func_t velkor_load_overlays;           // 0x8F000000
velkor_func_t velkor_get_target_aspect_ratio; // 0x8F000014
velkor_func_t velkor_get_hud_aspect_ratio;    // 0x8F000018
velkor_func_t velkor_get_input_lag_reduced;   // 0x8F00001C
velkor_func_t velkor_get_level_of_detail;     // 0x8F000020
velkor_func_t velkor_get_draw_distance_scale; // 0x8F00002C
velkor_func_t velkor_get_screen_border_size;  // 0x8F000030
}
