#include "ui_overlay.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/font_engine.h>
#include <docui/render_interface.h>

#include <cstdio>
#include <mutex>

#include "qeld/platform.h"
#include "velkorui/rml_render_interface.h"
#include "vlarn/render_interface.h"

namespace QELD::demo {

namespace {

/// Counts the geometry the document sends on its way to the UI render interface.
class CountingInterface : public docui::RenderInterface {
public:
    explicit CountingInterface(docui::RenderInterface* inner) : inner(inner) {}
    void RenderGeometry(const docui::Vertex* vertices, int vertexCount, const uint32_t* indices, int indexCount,
                        docui::TextureHandle texture, docui::Vector2f translation) override {
        draws++;
        inner->RenderGeometry(vertices, vertexCount, indices, indexCount, texture, translation);
    }
    void EnableScissorRegion(bool enable) override { inner->EnableScissorRegion(enable); }
    void SetScissorRegion(int x, int y, int width, int height) override { inner->SetScissorRegion(x, y, width, height); }
    void SetTransform(const float* matrix) override { inner->SetTransform(matrix); }
    bool LoadTexture(docui::TextureHandle& handle, docui::Vector2i& size, const std::string& source) override {
        return inner->LoadTexture(handle, size, source);
    }
    bool GenerateTexture(docui::TextureHandle& handle, const uint8_t* rgba, docui::Vector2i size) override {
        return inner->GenerateTexture(handle, rgba, size);
    }
    void ReleaseTexture(docui::TextureHandle handle) override { inner->ReleaseTexture(handle); }

    docui::RenderInterface* inner;
    uint32_t draws = 0;
};

constexpr const char* kDocument =
    "<div style='position: absolute; left: 20px; top: 20px; width: 160px; height: 60px; "
    "background-color: #20408080; border-radius: 8px'>QELD present demo</div>"
    "<div style='position: absolute; left: 40px; top: 100px; width: 80px; height: 40px; "
    "background-color: #ffffffc0'>UI</div>";

} // namespace

struct UiOverlay::State {
    velkorui::RmlRenderInterface_QELD ui;
    std::unique_ptr<CountingInterface> counting;
    docui::Context* context = nullptr;
    std::mutex mutex;
};

UiOverlay::UiOverlay(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device) : state_(new State) {
    state_->ui.init(renderInterface, device);
    state_->counting = std::make_unique<CountingInterface>(state_->ui.get_rml_interface());
    docui::SetRenderInterface(state_->counting.get());
    docui::Initialise();
    if (!docui::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        fprintf(stderr, "QELD demo: the UI has no font; it draws boxes only.\n");
    }
    state_->context = docui::CreateContext("demo", {320, 240});
    docui::ElementDocument* document = state_->context->CreateDocument();
    document->SetInnerRML(kDocument);
    document->Show();
    QELD::setRenderHooks(nullptr,
                         [this](vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer) {
                             std::lock_guard lock(state_->mutex);
                             const uint32_t width = framebuffer->getWidth(), height = framebuffer->getHeight();
                             state_->context->SetDimensions({int(width), int(height)});
                             state_->context->Update();
                             const uint32_t before = state_->counting->draws;
                             state_->ui.start(list, width, height);
                             state_->context->Render();
                             state_->ui.end(list, framebuffer);
                             if (state_->counting->draws > before) drawnFrames_++;
                         },
                         nullptr);
}

UiOverlay::~UiOverlay() {
    QELD::setRenderHooks(nullptr, nullptr, nullptr);
    docui::Shutdown();
    delete state_;
}

} // namespace QELD::demo
