/*
 * Builds sample screens of the interface's controls. build lays out a grid with one row per
 * control and one column per state, using add_row to make a fresh control for each cell and
 * put_state to drive it into that state. build_settings_modal makes a dialog in its own context,
 * while build_panels fills the context that is already open. Both of these also change the input
 * library's shared mode and bindings, so whichever ran last decides them.
 */
#include "gallery.h"

#include "velkorui/buttons.h"
#include "velkorui/config_option.h"
#include "velkorui/config_page.h"
#include "velkorui/mod_details_panel.h"
#include "velkorui/player_card.h"
#include "velkorui/modal.h"
#include "velkorui/containers.h"
#include "velkorui/inputs.h"
#include "velkorui/tabs.h"
#include "velkorui/toggle.h"
#include "velkorui/ui.h"

#include "velkorinput/bindings.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

#include <docui/core.h>
#include <docui/font_engine.h>

#include <filesystem>
#include <functional>

namespace velkorui::gallery {

namespace {

constexpr float kNameWidth = 200;
constexpr float kCellWidth = 270;
constexpr float kRowHeight = 96;

// The order matches the headings in kStates and the list in add_row; a new state has to go into
// all of these, and the 4 in the column width has to change with it.
enum class State { Normal, Hover, Focus, Disabled };

/// Puts a state on an element through its own events.
void put_state(Element* element, State state) {
    // Normal leaves the control as it was made, and Disabled goes through set_enabled because it
    // is a property, not an event.
    switch (state) {
    case State::Normal: break;
    case State::Hover: element->dispatch_event({EventType::Hover, EventHover{true}}); break;
    case State::Focus: element->dispatch_event({EventType::Focus, EventFocus{true}}); break;
    case State::Disabled: element->set_enabled(false); break;
    }
}

/// Makes one control in a cell; returns the element that takes the state.
using MakeControl = std::function<Element*(Element* cell)>;

// Calls make four times, once per state, so it has to create a new control at each call rather
// than hand out a shared one.
void add_row(std::vector<Row>& rows, Element* parent, const std::string& name, const MakeControl& make) {
    const ContextId context = get_current_context();
    auto* row = context.create_element<Container>(parent, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    row->set_align_items(AlignItems::Center);
    row->set_height(kRowHeight, Unit::Px);
    row->set_border_bottom_width(1, Unit::Px);
    row->set_border_bottom_color(ThemeColor::BorderSoft);
    Label* label = context.create_element<Label>(row, name, Typography::LabelSmall);
    // The same width as the heading's left padding in build, which keeps each state name above its
    // column.
    label->set_width(kNameWidth, Unit::Px);
    label->set_color(ThemeColor::TextDim);
    label->set_padding_left(16, Unit::Px);
    for (State state : {State::Normal, State::Hover, State::Focus, State::Disabled}) {
        auto* cell = context.create_element<Container>(row, FlexDirection::Row, JustifyContent::Center, 0u);
        cell->set_align_items(AlignItems::Center);
        cell->set_width(kCellWidth, Unit::Px);
        cell->set_height(kRowHeight, Unit::Px);
        cell->set_padding_left(16, Unit::Px);
        cell->set_padding_right(16, Unit::Px);
        cell->set_position(Position::Relative);
        // The state comes after make has finished, so it acts on a control whose text, value and
        // children are already set.
        put_state(make(cell), state);
    }
    // The element is the whole row, name label included, and a plain pointer: it is valid only
    // while the tree under parent lives.
    rows.push_back({name, row});
}

} // namespace

std::vector<Row> build(Element* parent) {
    const ContextId context = get_current_context();
    std::vector<Row> rows;
    parent->set_background_color(ThemeColor::Background1);
    parent->set_color(ThemeColor::Text);
    parent->set_font_family(get_primary_font_family().empty() ? "DejaVu Sans" : get_primary_font_family());
    auto* column = context.create_element<Container>(parent, FlexDirection::Column, JustifyContent::FlexStart, 0u);
    // 200 + 4 * 270 gives 1280 px, the name column and four state cells.
    column->set_width(kNameWidth + 4 * kCellWidth, Unit::Px);

    auto* heading = context.create_element<Container>(column, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    heading->set_padding_left(kNameWidth, Unit::Px);
    heading->set_height(40, Unit::Px);
    heading->set_align_items(AlignItems::Center);
    for (const char* state : kStates) {
        Label* label = context.create_element<Label>(heading, std::string(state), Typography::LabelSmall);
        label->set_width(kCellWidth, Unit::Px);
        label->set_text_align(TextAlign::Center);
        label->set_color(ThemeColor::TextDim);
    }

    // These lambdas run inside add_row and are not kept, so capturing locals by reference is
    // enough here and below.
    add_row(rows, column, "icon_button", [&](Element* cell) {
        return context.create_element<IconButton>(cell, "icons/X.svg", ButtonStyle::Tertiary, 56);
    });
    add_row(rows, column, "icon_button_basic", [&](Element* cell) {
        return context.create_element<IconButton>(cell, "icons/Reset.svg", ButtonStyle::Basic, 56);
    });
    add_row(rows, column, "pill_button", [&](Element* cell) {
        return context.create_element<PillButton>(cell, "Keyboard", "icons/PlusKeyboard.svg", ButtonStyle::Primary, 48);
    });
    add_row(rows, column, "pill_button_small", [&](Element* cell) {
        return context.create_element<PillButton>(cell, "", "icons/Trash.svg", ButtonStyle::Danger, 32);
    });
    add_row(rows, column, "binding_button", [&](Element* cell) {
        auto* row = context.create_element<Container>(cell, FlexDirection::Row, JustifyContent::Center, 0u);
        row->set_width(100, Unit::Percent);
        row->set_gap(8, Unit::Px);
        auto* glyph = context.create_element<BindingButton>(row, velkorinput::InputField{1, 4}.to_string());
        context.create_element<BindingButton>(row, "UNKNOWN");
        // Only this button takes the state; the UNKNOWN one beside it looks the same in all four
        // cells.
        return glyph;
    });
    add_row(rows, column, "recording", [&](Element* cell) {
        auto* button = context.create_element<BindingButton>(cell, velkorinput::InputField{3, 0}.to_string());
        // Set before the state is applied, so each column shows recording combined with that
        // column's state.
        button->set_recording(true);
        return button;
    });
    add_row(rows, column, "text_input", [&](Element* cell) {
        auto* input = context.create_element<TextInput>(cell, true);
        input->set_width(200, Unit::Px);
        input->set_text("Velkor");
        return input;
    });
    add_row(rows, column, "password_input", [&](Element* cell) {
        auto* input = context.create_element<TextInput>(cell, false);
        input->set_width(200, Unit::Px);
        input->set_text("secret");
        return input;
    });
    add_row(rows, column, "radio", [&](Element* cell) {
        auto* radio = context.create_element<Radio>(cell);
        for (const char* text : {"Off", "Low", "High"}) radio->add_option(text);
        radio->set_index(1);
        // The state goes to the selected option, not to the group; get_options()[1] exists only
        // once the options above have been added.
        return radio->get_options()[1];
    });
    add_row(rows, column, "slider", [&](Element* cell) {
        auto* slider = context.create_element<Slider>(cell, SliderType::Percent);
        slider->set_width(230, Unit::Px);
        slider->set_step_value(1);
        slider->set_value(70);
        return slider;
    });
    add_row(rows, column, "select", [&](Element* cell) {
        // The last argument names the value of the option that starts selected, here Controller.
        auto* select = context.create_element<Select>(
            cell, std::vector<SelectOption>{{"Keyboard", "kb", 0}, {"Controller", "pad", 1}}, "pad");
        return select;
    });
    add_row(rows, column, "toggle", [&](Element* cell) {
        auto* row = context.create_element<Container>(cell, FlexDirection::Row, JustifyContent::Center, 0u);
        row->set_align_items(AlignItems::Center);
        row->set_gap(16, Unit::Px);
        auto* small = context.create_element<Toggle>(row, ToggleSize::Small);
        // One toggle on and one off share the cell; only the one that is on is returned and takes
        // the state.
        small->set_checked(true);
        context.create_element<Toggle>(row, ToggleSize::Small);
        return small;
    });
    add_row(rows, column, "icon_toggle", [&](Element* cell) {
        return context.create_element<IconToggle>(cell, "icons/Keyboard.svg", "icons/Cont.svg", ToggleSize::Small);
    });
    add_row(rows, column, "tabs", [&](Element* cell) {
        // Short labels: two tabs at their full size fit a cell.
        auto* tabs = context.create_element<TabSet>(cell);
        tabs->add_tab("A");
        tabs->add_tab("B");
        return tabs->get_tabs()[0];
    });
    return rows;
}

// Leaves the input library in single-player mode with these bindings, which outlasts this call;
// build_panels sets the other mode.
TabbedModal* build_settings_modal() {
    // The single-player default bindings: no controls file is read.
    velkorinput::set_single_player_mode(true);
    velkorinput::load_controls(std::filesystem::temp_directory_path() / "ui_gallery_no_controls.json");
    TabbedModal* modal = TabbedModal::create(ModalType::Default);
    const ContextId context = modal->get_context();
    // The modal's context has to be open while its elements are made, and the close before the
    // return pairs with this.
    context.open();
    Element* root = context.get_root_element();
    root->set_font_family(get_primary_font_family().empty() ? "DejaVu Sans" : get_primary_font_family());
    root->set_color(ThemeColor::Text);
    modal->get_header()->right->set_padding_right(8, Unit::Px);
    auto* close = context.create_element<IconButton>(modal->get_header()->right, "icons/X.svg", ButtonStyle::Tertiary, 56);
    // The pointer is captured by value because the callback outlives this function; the button
    // sits in the header of the very modal it closes.
    close->add_pressed_callback([modal] { modal->close(); });
    // Captures nothing and works in the context it is handed, so it does not depend on this
    // function's locals. All three tabs share it, so their pages are alike.
    const auto page = [](ContextId in, Element* body) {
        auto* config = in.create_element<ConfigPage>(body, 0u);
        ConfigHeaderFooter* footer = config->add_footer();
        in.create_element<PillButton>(footer->right, "Reset", "icons/Reset.svg", ButtonStyle::Tertiary, 48);
        Label* name = in.create_element<Label>(config->body->left, std::string("Background input"), LabelStyle::Normal);
        name->set_margin_bottom(12, Unit::Px);
        in.create_element<Toggle>(config->body->left, ToggleSize::Small)->set_checked(true);
        in.create_element<Label>(config->body->right, std::string("Reads the controllers while the window is "
                                                                  "in the background."),
                                 LabelStyle::Small);
    };
    modal->add_tab("General", "general", page, {}, {});
    modal->add_tab("Controls", "controls", page, {}, {});
    modal->add_tab("Sound", "sound", page, {}, {});
    context.close();
    return modal;
}

void build_panels(Element* parent) {
    using velkor::config::ConfigValueVariant;
    const ContextId context = get_current_context();
    parent->set_background_color(ThemeColor::Background1);
    parent->set_color(ThemeColor::Text);
    parent->set_font_family(get_primary_font_family().empty() ? "DejaVu Sans" : get_primary_font_family());
    auto* page = context.create_element<Container>(parent, FlexDirection::Column, JustifyContent::FlexStart, 0u);
    page->set_gap(24, Unit::Px);
    page->set_padding(24, Unit::Px);
    auto* columns = context.create_element<Container>(page, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    columns->set_gap(48, Unit::Px);
    columns->set_height_auto();

    // The rows keep a pointer to their config for as long as they live.
    static velkor::config::Config config("Gallery", "gallery", false);
    // The config is static, so a second call finds the options in place and this test keeps them
    // from being added again.
    if (config.get_config_schema().options.empty()) {
        config.add_enum_option("mode", "Mode", "", {{0, "off", "Off"}, {2, "two", "2x"}, {4, "four", "4x"}}, 2);
        config.add_number_option("volume", "Volume", "", 0, 100, 1, 0, true, 70);
        config.add_string_option("name", "Name", "", "Player");
        config.add_bool_option("flag", "Flag", "", true);
        // 4 is the option's value, not its position: the three choices are 0, 2 and 4, so this
        // disables 4x.
        config.set_enum_option_value_disabled("mode", 4, true);
        config.set_option_note("mode", "Needs a restart");
    }
    auto* rows = context.create_element<Container>(columns, FlexDirection::Column, JustifyContent::FlexStart, 0u);
    rows->set_width(520, Unit::Px);
    const auto ignore_change = [](const std::string&, ConfigValueVariant) {};
    const auto ignore_hover = [](const std::string&) {};
    // The numbers 0 to 3 follow the order in which the options were added to config, so both lists
    // have to change together.
    std::vector<ConfigOptionElement*> made = {
        context.create_element<ConfigOptionEnum>(rows, "mode", 0, &config, ignore_change, ignore_hover),
        context.create_element<ConfigOptionNumber>(rows, "volume", 1, &config, ignore_change, ignore_hover),
        context.create_element<ConfigOptionString>(rows, "name", 2, &config, ignore_change, ignore_hover),
        context.create_element<ConfigOptionBool>(rows, "flag", 3, &config, ignore_change, ignore_hover)};
    // The disabled choice and the note were set before the rows existed, so each row is brought up
    // to date once here.
    for (ConfigOptionElement* row : made) {
        row->update_disabled();
        row->update_visibility();
    }

    // The mode and bindings go in before any player is assigned, and stay in force after this
    // function returns.
    velkorinput::set_single_player_mode(false);
    velkorinput::load_controls(std::filesystem::temp_directory_path() / "ui_gallery_no_controls.json");
    velkorinput::start_player_assignment();
    velkorinput::add_keyboard_player();
    velkorinput::commit_player_assignment();
    // The first assignment is committed, which gives the settings card a player; this second one
    // is left open, with the keyboard already joined, for the assignment cards to show.
    velkorinput::start_player_assignment();
    velkorinput::add_keyboard_player();
    auto* cards = context.create_element<Container>(columns, FlexDirection::Column, JustifyContent::FlexStart, 0u);
    cards->set_width_auto();
    cards->set_gap(16, Unit::Px);
    context.create_element<PlayerCard>(cards, 0, false);
    auto* slots = context.create_element<Container>(cards, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    slots->set_gap(8, Unit::Px);
    for (int player = 0; player < 3; ++player) context.create_element<PlayerCard>(slots, player, true)->update();

    auto* holder = context.create_element<Element>(page, 0u, std::string("div"));
    holder->set_width(900, Unit::Px);
    holder->set_height(420, Unit::Px);
    holder->set_display(Display::Flex);
    auto* panel = context.create_element<ModDetailsPanel>(holder);
    velkor::mods::ModDetails details;
    details.display_name = "Gallery Mod";
    details.description = "Shows what the panel shows.";
    details.version = velkor::Version{1, 2, 3, ""};
    details.authors = {"A", "B"};
    panel->set_mod_details(details, "", true, false, true, true, 0);
}

// Each child adds itself plus its own subtree: a parent with two children, one of which has three,
// gives 1 + (1 + 3) = 5, and a leaf gives 0.
size_t count_elements(const Element* parent) {
    size_t count = 0;
    for (const Element* child : parent->get_children()) count += 1 + count_elements(child);
    return count;
}

bool load_fonts() {
    bool all = true;
    for (const char* file : {"VelkorSans-Regular.ttf", "VelkorSans-Bold.ttf", "promptfont/promptfont.ttf"}) {
        // The load stands to the left of &&, so every face is still tried after one has failed.
        all = docui::LoadFontFace(get_asset_path(file).string(), false, docui::kFontWeightAuto) && all;
    }
    return all;
}

} // namespace velkorui::gallery
