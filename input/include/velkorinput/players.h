#pragma once
#include <SDL2/SDL.h>

#include <cstdint>

// Player assignment: single-player mode, the committed player table that the game
// reads and the one collected by the player-assignment screen.
namespace velkorinput {

struct PlayerRecord {
    SDL_GameController* controller = nullptr;
    uint8_t keyboard = 0;
    int64_t assigned_time = 0;
};

/// Players a collection needs before it is complete.
constexpr uint32_t players_required = 1;
/// Players outside single-player mode.
constexpr uint32_t multiplayer_player_count = 4;

/// Nanoseconds of the monotonic clock since the input layer first asked for it.
int64_t input_time_now();

void set_single_player_mode(bool single_player);
bool is_single_player_mode();
uint32_t get_num_players();
/// The record at `index` (below 128) of the committed or the in-progress table.
const PlayerRecord& get_player(int32_t index, bool in_progress);
uint32_t get_player_count(bool in_progress);
bool is_player_index_valid(uint32_t index, bool in_progress);
bool all_players_assigned();
/// 0 controller, 1 keyboard, 2 none.
int32_t get_player_input_type(uint32_t index, bool in_progress);
bool is_assigning_players();
void start_player_assignment();
void stop_player_assignment();
void commit_player_assignment();
void add_keyboard_player();
bool is_player_assignment_full();
bool is_player_assignment_open();
bool is_next_player_slot(int32_t index);
bool is_keyboard_assigned();
int64_t time_since_player_assigned(uint32_t index);
/// Collects players from button and key presses; called for every event.
void handle_player_assignment_event(const SDL_Event& event);
/// True while players are being assigned or a binding is scanned: the interface gets no events.
bool is_capturing_input();

/// Back to the state at program start; for tests.
void reset_players_for_testing();
/// Replaces input_time_now's clock (null restores the monotonic one); for tests.
void set_input_clock_for_testing(int64_t (*clock)());

} // namespace velkorinput
