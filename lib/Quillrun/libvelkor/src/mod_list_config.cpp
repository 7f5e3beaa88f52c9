#include "velkor/mod_context.h"
#include "velkor/json_text.h"
#include "velkor/platform/safe_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace fs = std::filesystem;

namespace velkor::mods {

using json = nlohmann::json;

namespace {

// How long the save thread keeps gathering items after the last one.
constexpr uint64_t batch_time_ns = 1'000'000'000;

// The strings of an array member; a non-string element leaves `out` untouched.
template <typename Insert>
void read_string_array(const json& root, const char* key, Insert insert) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) {
        return;
    }
    for (const json& element : *it) {
        if (!element.is_string()) {
            return;
        }
    }
    for (const json& element : *it) {
        insert(element.get<std::string>());
    }
}

} // namespace

bool parse_mods_config(const fs::path& path, std::string& latest_game_mode, std::set<std::string>& enabled,
                       std::vector<std::string>& order) {
    // A hand-edit gone wrong (or a folder in the file's place) is kept aside before the next save
    // replaces it, also when the backup is read.
    json root;
    if (!read_json_object_with_backup(path, "Mod list file", max_mods_config_size, root)) {
        return false;
    }
    latest_game_mode.clear();
    read_string_array(root, "enabled_mods", [&](std::string id) { enabled.insert(std::move(id)); });
    read_string_array(root, "mod_order", [&](std::string id) { order.push_back(std::move(id)); });
    if (auto mode = root.find("latest_game_mode"); mode != root.end() && mode->is_string()) {
        latest_game_mode = mode->get<std::string>();
    }
    return true;
}

bool save_mods_config(const fs::path& path, const std::string& latest_game_mode, const std::set<std::string>& enabled,
                      const std::vector<std::string>& order, std::error_code& error) {
    // Keys in this order: nlohmann's ordered_json keeps insertion order.
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["enabled_mods"] = nlohmann::ordered_json::array();
    for (const std::string& id : enabled) {
        root["enabled_mods"].push_back(id);
    }
    root["mod_order"] = nlohmann::ordered_json::array();
    for (const std::string& id : order) {
        root["mod_order"].push_back(id);
    }
    root["latest_game_mode"] = latest_game_mode;
    return write_file_with_backup(path, root.dump(4), error);
}

void ModContext::load_mods_config() {
    std::set<std::string> enabled;
    std::vector<std::string> order;
    std::vector<std::string> to_enable;
    {
        std::lock_guard lock(mod_ops_mutex);
        std::string mode = latest_game_mode;
        if (parse_mods_config(mods_config_path_, mode, enabled, order)) {
            latest_game_mode = mode;
        }

        const size_t n = opened_mods.size();
        std::vector<uint64_t> keys(n);
        std::iota(keys.begin(), keys.end(), uint64_t(0));
        std::vector<bool> listed(n, false);
        for (size_t i = 0; i < order.size(); i++) {
            auto it = opened_mods_by_id.find(order[i]);
            if (it != opened_mods_by_id.end()) {
                // Wraps above every plain index, so listed mods follow the new ones.
                keys[it->second] = uint64_t(i) - uint64_t(n);
                listed[it->second] = true;
            }
        }
        opened_mods_order.resize(n);
        std::iota(opened_mods_order.begin(), opened_mods_order.end(), size_t(0));
        std::stable_sort(opened_mods_order.begin(), opened_mods_order.end(),
                         [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
        rebuild_order_lookup();

        for (size_t m = 0; m < n; m++) {
            const ModManifest& manifest = opened_mods[m].manifest;
            if (enabled.contains(manifest.mod_id) || (!listed[m] && manifest.enabled_by_default)) {
                to_enable.push_back(manifest.mod_id);
            }
        }
    }
    for (const std::string& id : to_enable) {
        enable_mod(id, true, false);
    }
    std::lock_guard lock(mod_ops_mutex);
    rescan_pending = false;
}

ModsConfigWrite ModContext::write_mods_config_now() {
    std::lock_guard write_lock(mods_config_write_mutex);
    return write_mods_config_locked();
}

ModsConfigWrite ModContext::write_mods_config_locked() {
    std::set<std::string> enabled;
    std::vector<std::string> order;
    std::string mode;
    {
        std::lock_guard lock(mod_ops_mutex);
        if (rescan_pending) {
            return ModsConfigWrite::PutOff;
        }
        mods_config_save_requested = false;
        enabled = enabled_mods;
        order.reserve(opened_mods_order.size());
        for (size_t mod_index : opened_mods_order) {
            order.push_back(opened_mods[mod_index].manifest.mod_id);
        }
        mode = latest_game_mode;
    }
    std::error_code error;
    mods_config_written =
        mods_config_path_.empty() || save_mods_config(mods_config_path_, mode, enabled, order, error);
    if (mods_config_written) {
        return ModsConfigWrite::Written;
    }
    // Not tried again by itself: the next change writes the whole file.
    const std::string message = mods_config_failure_text(mods_config_path_, error);
    std::fprintf(stderr, "[ERROR] %s\n", message.c_str());
    std::function<void(const fs::path&, const std::string&)> handler;
    {
        std::lock_guard lock(mods_config_failure_mutex);
        handler = mods_config_failure_handler;
    }
    if (handler) {
        handler(mods_config_path_, message);
    }
    return ModsConfigWrite::Failed;
}

bool ModContext::flush_mods_config() {
    // Under the write lock a write the save thread has begun ends first, with its result.
    std::lock_guard write_lock(mods_config_write_mutex);
    if (mods_config_save_requested) {
        write_mods_config_locked();
    }
    return mods_config_written;
}

void ModContext::set_mods_config_failure_handler(std::function<void(const fs::path&, const std::string&)> handler) {
    std::lock_guard lock(mods_config_failure_mutex);
    mods_config_failure_handler = std::move(handler);
}

std::string mods_config_failure_text(const fs::path& path, const std::error_code& error) {
    return "Could not save the mod list to \"" + path.string() + "\": " + describe_write_error(error) + ".";
}

void ModContext::mod_configuration_thread_func() {
    std::set<std::string> mods_to_save;
    bool dirty = false;
    bool ending = false;

    // Waits for the next item until a batch time from now on the context's clock.
    auto wait_batch = [&](ModConfigQueueItem& item) {
        platform::Clock& clock = *clock_.load();
        return mod_configuration_thread_queue.wait_dequeue_until(item, clock, clock.now_ns() + batch_time_ns);
    };
    auto apply = [&](ModConfigQueueItem& item) {
        switch (item.index()) {
        case 0: mods_to_save.insert(std::get<ModConfigQueueSaveMod>(item).mod_id); break;
        case 1:
        case 3: dirty = true; break;
        case 2: ending = true; break;
        }
    };

    while (true) {
        ModConfigQueueItem item;
        if (dirty) {
            // A write put off by a rescan is tried again after the batch time.
            if (!wait_batch(item)) {
                dirty = mods_config_save_requested && write_mods_config_now() == ModsConfigWrite::PutOff;
                continue;
            }
        } else {
            mod_configuration_thread_queue.wait_dequeue(item);
        }
        apply(item);
        // An end item closes the batch: what was gathered is still written.
        while (!ending && wait_batch(item)) {
            apply(item);
        }

        if (!mods_to_save.empty()) {
            std::vector<std::pair<fs::path, json>> snapshots;
            {
                std::lock_guard lock(mod_ops_mutex);
                for (const std::string& id : mods_to_save) {
                    auto it = opened_mods_by_id.find(id);
                    if (it == opened_mods_by_id.end()) {
                        continue;
                    }
                    std::lock_guard storage_lock(mod_config_storage_mutex);
                    const config::Config& config = opened_mods[it->second].config;
                    snapshots.emplace_back(config.get_file_path(), config.get_json_config());
                }
            }
            mods_to_save.clear();
            // Written by path: a rescan may destroy the mods while the files are written.
            for (const auto& [path, snapshot] : snapshots) {
                std::error_code ec;
                fs::create_directories(path.parent_path(), ec);
                write_file_with_backup(path, snapshot.dump(4));
            }
        }
        // Nothing is left to write when another caller wrote the list since it was queued.
        if (dirty) {
            dirty = mods_config_save_requested && write_mods_config_now() == ModsConfigWrite::PutOff;
        }
        if (ending) {
            return;
        }
    }
}

} // namespace velkor::mods
