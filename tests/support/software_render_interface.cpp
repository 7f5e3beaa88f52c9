/*
 * Draws textured triangles into a memory buffer, so that tests can check pixels without a GPU.
 * Textures enter through LoadTexture or GenerateTexture and are kept under numbered handles;
 * RenderGeometry looks one up, projects the vertices with the current transform, limits the area
 * to the scissor and blends each covered pixel into the buffer. Transform and scissor are state
 * that stays set between draws, so they must be set before the geometry they apply to.
 */
#include "software_render_interface.h"

#include <docui/font_engine.h>

#include <algorithm>
#include <cmath>

namespace docui::testing {

SoftwareRenderInterface::SoftwareRenderInterface(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0) {
    // A null matrix means identity, which gives transform_ its first values.
    SetTransform(nullptr);
}

// The members and this class's overrides are still alive in the destructor body, so a
// ReleaseTexture call made from here can still reach textures_.
SoftwareRenderInterface::~SoftwareRenderInterface() { FontEngine::ReleaseTextures(); }

CountingRenderInterface::~CountingRenderInterface() { FontEngine::ReleaseTextures(); }

void SoftwareRenderInterface::Clear(Colourb c) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = c.red;
        pixels_[i + 1] = c.green;
        pixels_[i + 2] = c.blue;
        pixels_[i + 3] = c.alpha;
    }
}

// x and y must lie inside the buffer, as they are not checked. At width 100, pixel (3, 2) starts
// at byte (2 * 100 + 3) * 4 = 812.
Colourb SoftwareRenderInterface::GetPixel(int x, int y) const {
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void SoftwareRenderInterface::AddImage(const std::string& source, Vector2i size, std::vector<uint8_t> rgba) {
    images_[source] = {size, std::move(rgba)};
}

// The pointer holds until that texture is released; adding other textures does not move it. size
// is written only when the handle is found.
const std::vector<uint8_t>* SoftwareRenderInterface::GetTexturePixels(TextureHandle handle, Vector2i* size) const {
    auto it = textures_.find(handle);
    if (it == textures_.end()) return nullptr;
    if (size) *size = it->second.size;
    return &it->second.rgba;
}

void SoftwareRenderInterface::SetScissorRegion(int x, int y, int width, int height) {
    scissor_[0] = x;
    scissor_[1] = y;
    scissor_[2] = width;
    scissor_[3] = height;
}

void SoftwareRenderInterface::SetTransform(const float* matrix) {
    has_transform_ = matrix != nullptr;
    // In a 4x4 matrix stored flat, the diagonal is at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) transform_[i] = matrix ? matrix[i] : (i % 5 == 0 ? 1.0f : 0.0f);
}

bool SoftwareRenderInterface::LoadTexture(TextureHandle& handle, Vector2i& dimensions, const std::string& source) {
    auto it = images_.find(source);
    if (it == images_.end()) return false;
    // Handles start at 1 and are not reused, which leaves 0 free to mean "no texture".
    handle = next_handle_++;
    // A copy, so replacing the source image later with AddImage does not alter textures already
    // loaded.
    textures_[handle] = it->second;
    dimensions = it->second.size;
    return true;
}

bool SoftwareRenderInterface::GenerateTexture(TextureHandle& handle, const uint8_t* rgba, Vector2i dimensions) {
    // An empty texture would leave Sample no texel to clamp to.
    if (dimensions.x <= 0 || dimensions.y <= 0) return false;
    handle = next_handle_++;
    Image& image = textures_[handle];
    image.size = dimensions;
    image.rgba.assign(rgba, rgba + static_cast<size_t>(dimensions.x) * dimensions.y * 4);
    return true;
}

void SoftwareRenderInterface::ReleaseTexture(TextureHandle handle) { textures_.erase(handle); }

void SoftwareRenderInterface::Sample(const Image* image, float u, float v, float out[4]) const {
    if (!image) {
        out[0] = out[1] = out[2] = out[3] = 1.0f; // handle 0: white
        return;
    }
    const int w = image->size.x, h = image->size.y;
    // Texel centres lie at half positions. In a texture 2 wide, u = 0.25 gives x = 0, the first
    // texel alone, and u = 0.5 gives x = 0.5, an even mix of both.
    const float x = u * w - 0.5f, y = v * h - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const auto texel = [&](int tx, int ty, int ch) {
        // Neighbours beyond the border repeat the edge texel, so coordinates outside 0..1 do not
        // wrap round.
        tx = std::clamp(tx, 0, w - 1);
        ty = std::clamp(ty, 0, h - 1);
        return image->rgba[(static_cast<size_t>(ty) * w + tx) * 4 + ch] / 255.0f;
    };
    for (int ch = 0; ch < 4; ++ch) {
        const float top = texel(x0, y0, ch) * (1 - fx) + texel(x0 + 1, y0, ch) * fx;
        const float bottom = texel(x0, y0 + 1, ch) * (1 - fx) + texel(x0 + 1, y0 + 1, ch) * fx;
        out[ch] = top * (1 - fy) + bottom * fy;
    }
}

void SoftwareRenderInterface::RenderGeometry(const Vertex* vertices, int num_vertices, const uint32_t* indices,
                                             int num_indices, TextureHandle texture, Vector2f translation) {
    // Counted before the texture lookup, so a call that draws nothing still counts.
    ++draw_calls_;
    const Image* image = nullptr;
    if (texture != 0) {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return; // an unknown texture draws nothing
        image = &it->second;
    }
    // Left, top, right and bottom, the last two exclusive. A scissor at (10, 20) of size 30 x 40
    // becomes 10, 20, 40, 60; one that misses the buffer leaves an empty range and the pixel loops
    // do not run.
    int clip[4] = {0, 0, width_, height_};
    if (scissor_enabled_) {
        clip[0] = std::max(clip[0], scissor_[0]);
        clip[1] = std::max(clip[1], scissor_[1]);
        clip[2] = std::min(clip[2], scissor_[0] + scissor_[2]);
        clip[3] = std::min(clip[3], scissor_[1] + scissor_[3]);
    }
    struct P {
        float x, y;
    };
    const float* m = transform_;
    const auto project = [&](const Vertex& v) {
        const float x = v.position.x + translation.x, y = v.position.y + translation.y;
        // The matrix is stored by columns and z counts as 0, so elements 8 to 11 play no part.
        // Dividing by w applies perspective; it is 1 for an affine matrix.
        const float w = m[3] * x + m[7] * y + m[15];
        return P{(m[0] * x + m[4] * y + m[12]) / w, (m[1] * x + m[5] * y + m[13]) / w};
    };
    // Taken from the same end point whichever way round the edge is walked, so that the two
    // triangles of a shared edge see exactly opposite values and leave no pixel centre out.
    const auto edge = [](P a, P b, float px, float py) {
        const auto from = [&](P s, P e) { return (e.x - s.x) * (py - s.y) - (e.y - s.y) * (px - s.x); };
        const bool ordered = a.y < b.y || (a.y == b.y && a.x < b.x);
        return ordered ? from(a, b) : -from(b, a);
    };
    // Top-left rule: a pixel centre on an edge shared by two triangles is drawn once.
    const auto owns_edge = [](P a, P b) { return (b.y - a.y) > 0 || ((b.y - a.y) == 0 && (b.x - a.x) < 0); };

    for (int t = 0; t + 2 < num_indices; t += 3) {
        uint32_t idx[3] = {indices[t], indices[t + 1], indices[t + 2]};
        // A bad index drops only its own triangle.
        if (idx[0] >= static_cast<uint32_t>(num_vertices) || idx[1] >= static_cast<uint32_t>(num_vertices) ||
            idx[2] >= static_cast<uint32_t>(num_vertices))
            continue;
        P p[3] = {project(vertices[idx[0]]), project(vertices[idx[1]]), project(vertices[idx[2]])};
        // Twice the signed area: (0,0), (10,0), (0,10) gives 100. Near zero the triangle is a line
        // or a point and is skipped, as the weights below divide by this value.
        float area = edge(p[0], p[1], p[2].x, p[2].y);
        if (std::abs(area) < 1e-9f) continue;
        // Gives all triangles the same winding, so that "inside" means positive for every edge.
        // Positions and indices are swapped together, or colours and texture coordinates would go
        // to the wrong corners.
        if (area < 0) {
            std::swap(p[1], p[2]);
            std::swap(idx[1], idx[2]);
            area = -area;
        }
        const Vertex* v[3] = {&vertices[idx[0]], &vertices[idx[1]], &vertices[idx[2]]};
        // The bounding box, widened to whole pixels and cut to the clip area; this cut is what
        // keeps the writes below inside pixels_.
        const int x_begin = std::max(clip[0], static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
        const int x_end = std::min(clip[2], static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))) + 1);
        const int y_begin = std::max(clip[1], static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
        const int y_end = std::min(clip[3], static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))) + 1);
        // Entry i belongs to the edge opposite corner i, in the same order as w below. For (0,0),
        // (10,0), (0,10) only the slanted edge is owned. A neighbour walks a shared edge the other
        // way, so exactly one of the two owns it.
        const bool own[3] = {owns_edge(p[1], p[2]), owns_edge(p[2], p[0]), owns_edge(p[0], p[1])};
        for (int y = y_begin; y < y_end; ++y) {
            for (int x = x_begin; x < x_end; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // Each value is the weight of the opposite corner, and together they add up to
                // area. In the triangle above, the centre (0.5, 0.5) gives 90, 5 and 5, so the
                // weights in l are 0.9, 0.05 and 0.05.
                const float w[3] = {edge(p[1], p[2], px, py), edge(p[2], p[0], px, py), edge(p[0], p[1], px, py)};
                bool inside = true;
                for (int e = 0; e < 3 && inside; ++e) inside = w[e] > 0 || (w[e] == 0 && own[e]);
                if (!inside) continue;
                const float l[3] = {w[0] / area, w[1] / area, w[2] / area};
                const float u = l[0] * v[0]->tex_coord.x + l[1] * v[1]->tex_coord.x + l[2] * v[2]->tex_coord.x;
                const float tv = l[0] * v[0]->tex_coord.y + l[1] * v[1]->tex_coord.y + l[2] * v[2]->tex_coord.y;
                float tex[4];
                Sample(image, u, tv, tex);
                float src[4];
                const uint8_t Colourb::*channels[4] = {&Colourb::red, &Colourb::green, &Colourb::blue,
                                                       &Colourb::alpha};
                for (int ch = 0; ch < 4; ++ch) {
                    const float c = (l[0] * (v[0]->colour.*channels[ch]) + l[1] * (v[1]->colour.*channels[ch]) +
                                     l[2] * (v[2]->colour.*channels[ch])) /
                                    255.0f;
                    // Rounding in the weights can push a value slightly outside 0..1, which would
                    // not fit a byte after blending.
                    src[ch] = std::clamp(c * tex[ch], 0.0f, 1.0f);
                }
                uint8_t* d = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
                // Colours are not premultiplied, so alpha scales the source here: red 255 at alpha
                // 128 over red 0 gives 128.
                const float a = src[3];
                for (int ch = 0; ch < 3; ++ch)
                    d[ch] = static_cast<uint8_t>(std::lround((src[ch] * a + d[ch] / 255.0f * (1 - a)) * 255.0f));
                // Alpha is not scaled by itself: 128 over 0 gives 128, and over 255 it stays 255.
                d[3] = static_cast<uint8_t>(std::lround((a + d[3] / 255.0f * (1 - a)) * 255.0f));
            }
        }
    }
}

} // namespace docui::testing
