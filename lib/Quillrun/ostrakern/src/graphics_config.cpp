#include <mutex>

#include "ostrakern/renderer_context.h"

namespace ostrakern::renderer {

namespace {
std::mutex g_config_mutex;
GraphicsConfig g_config;
} // namespace

void set_graphics_config(const GraphicsConfig& config) {
    std::lock_guard lock(g_config_mutex);
    g_config = config;
}

GraphicsConfig get_graphics_config() {
    std::lock_guard lock(g_config_mutex);
    return g_config;
}

} // namespace ostrakern::renderer
