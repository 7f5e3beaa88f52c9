/*
 * Tracks which controller or keyboard belongs to each player, in a committed table and a second
 * one that fills while an assignment runs. start_player_assignment empties the second table, SDL
 * events append records to it, and commit_player_assignment copies it over the first and selects
 * each player's profile. Stopping and committing both raise players_changed, which the next event
 * passed to the handler turns into calls to the host's hooks. Functions with an in_progress
 * argument use it to pick the table.
 */
#include "velkorinput/players.h"

#include <array>
#include <chrono>

#include "velkorinput/controllers.h"
#include "velkorinput/host.h"
#include "velkorinput/profiles.h"
#include "velkorinput/scan.h"

namespace velkorinput {

namespace {

// Records fill from index 0 without gaps, so count is both the number of players and the next free
// slot.
struct PlayerTable {
    std::array<PlayerRecord, max_players> records{};
    uint32_t count = 0;
};

struct PlayerState {
    PlayerTable committed;
    PlayerTable in_progress;
    bool single_player = false;
    bool assigning = false;
    bool players_changed = false;
};

PlayerState state;

PlayerTable& table(bool in_progress) { return in_progress ? state.in_progress : state.committed; }

// Lets get_player return a valid reference for an index out of range.
const PlayerRecord empty_record{};

int64_t (*test_clock)() = nullptr;

} // namespace

int64_t input_time_now() {
    if (test_clock != nullptr) return test_clock();
    // Set by the first call, so times are nanoseconds since then and not since program start.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

void set_input_clock_for_testing(int64_t (*clock)()) { test_clock = clock; }

void set_single_player_mode(bool single_player) {
    // Runs only on the change from single player to multiplayer, while the mode still reads as
    // single player.
    if (state.single_player && !single_player) {
        register_unknown_controllers();
    }
    state.single_player = single_player;
}

bool is_single_player_mode() { return state.single_player; }
uint32_t get_num_players() { return state.single_player ? 1 : multiplayer_player_count; }
size_t get_configured_player_count() { return multiplayer_player_count; }

const PlayerRecord& get_player(int32_t index, bool in_progress) {
    if (index < 0 || size_t(index) >= max_players) {
        return empty_record;
    }
    return table(in_progress).records[size_t(index)];
}

uint32_t get_player_count(bool in_progress) { return table(in_progress).count; }

bool is_player_index_valid(uint32_t index, bool in_progress) {
    return index < table(in_progress).count && index < max_players;
}

bool all_players_assigned() { return state.committed.count >= players_required; }

// Returns 0 for a controller, 1 for a keyboard and 2 for neither or an invalid index. A record
// with both counts as a controller.
int32_t get_player_input_type(uint32_t index, bool in_progress) {
    if (!is_player_index_valid(index, in_progress)) {
        return 2;
    }
    const PlayerRecord& record = table(in_progress).records[index];
    if (record.controller != nullptr) return 0;
    return record.keyboard ? 1 : 2;
}

bool is_assigning_players() { return state.assigning; }

// The committed table is left alone, so the current players keep their devices until a commit.
void start_player_assignment() {
    state.assigning = true;
    state.in_progress = PlayerTable{};
}

// Unlike a commit, this leaves the committed table unchanged, but the hooks still run on the next
// event.
void stop_player_assignment() {
    state.assigning = false;
    state.players_changed = true;
}

void commit_player_assignment() {
    state.assigning = false;
    state.players_changed = true;
    state.committed = state.in_progress;
    for (uint32_t i = 0; i < state.committed.count; i++) {
        const PlayerRecord& record = state.committed.records[i];
        if (record.controller != nullptr) {
            const int32_t profile = get_controller_profile_index(record.controller);
            // A controller without a profile leaves the player's earlier controller profile
            // selected.
            if (profile >= 0) {
                set_player_profile_index(i, profile, InputDevice::Controller);
            }
        } else {
            set_player_profile_index(i, get_mp_keyboard_profile_index(i), InputDevice::Keyboard);
        }
    }
}

void add_keyboard_player() {
    PlayerTable& t = state.in_progress;
    if (t.count < max_players) {
        t.records[t.count++] = PlayerRecord{nullptr, 1, input_time_now()};
    }
}

bool is_player_assignment_full() { return state.in_progress.count >= players_required; }
bool is_player_assignment_open() { return state.assigning && state.in_progress.count < players_required; }
// With two players assigned, only index 2 is the next slot.
bool is_next_player_slot(int32_t index) { return state.assigning && index >= 0 && uint32_t(index) == state.in_progress.count; }

bool is_keyboard_assigned() {
    for (const PlayerRecord& record : state.in_progress.records) {
        if (record.keyboard) return true;
    }
    return false;
}

// Reads the in-progress table, and returns 0 for a slot that has not been filled.
int64_t time_since_player_assigned(uint32_t index) {
    if (index >= max_players || index >= state.in_progress.count) {
        return 0;
    }
    return input_time_now() - state.in_progress.records[index].assigned_time;
}

void handle_player_assignment_event(const SDL_Event& event) {
    // A pending change uses up the event, so the event that triggers the hooks cannot also assign
    // a device.
    if (state.players_changed) {
        const HostHooks& hooks = get_host_hooks();
        if (hooks.close_assign_players_modal) hooks.close_assign_players_modal();
        state.players_changed = false;
        if (hooks.refresh_controls_page) hooks.refresh_controls_page();
        return;
    }
    if (!state.assigning) {
        return;
    }
    PlayerTable& t = state.in_progress;
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        SDL_GameController* controller = get_controller_by_instance_id(event.cbutton.which);
        for (PlayerRecord& record : t.records) {
            // Pressing again only renews the time instead of taking a second slot. The null check
            // matters because records without a controller hold null too.
            if (record.controller == controller && controller != nullptr) {
                record.assigned_time = input_time_now();
                return;
            }
        }
        if (controller != nullptr && t.count < max_players) {
            t.records[t.count++] = PlayerRecord{controller, 0, input_time_now()};
        }
    } else if (event.type == SDL_KEYDOWN) {
        const SDL_Scancode scancode = event.key.keysym.scancode;
        // The four arrow keys have adjacent scancodes, from RIGHT to UP, and do not claim a slot.
        if (scancode >= SDL_SCANCODE_RIGHT && scancode <= SDL_SCANCODE_UP) {
            return;
        }
        // Escape ends the assignment without raising players_changed, so this path calls no hook.
        if (scancode == SDL_SCANCODE_ESCAPE) {
            state.assigning = false;
            return;
        }
        // The keyboard gets one slot through this path; further keys only renew its time.
        if (!is_keyboard_assigned()) {
            add_keyboard_player();
        } else {
            for (PlayerRecord& record : t.records) {
                if (record.keyboard && record.controller == nullptr) record.assigned_time = input_time_now();
            }
        }
    }
}

bool is_capturing_input() { return state.assigning || is_scanning_binding(); }

void reset_players_for_testing() { state = PlayerState{}; }

} // namespace velkorinput
