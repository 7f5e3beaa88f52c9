/*
 * Packs bitmaps into square RGBA pages held in memory and turns each page into one texture on
 * demand. Add finds or creates a page, copies the pixels and marks the page dirty; Upload later
 * sends a dirty page, or one last uploaded through a different interface. The CPU copy is kept
 * after an upload, so textures can be dropped and rebuilt without adding the bitmaps again.
 */
#include "glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace docui::text {

namespace {
constexpr int kPadding = 1; // transparent texels between glyphs keep filtering from bleeding

void FillTransparent(std::vector<uint8_t>& rgba) {
    // Transparent white, so that filtering at a glyph's edge does not darken its colour.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
        rgba[i + 3] = 0;
    }
}
} // namespace

// Bitmaps go left to right on the current shelf, which is the lowest one on the page, so a taller
// bitmap can still raise its height. When the width runs out, the next shelf starts below the
// tallest entry. On a fresh page a 10x12 bitmap lands at (1, 1), leaving shelf_x at 11 and
// shelf_height at 13.
bool GlyphAtlas::Fit(Page& page, int width, int height, Place& place) {
    if (page.shelf_x + width + kPadding > page.size) {
        page.shelf_y += page.shelf_height;
        page.shelf_x = 0;
        page.shelf_height = 0;
    }
    if (page.shelf_x + width + kPadding > page.size || page.shelf_y + height + kPadding > page.size) return false;
    place.x = page.shelf_x + kPadding;
    place.y = page.shelf_y + kPadding;
    page.shelf_x += width + kPadding;
    page.shelf_height = std::max(page.shelf_height, height + kPadding);
    return true;
}

GlyphAtlas::Place GlyphAtlas::Add(const uint8_t* rgba, int width, int height) {
    Place place;
    // This limit also bounds the doubling below: the largest accepted side, 4094, needs exactly
    // 4096.
    if (width <= 0 || height <= 0 || width + 2 * kPadding > kMaxPageSize || height + 2 * kPadding > kMaxPageSize)
        return place;
    bool placed = false;
    for (size_t i = 0; i < pages_.size() && !placed; ++i) {
        if (Fit(pages_[i], width, height, place)) {
            place.page = static_cast<int>(i);
            placed = true;
        }
    }
    if (!placed) {
        Page page;
        // Oversized bitmaps get a larger page: a 600 texel side needs 602, so 512 doubles to 1024.
        page.size = kPageSize;
        while (page.size < std::max(width, height) + 2 * kPadding) page.size *= 2;
        page.rgba.resize(static_cast<size_t>(page.size) * page.size * 4);
        FillTransparent(page.rgba);
        pages_.push_back(std::move(page));
        Fit(pages_.back(), width, height, place);
        place.page = static_cast<int>(pages_.size() - 1);
    }
    // The reference is taken only now because push_back may have moved the pages.
    Page& page = pages_[place.page];
    for (int row = 0; row < height; ++row)
        std::memcpy(&page.rgba[(static_cast<size_t>(place.y + row) * page.size + place.x) * 4],
                    rgba + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4);
    page.dirty = true;
    return place;
}

bool GlyphAtlas::Upload(int index, RenderInterface& render) {
    Page& page = pages_[index];
    if (!page.dirty && page.owner == &render) return true;
    // A texture made through another interface is forgotten, not released: that interface may
    // be gone already.
    if (page.owner == &render) render.ReleaseTexture(page.texture);
    // Cleared before the attempt, so that a failed upload leaves no stale handle and the next call
    // tries again.
    page.owner = nullptr;
    page.texture = 0;
    TextureHandle handle = 0;
    if (!render.GenerateTexture(handle, page.rgba.data(), {page.size, page.size})) return false;
    page.texture = handle;
    page.owner = &render;
    page.dirty = false;
    return true;
}

void GlyphAtlas::ReleaseTextures() {
    for (Page& page : pages_) {
        if (page.owner) page.owner->ReleaseTexture(page.texture);
        page.owner = nullptr;
        page.texture = 0;
        // The pixels are still there, so the next Upload builds the texture anew.
        page.dirty = true;
    }
}

int GlyphAtlas::GetNumTextures() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.owner; }));
}

} // namespace docui::text
