#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/element.h"
#include "velkorui/ui_context.h"

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

// The launcher: the program's name and version over a column of game options, and the
// game-mode menu it opens before a start when enabled mods bring modes of their own. Every
// element lives in the launcher's context and is used by the thread that has it open.
namespace velkorui {

enum class GameOptionsMenuLayout : uint32_t { Left = 0, Center = 1, Right = 2 };

/// One entry of the options column; a click runs its callback while it is enabled.
class GameOption : public Element {
public:
    GameOption(ResourceId id, Element* parent, const std::string& text, std::function<void()> callback,
               GameOptionsMenuLayout layout);
    ~GameOption() override;
    void set_option_text(const std::string& text);
    void set_callback(std::function<void()> callback);
    const std::string& get_option_text() const { return text_; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "GameOption"; }

private:
    std::string text_;
    std::function<void()> callback_;
    Style hover_style_{kNoResource};
    Style focus_style_{kNoResource};
    Style disabled_style_{kNoResource};
    Style disabled_hover_style_{kNoResource};
    Label* label_ = nullptr;
};

/// The options of one game, as a vertical navigation column that wraps around.
class GameOptionsMenu : public Element {
public:
    GameOptionsMenu(ResourceId id, Element* parent, const std::string& game_id, const std::string& mod_game_id,
                    const std::string& display_name, std::span<const uint8_t> thumbnail,
                    GameOptionsMenuLayout layout);
    ~GameOptionsMenu() override;

    // Each makes its option in the open context (the launcher's) and returns it.
    GameOption* add_option(const std::string& text, std::function<void()> callback);
    /// Reads start_game_text when the game's ROM is valid, else load_rom_text; takes the
    /// initial focus. Loading a good ROM switches it to start_game_text in place.
    GameOption* add_start_game_or_load_rom_option(const std::string& load_rom_text,
                                                  const std::string& start_game_text);
    GameOption* add_setup_controls_option(const std::string& text);
    GameOption* add_settings_option(const std::string& text);
    GameOption* add_mods_option(const std::string& text);
    GameOption* add_exit_option(const std::string& text);

    const std::vector<GameOption*>& get_options() const { return options_; }
    GameOption* get_start_option() const { return start_option_; }
    const std::string& get_game_id() const { return game_id_; }
    const std::string& get_mod_game_id() const { return mod_game_id_; }
    bool is_rom_valid() const { return rom_valid_; }
    std::string_view get_type_name() const override { return "GameOptionsMenu"; }

private:
    GameOption* add_config_tab_option(const std::string& text, const std::string& tab_id);
    /// Asks for a ROM file and checks it for the game; on_done(true) once it is stored.
    void select_rom(std::function<void(bool)> on_done);

    std::vector<GameOption*> options_;
    GameOption* start_option_ = nullptr;
    std::string game_id_;
    std::string mod_game_id_;
    std::string display_name_;
    std::span<const uint8_t> thumbnail_;
    bool rom_valid_ = false;
    GameOptionsMenuLayout layout_;
};

/// One row of the game-mode list: a thumbnail and a name.
class GameModeOption : public Element {
public:
    GameModeOption(ResourceId id, Element* parent, std::function<void(const std::string&)> on_select,
                   const std::string& mode_id, const std::string& name, const std::string& thumbnail_name);
    ~GameModeOption() override;
    const std::string& get_mode_id() const { return mode_id_; }
    Label* get_name_label() const { return name_label_; }
    Image* get_thumbnail() const { return thumbnail_; }
    void set_initially_selected(bool selected) { initially_selected_ = selected; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "GameModeOption"; }

private:
    std::string mode_id_;
    std::function<void(const std::string&)> on_select_;
    Image* thumbnail_ = nullptr;
    Element* text_container_ = nullptr;
    Label* name_label_ = nullptr;
    Style hover_style_{kNoResource};
    Style focus_style_{kNoResource};
    bool initially_selected_ = false;
};

class LauncherMenu;

/// "Select Game Mode": the base game, then each enabled mod of the game that brings a custom
/// game mode. The list is built on the update after set_game.
class GameModeMenu : public Element {
public:
    GameModeMenu(ResourceId id, Element* parent, LauncherMenu* launcher);
    ~GameModeMenu() override;
    /// Shows the menu for the game and rebuilds its list at the next update.
    void set_game(const std::string& game_id, const std::string& display_name, std::span<const uint8_t> thumbnail);
    /// Gives back the thumbnails this menu queued.
    void release_images();

    const std::vector<GameModeOption*>& get_options() const { return options_; }
    Button* get_back_button() const { return back_button_; }
    const std::set<std::string>& get_image_names() const { return image_names_; }
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "GameModeMenu"; }

private:
    void make_options();
    void select_game_mode(const std::string& mode);

    LauncherMenu* launcher_;
    Element* inner_ = nullptr;
    Element* options_container_ = nullptr;
    Button* back_button_ = nullptr;
    std::vector<GameModeOption*> options_;
    bool needs_rebuild_ = false;
    int scroll_countdown_ = 0;
    std::string game_id_;
    std::string display_name_;
    std::span<const uint8_t> thumbnail_;
    std::string mode_to_reveal_;
    std::set<std::string> image_names_;
};

/// The first screen: background, title, options area and version label.
class LauncherMenu : public Element {
public:
    LauncherMenu(ResourceId id, Element* parent);
    ~LauncherMenu() override;
    /// Replaces the options menu (the previous one is destroyed) with one for this game.
    GameOptionsMenu* init_game_options_menu(const std::string& game_id, const std::string& mod_game_id,
                                            const std::string& display_name, std::span<const uint8_t> thumbnail,
                                            GameOptionsMenuLayout layout);
    /// Hides the options and shows the game-mode menu for the game.
    void show_game_mode_menu(const std::string& game_id, const std::string& display_name,
                             std::span<const uint8_t> thumbnail);
    /// Hides the game-mode menu, releases its thumbnails and shows the options again, the start
    /// option focused.
    void close_game_mode_menu();

    GameOptionsMenu* get_game_options_menu() const { return game_options_menu_; }
    GameModeMenu* get_game_mode_menu() const { return game_mode_menu_; }
    Label* get_version_label() const { return version_label_; }
    Label* get_title_label() const { return title_label_; }
    std::string_view get_type_name() const override { return "LauncherMenu"; }

private:
    Element* background_ = nullptr;
    Element* options_area_ = nullptr;
    Label* version_label_ = nullptr;
    Element* title_container_ = nullptr;
    Label* title_label_ = nullptr;
    GameOptionsMenu* game_options_menu_ = nullptr;
    GameModeMenu* game_mode_menu_ = nullptr;
};

using launcher_callback_t = std::function<void(LauncherMenu*)>;
/// Runs once, when the launcher is built (replaces the one registered before).
void register_launcher_init_callback(launcher_callback_t callback);
/// Runs every frame while the launcher is shown, with its context open.
void register_launcher_update_callback(launcher_callback_t callback);
/// The options menu of the first registered game, centred, with the default options.
void init_default_launcher_options(LauncherMenu* launcher);
/// "Load ROM"/"Start Game", "Controls", "Settings", "Mods" and "Exit", in this order.
void add_default_game_options(GameOptionsMenu* menu);
/// The launcher, or null before init_launcher_menu.
LauncherMenu* get_launcher_menu();

/// The launcher's version text: "v" and the program's version.
std::string launcher_version_text();

/// The mod game id whose mods the menus list; set by the launcher before a menu needs it.
void update_game_mod_id(const std::string& mod_game_id);
std::string get_game_mod_id();

} // namespace velkorui
