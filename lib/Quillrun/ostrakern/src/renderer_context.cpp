/*
 * Connects the runtime to the host's renderer through callbacks kept in the shared state. Creating
 * a context needs its callback, while naming a graphics API falls back to built-in names.
 */
#include "ostrakern/renderer_context.h"

#include "ostrakern/error_handling.h"
#include "state.h"

namespace ostrakern::renderer {

void set_callbacks(const callbacks_t& callbacks) { detail::state().renderer_callbacks = callbacks; }

std::unique_ptr<RendererContext> create_render_context(uint8_t* rdram, WindowHandle window, bool developer_mode) {
    const callbacks_t& callbacks = detail::state().renderer_callbacks;
    if (callbacks.create_render_context == nullptr) {
        report_error("[Error] The mandatory render callback `create_render_context` was not registered");
        // The call below goes through the pointer just found null, so this must not return.
        exit_with_status("renderer_context", 37, "create_render_context", 1);
    }
    return callbacks.create_render_context(rdram, window, developer_mode);
}

std::string get_graphics_api_name(uint32_t api) {
    const callbacks_t& callbacks = detail::state().renderer_callbacks;
    // A registered callback answers for all values, including 0 to 3; the names below are then not
    // used.
    if (callbacks.get_graphics_api_name != nullptr) {
        return callbacks.get_graphics_api_name(api);
    }
    switch (api) {
        case 0: return "Auto";
        case 1: return "D3D12";
        case 2: return "Vulkan";
        case 3: return "Metal";
        default: return "[Unknown graphics API]";
    }
}

} // namespace ostrakern::renderer
