#pragma once
#include "velkorui/rml_render_interface.h"
#include "velkorui/ui_context.h"
#include "velkorui/ui_docui.h"

#include <docui_sdl/sdl_backend.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace docui {
class Context;
class ElementDocument;
} // namespace docui
namespace vlarn {
class RenderDevice;
class RenderInterface;
} // namespace vlarn

namespace velkorui {

/// The running UI: made by the init hook, destroyed by the deinit hook. Guarded by the UI lock.
struct UIState {
    struct ShownContext {
        ContextId id;
        docui::ElementDocument* document;
    };

    /// Sets docui up on the window with the render interface on the device, creates the docui
    /// context "main" with its debugger, and loads the fonts. Throws std::runtime_error when no
    /// primary font is registered, with docui shut down again.
    UIState(SDL_Window* window, vlarn::RenderInterface* render_interface, vlarn::RenderDevice* device);
    ~UIState();
    UIState(const UIState&) = delete;
    UIState& operator=(const UIState&) = delete;

    /// Key input turns mouse mode off, else mouse input turns it on; publishes the mode and marks
    /// the "window" element of the top context taking the mouse with "mouse-active".
    void update_input_mode(bool mouse_input, bool key_input);
    /// With key input, gives the top mouse context a focus when it has none; when the mouse mode
    /// has just begun, drops it.
    void update_focus(bool mouse_input, bool key_input);

    bool mode_changed = false;
    /// Bottom first; an entry keeps the document the context had when it was shown.
    std::vector<ShownContext> shown_contexts;
    bool mode_known = false;
    bool mouse_mode = false;
    bool controller_active = false;
    bool stick_held[2] = {};
    int32_t last_mouse_position[2] = {};
    /// Set by the first mouse motion: until then the pointer's place is unknown.
    bool mouse_position_known = false;
    /// Set once the pointer left the place of its first report; until then it shows no hover.
    bool pointer_moved = false;
    int32_t first_mouse_position[2] = {};
    /// The navigation key being repeated (SDL keycode, 0 none) and when next, in 100 ns ticks.
    int32_t repeat_key = 0;
    int64_t next_repeat = 0;
    /// The framebuffer size of the previous frame; the docui context is resized when it changes.
    int32_t last_size[2] = {};
    std::unique_ptr<docui::sdl::SystemInterfaceSDL> system_interface;
    RmlRenderInterface_QELD render_interface;
    docui::Context* rml_context = nullptr;
};

/// Context locks held together, in the order taken.
using HeldLocks = std::vector<std::pair<ContextId, std::unique_lock<std::recursive_mutex>>>;
/// Holds the lock of every shown context not yet in `held`, bottom to top. Under the UI lock:
/// every holder of two context locks holds the UI lock, and all take them in stack order.
void hold_shown_contexts(const UIState& state, HeldLocks& held);

/// Calls query with the UI state under the UI lock, or gives `down` while the UI is down. The
/// calling thread's open context is closed around the call, so that the frame hook, which holds
/// the UI lock and then the shown contexts' locks, never waits on a query's caller.
template <typename T, typename F> T with_ui_state(T down, F&& query);

namespace detail {
/// The UI state, or null while the UI is down; read and changed under the UI lock.
UIState* ui_state();
/// The clock of the key repeat, in ticks of 100 ns; null restores the system clock. For tests.
void set_frame_clock(int64_t (*clock)());
/// As show_context, giving key input the element the context had focused when it was last
/// left (else its autofocus element): a screen the user comes back to.
void show_context_again(ContextId id);
} // namespace detail

template <typename T, typename F> T with_ui_state(T down, F&& query) {
    const ContextId reopen = try_close_current_context();
    T result = down;
    {
        std::lock_guard lock(get_ui_lock());
        if (const UIState* state = detail::ui_state()) result = query(*state);
    }
    if (reopen != kNoContext) reopen.open();
    return result;
}

} // namespace velkorui
