#include "hires_font.h"

// The generator is not part of this build: nothing is captured or written.
namespace gvda::hires_font {

void generate_textures(uint8_t*, velkor_context*) {}
std::vector<std::filesystem::path> scan_pack_folder() { return {}; }
void set_enabled(bool) {}

} // namespace gvda::hires_font
