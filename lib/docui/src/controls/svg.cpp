/*
 * Shows an SVG file as a texture rasterised at the size of the element's content box. Layout asks
 * GetIntrinsicDimensions for the file's own size, and drawing asks GetTexture, which goes through
 * the shared texture cache. A change of src clears the texture, the remembered sizes and the
 * warning flag, so both start afresh.
 */
#include "texture_cache.h"

#include <docui/controls.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/log.h>

#include <cmath>

namespace docui {

namespace {
void DirtyLayoutOf(Element* e) {
    if (ElementDocument* document = e->GetOwnerDocument()) document->SetLayoutDirty(true);
}
} // namespace

// svg.

ElementSvg::ElementSvg(const std::string& tag) : Element(tag), texture_(std::make_unique<detail::TextureReference>()) {}

ElementSvg::~ElementSvg() = default;

// An empty or absolute src is returned as it is; others are joined to the document's source URL.
// With a base of /ui/menu, icons/a.svg becomes /ui/menu/icons/a.svg.
std::string ElementSvg::GetResolvedPath() const {
    const std::string source = GetAttribute<std::string>("src", "");
    if (source.empty() || source[0] == '/') return source;
    const ElementDocument* document = GetOwnerDocument();
    std::string base = document ? document->GetSourceURL() : std::string();
    if (base.empty()) return source;
    if (base.back() != '/') base += '/';
    return base + source;
}

void ElementSvg::Warn(const std::string& message) {
    // One warning per src: a bad file would otherwise be reported again by later calls.
    if (warned_) return;
    warned_ = true;
    Log::Message(LogType::Warning, "svg \"" + GetResolvedPath() + "\": " + message);
}

void ElementSvg::OnAttributeChange(const Dictionary& changed) {
    if (!changed.count("src")) return;
    texture_->Reset();
    raster_size_ = {};
    intrinsic_known_ = false;
    warned_ = false;
    DirtyLayoutOf(this);
}

bool ElementSvg::GetIntrinsicDimensions(Vector2f& dimensions) {
    if (!intrinsic_known_) {
        // Set before the attempt, so that a failure is remembered as a zero size and the file is
        // not opened again until src changes.
        intrinsic_known_ = true;
        intrinsic_ = {};
        std::string error;
        const std::string path = GetResolvedPath();
        // An empty error means that the file is readable but states no size in pixels, which
        // deserves no warning.
        if (!path.empty() && !GetSvgFileSize(path, intrinsic_, error) && !error.empty()) Warn(error);
    }
    dimensions = intrinsic_;
    return true;
}

bool ElementSvg::GetTexture(TextureHandle& handle, Vector2i& dimensions) {
    handle = 0;
    dimensions = {};
    const std::string path = GetResolvedPath();
    const Vector2f content = GetBox().GetSize(BoxArea::Content);
    // Rounded to whole pixels: a content box of 23.6 by 10.4 gives a 24 by 10 raster.
    const Vector2i size{static_cast<int>(std::lround(content.x)), static_cast<int>(std::lround(content.y))};
    if (path.empty() || size.x <= 0 || size.y <= 0) return false;
    if (size != raster_size_ || !texture_->IsSet()) {
        raster_size_ = size;
        // Path and size together name the raster, so elements showing the same file at the same
        // size share one texture.
        const std::string key = "svg\n" + path + "\n" + std::to_string(size.x) + "x" + std::to_string(size.y);
        // Captures copies and not the element, since the cache keeps the loader and may run it for
        // another element after this one is gone.
        texture_->Set(path, key, [path, size](TextureHandle& made, Vector2i& made_size, std::string& error) {
            std::vector<uint8_t> rgba;
            if (!RasteriseSvgFile(path, size, rgba, error)) return false;
            RenderInterface* render = GetRenderInterface();
            if (!render || !render->GenerateTexture(made, rgba.data(), size)) {
                error = "the render interface made no texture";
                return false;
            }
            made_size = size;
            return true;
        });
    }
    std::string error;
    if (texture_->Get(handle, dimensions, &error)) return true;
    if (!error.empty()) Warn(error);
    return false;
}

} // namespace docui
