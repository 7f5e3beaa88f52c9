/*
 * Runs the UI under a settable clock and paints it into memory or on a given render interface. The
 * constructor starts docui and builds the gallery; after that, update applies element changes and
 * lays out, render paints that layout, and frame does both over a cleared software target. crop
 * and picture read the software target's pixels, so they show the last painted frame.
 */
#include "headless_gallery.h"

#include "velkorui/color_markup.h"
#include "velkorui/modal.h"
#include "velkorui/ui.h"
#include "velkorui/ui_context.h"
#include "velkorui/ui_docui.h"

#include "velkorinput/players.h"

#include <docui/core.h>
#include <docui/element_document.h>

#include <docui/element.h>

#include <algorithm>
#include <atomic>

namespace velkorui::gallery {

namespace {
// Global because the clock hooks take a plain function pointer, which cannot carry an object.
std::atomic<int64_t> g_time{0};
int64_t gallery_clock() { return g_time.load(); }
} // namespace

// The order matters: the render interface is set before docui starts, and the colour parser and
// fonts are in place before the context and its document are made.
HeadlessGallery::HeadlessGallery(int64_t time_ns, docui::RenderInterface* target) {
    g_time = time_ns;
    detail::set_ui_clock(&gallery_clock);
    velkorinput::set_input_clock_for_testing(&gallery_clock);
    docui::SetRenderInterface(target != nullptr ? target : &render_);
    docui::Initialise();
    install_color_parser();
    register_color_element();
    fonts_loaded_ = load_fonts();
    docui_context_ = docui::CreateContext("main", {kWidth, kHeight});
    set_ui_docui_context(docui_context_);
    context_ = create_context();
    context_.get_document()->Show(docui::FocusFlag::None);
    context_.open();
    rows_ = build(context_.get_root_element());
    context_.close();
}

// Contexts go first, while docui still runs; the clocks are reset last, so teardown can still read
// them.
HeadlessGallery::~HeadlessGallery() {
    destroy_all_contexts();
    set_ui_docui_context(nullptr);
    docui::Shutdown();
    detail::set_ui_clock(nullptr);
    velkorinput::set_input_clock_for_testing(nullptr);
    velkorinput::reset_players_for_testing();
}

void HeadlessGallery::set_time(int64_t time_ns) { g_time = time_ns; }

void HeadlessGallery::frame() {
    update();
    render_.Clear(get_theme_color(ThemeColor::Background1));
    render();
}

void HeadlessGallery::show_modal() {
    context_.get_document()->Hide();
    modal_ = build_settings_modal();
    // Without the interface's runtime no context is shown through its stack: show the document here.
    modal_->get_context().get_document()->Show(docui::FocusFlag::None);
    modal_->open();
}

// rows_ is emptied because its entries point at the elements just removed, so rows() is empty from
// here on.
void HeadlessGallery::show_panels() {
    context_.open();
    context_.get_root_element()->clear_children();
    rows_.clear();
    build_panels(context_.get_root_element());
    context_.close();
}

// Element updates run before docui's own, so the layout includes them in the same pass.
void HeadlessGallery::update() {
    context_.open();
    context_.process_updates();
    context_.close();
    if (modal_ != nullptr) {
        modal_->get_context().open();
        modal_->get_context().process_updates();
        modal_->get_context().close();
    }
    docui_context_->Update();
}

void HeadlessGallery::render() { docui_context_->Render(); }

// Both edges are clamped to the picture: a row at 1300 with height 200 yields 100 lines, and one
// starting below 1400 yields an empty picture.
Picture HeadlessGallery::crop(const Row& row) const {
    const int top = std::clamp(static_cast<int>(row.element->get_absolute_top()), 0, kHeight);
    const int bottom = std::clamp(top + static_cast<int>(row.element->get_rml_element()->GetOffsetHeight()), top, kHeight);
    Picture out{kWidth, bottom - top, {}};
    const std::vector<uint8_t>& pixels = render_.GetPixels();
    // Four bytes a pixel and full-width lines make the band contiguous: top 100 starts at byte 100
    // * 1280 * 4 = 512000.
    out.rgba.assign(pixels.begin() + static_cast<ptrdiff_t>(top) * kWidth * 4,
                    pixels.begin() + static_cast<ptrdiff_t>(bottom) * kWidth * 4);
    return out;
}

Picture HeadlessGallery::picture() const { return {kWidth, kHeight, render_.GetPixels()}; }

} // namespace velkorui::gallery
