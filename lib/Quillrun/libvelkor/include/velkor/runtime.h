#pragma once
#include "velkor/version.h"

#include "ostrakern/ostrakern.h"

#include <cstdint>
#include <string>

namespace velkor {

/// Everything the program's entry hands to the runtime start.
struct StartConfig {
    int argc = 0;
    char** argv = nullptr;
    Version project_version;
    ostrakern::renderer::WindowHandle window_handle{};
    ostrakern::rsp::ucode_lookup_t rsp_ucode_lookup = nullptr;
    ostrakern::renderer::callbacks_t renderer_callbacks{};
    ostrakern::audio_callbacks audio_callbacks{};
    ostrakern::input_callbacks input_callbacks{};
    ostrakern::gfx_callbacks gfx_callbacks{};
    ostrakern::events_callbacks events_callbacks{};
    ostrakern::error_handling::callbacks_t error_handling_callbacks{};
    ostrakern::threads::callbacks_t threads_callbacks{};
    ostrakern::EventRetryFlags event_retry_flags{};
};

constexpr uint64_t rdram_reserve_size = 0x100000000ull; // 4 GiB of address space
constexpr uint64_t rdram_commit_size = 0x20000000ull;   // 512 MiB usable

/// Runs the program: window, mods, RDRAM, the Game Start Thread and the main-thread
/// loop until `quit`, then shuts down in order. Returns 0 after a clean quit and 1
/// when start-up failed (the failure is reported).
int start(const StartConfig& config);

/// Asks the game to start; the Game Start Thread takes the request.
void start_game(const std::string& game_id, const std::string& game_mode);
/// Ends the main loop; a pending wait for a game start is cancelled.
void quit();
/// True while a start was requested or cancelled (the start flag is not 0).
bool is_game_started();
/// Runs a game thread's entry (every one after the first) on a fresh register context
/// with `stack_pointer` in sp and `argument` in a0.
void run_thread_entry(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument);
/// True once `quit` was called.
bool exit_requested();

/// Handles "--game" and "--game-mode" (arguments from index 1).
void handle_command_line(int argc, char** argv);

} // namespace velkor
