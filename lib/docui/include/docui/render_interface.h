#pragma once
#include <docui/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace docui {

/// A vertex of UI geometry: 20 bytes, straight (not premultiplied) alpha.
struct Vertex {
    Vector2f position;
    Colourb colour;
    Vector2f tex_coord;
};
static_assert(sizeof(Vertex) == 20);
static_assert(offsetof(Vertex, position) == 0);
static_assert(offsetof(Vertex, colour) == 8);
static_assert(offsetof(Vertex, tex_coord) == 12);

/// Texture handle; 0 is a valid plain white texture for untextured geometry.
using TextureHandle = uint64_t;

/// Where the library paints. All geometry is sent anew every frame.
class RenderInterface {
public:
    virtual ~RenderInterface() = default;

    /// Draws indexed triangles with a texture, offset by translation (pixels).
    virtual void RenderGeometry(const Vertex* vertices, int num_vertices, const uint32_t* indices, int num_indices,
                                TextureHandle texture, Vector2f translation) = 0;
    virtual void EnableScissorRegion(bool enable) = 0;
    /// Clip rectangle in pixels, in effect while scissoring is enabled.
    virtual void SetScissorRegion(int x, int y, int width, int height) = 0;
    /// 4x4 column-major matrix applied to following geometry, or null for none.
    virtual void SetTransform(const float* matrix) = 0;
    /// Loads a texture named by source (passed verbatim); false when there is none.
    virtual bool LoadTexture(TextureHandle& handle, Vector2i& dimensions, const std::string& source) = 0;
    /// Makes a texture from RGBA8 pixels, rows top first, no padding.
    virtual bool GenerateTexture(TextureHandle& handle, const uint8_t* rgba, Vector2i dimensions) = 0;
    virtual void ReleaseTexture(TextureHandle handle) = 0;
};

} // namespace docui
