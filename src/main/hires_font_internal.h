#pragma once
// The pack state the generation run and the walk share.
#include <cstdint>

namespace gvda::hires_font {

/// Adds `hash` to the known hashes; false when it was known already.
bool remember_hash(uint64_t hash);
/// Appends a texture made this run to the pack's hashes.
void add_pack_hash(uint64_t hash);
/// Puts back every patched set-tile word the game has not rewritten since, and forgets them all.
void restore_tile_patches();

} // namespace gvda::hires_font
