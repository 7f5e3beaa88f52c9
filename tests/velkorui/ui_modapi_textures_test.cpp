// Mod textures through the exports on lavapipe under the validation layer: ids and names, image
// views drawn into an offscreen target and read back, and the image table kept from growing.
#include <docui/render_interface.h>

#include "own_process.h"
#include "ui_modapi_fixture.h"
#include "ui_offscreen_vulkan_fixture.h"
#include "velkorui/mod_ui_api.h"

namespace velkorui::test {
namespace {

constexpr uint32_t kRoot = 0xFFFFFFFE;
constexpr uint32_t kPixels = 0x80010000;

class ui_modapi_textures : public UiOffscreenVulkanTest {
protected:
    void SetUp() override {
        UiOffscreenVulkanTest::SetUp();
        if (HasFatalFailure()) return;
        run_init_hook(renderInterface.get(), device.get());
        ASSERT_NE(detail::ui_state(), nullptr);
        detail::ui_state()->rml_context->SetDimensions({int(kSize), int(kSize)});
    }

    /// A width x height texture of one colour (R, G, B, A bytes), made through the export.
    uint32_t make_texture(uint32_t width, uint32_t height, const uint8_t rgba[4]) {
        for (uint32_t i = 0; i < width * height * 4; i++) velkor::store_u8(mem_.rdram(), kPixels + i, rgba[i % 4]);
        return mem_.call32("velkorui_create_texture_rgba32", {kPixels, width, height});
    }
    /// Lets the render interface take its queued images into its table, as loading a texture does.
    size_t images_in_table() {
        docui::TextureHandle handle = 0;
        docui::Vector2i size;
        detail::ui_state()->render_interface.get_rml_interface()->LoadTexture(handle, size, "no such image");
        return detail::ui_state()->render_interface.count_images_for_tests();
    }

    ModMemory mem_;
};

TEST_F(ui_modapi_textures, IdsStartAtZeroAndKeepRisingAfterDestruction) {
    // Texture ids count from the start of the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint32_t first = make_texture(1, 1, white);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(mod_texture_name(first), "?/mod_api/0");
    mem_.call("velkorui_destroy_texture", {first});
    EXPECT_EQ(make_texture(1, 1, white), 1u);
    EXPECT_EQ(mem_.call32("velkorui_create_texture_image_bytes", {0, 0}), 2u) << "no bytes, read from nowhere";
}

TEST_F(ui_modapi_textures, AnImageViewShowsItsTexturesPixelsAtTheNextFrame) {
    const uint32_t context = mem_.call32("velkorui_create_context", {});
    mem_.call("velkorui_show_context", {context});
    mem_.call("velkorui_open_context", {context});
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    const uint32_t red_texture = make_texture(2, 2, red);
    const uint32_t view = mem_.call32("velkorui_create_imageview", {context, kRoot, red_texture});
    mem_.call("velkorui_set_width", {view, ModMemory::bits(32), 0});
    mem_.call("velkorui_set_height", {view, ModMemory::bits(32), 0});
    mem_.call("velkorui_close_context", {context});
    std::vector<uint32_t> pixels = frame();
    EXPECT_EQ(pixels[16 * kSize + 16], 0xFFFF0000u) << "inside the view";
    EXPECT_EQ(pixels[48 * kSize + 48], 0u) << "outside it";

    const uint32_t green_texture = make_texture(2, 2, green);
    mem_.call("velkorui_open_context", {context});
    mem_.call("velkorui_set_imageview_texture", {view, green_texture});
    mem_.call("velkorui_close_context", {context});
    pixels = frame();
    EXPECT_EQ(pixels[16 * kSize + 16], 0xFF00FF00u);
}

TEST_F(ui_modapi_textures, TexturesMadeAndDestroyedLeaveTheImageTableAsItWas) {
    const size_t before = images_in_table();
    const uint8_t blue[4] = {0, 0, 255, 255};
    for (int i = 0; i < 10000; i++) mem_.call("velkorui_destroy_texture", {make_texture(1, 1, blue)});
    EXPECT_LE(images_in_table(), before + 1);
}

} // namespace
} // namespace velkorui::test
