/*
 * Tracks which opened mods are on, which are pulled in as dependencies, and the order they stand
 * in. enable_mod edits enabled_mods, and walk_dependencies derives auto_enabled_mods from it,
 * running the enable callbacks if a game is loaded. The order is a list of indices into
 * opened_mods, paired with an inverse table that must be rebuilt whenever the list changes.
 * Enabling, reordering and storing the latest game mode happen under mod_ops_mutex and can end by
 * queueing a save.
 */
#include "velkor/mod_context.h"

#include <algorithm>
#include <tuple>

namespace velkor::mods {

namespace {

// Compares part by part from the left, so 1.9.5 is below 1.10.0 because 9 < 10. The suffix takes
// no part, and equal numbers give false.
bool version_below(const Version& a, const Version& b) {
    return std::tie(a.major, a.minor, a.patch) < std::tie(b.major, b.minor, b.patch);
}

} // namespace

void ModContext::queue_save(ModConfigQueueItem item) {
    // Has to inspect the item before it is moved into the queue. ModConfigQueueSaveMod items leave
    // the general save flag untouched.
    if (!std::holds_alternative<ModConfigQueueSaveMod>(item)) {
        mods_config_save_requested = true;
    }
    mod_configuration_thread_queue.enqueue(std::move(item));
}

void ModContext::queue_mod_config_save(const std::string& mod_id) { queue_save(ModConfigQueueSaveMod{mod_id}); }

void ModContext::walk_dependencies(const std::string& mod_id, std::set<std::string>& auto_enabled,
                                   bool run_callbacks) {
    std::vector<std::string> stack{mod_id};
    while (!stack.empty()) {
        const std::string id = std::move(stack.back());
        stack.pop_back();
        auto it = opened_mods_by_id.find(id);
        if (it == opened_mods_by_id.end()) {
            continue;
        }
        // Copied: the callbacks below may not change the list, but the handle is looked up again.
        const std::vector<Dependency> dependencies = opened_mods[it->second].manifest.dependencies;
        for (const Dependency& dependency : dependencies) {
            if (dependency.optional || is_reserved_dependency_id(dependency.mod_id) ||
                auto_enabled.contains(dependency.mod_id) || has_known_issue(dependency.mod_id, dependency.version)) {
                continue;
            }
            // Marking the id before it is expanded ends cycles: if A needs B and B needs A, the
            // walk from A adds B, then A, and stops. The id goes in even when no such mod is
            // opened, so users of the set must look it up.
            auto_enabled.insert(dependency.mod_id);
            stack.push_back(dependency.mod_id);
            if (run_callbacks && loaded_game_index != -1) {
                auto dep = opened_mods_by_id.find(dependency.mod_id);
                if (dep != opened_mods_by_id.end()) {
                    run_on_enabled(opened_mods[dep->second]);
                }
            }
        }
    }
}

void ModContext::enable_mod(const std::string& mod_id, bool enabled, bool save) {
    std::lock_guard lock(mod_ops_mutex);
    auto found = opened_mods_by_id.find(mod_id);
    if (found == opened_mods_by_id.end()) {
        return;
    }
    ModHandle& mod = opened_mods[found->second];
    const int64_t game = loaded_game_index;
    // The -1 test comes first, so without a loaded game any opened mod passes. With one, the mod
    // must be toggleable at run time and list that game.
    if (game != -1 && (!mod.runtime_toggleable || std::find(mod.game_indices.begin(), mod.game_indices.end(),
                                                            size_t(game)) == mod.game_indices.end())) {
        return;
    }
    if (has_known_issue(mod_id, mod.manifest.version)) {
        return;
    }

    if (enabled) {
        // Enabling a mod that is already on runs no callbacks and no walk, but still reaches the
        // save below.
        if (enabled_mods.insert(mod_id).second) {
            if (game != -1) {
                run_on_enabled(mod);
            }
            walk_dependencies(mod_id, auto_enabled_mods, true);
        }
    } else if (enabled_mods.erase(mod_id) != 0) {
        if (game != -1) {
            run_on_disabled(mod);
        }
        // Recomputed from the remaining enabled mods, because a dependency may have other users:
        // if A and B both need C, turning A off keeps C through B. Callbacks stay off as these
        // mods were not just switched on.
        std::set<std::string> rebuilt;
        for (const std::string& id : enabled_mods) {
            walk_dependencies(id, rebuilt, false);
        }
        if (game != -1) {
            for (const std::string& id : auto_enabled_mods) {
                auto it = opened_mods_by_id.find(id);
                // Only dependencies that nothing enabled needs any more are turned off, so the old
                // set must survive until this loop is done.
                if (!rebuilt.contains(id) && it != opened_mods_by_id.end()) {
                    run_on_disabled(opened_mods[it->second]);
                }
            }
        }
        auto_enabled_mods = std::move(rebuilt);
    }

    if (save) {
        queue_save(ModConfigQueueSave{});
    }
}

void ModContext::rebuild_order_lookup() {
    // Inverts the order list: an order of [2, 0, 1] gives the lookup [1, 2, 0]. A mod missing from
    // the order keeps size_t(-1).
    mod_order_lookup.assign(opened_mods.size(), size_t(-1));
    for (size_t position = 0; position < opened_mods_order.size(); position++) {
        mod_order_lookup[opened_mods_order[position]] = position;
    }
}

// Moves one mod so that index others of the same game stand before it, while the rest keep their
// relative order. With order [0, 1, 2, 3], where 1 belongs to another game, moving 3 to index 1
// gives [0, 1, 3, 2].
void ModContext::set_mod_index(const std::string& mod_game_id, const std::string& mod_id, uint64_t index) {
    std::lock_guard lock(mod_ops_mutex);
    const int64_t game_index = game_index_of(mod_game_id);
    auto found = opened_mods_by_id.find(mod_id);
    if (found == opened_mods_by_id.end()) {
        return;
    }
    const size_t moved = found->second;
    auto belongs = [&](size_t mod_index) {
        const std::vector<size_t>& games = opened_mods[mod_index].game_indices;
        return mod_game_id.empty() || std::find(games.begin(), games.end(), size_t(game_index)) != games.end();
    };

    std::vector<size_t> order;
    order.reserve(opened_mods_order.size() + 1);
    uint64_t counter = 0;
    bool placed = false;
    for (size_t mod_index : opened_mods_order) {
        if (belongs(mod_index)) {
            if (!placed && counter == index) {
                order.push_back(moved);
                placed = true;
            }
            if (mod_index != moved) {
                counter++;
            }
        }
        if (mod_index != moved) {
            order.push_back(mod_index);
        }
    }
    // An index at or past the number of other matching mods puts the mod at the very end.
    if (!placed) {
        order.push_back(moved);
    }
    opened_mods_order = std::move(order);
    rebuild_order_lookup();

    // Runs after the lookup is rebuilt, so the callbacks see the new positions.
    for (ModContentTypeId id : opened_mods[moved].content_types) {
        if (content_types_[id].on_reordered) {
            content_types_[id].on_reordered(*this);
        }
    }
    queue_save(ModConfigQueueSave{});
}

bool ModContext::is_mod_enabled(const std::string& mod_id) { return enabled_mods.contains(mod_id); }

bool ModContext::is_mod_auto_enabled(const std::string& mod_id) { return auto_enabled_mods.contains(mod_id); }

uint64_t ModContext::get_mod_order_index(const std::string& mod_id) {
    auto found = opened_mods_by_id.find(mod_id);
    if (found == opened_mods_by_id.end()) {
        return uint64_t(-1);
    }
    auto it = std::find(opened_mods_order.begin(), opened_mods_order.end(), found->second);
    return it != opened_mods_order.end() ? uint64_t(it - opened_mods_order.begin()) : uint64_t(-1);
}

// Constant-time counterpart of get_mod_order_index, taking an index instead of an id. The index is
// not range-checked and must be below the size of the lookup.
uint64_t ModContext::get_mod_order_position(size_t mod_index) { return mod_order_lookup[mod_index]; }

int ModContext::is_dependency_met(size_t mod_index, const std::string& dependency_id) {
    const ModManifest& manifest = opened_mods[mod_index].manifest;
    auto declared = manifest.dependencies_by_id.find(dependency_id);
    if (declared == manifest.dependencies_by_id.end()) {
        return 1;
    }
    auto loaded = loaded_mods_by_id.find(dependency_id);
    if (loaded == loaded_mods_by_id.end()) {
        return 2;
    }
    const Version& required = manifest.dependencies[declared->second].version;
    return version_below(opened_mods[loaded->second].manifest.version, required) ? 3 : 0;
}

bool ModContext::has_known_issue(const std::string& mod_id, const Version& version) {
    auto it = mods_with_known_issues.find(mod_id);
    if (it == mods_with_known_issues.end() || it->second.issue == 0) {
        return false;
    }
    const Version& last = it->second.version;
    // Three parts of -1 without a suffix mark every version as affected.
    if (last.major == -1 && last.minor == -1 && last.patch == -1 && last.suffix.empty()) {
        return true;
    }
    // The stored version is the last affected one: with 1.2.0 stored, 1.2.0 still has the issue
    // and 1.2.1 does not.
    return !version_below(last, version);
}

int32_t ModContext::get_known_issue(const std::string& mod_id) {
    auto it = mods_with_known_issues.find(mod_id);
    return it != mods_with_known_issues.end() ? it->second.issue : 0;
}

uint64_t ModContext::count_custom_gamemodes(const std::string& mod_game_id, bool all) {
    const int64_t game_index = game_index_of(mod_game_id);
    uint64_t count = 0;
    for (const ModHandle& mod : opened_mods) {
        if (!mod_game_id.empty() && std::find(mod.game_indices.begin(), mod.game_indices.end(),
                                              size_t(game_index)) == mod.game_indices.end()) {
            continue;
        }
        if (!mod.manifest.custom_gamemode) {
            continue;
        }
        if (all || enabled_mods.contains(mod.manifest.mod_id) || auto_enabled_mods.contains(mod.manifest.mod_id)) {
            count++;
        }
    }
    return count;
}

std::string ModContext::get_latest_game_mode() {
    std::lock_guard lock(mod_ops_mutex);
    return latest_game_mode;
}

void ModContext::set_latest_game_mode(const std::string& mode) {
    {
        // The inner scope releases the mutex before queueing. The mode is stored first because the
        // queued item is not given its text.
        std::lock_guard lock(mod_ops_mutex);
        latest_game_mode = mode;
    }
    queue_save(ModConfigSetLatestGamemode{});
}

} // namespace velkor::mods
