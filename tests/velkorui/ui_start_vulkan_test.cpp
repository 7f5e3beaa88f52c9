// The UI started by its init hook on lavapipe under the validation layer: the stand-in
// launcher's label drawn into an offscreen target and read back, before and after the device
// goes away and comes back through the device-reset hook.
#include <gtest/gtest.h>

#include <docui/context.h>
#include <docui/render_interface.h>

#include "shaderlib_vulkan_fixture.h"
#include "ui_start_fixture.h"
#include "core/ui_state.h"
#include "velkorui/basic_elements.h"
#include "velkorui/menus.h"
#include "velkorui/ui.h"

namespace velkorui::test {
namespace {

constexpr uint32_t kSize = 100;

class UiStartVulkanTest : public QELD::test::ShaderLibraryVulkanTest {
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
    }
    void TearDown() override {
        if (detail::ui_state() != nullptr) run_deinit_hook();
        framebuffer_.reset();
        target_.reset();
        ShaderLibraryVulkanTest::TearDown();
    }

    /// One UI frame over a transparent target: docui's Update and Render between the render
    /// interface's start and end; the target read back.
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
    static int drawn(const std::vector<uint32_t>& pixels) {
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
    }

    WorkingFolder folder_;
    std::unique_ptr<vlarn::RenderTexture> target_;
    std::unique_ptr<vlarn::RenderFramebuffer> framebuffer_;
};

TEST_F(UiStartVulkanTest, TheLaunchersLabelIsDrawnAndDrawnAlikeAfterADeviceReset) {
    run_init_hook(renderInterface.get(), device.get());
    ASSERT_NE(detail::ui_state(), nullptr);
    detail::ui_state()->rml_context->SetDimensions({int(kSize), int(kSize)});
    EXPECT_EQ(drawn(frame()), 0) << "nothing is shown yet";

    const ContextId launcher = get_launcher_context_id();
    show_context(launcher);
    launcher.open();
    launcher.process_updates();
    launcher.close();
    const std::vector<uint32_t> before = frame();
    EXPECT_GT(drawn(before), 20) << "the label's glyphs";

    QELD::getRenderHookDeviceReset()(nullptr, nullptr);
    QELD::getRenderHookDeviceReset()(renderInterface.get(), device.get());
    const std::vector<uint32_t> after = frame();
    EXPECT_EQ(after, before);
}

TEST_F(UiStartVulkanTest, QueuedImagesReachTheRenderInterfaceAndReleaseImageGivesTheirTexturesBack) {
    queue_image_from_rgba32("dropped", std::vector<uint8_t>(16, 0xFF), 2, 2); // the UI is down
    EXPECT_FALSE(release_image("dropped"));
    run_init_hook(renderInterface.get(), device.get());
    detail::ui_state()->rml_context->SetDimensions({int(kSize), int(kSize)});
    queue_image_from_rgba32("thumb", std::vector<uint8_t>(16, 0xFF), 2, 2);
    const ContextId launcher = get_launcher_context_id();
    show_context(launcher);
    launcher.open();
    launcher.create_element<Image>(launcher.get_root_element(), "thumb");
    launcher.process_updates();
    launcher.close();
    frame();
    docui::TextureHandle handle = 0;
    docui::Vector2i size;
    ASSERT_TRUE(detail::ui_state()->render_interface.get_rml_interface()->LoadTexture(handle, size, "thumb"));
    EXPECT_EQ(size, (docui::Vector2i{2, 2})) << "an unknown name would be the 1 x 1 transparent texture";
    launcher.open();
    EXPECT_TRUE(release_image("thumb"));
    EXPECT_EQ(get_current_context(), launcher);
    launcher.close();
    EXPECT_FALSE(release_image("dropped")) << "no element ever loaded it";
}

} // namespace
} // namespace velkorui::test
