#pragma once
#include <docui/render_interface.h>

#include <cstdint>
#include <vector>

namespace docui::text {

/// Glyph bitmaps packed in shelves on RGBA pages, each page uploaded as one texture.
class GlyphAtlas {
public:
    struct Place {
        int page = -1; ///< -1: the bitmap did not fit any page
        int x = 0, y = 0;
    };

    GlyphAtlas() = default;
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// Copies a width x height RGBA bitmap (rows top first) into a page.
    Place Add(const uint8_t* rgba, int width, int height);

    /// Uploads the page when it changed, was never uploaded or was uploaded through another
    /// interface; false when there is no usable texture for it.
    bool Upload(int page, RenderInterface& render);
    TextureHandle GetTexture(int page) const { return pages_[page].texture; }
    int GetNumPages() const { return static_cast<int>(pages_.size()); }
    Vector2i GetPageSize(int page) const { return {pages_[page].size, pages_[page].size}; }

    /// Releases the page textures through the interfaces that made them.
    void ReleaseTextures();
    int GetNumTextures() const;

    static constexpr int kPageSize = 512;
    static constexpr int kMaxPageSize = 4096;

private:
    struct Page {
        int size = 0;
        std::vector<uint8_t> rgba;
        int shelf_x = 0, shelf_y = 0, shelf_height = 0;
        TextureHandle texture = 0;
        RenderInterface* owner = nullptr; // set while texture is valid
        bool dirty = true;
    };
    bool Fit(Page& page, int width, int height, Place& place);

    std::vector<Page> pages_;
};

} // namespace docui::text
