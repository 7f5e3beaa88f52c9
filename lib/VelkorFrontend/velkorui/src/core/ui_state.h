#pragma once
#include "velkorui/rml_render_interface.h"
#include "velkorui/ui_context.h"

#include <docui_sdl/sdl_backend.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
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
    /// The navigation key being repeated (SDL keycode, 0 none) and when next, in 100 ns ticks.
    int32_t repeat_key = 0;
    int64_t next_repeat = 0;
    /// The framebuffer size of the previous frame; the docui context is resized when it changes.
    int32_t last_size[2] = {};
    std::unique_ptr<docui::sdl::SystemInterfaceSDL> system_interface;
    RmlRenderInterface_QELD render_interface;
    docui::Context* rml_context = nullptr;
};

namespace detail {
/// The UI state, or null while the UI is down; read and changed under the UI lock.
UIState* ui_state();
/// The clock of the key repeat, in ticks of 100 ns; null restores the system clock. For tests.
void set_frame_clock(int64_t (*clock)());
} // namespace detail

} // namespace velkorui
