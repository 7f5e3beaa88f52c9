#pragma once
#include "velkor/config.h"
#include "velkorui/config_option.h"
#include "velkorui/config_page.h"

#include <string>
#include <vector>

namespace velkorui {

/// The page of one configuration: a row per option in the left column, the description of the
/// option last hovered or focused in the right one, and for a configuration that needs
/// confirmation an Apply button in the footer. It polls the configuration's queued option
/// updates once per UI update. `rml_descriptions` sets descriptions as markup, else as text.
class ConfigPageOptionsMenu : public ConfigPage {
public:
    ConfigPageOptionsMenu(ResourceId id, Element* parent, velkor::config::Config& config, bool rml_descriptions);
    ~ConfigPageOptionsMenu() override = default;

    /// Shows the option's description; std::out_of_range for an unknown id.
    void show_option_description(const std::string& option_id);
    /// Sets the value from a row (staged when the configuration needs confirmation).
    void set_option_from_row(const std::string& option_id, velkor::config::ConfigValueVariant value);

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ConfigPageOptionsMenu"; }

    velkor::config::Config* get_config() const { return config_; }
    const std::vector<ConfigOptionElement*>& get_rows() const { return rows_; }
    Element* get_description_panel() const { return description_panel_; }
    /// Null when the configuration needs no confirmation.
    Button* get_apply_button() const { return apply_button_; }

private:
    void render_config_options();
    void render_confirmation_footer();
    void set_description(const std::string& text);
    void process_config_updates();

    velkor::config::Config* config_;
    bool rml_descriptions_;
    std::vector<ConfigOptionElement*> rows_;
    Element* description_panel_ = nullptr;
    std::string hovered_option_id_;
    Button* apply_button_ = nullptr;
};

} // namespace velkorui
