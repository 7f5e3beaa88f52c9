#pragma once
// The hi-res font pack generator: captures the font and HUD tiles the game's display lists
// draw, upscales each new one four times into a DDS file of its own texture pack, and hands
// that pack to the renderer.
#include "velkor/recomp.h"

#include "qeld/textures/tile_descriptor.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace gvda::hires_font {

/// Bound to the manual patch symbol 0x8F000028; the patched graphics-task builder calls it
/// with a0 = the start of the frame's finished display list.
void generate_textures(uint8_t* rdram, velkor_context* ctx);

/// Start-up, main thread: sets the pack folder, cleans up beside it, records the textures it
/// holds, writes the manifest and hands the renderer the (still empty) pack list.
void scan_pack_folder();
/// Rewrites "qeld.json" of the pack folder from the pack's hashes.
void write_manifest();
/// Hands the renderer the pack folder while the switch is on, else an empty list.
void update_texture_packs();
void set_enabled(bool enabled);
bool is_enabled();

/// A captured tile: width x height pixels 0xAARRGGBB (straight alpha), rows from the top.
struct CapturedTile {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

/// A set-tile word rewritten to clamp: what it held and what was written.
struct TilePatch {
    uint32_t unpatched = 0;
    uint32_t patched = 0;
};

/// The image named by the last set-texture-image command.
struct TextureImage {
    uint32_t address = 0;
    uint8_t siz = 0;
    uint32_t width = 0;
};

/// What a capture was last asked with: asked again with the same descriptor, TLUT mode and TMEM,
/// it has nothing to add.
struct CaptureDecision {
    bool valid = false;
    uint32_t tmem_generation = 0;
    uint32_t tlut = 0;
    QELD::TileDescriptor tile;
};

/// The generator's state, one for the process.
struct GeneratorState {
    uint8_t* rdram = nullptr;
    std::array<uint32_t, 16> segments{};
    TextureImage texture_image;
    std::array<QELD::TileDescriptor, 8> tiles{};
    std::array<uint8_t, 4096> tmem{};
    /// One bit per 8-byte TMEM word (word k is bit k % 64 of element k / 64): loaded by a load
    /// block since TMEM was last forgotten.
    std::array<uint64_t, 8> tmem_loaded{};
    /// Advances whenever TMEM's bytes or loaded flags change.
    uint32_t tmem_generation = 0;
    /// The last capture of each tile number in this walk.
    std::array<CaptureDecision, 8> decisions{};
    uint32_t texture_tile = 0;
    bool texture_on = false;
    uint32_t other_mode_h = 0;
    bool in_font_region = false;
    uint32_t command_budget = 0;
    std::unordered_map<uint64_t, CapturedTile> captured_tiles;
    std::unordered_map<uint32_t, TilePatch> tile_patches;
};

/// The process's generator state, made on first use.
GeneratorState& generator_state();

/// Walks the display list at `address` (segmented or KSEG0) at nesting level `depth`.
void walk_display_list(uint32_t address, uint32_t depth);
/// Checks the tile drawn with tile number `tile` and captures it when its hash is new.
void capture_tile(uint32_t tile);
/// The width x height pixels of the tile `d` describes, from the walk's TMEM image.
std::vector<uint32_t> decode_tile(const QELD::TileDescriptor& d, uint32_t width, uint32_t height);

/// The DDS file of an upscaled level 0 (w x h pixels, bytes R, G, B, A) with its mip chain.
std::vector<uint8_t> dds_file(const std::vector<uint8_t>& level0, uint32_t width, uint32_t height);
/// One alpha-weighted 2 x 2 reduction of a w x h level of R, G, B, A bytes.
std::vector<uint8_t> reduce_level(const std::vector<uint8_t>& level, uint32_t width, uint32_t height);
/// The manifest text for `hashes`.
std::string manifest_text(const std::vector<uint64_t>& hashes);

/// The pack state, for the program's own checks and the tests.
const std::filesystem::path& pack_folder();
const std::vector<uint64_t>& pack_hashes();
bool is_known(uint64_t hash);

} // namespace gvda::hires_font
