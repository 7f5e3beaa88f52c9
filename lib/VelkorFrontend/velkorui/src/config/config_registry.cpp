#include <atomic>
#include <deque>
#include <stdexcept>

#include "config/config_registry.h"
#include "velkor/game.h"
#include "velkorinput/profiles.h"
#include "velkorui/config_options_menu.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"

namespace velkorui::config {

namespace {

// Filled at start-up before `finalize`; a deque keeps every returned reference valid.
struct Registry {
    std::deque<ConfigEntry> configs;
    std::vector<TabDefinition> tabs;
    bool loaded = false;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

velkor::config::Config& create_config_tab(const std::string& name, const std::string& id,
                                          bool requires_confirmation) {
    Registry& r = registry();
    r.configs.push_back(ConfigEntry{id, velkor::config::Config(name, id, requires_confirmation)});
    TabDefinition tab;
    tab.name = name;
    tab.id = id;
    tab.create = [id](ContextId context, Element* parent) {
        velkor::config::Config* config = find_config(id);
        if (config == nullptr) {
            throw std::runtime_error("No config with ID '" + id + "' has been added to the config modal.");
        }
        context.create_element<ConfigPageOptionsMenu>(parent, *config, true);
        // The page applies its staged changes on the Apply action: the footer names its keys.
        if (config->get_requires_confirmation()) get_modal()->add_footer_prompt(MenuAction::Apply, [] {}, "Apply");
    };
    // A config that needs confirmation keeps its tab while changes are unapplied and asks what
    // to do with them; Apply or Discard then closes the modal again when it was closing.
    tab.can_close = [id, name](TabCloseContext context) {
        velkor::config::Config& config = get_config(id);
        if (!config.get_requires_confirmation() || !config.has_unapplied_changes()) {
            return true;
        }
        std::function<void()> then;
        if (context == TabCloseContext::ModalClose) then = [] { get_modal()->close(); };
        ask_about_unapplied_changes(name, id, std::move(then));
        return false;
    };
    // The others are written whenever their tab is left.
    tab.close = [id](TabCloseContext) {
        velkor::config::Config& config = get_config(id);
        if (!config.get_requires_confirmation()) {
            config.save_config();
        }
    };
    r.tabs.push_back(std::move(tab));
    return r.configs.back().config;
}

void create_custom_tab(const std::string& name, const std::string& id,
                       std::function<void(ContextId, Element*)> create,
                       std::function<bool(TabCloseContext)> can_close, std::function<void(TabCloseContext)> close) {
    registry().tabs.push_back(TabDefinition{name, id, std::move(create), std::move(can_close), std::move(close)});
}

namespace {
// The number of the question shown and not yet answered, 0 for none; every way out of the
// prompt runs one of its actions, which clears it unless a later question was asked meanwhile.
std::atomic<uint64_t> g_asked{0};
std::atomic<uint64_t> g_asking{0};
} // namespace

void ask_about_unapplied_changes(const std::string& name, const std::string& id, std::function<void()> then) {
    const uint64_t asked = ++g_asked;
    const auto answered = [asked] {
        uint64_t shown = asked;
        g_asking.compare_exchange_strong(shown, 0);
    };
    g_asking = asked;
    open_choice_prompt(
        name + " options have unapplied changes.", "Would you like to apply or discard the changes?", "Apply",
        "Discard",
        [id, then, answered] {
            answered();
            get_config(id).save_config();
            if (then) then();
        },
        [id, then, answered] {
            answered();
            get_config(id).revert_temp_values();
            if (then) then();
        },
        ButtonStyle::Success, ButtonStyle::Danger, 1, answered);
}

bool is_asking_about_unapplied_changes() { return g_asking != 0; }

velkor::config::Config* find_config(const std::string& id) {
    for (ConfigEntry& entry : registry().configs) {
        if (entry.id == id) {
            return &entry.config;
        }
    }
    return nullptr;
}

velkor::config::Config& get_config(const std::string& id) {
    if (velkor::config::Config* config = find_config(id)) return *config;
    throw std::runtime_error("Could not find config with ID '" + id + "'.");
}

const std::vector<TabDefinition>& get_tabs() { return registry().tabs; }

std::vector<std::string> get_created_tabs() {
    std::vector<std::string> ids;
    for (const TabDefinition& tab : registry().tabs) {
        ids.push_back(tab.id);
    }
    return ids;
}

void finalize() {
    Registry& r = registry();
    if (r.loaded) {
        throw std::runtime_error("Configurations have already been loaded.");
    }
    for (ConfigEntry& entry : r.configs) {
        entry.config.load_config();
    }
    velkorinput::load_controls(velkor::get_config_path() / "controls.json");
    r.loaded = true;
}

bool is_loaded() { return registry().loaded; }

} // namespace velkorui::config
