/*
 * Keeps the mods of the program: finds and opens them, loads the enabled ones for a game and
 * answers questions about them. `scan_mod_folder` closes the old mods, then opens each entry
 * through `open_mod` and the embedded ones from memory; both ways meet in `open_mod_from_manifest`
 * and end in `add_opened_mod`. `load_mods` later picks from the opened mods and runs patching,
 * dependency checks and code loading in that order. The lookup maps hold indices into
 * `opened_mods`, so they are filled and cleared together with it.
 */
#include "velkor/mod_context.h"

#include "n64velkor/live_generator.h"
#include "n64velkor/symbol_file.h"
#include "velkor/mod_code_handle.h"
#include "velkor/mod_events.h"
#include "velkor/mod_hooking.h"
#include "velkor/mod_hooks.h"
#include "velkor/mod_install.h"
#include "velkor/overlays.h"
#include "velkor/pi.h"
#include "velkor/rom_patch.h"
#include "velkor/platform/file_access.h"
#include "velkor/platform/thread.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace velkor::mods {

const std::string& mod_id_of(const ModHandle& handle) { return handle.manifest.mod_id; }

ModHandle::ModHandle(const ModContext& context, ModManifest&& manifest_in, config::Config&& config_in,
                     std::vector<size_t>&& game_indices_in, std::vector<ModContentTypeId>&& content_types_in,
                     std::vector<char>&& thumbnail_in)
    : manifest(std::move(manifest_in)), config(std::move(config_in)),
      recompiler_context(std::make_unique<N64Velkor::SymbolContext>()), content_types(std::move(content_types_in)),
      thumbnail(std::move(thumbnail_in)), game_indices(std::move(game_indices_in)) {
    // One content type that forbids toggling at run time is enough to forbid it for the whole mod.
    for (ModContentTypeId id : content_types) {
        if (!context.content_types_[id].allow_runtime_toggle) {
            runtime_toggleable = false;
        }
    }
}

// Defaulted here, where `N64Velkor::SymbolContext` is a complete type, as the `unique_ptr` to it
// needs for destruction.
ModHandle::ModHandle(ModHandle&&) noexcept = default;
ModHandle& ModHandle::operator=(ModHandle&&) noexcept = default;
ModHandle::~ModHandle() = default;

ModContext::ModContext() {
    ModContentType code;
    code.content_filename = "mod_syms.bin";
    code.allow_runtime_toggle = false;
    // Runs from `load_mod`, and relies on `load_mods` having entered the mod in
    // `loaded_mods_by_id` just before; without that entry the mod's code would not be queued for
    // loading.
    code.on_enabled = [](ModContext& context, ModHandle& mod) {
        auto it = context.loaded_mods_by_id.find(mod.manifest.mod_id);
        if (it != context.loaded_mods_by_id.end()) {
            context.loaded_code_mods.push_back(it->second);
        }
    };
    code_content_type_id = register_content_type(code);

    ModContentType rom_patch;
    rom_patch.content_filename = "patch.bps";
    rom_patch.allow_runtime_toggle = false;
    rom_patch_content_type_id = register_content_type(rom_patch);

    // The empty list stands for all content types: `open_mod_from_manifest` then tests each
    // registered one.
    register_container_type("nvm", {}, true);
    // The save thread reads the config folder until the context goes: make its store first,
    // so that it is destroyed after the context at exit.
    (void)get_config_path();
    // Started last, when the content and container types are registered, because the thread works
    // on this object.
    mod_configuration_thread =
        platform::start_guarded_thread("Mod Configuration Thread", [this] { mod_configuration_thread_func(); });
}

ModContext::~ModContext() {
    // The end marker lets the thread finish; joining it here keeps it from using members that are
    // about to be destroyed.
    mod_configuration_thread_queue.enqueue(ModConfigQueueEnd{});
    if (mod_configuration_thread.joinable()) {
        mod_configuration_thread.join();
    }
}

void ModContext::register_game(const std::string& mod_game_id) {
    // The map's size before the insertion becomes the index: the first game gets 0, the second 1.
    // A game registered again keeps its index and is not listed twice.
    if (mod_game_ids.try_emplace(mod_game_id, mod_game_ids.size()).second) {
        mod_game_ids_in_order.push_back(mod_game_id);
    }
}

std::vector<std::string> ModContext::registered_games() const { return mod_game_ids_in_order; }

// The id is the type's position in the list, so types may be appended but never removed or
// reordered.
ModContentTypeId ModContext::register_content_type(const ModContentType& type) {
    content_types_.push_back(type);
    return content_types_.size() - 1;
}

// Refuses, with false, an unknown content type id, an extension that contains a dot and an
// extension that is already registered. Nothing is stored in those cases.
bool ModContext::register_container_type(const std::string& extension,
                                         const std::vector<ModContentTypeId>& content_types,
                                         bool requires_manifest) {
    for (ModContentTypeId id : content_types) {
        if (id >= content_types_.size()) {
            return false;
        }
    }
    if (extension.find('.') != std::string::npos) {
        return false;
    }
    // Stored with the dot, because `path::extension()` gives it that way in the scan: "nvm" is
    // found as ".nvm".
    return container_types.try_emplace("." + extension, ModContainerType{content_types, requires_manifest}).second;
}

void ModContext::set_mods_config_path(const fs::path& path) {
    // A queued list change belongs to the file it was made for, never to the new one.
    if (mods_config_save_requested) {
        write_mods_config_now();
    }
    // The path changes under the write mutex, so that a writer holding it sees one path
    // throughout.
    std::lock_guard write_lock(mods_config_write_mutex);
    mods_config_path_ = path;
}

void ModContext::set_mod_config_directory(const fs::path& path) { mod_config_directory_ = path; }

// Gives -1 for an unknown game. Cast to `size_t` that is the largest value, which matches no
// stored game index.
int64_t ModContext::game_index_of(const std::string& mod_game_id) const {
    auto it = mod_game_ids.find(mod_game_id);
    return it != mod_game_ids.end() ? int64_t(it->second) : -1;
}

// Opening.

std::vector<ModOpenErrorDetails> ModContext::scan_mod_folder(const fs::path& mod_folder) {
    // A change queued before the rescan is written first: applying "mods.json" after the
    // scan must not bring back an older state.
    if (mods_config_save_requested) {
        write_mods_config_now();
    }
    {
        // The lock ends with this block, because `close_mods` takes the same mutex itself.
        std::lock_guard lock(mod_ops_mutex);
        rescan_pending = true;
    }
    close_mods();
    remove_stale_staged_files(mod_folder);

    // A folder that cannot be listed leaves the program without its mods, never stopped.
    std::vector<fs::directory_entry> entries;
    std::error_code list_error;
    // A nonzero injected error takes the place of the listing, which is then not tried.
    if (const int injected = platform::injected_file_error(platform::FileOperation::List, mod_folder)) {
        list_error = std::error_code(injected, std::generic_category());
    }
    if (!list_error) {
        // The `error_code` forms of the constructor and of `increment` report failures in
        // `list_error` instead of throwing, and the loop stops at the first one.
        for (fs::directory_iterator it(mod_folder, list_error), end; !list_error && it != end; it.increment(list_error)) {
            entries.push_back(*it);
        }
    }
    // Cleared on each scan, so that a folder that can be read again loses its old error.
    mods_folder_error_.clear();
    if (list_error) {
        // A listing that broke off halfway is dropped whole, so that an arbitrary part of the mods
        // is not opened.
        entries.clear();
        mods_folder_error_ = list_error.message();
        std::fflush(stdout);
        std::fprintf(stderr, "[ERROR] %s\n", mods_folder_failure_text(mod_folder, mods_folder_error_).c_str());
    }
    // Sorted, so that which duplicate is refused and the first order of new mods do not
    // depend on the file system's listing order.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().native() < b.path().filename().native();
    });

    std::vector<ModOpenErrorDetails> errors;
    for (const fs::directory_entry& entry : entries) {
        std::error_code ec;
        const fs::file_status status = entry.status(ec);
        // One entry that cannot be looked at (a link loop, a folder without access) is skipped
        // like a dangling link, and reported: it never stops the scan.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            std::printf("Skipping %s%s: %s\n", entry.path().stem().c_str(), entry.path().extension().c_str(),
                        ec.message().c_str());
            errors.push_back({entry.path(), ModOpenError::FileError, ec.message()});
            continue;
        }
        // These starting values are the ones a folder is opened with: all content types are tested
        // and a manifest is required. A file takes both from its container type.
        std::vector<ModContentTypeId> supported;
        bool requires_manifest = true;
        if (fs::is_regular_file(status)) {
            auto container = container_types.find(entry.path().extension().string());
            if (container == container_types.end()) {
                std::printf("Skipping non-mod %s%s\n", entry.path().stem().c_str(), entry.path().extension().c_str());
                continue;
            }
            supported = container->second.supported_content_types;
            requires_manifest = container->second.requires_manifest;
        } else if (!fs::is_directory(status)) {
            std::printf("Skipping non-mod %s%s\n", entry.path().stem().c_str(), entry.path().extension().c_str());
            continue;
        }
        std::printf("Opening mod %s\n", entry.path().stem().c_str());
        std::string error_param;
        const ModOpenError result = open_mod(entry.path(), error_param, supported, requires_manifest);
        if (result != ModOpenError::Good) {
            errors.push_back({entry.path(), result, error_param});
        }
    }

    // Embedded mods come after the folder, so that a mod opened from the folder takes precedence
    // over the embedded one with the same id.
    for (const auto& [mod_id, bytes] : embedded_mods) {
        if (opened_mods_by_id.contains(mod_id)) {
            continue;
        }
        std::string error_param;
        const ModOpenError result = open_mod_from_memory(bytes.first, bytes.second, error_param, {}, true);
        if (result != ModOpenError::Good) {
            // An embedded mod has no file, so its id stands in the place of the path.
            errors.push_back({fs::path(mod_id), result, error_param});
        }
    }
    std::fflush(stdout);
    return errors;
}

std::string mods_folder_failure_text(const fs::path& folder, const std::string& reason) {
    return "The mods folder \"" + folder.string() + "\" cannot be read (" + reason + "); no mod of it is opened.";
}

ModOpenError ModContext::open_mod(const fs::path& mod_path, std::string& error_param,
                                  const std::vector<ModContentTypeId>& supported_content_types,
                                  bool requires_manifest) {
    ModManifest manifest;
    manifest.mod_root_path = mod_path;
    error_param.clear();

    ModOpenError handle_error = ModOpenError::Good;
    manifest.file_handle = open_mod_file_handle(mod_path, handle_error, error_param);
    if (manifest.file_handle == nullptr) {
        return handle_error;
    }
    // Only a mod in a zip can have members left out; for other handles the cast gives null and
    // nothing is printed.
    if (const auto* zipped = dynamic_cast<const ZipModFileHandle*>(manifest.file_handle.get())) {
        for (const std::string& line : zipped->left_out_members(mod_path.string())) {
            std::printf("[WARN] %s.\n", line.c_str());
        }
    }
    return open_mod_from_manifest(manifest, error_param, supported_content_types, requires_manifest);
}

// The handle gets the data as a pointer and a size. No root path is set, and a failed opening is
// reported as `InvalidZip`, with the handle's own text in `error_param`.
ModOpenError ModContext::open_mod_from_memory(const uint8_t* data, size_t size, std::string& error_param,
                                              const std::vector<ModContentTypeId>& supported_content_types,
                                              bool requires_manifest) {
    ModManifest manifest;
    ModOpenError handle_error = ModOpenError::Good;
    auto zipped = std::make_unique<ZipModFileHandle>(data, size, handle_error);
    if (handle_error != ModOpenError::Good) {
        error_param = zipped->open_error();
        return ModOpenError::InvalidZip;
    }
    manifest.file_handle = std::move(zipped);
    return open_mod_from_manifest(manifest, error_param, supported_content_types, requires_manifest);
}

namespace {

// Accepts a stored mod configuration only when it belongs to this mod.
bool parse_mod_config_storage(const std::string& mod_id, config::Config& config) {
    return config.load_config([&mod_id](nlohmann::json& document) {
        if (!document.is_object()) {
            return false;
        }
        // Both members must be there with the right type. `is_string` has to come before
        // `get_ref`, which throws on a value of another type.
        auto id = document.find("mod_id");
        auto storage = document.find("storage");
        return id != document.end() && id->is_string() && id->get_ref<const std::string&>() == mod_id &&
               storage != document.end() && storage->is_object();
    });
}

} // namespace

ModOpenError ModContext::open_mod_from_manifest(ModManifest& manifest, std::string& error_param,
                                                const std::vector<ModContentTypeId>& supported_content_types,
                                                bool requires_manifest) {
    config::Config config;
    const ModOpenError manifest_result = read_manifest(*manifest.file_handle, manifest, error_param, &config);
    // Only a missing manifest can be excused, and only when the container does not require one;
    // any other failure to read it refuses the mod.
    if (manifest_result != ModOpenError::NoManifest || requires_manifest) {
        if (manifest_result != ModOpenError::Good) {
            return manifest_result;
        }
    } else {
        // Starts from a fresh manifest, so that nothing `read_manifest` may have filled in
        // remains; only the file handle and the path are carried over.
        ModManifest defaults;
        defaults.file_handle = std::move(manifest.file_handle);
        defaults.mod_root_path = std::move(manifest.mod_root_path);
        manifest = std::move(defaults);
        // A mod without a manifest counts for each registered game, so the game check below cannot
        // refuse it. Its id is the file name without the extension: "trees.zip" becomes "trees".
        manifest.mod_game_ids = mod_game_ids_in_order;
        manifest.mod_id = manifest.mod_root_path.stem().string();
        manifest.display_name = manifest.mod_id;
        manifest.authors = {"Unknown"};
        if (!is_plain_file_name(manifest.mod_id)) {
            error_param = "id";
            return ModOpenError::InvalidManifestSchema;
        }
    }

    if (opened_mod_ids.contains(manifest.mod_id)) {
        error_param = manifest.mod_id;
        return ModOpenError::DuplicateMod;
    }
    // The id counts as taken from here on, even when the game check below refuses the mod;
    // `close_mods` releases it.
    opened_mod_ids.insert(manifest.mod_id);

    std::vector<size_t> game_indices;
    // One unregistered game is enough to refuse the mod, even if its other games are known.
    for (const std::string& game_id : manifest.mod_game_ids) {
        auto it = mod_game_ids.find(game_id);
        if (it == mod_game_ids.end()) {
            error_param = game_id;
            return ModOpenError::WrongGame;
        }
        game_indices.push_back(it->second);
    }

    std::vector<ModContentTypeId> found_types;
    // A mod has a content type when the type's marker file is among its files, so one mod can have
    // several.
    auto test_type = [&](ModContentTypeId id) {
        if (manifest.file_handle->file_exists(content_types_[id].content_filename)) {
            found_types.push_back(id);
        }
    };
    if (supported_content_types.empty()) {
        for (ModContentTypeId id = 0; id < content_types_.size(); id++) {
            test_type(id);
        }
    } else {
        for (ModContentTypeId id : supported_content_types) {
            test_type(id);
        }
    }

    config.set_id(manifest.mod_id);
    config.set_mod_version(manifest.version.to_string());
    // The result is not used: a stored configuration that is absent or belongs to another mod does
    // not stop this one from opening.
    parse_mod_config_storage(manifest.mod_id, config);

    std::vector<char> thumbnail;
    // The first name that can be read wins. A "thumb.dds" that is too large gives a warning and
    // the loop goes on to "thumb.png"; a mod with neither still opens.
    for (const char* name : {"thumb.dds", "thumb.png"}) {
        uint64_t size = 0;
        const MemberRead read = manifest.file_handle->read_member(name, max_thumbnail_size, thumbnail, size);
        if (read == MemberRead::TooLarge) {
            std::printf("[WARN] Mod %s: %s; it is not shown.\n", manifest.mod_id.c_str(),
                        member_too_large_text(name, size, max_thumbnail_size, "thumbnail").c_str());
        }
        if (read == MemberRead::Good) {
            break;
        }
    }

    add_opened_mod(std::move(manifest), std::move(config), std::move(game_indices), std::move(found_types),
                   std::move(thumbnail));
    return ModOpenError::Good;
}

void ModContext::add_opened_mod(ModManifest&& manifest, config::Config&& config, std::vector<size_t>&& game_indices,
                                std::vector<ModContentTypeId>&& content_types,
                                std::vector<char>&& thumbnail) {
    std::lock_guard lock(mod_ops_mutex);
    // The index is the place the mod is about to take. The maps must be filled before
    // `emplace_back`, since the manifest they read their keys from is moved away there.
    const size_t index = opened_mods.size();
    opened_mods_by_id.try_emplace(manifest.mod_id, index);
    opened_mods_by_filename.try_emplace(manifest.mod_root_path.filename().native(), index);
    opened_mods.emplace_back(*this, std::move(manifest), std::move(config), std::move(game_indices),
                             std::move(content_types), std::move(thumbnail));
    opened_mods_order.push_back(index);
}

void ModContext::close_mods() {
    // Takes `mod_ops_mutex` first and `mod_config_storage_mutex` inside it; code that needs both
    // must keep this order, or two threads could block each other.
    std::lock_guard lock(mod_ops_mutex);
    opened_mods_by_id.clear();
    opened_mods_by_filename.clear();
    {
        // The save thread reads configurations under this lock.
        std::lock_guard storage_lock(mod_config_storage_mutex);
        // Loaded mod code may still run in the game: it outlives its mod.
        if (loaded_game_index != -1) {
            for (ModHandle& mod : opened_mods) {
                if (mod.code_handle) retained_code_handles.push_back(std::move(mod.code_handle));
            }
        }
        opened_mods.clear();
    }
    // The orders and lookups refer to mods that are gone now. The enabled sets go as well, so no
    // mod counts as enabled until it is enabled again.
    opened_mods_order.clear();
    mod_order_lookup.clear();
    opened_mod_ids.clear();
    enabled_mods.clear();
    auto_enabled_mods.clear();
}

// Loading.

std::vector<ModLoadErrorDetails> ModContext::load_mods(const GameEntry& game, std::string_view game_mode,
                                                       uint8_t* rdram, int32_t load_address, uint32_t& ram_used) {
    // Stays 0 when the load fails. An empty result means success, and also that mods were loaded
    // earlier, in which case the size recorded then is returned.
    ram_used = 0;
    // The ROM image that mods with hooks need, kept for the whole call: the provider's, or
    // the stored one as it was before any ROM patch (the game's code in RDRAM came from it).
    std::vector<uint8_t> provided_rom;
    if (game.has_mod_rom_provider && game.mod_rom_provider) {
        // Called before anything is patched, so the provider gets the ROM as it is stored at that
        // moment.
        provided_rom = game.mod_rom_provider(get_rom());
    }
    std::vector<uint8_t> pre_patch_rom;

    const int64_t game_index = game_index_of(game.mod_game_id);
    if (game_index == -1) {
        return {{game.mod_game_id, ModLoadError::InvalidGame, ""}};
    }
    // Decided by the load itself, not by the replacements: mods that replace nothing
    // must not be placed a second time under the heap.
    if (loaded_game_index != -1) {
        std::printf("Mods already loaded!\n");
        std::fflush(stdout);
        ram_used = loaded_ram_used;
        return {};
    }
    // Event numbering begins after the game's own events. The total is handed on with
    // `set_num_events` only when the whole load has succeeded.
    num_events = overlays::num_base_events();
    loaded_code_mods.clear();

    std::vector<ModLoadErrorDetails> errors;
    std::vector<size_t> selected;
    for (size_t mod_index = 0; mod_index < opened_mods.size(); mod_index++) {
        ModHandle& mod = opened_mods[mod_index];
        const ModManifest& manifest = mod.manifest;
        const bool for_game = std::find(mod.game_indices.begin(), mod.game_indices.end(), size_t(game_index)) !=
                              mod.game_indices.end();
        const bool enabled = enabled_mods.contains(manifest.mod_id) || auto_enabled_mods.contains(manifest.mod_id);
        // A mod with a custom game mode loads only when the mode carries its id: in mode "race"
        // the mod "race" loads together with the enabled mods that have no mode of their own.
        if (!for_game || !enabled || (manifest.custom_gamemode && game_mode != manifest.mod_id)) {
            continue;
        }
        selected.push_back(mod_index);
        // Must come before `load_mod`, whose enabling step looks the mod up in this map.
        loaded_mods_by_id.try_emplace(manifest.mod_id, mod_index);
        std::printf("Loading mod %s\n", manifest.mod_id.c_str());
        std::string error_param;
        const ModLoadError result = load_mod(mod, error_param);
        // A failing mod does not end the loop, so the caller hears of each mod that cannot load
        // and not just the first.
        if (result != ModLoadError::Good) {
            errors.push_back({manifest.mod_id, result, error_param});
        }
    }
    std::fflush(stdout);

    // Each later stage runs only if no error came before it; the ROM in particular is left alone
    // when a selected mod has already failed.
    if (errors.empty()) {
        apply_mod_rom_patch(selected, pre_patch_rom, errors);
    }
    if (errors.empty()) {
        for (size_t mod_index : selected) {
            // A list for each mod, because `check_mod_dependencies` clears the one it is given.
            std::vector<std::pair<ModLoadError, std::string>> dependency_errors;
            check_mod_dependencies(opened_mods[mod_index], dependency_errors);
            for (auto& [code, text] : dependency_errors) {
                errors.push_back({opened_mods[mod_index].manifest.mod_id, code, std::move(text)});
            }
        }
    }
    if (errors.empty()) {
        // With a provider its image is used, even if empty. Otherwise the saved copy is used if a
        // patch was applied, and the stored ROM if none was, as `pre_patch_rom` is then empty.
        const std::span<const uint8_t> rom_image = game.has_mod_rom_provider ? std::span<const uint8_t>(provided_rom)
                                                   : !pre_patch_rom.empty() ? std::span<const uint8_t>(pre_patch_rom)
                                                                            : get_rom();
        load_code_mods(rdram, static_cast<uint32_t>(load_address), rom_image, ram_used, errors);
    }
    if (!errors.empty()) {
        // One error undoes the load of all mods: either the whole selection is loaded or none of
        // it.
        unload_mods();
        ram_used = 0;
        return errors;
    }
    set_num_events(num_events);
    sort_event_callbacks(*this);
    sort_hook_callbacks(*this);
    // Set only after everything has succeeded. From then on a further call returns early, and
    // `close_mods` keeps the code handles.
    loaded_game_index = game_index;
    loaded_ram_used = ram_used;
    return {};
}

uint32_t ModContext::get_mod_base_event_index(size_t mod_index) const {
    // An index without an entry gives 0 instead of reading past the list.
    return mod_index < base_event_indices.size() ? base_event_indices[mod_index] : 0;
}

void ModContext::apply_mod_rom_patch(const std::vector<size_t>& selected, std::vector<uint8_t>& pre_patch_rom,
                                     std::vector<ModLoadErrorDetails>& errors) {
    // Only one ROM patch can apply. The first selected mod that has one claims the place, and each
    // later one gives an error naming it: with A, B and C there are two errors, both against A,
    // and nothing is patched.
    std::optional<size_t> patch_mod;
    for (size_t mod_index : selected) {
        const ModHandle& mod = opened_mods[mod_index];
        if (std::find(mod.content_types.begin(), mod.content_types.end(), rom_patch_content_type_id) ==
            mod.content_types.end()) {
            continue;
        }
        if (!patch_mod) {
            patch_mod = mod_index;
        } else {
            errors.push_back({mod.manifest.mod_id, ModLoadError::RomPatchConflict,
                              "conflicts with " + opened_mods[*patch_mod].manifest.display_name});
        }
    }
    if (!patch_mod || !errors.empty()) {
        return;
    }
    ModHandle& mod = opened_mods[*patch_mod];
    std::vector<char> patch;
    uint64_t patch_size = 0;
    const MemberRead read = mod.manifest.file_handle->read_member("patch.bps", max_rom_patch_size, patch, patch_size);
    // Reported apart from other read failures, so that the message can give the actual size and
    // the limit.
    if (read == MemberRead::TooLarge) {
        errors.push_back({mod.manifest.mod_id, ModLoadError::InvalidRomPatch,
                          member_too_large_text("patch.bps", patch_size, max_rom_patch_size, "ROM patch")});
        return;
    }
    if (read != MemberRead::Good) {
        errors.push_back({mod.manifest.mod_id, ModLoadError::InvalidRomPatch, "Internal error"});
        return;
    }
    const std::span<const uint8_t> rom = get_rom();
    std::vector<uint8_t> patched;
    if (apply_rom_patch(rom, {reinterpret_cast<const uint8_t*>(patch.data()), patch.size()}, patched) != 0) {
        errors.push_back({mod.manifest.mod_id, ModLoadError::InvalidRomPatch, ""});
        return;
    }
    // `rom` is a view of the stored ROM, which the next call replaces, so the copy has to be made
    // first.
    pre_patch_rom.assign(rom.begin(), rom.end());
    set_rom_contents(std::move(patched));
}

void ModContext::check_mod_dependencies(ModHandle& mod, std::vector<std::pair<ModLoadError, std::string>>& errors) {
    errors.clear();
    // Any dependency fixes the mod's state while the game runs, an optional one too, since this
    // comes before the optional ones are skipped.
    if (!mod.manifest.dependencies.empty()) {
        mod.runtime_toggleable = false;
    }
    for (const Dependency& dependency : mod.manifest.dependencies) {
        if (dependency.optional || is_reserved_dependency_id(dependency.mod_id)) {
            continue;
        }
        // Looks among the loaded mods, not the opened ones: a dependency that is present but
        // disabled counts as missing. This is why the check waits until each selected mod has been
        // entered.
        auto loaded = loaded_mods_by_id.find(dependency.mod_id);
        if (loaded == loaded_mods_by_id.end()) {
            errors.emplace_back(ModLoadError::MissingDependency, dependency.mod_id);
            continue;
        }
        ModHandle& present = opened_mods[loaded->second];
        const Version& have = present.manifest.version;
        const Version& need = dependency.version;
        // Compares major, then minor, then patch as numbers, so 1.10.0 satisfies a need for 1.9.5.
        // The suffix plays no part.
        if (std::tie(have.major, have.minor, have.patch) < std::tie(need.major, need.minor, need.patch)) {
            errors.emplace_back(ModLoadError::WrongDependencyVersion,
                                "requires mod \"" + dependency.mod_id + "\" " + std::to_string(need.major) + "." +
                                    std::to_string(need.minor) + "." + std::to_string(need.patch) + ", got " +
                                    std::to_string(have.major) + "." + std::to_string(have.minor) + "." +
                                    std::to_string(have.patch));
        }
        // A mod that another one depends on can no longer be toggled while the game runs either.
        present.runtime_toggleable = false;
    }
}

ModLoadError ModContext::load_mod(ModHandle& mod, std::string& error_param) {
    // Addresses from an earlier load must not be taken for those of this one.
    mod.section_load_addresses.clear();
    const Version& have = get_project_version();
    const Version& need = mod.manifest.minimum_velkor_version;
    // The program must be at least as new as the mod asks. On failure `error_param` holds the
    // version needed, and no enabling step has run.
    if (std::tie(have.major, have.minor, have.patch) < std::tie(need.major, need.minor, need.patch)) {
        error_param = need.to_string();
        return ModLoadError::MinimumVelkorVersionNotMet;
    }
    run_on_enabled(mod);
    return ModLoadError::Good;
}

void ModContext::run_on_enabled(ModHandle& mod) {
    for (ModContentTypeId id : mod.content_types) {
        // The callback is optional: the ROM patch type sets none, and calling an empty
        // `std::function` would throw.
        if (content_types_[id].on_enabled) {
            content_types_[id].on_enabled(*this, mod);
        }
    }
}

void ModContext::run_on_disabled(ModHandle& mod) {
    for (ModContentTypeId id : mod.content_types) {
        if (content_types_[id].on_disabled) {
            content_types_[id].on_disabled(*this, mod);
        }
    }
}

// Queries.

ModDetails ModContext::make_details(const ModHandle& mod) {
    const ModManifest& m = mod.manifest;
    return ModDetails{m.mod_id,
                      m.display_name,
                      m.description,
                      m.short_description,
                      m.version,
                      m.authors,
                      m.dependencies,
                      mod.runtime_toggleable,
                      m.enabled_by_default,
                      m.custom_gamemode};
}

// The index must be a valid position in `opened_mods`, here and in the getters by index that
// follow; `get_mod_config_value` is the one that checks it.
std::string ModContext::get_mod_display_name(size_t mod_index) { return opened_mods[mod_index].manifest.display_name; }

std::string ModContext::get_mod_id(size_t mod_index) { return opened_mods[mod_index].manifest.mod_id; }

fs::path ModContext::get_mod_path(size_t mod_index) { return opened_mods[mod_index].manifest.mod_root_path; }

Version ModContext::get_mod_version(size_t mod_index) { return opened_mods[mod_index].manifest.version; }

std::pair<std::string, std::string> ModContext::get_mod_import_info(size_t mod_index, size_t import_index) {
    const N64Velkor::SymbolContext& symbols = *opened_mods[mod_index].recompiler_context;
    // An unknown import gives two empty strings. If only its dependency index is out of range, the
    // import's name is still returned, with an empty dependency.
    if (import_index >= symbols.imports.size()) {
        return {};
    }
    const N64Velkor::SymbolImport& import = symbols.imports[import_index];
    const std::string dependency = import.dependency_index < symbols.dependency_names.size()
                                       ? symbols.dependency_names[size_t(import.dependency_index)]
                                       : std::string();
    return {dependency, import.name};
}

config::ConfigValueVariant ModContext::get_mod_config_value(size_t mod_index, const std::string& option_id) {
    if (mod_index >= opened_mods.size()) {
        return std::monostate{};
    }
    // The value is returned as a copy, so the caller can use it after the lock is released.
    std::lock_guard lock(mod_config_storage_mutex);
    return opened_mods[mod_index].config.get_option_value(option_id);
}

config::ConfigValueVariant ModContext::get_mod_config_value_by_id(const std::string& mod_id,
                                                                  const std::string& option_id) {
    auto it = opened_mods_by_id.find(mod_id);
    return it != opened_mods_by_id.end() ? get_mod_config_value(it->second, option_id) : std::monostate{};
}

std::optional<ModDetails> ModContext::get_details_for_mod(const std::string& mod_id) {
    auto it = opened_mods_by_id.find(mod_id);
    if (it == opened_mods_by_id.end()) {
        return std::nullopt;
    }
    return make_details(opened_mods[it->second]);
}

fs::path ModContext::get_mod_path_by_id(const std::string& mod_id) {
    auto it = opened_mods_by_id.find(mod_id);
    return it != opened_mods_by_id.end() ? opened_mods[it->second].manifest.mod_root_path : fs::path();
}

const config::ConfigSchema& ModContext::get_mod_config_schema(const std::string& mod_id) {
    auto it = opened_mods_by_id.find(mod_id);
    // An unknown id gives a reference to an empty schema that the context keeps. A found one
    // refers into `opened_mods` and is valid only until the mods are closed.
    return it != opened_mods_by_id.end() ? opened_mods[it->second].config.get_config_schema() : empty_config_schema;
}

config::Config* ModContext::get_mod_config(const std::string& mod_id) {
    auto it = opened_mods_by_id.find(mod_id);
    // The pointer leads into `opened_mods`: it must not be kept across a rescan, and it is null
    // for an unknown id. No lock is held for the caller.
    return it != opened_mods_by_id.end() ? &opened_mods[it->second].config : nullptr;
}

const std::vector<char>& ModContext::get_mod_thumbnail(const std::string& mod_id) {
    auto it = opened_mods_by_id.find(mod_id);
    return it != opened_mods_by_id.end() ? opened_mods[it->second].thumbnail : empty_bytes;
}

std::vector<ModDetails> ModContext::get_mod_details(const std::string& mod_game_id) {
    const int64_t game_index = game_index_of(mod_game_id);
    std::vector<ModDetails> details;
    // Goes by `opened_mods_order` and not by index, so the result follows the order of the mods.
    // An empty game id lists them all, while an unknown one has index -1, matches no mod and gives
    // an empty list.
    for (size_t mod_index : opened_mods_order) {
        const ModHandle& mod = opened_mods[mod_index];
        if (!mod_game_id.empty() &&
            std::find(mod.game_indices.begin(), mod.game_indices.end(), size_t(game_index)) == mod.game_indices.end()) {
            continue;
        }
        details.push_back(make_details(mod));
    }
    return details;
}

std::string ModContext::get_mod_id_from_path(const fs::path& file_name) {
    // Compares the whole argument with the stored file names, so "trees.nvm" is found but
    // "mods/trees.nvm" is not.
    auto it = opened_mods_by_filename.find(file_name.native());
    return it != opened_mods_by_filename.end() ? opened_mods[it->second].manifest.mod_id : std::string();
}

ModContext& mod_context() {
    // Made on the first call, which the language guards against two threads at once, and destroyed
    // at exit, where the destructor joins the configuration thread.
    static const std::unique_ptr<ModContext> context = std::make_unique<ModContext>();
    return *context;
}

std::mutex& mod_context_mutex() {
    // Kept apart from the context, so that it can be locked without making the context first.
    static std::mutex mutex;
    return mutex;
}

namespace {
// Makes the context during static initialisation, before `main`.
[[maybe_unused]] ModContext& static_mod_context = mod_context();
} // namespace

} // namespace velkor::mods
