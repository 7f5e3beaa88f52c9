#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <vector>

// The per-frame event pump of the main thread: routes SDL events to the interface,
// the binding scan, player assignment, the controller registry, motion processing and
// the mouse accumulators, and decides whether the mouse aims in the game.
namespace velkorinput {

void poll_events();
/// True means quit.
bool handle_event(const SDL_Event& event);
void queue_event_unless_capturing(const SDL_Event& event);
bool is_fullscreen_shortcut(SDL_Scancode scancode, uint16_t modifiers);
/// Whether the pump has seen a quit.
bool pump_exit_requested();
const std::vector<std::filesystem::path>& get_dropped_files();

/// Clears the pump's flags and lists; for tests.
void reset_events_for_testing();

} // namespace velkorinput
