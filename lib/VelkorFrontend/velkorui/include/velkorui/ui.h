#pragma once
#include "velkorui/ui_context.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace docui {
class Element;
}

// The interface core as the runtime and the input layer see it.
namespace velkorui {

/// The window the interface draws in; set once by the window-creation callback.
void set_main_window(SDL_Window* window);
/// That window, or null.
SDL_Window* get_main_window();
/// The program window's size in pixels; 0 x 0 when there is no window.
void get_window_size(int& width, int& height);

/// Queues an image file's bytes, or RGBA32 pixels (rows top first), as the image `name` for the
/// UI's render interface. Any thread, no lock; dropped while the UI is down.
void queue_image_from_bytes(const std::string& name, std::vector<uint8_t>&& bytes);
void queue_image_from_rgba32(const std::string& name, std::vector<uint8_t>&& pixels, uint32_t width,
                             uint32_t height);
/// Queues the removal of the image `name` from the render interface's table. Any thread.
void queue_forget_image(const std::string& name);
/// Gives back the texture docui holds for the source `name`; false when it held none. Any thread
/// (the caller's open context is closed and reopened around the call).
bool release_image(const std::string& name);

/// The current folder when "portable.txt" is there, else the per-user
/// application-data folder named by the program id.
std::filesystem::path get_app_folder_path();
/// The folder of the program's own files (an empty relative path).
std::filesystem::path get_program_path();
/// The program path / "assets" / name.
std::filesystem::path get_asset_path(const std::string& name);

/// Queues work for the UI thread: the next frame hook runs it, in order, before the window's
/// events, inside the UI lock. Any thread.
void post_ui_work(std::function<void()> work);
/// Runs the queued UI work now; the frame hook calls it (tests without a frame hook may too).
void run_posted_ui_work();

/// Shows the open dialog for one file on a thread of its own and returns at once; callback runs
/// once, as UI work: (true, the path), or (false, empty) when cancelled or failed. One chooser at
/// a time: while one of these dialogs is open, a further request does nothing (no dialog, no
/// callback).
void open_file_dialog(std::function<void(bool chosen, const std::filesystem::path& path)> callback);
/// The same for several files, in the order the dialog gives them.
void open_file_dialog_multiple(
    std::function<void(bool chosen, const std::list<std::filesystem::path>& paths)> callback);

/// Queues a copy of a window event for the next frame hook. Any thread; dropped while a message
/// box is up (is_message_box_shown) and when the queue cannot grow.
void queue_event(const SDL_Event& event);

// The stack of shown contexts decides the drawing order and who takes input. Any thread, with
// or without an open context (the caller's is closed and reopened around the call).
/// Pushes the context and shows its document at the front; out of mouse mode its autofocus
/// element takes the focus. A context already shown is reported and pushed again.
void show_context(ContextId id);
/// Takes every entry of the context off the stack and hides its document; when it was the top
/// context taking the mouse, the new top one gets its focus back. Reports a context not shown.
void hide_context(ContextId id);
/// Hides every shown context's document and empties the stack.
void hide_all_contexts();
/// Gives the focus back to an element of the context, as after work of its that showed other
/// contexts (a chooser, a prompt): at once when its context is the top one taking the mouse,
/// otherwise once the contexts above it are hidden (it becomes the context's last focused
/// element). Nothing while the UI is down.
void return_focus_to(ContextId context, Element* element);
/// Whether the context is on the stack (false while the UI is down).
bool is_context_shown(ContextId id);
/// Whether some shown context captures input / the mouse.
bool is_context_capturing_input();
bool is_context_capturing_mouse();

/// Whether the interface is in mouse mode (true until the first counted input). Any thread.
bool is_mouse_active();
/// Switches to mouse mode at once and drops the focus of the top context taking the mouse.
void activate_mouse_mode();
/// Whether the last counted input came from a controller.
bool is_controller_input_active();
/// The first element from start on in tab order with the "autofocus" attribute, else the first
/// focusable element after start; null when there is none.
docui::Element* find_autofocus_element(docui::Element* start);
/// Asks whether to quit, the focus on Cancel; Quit ends the program through the exit flag.
void open_quit_game_prompt();
/// Installs the files as mods with a progress notice, an error prompt and an overwrite question;
/// does nothing while a game runs.
void drop_files(const std::list<std::filesystem::path>& files);

/// Fonts, registered by the start-up before the renderer starts; file names lie in the assets.
void register_primary_font(const std::string& font_file, const std::string& family_name);
void register_extra_font(const std::string& font_file);
/// The primary font's family name, or "" when none is registered.
std::string get_primary_font_family();
/// The primary font's file name, or "" when none is registered.
std::string get_primary_font_file();
/// The extra fonts in registration order.
std::vector<std::string> get_extra_font_files();
std::vector<std::string> get_registered_font_files();

/// Registers the 103 "velkorui_" mod exports as base exports and puts the delivery of queued
/// element callbacks in the game-frame hook; once, before mods load.
void register_ui_exports();

namespace programconfig {
/// Set once at start-up; the empty text counts as not set.
void set_program_name(const std::string& name);
void set_program_id(const std::string& id);
/// The stored name or id; throws std::runtime_error when it has not been set.
std::string get_program_name();
std::string get_program_id();
} // namespace programconfig

} // namespace velkorui
