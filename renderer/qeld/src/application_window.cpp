/*
 * Keeps the SDL window the renderer presents to, either borrowed from a host or created here, and
 * turns key events into inspector and diagnostic actions. One of the two setup overloads runs
 * first; while no window is stored, the window methods return early with an empty or last known
 * result. Full-screen switching and the event filter both save what they replace, so that it can
 * be put back later. The event function at the end keeps no state of its own: it works through the
 * targets passed in and takes the present queue's inspector mutex whenever it touches the
 * inspector.
 */
#include "qeld/application_window.h"

#include "qeld/file_dialog.h"

#include <SDL_syswm.h>

#include <cstdio>

namespace QELD {

// The last digit is tested after the doubling. A rate such as 59.94 Hz is often reported cut to
// 59, so 59 becomes 60 and 119 becomes 120, while 60 stays as it is; 25 interlaced gives 50.
uint32_t roundRefreshRate(uint32_t frequency, bool interlaced) {
    uint32_t rate = interlaced ? frequency * 2 : frequency;
    if (rate % 10 == 9) rate++;
    return rate;
}

ApplicationWindow::~ApplicationWindow() {
    // The installed filter carries a pointer to this object, so SDL must be given the earlier
    // filter back before the object is gone.
    if (sdlFilterInstalled_) SDL_SetEventFilter(previousFilter_, previousFilterUserData_);
    // A window handed in by the host is left alone; only one created by the title overload is
    // destroyed.
    if (ownsWindow_ && sdlWindow_ != nullptr) SDL_DestroyWindow(sdlWindow_);
}

void ApplicationWindow::setup(SDL_Window* hostWindow, Listener* listener) {
    listener_ = listener;
    sdlWindow_ = hostWindow;
    // The fallback needs SDL video to be running already. ID 1 is the one SDL gives to the first
    // window it creates; if no such window exists the lookup returns null, and the object stays
    // without a window.
    if (sdlWindow_ == nullptr && listener_ != nullptr && listener_->usesWindowMessageFilter() &&
        SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        sdlWindow_ = SDL_GetWindowFromID(1);
    }
}

bool ApplicationWindow::setup(const char* title, Listener* listener) {
    listener_ = listener;
    // Video is started only when nobody in the process has done so yet.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "QELD: SDL video could not start: %s\n", SDL_GetError());
        return false;
    }
    sdlWindow_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (sdlWindow_ == nullptr) {
        fprintf(stderr, "QELD: SDL_CreateWindow failed: %s\n", SDL_GetError());
        return false;
    }
    // Set only after creation succeeded, so the destructor has nothing to destroy after a failed
    // setup.
    ownsWindow_ = true;
    return true;
}

// Asks the display the window is on at this moment, so a window dragged to another monitor gets
// that monitor's rate at the next call. Without a window, after a failed query, or when SDL
// reports 0 for an unknown rate, the last known rate is returned unchanged.
uint32_t ApplicationWindow::detectRefreshRate() {
    if (sdlWindow_ == nullptr) return refreshRate_;
    const int display = SDL_GetWindowDisplayIndex(sdlWindow_);
    SDL_DisplayMode mode = {};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        fprintf(stderr, "SDL_GetCurrentDisplayMode failed.\n");
        return refreshRate_;
    }
    // SDL reports progressive rates; an interlaced mode is not told apart.
    if (mode.refresh_rate > 0) refreshRate_ = roundRefreshRate(uint32_t(mode.refresh_rate), false);
    return refreshRate_;
}

// Each call stores the position it read, so a move is reported once: a second caller would take
// the report away from the first.
bool ApplicationWindow::windowMoved() {
    if (sdlWindow_ == nullptr) return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdlWindow_, &x, &y);
    const bool moved = x != lastX_ || y != lastY_;
    lastX_ = x;
    lastY_ = y;
    return moved;
}

// SDL drops an event when its filter returns 0 and keeps it on 1. The listener is asked first, and
// an event it takes is not passed on to the filter that was there before.
int ApplicationWindow::eventFilter(void* userData, SDL_Event* event) {
    auto* self = static_cast<ApplicationWindow*>(userData);
    if (self->listener_ != nullptr && self->listener_->sdlEventFilter(event)) return 0;
    if (self->previousFilter_ != nullptr) return self->previousFilter_(self->previousFilterUserData_, event);
    return 1;
}

void ApplicationWindow::installSdlEventFilter(bool developerMode) {
    // Installing twice would save this very filter as the previous one, and eventFilter would then
    // call itself without end.
    if (!developerMode || sdlFilterInstalled_ || sdlWindow_ == nullptr) return;
    SDL_GetEventFilter(&previousFilter_, &previousFilterUserData_);
    SDL_SetEventFilter(&ApplicationWindow::eventFilter, this);
    sdlFilterInstalled_ = true;
}

void ApplicationWindow::setFullScreen(bool fullScreen) {
    // A repeated request must stop here: saving the rectangle while already full screen would
    // overwrite the windowed one.
    if (fullScreen == fullScreen_ || sdlWindow_ == nullptr) return;
    if (fullScreen) {
        // The flags, position and size are read before the switch, because afterwards SDL reports
        // those of the full-screen window.
        wasMaximized_ = (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_MAXIMIZED) != 0;
        SDL_GetWindowPosition(sdlWindow_, &savedRect_.x, &savedRect_.y);
        SDL_GetWindowSize(sdlWindow_, &savedRect_.w, &savedRect_.h);
        SDL_SetWindowFullscreen(sdlWindow_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(sdlWindow_, 0);
        // For a maximized window the saved rectangle was measured in that state, so it is applied
        // only to a window that was not maximized.
        if (wasMaximized_) {
            SDL_MaximizeWindow(sdlWindow_);
        } else {
            SDL_RestoreWindow(sdlWindow_);
            SDL_SetWindowPosition(sdlWindow_, savedRect_.x, savedRect_.y);
            SDL_SetWindowSize(sdlWindow_, savedRect_.w, savedRect_.h);
        }
    }
    fullScreen_ = fullScreen;
}

namespace {

// The size is in pixels, which can exceed the window size in screen units on a high-density
// display. Negative values become 0 before the cast, which would otherwise turn them into huge
// sizes.
bool sdlClientSize(void* userData, uint32_t* width, uint32_t* height) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(static_cast<SDL_Window*>(userData), &w, &h);
    *width = uint32_t(w < 0 ? 0 : w);
    *height = uint32_t(h < 0 ? 0 : h);
    return true;
}

} // namespace

vlarn::RenderWindow ApplicationWindow::renderWindow() const {
    vlarn::RenderWindow window;
    if (sdlWindow_ == nullptr) return window;
    SDL_SysWMinfo info;
    // SDL reads the version from the structure to learn its layout, so it has to be set before the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow_, &info)) return window;
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
        window.system = vlarn::RenderWindowSystem::XLIB;
        window.display = info.info.x11.display;
        window.window = uint64_t(info.info.x11.window);
        break;
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
        window.system = vlarn::RenderWindowSystem::WAYLAND;
        window.display = info.info.wl.display;
        window.window = uint64_t(reinterpret_cast<uintptr_t>(info.info.wl.surface));
        // Wayland surfaces do not report their size: SDL's is used.
        window.clientSize = &sdlClientSize;
        window.userData = sdlWindow_;
        break;
#endif
    default:
        break;
    }
    return window;
}

bool filterApplicationEvent(const ApplicationInputTargets& targets, const SDL_Event& event) {
    // A dialog opened by the inspector holds the present queue's mutex while it is open; its flag
    // is set before it blocks, so the event thread never waits on that mutex.
    if (targets.developerMode && targets.presentQueue != nullptr && targets.stateMade && !isFileDialogOpen() &&
        !(targets.uiCapturingInput && targets.uiCapturingInput())) {
        // The lock ends with this block, which lets the F1 case below take the same mutex again.
        std::lock_guard lock(targets.presentQueue->inspectorMutex);
        if (Inspector* inspector = targets.presentQueue->inspector.get()) {
            if (inspector->filterEvent(event)) return true;
            // F4 is the inspector's own key (pause) while it is open.
            const bool keyEvent = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
            if (keyEvent && event.key.keysym.scancode == SDL_SCANCODE_F4) return true;
        }
    }
    if (event.type != SDL_KEYDOWN) return false;
    switch (event.key.keysym.scancode) {
    case SDL_SCANCODE_F1:
        if (!targets.developerMode) {
            printf("Inspector is not available: developer mode is not enabled in the configuration.\n");
            fflush(stdout);
        } else if (targets.presentQueue != nullptr) {
            // Creation and destruction happen under the mutex that also covers filterEvent above,
            // so the inspector cannot vanish while it handles an event.
            std::lock_guard lock(targets.presentQueue->inspectorMutex);
            std::unique_ptr<Inspector>& inspector = targets.presentQueue->inspector;
            if (inspector != nullptr) {
                inspector->shutdown();
                inspector.reset();
            } else {
                inspector = std::make_unique<Inspector>(targets.device, targets.swapChain, targets.graphicsApi,
                                                        targets.sdlWindow);
                if (!targets.inspectorLayoutPath.empty()) inspector->setIniFilename(targets.inspectorLayoutPath);
                if (targets.inspectorOpened != nullptr) *targets.inspectorOpened = true;
            }
        }
        return true;
    case SDL_SCANCODE_F2:
        if (targets.workloadDiagnosticFlag != nullptr) *targets.workloadDiagnosticFlag = !*targets.workloadDiagnosticFlag;
        return true;
    case SDL_SCANCODE_F3:
        if (targets.presentQueue != nullptr) targets.presentQueue->diagnosticFlag = !targets.presentQueue->diagnosticFlag;
        return true;
    // Reached only when the inspector did not take the key in the block above.
    case SDL_SCANCODE_F4:
        if (targets.textureCacheDiagnosticFlag != nullptr) {
            *targets.textureCacheDiagnosticFlag = !*targets.textureCacheDiagnosticFlag;
        }
        return true;
    default:
        return false;
    }
}

} // namespace QELD
