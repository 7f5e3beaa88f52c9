#pragma once
#include <SDL2/SDL.h>

#include <filesystem>
#include <vector>

// What the input layer needs of the interface, the settings and the runtime. The
// program registers these at start-up; a hook left null does nothing and reads as
// false or 0.
namespace velkorinput {

struct HostHooks {
    void (*queue_ui_event)(const SDL_Event& event) = nullptr;
    bool (*is_ui_capturing_input)() = nullptr;
    bool (*is_mouse_active)() = nullptr;
    void (*activate_mouse_mode)() = nullptr;
    void (*open_quit_game_prompt)() = nullptr;
    /// Asked when the user closes the window: true when the interface asks the user something
    /// first and makes the close again once answered.
    bool (*ask_before_closing_the_window)() = nullptr;
    void (*drop_files)(const std::vector<std::filesystem::path>& paths) = nullptr;
    void (*toggle_fullscreen)() = nullptr;
    void (*queue_mod_menu_update)() = nullptr;
    void (*close_assign_players_modal)() = nullptr;
    void (*refresh_controls_page)() = nullptr;
    bool (*is_game_started)() = nullptr;
    void (*quit)() = nullptr;
    /// When the interface's last message box returned (any clock that only grows; 0 none yet).
    uint32_t (*get_message_box_closed_ticks)() = nullptr;
    bool (*has_mouse_sensitivity)() = nullptr;
    double (*get_mouse_sensitivity)() = nullptr;
    bool (*has_rumble_strength)() = nullptr;
    double (*get_rumble_strength)() = nullptr;
    double (*get_joystick_deadzone)() = nullptr;
};

void set_host_hooks(const HostHooks& hooks);
const HostHooks& get_host_hooks();

} // namespace velkorinput
