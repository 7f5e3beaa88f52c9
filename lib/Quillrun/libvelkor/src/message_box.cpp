#include "velkor/message_box.h"

#include "velkor/platform/host.h"

#include <SDL2/SDL.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velkor {

namespace {

namespace fs = std::filesystem;

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// The boxes shown in processes of their own, not yet reaped. A box is reaped only under the mutex,
// so that a pid in the set always names that box's process group. Never destroyed: a box's
// thread may still finish while the program ends.
struct Boxes {
    std::mutex mutex;
    std::set<pid_t> shown;
    bool ending = false; // end_message_boxes ran: no box shows any more
    std::vector<std::string> fonts;
};
Boxes& boxes() {
    static auto* all = new Boxes;
    return *all;
}

fs::path box_program() {
    const fs::path beside = platform::executable_path().parent_path() / "velkor_message_box";
    if (!beside.parent_path().empty() && access(beside.c_str(), X_OK) == 0) return beside;
#ifdef VELKOR_MESSAGE_BOX_PROGRAM
    if (access(VELKOR_MESSAGE_BOX_PROGRAM, X_OK) == 0) return VELKOR_MESSAGE_BOX_PROGRAM;
#endif
    return {};
}

enum class BoxState { Shown, Exited, Reaped };

/// Exited: the process has ended and waits to be reaped; Reaped: someone reaped it already (the
/// program ignores SIGCHLD), so that its pid may name another process now.
BoxState state_of(pid_t child) {
    siginfo_t info{};
    if (waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == EINTR ? BoxState::Shown : BoxState::Reaped;
    }
    return info.si_pid == child ? BoxState::Exited : BoxState::Shown;
}

bool exited(pid_t child) { return state_of(child) != BoxState::Shown; }

/// Waits for up to the time for the box's process to exit; true when it has.
bool exits_within(pid_t child, std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (!exited(child)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/// Shows the box in the box program's process, in a process group of its own, and waits for it.
/// A quit signal or end_message_boxes ends the group first. False when the process cannot start.
bool show_in_own_process(const fs::path& program, const char* title, const char* text) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own group, so that ending it ends the box SDL may show from a child of it; the quit
    // signals as they are by default and not blocked, whatever this thread does with them.
    sigset_t none, quit;
    sigemptyset(&none);
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &quit);
    std::string program_text = program.string(), title_text = title, body = text;
    std::vector<std::string> fonts;
    {
        std::lock_guard lock(boxes().mutex);
        fonts = boxes().fonts;
    }
    std::vector<char*> argv = {program_text.data(), title_text.data(), body.data()};
    for (std::string& font : fonts) argv.push_back(font.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned;
    {
        std::lock_guard lock(boxes().mutex);
        if (boxes().ending) {
            posix_spawnattr_destroy(&attributes);
            return true;
        }
        spawned = posix_spawn(&child, program_text.c_str(), nullptr, &attributes, argv.data(), environ);
        if (spawned == 0) boxes().shown.insert(child);
    }
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return false;
    while (!exited(child)) {
        bool ending;
        {
            std::lock_guard lock(boxes().mutex);
            ending = boxes().ending;
        }
        if (ending || platform::quit_signal_received()) {
            kill(-child, SIGTERM);
            // A box that does not go when asked is killed.
            if (!exits_within(child, std::chrono::seconds(2))) kill(-child, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(boxes().mutex);
    if (state_of(child) == BoxState::Exited) {
        // Whatever of its group is left (the box, when the box program itself died) goes with it;
        // the group's id is the unreaped process's own still.
        kill(-child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    boxes().shown.erase(child);
    return true;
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

namespace {

/// The box; before one in this process (no box program), which a quit signal would wait for,
/// `before_own` runs.
void show_box(const char* title, const char* text, void (*before_own)()) {
    if (!message_boxes_allowed()) return;
    const fs::path program = box_program();
    if (!program.empty() && show_in_own_process(program, title, text)) return;
    if (before_own != nullptr) before_own();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

} // namespace

void show_error_message_box(const char* title, const char* text) { show_box(title, text, nullptr); }

void set_message_box_fonts(std::vector<std::string> files) {
    std::lock_guard lock(boxes().mutex);
    boxes().fonts = std::move(files);
}

void end_message_boxes() {
    {
        std::lock_guard lock(boxes().mutex);
        boxes().ending = true;
        for (pid_t child : boxes().shown) kill(-child, SIGTERM);
    }
    // Each box's own thread reaps it; this waits until all are gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(boxes().mutex);
            if (boxes().shown.empty()) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void show_fatal_message(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    // The program ends next: a quit signal that closed the box ends it now, by that signal; one
    // during a box of this process's own ends it at once.
    show_box("Error", text, &platform::end_process_on_quit_signals);
    platform::end_process_on_quit_signals();
}

} // namespace velkor
