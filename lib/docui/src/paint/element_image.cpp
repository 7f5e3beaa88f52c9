/*
 * Ties an image element to a texture that is shared through a cache. Nothing is requested until
 * the size or the handle is first asked for; both queries go through GetTexture, which calls
 * Acquire. A changed src drops the reference, and the next query takes it anew from the current
 * attribute.
 */
#include "controls/texture_cache.h"

#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/element_image.h>
#include <docui/font_engine.h>
#include <docui/log.h>

namespace docui {

ElementImage::ElementImage(const std::string& tag)
    : Element(tag), texture_(std::make_unique<detail::TextureReference>()) {}

ElementImage::~ElementImage() = default;

void ElementImage::Acquire() {
    if (texture_->IsSet()) return;
    const std::string source = GetAttribute<std::string>("src", "");
    if (source.empty()) return;
    // Textures are shared by source: the cache key is the source itself.
    texture_->Set(source, "img\n" + source, [source](TextureHandle& handle, Vector2i& dimensions, std::string& error) {
        // Works on its own copy of source, so it needs nothing from the element when it runs.
        RenderInterface* render = GetRenderInterface();
        if (!render) return false;
        if (!render->LoadTexture(handle, dimensions, source)) return false;
        if (dimensions.x > 0 && dimensions.y > 0) return true;
        // A loaded texture of, say, 0 by 20 counts as a failure, so its handle is given back
        // first.
        render->ReleaseTexture(handle);
        error = "the texture of \"" + source + "\" has no size";
        return false;
    });
}

bool ElementImage::GetIntrinsicDimensions(Vector2f& dimensions) {
    TextureHandle texture = 0;
    Vector2i size;
    if (!GetTexture(texture, size)) {
        dimensions = {0, 0};
        return true; // still a replaced element, of no size
    }
    dimensions = {static_cast<float>(size.x), static_cast<float>(size.y)};
    return true;
}

bool ElementImage::GetTexture(TextureHandle& texture, Vector2i& dimensions) {
    Acquire();
    std::string error;
    if (texture_->Get(texture, dimensions, &error)) return true;
    // Warns once per src value, however often a failing image is queried; ReleaseTexture does not
    // rearm it.
    if (!error.empty() && !warned_) {
        warned_ = true;
        Log::Message(LogType::Warning, "img: " + error);
    }
    return false;
}

void ElementImage::ReleaseTexture() { texture_->Reset(); }

void ElementImage::OnAttributeChange(const Dictionary& changed_attributes) {
    if (changed_attributes.find("src") == changed_attributes.end()) return;
    // Acquire returns early while a reference is set, so without this the old image would stay.
    texture_->Reset();
    warned_ = false;
    // The natural size may change with the texture.
    if (ElementDocument* document = GetOwnerDocument()) document->SetLayoutDirty(true);
}

void ReleaseTextures() {
    FontEngine::ReleaseTextures();
    detail::ReleaseCachedTextures();
}

bool ReleaseTexture(const std::string& source) { return detail::ReleaseCachedTextures(source); }

} // namespace docui
