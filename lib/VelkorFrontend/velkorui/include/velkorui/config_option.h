#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/inputs.h"
#include "velkorui/toggle.h"

#include "velkor/config.h"

#include <functional>
#include <string>

// Rows showing one option of a config each: its name and a control of the option's kind. A row
// reads the config and never writes it; the user's edits go to on_change. Made in the open context.
namespace velkorui {

using ConfigOptionChange = std::function<void(const std::string&, velkor::config::ConfigValueVariant)>;
using ConfigOptionHover = std::function<void(const std::string&)>;

class ConfigOptionElement : public Element {
public:
    /// Reread the shown value (staged when the config requires confirmation) into the control.
    virtual void update_value() = 0;
    /// Reread the option's disabled state into the control.
    virtual void update_disabled() = 0;
    /// A hidden option's row is not displayed and is disabled; a shown one is flex and enabled.
    void update_visibility();

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ConfigOptionElement"; }

    std::string option_id;
    size_t option_index;
    const velkor::config::Config* config;
    ConfigOptionChange on_change;
    ConfigOptionHover on_hover;
    Label* name_label = nullptr;

protected:
    /// Throws std::out_of_range for an index outside the config's schema.
    ConfigOptionElement(ResourceId id, Element* parent, std::string option_id, size_t option_index,
                        const velkor::config::Config* config, ConfigOptionChange on_change,
                        ConfigOptionHover on_hover);
    /// The current value, or the staged one when the config requires confirmation.
    velkor::config::ConfigValueVariant shown_value() const;
    const velkor::config::ConfigOption& option() const { return config->get_option_by_index(option_index); }
    /// Calls on_hover when a control gains focus.
    std::function<void(bool)> hover_on_focus();
};

/// The choices as a radio group, with the option's note beside it.
class ConfigOptionEnum : public ConfigOptionElement {
public:
    ConfigOptionEnum(ResourceId id, Element* parent, std::string option_id, size_t option_index,
                     const velkor::config::Config* config, ConfigOptionChange on_change, ConfigOptionHover on_hover);
    /// Checks the first choice of the shown value; none when no choice has it.
    void update_value() override;
    void update_disabled() override { update_choices_disabled(); }
    void update_note();
    /// Every choice disabled while the option is; otherwise each as the config says of its value.
    void update_choices_disabled();
    std::string_view get_type_name() const override { return "ConfigOptionEnum"; }

    Radio* control = nullptr;
    Label* note_label = nullptr;
};

/// A row with one control, disabled as a whole while the option is.
template <typename Control> class ConfigOptionControl : public ConfigOptionElement {
public:
    void update_disabled() override { control->set_enabled(!config->is_option_disabled(option_index)); }

    Control* control = nullptr;

protected:
    using ConfigOptionElement::ConfigOptionElement;
};

/// A slider over the option's range, step and precision.
class ConfigOptionNumber : public ConfigOptionControl<Slider> {
public:
    ConfigOptionNumber(ResourceId id, Element* parent, std::string option_id, size_t option_index,
                       const velkor::config::Config* config, ConfigOptionChange on_change,
                       ConfigOptionHover on_hover);
    void update_value() override;
    std::string_view get_type_name() const override { return "ConfigOptionNumber"; }
};

/// A plain text input.
class ConfigOptionString : public ConfigOptionControl<TextInput> {
public:
    ConfigOptionString(ResourceId id, Element* parent, std::string option_id, size_t option_index,
                       const velkor::config::Config* config, ConfigOptionChange on_change,
                       ConfigOptionHover on_hover);
    void update_value() override;
    std::string_view get_type_name() const override { return "ConfigOptionString"; }
};

/// A small toggle.
class ConfigOptionBool : public ConfigOptionControl<Toggle> {
public:
    ConfigOptionBool(ResourceId id, Element* parent, std::string option_id, size_t option_index,
                     const velkor::config::Config* config, ConfigOptionChange on_change, ConfigOptionHover on_hover);
    void update_value() override;
    std::string_view get_type_name() const override { return "ConfigOptionBool"; }
};

} // namespace velkorui
