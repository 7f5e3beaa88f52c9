#pragma once
#include "ostrakern/ostrakern.h"
#include "velkorui/menus.h"

#include <cstdint>
#include <string>
#include <string_view>

// The callbacks the program hands to the runtime and to the launcher.
namespace gvda {

constexpr int default_window_width = 1600;
constexpr int default_window_height = 1200;
constexpr int max_window_dimension = 16384;

/// Parses "<width>x<height>", two whole numbers in 1..16384; false for anything else.
bool parse_window_size(std::string_view text, int& width, int& height);
void set_requested_window_size(int width, int height);
void set_boot_flag(bool boot);
bool get_boot_flag();

// Window callbacks.
ostrakern::gfx_callbacks::gfx_data_t create_gfx();
ostrakern::renderer::WindowHandle create_window(ostrakern::gfx_callbacks::gfx_data_t gfx);
void update_gfx(ostrakern::gfx_callbacks::gfx_data_t gfx);
void destroy_window();

/// Connects the input layer to the interface, the settings and the runtime, in single-player mode.
void register_input();
/// The input callbacks of the runtime's controller reads and rumble.
ostrakern::input_callbacks get_input_callbacks();

// Audio output.
constexpr uint32_t output_sample_rate = 48000;
void open_audio_output();
void close_audio_output();
void queue_samples(int16_t* samples, uint32_t count);
uint32_t get_frames_remaining();
void set_frequency(uint32_t frequency);
/// Stereo frames still queued beyond eight frames of game audio per 60th of a second.
uint32_t frames_remaining(uint64_t queued_bytes, uint32_t game_rate, uint32_t device_rate);
/// The k of "keep every 2^k-th frame": whole tenths of a second already queued, capped.
uint32_t decimation_shift(uint64_t frames_queued, uint32_t device_rate);
constexpr uint32_t max_decimation_shift = 8;

/// "[Game] " and the role of the game thread with this id and priority.
std::string get_game_thread_name(uint32_t thread_id, int32_t priority);

/// The launcher's default options on the game's options menu.
void add_launcher_game_options(velkorui::GameOptionsMenu* menu);
/// Launcher init callback: the first game's options menu, centred, with the default options.
void build_launcher_menu(velkorui::LauncherMenu* launcher);
/// Launcher update callback: with "--boot", starts the game once if its ROM is valid.
void on_launcher_update(velkorui::LauncherMenu* launcher);

/// The error-message callback: prints "[ERROR] <message>" and shows a message box when allowed.
void show_error_message(const char* message);

/// The RSP microcode of a task: the audio microcode for type 2, else null.
ostrakern::rsp::ucode_func_t* get_rsp_microcode(const ostrakern::OSTask* task);

} // namespace gvda
