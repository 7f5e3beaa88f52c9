/*
 * Provides the renderer interface without a graphics device. A created context is a
 * NullRendererContext given the developer mode and a setup result and graphics API chosen
 * beforehand, while the screen, DMA and texture-pack calls do nothing.
 */
#include "velkorui/renderer.h"

namespace velkorui::renderer {

namespace {
std::atomic<bool> developer_mode{false};
std::atomic<uint32_t> null_setup_result{0};
std::atomic<uint32_t> null_graphics_api{0};
} // namespace

// Affects contexts created afterwards: create_qeld_context loads both values once and passes them
// to the constructor.
void set_null_context_setup(uint32_t setup_result, uint32_t graphics_api) {
    null_setup_result = setup_result;
    null_graphics_api = graphics_api;
}

void on_screen_update_noop() {}
void on_dma_noop(uint32_t) {}

void set_developer_mode(bool enabled) { developer_mode.store(enabled); }
bool get_developer_mode() { return developer_mode.load(); }

// No device, so no multisampling.
int get_display_format_mode() { return 0; }

std::unique_ptr<ostrakern::renderer::RendererContext> create_qeld_context(uint8_t*, ostrakern::renderer::WindowHandle,
                                                                          bool) {
    return std::make_unique<NullRendererContext>(get_developer_mode(), null_setup_result.load(),
                                                 null_graphics_api.load());
}

void trigger_texture_pack_update() {}
void enable_texture_pack(const std::string&) {}
void disable_texture_pack(const std::string&) {}

} // namespace velkorui::renderer
