#pragma once
#include "ostrakern/os_task.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ostrakern::renderer {

/// The program window as handed to the renderer: the SDL window and the id of the
/// thread that made it (-1: none given).
struct WindowHandle {
    void* window = nullptr;
    int64_t thread_id = -1;
};
static_assert(sizeof(WindowHandle) == 16);

/// The graphics settings as the renderer sees them; the runtime stores, copies and
/// compares whole records.
struct GraphicsConfig {
    bool developer_mode = false;
    int32_t res_option = 0;
    int32_t wm_option = 0;
    int32_t hr_option = 0;
    int32_t api_option = 0;
    int32_t ar_option = 0;
    int32_t msaa_option = 0;
    int32_t rr_option = 0;
    int32_t hpfb_option = 0;
    int32_t rr_manual_value = 0;
    int32_t ds_option = 0;

    virtual ~GraphicsConfig() = default;
};

/// What the console OS runtime drives a renderer through; every call is made on the
/// Gfx Thread. Operations in slot order. The renderer side knows the same slots as:
/// destructor, valid, get_setup_result, get_chosen_api, update_config,
/// enable_instant_present, send_dl, send_dummy_workload, update_screen, shutdown,
/// get_display_framerate, get_resolution_scale, and one empty operation.
class RendererContext {
public:
    virtual ~RendererContext() = default;
    virtual bool is_ready() = 0;
    /// 1 libraries failed to load, 2 API not supported, 3 API failed to start, 4 no device.
    virtual uint32_t get_setup_result() = 0;
    /// 0 Auto, 1 D3D12, 2 Vulkan, 3 Metal.
    virtual uint32_t get_graphics_api() = 0;
    /// Returns true when the new configuration changed anything.
    virtual bool apply_graphics_config(const GraphicsConfig& old_config, const GraphicsConfig& new_config) = 0;
    virtual void set_instant_present() = 0;
    virtual void process_display_list(const OSTask& task) = 0;
    virtual void run_idle_workload(uint32_t framebuffer) = 0;
    virtual void present_vi_frame() = 0;
    virtual void stop() = 0;
    virtual int32_t get_refresh_rate() = 0;
    virtual float get_resolution_factor() = 0;
    virtual void on_game_prepare() = 0;
};

/// Stores a copy of the graphics settings and asks the Gfx Thread to apply them; safe
/// from any thread.
void set_graphics_config(const GraphicsConfig& config);
/// A copy of the stored graphics settings.
GraphicsConfig get_graphics_config();

using create_render_context_t = std::unique_ptr<RendererContext> (*)(uint8_t* rdram, WindowHandle window,
                                                                     bool developer_mode);
using get_graphics_api_name_t = std::string (*)(uint32_t api);

struct callbacks_t {
    create_render_context_t create_render_context = nullptr;
    /// Optional; without it the built-in names are used.
    get_graphics_api_name_t get_graphics_api_name = nullptr;
};

void set_callbacks(const callbacks_t& callbacks);
/// Makes a context through the registered callback; without one, reports the missing
/// callback and ends the process with status 1.
std::unique_ptr<RendererContext> create_render_context(uint8_t* rdram, WindowHandle window, bool developer_mode);
/// The callback's name when one is registered, else "Auto", "D3D12", "Vulkan", "Metal"
/// for 0 to 3 and "[Unknown graphics API]" for anything else.
std::string get_graphics_api_name(uint32_t api);

} // namespace ostrakern::renderer
