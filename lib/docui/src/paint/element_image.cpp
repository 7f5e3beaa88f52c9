#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/element_image.h>
#include <docui/font_engine.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace docui {

namespace {
// Every live image, for ReleaseTextures. Images are created and destroyed on the threads that
// build documents, so the list has a lock of its own.
struct ImageRegistry {
    std::mutex mutex;
    std::vector<ElementImage*> images;
};
ImageRegistry& Registry() {
    static ImageRegistry registry;
    return registry;
}
} // namespace

ElementImage::ElementImage(const std::string& tag) : Element(tag) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.images.push_back(this);
}

ElementImage::~ElementImage() {
    ReleaseTexture();
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.images.erase(std::remove(registry.images.begin(), registry.images.end(), this), registry.images.end());
}

bool ElementImage::Load() {
    if (owner_) return true;
    if (tried_) return false;
    tried_ = true;
    RenderInterface* render = GetRenderInterface();
    const std::string source = GetAttribute<std::string>("src", "");
    if (!render || source.empty()) return false;
    TextureHandle handle = 0;
    Vector2i dimensions;
    if (!render->LoadTexture(handle, dimensions, source) || dimensions.x <= 0 || dimensions.y <= 0) return false;
    owner_ = render;
    texture_ = handle;
    dimensions_ = dimensions;
    return true;
}

bool ElementImage::GetIntrinsicDimensions(Vector2f& dimensions) {
    if (!Load()) {
        dimensions = {0, 0};
        return true; // still a replaced element, of no size
    }
    dimensions = {static_cast<float>(dimensions_.x), static_cast<float>(dimensions_.y)};
    return true;
}

bool ElementImage::GetTexture(TextureHandle& texture, Vector2i& dimensions) {
    if (!Load()) return false;
    texture = texture_;
    dimensions = dimensions_;
    return true;
}

void ElementImage::ReleaseTexture() {
    if (owner_) owner_->ReleaseTexture(texture_);
    owner_ = nullptr;
    texture_ = 0;
    tried_ = false;
}

void ElementImage::OnAttributeChange(const Dictionary& changed_attributes) {
    if (changed_attributes.find("src") == changed_attributes.end()) return;
    ReleaseTexture();
    // The natural size may change with the texture.
    if (ElementDocument* document = GetOwnerDocument()) document->SetLayoutDirty(true);
}

void ReleaseTextures() {
    FontEngine::ReleaseTextures();
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    for (ElementImage* image : registry.images) image->ReleaseTexture();
}

bool ReleaseTexture(const std::string& source) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    bool any = false;
    for (ElementImage* image : registry.images) {
        if (image->GetAttribute<std::string>("src", "") != source) continue;
        image->ReleaseTexture();
        any = true;
    }
    return any;
}

} // namespace docui
