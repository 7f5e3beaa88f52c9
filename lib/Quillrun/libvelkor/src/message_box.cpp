#include "velkor/message_box.h"

#include "velkor/platform/host.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velkor {

namespace {

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace

bool message_boxes_allowed() {
    if (env_set("VELKOR_NO_MESSAGE_BOX")) {
        return false;
    }
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0)) {
        return false;
    }
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

void show_error_message_box(const char* title, const char* text) {
    if (message_boxes_allowed()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
    }
}

void show_fatal_message(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    platform::end_process_on_quit_signals();
    show_error_message_box("Error", text);
}

} // namespace velkor
