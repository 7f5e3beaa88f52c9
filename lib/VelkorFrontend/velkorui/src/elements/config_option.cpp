/*
 * Builds the rows of a settings page, one kind of row for each kind of option value: enum, number,
 * string and bool. The shared base lays out the row, creates the name label and reports focus and
 * hover; each derived constructor then adds its control, loads the current value and connects the
 * callbacks. Values are read from the config through a const pointer, and user changes leave only
 * through on_change, so storing them is up to the receiver. The update methods read the config
 * again to refresh a row that already exists.
 */
#include "velkorui/config_option.h"

#include <utility>

namespace velkorui {

namespace {
constexpr uint32_t kSpatial = 1;

using velkor::config::ConfigOptionEnumDetails;
using velkor::config::ConfigOptionNumberDetails;
using velkor::config::ConfigValueVariant;
} // namespace

// The row keeps the config as a plain pointer and reads through it in later updates and callbacks,
// so the config must outlive the row. option_index must go on naming the same option as option_id,
// because some lookups use the index and others the id.
ConfigOptionElement::ConfigOptionElement(ResourceId id, Element* parent, std::string option_id_,
                                         size_t option_index_, const velkor::config::Config* config_,
                                         ConfigOptionChange on_change_, ConfigOptionHover on_hover_)
    : Element(id, parent, event_mask(EventType::Focus) | event_mask(EventType::Hover), "div"),
      option_id(std::move(option_id_)), option_index(option_index_), config(config_),
      on_change(std::move(on_change_)), on_hover(std::move(on_hover_)) {
    // The row is focused when its control is.
    listen_for_focus_within();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::FlexStart);
    set_justify_content(JustifyContent::FlexStart);
    set_padding(12, Unit::Dp);
    set_height_auto();
    set_width(100, Unit::Percent);
    set_as_navigation_container(kSpatial);
    const std::string& name = option().name;
    name_label = get_current_context().create_element<Label>(this, name, Typography::LabelMedium);
    if (name.empty()) {
        // Without a name there is nothing to space out, so the top padding set above is taken
        // back; this has to follow set_padding, which sets all four sides.
        set_padding_top(0, Unit::Dp);
    } else {
        name_label->set_margin_bottom(8, Unit::Dp);
    }
    // Each kind applies the visibility once its control exists: a control made under a row that is
    // already disabled would stay enabled.
}

// A hidden row is disabled as well as removed from the layout, and showing it again enables it.
void ConfigOptionElement::update_visibility() {
    const bool hidden = config->is_option_hidden(option_index);
    set_display(hidden ? Display::None : Display::Flex);
    set_enabled(!hidden);
}

void ConfigOptionElement::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus:
        if (std::get<EventFocus>(event.data).active) {
            // Focus is reported through the same callback as the mouse hover, so the receiver
            // learns the current option in the same way for both kinds of input.
            on_hover(option_id);
            scroll_into_view(false);
        }
        break;
    case EventType::Hover:
        if (std::get<EventHover>(event.data).active) on_hover(option_id);
        break;
    default: break;
    }
}

// When the config asks for confirmation, the row shows the temporary value, so an edit that is
// still pending stays visible; otherwise it shows the stored value. The caller must std::get the
// type that matches the option, since another type throws.
ConfigValueVariant ConfigOptionElement::shown_value() const {
    return config->get_requires_confirmation() ? config->get_temp_option_value(option_id)
                                               : config->get_option_value(option_id);
}

// Only gaining focus is reported; losing it is ignored. The returned function holds this, so it
// must not be called once the row is gone.
std::function<void(bool)> ConfigOptionElement::hover_on_focus() {
    return [this](bool active) {
        if (active) on_hover(option_id);
    };
}

// The radio and the note share one line below the name. The option's details must hold the enum
// alternative, or std::get throws. The choices are added before update_value and
// update_choices_disabled, since both work on radio options that already exist.
ConfigOptionEnum::ConfigOptionEnum(ResourceId id, Element* parent, std::string option_id_, size_t option_index_,
                                   const velkor::config::Config* config_, ConfigOptionChange on_change_,
                                   ConfigOptionHover on_hover_)
    : ConfigOptionElement(id, parent, std::move(option_id_), option_index_, config_, std::move(on_change_),
                          std::move(on_hover_)) {
    ContextId context = get_current_context();
    Element* choices = context.create_element<Element>(this, 0u, std::string("div"));
    choices->set_display(Display::Flex);
    choices->set_flex_direction(FlexDirection::Row);
    choices->set_align_items(AlignItems::Center);
    choices->set_justify_content(JustifyContent::FlexStart);
    choices->set_width(100, Unit::Percent);
    choices->set_gap(12, Unit::Dp);
    name_label->set_margin_bottom(4, Unit::Dp);

    control = context.create_element<Radio>(choices);
    control->set_focus_callback(hover_on_focus());
    control->add_index_changed_callback([this](unsigned index) {
        const auto& details = std::get<ConfigOptionEnumDetails>(option().details);
        // The radio reports a position, while the config stores the choice's own value. With
        // choices valued 2, 5 and 9, position 1 sends 5. The details are looked up at the time of
        // the call, and a position past their end sends nothing.
        if (index < details.options.size()) on_change(option_id, ConfigValueVariant(details.options[index].value));
    });
    note_label = context.create_element<Label>(choices, std::string(), Typography::Caption);
    note_label->set_color(ThemeColor::Primary);

    for (const auto& choice : std::get<ConfigOptionEnumDetails>(option().details).options) {
        control->add_option(choice.name);
    }
    update_value();
    update_note();
    update_choices_disabled();
    update_visibility();
}

// Turns the stored value back into a position by a linear search; with duplicate values the first
// one wins. For choices valued 2, 5 and 9, a value of 9 gives position 2. An unknown value such as
// 7 ends the search at 3, which is past the last option, so the radio shows none of them as
// checked.
void ConfigOptionEnum::update_value() {
    const uint32_t value = std::get<uint32_t>(shown_value());
    const auto& choices = std::get<ConfigOptionEnumDetails>(option().details).options;
    uint32_t position = 0;
    while (position < choices.size() && choices[position].value != value) ++position;
    control->set_index(position);
}

void ConfigOptionEnum::update_note() { note_label->set_text(config->get_option_note(option_index)); }

void ConfigOptionEnum::update_choices_disabled() {
    const auto& choices = std::get<ConfigOptionEnumDetails>(option().details).options;
    const std::vector<RadioOption*>& options = control->get_options();
    if (choices.empty()) return;
    const bool all_disabled = config->is_option_disabled(option_index);
    // Stops at the shorter list, so a radio option without a matching choice, or the reverse, is
    // never indexed.
    for (size_t i = 0; i < options.size() && i < choices.size(); ++i) {
        // The config keeps disabled choices by value, which need not equal the position.
        options[i]->set_enabled(!all_disabled &&
                                !config->is_enum_option_value_disabled(option_index, choices[i].value));
    }
}

ConfigOptionNumber::ConfigOptionNumber(ResourceId id, Element* parent, std::string option_id_,
                                       size_t option_index_, const velkor::config::Config* config_,
                                       ConfigOptionChange on_change_, ConfigOptionHover on_hover_)
    : ConfigOptionControl(id, parent, std::move(option_id_), option_index_, config_, std::move(on_change_),
                          std::move(on_hover_)) {
    const auto& details = std::get<ConfigOptionNumberDetails>(option().details);
    control = get_current_context().create_element<Slider>(this, details.percent ? SliderType::Percent
                                                                                   : SliderType::Double);
    control->set_width(100, Unit::Percent);
    control->set_max_width(512, Unit::Dp);
    // Range, step and precision go in before update_value, because the slider rounds to the step,
    // places the thumb within the range and formats the text while it takes the value.
    control->set_min_value(details.min);
    control->set_max_value(details.max);
    control->set_step_value(details.step);
    control->set_precision(details.precision);
    control->add_value_changed_callback([this](double value) { on_change(option_id, ConfigValueVariant(value)); });
    control->set_focus_callback(hover_on_focus());
    update_value();
    update_disabled();
    update_visibility();
}

// The shown value must be held as a double; the slider's one-argument set_value does not run the
// change callbacks, so a refresh is not reported as an edit.
void ConfigOptionNumber::update_value() { control->set_value(std::get<double>(shown_value())); }

ConfigOptionString::ConfigOptionString(ResourceId id, Element* parent, std::string option_id_,
                                       size_t option_index_, const velkor::config::Config* config_,
                                       ConfigOptionChange on_change_, ConfigOptionHover on_hover_)
    : ConfigOptionControl(id, parent, std::move(option_id_), option_index_, config_, std::move(on_change_),
                          std::move(on_hover_)) {
    name_label->set_margin_bottom(4, Unit::Dp);
    control = get_current_context().create_element<TextInput>(this, true);
    control->set_width(100, Unit::Percent);
    control->set_max_width(100, Unit::Percent);
    // The initial text is loaded before the change callback is attached, so filling the field
    // cannot reach on_change.
    update_value();
    control->add_text_changed_callback(
        [this](const std::string& text) { on_change(option_id, ConfigValueVariant(std::string(text))); });
    control->set_focus_callback(hover_on_focus());
    update_visibility();
}

void ConfigOptionString::update_value() { control->set_text(std::get<std::string>(shown_value())); }

ConfigOptionBool::ConfigOptionBool(ResourceId id, Element* parent, std::string option_id_, size_t option_index_,
                                   const velkor::config::Config* config_, ConfigOptionChange on_change_,
                                   ConfigOptionHover on_hover_)
    : ConfigOptionControl(id, parent, std::move(option_id_), option_index_, config_, std::move(on_change_),
                          std::move(on_hover_)) {
    name_label->set_margin_bottom(4, Unit::Dp);
    control = get_current_context().create_element<Toggle>(this, ToggleSize::Small);
    // As in the string row, the control gets its starting state before anyone listens for changes.
    update_value();
    control->add_checked_callback([this](bool checked) { on_change(option_id, ConfigValueVariant(checked)); });
    update_visibility();
}

void ConfigOptionBool::update_value() { control->set_checked(std::get<bool>(shown_value())); }

} // namespace velkorui
