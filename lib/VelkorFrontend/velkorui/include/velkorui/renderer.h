#pragma once
#include "ostrakern/renderer_context.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qeld/textures/texture_cache.h"

namespace velkor::config {
struct ConfigOption;
struct ConfigSchema;
} // namespace velkor::config
namespace velkor::mods {
class ModContext;
struct ModHandle;
} // namespace velkor::mods

// The renderer as the runtime and the UI see it: the context the Gfx Thread drives and the
// texture-pack switches of mods.
namespace velkorui::renderer {

void on_screen_update_noop();
void on_dma_noop(uint32_t address);

/// The flag copied into each renderer context made afterwards.
void set_developer_mode(bool enabled);
bool get_developer_mode();

/// The device's multisampling level: 0 none, 1 up to 2x, 2 up to 4x, 3 up to 8x; 0 until a
/// context is made.
int get_display_format_mode();

/// The application's `create_render_context` callback: a QELD context presenting in mode 2.
std::unique_ptr<ostrakern::renderer::RendererContext> create_qeld_context(uint8_t* rdram,
                                                                          ostrakern::renderer::WindowHandle window,
                                                                          bool developer_mode);

/// One pack handed to the texture cache: the mod's file or folder and the mod's id.
using TexturePackEntry = QELD::ReplacementDirectory;

/// The id of the mod option that switches a texture pack's HD layer. Mod authors: an enum
/// option of exactly two values (the second, non-zero one enables it) or a bool option.
constexpr const char* hd_texture_pack_option_id = "hd_texture_pack";

/// Content-type callbacks of texture-pack mods; they only queue actions for the Gfx Thread.
void enable_texture_pack(velkor::mods::ModContext& context, velkor::mods::ModHandle& mod);
void disable_texture_pack(velkor::mods::ModContext& context, velkor::mods::ModHandle& mod);
void secondary_enable_texture_pack(const std::string& mod_id);
void secondary_disable_texture_pack(const std::string& mod_id);
void trigger_texture_pack_update();
/// Replaces the order packs are layered in, then queues an update.
void set_texture_pack_order(const std::vector<std::string>& mod_ids);
/// Replaces the extra pack folders, loaded after the enabled mods' packs in list order, then
/// queues an update.
void set_texture_pack_order(std::vector<std::filesystem::path> folders);
/// True when the schema has no option of the HD id, or one that is a bool or an enum of
/// exactly two values. Otherwise shows why in the UI's error box (for a kind other than an
/// enum only when `report` is set) and returns false.
bool check_hd_texture_pack_option(const velkor::config::ConfigSchema& schema, bool report);
/// True when `option` is the HD option and is a bool or an enum of exactly two values. Any
/// other option gives false; only the HD option of another kind shows why, when `report` is set.
bool check_hd_texture_pack_option(const velkor::config::ConfigOption& option, bool report);

} // namespace velkorui::renderer
