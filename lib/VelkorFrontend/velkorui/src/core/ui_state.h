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

    bool mode_changed = false;
    /// Bottom first; an entry keeps the document the context had when it was shown.
    std::vector<ShownContext> shown_contexts;
    bool mode_known = false;
    bool mouse_mode = false;
    bool controller_active = false;
    bool stick_held[2] = {};
    int32_t last_mouse_position[2] = {};
    std::unique_ptr<docui::sdl::SystemInterfaceSDL> system_interface;
    RmlRenderInterface_QELD render_interface;
    docui::Context* rml_context = nullptr;
};

namespace detail {
/// The UI state, or null while the UI is down; read and changed under the UI lock.
UIState* ui_state();
} // namespace detail

} // namespace velkorui
