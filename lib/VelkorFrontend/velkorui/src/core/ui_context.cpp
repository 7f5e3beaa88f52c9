/*
 * Keeps the process-wide window, program identity and font names behind one mutex, and derives the
 * data and asset folders from them. Program name and id must be set before they are read, as their
 * getters throw otherwise. Each font registration also passes the complete font list to the
 * message boxes.
 */
#include "velkorui/ui.h"

#include "velkor/message_box.h"
#include "velkor/platform/host.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velkorui {

namespace {

// Guards every field; the window pointer is also read from other threads.
struct UiState {
    // Not recursive: code that holds it must read the fields directly, because calling one of the
    // locking getters would lock it a second time.
    std::mutex mutex;
    SDL_Window* window = nullptr;
    std::string program_name;
    std::string program_id;
    std::string primary_font_file;
    std::string primary_font_family;
    std::vector<std::string> extra_font_files;
};

// Created on first use, which C++ makes thread-safe, so it also works when called while other
// globals are being initialised.
UiState& ui_state() {
    static UiState state;
    return state;
}

} // namespace

void set_main_window(SDL_Window* window) {
    std::lock_guard lock(ui_state().mutex);
    ui_state().window = window;
}

// The lock covers reading the pointer, not the window's lifetime after the return.
SDL_Window* get_main_window() {
    std::lock_guard lock(ui_state().mutex);
    return ui_state().window;
}

// Reports pixels, which can differ from window units on high-density displays. Without a window
// both sizes are 0, so callers must expect that before dividing.
void get_window_size(int& width, int& height) {
    width = 0;
    height = 0;
    std::lock_guard lock(ui_state().mutex);
    if (ui_state().window != nullptr) {
        SDL_GetWindowSizeInPixels(ui_state().window, &width, &height);
    }
}

fs::path get_app_folder_path() {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    // A portable.txt in the working directory keeps the data there. The error_code overloads do
    // not throw on file system errors; a failed check simply leads to the user's folder.
    if (!ec && fs::exists(current / "portable.txt", ec)) {
        return current;
    }
    // Throws when no program id is set, so the id must come first unless the portable folder
    // applies.
    return velkor::platform::user_app_data_folder(programconfig::get_program_id());
}

// The empty path makes assets relative to the working directory: "a.ttf" resolves to
// "assets/a.ttf".
fs::path get_program_path() { return {}; }

fs::path get_asset_path(const std::string& name) { return get_program_path() / "assets" / name; }

namespace {
/// The error boxes are drawn in the interface's fonts. Under the state's lock.
void tell_message_boxes_the_fonts() {
    // The primary font goes first and the extras follow in the order they were registered.
    std::vector<std::string> files;
    if (!ui_state().primary_font_file.empty()) files.push_back(get_asset_path(ui_state().primary_font_file).string());
    for (const std::string& file : ui_state().extra_font_files) files.push_back(get_asset_path(file).string());
    velkor::set_message_box_fonts(std::move(files));
}
} // namespace

// A second call replaces the primary font, while register_extra_font appends and does not look for
// duplicates.
void register_primary_font(const std::string& font_file, const std::string& family_name) {
    std::lock_guard lock(ui_state().mutex);
    ui_state().primary_font_file = font_file;
    ui_state().primary_font_family = family_name;
    tell_message_boxes_the_fonts();
}

void register_extra_font(const std::string& font_file) {
    std::lock_guard lock(ui_state().mutex);
    ui_state().extra_font_files.push_back(font_file);
    tell_message_boxes_the_fonts();
}

std::string get_primary_font_family() {
    std::lock_guard lock(ui_state().mutex);
    return ui_state().primary_font_family;
}

std::string get_primary_font_file() {
    std::lock_guard lock(ui_state().mutex);
    return ui_state().primary_font_file;
}

std::vector<std::string> get_extra_font_files() {
    std::lock_guard lock(ui_state().mutex);
    return ui_state().extra_font_files;
}

// Returns the names as registered, without the asset folder, in a copy the caller can walk without
// the lock.
std::vector<std::string> get_registered_font_files() {
    std::lock_guard lock(ui_state().mutex);
    std::vector<std::string> files;
    if (!ui_state().primary_font_file.empty()) {
        files.push_back(ui_state().primary_font_file);
    }
    files.insert(files.end(), ui_state().extra_font_files.begin(), ui_state().extra_font_files.end());
    return files;
}

namespace programconfig {

void set_program_name(const std::string& name) {
    std::lock_guard lock(ui_state().mutex);
    ui_state().program_name = name;
}

void set_program_id(const std::string& id) {
    std::lock_guard lock(ui_state().mutex);
    ui_state().program_id = id;
}

// Unset, they throw rather than let a program write into a folder named "".
std::string get_program_name() {
    std::lock_guard lock(ui_state().mutex);
    if (ui_state().program_name.empty()) {
        throw std::runtime_error(
            "Program name has not been set. Run velkorui::programconfig::set_program_name(...) first.");
    }
    return ui_state().program_name;
}

std::string get_program_id() {
    std::lock_guard lock(ui_state().mutex);
    // An id set to an empty string counts as not set.
    if (ui_state().program_id.empty()) {
        throw std::runtime_error("Program ID has not been set. Run velkorui::programconfig::set_program_id(...) first.");
    }
    return ui_state().program_id;
}

} // namespace programconfig

} // namespace velkorui
