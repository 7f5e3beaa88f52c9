// Mod textures through the exports on lavapipe under the validation layer: ids and names, image
// views drawn into an offscreen target and read back, and the image table kept from growing.
#include <gtest/gtest.h>

#include <docui/context.h>
#include <docui/render_interface.h>

#include "core/ui_state.h"
#include "shaderlib_vulkan_fixture.h"
#include "ui_modapi_fixture.h"
#include "ui_start_fixture.h"
#include "velkorui/mod_ui_api.h"
#include "velkorui/ui.h"

namespace velkorui::test {
namespace {

constexpr uint32_t kSize = 64;
constexpr uint32_t kRoot = 0xFFFFFFFE;
constexpr uint32_t kPixels = 0x80010000;

class ui_modapi_textures : public QELD::test::ShaderLibraryVulkanTest {
protected:
    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        if (HasFatalFailure()) return;
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        folder_.add_assets(true);
        target_ = texture(kSize, kSize, vlarn::RenderFormat::B8G8R8A8_UNORM, vlarn::RenderTextureFlag::RENDER_TARGET);
        const vlarn::RenderTexture* attachments[] = {target_.get()};
        vlarn::RenderFramebufferDescription description;
        description.colorAttachments = attachments;
        description.colorAttachmentsCount = 1;
        framebuffer_ = device->createFramebuffer(description);
        run_init_hook(renderInterface.get(), device.get());
        ASSERT_NE(detail::ui_state(), nullptr);
        detail::ui_state()->rml_context->SetDimensions({int(kSize), int(kSize)});
    }
    void TearDown() override {
        if (detail::ui_state() != nullptr) run_deinit_hook();
        framebuffer_.reset();
        target_.reset();
        ShaderLibraryVulkanTest::TearDown();
    }

    /// A width x height texture of one colour (R, G, B, A bytes), made through the export.
    uint32_t make_texture(uint32_t width, uint32_t height, const uint8_t rgba[4]) {
        for (uint32_t i = 0; i < width * height * 4; i++) velkor::store_u8(mem_.rdram(), kPixels + i, rgba[i % 4]);
        return mem_.call32("velkorui_create_texture_rgba32", {kPixels, width, height});
    }
    /// One UI frame over a transparent target, read back as B8G8R8A8 words.
    std::vector<uint32_t> frame() {
        list->begin();
        const vlarn::RenderTextureBarrier toColour = {target_.get(), vlarn::RenderTextureLayout::COLOR_WRITE};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toColour, 1);
        list->setFramebuffer(framebuffer_.get());
        const float transparent[4] = {0, 0, 0, 0};
        list->clearColor(0, transparent, nullptr, 0);
        UIState& state = *detail::ui_state();
        state.render_interface.start(list.get(), kSize, kSize);
        state.rml_context->Update();
        state.rml_context->Render();
        state.render_interface.end(list.get(), framebuffer_.get());
        auto readback = recordReadback(target_.get(), kSize, kSize, 4, vlarn::RenderFormat::B8G8R8A8_UNORM);
        submitAndWait();
        return contents<uint32_t>(readback.get(), kSize * kSize);
    }
    /// Lets the render interface take its queued images into its table, as loading a texture does.
    size_t images_in_table() {
        docui::TextureHandle handle = 0;
        docui::Vector2i size;
        detail::ui_state()->render_interface.get_rml_interface()->LoadTexture(handle, size, "no such image");
        return detail::ui_state()->render_interface.count_images_for_tests();
    }

    WorkingFolder folder_;
    ModMemory mem_;
    std::unique_ptr<vlarn::RenderTexture> target_;
    std::unique_ptr<vlarn::RenderFramebuffer> framebuffer_;
};

TEST_F(ui_modapi_textures, IdsStartAtZeroAndKeepRisingAfterDestruction) {
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint32_t first = make_texture(1, 1, white);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(mod_texture_name(first), "?/mod_api/0");
    mem_.call("velkorui_destroy_texture", {first});
    EXPECT_EQ(make_texture(1, 1, white), 1u);
    EXPECT_EQ(mem_.call32("velkorui_create_texture_image_bytes", {kPixels, 0}), 2u);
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
