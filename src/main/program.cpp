/*
 * Carries the program from its command line to the runtime's return. run_program reads the options
 * first, so a bad one ends the run before anything is initialised; it then sets up the platform,
 * audio, controller mappings, fonts and the application folder. Next come the registrations of
 * games, overlays, patches, input, options and texture packs. Last, a StartConfig gathers the
 * callbacks and goes to velkor::start, and once that returns the audio, window, SDL and COM are
 * taken down. The two hooks let a caller step in after the registrations and just before the
 * start.
 */
#include "program.h"

#include "app_callbacks.h"
#include "game_code.h"
#include "game_options.h"
#include "supported_games.h"

#include "velkor/game.h"
#include "velkor/message_box.h"
#include "velkor/mods.h"
#include "velkor/os_replacements.h"
#include "velkor/pi.h"
#include "velkor/platform/host.h"
#include "velkor/runtime.h"
#include "velkor/version.h"
#include "velkorui/menus.h"
#include "velkorui/renderer.h"
#include "velkorui/ui.h"
#include "velkorinput/polling.h"
#include "ostrakern/controller.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace gvda {

namespace {

// Must be text that Version::from_string accepts: run_program parses it at each start and ends
// with status 1 when that fails.
constexpr const char* project_version_string = "0.1.16";
constexpr const char* program_name = "Gorvanda: Velkored";
// Has to stay equal to the id in tools/store_rom.cpp, which selects its folder by the same call.
// It also stands in for the program's name in messages when argc is 0.
constexpr const char* program_id = "GorvandaVelkored";

void print_usage(const char* program) {
    std::printf("Usage: %s [options]\n"
                "\n"
                "  --window WIDTHxHEIGHT  the window's size, each 1 to %d (default %dx%d)\n"
                "  --boot                 start the game at once when a valid ROM is stored\n"
                "  --game ID              start the game with this id (without ID: list the games)\n"
                "  --game-mode MODE       with --game, start it in this mode of an enabled mod\n"
                "                         (without MODE: list the modes)\n"
                "  --help                 show this and exit\n",
                program, max_window_dimension, default_window_width, default_window_height);
}

// Reads what the program itself handles ("--game" and "--game-mode" are the runtime's). Returns
// the status to exit with at once: 0 after --help, 2 for an argument that is no option or an
// option without its value.
std::optional<int> read_command_line(int argc, char** argv) {
    // With argc 0, argv[0] is a null pointer, from which no path may be built.
    const std::string program = argc > 0 ? fs::path(argv[0]).filename().string() : program_id;
    // Arguments take effect strictly from left to right and the first one that ends the run wins:
    // "--bogus --help" returns 2 without printing the usage.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            print_usage(program.c_str());
            return 0;
        }
        if (arg == "--boot") {
            set_boot_flag(true);
        } else if (arg == "--game" || arg == "--game-mode") {
            // The next argument is skipped unread, so "--game --help" prints no usage here. As the
            // last argument it moves i to argc, which simply ends the loop.
            ++i; // its value, when there is one, is the runtime's too
        } else if (arg == "--window") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: \"--window\" needs its value, the window's size WIDTHxHEIGHT (--help lists "
                                     "the options)\n",
                             program.c_str());
                return 2;
            }
            // A malformed size, unlike a missing one, only warns: no size is requested and
            // start-up goes on.
            const char* size = argv[++i];
            int width = 0, height = 0;
            if (parse_window_size(size, width, height)) {
                set_requested_window_size(width, height);
            } else {
                std::fprintf(stderr,
                             "[WARN] Invalid window size \"%s\": expected WIDTHxHEIGHT with each in 1..%d; "
                             "using %dx%d\n",
                             size, max_window_dimension, default_window_width, default_window_height);
            }
        } else {
            std::fprintf(stderr, "%s: unknown option \"%s\" (--help lists the options)\n", program.c_str(),
                         argv[i]);
            return 2;
        }
    }
    return std::nullopt;
}

void load_controller_mappings() {
    const fs::path path = velkorui::get_program_path() / "velkorcontrollerdb.txt";
    // The file is optional: without it there are no extra mappings, and nothing to report.
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be queried counts as a missing
    // file.
    if (!fs::exists(path, ec)) {
        return;
    }
    SDL_RWops* file = SDL_RWFromFile(path.string().c_str(), "rb");
    // The 1 has SDL close the stream itself, after a failure too, so there is no close here. The
    // null test comes first and keeps a failed open from reaching the mapping call.
    if (file == nullptr || SDL_GameControllerAddMappingsFromRW(file, 1) < 0) {
        std::fprintf(stderr, "Failed to load controller mappings: %s\n", SDL_GetError());
    }
}

// Finds and creates the application folder; false (reported) when it cannot be made.
bool prepare_config_folder() {
    const fs::path folder = velkorui::get_app_folder_path();
    if (folder.empty()) {
        velkor::show_fatal_message("Could not find a folder for the program's files: no home folder is set.");
        return false;
    }
    std::error_code ec;
    // The return value is no measure of success, being false for a folder that already exists; the
    // error code and the directory test decide instead.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        const std::string text = "Could not create the program's folder \"" + folder.string() + "\": " +
                                 (ec ? ec.message() : std::string("not a folder"));
        velkor::show_fatal_message(text.c_str());
        return false;
    }
    velkor::set_config_path(folder);
    return true;
}

// The content type has to be registered first, because the "qdz" container is registered with the
// id that this returns.
void register_texture_packs() {
    velkor::mods::ModContentType texture_pack;
    texture_pack.content_filename = "qeld.json";
    texture_pack.allow_runtime_toggle = true;
    texture_pack.on_enabled = velkorui::renderer::enable_texture_pack;
    texture_pack.on_disabled = velkorui::renderer::disable_texture_pack;
    const velkor::mods::ModContentTypeId id = velkor::mods::register_content_type(texture_pack);
    velkor::mods::register_container_type("qdz", {id}, false);
}

} // namespace

int run_program(int argc, char** argv, const ProgramHooks& hooks) {
    // An empty optional means go on; a status of 0 still counts as present, so --help leaves here
    // as well.
    if (const std::optional<int> status = read_command_line(argc, argv)) return *status;

    velkor::Version version;
    if (!velkor::Version::from_string(project_version_string, version)) {
        velkor::show_fatal_message((std::string("Invalid version string: ") + project_version_string).c_str());
        return 1;
    }

    // A named local on purpose: it lives until run_program returns and so spans the whole run of
    // velkor::start. An unnamed temporary would end with its own statement.
    velkor::platform::TimerResolutionScope timer_resolution;
    velkor::platform::set_console_utf8();
    velkor::platform::init_com();

    // Name and id are set ahead of prepare_config_folder, which asks for the application folder.
    velkorui::programconfig::set_program_name(program_name);
    velkorui::programconfig::set_program_id(program_id);

    // Only the audio subsystem is brought up here, and it has to be up before open_audio_output.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL error opening audio device: %s\n", SDL_GetError());
        OSTRAKERN_EXIT_WITH_STATUS(1);
    }
    open_audio_output();

    load_controller_mappings();

    // The files hold DejaVu Sans (see the assets in CMakeLists.txt); docui picks faces by family.
    velkorui::register_primary_font("VelkorSans-Regular.ttf", "DejaVu Sans");
    velkorui::register_extra_font("VelkorSans-Bold.ttf");

    if (!prepare_config_folder()) {
        return 1;
    }

    register_supported_games();
    velkorui::register_ui_exports();
    register_overlays();
    register_patches();
    velkor::set_pi_hooks({velkorui::renderer::on_dma_noop, velkor::post_pi_completion});
    velkor::set_screen_update_hook(velkorui::renderer::on_screen_update_noop);
    register_input();
    init_config();

    velkorui::register_launcher_init_callback(build_launcher_menu);
    velkorui::register_launcher_update_callback(on_launcher_update);

    register_texture_packs();

    // An empty std::function tests false, so the default ProgramHooks passes straight through both
    // hook checks.
    if (hooks.after_registration && !hooks.after_registration()) {
        return 1;
    }

    velkor::StartConfig config;
    // The arguments are handed on whole, since the runtime looks for "--game" and "--game-mode"
    // itself.
    config.argc = argc;
    config.argv = argv;
    config.project_version = version;
    config.rsp_ucode_lookup = get_rsp_microcode;
    config.renderer_callbacks.create_render_context = velkorui::renderer::create_qeld_context;
    config.audio_callbacks = {queue_samples, get_frames_remaining, set_frequency};
    config.input_callbacks = get_input_callbacks();
    config.gfx_callbacks = {create_gfx, create_window, update_gfx};
    config.events_callbacks.on_vi = velkorinput::update_rumble;
    config.error_handling_callbacks.message_box = show_error_message;
    config.threads_callbacks.get_game_thread_name = get_game_thread_name;
    config.event_retry_flags = {true, true, true, false, false, false, true};
    // Runs once the record is filled, so a hook can replace any field set above.
    if (hooks.before_start) {
        hooks.before_start(config);
    }
    // Taken from the record after the hook, so input callbacks that a hook swapped in reach
    // ostrakern as well as the runtime.
    ostrakern::set_input_callbacks(config.input_callbacks);

    const int status = velkor::start(config);

    // The audio output and window are released while SDL is still up, since SDL_Quit shuts down
    // all its subsystems. COM, initialised before SDL, goes last.
    close_audio_output();
    destroy_window();
    SDL_Quit();
    velkor::platform::uninit_com();
    return status;
}

} // namespace gvda
