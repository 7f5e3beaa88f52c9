// Texture-pack switches of mods: producers on any thread queue actions; the Gfx Thread drains
// them before each display list and reloads the packs when anything arrived.
#include <concurrentqueue/concurrentqueue.h>

#include <algorithm>
#include <mutex>
#include <variant>

#include "velkor/config.h"
#include "velkor/mod_context.h"
#include "velkorui/qeld_context.h"
#include "velkorui/ui_context.h"

namespace velkorui::renderer {

namespace {

struct TexturePackEnableAction {
    std::string mod_id;
};
struct TexturePackDisableAction {
    std::string mod_id;
};
struct TexturePackSecondaryEnableAction {
    std::string mod_id;
};
struct TexturePackSecondaryDisableAction {
    std::string mod_id;
};
// Carries no data: taking it off the queue is enough to mark the packs as changed and force a
// reload.
struct TexturePackUpdateAction {};

using TexturePackAction = std::variant<TexturePackEnableAction, TexturePackDisableAction,
                                       TexturePackSecondaryEnableAction, TexturePackSecondaryDisableAction,
                                       TexturePackUpdateAction>;

// Allocated on first use and never destroyed, so a thread that still queues actions during program
// exit finds a live queue. Actions of one thread come out in the order they went in; between
// threads there is no fixed order.
moodycamel::ConcurrentQueue<TexturePackAction>& action_queue() {
    static auto* queue = new moodycamel::ConcurrentQueue<TexturePackAction>(1024);
    return *queue;
}

// Guards the pack order.
std::mutex order_mutex;
std::vector<std::string> pack_order;
// Also guarded by order_mutex. These folders are loaded after the packs of mods.
std::vector<std::filesystem::path> extra_folders;

std::string hd_option_message(const char* problem) {
    return std::string("Mod has the special config option id for enabling an HD texture pack (\"") +
           hd_texture_pack_option_id + "\"), but the config option " + problem;
}

/// Why the HD option cannot switch a pack's layer, or null when it can.
const char* hd_option_problem(const velkor::config::ConfigOption& option) {
    switch (option.type) {
    case velkor::config::ConfigOptionType::Bool: return nullptr;
    case velkor::config::ConfigOptionType::Enum:
        return std::get<velkor::config::ConfigOptionEnumDetails>(option.details).options.size() == 2
                   ? nullptr
                   : "doesn't have exactly 2 values.";
    default: return "is not an enum.";
    }
}

} // namespace

// Queues the enable, then a second action for the HD option if the schema has one. An enum is on
// for any index but 0, so 1 switches the layer on and 0 off; a bool is used as it is. A value of
// another type than the option's counts as off. Without the option, or with an option of another
// kind, the earlier secondary state stays.
void queue_texture_pack_enable(const std::string& mod_id, const velkor::config::ConfigSchema& schema,
                               const velkor::config::ConfigValueVariant& hd_value) {
    action_queue().enqueue(TexturePackEnableAction{mod_id});
    const auto option = schema.options_by_id.find(hd_texture_pack_option_id);
    if (option == schema.options_by_id.end()) return;
    bool on = false;
    switch (schema.options[option->second].type) {
    case velkor::config::ConfigOptionType::Enum:
        on = std::holds_alternative<uint32_t>(hd_value) && std::get<uint32_t>(hd_value) != 0;
        break;
    case velkor::config::ConfigOptionType::Bool:
        on = std::holds_alternative<bool>(hd_value) && std::get<bool>(hd_value);
        break;
    default: return;
    }
    if (on) {
        secondary_enable_texture_pack(mod_id);
    } else {
        secondary_disable_texture_pack(mod_id);
    }
}

void queue_texture_pack_disable(const std::string& mod_id) { action_queue().enqueue(TexturePackDisableAction{mod_id}); }

void enable_texture_pack(velkor::mods::ModContext& context, velkor::mods::ModHandle& mod) {
    const std::string& mod_id = velkor::mods::mod_id_of(mod);
    queue_texture_pack_enable(mod_id, context.get_mod_config_schema(mod_id),
                              context.get_mod_config_value_by_id(mod_id, hd_texture_pack_option_id));
}

void disable_texture_pack(velkor::mods::ModContext&, velkor::mods::ModHandle& mod) {
    queue_texture_pack_disable(velkor::mods::mod_id_of(mod));
}

void secondary_enable_texture_pack(const std::string& mod_id) {
    action_queue().enqueue(TexturePackSecondaryEnableAction{mod_id});
}

void secondary_disable_texture_pack(const std::string& mod_id) {
    action_queue().enqueue(TexturePackSecondaryDisableAction{mod_id});
}

void trigger_texture_pack_update() { action_queue().enqueue(TexturePackUpdateAction{}); }

// The update is queued after the new order is stored, so the drain that takes it reads this order
// or a later one. The lock is released first, as the queue does not need it.
void set_texture_pack_order(const std::vector<std::string>& mod_ids) {
    {
        std::lock_guard lock(order_mutex);
        pack_order = mod_ids;
    }
    trigger_texture_pack_update();
}

void set_texture_pack_order(std::vector<std::filesystem::path> folders) {
    {
        std::lock_guard lock(order_mutex);
        extra_folders = std::move(folders);
    }
    trigger_texture_pack_update();
}

// A schema without the HD option passes, since there is nothing to check.
bool check_hd_texture_pack_option(const velkor::config::ConfigSchema& schema, bool report) {
    const auto option = schema.options_by_id.find(hd_texture_pack_option_id);
    if (option == schema.options_by_id.end()) return true;
    const velkor::config::ConfigOption& config_option = schema.options[option->second];
    const char* problem = hd_option_problem(config_option);
    if (problem == nullptr) return true;
    // An enum of the wrong size is always reported; another kind only when asked.
    if (config_option.type == velkor::config::ConfigOptionType::Enum || report) {
        velkorui::message_box(hd_option_message(problem).c_str());
    }
    return false;
}

// Unlike the schema overload, this returns false for an option that is not the HD one, and it
// reports an enum of the wrong size only when asked.
bool check_hd_texture_pack_option(const velkor::config::ConfigOption& option, bool report) {
    if (option.id != hd_texture_pack_option_id) return false;
    const char* problem = hd_option_problem(option);
    if (problem == nullptr) return true;
    if (report) velkorui::message_box(hd_option_message(problem).c_str());
    return false;
}

// Drains the queue into the two sets, which the caller keeps between calls, then rebuilds the
// whole list of packs. `reload` forces this with an empty queue. Returns whether the cache was
// told to load or clear.
bool apply_texture_pack_actions(std::unordered_set<std::string>& enabled,
                                std::unordered_set<std::string>& disabled_secondary, QELD::TextureCache& cache,
                                const std::function<std::filesystem::path(const std::string&)>& mod_path,
                                bool reload) {
    bool changed = reload;
    TexturePackAction action;
    while (action_queue().try_dequeue(action)) {
        changed = true;
        if (auto* enable = std::get_if<TexturePackEnableAction>(&action)) {
            enabled.insert(enable->mod_id);
        } else if (auto* disable = std::get_if<TexturePackDisableAction>(&action)) {
            enabled.erase(disable->mod_id);
        } else if (auto* secondary_on = std::get_if<TexturePackSecondaryEnableAction>(&action)) {
            disabled_secondary.erase(secondary_on->mod_id);
        } else if (auto* secondary_off = std::get_if<TexturePackSecondaryDisableAction>(&action)) {
            disabled_secondary.insert(secondary_off->mod_id);
        }
    }
    if (!changed) return false;

    std::vector<std::string> ids;
    for (const std::string& id : enabled) {
        // A pack switched off through its HD option is left out completely but stays in `enabled`,
        // so a later secondary enable brings it back by itself.
        if (disabled_secondary.count(id) == 0) ids.push_back(id);
    }
    // The set has no stable order, so sorting makes the result the same for the same packs.
    std::sort(ids.begin(), ids.end());
    {
        // The ids of the pack order first, in its order; the others stay sorted after them.
        std::lock_guard lock(order_mutex);
        auto next = ids.begin();
        for (const std::string& ordered : pack_order) {
            // Searches only from `next` on, so an id that is not enabled or was already placed is
            // skipped. The rotation keeps the rest sorted: a, b, c, d with the order d, b becomes
            // d, a, b, c and then d, b, a, c.
            auto found = std::find(next, ids.end(), ordered);
            if (found != ids.end()) {
                std::rotate(next, found, found + 1);
                ++next;
            }
        }
    }
    std::vector<TexturePackEntry> entries;
    for (const std::string& id : ids) entries.push_back({mod_path(id), id});
    {
        std::lock_guard lock(order_mutex);
        // A folder has no mod id, so its path serves as the entry's name.
        for (const std::filesystem::path& folder : extra_folders) entries.push_back({folder, folder.string()});
    }
    if (entries.empty()) {
        cache.clearReplacementDirectories();
    } else {
        cache.loadReplacementDirectories(entries);
    }
    return true;
}

} // namespace velkorui::renderer
