#pragma once
#include "velkor/config.h"
#include "velkor/game.h"
#include "velkor/mod_errors.h"
#include "velkor/mod_files.h"
#include "velkor/mod_hooks.h"
#include "velkor/mod_manifest.h"
#include "velkor/platform/blocking_queue.h"
#include "velkor/version.h"

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace N64Velkor {
struct SymbolContext;
struct Trampoline;
} // namespace N64Velkor

// The mod system's one state object: registered content and container types, the mod game
// ids, every opened mod, the load order, the enabled sets and the save thread of "mods.json".
//
// Locks, always taken in this order: the process-wide mod-context lock (`mod_context_mutex`,
// taken by the wrappers of velkor/mods.h), then `mods_config_write_mutex`, then
// `mod_ops_mutex`, then `mod_config_storage_mutex`. The save thread never takes the first.
namespace velkor::mods {

class ModContext;
struct ModHandle;
class ModCodeHandle;
class LiveRecompilerCodeHandle;
class WrappedPatchCode;
class DynamicLibrary;
struct PrecompiledCodeRecord;

/// The id of a mod handle, for callbacks written against mod ids.
const std::string& mod_id_of(const ModHandle& handle);

/// A content-type callback run with the context and the mod's handle. It may also be made
/// from a function that takes the mod's id.
class ModHandleCallback {
public:
    ModHandleCallback() = default;
    ModHandleCallback(std::nullptr_t) {}
    template <typename F>
        requires std::invocable<F&, ModContext&, ModHandle&>
    ModHandleCallback(F f) : function_(std::move(f)) {}
    template <typename F>
        requires(!std::invocable<F&, ModContext&, ModHandle&> && std::invocable<F&, const std::string&>)
    ModHandleCallback(F f)
        : function_([f = std::move(f)](ModContext&, ModHandle& handle) mutable { f(mod_id_of(handle)); }) {}

    explicit operator bool() const { return static_cast<bool>(function_); }
    void operator()(ModContext& context, ModHandle& handle) const { function_(context, handle); }

private:
    std::function<void(ModContext&, ModHandle&)> function_;
};

using ModContentTypeId = size_t;

/// A kind of content a mod package may carry, marked by the presence of one file.
struct ModContentType {
    std::string content_filename;
    /// A mod whose content types all allow it may be switched while a game runs.
    bool allow_runtime_toggle = false;
    ModHandleCallback on_enabled;
    ModHandleCallback on_disabled;
    std::function<void(ModContext&)> on_reordered;
};

struct ModContainerType {
    /// Content types looked for in such a package; empty means every content type.
    std::vector<ModContentTypeId> supported_content_types;
    /// A package of this type without "mod.json" is refused.
    bool requires_manifest = true;
};

struct ModOpenErrorDetails {
    std::filesystem::path mod_path;
    ModOpenError error = ModOpenError::Good;
    std::string error_param;
};

struct ModLoadErrorDetails {
    std::string mod_id;
    ModLoadError error = ModLoadError::Good;
    std::string error_param;
};

/// The interface's copy of one opened mod.
struct ModDetails {
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    Version version;
    std::vector<std::string> authors;
    std::vector<Dependency> dependencies;
    bool runtime_toggleable = false;
    bool enabled_by_default = false;
    bool custom_gamemode = false;
};

/// A mod with a known issue: `issue` 0 means none; a version of -1.-1.-1 covers every version.
struct ModKnownIssue {
    int32_t issue = 0;
    Version version;
};

/// Work for the save thread.
struct ModConfigQueueSaveMod {
    std::string mod_id;
};
struct ModConfigQueueSave {};
struct ModConfigQueueEnd {};
struct ModConfigSetLatestGamemode {};
using ModConfigQueueItem =
    std::variant<ModConfigQueueSaveMod, ModConfigQueueSave, ModConfigQueueEnd, ModConfigSetLatestGamemode>;

/// 64-bit FNV-1a over the key's bytes.
struct Fnv1aHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const {
        uint64_t hash = 0xcbf29ce484222325ull;
        for (char c : key) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ull;
        }
        return size_t(hash);
    }
};

/// One opened mod; move-only.
struct ModHandle {
    ModManifest manifest;
    config::Config config;
    std::unique_ptr<N64Velkor::SymbolContext> recompiler_context;
    std::vector<uint32_t> section_load_addresses;
    std::vector<ModContentTypeId> content_types;
    std::vector<char> thumbnail;
    std::vector<size_t> game_indices;
    /// False as soon as one content type of the mod does not allow switching at run time.
    bool runtime_toggleable = true;

    // Set while the mod's code loads; kept until the mod is closed.
    /// The precompiled code whose hash matched the mod's files, or null.
    const PrecompiledCodeRecord* precompiled_record = nullptr;
    std::unordered_map<std::string, size_t> exported_functions; ///< name to function index
    std::unordered_map<std::string, size_t> exported_events;    ///< name to the mod's own event index
    std::unique_ptr<ModCodeHandle> code_handle;
    /// The manifest's native libraries, also those that failed to open; never unloaded.
    std::vector<std::unique_ptr<DynamicLibrary>> native_libraries;
    std::unordered_map<std::string, velkor_func_t*> native_library_exports;

    /// Opens one native library from the package's folder and adds its exports to
    /// `native_library_exports`; says which library or export failed in `error_param`.
    CodeModLoadError load_native_library(const NativeLibraryManifest& library, std::string& error_param);
    /// A function the mod exports, else one of its native exports; false when neither.
    bool get_export_function(const std::string& name, CodeFunction& out);
    /// The global index of an event the mod declares; false when it declares none of the name.
    bool get_global_event_index(const std::string& name, size_t& out);

    ModHandle(const ModContext& context, ModManifest&& manifest, config::Config&& config,
              std::vector<size_t>&& game_indices, std::vector<ModContentTypeId>&& content_types,
              std::vector<char>&& thumbnail);
    ModHandle(ModHandle&&) noexcept;
    ModHandle& operator=(ModHandle&&) noexcept;
    ModHandle(const ModHandle&) = delete;
    ModHandle& operator=(const ModHandle&) = delete;
    ~ModHandle();
};

/// The largest "mods.json" read: it holds kilobytes.
constexpr uint64_t max_mods_config_size = uint64_t(16) << 20;

/// Reads "mods.json" (falling back to its ".bak" copy); false, changing nothing, when
/// neither parses, and a file that is there but does not parse is kept as "mods.json.invalid"
/// with a warning.
bool parse_mods_config(const std::filesystem::path& path, std::string& latest_game_mode,
                       std::set<std::string>& enabled, std::vector<std::string>& order);
/// How a write of "mods.json" ended: written (or no file is set), put off while a rescan is
/// half done, or failed.
enum class ModsConfigWrite { Written, PutOff, Failed };

/// The message of a failed write of "mods.json" at `path`, saying why (`error`): "Could not save
/// the mod list to "PATH": the disk is full."
std::string mods_config_failure_text(const std::filesystem::path& path, const std::error_code& error);
/// Writes "mods.json" through the safe-file writer; true when it is in place, else false with
/// why in `error`.
bool save_mods_config(const std::filesystem::path& path, const std::string& latest_game_mode,
                      const std::set<std::string>& enabled, const std::vector<std::string>& order,
                      std::error_code& error);
/// "The mods folder "FOLDER" cannot be read (REASON); no mod of it is opened.": what the scan
/// says of a mods folder it cannot list, and what the mods tab shows.
std::string mods_folder_failure_text(const std::filesystem::path& folder, const std::string& reason);

class ModContext {
public:
    /// Registers the "mod_syms.bin" and "patch.bps" content types and the "nvm" container,
    /// and starts the save thread (std::system_error when it cannot start).
    ModContext();
    /// Ends the save thread after it has written what it gathered.
    ~ModContext();
    ModContext(const ModContext&) = delete;
    ModContext& operator=(const ModContext&) = delete;

    // Registration.
    void register_game(const std::string& mod_game_id);
    ModContentTypeId register_content_type(const ModContentType& type);
    /// False, changing nothing, for an extension with a '.', an unknown content type id or
    /// an extension already registered.
    bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                                 bool requires_manifest);
    /// The registered mod game ids in registration order.
    std::vector<std::string> registered_games() const;

    // Files.
    void set_mods_config_path(const std::filesystem::path& path);
    void set_mod_config_directory(const std::filesystem::path& path);
    const std::filesystem::path& mods_config_path() const { return mods_config_path_; }
    const std::filesystem::path& mod_config_directory() const { return mod_config_directory_; }
    /// The clock the save thread's batch time runs on: the monotonic clock, or `clock` (null
    /// puts it back), which must outlive the context. For tests.
    void set_clock(platform::Clock* clock) { clock_ = clock != nullptr ? clock : &platform::monotonic_clock(); }

    // Opening and scanning. None of these loads or runs mod code.
    /// Forgets every opened mod and opens every entry of `mod_folder`, in file-name order;
    /// returns the entries that failed. A folder that cannot be listed opens no mod of it, with
    /// one "[ERROR]" line on stderr naming it and why (`mods_folder_error`).
    std::vector<ModOpenErrorDetails> scan_mod_folder(const std::filesystem::path& mod_folder);
    /// Why the last scan could not list its folder ("Permission denied"); empty when it could.
    const std::string& mods_folder_error() const { return mods_folder_error_; }
    ModOpenError open_mod(const std::filesystem::path& mod_path, std::string& error_param,
                          const std::vector<ModContentTypeId>& supported_content_types, bool requires_manifest);
    /// Opens a zip package held in memory; the bytes must outlive the mod.
    ModOpenError open_mod_from_memory(const uint8_t* data, size_t size, std::string& error_param,
                                      const std::vector<ModContentTypeId>& supported_content_types,
                                      bool requires_manifest);
    ModOpenError open_mod_from_manifest(ModManifest& manifest, std::string& error_param,
                                        const std::vector<ModContentTypeId>& supported_content_types,
                                        bool requires_manifest);
    void add_opened_mod(ModManifest&& manifest, config::Config&& config, std::vector<size_t>&& game_indices,
                        std::vector<ModContentTypeId>&& content_types, std::vector<char>&& thumbnail);
    void close_mods();
    /// Reads "mods.json" and applies its order, enabled mods and latest game mode.
    void load_mods_config();
    /// Asks the save thread to write the configuration file of one mod.
    void queue_mod_config_save(const std::string& mod_id);
    /// Writes a queued change of "mods.json" at once instead of after the save thread's
    /// batch time (waiting for a write already under way); false when the last write of the
    /// file failed, so that the file does not hold the current state.
    bool flush_mods_config();
    /// Called, on the thread that wrote and with the write lock held, with the file's path and
    /// the message saying why (`mods_config_failure_text`) whenever a write of "mods.json"
    /// fails; empty for none. It may not call into the mod context.
    void set_mods_config_failure_handler(
        std::function<void(const std::filesystem::path&, const std::string&)> handler);

    // Loading.
    /// Loads the enabled mods of `game` and `game_mode`; `ram_used` gets the bytes placed
    /// from `load_address`. An empty result is success; otherwise nothing stays loaded.
    /// At most one selected mod may patch the ROM; code mods are placed, given their code
    /// and linked. A repeated call while mods are loaded changes nothing and reports the
    /// first call's size.
    std::vector<ModLoadErrorDetails> load_mods(const GameEntry& game, std::string_view game_mode, uint8_t* rdram,
                                               int32_t load_address, uint32_t& ram_used);
    /// The first global event index of a loaded code mod (0 for others).
    uint32_t get_mod_base_event_index(size_t mod_index) const;
    /// Puts back every redirected game function, then releases the trampolines and empties
    /// the event and hook tables: the state without loaded mods.
    void unload_mods();
    /// The game index of the loaded mods, or -1 when none are loaded.
    int64_t get_loaded_game_index() const { return loaded_game_index; }
    /// Makes `record` the code of any mod whose binary and symbol file hash to `hash`; the
    /// record must outlive the context.
    void register_precompiled_mod(uint64_t hash, const PrecompiledCodeRecord& record);

    // The code-loading stages of `load_mods`, each for one mod.
    /// Reads and parses the mod's symbol file and binary, places its sections in RDRAM
    /// from `load_address` with their 32-bit relocations, and counts its events and hook
    /// positions; `size` gets the bytes used. Nothing is written for a mod that fails; `detail`
    /// may say why (a file over its cap, code that does not fit in RDRAM).
    CodeModLoadError load_mod_code(uint8_t* rdram, const std::unordered_map<uint32_t, uint16_t>& sections_by_rom,
                                   ModHandle& mod, uint32_t load_address, bool rom_available, int32_t& size,
                                   std::string& detail);
    /// Gives the mod its code handle (precompiled, shared library or live recompiled),
    /// opens its native libraries and registers its functions at their placed vrams.
    CodeModLoadError init_mod_code(ModHandle& mod, uint32_t base_event_index, std::string& error_param);
    /// Binds the mod's game references, imports, callbacks and hooks, and redirects the
    /// game functions it replaces.
    CodeModLoadError resolve_code_dependencies(
        ModHandle& mod, uint64_t mod_index,
        const std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>>& base_patched_funcs,
        std::string& error_param);
    /// The unmet required dependencies of a loaded mod.
    void check_mod_dependencies(ModHandle& mod, std::vector<std::pair<ModLoadError, std::string>>& errors);
    /// Checks the program version against the mod's minimum and runs its content types'
    /// `on_enabled` callbacks.
    ModLoadError load_mod(ModHandle& mod, std::string& error_param);

    // Enabling and ordering.
    void enable_mod(const std::string& mod_id, bool enabled, bool save);
    void set_mod_index(const std::string& mod_game_id, const std::string& mod_id, uint64_t index);
    bool is_mod_enabled(const std::string& mod_id);
    bool is_mod_auto_enabled(const std::string& mod_id);
    /// Position in the load order; all-ones when the id is not an opened mod.
    uint64_t get_mod_order_index(const std::string& mod_id);
    uint64_t get_mod_order_position(size_t mod_index);
    /// 0 met, 1 not declared, 2 not among the loaded mods, 3 wrong version.
    int is_dependency_met(size_t mod_index, const std::string& dependency_id);
    bool has_known_issue(const std::string& mod_id, const Version& version);
    int32_t get_known_issue(const std::string& mod_id);
    uint64_t count_custom_gamemodes(const std::string& mod_game_id, bool all);
    std::string get_latest_game_mode();
    void set_latest_game_mode(const std::string& mode);

    // Queries. Indices must be below the number of opened mods unless stated.
    std::string get_mod_display_name(size_t mod_index);
    std::string get_mod_id(size_t mod_index);
    std::filesystem::path get_mod_path(size_t mod_index);
    Version get_mod_version(size_t mod_index);
    /// (dependency mod id, function name) of an import; empty strings when out of range.
    std::pair<std::string, std::string> get_mod_import_info(size_t mod_index, size_t import_index);
    /// Empty for an index not below the number of opened mods.
    config::ConfigValueVariant get_mod_config_value(size_t mod_index, const std::string& option_id);
    config::ConfigValueVariant get_mod_config_value_by_id(const std::string& mod_id, const std::string& option_id);
    std::optional<ModDetails> get_details_for_mod(const std::string& mod_id);
    std::filesystem::path get_mod_path_by_id(const std::string& mod_id);
    const config::ConfigSchema& get_mod_config_schema(const std::string& mod_id);
    config::Config* get_mod_config(const std::string& mod_id);
    const std::vector<char>& get_mod_thumbnail(const std::string& mod_id);
    /// The mods of a game (every mod for an empty id) in load order.
    std::vector<ModDetails> get_mod_details(const std::string& mod_game_id);
    std::string get_mod_id_from_path(const std::filesystem::path& file_name);

    const std::vector<ModContentType>& content_types() const { return content_types_; }

private:
    friend struct ModHandle;

    static ModDetails make_details(const ModHandle& mod);
    int64_t game_index_of(const std::string& mod_game_id) const;
    /// Applies the "patch.bps" of the one selected mod that has it; a second such mod, a
    /// missing file or a bad patch adds an error and leaves the ROM as it was. On success
    /// `pre_patch_rom` gets the image before the patch.
    void apply_mod_rom_patch(const std::vector<size_t>& selected, std::vector<uint8_t>& pre_patch_rom,
                             std::vector<ModLoadErrorDetails>& errors);
    /// Runs the code-loading stages over `loaded_code_mods`; stops after the first stage
    /// with errors.
    void load_code_mods(uint8_t* rdram, uint32_t load_address, std::span<const uint8_t> rom_image, uint32_t& ram_used,
                        std::vector<ModLoadErrorDetails>& errors);
    /// Recompiles the hooked game functions that no loaded mod replaces (`hooks` sorted by
    /// section ROM address, then vram) from `rom_image`, the image before any mod's ROM
    /// patch, and redirects their host functions to the new code; a hooked function that the
    /// program's patches replaced has its entry forwarder redirected to a trampoline that runs
    /// the hooks around the patch body. Every redirect is recorded for `unload_mods`.
    std::vector<ModLoadErrorDetails> regenerate_with_hooks(
        const std::vector<std::pair<HookTarget, size_t>>& hooks,
        const std::unordered_map<uint32_t, uint16_t>& sections_by_rom,
        const std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>>& base_patched_funcs,
        std::span<const uint8_t> rom_image);
    void run_on_enabled(ModHandle& mod);
    void run_on_disabled(ModHandle& mod);
    void walk_dependencies(const std::string& mod_id, std::set<std::string>& auto_enabled, bool run_callbacks);
    void rebuild_order_lookup();
    void queue_save(ModConfigQueueItem item);
    /// Writes "mods.json" from the current state unless a rescan is half done. A failed write
    /// is printed and passed to the failure handler. Takes `mods_config_write_mutex` and
    /// `mod_ops_mutex`.
    ModsConfigWrite write_mods_config_now();
    /// As write_mods_config_now, with `mods_config_write_mutex` held.
    ModsConfigWrite write_mods_config_locked();
    void mod_configuration_thread_func();

    std::vector<ModContentType> content_types_;
    std::map<std::string, ModContainerType> container_types;
    std::unordered_map<std::string, size_t, Fnv1aHash, std::equal_to<>> mod_game_ids;
    std::vector<std::string> mod_game_ids_in_order;
    std::map<std::string, std::pair<const uint8_t*, size_t>> embedded_mods;
    std::string mods_folder_error_;

    // Guarded by mod_ops_mutex, from here to auto_enabled_mods, and rescan_pending.
    std::vector<ModHandle> opened_mods;
    std::unordered_map<std::string, size_t, Fnv1aHash, std::equal_to<>> opened_mods_by_id;
    std::unordered_map<std::string, size_t, Fnv1aHash, std::equal_to<>> opened_mods_by_filename;
    std::vector<size_t> opened_mods_order;
    std::vector<size_t> mod_order_lookup;
    std::mutex mod_ops_mutex;
    std::unordered_set<std::string, Fnv1aHash, std::equal_to<>> opened_mod_ids;
    std::set<std::string> enabled_mods;
    std::set<std::string> auto_enabled_mods;
    /// Set while a rescan has forgotten the mods and "mods.json" has not been applied yet.
    bool rescan_pending = false;

    std::unordered_map<std::string, ModKnownIssue, Fnv1aHash, std::equal_to<>> mods_with_known_issues;
    std::unordered_map<std::string, size_t, Fnv1aHash, std::equal_to<>> loaded_mods_by_id;

    platform::BlockingQueue<ModConfigQueueItem> mod_configuration_thread_queue;
    std::atomic<platform::Clock*> clock_{&platform::monotonic_clock()};
    /// Serialises taking and writing "mods.json" snapshots, so an older one never lands last.
    std::mutex mods_config_write_mutex;
    /// Set when a change of "mods.json" is queued and not yet written.
    std::atomic<bool> mods_config_save_requested{false};
    /// Whether the last write of "mods.json" succeeded; guarded by mods_config_write_mutex.
    bool mods_config_written = true;
    std::mutex mods_config_failure_mutex;
    std::function<void(const std::filesystem::path&, const std::string&)> mods_config_failure_handler;
    std::filesystem::path mods_config_path_;
    std::filesystem::path mod_config_directory_;
    std::mutex mod_config_storage_mutex;
    std::vector<size_t> loaded_code_mods;
    config::ConfigSchema empty_config_schema;
    std::vector<char> empty_bytes;
    size_t num_events = 0;
    std::vector<uint32_t> base_event_indices; ///< by mod index, for the current load
    ModContentTypeId code_content_type_id = 0;
    ModContentTypeId rom_patch_content_type_id = 0;
    int64_t loaded_game_index = -1;
    uint32_t loaded_ram_used = 0; ///< what the current load placed, for a repeated call

    // From here to retained_code_handles: written while mods load, unload or close, under
    // the process-wide mod-context lock.
    /// A replaced game function: its first 16 bytes before the redirect, and who replaced it.
    struct PatchedFunction {
        std::array<uint8_t, 16> original{};
        std::string mod_id;
    };
    std::unordered_map<uint64_t, const PrecompiledCodeRecord*> precompiled_mods;
    std::unordered_map<uint64_t, PatchedFunction> patched_base_function_originals; ///< by host address
    std::unordered_map<HookTarget, size_t, HookTargetHash> hook_slots;
    std::vector<bool> processed_hook_slots; ///< slots that a replacement carries
    std::vector<std::unique_ptr<N64Velkor::Trampoline>> loaded_trampolines;
    /// The hooked game functions that no mod replaces, recompiled with their hook calls.
    std::unique_ptr<LiveRecompilerCodeHandle> hooked_base_code_handle;
    /// The hooked functions that the program's patches replaced: the trampolines their
    /// entry forwarders are redirected to.
    std::unique_ptr<WrappedPatchCode> hooked_patch_code;
    /// Code of loaded mods that were closed since: the game may still run it.
    std::vector<std::unique_ptr<ModCodeHandle>> retained_code_handles;
    std::string latest_game_mode;
    // Last: started by the constructor once every other member exists.
    std::thread mod_configuration_thread;
};

/// Bound to each import from an optional dependency that is not loaded: reports the mod
/// (low 32 bits of `constant`), the import (high 32 bits) and the dependency, and ends the
/// program.
[[noreturn]] void unmet_dependency_handler(uint8_t* rdram, velkor_context* ctx, uint64_t constant);

/// The one mod context, made during static initialisation.
ModContext& mod_context();
/// The process-wide mod-context lock; plain, not recursive.
std::mutex& mod_context_mutex();

} // namespace velkor::mods
