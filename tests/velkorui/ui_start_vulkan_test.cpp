// The UI started by its init hook on lavapipe under the validation layer: the stand-in
// launcher's label drawn into an offscreen target and read back, before and after the device
// goes away and comes back through the device-reset hook.
#include <docui/render_interface.h>

#include "ui_offscreen_vulkan_fixture.h"
#include "velkorui/basic_elements.h"
#include "velkorui/menus.h"

namespace velkorui::test {
namespace {

using UiStartVulkanTest = UiOffscreenVulkanTest;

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
