// Developer tool for the mod system, before the menus exist: checks a manifest, scans the
// mods folder, prints the load order, and enables, disables, moves and installs mods in a
// given configuration folder. Exits with 1 when anything failed.
#include "velkor/game.h"
#include "velkor/mod_install.h"
#include "velkor/mods.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace velkor::mods;

namespace {

void print_usage() {
    std::fprintf(stderr,
                 "usage: velkor_mod_tool --config FOLDER [--game MOD_GAME_ID]... COMMAND [ARGUMENTS]\n"
                 "commands:\n"
                 "  check PACKAGE_OR_MOD_JSON   check a manifest (a mod.json file, a package or a folder)\n"
                 "  scan                        open every mod of the mods folder\n"
                 "  order                       print the load order with each mod's state\n"
                 "  enable MOD_ID | disable MOD_ID\n"
                 "  move MOD_ID INDEX           move a mod to a place in the load order of the first game\n"
                 "  install FILE...             install dropped files into the mods folder\n"
                 "--game defaults to \"gvda\".\n");
}

// Runs `f` with standard output sent to /dev/null.
template <typename F>
void quietly(F f) {
    // Text already buffered belongs to the real output; without this flush it would be written to
    // /dev/null after the switch.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If either descriptor could not be had, `f` still runs, with its output visible.
    if (saved >= 0 && null_fd >= 0) {
        ::dup2(null_fd, STDOUT_FILENO);
    }
    f();
    // Pushes out what `f` left in the buffer while /dev/null is still in place; otherwise it would
    // appear once the output is restored.
    std::fflush(stdout);
    if (saved >= 0 && null_fd >= 0) {
        ::dup2(saved, STDOUT_FILENO);
    }
    if (saved >= 0) ::close(saved);
    if (null_fd >= 0) ::close(null_fd);
}

// Opens the package and reads the manifest as the scan does, within its cap; a "mod.json"
// named on its own is read from its folder. Only regular files and folders are opened.
int check_manifest(const fs::path& path) {
    std::error_code ec;
    ModOpenError error = ModOpenError::Good;
    std::string param;
    // A bare "mod.json" has an empty parent path, so "." stands in for it; "pack/mod.json" opens
    // "pack". Any other path is opened as given.
    std::unique_ptr<ModFileHandle> handle =
        path.filename() == "mod.json" && fs::is_regular_file(path, ec)
            ? open_mod_file_handle(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error, param)
            : open_mod_file_handle(path, error, param);
    ModManifest manifest;
    velkor::config::Config config;
    // The handle is used only after a good open. Both steps report through the same `error` and
    // `param`, so one check below covers either failure.
    if (error == ModOpenError::Good) {
        error = read_manifest(*handle, manifest, param, &config);
    }
    if (error != ModOpenError::Good) {
        std::printf("%s: %s\n", path.c_str(), with_error_detail(error_to_string(error), param).c_str());
        return 1;
    }
    std::printf("%s: %s \"%s\" %s for %s, %zu option(s)\n", path.c_str(), manifest.mod_id.c_str(),
                manifest.display_name.c_str(), manifest.version.to_string().c_str(),
                manifest.mod_game_ids.front().c_str(), config.get_config_schema().options.size());
    return 0;
}

void print_order(const std::string& game) {
    size_t position = 0;
    for (const ModDetails& mod : get_mod_details(game)) {
        // Enabled is tested first, so a mod for which both tests hold prints "enabled"; "auto" is
        // left for those that are only auto-enabled.
        const char* state = is_mod_enabled(mod.mod_id) ? "enabled" : is_mod_auto_enabled(mod.mod_id) ? "auto" : "off";
        std::printf("%zu %s %s %s\n", position++, mod.mod_id.c_str(), mod.version.to_string().c_str(), state);
    }
}

// After a change: writes "mods.json" (a failure is printed by the mod system) and prints the
// new order once it is saved.
int print_order_if_saved() {
    if (!flush_mods_config()) {
        return 1;
    }
    print_order("");
    return 0;
}

// Stops a change to an id that the scan did not find, before anything is altered or saved.
bool require_mod(const std::string& mod_id) {
    if (get_details_for_mod(mod_id)) {
        return true;
    }
    std::fprintf(stderr, "No mod with the id \"%s\" is installed.\n", mod_id.c_str());
    return false;
}

// Preparing comes first and collects its errors. With any error the whole installation is
// cancelled while the mods are still open, so one bad file stops the good ones too. Otherwise the
// mods are closed, the installation is finished and the folder is scanned again.
int install(const std::vector<std::string>& files) {
    std::list<fs::path> paths(files.begin(), files.end());
    ModInstallation installation;
    prepare_mod_installation(paths, installation);
    std::vector<std::string> errors;
    if (!installation.error_messages.empty()) {
        for (const std::string& message : installation.error_messages) {
            std::printf("%s\n", message.c_str());
        }
        std::printf("%s\n", nothing_installed_message);
        cancel_mod_installation(installation, errors);
        return 1;
    }
    // Replacing files needs every opened package closed first.
    close_mods();
    finish_mod_installation(installation, errors);
    for (const std::string& warning : installation.warnings) {
        std::printf("[WARN] %s.\n", warning.c_str());
    }
    for (const ModInstallEntry& entry : installation.entries) {
        std::printf("Installed %s %s as %s%s\n", entry.mod_id.c_str(), entry.version.to_string().c_str(),
                    entry.mod_path.filename().c_str(), entry.replaces_existing ? " (replaced)" : "");
    }
    // Errors from finishing do not hide the entries printed above; they are listed after them and
    // turn the exit status to 1.
    for (const std::string& error : errors) {
        std::printf("%s\n", error.c_str());
    }
    // The mods were closed above, so they are scanned again, even when finishing had errors.
    quietly([] { scan_mods(); });
    return errors.empty() ? 0 : 1;
}

// Options may stand before or after the command, since whatever is not an option with a value is
// gathered in order. A later --config replaces an earlier one, while each --game adds to the list.
// An option given last without its value is taken as a plain argument.
int run(int argc, char** argv) {
    fs::path config;
    std::vector<std::string> games;
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            config = argv[++i];
        } else if (arg == "--game" && i + 1 < argc) {
            games.push_back(argv[++i]);
        } else {
            args.push_back(arg);
        }
    }
    if (config.empty() || args.empty()) {
        print_usage();
        return 1;
    }
    if (games.empty()) {
        games.push_back("gvda");
    }
    const std::string command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Runs before the configuration path is set and the mod folders are prepared, so a check
    // touches neither, though --config must still be given.
    if (command == "check" && rest.size() == 1) {
        return check_manifest(rest[0]);
    }

    velkor::set_config_path(config);
    try {
        init_mod_paths();
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "Cannot prepare the mod folders: %s\n", e.what());
        return 1;
    }
    {
        // The block ends the lock right after the games are registered, so it is not held during
        // the calls that follow.
        std::lock_guard lock(mod_context_mutex());
        for (const std::string& game : games) {
            mod_context().register_game(game);
        }
    }
    // Registered ahead of both scans below, so that the content type and the "qdz" container are
    // known when packages are opened.
    ModContentType texture_pack;
    texture_pack.content_filename = "qeld.json";
    texture_pack.allow_runtime_toggle = true;
    register_container_type("qdz", {register_content_type(texture_pack)}, false);

    if (command == "scan" && rest.empty()) {
        std::fflush(stdout);
        std::vector<ModOpenErrorDetails> errors;
        {
            // Works on the context directly, under its mutex, because the list of failed mods is
            // needed here for printing.
            std::lock_guard lock(mod_context_mutex());
            errors = mod_context().scan_mod_folder(get_mods_directory());
            mod_context().load_mods_config();
        }
        for (const ModOpenErrorDetails& e : errors) {
            std::printf("Error opening mod %s: %s\n", e.mod_path.c_str(),
                        with_error_detail(error_to_string(e.error), e.error_param).c_str());
        }
        // A folder that cannot be read may leave the error list empty, so its own error is checked
        // as well.
        return errors.empty() && get_mods_folder_error().empty() ? 0 : 1;
    }
    // The commands below work on scanned mods. The scan's own standard output is dropped, leaving
    // only the command's result there.
    quietly([] { scan_mods(); });
    if (command == "order" && rest.empty()) {
        print_order("");
        // An order read from a folder that cannot be read is no order: the scan has said why.
        return get_mods_folder_error().empty() ? 0 : 1;
    }
    if ((command == "enable" || command == "disable") && rest.size() == 1) {
        if (!require_mod(rest[0])) {
            return 1;
        }
        // Both commands share this call: "enable" passes true and "disable" false.
        enable_mod(rest[0], command == "enable");
        return print_order_if_saved();
    }
    if (command == "move" && rest.size() == 2) {
        uint64_t index = 0;
        const std::string& text = rest[1];
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
        // The whole text must be a number: "3x" stops at the 'x' and is refused, as are "-1", an
        // empty text and a value too large for 64 bits.
        if (ec != std::errc() || end != text.data() + text.size()) {
            std::fprintf(stderr, "Not an index: %s\n", text.c_str());
            return 1;
        }
        if (!require_mod(rest[0])) {
            return 1;
        }
        // The first --game named decides whose order changes; without one it is "gvda".
        set_mod_index(games.front(), rest[0], index);
        return print_order_if_saved();
    }
    if (command == "install" && !rest.empty()) {
        return install(rest);
    }
    // Reached by an unknown command or a wrong number of arguments, such as "move" without an
    // index.
    print_usage();
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // A file-system failure (a folder that cannot be listed) ends the tool with its message,
    // never with an abort.
    try {
        return run(argc, argv);
    } catch (const fs::filesystem_error& e) {
        // Puts out the results printed so far before the error message, so the two keep their
        // order when both streams go to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "velkor_mod_tool: %s\n", e.what());
        return 1;
    }
}
