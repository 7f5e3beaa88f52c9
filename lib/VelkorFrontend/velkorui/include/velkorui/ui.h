#pragma once
#include <SDL2/SDL.h>

#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

// The interface core as the runtime and the input layer see it. This build has no
// documents yet: no context is ever shown or captures input.
namespace velkorui {

/// The window the interface draws in; set once by the window-creation callback.
void set_main_window(SDL_Window* window);
/// The program window's size in pixels; 0 x 0 when there is no window.
void get_window_size(int& width, int& height);

/// The current folder when "portable.txt" is there, else the per-user
/// application-data folder named by the program id.
std::filesystem::path get_app_folder_path();
/// The folder of the program's own files (an empty relative path).
std::filesystem::path get_program_path();
/// The program path / "assets" / name.
std::filesystem::path get_asset_path(const std::string& name);

/// Shows the open dialog for one file, blocking, then calls callback once: (true, the path), or
/// (false, empty) when cancelled or failed.
void open_file_dialog(std::function<void(bool chosen, const std::filesystem::path& path)> callback);
/// The same for several files, in the order the dialog gives them.
void open_file_dialog_multiple(
    std::function<void(bool chosen, const std::list<std::filesystem::path>& paths)> callback);

void queue_event(const SDL_Event& event);
bool is_context_capturing_input();
bool is_mouse_active();
void activate_mouse_mode();
/// Asks before quitting a running game; here it quits at once.
void open_quit_game_prompt();
/// Installs dropped files as mods; says that mod installation is not available.
void drop_files(const std::vector<std::filesystem::path>& paths);

void register_primary_font(const std::string& font_file, const std::string& family_name);
void register_extra_font(const std::string& font_file);
std::string get_primary_font_family();
std::vector<std::string> get_registered_font_files();

void register_ui_exports();
void hide_all_contexts();

namespace programconfig {
/// Set once at start-up; the empty text counts as not set.
void set_program_name(const std::string& name);
void set_program_id(const std::string& id);
/// The stored name or id; throws std::runtime_error when it has not been set.
std::string get_program_name();
std::string get_program_id();
} // namespace programconfig

} // namespace velkorui
