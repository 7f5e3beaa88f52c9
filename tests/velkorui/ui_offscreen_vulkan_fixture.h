#pragma once
// The UI on lavapipe under the validation layer, drawing into an offscreen target that each frame
// reads back; the UI's fonts and style sheet lie in a temporary working folder.
#include <gtest/gtest.h>

#include <docui/context.h>

#include "core/ui_state.h"
#include "shaderlib_vulkan_fixture.h"
#include "ui_start_fixture.h"
#include "velkorui/ui.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace velkorui::test {

class UiOffscreenVulkanTest : public QELD::test::ShaderLibraryVulkanTest {
protected:
    static constexpr uint32_t kSize = 100;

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
    /// interface's start and end; the target read back as B8G8R8A8 words.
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

} // namespace velkorui::test
