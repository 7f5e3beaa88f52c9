/*
 * Builds the overlay on which the player picks the mode to start a game with: the plain game
 * first, then its enabled custom game mode mods. set_game only stores the data, empties the list
 * and queues an update; the Update handler then creates the entries, focuses one and later scrolls
 * it into view. A click passes the entry's mode id through a callback to select_game_mode, which
 * closes the overlay through the launcher and starts the game. Thumbnails are queued under names
 * kept in image_names_, by which they are released again.
 */
#include "velkorui/launcher.h"
#include "velkorui/mod_menu.h"

#include "menus/focus_pulse.h"

#include "velkor/mods.h"
#include "velkor/runtime.h"
#include "velkorui/theme.h"
#include "velkorui/ui.h"

#include <utility>

namespace velkorui {

namespace {

constexpr uint32_t kVertical = 2;
constexpr uint32_t kHorizontal = 3;

// Names the base game's image: "abc" gives "?/game/abc/thumb". The same string has to reach the
// queue call, the Image element and release_image, since the name is what links them.
std::string game_thumbnail_name(const std::string& game_id) { return "?/game/" + game_id + "/thumb"; }

Element* make_div(Element* parent) {
    return get_current_context().create_element<Element>(parent, 0u, std::string("div"));
}

} // namespace

// ---- GameModeOption ----

GameModeOption::GameModeOption(ResourceId id, Element* parent, std::function<void(const std::string&)> on_select,
                               const std::string& mode_id, const std::string& name,
                               const std::string& thumbnail_name)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Update),
              "div"),
      mode_id_(mode_id), on_select_(std::move(on_select)) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    // 136 is the 120 dp of the thumbnail and text box plus 8 dp of padding above and below (120 +
    // 2 * 8); change the three together.
    set_height(136, Unit::Dp);
    set_padding(8, Unit::Dp);
    set_border_left_width(2, Unit::Dp);
    set_border_color(ThemeColor::Transparent);
    set_background_color(ThemeColor::Transparent);
    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::Text);
    enable_focus();
    set_tab_index(TabIndex::Auto);
    hover_style_.set_background_color(ThemeColor::Elevated);
    focus_style_.set_color(ThemeColor::SecondaryA80);
    // The styles are handed over by address, so they are members that last as long as the element.
    // Later changes to focus_style_, such as the pulse colour, show after apply_styles.
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");

    const ContextId context = get_current_context();
    thumbnail_ = context.create_element<Image>(this, thumbnail_name);
    // The minimum sizes keep the flex row from squeezing the thumbnail when the name beside it is
    // long.
    for (auto set : {&Style::set_width, &Style::set_height, &Style::set_min_width, &Style::set_min_height}) {
        (thumbnail_->*set)(120, Unit::Dp);
    }
    text_container_ = make_div(this);
    text_container_->set_display(Display::Flex);
    text_container_->set_flex_direction(FlexDirection::Column);
    text_container_->set_justify_content(JustifyContent::Center);
    text_container_->set_align_items(AlignItems::FlexStart);
    text_container_->set_width_auto();
    text_container_->set_margin_left(16, Unit::Dp);
    text_container_->set_padding_top(8, Unit::Dp);
    text_container_->set_padding_bottom(8, Unit::Dp);
    text_container_->set_height(120, Unit::Dp);
    text_container_->set_max_height(120, Unit::Dp);
    text_container_->set_overflow_y(Overflow::Hidden);
    name_label_ = context.create_element<Label>(text_container_, name, Typography::Heading2);
}

GameModeOption::~GameModeOption() = default;

void GameModeOption::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (on_select_) on_select_(mode_id_);
        break;
    case EventType::Focus: {
        const bool gained = std::get<EventFocus>(event.data).active;
        set_style_enabled("focus", gained);
        // The entry focused by the rebuild jumps into view; later moves scroll smoothly.
        scroll_into_view(!initially_selected_);
        initially_selected_ = false;
        // Starts the pulse: each update queues the next while the focus style is on. After a loss
        // of focus the one queued here finds the style off and ends the chain.
        queue_update();
        break;
    }
    case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.data).active); break;
    case EventType::Update: detail::pulse_while_focused(*this, focus_style_); break;
    default: break;
    }
}

// ---- GameModeMenu ----

GameModeMenu::GameModeMenu(ResourceId id, Element* parent, LauncherMenu* launcher)
    : Element(id, parent, event_mask(EventType::MenuAction) | event_mask(EventType::Update), "div"),
      launcher_(launcher) {
    set_position(Position::Absolute);
    set_left(0);
    set_top(0);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    set_display(Display::Flex);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_background_color(ThemeColor::ModalOverlay);

    const ContextId context = get_current_context();
    inner_ = make_div(this);
    inner_->set_position(Position::Relative);
    inner_->set_width(100, Unit::Percent);
    inner_->set_max_width(1376, Unit::Dp);
    inner_->set_height_auto();
    inner_->set_as_navigation_container(kVertical);

    Element* header = make_div(inner_);
    header->set_display(Display::Flex);
    header->set_align_items(AlignItems::Center);
    header->set_justify_content(JustifyContent::Center);
    header->set_width(100, Unit::Percent);
    header->set_height(112, Unit::Dp);
    header->set_gap(16, Unit::Dp);
    context.create_element<Label>(header, "Select Game Mode", Typography::Heading3);

    Element* body = make_div(inner_);
    body->set_position(Position::Relative);
    body->set_width(100, Unit::Percent);
    body->set_height_auto();
    // 612 dp holds four and a half entries of 136 dp (4.5 * 136); a longer list scrolls inside the
    // body, and header and footer stay in place.
    body->set_max_height(612, Unit::Dp);
    body->set_overflow_y(Overflow::Scroll);
    options_container_ = make_div(body);
    options_container_->set_position(Position::Relative);
    options_container_->set_width(100, Unit::Percent);
    options_container_->set_height_auto();
    options_container_->set_as_navigation_container(kVertical);

    Element* footer = make_div(inner_);
    footer->set_display(Display::Flex);
    footer->set_justify_content(JustifyContent::SpaceBetween);
    footer->set_align_items(AlignItems::Center);
    footer->set_width(100, Unit::Percent);
    footer->set_height(112, Unit::Dp);
    footer->set_as_navigation_container(kHorizontal);
    Element* group = make_div(footer);
    group->set_flex(1, 1);
    group->set_flex_basis_auto();
    group->set_display(Display::Flex);
    group->set_flex_direction(FlexDirection::Row);
    group->set_justify_content(JustifyContent::FlexStart);
    group->set_align_items(AlignItems::Center);
    back_button_ = context.create_element<Button>(group, "Go back", ButtonStyle::Basic, 48);
    back_button_->set_width_auto();
    back_button_->set_white_space(WhiteSpace::Nowrap);
    back_button_->add_pressed_callback([this] { launcher_->close_game_mode_menu(); });
}

GameModeMenu::~GameModeMenu() { release_images(); }

void GameModeMenu::release_images() {
    // The set is cleared afterwards so that a second call, such as the destructor's after the
    // launcher has closed the menu, releases nothing twice.
    for (const std::string& name : image_names_) release_image(name);
    image_names_.clear();
}

void GameModeMenu::set_game(const std::string& game_id, const std::string& display_name,
                            std::span<const uint8_t> thumbnail) {
    game_id_ = game_id;
    display_name_ = display_name;
    // Only a view is kept, and it is read in a later update, so the caller's bytes must live at
    // least until then.
    thumbnail_ = thumbnail;
    show();
    // options_ points at the children of the container, so both are emptied together. make_options
    // only appends and relies on this.
    options_container_->clear_children();
    options_.clear();
    needs_rebuild_ = true;
    queue_update();
}

void GameModeMenu::make_options() {
    // Has to come before the new images are queued: names recur between visits, and a later
    // release would drop the fresh ones.
    release_images();
    mode_to_reveal_.clear();
    const std::string latest = velkor::mods::get_latest_game_mode();
    const ContextId context = get_current_context();
    auto on_select = [this](const std::string& mode) { select_game_mode(mode); };

    const std::string base_name = game_thumbnail_name(game_id_);
    if (!thumbnail_.empty()) {
        queue_image_from_bytes(base_name, std::vector<uint8_t>(thumbnail_.begin(), thumbnail_.end()));
        image_names_.insert(base_name);
    }
    // An empty mode id stands for the game without a mode. It is also what mode_to_reveal_ holds
    // when no mod matches, so the later search finds this entry.
    GameModeOption* base =
        context.create_element<GameModeOption>(options_container_, on_select, "", display_name_, base_name);
    options_.push_back(base);

    bool matched = false;
    // The list depends on the current mod game id, which the launcher's start option sets before
    // it opens this menu.
    for (const velkor::mods::ModDetails& mod : velkor::mods::get_mod_details(get_game_mod_id())) {
        if (!mod.custom_gamemode) continue;
        if (!velkor::mods::is_mod_enabled(mod.mod_id) && !velkor::mods::is_mod_auto_enabled(mod.mod_id)) continue;
        const std::vector<char>& bytes = velkor::mods::get_mod_thumbnail(mod.mod_id);
        const std::string name = mod_thumbnail_name(mod.mod_id);
        if (!bytes.empty()) {
            queue_image_from_bytes(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            image_names_.insert(name);
        }
        GameModeOption* option =
            context.create_element<GameModeOption>(options_container_, on_select, mod.mod_id, mod.display_name, name);
        options_.push_back(option);
        // The latest mode counts only if its mod passed the filters above. If it is "foo" and that
        // mod is now disabled, matched stays false and the base entry is focused.
        if (!latest.empty() && mod.mod_id == latest) {
            // Set before focus(), so that the Focus handler finds the flag and jumps instead of
            // scrolling smoothly.
            option->set_initially_selected(true);
            option->focus();
            matched = true;
        }
    }
    if (!matched) {
        base->set_initially_selected(true);
        base->focus();
    } else {
        mode_to_reveal_ = latest;
    }
}

void GameModeMenu::select_game_mode(const std::string& mode) {
    mode_to_reveal_ = mode;
    // Closing hides the menu but keeps its entries, so mode, a reference into the clicked entry,
    // is still valid for start_game.
    launcher_->close_game_mode_menu();
    velkor::start_game(game_id_, mode);
    hide_all_contexts();
}

void GameModeMenu::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Update:
        // After set_game the first update builds the list and sets the countdown to 2, the second
        // lowers it to 1 and queues another, and the third reaches 0 and scrolls.
        if (needs_rebuild_) {
            make_options();
            needs_rebuild_ = false;
            scroll_countdown_ = 2;
            queue_update();
        } else if (scroll_countdown_ > 0) {
            if (--scroll_countdown_ == 0) {
                for (GameModeOption* option : options_) {
                    if (option->get_mode_id() == mode_to_reveal_) {
                        option->scroll_into_view(false);
                        break;
                    }
                }
            } else {
                queue_update();
            }
        }
        break;
    case EventType::MenuAction: {
        const MenuAction action = std::get<EventMenuAction>(event.data).action;
        if (action == MenuAction::Back || action == MenuAction::Toggle) launcher_->close_game_mode_menu();
        break;
    }
    default: break;
    }
}

} // namespace velkorui
