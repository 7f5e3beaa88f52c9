/*
 * Connects the game to SDL, the launcher UI and the input library. The window path starts SDL in
 * create_gfx, opens the window at the size stored beforehand, pumps events through update_gfx and
 * ends in destroy_window. Audio runs through one mutex-guarded state: opening the device and
 * changing the game's rate both rebuild the converter, which queue_samples then uses to turn
 * 16-bit samples into queued floats, while get_frames_remaining reports the backlog in game-rate
 * frames. The boot flag is read on the first launcher update and can start the first supported
 * game without the menu. The remaining functions fill in hook tables, name threads, show errors
 * and pick the audio microcode.
 */
#include "app_callbacks.h"

#include "gvda/generated.h"
#include "supported_games.h"
#include "velkor/game.h"
#include "velkor/message_box.h"
#include "velkor/platform/thread.h"
#include "velkor/runtime.h"
#include "velkorui/controls_page.h"
#include "velkorui/menus.h"
#include "velkorui/ui.h"
#include "velkorinput/events.h"
#include "velkorinput/host.h"
#include "velkorinput/players.h"
#include "velkorinput/polling.h"
#include "ostrakern/controller.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <list>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace gvda {

namespace {

std::atomic<int> window_width{default_window_width};
std::atomic<int> window_height{default_window_height};
std::atomic<bool> boot_flag{false};
SDL_Window* main_window = nullptr;

// Accepts plain decimal digits only, so signs, spaces and an empty text fail. On failure out keeps
// its old value.
bool parse_dimension(std::string_view text, int& out) {
    // Five digits at most means the value cannot exceed 99999, so from_chars below cannot overflow
    // and its result needs no check.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        return false;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < 1 || value > max_window_dimension) {
        return false;
    }
    out = value;
    return true;
}

} // namespace

// Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because the
// second part, "720x2", holds a non-digit.
bool parse_window_size(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    // Both halves go into locals first, so a bad height cannot leave the caller with a changed
    // width.
    int w = 0, h = 0;
    if (!parse_dimension(text.substr(0, x), w) || !parse_dimension(text.substr(x + 1), h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// Takes effect only if called before create_window, which reads the two values once; an existing
// window is not resized.
void set_requested_window_size(int width, int height) {
    window_width = width;
    window_height = height;
}

void set_boot_flag(bool boot) { boot_flag = boot; }
bool get_boot_flag() { return boot_flag; }

ostrakern::gfx_callbacks::gfx_data_t create_gfx() {
    // The hints come before SDL_Init because the video and controller subsystems read some of
    // them, DPI awareness among them, while they start.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS4_RUMBLE, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS5_RUMBLE, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Failed to initialize SDL2: %s\n", SDL_GetError());
        OSTRAKERN_EXIT_WITH_STATUS(1);
    }
    std::printf("SDL Video Driver: %s\n", SDL_GetCurrentVideoDriver());
    std::fflush(stdout);
    // There is no graphics data to hand on: create_window and update_gfx ignore the parameter that
    // would carry it.
    return nullptr;
}

ostrakern::renderer::WindowHandle create_window(ostrakern::gfx_callbacks::gfx_data_t) {
    main_window = SDL_CreateWindow("Gorvanda: Velkored", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   window_width.load(), window_height.load(), SDL_WINDOW_RESIZABLE);
    if (main_window == nullptr) {
        std::fprintf(stderr, "Failed to create window: %s\n", SDL_GetError());
        OSTRAKERN_EXIT_WITH_STATUS(1);
    }
    velkorui::set_main_window(main_window);
    // The handle carries the id of the thread running this function, which is therefore the thread
    // that created the window.
    return {main_window, int64_t(velkor::platform::current_thread_id())};
}

void destroy_window() {
    if (main_window != nullptr) {
        // The UI lets go of the window before it is destroyed, so it is not left with a dangling
        // pointer. Clearing main_window afterwards makes a second call do nothing.
        velkorui::set_main_window(nullptr);
        SDL_DestroyWindow(main_window);
        main_window = nullptr;
    }
}

void update_gfx(ostrakern::gfx_callbacks::gfx_data_t) {
    velkorinput::poll_events();
}

// ---- Audio output ----

namespace {

// Four stereo frames from the end of one batch are put in front of the next, giving the resampler
// real neighbours at the seam.
constexpr int carried_floats = 8;

// Audio state; the game side (queue, frequency) runs on one game thread at a time,
// the mutex only orders it against opening and closing.
struct AudioState {
    std::mutex mutex;
    SDL_AudioDeviceID device = 0;
    uint32_t device_rate = output_sample_rate;
    uint32_t game_rate = output_sample_rate;
    // Converted floats to drop at each end of a batch, the equivalent of 4 input floats. From
    // 32000 to 48000 Hz that is 48000 * 4 / 32000 = 6 floats, or 3 stereo frames.
    uint32_t edge_floats = 4; // device rate * 4 / game rate
    SDL_AudioCVT converter{};
    float carry[carried_floats] = {};
    // The two buffers are members so that their capacity is reused from one batch to the next.
    std::vector<float> work;
    std::vector<float> output;
};

AudioState& audio() {
    static AudioState state;
    return state;
}

// Must run with the mutex held and a nonzero game rate, which is a divisor below. It has to be
// repeated whenever either rate changes, since the converter and edge_floats must agree.
void rebuild_converter(AudioState& a) {
    if (SDL_BuildAudioCVT(&a.converter, AUDIO_F32, 2, int(a.game_rate), AUDIO_F32, 2, int(a.device_rate)) < 0) {
        std::fprintf(stderr, "Error creating SDL audio converter: %s\n", SDL_GetError());
        throw std::runtime_error("Error creating SDL audio converter");
    }
    a.edge_floats = a.device_rate * 4 / a.game_rate;
}

} // namespace

void open_audio_output() {
    AudioState& a = audio();
    std::lock_guard lock(a.mutex);
    SDL_AudioSpec wanted{};
    wanted.freq = int(output_sample_rate);
    wanted.format = AUDIO_F32;
    wanted.channels = 2;
    wanted.samples = 256;
    SDL_AudioSpec obtained{};
    // A null callback in the spec selects SDL's queueing mode, and allowing no changes makes SDL
    // convert internally if the hardware differs. The device thus runs at the requested rate,
    // which is why device_rate is set without reading the obtained spec.
    a.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (a.device == 0) {
        std::fprintf(stderr, "SDL error opening audio device: %s\n", SDL_GetError());
        OSTRAKERN_EXIT_WITH_STATUS(1);
    }
    // SDL opens devices paused; queued data would not play without this.
    SDL_PauseAudioDevice(a.device, 0);
    a.device_rate = output_sample_rate;
    rebuild_converter(a);
}

void close_audio_output() {
    AudioState& a = audio();
    std::lock_guard lock(a.mutex);
    if (a.device != 0) {
        SDL_CloseAudioDevice(a.device);
        a.device = 0;
    }
}

void set_frequency(uint32_t frequency) {
    AudioState& a = audio();
    std::lock_guard lock(a.mutex);
    // Zero is ignored and the previous rate kept, because rebuild_converter divides by it.
    if (frequency == 0) {
        return;
    }
    a.game_rate = frequency;
    rebuild_converter(a);
}

// Counts whole tenths of a second already queued, up to the cap. With 12000 frames at 48000 Hz,
// 250000 microseconds are queued, giving 2 before the cap.
uint32_t decimation_shift(uint64_t frames_queued, uint32_t device_rate) {
    const uint64_t tenths = (frames_queued * 1000000ull / device_rate) / 100000ull;
    return uint32_t(std::min<uint64_t>(tenths, max_decimation_shift));
}

// Converts the queued bytes to the game's rate, holds back a sixtieth of a second and returns the
// rest in 8-byte stereo frames. For 19200 bytes, a 32000 Hz game and a 48000 Hz device, v is 12800
// and x is 533, so the result is (12800 - 4264) / 8 = 1067. The comparison prevents unsigned
// wraparound when little is queued.
uint32_t frames_remaining(uint64_t queued_bytes, uint32_t game_rate, uint32_t device_rate) {
    const uint64_t v = ((queued_bytes * game_rate * 2) / device_rate) / 2;
    const uint64_t x = game_rate / 60;
    return v > 8 * x ? uint32_t((v - 8 * x) / 8) : 0;
}

// The count is of single 16-bit values, not stereo frames. Samples arriving while the device is
// closed are dropped.
void queue_samples(int16_t* samples, uint32_t count) {
    AudioState& a = audio();
    std::lock_guard lock(a.mutex);
    if (a.device == 0) {
        return;
    }
    const float scale = float(velkorui::config::get_main_volume() / 100.0) / 32768.0f;
    const size_t floats = size_t(count) + carried_floats;
    const size_t bytes = floats * sizeof(float);
    // SDL converts in place, so the buffer needs room for len_mult times the input.
    a.work.assign(bytes * size_t(std::max(a.converter.len_mult, 1)) / sizeof(float) + 1, 0.0f);
    std::copy(a.carry, a.carry + carried_floats, a.work.begin());
    for (uint32_t i = 0; i < count; ++i) {
        a.work[carried_floats + i] = float(samples[i]) * scale;
    }
    // The tail is saved before the conversion overwrites the buffer, and it keeps the volume
    // applied to this batch.
    std::copy(a.work.begin() + ptrdiff_t(floats - carried_floats), a.work.begin() + ptrdiff_t(floats), a.carry);

    a.converter.buf = reinterpret_cast<Uint8*>(a.work.data());
    a.converter.len = int(bytes);
    if (SDL_ConvertAudio(&a.converter) < 0) {
        std::fprintf(stderr, "Error using SDL audio converter: %s\n", SDL_GetError());
        throw std::runtime_error("Error using SDL audio converter");
    }
    const size_t converted = size_t(a.converter.len_cvt) / sizeof(float);
    // Nothing would remain after trimming. With equal rates and a count of 0, 8 floats come out
    // and 2 * 4 are to be cut.
    if (converted <= 2 * size_t(a.edge_floats)) {
        return;
    }
    // Cutting 4 input floats' worth from each end of count + 8 leaves count's worth. The next
    // batch begins with this one's last 8 floats and skips the first 4, so it resumes where this
    // one stopped.
    const float* begin = a.work.data() + a.edge_floats;
    const float* end = a.work.data() + converted - a.edge_floats;

    const uint64_t frames_queued = SDL_GetQueuedAudioSize(a.device) / 8;
    const uint32_t shift = decimation_shift(frames_queued, a.device_rate);
    const float* data = begin;
    size_t data_floats = size_t(end - begin);
    if (shift >= 1) {
        // A growing backlog is worked off by keeping one frame in 2, 4, 8 and so on, which
        // shortens the sound. Left and right are copied together so the channels stay paired.
        const size_t step = size_t(1) << shift;
        a.output.clear();
        for (size_t frame = 0; 2 * frame + 1 < data_floats; frame += step) {
            a.output.push_back(begin[2 * frame]);
            a.output.push_back(begin[2 * frame + 1]);
        }
        data = a.output.data();
        data_floats = a.output.size();
    }
    // True when the queue had run empty. A sixtieth of a second of silence then goes in ahead of
    // the batch as a cushion: at 48000 Hz, 1600 floats or 800 frames. The mask keeps the float
    // count even, so the channels do not swap.
    if (frames_queued * 1000000ull < a.device_rate) {
        const std::vector<float> silence((a.device_rate / 30) & ~1u, 0.0f);
        SDL_QueueAudio(a.device, silence.data(), Uint32(silence.size() * sizeof(float)));
    }
    SDL_QueueAudio(a.device, data, Uint32(data_floats * sizeof(float)));
}

uint32_t get_frames_remaining() {
    AudioState& a = audio();
    std::lock_guard lock(a.mutex);
    if (a.device == 0) {
        return 0;
    }
    return frames_remaining(SDL_GetQueuedAudioSize(a.device), a.game_rate, a.device_rate);
}

// ---- Threads, launcher, errors ----

std::string get_game_thread_name(uint32_t thread_id, int32_t priority) {
    std::string role;
    switch (thread_id) {
    // Id 0 is not unique to one thread, so the priority tells them apart.
    case 0: role = priority == 254 ? "VIMGR" : priority == 150 ? "PIMGR" : "0"; break;
    case 1: role = "IDLE"; break;
    case 3: role = "MAIN"; break;
    case 4: role = "SOUND"; break;
    case 5: role = "GAMELOOP"; break;
    default: role = std::to_string(thread_id); break;
    }
    return "[Game] " + role;
}

void add_launcher_game_options(velkorui::GameOptionsMenu* menu) { velkorui::add_default_game_options(menu); }

void build_launcher_menu(velkorui::LauncherMenu* launcher) {
    if (supported_games().empty()) return;
    const velkor::GameEntry& game = supported_games().front();
    velkorui::GameOptionsMenu* menu = launcher->init_game_options_menu(
        game.game_id, game.mod_game_id, game.display_name, game.thumbnail, velkorui::GameOptionsMenuLayout::Center);
    add_launcher_game_options(menu);
}

void on_launcher_update(velkorui::LauncherMenu*) {
    static bool done = false;
    if (done) {
        return;
    }
    // Set before the checks, so there is a single attempt: a boot flag set after the first update,
    // or a ROM that becomes valid later, starts nothing.
    done = true;
    if (!get_boot_flag() || supported_games().empty()) {
        return;
    }
    const velkor::GameEntry& game = supported_games().front();
    if (velkor::is_rom_valid(game.game_id)) {
        velkor::start_game(game.game_id, "");
        velkorui::hide_all_contexts();
    } else {
        std::fprintf(stderr, "--boot: no valid stored ROM, staying in the launcher\n");
    }
}

void show_error_message(const char* message) {
    std::fprintf(stderr, "[ERROR] %s\n", message);
    std::fflush(stderr);
    velkor::show_error_message_box(velkorui::programconfig::get_program_name().c_str(), message);
}

// Only audio tasks have microcode here; other types are logged and yield null.
ostrakern::rsp::ucode_func_t* get_rsp_microcode(const ostrakern::OSTask* task) {
    if (task->type == ostrakern::task_type_audio) {
        return aspMain_run;
    }
    std::fprintf(stderr, "Unknown task: %u\n", task->type);
    return nullptr;
}

namespace {

// The settings getters throw until the general tab exists; until then the option is absent.
template <typename T, typename F>
T setting_or(T fallback, F getter) {
    try {
        return getter();
    } catch (const std::exception&) {
        return fallback;
    }
}

} // namespace

void register_input() {
    velkorinput::HostHooks hooks;
    hooks.queue_ui_event = velkorui::queue_event;
    hooks.is_ui_capturing_input = velkorui::is_context_capturing_input;
    hooks.is_mouse_active = velkorui::is_mouse_active;
    hooks.activate_mouse_mode = velkorui::activate_mouse_mode;
    hooks.open_quit_game_prompt = velkorui::open_quit_game_prompt;
    hooks.ask_before_closing_the_window = velkorui::config::ask_before_closing_the_window;
    hooks.drop_files = [](const std::vector<std::filesystem::path>& paths) {
        velkorui::drop_files(std::list<std::filesystem::path>(paths.begin(), paths.end()));
    };
    hooks.toggle_fullscreen = velkorui::config::toggle_fullscreen;
    hooks.queue_mod_menu_update = velkorui::queue_mod_menu_update;
    hooks.close_assign_players_modal = velkorui::close_assign_players_modal;
    hooks.refresh_controls_page = velkorui::refresh_controls_page;
    hooks.is_game_started = velkor::is_game_started;
    hooks.quit = velkor::quit;
    hooks.get_message_box_closed_ticks = velkorui::get_message_box_closed_ticks;
    // The getters run on each call rather than once here, so a setting that appears later is
    // picked up.
    hooks.has_mouse_sensitivity = [] { return setting_or(false, velkorui::config::has_mouse_sensitivity); };
    hooks.get_mouse_sensitivity = [] { return setting_or(0.0, velkorui::config::get_mouse_sensitivity); };
    hooks.has_rumble_strength = [] { return setting_or(false, velkorui::config::has_rumble_strength); };
    hooks.get_rumble_strength = [] { return setting_or(0.0, velkorui::config::get_rumble_strength); };
    hooks.get_joystick_deadzone = [] { return setting_or(0.0, velkorui::config::get_joystick_deadzone); };
    velkorinput::set_host_hooks(hooks);
    velkorinput::set_single_player_mode(true);
}

ostrakern::input_callbacks get_input_callbacks() {
    ostrakern::input_callbacks callbacks;
    callbacks.poll_input = velkorinput::poll_input;
    callbacks.get_input = velkorinput::get_n64_input;
    callbacks.set_rumble = velkorinput::set_rumble;
    callbacks.get_connected_device_info = velkorinput::get_connected_device_info;
    return callbacks;
}

} // namespace gvda
