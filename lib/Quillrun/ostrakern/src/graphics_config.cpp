#include <mutex>

#include "gfx_actions.h"
#include "ostrakern/renderer_context.h"

namespace ostrakern::renderer {

namespace {
// Guards the global configuration; held while its update action is queued, so the Gfx
// Thread never sees an update before the record it announces. Taken before the Gfx
// action queue's mutex.
std::mutex g_config_mutex;
GraphicsConfig g_config;
} // namespace

void set_graphics_config(const GraphicsConfig& config) {
    std::lock_guard lock(g_config_mutex);
    g_config = config;
    detail::gfx_actions().enqueue(detail::UpdateConfigAction{});
}

GraphicsConfig get_graphics_config() {
    std::lock_guard lock(g_config_mutex);
    return g_config;
}

} // namespace ostrakern::renderer
