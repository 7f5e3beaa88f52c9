/*
 * Runs the launcher screen: a title, a version and one menu of options for a game.
 * init_launcher_menu creates the context and the screen and lets a registered callback, or else
 * the default setup, fill in the options, so an init callback has to be registered before it. The
 * start option leads to a file dialog while the ROM is not valid, and otherwise to the game mode
 * overlay or straight into the game. The options menu is hidden while that overlay is up and
 * returns when it closes. Context, screen and callbacks sit in one static state that the free
 * functions share.
 */
#include "velkorui/launcher.h"

#include "elements/interactive.h"
#include "menus/focus_pulse.h"

#include "velkor/game.h"
#include "velkor/rom.h"
#include "velkor/runtime.h"
#include "velkor/mods.h"
#include "velkor/version.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/theme.h"
#include "velkorui/ui.h"

#include "velkor/platform/safe_file.h"

#include <utility>
#include <vector>

namespace velkorui {

namespace {

constexpr uint32_t kVertical = 2;

/// Settings files that could not be read were replaced by their backups or their defaults: the
/// user hears of each, why, and where its old text went, in a prompt of its own (none replaces
/// another prompt). The launcher goes while it is up, so that none of its labels shows through
/// the text; it comes back once the prompt is closed.
void tell_of_unreadable_settings(ContextId launcher) {
    // Asked before the files are taken, so that with another prompt up the list is left for a
    // later call.
    if (is_prompt_shown()) return;
    const std::vector<velkor::UnreadableFile> files = velkor::take_unreadable_files();
    if (files.empty()) return;
    bool reset = false;
    std::string text = "These files could not be read:";
    for (const velkor::UnreadableFile& file : files) {
        // One file without a backup is enough for the title "Settings were reset"; only if each
        // had one does the title speak of backups.
        reset = reset || !file.backup_used;
        // The bullet keeps to its path (a no-break space) when the path breaks.
        text += "\n\u2022\u00a0" + file.path.string();
        if (!file.reason.empty()) text += " (" + file.reason + ")";
        // A full entry reads, for example, "a.json (bad value): its old text was kept as
        // a.json.old, and its defaults are used." When kept is empty, error gives the reason
        // instead.
        text += file.kept.empty() ? ": its old text could not be kept (" + file.error + ")"
                                  : ": its old text was kept as " + file.kept.string();
        text += file.backup_used ? ", and its backup is used." : ", and its defaults are used.";
    }
    hide_context(launcher);
    // Paths and reasons may hold characters such as an ampersand, which the prompt would take for
    // markup without the escape.
    open_info_prompt(reset ? "Settings were reset" : "Settings were restored from backups", escape_rml_text(text),
                     "OK", nullptr, ButtonStyle::Tertiary);
}

// Set once by the UI's init hook; the callbacks are registered before the UI starts.
struct LauncherState {
    // Context and menu stay empty until init_launcher_menu runs, so get_launcher_menu returns null
    // before that.
    ContextId context = kNoContext;
    LauncherMenu* menu = nullptr;
    launcher_callback_t init_callback;
    launcher_callback_t update_callback;
};

// The local static is built on first use, so callbacks can be registered even while other static
// objects are being initialised.
LauncherState& launcher_state() {
    static LauncherState state;
    return state;
}

constexpr uint32_t kOptionEvents = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                   event_mask(EventType::Hover) | event_mask(EventType::Enable);

} // namespace

// ---- GameOption ----

GameOption::GameOption(ResourceId id, Element* parent, const std::string& text, std::function<void()> callback,
                       GameOptionsMenuLayout layout)
    : Element(id, parent, kOptionEvents, "button"), text_(text), callback_(std::move(callback)) {
    set_opacity(1.0f);
    set_cursor(Cursor::Pointer);
    enable_focus();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_align_items(AlignItems::Center);
    // The entry is as wide as the menu, so the layout has to place the label inside it as well.
    switch (layout) {
    case GameOptionsMenuLayout::Left: set_justify_content(JustifyContent::FlexStart); break;
    case GameOptionsMenuLayout::Center: set_justify_content(JustifyContent::Center); break;
    case GameOptionsMenuLayout::Right: set_justify_content(JustifyContent::FlexEnd); break;
    }
    set_height_auto();
    set_width(100, Unit::Percent);
    set_padding(16, Unit::Dp);
    set_border_radius(8, Unit::Dp);
    set_background_color(ThemeColor::Transparent);
    set_color(ThemeColor::TextDim);

    hover_style_.set_background_color(ThemeColor::Elevated);
    hover_style_.set_color(ThemeColor::TextActive);
    focus_style_.set_background_color(ThemeColor::Elevated);
    focus_style_.set_color(ThemeColor::TextActive);
    disabled_style_.set_opacity(0.5f);
    disabled_style_.set_background_color(ThemeColor::Transparent);
    disabled_style_.set_tab_index(TabIndex::None);
    disabled_style_.set_cursor(Cursor::None);
    // Applies while an entry is both disabled and hovered: it stays transparent and dimmed where
    // the hover style alone would highlight it.
    disabled_hover_style_.set_opacity(0.5f);
    disabled_hover_style_.set_background_color(ThemeColor::Transparent);
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
    add_style(&disabled_hover_style_, {"disabled", "hover"});

    label_ = get_current_context().create_element<Label>(this, text, Typography::LabelLarge);
}

GameOption::~GameOption() = default;

void GameOption::set_option_text(const std::string& text) {
    text_ = text;
    label_->set_text(text);
}

void GameOption::set_callback(std::function<void()> callback) { callback_ = std::move(callback); }

void GameOption::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        // A disabled entry ignores the click, and an entry may have no callback, as the start
        // option has until set_callback gives it one.
        if (is_enabled() && callback_) callback_();
        break;
    case EventType::Focus: {
        const bool gained = std::get<EventFocus>(event.data).active;
        set_style_enabled("focus", gained);
        if (gained) queue_update();
        break;
    }
    case EventType::Hover: detail::follow_hover(*this, std::get<EventHover>(event.data)); break;
    case EventType::Enable: detail::follow_enable(*this, std::get<EventEnable>(event.data)); break;
    case EventType::Update: detail::pulse_while_focused(*this, focus_style_); break;
    default: break;
    }
}

// ---- GameOptionsMenu ----

GameOptionsMenu::GameOptionsMenu(ResourceId id, Element* parent, const std::string& game_id,
                                 const std::string& mod_game_id, const std::string& display_name,
                                 std::span<const uint8_t> thumbnail, GameOptionsMenuLayout layout)
    : Element(id, parent, 0, "div"), game_id_(game_id), mod_game_id_(mod_game_id), display_name_(display_name),
      thumbnail_(thumbnail), rom_valid_(velkor::is_rom_valid(game_id)), layout_(layout) {
    set_position(Position::Absolute);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::Center);
    set_gap(8, Unit::Dp);
    set_width(50, Unit::Percent);
    set_height_auto();
    set_as_navigation_container(kVertical);
    set_nav_wrap(true);
    switch (layout) {
    case GameOptionsMenuLayout::Left:
        // Offsets count from the launcher's options area, itself inset by 24 dp, so the menu ends
        // up 24 + 24 = 48 dp from the launcher's edges.
        set_left(24, Unit::Dp);
        set_bottom(24, Unit::Dp);
        break;
    case GameOptionsMenuLayout::Center:
        // The menu is half as wide as its area, starts at the middle and moves left by half its
        // own width. In an area of 1000 dp it is 500 wide and goes from 500 - 250 = 250 to 750.
        set_left(50, Unit::Percent);
        set_bottom(25, Unit::Percent);
        set_translate_2D(-50, 0, Unit::Percent);
        break;
    case GameOptionsMenuLayout::Right:
        set_right(24, Unit::Dp);
        set_bottom(24, Unit::Dp);
        break;
    }
}

GameOptionsMenu::~GameOptionsMenu() = default;

GameOption* GameOptionsMenu::add_option(const std::string& text, std::function<void()> callback) {
    // Needs an open context to create the entry in. Entries appear in the order of these calls,
    // and the returned pointer is good only while the menu exists.
    GameOption* option = get_current_context().create_element<GameOption>(this, text, std::move(callback), layout_);
    options_.push_back(option);
    return option;
}

GameOption* GameOptionsMenu::add_start_game_or_load_rom_option(const std::string& load_rom_text,
                                                               const std::string& start_game_text) {
    // The callback needs the option's own pointer, so the entry is created without one and gets it
    // below. rom_valid_ was read once, in the constructor.
    GameOption* option = add_option(rom_valid_ ? start_game_text : load_rom_text, nullptr);
    option->set_nav_selected(true);
    get_current_context().set_autofocus_element(option);
    option->set_callback([this, option, start_game_text] {
        // rom_valid_ is tested at click time, so one callback serves both roles: a first click may
        // load a ROM and switch the entry to its start text, and the next click takes this branch.
        if (rom_valid_) {
            // Comes first because the game mode menu lists the mods of the id set here.
            update_game_mod_id(mod_game_id_);
            if (velkor::mods::count_custom_gamemodes(mod_game_id_, false) > 0) {
                if (LauncherMenu* launcher = get_launcher_menu()) {
                    launcher->show_game_mode_menu(game_id_, display_name_, thumbnail_);
                }
            } else {
                // With no custom game modes there is nothing to choose, and the empty mode starts
                // the plain game.
                velkor::start_game(game_id_, "");
                hide_all_contexts();
            }
            return;
        }
        select_rom([this, option, start_game_text](bool success) {
            // A menu replaced while the dialog was up is gone; its answer changes nothing.
            LauncherMenu* launcher = get_launcher_menu();
            if (!success || launcher == nullptr || launcher->get_game_options_menu() != this) return;
            rom_valid_ = true;
            const ContextId context = get_launcher_context_id();
            // The answer can arrive with the context open or closed. Only a context opened here is
            // closed again; one that was already open is left to whoever opened it.
            const bool opened = context.open_if_not_open();
            option->set_option_text(start_game_text);
            if (opened) context.close();
        });
    });
    // Kept so that close_game_mode_menu can give the focus back to it.
    start_option_ = option;
    return option;
}

GameOption* GameOptionsMenu::add_config_tab_option(const std::string& text, const std::string& tab_id) {
    return add_option(text, [this, tab_id] {
        update_game_mod_id(mod_game_id_);
        config::select_tab(tab_id);
        // Hiding comes before open_modal; the other way round the modal would be hidden with the
        // rest.
        hide_all_contexts();
        config::open_modal();
    });
}

GameOption* GameOptionsMenu::add_setup_controls_option(const std::string& text) {
    // The tab ids are fixed and must match those of the config screen; only the visible text is
    // the caller's.
    return add_config_tab_option(text, "controls");
}

GameOption* GameOptionsMenu::add_settings_option(const std::string& text) {
    return add_config_tab_option(text, "general");
}

GameOption* GameOptionsMenu::add_mods_option(const std::string& text) { return add_config_tab_option(text, "mods"); }

GameOption* GameOptionsMenu::add_exit_option(const std::string& text) {
    return add_option(text, [] { velkor::quit(); });
}

// The dialog answers as UI work in a later frame; the launcher lives until UI shutdown, which
// also ends the posted work, so the menu is still there.
void GameOptionsMenu::select_rom(std::function<void(bool)> on_done) {
    // Copied so that the dialog's callback need not read the menu, which may have been replaced by
    // then.
    const std::string game_id = game_id_;
    // on_done is called once on each path: directly on cancel or success, and after the message
    // box on failure.
    open_file_dialog([game_id, on_done = std::move(on_done)](bool chosen, const std::filesystem::path& path) {
        if (!chosen) {
            on_done(false);
            return;
        }
        std::string store_failure;
        const velkor::RomValidationError result = velkor::select_rom(path, game_id, &store_failure);
        if (result == velkor::RomValidationError::Good) {
            on_done(true);
            return;
        }
        // A failure to store the ROM has its own text, which takes the place of the general
        // validation message.
        const std::string message =
            store_failure.empty() ? std::string(velkor::rom_validation_message(result)) : store_failure;
        // The box waits for the next frame: this one, drawn without the chooser, is presented
        // first, so that the chooser's picture does not stay around the box.
        post_ui_work([message, on_done = std::move(on_done)] {
            if (!message.empty()) message_box(message.c_str());
            on_done(false);
        });
    });
}

// ---- LauncherMenu ----

LauncherMenu::LauncherMenu(ResourceId id, Element* parent) : Element(id, parent, 0, "div") {
    set_position(Position::Relative);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    set_background_color(ThemeColor::Background1);

    const ContextId context = get_current_context();
    // Created first so that it is painted behind the title, options and version, which are
    // positioned siblings added after it.
    background_ = context.create_element<Element>(this, 0u, std::string("div"));
    background_->set_position(Position::Absolute);
    background_->set_top(0);
    background_->set_left(0);
    background_->set_width(100, Unit::Percent);
    background_->set_height(100, Unit::Percent);

    title_container_ = context.create_element<Element>(this, 0u, std::string("div"));
    title_container_->set_position(Position::Absolute);
    title_container_->set_top(25, Unit::Percent);
    title_container_->set_left(50, Unit::Percent);
    title_container_->set_translate_2D(-50, -50, Unit::Percent);
    title_container_->set_width_auto();
    title_container_->set_height_auto();
    // Shrunk to the half width right of its anchor, the name would break and sit off centre.
    title_container_->set_white_space(WhiteSpace::Nowrap);
    title_label_ = context.create_element<Label>(title_container_, programconfig::get_program_name(),
                                                 Typography::Heading1);
    title_label_->set_color(ThemeColor::Primary);

    options_area_ = context.create_element<Element>(this, 0u, std::string("div"));
    options_area_->set_position(Position::Absolute);
    options_area_->set_top(24, Unit::Dp);
    options_area_->set_right(24, Unit::Dp);
    options_area_->set_bottom(24, Unit::Dp);
    options_area_->set_left(24, Unit::Dp);

    version_label_ = context.create_element<Label>(this, launcher_version_text(), LabelStyle::Normal);
    version_label_->set_position(Position::Absolute);
    version_label_->set_bottom(4, Unit::Dp);
    version_label_->set_left(4, Unit::Dp);
}

LauncherMenu::~LauncherMenu() = default;

GameOptionsMenu* LauncherMenu::init_game_options_menu(const std::string& game_id, const std::string& mod_game_id,
                                                      const std::string& display_name,
                                                      std::span<const uint8_t> thumbnail,
                                                      GameOptionsMenuLayout layout) {
    // The replaced menu goes with its docui element: left in the area it would still be drawn.
    if (game_options_menu_ != nullptr) options_area_->remove_child(game_options_menu_->get_resource_id(), true);
    // The new menu starts without options; the caller adds them through the returned pointer.
    game_options_menu_ = get_current_context().create_element<GameOptionsMenu>(options_area_, game_id, mod_game_id,
                                                                              display_name, thumbnail, layout);
    update_game_mod_id(mod_game_id);
    return game_options_menu_;
}

void LauncherMenu::show_game_mode_menu(const std::string& game_id, const std::string& display_name,
                                       std::span<const uint8_t> thumbnail) {
    if (game_options_menu_ != nullptr) game_options_menu_->hide();
    // Made on first use and kept for later visits, with set_game refreshing its content each time.
    // The two arguments are its parent and the launcher it reports to.
    if (game_mode_menu_ == nullptr) game_mode_menu_ = get_current_context().create_element<GameModeMenu>(this, this);
    game_mode_menu_->set_game(game_id, display_name, thumbnail);
}

void LauncherMenu::close_game_mode_menu() {
    // Nothing needs closing if no overlay was ever made. A hidden overlay keeps its entries but
    // not their images; the next set_game has both built anew.
    if (game_mode_menu_ != nullptr) {
        game_mode_menu_->hide();
        game_mode_menu_->release_images();
    }
    if (game_options_menu_ == nullptr) return;
    game_options_menu_->show();
    // Focus comes last, once the start option's menu is visible again. A menu without a start
    // option is shown with no focus set.
    if (GameOption* start = game_options_menu_->get_start_option()) start->focus();
}

// ---- The launcher module ----

std::string launcher_version_text() { return "v" + velkor::get_project_version().to_string(); }

void register_launcher_init_callback(launcher_callback_t callback) {
    // Read once, in init_launcher_menu, so a later registration has no effect on a screen already
    // built.
    launcher_state().init_callback = std::move(callback);
}

void register_launcher_update_callback(launcher_callback_t callback) {
    launcher_state().update_callback = std::move(callback);
}

LauncherMenu* get_launcher_menu() { return launcher_state().menu; }

void add_default_game_options(GameOptionsMenu* menu) {
    menu->add_start_game_or_load_rom_option("Load ROM", "Start Game");
    menu->add_setup_controls_option("Controls");
    menu->add_settings_option("Settings");
    menu->add_mods_option("Mods");
    menu->add_exit_option("Exit");
}

void init_default_launcher_options(LauncherMenu* launcher) {
    const std::vector<velkor::GameEntry> games = velkor::get_registered_games();
    // With no game registered the launcher stays without options. With several, only the first
    // gets a menu; the others need an init callback.
    if (games.empty()) return;
    const velkor::GameEntry& game = games.front();
    // The thumbnail views the registered entry's embedded image, which outlives the launcher.
    GameOptionsMenu* menu = launcher->init_game_options_menu(game.game_id, game.mod_game_id, game.display_name,
                                                             game.thumbnail, GameOptionsMenuLayout::Center);
    update_game_mod_id(game.mod_game_id);
    add_default_game_options(menu);
}

void init_launcher_menu() {
    LauncherState& state = launcher_state();
    state.context = create_context();
    state.context.open();
    state.menu = state.context.create_element<LauncherMenu>(state.context.get_root_element());
    if (state.init_callback) {
        // The callback replaces the default options entirely. state.menu is already set, so it can
        // call get_launcher_menu, and the open context lets it create elements.
        state.init_callback(state.menu);
    } else {
        init_default_launcher_options(state.menu);
    }
    state.context.close();
}

ContextId get_launcher_context_id() { return launcher_state().context; }

void update_launcher_menu() {
    LauncherState& state = launcher_state();
    // May hide the launcher, which is why the shown check follows: the update callback is then
    // skipped while the launcher is hidden.
    tell_of_unreadable_settings(state.context);
    if (!is_context_shown(state.context)) return;
    state.context.open();
    if (state.update_callback) state.update_callback(state.menu);
    state.context.close();
}

} // namespace velkorui
