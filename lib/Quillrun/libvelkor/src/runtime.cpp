/*
 * Runs the program from startup to shutdown and launches the selected game. `start` sets up the
 * callbacks, memory and exports, starts the Game Start Thread and then polls on its own thread
 * until an exit is requested. `start_game` and `quit` talk to the waiting thread through
 * `start_flag`, while the mutex-guarded selection says what to launch. A launch that fails puts
 * the flag back to idle, so another request can follow. Shutdown signals the semaphore first and
 * then joins the threads.
 */
#include "velkor/runtime.h"

#include "internal.h"
#include "velkor/game.h"
#include "velkor/heap.h"
#include "velkor/message_box.h"
#include "velkor/mod_api.h"
#include "velkor/mod_hooks.h"
#include "velkor/mods.h"
#include "velkor/os_replacements.h"
#include "velkor/overlays.h"
#include "velkor/pi.h"
#include "velkor/rom.h"
#include "velkor/save.h"
#include "ostrakern/controller.h"
#include "ostrakern/threads.h"

#include "velkor/platform/host.h"
#include "velkor/platform/semaphore.h"
#include "velkor/platform/thread.h"
#include "velkor/platform/virtual_memory.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace velkor {

namespace {

// `start_game` sets requested, a failed launch returns it to idle, and `quit` turns idle into
// cancelled. Waiters sleep while the value is idle, so a change away from idle needs a notify.
constexpr uint32_t start_idle = 0;
constexpr uint32_t start_requested = 1;
constexpr uint32_t start_cancelled = 2;

// The start flag and exit flag are read and written from any thread; the selection
// mutex guards the selected game and mode.
std::atomic<uint32_t> start_flag{start_idle};
std::atomic<uint8_t> exit_flag{0};
std::mutex selection_mutex;
std::optional<std::string> selected_game;
std::string selected_game_mode;

// Signalled once at shutdown; the Gfx Thread waits on it before it stops the renderer.
platform::Semaphore& exit_semaphore() {
    // Allocated and never deleted, so that a thread still waiting while the process ends does not
    // use a destroyed semaphore.
    static auto* semaphore = new platform::Semaphore(0);
    return *semaphore;
}

void wait_for_shutdown() { exit_semaphore().wait(); }

// The running game's thread-start callback, read by every later game thread's entry.
std::atomic<void (*)(uint8_t*, velkor_context*)> thread_create_callback{nullptr};

// Puts a failed start back to idle so that the launcher can ask again.
void reset_start_request() {
    uint32_t expected = start_requested;
    // The exchange acts only on a requested state, so a cancelled one is left alone.
    start_flag.compare_exchange_strong(expected, start_idle);
    start_flag.notify_all();
}

// Reads the mod context without locking, so the caller must hold `mod_context_mutex`. A mod
// without details is listed by its id.
std::string mod_load_error_text(const GameEntry& game, const std::vector<mods::ModLoadErrorDetails>& errors) {
    const std::vector<mods::ModDetails> details = mods::mod_context().get_mod_details(game.mod_game_id);
    std::string text = "Error loading mods:\n\n";
    for (const mods::ModLoadErrorDetails& error : errors) {
        std::string name = error.mod_id;
        for (const mods::ModDetails& mod : details) {
            if (mod.mod_id == error.mod_id) {
                name = mod.display_name;
                break;
            }
        }
        text += name + ": " + mods::with_error_detail(mods::error_to_string(error.error), error.error_param) + "\n";
    }
    return text;
}

// Waits for a start request and launches the game; true when the Game Start Thread
// should end (the game runs, or the program quits), false to wait for another request.
bool wait_for_game_start(uint8_t* rdram, velkor_context* ctx) {
    // Returns at once if the flag has already changed, so a request made before this thread got
    // here is not lost.
    start_flag.wait(start_idle);
    if (start_flag.load() != start_requested) {
        return true;
    }
    std::optional<std::string> key;
    std::string mode;
    {
        // The selection is copied so that the mutex is not held through the ROM and mod loading
        // below.
        std::lock_guard lock(selection_mutex);
        key = selected_game;
        mode = selected_game_mode;
    }
    const std::optional<GameEntry> game = key ? get_game_entry(*key) : std::nullopt;
    // Nothing is copied from a ROM image that failed to load.
    if (!game || !load_stored_rom(game->game_id)) {
        ostrakern::report_error("Error opening stored ROM! Please restart this program.");
        reset_start_request();
        return false;
    }

    const int32_t entry = int32_t(game->entrypoint_address);
    overlays::init_overlays();
    // This call and the ROM read below cover the same 0x100000 bytes: ROM offset 0x1000 here is
    // bus address 0x10000000 + 0x1000 there. The two must be changed together.
    overlays::load_overlays(0x1000, entry, 0x100000);
    do_rom_read(rdram, entry, 0x10001000, 0x100000);
    overlays::read_patch_data(rdram, int32_t(0x80801000));

    // Clears registers that the init callback of an earlier failed attempt may have set, and
    // points `odd_fpr` into this context.
    init_context(ctx);
    store_u32(rdram, 0x80000300, 1);          // television type
    store_u32(rdram, 0x80000308, 0xB0000000); // ROM base, low word of a host-order 64-bit store
    store_u32(rdram, 0x8000030C, 0);
    store_u32(rdram, 0x80000318, 0x800000);   // memory size
    // Runs after the boot values are stored, so the callback can read or replace them.
    if (game->on_init_callback != nullptr) {
        game->on_init_callback(rdram, ctx);
    }

    // Mods are loaded from 0x81000000 and the heap follows them: if they use 0x20000 bytes, it
    // starts at 0x81020000. Without mods it starts at 0x81000000 itself.
    uint32_t heap_start = 0x81000000;
    if (!game->mod_game_id.empty()) {
        // Held through the error text too, which reads the mod details.
        std::lock_guard lock(mods::mod_context_mutex());
        uint32_t used = 0;
        const std::vector<mods::ModLoadErrorDetails> errors =
            mods::mod_context().load_mods(*game, mode, rdram, int32_t(0x81000000), used);
        if (!errors.empty()) {
            ostrakern::report_error(mod_load_error_text(*game, errors));
            reset_start_request();
            return false;
        }
        heap_start += used;
    }
    if (!init_heap(rdram, heap_start)) {
        ostrakern::report_error("The game cannot start: its mods leave no room for the heap.");
        reset_start_request();
        return false;
    }
    // Must come before `init_saving`, which sizes the save buffer from this type.
    set_save_type(game->save_type);
    init_saving(rdram, game->game_id);

    // Stored before the game's code runs, because threads which that code creates read it in
    // `run_thread_entry`.
    thread_create_callback.store(game->thread_create_callback);
    // Termination is a normal end for a game thread. It is caught here so that the Game Start
    // Thread finishes and can be joined.
    try {
        game->entrypoint(rdram, ctx);
    } catch (const ostrakern::thread_terminated&) {
    }
    return true;
}

void game_start_thread(uint8_t* rdram, ostrakern::renderer::WindowHandle window) {
    platform::set_current_thread_name("Game Start Thread");
    ostrakern::init(rdram, window);
    // One context serves all attempts and then the game's entry point, which runs on this thread
    // inside `wait_for_game_start`.
    velkor_context ctx{};
    while (!wait_for_game_start(rdram, &ctx)) {
    }
}

void print_game_list() {
    for (const GameEntry& game : get_registered_games()) {
        // Prints `mod_game_id`, since that is what `--game` is compared with.
        std::fprintf(stderr, "\"%s\" (%s)%s\n", game.mod_game_id.c_str(), game.display_name.c_str(),
                     is_rom_valid(game.game_id) ? "" : " (No ROM)");
    }
}

// The caller must hold `mod_context_mutex`.
void print_game_mode_list(const std::vector<mods::ModDetails>& details) {
    for (const mods::ModDetails& mod : details) {
        if (mod.custom_gamemode) {
            const bool enabled =
                mods::mod_context().is_mod_enabled(mod.mod_id) || mods::mod_context().is_mod_auto_enabled(mod.mod_id);
            std::fprintf(stderr, "\"%s\" (%s)%s\n", mod.mod_id.c_str(), mod.display_name.c_str(),
                         enabled ? "" : " (Disabled)");
        }
    }
}

// Reserves the address space and commits RDRAM at its start; null on failure.
uint8_t* allocate_rdram() {
    void* base = platform::reserve_memory(rdram_reserve_size);
    if (base == nullptr) {
        return nullptr;
    }
    // Only the first `rdram_commit_size` bytes become usable here; the rest of the range is merely
    // reserved.
    if (!platform::commit_memory(base, rdram_commit_size, platform::MemoryAccess::read_write)) {
        platform::release_memory(base, rdram_reserve_size);
        return nullptr;
    }
    return static_cast<uint8_t*>(base);
}

} // namespace

// Both strings are set before the flag, so the Game Start Thread finds them complete when it
// wakes.
void start_game(const std::string& game_id, const std::string& game_mode) {
    {
        std::lock_guard lock(selection_mutex);
        selected_game_mode = game_mode;
        selected_game = game_id;
        start_flag.store(start_requested);
    }
    start_flag.notify_all();
    // Taken after the selection mutex is released, so the two are never nested here. The woken
    // thread may already hold this one while it loads mods, and the call then waits for that to
    // end.
    std::lock_guard lock(mods::mod_context_mutex());
    mods::mod_context().set_latest_game_mode(game_mode);
}

void quit() {
    // The selection is cleared before the exit flag is raised: once the main thread sees
    // the flag it may return and destroy it.
    {
        std::lock_guard lock(selection_mutex);
        selected_game.reset();
    }
    exit_flag.fetch_or(1);
    uint32_t expected = start_idle;
    // Only an idle wait is cancelled. A start already requested keeps its state, and `exit_flag`
    // alone tells of the exit.
    start_flag.compare_exchange_strong(expected, start_cancelled);
    start_flag.notify_all();
}

// Also true once `quit` has cancelled the wait, and false again after a failed launch.
bool is_game_started() { return start_flag.load() != start_idle; }

// Each game thread gets a context of its own. Its 32-bit values are sign-extended as the 64-bit
// registers expect: a stack pointer of 0x80200000 becomes 0xFFFFFFFF80200000. The callback runs
// after both registers are set, so it can see or change them.
void run_thread_entry(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument) {
    velkor_context ctx;
    init_context(&ctx);
    ctx.gpr[reg::sp] = sign_extend(stack_pointer);
    ctx.gpr[reg::a0] = sign_extend(argument);
    if (auto callback = thread_create_callback.load()) {
        callback(rdram, &ctx);
    }
    get_function(int32_t(entry))(rdram, &ctx);
}

bool exit_requested() { return (exit_flag.load() & 1) != 0; }

// Collects the options first and acts on them afterwards, so their order does not matter and the
// last of a repeated option counts. A game is started only if it has a valid ROM and any mode
// asked for is known and enabled; otherwise the reason is printed and the launcher stays in
// charge.
void handle_command_line(int argc, char** argv) {
    std::optional<std::string> game_arg;
    std::optional<std::string> mode_arg;
    bool mode_missing = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--game") {
            // The next argument is taken whatever it looks like: in `--game --game-mode`, the
            // second word is the game.
            if (i + 1 < argc) {
                game_arg = argv[++i];
            } else {
                std::fprintf(stderr, "No argument was specified for the game. Possible options are:\n");
                print_game_list();
            }
        } else if (arg == "--game-mode") {
            if (i + 1 < argc) {
                mode_arg = argv[++i];
            } else {
                // Only noted for now, because the list of modes depends on the game, which may
                // come later.
                mode_missing = true;
            }
        }
    }

    if (!game_arg) {
        if (mode_missing) {
            std::fprintf(stderr, "No argument was specified for the game mode. The game must be specified first "
                                 "to show the options.\n");
        }
        return;
    }

    std::optional<GameEntry> taken;
    for (const GameEntry& game : get_registered_games()) {
        if (game.mod_game_id == *game_arg) {
            if (is_rom_valid(game.game_id)) {
                taken = game;
            } else {
                std::fprintf(stderr, "Game \"%s\" does not have a valid ROM. Please select a ROM on the launcher "
                                     "first.\n", game_arg->c_str());
            }
            break;
        }
    }
    // A game that lacks a valid ROM ends here too, so its message is followed by the list.
    if (!taken) {
        std::fprintf(stderr, "Game \"%s\" is not available. Possible options are:\n", game_arg->c_str());
        print_game_list();
        return;
    }

    std::string mode;
    if (mode_arg || mode_missing) {
        // Released at the end of this block, before `start_game` takes the same mutex; holding it
        // until then would deadlock.
        std::lock_guard lock(mods::mod_context_mutex());
        const std::vector<mods::ModDetails> details = mods::mod_context().get_mod_details(*game_arg);
        if (mode_missing) {
            std::fprintf(stderr, "No argument was specified for the game mode. Possible options are:\n");
            print_game_mode_list(details);
            return;
        }
        bool found = false;
        for (const mods::ModDetails& mod : details) {
            if (mod.custom_gamemode && mod.mod_id == *mode_arg) {
                found = true;
                if (mods::mod_context().is_mod_enabled(mod.mod_id) ||
                    mods::mod_context().is_mod_auto_enabled(mod.mod_id)) {
                    mode = mod.mod_id;
                } else {
                    std::fprintf(stderr, "Game mode \"%s\" is disabled. Please enable it on the mods menu first.\n",
                                 mode_arg->c_str());
                    return;
                }
                break;
            }
        }
        if (!found) {
            std::fprintf(stderr, "Game mode \"%s\" is not available. Possible options are:\n", mode_arg->c_str());
            print_game_mode_list(details);
            return;
        }
    }
    // The command line names the game by `mod_game_id`, but from here on it is known by `game_id`.
    start_game(taken->game_id, mode);
}

int start(const StartConfig& config) {
    detail::set_project_version(config.project_version);
    // Deleting a bad stored ROM can throw. That is reported and startup goes on, so the launcher
    // can still be used.
    try {
        check_all_stored_roms();
    } catch (const std::filesystem::filesystem_error& e) {
        ostrakern::report_error(std::string("Failed to check the stored ROMs: ") + e.what());
    }

    ostrakern::rsp::set_ucode_lookup_callback(config.rsp_ucode_lookup);
    ostrakern::preinit(ostrakern::rsp::runtime_callbacks(), config.renderer_callbacks, config.audio_callbacks,
                       config.input_callbacks, config.gfx_callbacks, config.events_callbacks,
                       config.error_handling_callbacks, config.threads_callbacks);
    // The hooks are in place before the Game Start Thread calls `ostrakern::init`.
    ostrakern::runtime_hooks hooks;
    hooks.is_game_started = is_game_started;
    hooks.exit_requested = exit_requested;
    hooks.run_thread_entry = run_thread_entry;
    hooks.wait_for_shutdown = wait_for_shutdown;
    ostrakern::set_runtime_hooks(hooks);
    ostrakern::set_si_message_sender(post_si_message);

    ostrakern::gfx_callbacks::gfx_data_t gfx = nullptr;
    if (config.gfx_callbacks.create_gfx != nullptr) {
        gfx = config.gfx_callbacks.create_gfx();
    }
    ostrakern::renderer::WindowHandle window = config.window_handle;
    // A window is created only when the config supplies neither a window nor a thread id. The gfx
    // data comes first because `create_window` takes it.
    if (window.window == nullptr && window.thread_id == -1 && config.gfx_callbacks.create_window != nullptr) {
        window = config.gfx_callbacks.create_window(gfx);
    }

    ostrakern::set_event_retry_flags(config.event_retry_flags);
    try {
        mods::init_mod_paths();
    } catch (const std::filesystem::filesystem_error& e) {
        ostrakern::report_error(std::string("Failed to create the mod folders: ") + e.what());
        return 1;
    }
    mods::scan_mods();

    uint8_t* rdram = allocate_rdram();
    if (rdram == nullptr) {
        ostrakern::report_error("Failed to allocate memory!");
        return 1;
    }

    // The exports are registered before the thread that loads mods is started.
    register_heap_exports();
    mods::register_config_exports();
    mods::register_hook_exports();

    std::thread game_start;
    try {
        game_start = platform::start_guarded_thread("Game Start Thread", game_start_thread, rdram, window);
    } catch (const std::system_error& e) {
        ostrakern::report_error(std::string("Failed to start the Game Start Thread: ") + e.what());
        // The thread never started, so nothing else uses the memory yet and it can be released,
        // unlike at the normal end.
        platform::release_memory(rdram, rdram_reserve_size);
        return 1;
    }

    // The thread is already running, but the order is free: the flag holds a request until the
    // thread looks at it.
    handle_command_line(config.argc, config.argv);

    // Polls about once a millisecond. An exit raised elsewhere ends the loop at its next test,
    // while a quit signal is turned into `quit` here so that the waiting start thread is woken
    // too.
    while (!exit_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (platform::quit_signal_received()) {
            quit();
            break;
        }
        if (config.gfx_callbacks.update_gfx != nullptr) {
            config.gfx_callbacks.update_gfx(gfx);
        }
    }

    // A box still up would keep the thread that shows it, and so the end, waiting.
    end_message_boxes();
    // Comes before the joins, because the thread in `wait_for_shutdown` cannot go on to stop the
    // renderer without it.
    exit_semaphore().signal();
    game_start.join();
    ostrakern::join_event_threads();
    ostrakern::join_thread_cleaner();
    // Must follow the join of the Game Start Thread: `init_saving` sets the writer there, and that
    // thread object has no lock.
    join_saving_thread();
    // RDRAM stays mapped: game threads blocked in the runtime may still wake before the
    // process ends, and must never touch unmapped memory.
    return 0;
}

} // namespace velkor
