/*
 * Builds the page of one configuration tab, with a scrolling list of option rows on the left, the
 * help text of the option in use on the right and, where the configuration needs confirmation, an
 * Apply button in the footer. A value chosen in a row passes through set_option_from_row into the
 * Config. Changes in the other direction arrive as pending updates, which the page polls in each
 * update event and hands to the row with the same option id. The page keeps plain pointers to its
 * rows, so the list and rows_ have to be rebuilt together.
 */
#include "velkorui/config_options_menu.h"

#include "velkorui/basic_elements.h"
#include "velkorui/menu_actions.h"
#include "velkorui/theme.h"

#include <cstdio>

namespace velkorui {

namespace {

constexpr uint32_t kVertical = 2;
constexpr uint32_t kHorizontal = 3;
constexpr uint32_t kPageEvents =
    event_mask(EventType::Hover) | event_mask(EventType::Update) | event_mask(EventType::MenuAction);
constexpr uint32_t kApplyButtonSize = 48;

} // namespace

// Only the address of the configuration is kept, and the row callbacks capture this page, so the
// configuration has to outlive the page and the page has to outlive its rows.
ConfigPageOptionsMenu::ConfigPageOptionsMenu(ResourceId id, Element* parent, velkor::config::Config& config,
                                             bool rml_descriptions)
    : ConfigPage(id, parent, kPageEvents), config_(&config), rml_descriptions_(rml_descriptions) {
    set_as_navigation_container(kVertical);
    listen_for_focus_within();
    // The rows are built while description_panel_ is still null, which is why
    // show_option_description checks for it.
    render_config_options();
    const ContextId context = get_current_context();
    description_panel_ = context.create_element<Element>(body->right, 0u, std::string("p"), true);
    description_panel_->set_typography(Typography::Body);
    description_panel_->set_line_height(28, Unit::Dp);
    description_panel_->set_padding(8, Unit::Dp);
    set_description("");
    if (config.get_requires_confirmation()) render_confirmation_footer();
    // The first update starts the polling of the configuration's queued changes.
    queue_update();
}

void ConfigPageOptionsMenu::render_config_options() {
    const ContextId context = get_current_context();
    Element* column = body->left;
    column->clear_children();
    column->set_padding(0, Unit::Dp);
    column->set_display(Display::Block);
    column->set_position(Position::Relative);
    column->set_height(100, Unit::Percent);
    Element* list = context.create_element<Element>(column, 0u, std::string("div"));
    list->set_display(Display::Block);
    list->set_width(100, Unit::Percent);
    list->set_min_height(100, Unit::Percent);
    list->set_max_height(100, Unit::Percent);
    list->set_padding(16, Unit::Dp);
    list->set_overflow_y(Overflow::Auto);
    list->set_as_navigation_container(kVertical);

    // The elements behind these pointers went with clear_children above; process_config_updates
    // would otherwise search rows that no longer exist.
    rows_.clear();
    const ConfigOptionHover on_hover = [this](const std::string& option_id) { show_option_description(option_id); };
    const ConfigOptionChange on_change = [this](const std::string& option_id, velkor::config::ConfigValueVariant value) {
        set_option_from_row(option_id, std::move(value));
    };
    // A copy: a row's callbacks may change the configuration.
    const std::vector<velkor::config::ConfigOption> options = config_->get_config_schema().options;
    for (size_t index = 0; index < options.size(); ++index) {
        const velkor::config::ConfigOption& option = options[index];
        ConfigOptionElement* row = nullptr;
        switch (option.type) {
        case velkor::config::ConfigOptionType::Number:
            row = context.create_element<ConfigOptionNumber>(list, option.id, index, config_, on_change, on_hover);
            break;
        case velkor::config::ConfigOptionType::String:
            row = context.create_element<ConfigOptionString>(list, option.id, index, config_, on_change, on_hover);
            break;
        case velkor::config::ConfigOptionType::Bool:
            row = context.create_element<ConfigOptionBool>(list, option.id, index, config_, on_change, on_hover);
            break;
        // Types other than number, string and bool are drawn as a choice from a list.
        default:
            row = context.create_element<ConfigOptionEnum>(list, option.id, index, config_, on_change, on_hover);
            break;
        }
        // A new row takes its disabled and hidden state from the configuration here; later changes
        // reach it through process_config_updates.
        row->update_disabled();
        row->update_visibility();
        rows_.push_back(row);
    }
}

// Called only for configurations that require confirmation, so apply_button_ stays null on the
// other pages and its users test for that.
void ConfigPageOptionsMenu::render_confirmation_footer() {
    ConfigHeaderFooter* bar = add_footer();
    bar->set_as_navigation_container(kHorizontal);
    apply_button_ = get_current_context().create_element<Button>(bar, "Apply", ButtonStyle::Secondary,
                                                                  kApplyButtonSize);
    apply_button_->set_enabled(false);
    apply_button_->set_nav_selected(true);
    apply_button_->add_pressed_callback([this] {
        config_->save_config();
        // The configuration is asked again instead of assuming that the save left nothing over, so
        // the button stays enabled if changes remain.
        apply_button_->set_enabled(config_->has_unapplied_changes());
    });
}

// With rml_descriptions_ set, markup in the text is interpreted; without it the text is escaped
// and shown literally.
void ConfigPageOptionsMenu::set_description(const std::string& text) {
    if (rml_descriptions_) {
        description_panel_->set_text_unescaped(text);
    } else {
        description_panel_->set_text(text);
    }
}

void ConfigPageOptionsMenu::show_option_description(const std::string& option_id) {
    if (description_panel_ == nullptr) return;
    const std::string& description = config_->get_option_by_id(option_id).description;
    // Remembered so that a later change of this option's description can refresh the panel, while
    // changes to other options leave it alone.
    hovered_option_id_ = option_id;
    set_description(description);
}

// The path of each edit made in a row: the value is stored first, because has_unapplied_changes
// has to see it before the button is set.
void ConfigPageOptionsMenu::set_option_from_row(const std::string& option_id,
                                                velkor::config::ConfigValueVariant value) {
    config_->set_option_value(option_id, std::move(value));
    if (config_->get_requires_confirmation() && apply_button_ != nullptr) {
        apply_button_->set_enabled(config_->has_unapplied_changes());
    }
}

void ConfigPageOptionsMenu::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Update:
        // Catches changes that did not come from a row, such as a save through the Apply menu
        // action. Comparing first means the button is touched only when its state really differs.
        if (apply_button_ != nullptr && apply_button_->is_enabled() != config_->has_unapplied_changes()) {
            apply_button_->set_enabled(config_->has_unapplied_changes());
        }
        process_config_updates();
        break;
    case EventType::Hover:
        // The pointer left the page.
        if (!std::get<EventHover>(event.data).active) set_description("");
        break;
    case EventType::Focus:
        // The help goes with the focus: the row it moves to, if any, shows its own.
        if (!std::get<EventFocus>(event.data).active) {
            hovered_option_id_.clear();
            set_description("");
        }
        break;
    case EventType::MenuAction:
        if (std::get<EventMenuAction>(event.data).action == MenuAction::Apply && config_->get_requires_confirmation()) {
            config_->save_config();
        }
        break;
    default:
        break;
    }
}

// Queues the next update before doing any work, so the polling goes on even when nothing is
// pending.
void ConfigPageOptionsMenu::process_config_updates() {
    queue_update();
    // A copy, so that the loop does not walk the configuration's own list while rows are being
    // refreshed.
    const std::vector<velkor::config::ConfigOptionUpdate> updates = config_->get_pending_updates();
    for (const velkor::config::ConfigOptionUpdate& update : updates) {
        // An update names its option by index, whereas rows are matched by id.
        const std::string& option_id = config_->get_option_by_index(update.option_index).id;
        ConfigOptionElement* row = nullptr;
        for (ConfigOptionElement* candidate : rows_) {
            if (candidate->option_id == option_id) {
                row = candidate;
                break;
            }
        }
        if (row == nullptr) {
            std::printf("Failed to update conf option: '%s'\n", option_id.c_str());
            continue;
        }
        // Null for number, string and bool rows, for which the note and choice updates below are
        // skipped.
        auto* choices = dynamic_cast<ConfigOptionEnum*>(row);
        for (const int32_t kind : update.updates) {
            switch (kind) {
            case velkor::config::UpdateDisabled: row->update_disabled(); break;
            case velkor::config::UpdateHidden: row->update_visibility(); break;
            case velkor::config::UpdateNote:
                if (choices != nullptr) choices->update_note();
                break;
            case velkor::config::UpdateEnumDetails:
                if (choices != nullptr) choices->update_choices_disabled();
                break;
            case velkor::config::UpdateValue: row->update_value(); break;
            case velkor::config::UpdateDescription:
                if (hovered_option_id_ == option_id) show_option_description(option_id);
                break;
            default: break;
            }
        }
    }
    // Without this the same updates would be applied again at the next update event.
    config_->get_pending_updates().clear();
}

} // namespace velkorui
