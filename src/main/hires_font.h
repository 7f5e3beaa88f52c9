#pragma once
#include "velkor/recomp.h"

#include <filesystem>
#include <vector>

// The hi-res font pack generator as the program calls it.
namespace gvda::hires_font {

/// Bound to the manual patch symbol 0x8F000028; called from the game's patch code.
void generate_textures(uint8_t* rdram, velkor_context* ctx);
/// The ".dds" files already in the "hires_font" texture-pack folder.
std::vector<std::filesystem::path> scan_pack_folder();
void set_enabled(bool enabled);
bool is_enabled();

} // namespace gvda::hires_font
