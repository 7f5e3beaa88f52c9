#include "velkor/game.h"

#include "velkor/message_box.h"
#include "velkor/mod_context.h"

#include "ostrakern/error_handling.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace velkor {

namespace {

// Guards every field of the registry.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, GameEntry> games;
    std::vector<std::string> order;
    std::unordered_set<std::string> valid_roms;
    fs::path config_path;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void register_game(const GameEntry& entry) {
    if (entry.display_name.empty()) {
        show_fatal_message("Game display name was not set.");
        OSTRAKERN_EXIT_WITH_STATUS(1);
    }
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        if (!r.games.emplace(entry.game_id, entry).second) {
            return;
        }
        r.order.push_back(entry.game_id);
    }
    if (!entry.mod_game_id.empty()) {
        std::lock_guard lock(mods::mod_context_mutex());
        mods::mod_context().register_game(entry.mod_game_id);
    }
}

std::vector<GameEntry> get_registered_games() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<GameEntry> games;
    games.reserve(r.order.size());
    for (const std::string& id : r.order) {
        games.push_back(r.games.at(id));
    }
    return games;
}

std::optional<GameEntry> get_game_entry(const std::string& game_id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.games.find(game_id);
    if (it == r.games.end()) {
        return std::nullopt;
    }
    return it->second;
}

void mark_rom_valid(const std::string& game_id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.valid_roms.insert(game_id);
}

bool is_rom_valid(const std::string& game_id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.valid_roms.contains(game_id);
}

void set_config_path(const fs::path& path) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.config_path = path;
}

fs::path get_config_path() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.config_path;
}

} // namespace velkor
