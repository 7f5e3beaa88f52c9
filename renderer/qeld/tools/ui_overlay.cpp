/*
 * Draws a small fixed document whenever the draw hook runs and counts the runs in which it
 * produced geometry. The constructor puts a counting wrapper between docui and the UI render
 * interface, builds the document and installs the hook. The hook resizes, updates and renders the
 * context, then compares the wrapper's counter before and after. It works on `state_` throughout,
 * so the contents of `state_` must outlive it.
 */
#include "ui_overlay.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/font_engine.h>
#include <docui/render_interface.h>

#include <cstdio>
#include <string>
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
        // Counts calls, whatever their size; the other overrides pass straight through uncounted.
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

/// A translucent box at (left, top) of width x height holding `text`.
void addBox(docui::ElementDocument* document, int left, int top, int width, int height, const char* colour,
            const char* text) {
    docui::Element* box = document->AppendChild(document->CreateElement("div"));
    box->SetProperty("position", "absolute");
    box->SetProperty("left", std::to_string(left) + "px");
    box->SetProperty("top", std::to_string(top) + "px");
    box->SetProperty("width", std::to_string(width) + "px");
    box->SetProperty("height", std::to_string(height) + "px");
    box->SetProperty("background-color", colour);
    box->SetInnerRML(text);
}

} // namespace

struct UiOverlay::State {
    velkorui::RmlRenderInterface_QELD ui;
    // Declared after `ui` so that it is destroyed first: it holds a raw pointer to the interface
    // that `ui` hands out.
    std::unique_ptr<CountingInterface> counting;
    docui::Context* context = nullptr;
    std::mutex mutex;
};

UiOverlay::UiOverlay(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device) : state_(std::make_unique<State>()) {
    state_->ui.init(renderInterface, device);
    state_->counting = std::make_unique<CountingInterface>(state_->ui.get_rml_interface());
    // docui is given a raw pointer to the wrapper, so `counting` has to stay alive until Shutdown
    // has run.
    docui::SetRenderInterface(state_->counting.get());
    docui::Initialise();
    // A missing font is not fatal: the document is still built and the hook still installed.
    if (!docui::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        fprintf(stderr, "QELD demo: the UI has no font; it draws boxes only.\n");
    }
    // A starting size only; the hook replaces it with the framebuffer's size at each draw.
    state_->context = docui::CreateContext("demo", {320, 240});
    docui::ElementDocument* document = state_->context->CreateDocument();
    addBox(document, 20, 20, 200, 60, "#20408080", "QELD present demo");
    addBox(document, 40, 100, 80, 40, "#ffffffc0", "UI");
    document->Show();
    QELD::setRenderHooks(nullptr,
                         [this](vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer) {
                             std::lock_guard lock(state_->mutex);
                             const uint32_t width = framebuffer->getWidth(), height = framebuffer->getHeight();
                             state_->context->SetDimensions({int(width), int(height)});
                             state_->context->Update();
                             // `draws` is never reset, so a frame is judged by the difference: 12
                             // before and 15 after adds one to `drawnFrames_`, not three, and 12
                             // to 12 adds nothing.
                             const uint32_t before = state_->counting->draws;
                             state_->ui.start(list, width, height);
                             state_->context->Render();
                             state_->ui.end(list, framebuffer);
                             if (state_->counting->draws > before) drawnFrames_++;
                         },
                         nullptr);
}

UiOverlay::~UiOverlay() {
    // The hook captures `this`, so it is removed before the context it draws goes away. `state_`
    // is destroyed after this body, which keeps the wrapper and `ui` alive through Shutdown.
    QELD::setRenderHooks(nullptr, nullptr, nullptr);
    docui::Shutdown();
}

} // namespace QELD::demo
