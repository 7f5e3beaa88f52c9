// The mod exports for textures and image views. Texture ids come from one counter for the whole
// process and are never reused; the pixels travel to the render interface's image queue under the
// texture's name, which image views use as their source.
#include "mod_arguments.h"

#include "velkorui/basic_elements.h"
#include "velkorui/mod_ui_api.h"
#include "velkorui/ui.h"

#include "velkor/overlays.h"

#include <mutex>
#include <unordered_set>

namespace velkorui {

namespace {

using namespace mod_api;
namespace reg = velkor::reg;

constexpr uint32_t kMaxTextureDimension = 16384;

// The texture mutex guards both. Lock order: it is taken last, after the UI lock and any
// context's lock (a mod creates textures inside an open context), and nothing is taken under it.
struct TextureRegistry {
    std::mutex mutex;
    uint32_t next_id = 0;
    std::unordered_set<uint32_t> live;
};

TextureRegistry& textures() {
    static TextureRegistry registry;
    return registry;
}

uint32_t hand_out_texture_id() {
    TextureRegistry& registry = textures();
    std::lock_guard lock(registry.mutex);
    const uint32_t id = registry.next_id++;
    registry.live.insert(id);
    return id;
}

// The bytes are read straight into the vector the queue keeps, so each call allocates once.
void velkorui_create_texture_rgba32(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkorui_create_texture_rgba32";
    const uint32_t address = arg_u32(ctx, reg::a0);
    const uint32_t width = arg_u32(ctx, reg::a1);
    const uint32_t height = arg_u32(ctx, reg::a2);
    if (width > kMaxTextureDimension || height > kMaxTextureDimension) {
        fatal(name, "texture size " + std::to_string(width) + " x " + std::to_string(height) + " is too large");
    }
    const uint32_t id = hand_out_texture_id();
    std::vector<uint8_t> pixels;
    read_bytes(name, rdram, address, uint64_t{width} * height * 4, pixels);
    queue_image_from_rgba32(mod_texture_name(id), std::move(pixels), width, height);
    return_u32(ctx, id);
}

void velkorui_create_texture_image_bytes(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t address = arg_u32(ctx, reg::a0);
    const uint32_t length = arg_u32(ctx, reg::a1);
    const uint32_t id = hand_out_texture_id();
    std::vector<uint8_t> bytes;
    read_bytes("velkorui_create_texture_image_bytes", rdram, address, length, bytes);
    queue_image_from_bytes(mod_texture_name(id), std::move(bytes));
    return_u32(ctx, id);
}

void velkorui_destroy_texture(uint8_t*, velkor_context* ctx) {
    const uint32_t id = arg_u32(ctx, reg::a0);
    const std::string texture = mod_texture_name(id);
    TextureRegistry& registry = textures();
    bool existed = false;
    {
        std::lock_guard lock(registry.mutex);
        existed = registry.live.erase(id) != 0;
    }
    if (!existed) fatal("release_texture", "attempted to destroy texture that doesn't exist!");
    // Ids are never handed out twice, so the image is released with the registry unlocked.
    release_image(texture);
    // Also out of the render interface's image table, which would otherwise keep every texture made.
    queue_forget_image(texture);
}

void velkorui_create_imageview(uint8_t*, velkor_context* ctx) {
    const ContextId context{arg_u32(ctx, reg::a0)};
    Element* parent = resolve_parent("velkorui_create_imageview", context, arg_u32(ctx, reg::a1));
    Image* image = context.create_element<Image>(parent, mod_texture_name(arg_u32(ctx, reg::a2)));
    return_u32(ctx, image->get_resource_id().slot_map_key);
}

void velkorui_set_imageview_texture(uint8_t*, velkor_context* ctx) {
    Element* element = resolve_element("velkorui_set_imageview_texture", arg_u32(ctx, reg::a0),
                                       "attempted to set texture of non-element");
    element->set_src(mod_texture_name(arg_u32(ctx, reg::a1)));
}

} // namespace

std::string mod_texture_name(uint32_t id) { return "?/mod_api/" + std::to_string(id); }

void register_ui_image_exports() {
    using velkor::overlays::register_base_export;
    register_base_export("velkorui_create_texture_rgba32", velkorui_create_texture_rgba32);
    register_base_export("velkorui_create_texture_image_bytes", velkorui_create_texture_image_bytes);
    register_base_export("velkorui_destroy_texture", velkorui_destroy_texture);
    register_base_export("velkorui_create_imageview", velkorui_create_imageview);
    register_base_export("velkorui_set_imageview_texture", velkorui_set_imageview_texture);
}

} // namespace velkorui
