#pragma once
// The renderer's window: the host's SDL window adopted, or one of its own; keyboard and window
// events for the application through a listener; full screen; the display's refresh rate.
#include <SDL.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "qeld/present_queue.h"
#include "vlarn/render_types.h"

namespace QELD {

/// A display frequency as the renderer uses it: doubled for an interlaced mode, and one more
/// when it ends in 9 (59 becomes 60, 119 becomes 120).
uint32_t roundRefreshRate(uint32_t frequency, bool interlaced);

class ApplicationWindow : public PresentWindow {
public:
    class Listener {
    public:
        virtual bool usesWindowMessageFilter() = 0;
        /// True consumes the event.
        virtual bool sdlEventFilter(SDL_Event* event) = 0;
        /// Native window messages; SDL delivers them as events here, so this path stays unused.
        virtual bool windowMessageFilter(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
        virtual ~Listener() = default;
    };

    ApplicationWindow() = default;
    ~ApplicationWindow() override;
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    /// Adopts the host's window. Without one, when the listener filters window messages, the SDL
    /// window with id 1 is adopted if SDL video is running.
    void setup(SDL_Window* hostWindow, Listener* listener);
    /// Makes a window of its own: a resizable 1280 x 720 client area centred on the screen.
    /// False (with a message) when SDL cannot make it.
    bool setup(const char* title, Listener* listener);

    uint32_t detectRefreshRate() override;
    bool windowMoved() override;
    /// In developer mode, once, with an SDL window: puts the listener in front of SDL's event
    /// filter. An event the listener consumes is dropped.
    void installSdlEventFilter(bool developerMode);
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const { return fullScreen_; }

    /// The native window for a swap chain; system UNKNOWN without a usable window.
    vlarn::RenderWindow renderWindow() const;
    SDL_Window* sdlWindow() const { return sdlWindow_; }
    uint32_t refreshRate() const { return refreshRate_; }

private:
    static int eventFilter(void* userData, SDL_Event* event);

    Listener* listener_ = nullptr;
    SDL_Window* sdlWindow_ = nullptr;
    bool ownsWindow_ = false;
    uint32_t refreshRate_ = 0;
    bool fullScreen_ = false;
    bool wasMaximized_ = false;
    SDL_Rect savedRect_ = {};
    int lastX_ = INT_MAX;
    int lastY_ = INT_MAX;
    SDL_EventFilter previousFilter_ = nullptr;
    void* previousFilterUserData_ = nullptr;
    bool sdlFilterInstalled_ = false;
};

/// What the function keys and the inspector reach of the application.
struct ApplicationInputTargets {
    bool developerMode = false;
    PresentQueue* presentQueue = nullptr;
    /// The state exists (events reach the inspector only then).
    bool stateMade = false;
    std::function<bool()> uiCapturingInput;
    std::atomic<bool>* workloadDiagnosticFlag = nullptr;
    std::atomic<bool>* textureCacheDiagnosticFlag = nullptr;
    vlarn::RenderDevice* device = nullptr;
    vlarn::RenderSwapChain* swapChain = nullptr;
    uint32_t graphicsApi = 0;
    SDL_Window* sdlWindow = nullptr;
    std::filesystem::path inspectorLayoutPath;
    /// Set (under the present queue's mutex) when F1 has just made an inspector.
    bool* inspectorOpened = nullptr;
};

/// The application's event filter: the open inspector sees events first (developer mode);
/// F1 opens or closes the inspector, F2 to F4 flip the diagnostic flags of the workload queue,
/// the present queue and the texture cache; while the inspector is open F4 is its alone.
/// Returns true for a consumed event.
bool filterApplicationEvent(const ApplicationInputTargets& targets, const SDL_Event& event);

} // namespace QELD
