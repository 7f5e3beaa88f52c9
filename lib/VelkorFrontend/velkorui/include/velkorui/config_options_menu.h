#pragma once
#include "velkor/config.h"
#include "velkorui/config_page.h"

namespace velkorui {

/// The page that shows one configuration; `rml_descriptions` sets descriptions as markup.
/// Stand-in until the option rows exist: one label per option name.
class ConfigPageOptionsMenu : public ConfigPage {
public:
    ConfigPageOptionsMenu(ResourceId id, Element* parent, velkor::config::Config& config, bool rml_descriptions);
    std::string_view get_type_name() const override { return "ConfigPageOptionsMenu"; }

    velkor::config::Config* get_config() const { return config_; }

private:
    velkor::config::Config* config_;
    bool rml_descriptions_;
};

} // namespace velkorui
