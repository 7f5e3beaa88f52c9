#include "hires_font.h"

#include <atomic>

// The generator is not part of this build: nothing is captured or written; only the
// switch is kept.
namespace gvda::hires_font {

void generate_textures(uint8_t*, velkor_context*) {}
std::vector<std::filesystem::path> scan_pack_folder() { return {}; }
namespace {
std::atomic<bool> g_enabled{false};
}

void set_enabled(bool enabled) { g_enabled.store(enabled); }
bool is_enabled() { return g_enabled.load(); }

} // namespace gvda::hires_font
