#pragma once
// The gallery drawn without a window on the software render interface, its clock held still.
#include "gallery.h"

#include <docui/context.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "software_render_interface.h"

namespace velkorui::gallery {

/// A picture: straight-alpha RGBA8, rows top first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

/// docui with the gallery in a shown context, drawn on a software target or on a given render
/// interface; the working folder must hold the interface's assets. One per process at a time.
class HeadlessGallery {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 1400;

    /// The interface's clock reads time_ns until set_time. With a target, frames are drawn there
    /// (between the caller's start and end of its frame) and the software target stays unused.
    explicit HeadlessGallery(int64_t time_ns, docui::RenderInterface* target = nullptr);
    ~HeadlessGallery();
    HeadlessGallery(const HeadlessGallery&) = delete;
    HeadlessGallery& operator=(const HeadlessGallery&) = delete;

    bool fonts_loaded() const { return fonts_loaded_; }
    void set_time(int64_t time_ns);
    /// Hides the gallery and opens the settings dialog of build_settings_modal in its place.
    void show_modal();
    /// Replaces the gallery with build_panels' rows, cards and panel.
    void show_panels();
    /// One update pass of the gallery's context, then layout and paint over a cleared target.
    void frame();
    /// One update pass and layout, without painting.
    void update();
    /// Paints the last layout on the target.
    void render();
    /// The row's band of the last frame.
    Picture crop(const Row& row) const;
    Picture picture() const;
    const std::vector<Row>& rows() const { return rows_; }
    ContextId context() const { return context_; }
    docui::Context* docui_context() const { return docui_context_; }

private:
    docui::testing::SoftwareRenderInterface render_{kWidth, kHeight};
    docui::Context* docui_context_ = nullptr;
    ContextId context_ = kNoContext;
    TabbedModal* modal_ = nullptr;
    std::vector<Row> rows_;
    bool fonts_loaded_ = false;
};

} // namespace velkorui::gallery
