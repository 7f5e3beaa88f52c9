#pragma once
#include <docui/render_interface.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace docui::testing {

/// Renders into an RGBA8 buffer on the CPU, as the program's GPU pipeline does: position =
/// transform x (vertex + translation), colour = texture sample (bilinear, clamped) x vertex
/// colour, straight-alpha "over" blending, pixel centres sampled without anti-aliasing.
class SoftwareRenderInterface : public RenderInterface {
public:
    SoftwareRenderInterface(int width, int height);
    /// Gives back the glyph atlas textures first, as every interface must before it goes.
    ~SoftwareRenderInterface() override;

    void Clear(Colourb colour);
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    Colourb GetPixel(int x, int y) const;
    const std::vector<uint8_t>& GetPixels() const { return pixels_; }

    /// An image that LoadTexture gives for source.
    void AddImage(const std::string& source, Vector2i size, std::vector<uint8_t> rgba);
    /// Textures made and not yet released.
    int GetNumTextures() const { return static_cast<int>(textures_.size()); }
    /// The pixels of a live texture, or null.
    const std::vector<uint8_t>* GetTexturePixels(TextureHandle handle, Vector2i* size = nullptr) const;
    int GetNumDrawCalls() const { return draw_calls_; }

    void RenderGeometry(const Vertex* vertices, int num_vertices, const uint32_t* indices, int num_indices,
                        TextureHandle texture, Vector2f translation) override;
    void EnableScissorRegion(bool enable) override { scissor_enabled_ = enable; }
    void SetScissorRegion(int x, int y, int width, int height) override;
    void SetTransform(const float* matrix) override;
    bool LoadTexture(TextureHandle& handle, Vector2i& dimensions, const std::string& source) override;
    bool GenerateTexture(TextureHandle& handle, const uint8_t* rgba, Vector2i dimensions) override;
    void ReleaseTexture(TextureHandle handle) override;

private:
    struct Image {
        Vector2i size;
        std::vector<uint8_t> rgba;
    };
    void Sample(const Image* image, float u, float v, float out[4]) const;

    int width_, height_;
    std::vector<uint8_t> pixels_;
    std::unordered_map<TextureHandle, Image> textures_;
    std::unordered_map<std::string, Image> images_;
    TextureHandle next_handle_ = 1;
    bool scissor_enabled_ = false;
    int scissor_[4] = {0, 0, 0, 0};
    float transform_[16];
    bool has_transform_ = false;
    int draw_calls_ = 0;
};

/// Counts what a frame sends and draws nothing.
class CountingRenderInterface : public RenderInterface {
public:
    ~CountingRenderInterface() override;
    int draw_calls = 0;
    long long vertices = 0, indices = 0;
    int textures_made = 0, textures_released = 0, transforms = 0, scissors = 0;

    void RenderGeometry(const Vertex*, int num_vertices, const uint32_t*, int num_indices, TextureHandle,
                        Vector2f) override {
        ++draw_calls;
        vertices += num_vertices;
        indices += num_indices;
    }
    void EnableScissorRegion(bool) override {}
    void SetScissorRegion(int, int, int, int) override { ++scissors; }
    void SetTransform(const float*) override { ++transforms; }
    bool LoadTexture(TextureHandle& handle, Vector2i& dimensions, const std::string&) override {
        handle = 1000000 + textures_made++;
        dimensions = {16, 16};
        return true;
    }
    bool GenerateTexture(TextureHandle& handle, const uint8_t*, Vector2i) override {
        handle = 1 + textures_made++;
        return true;
    }
    void ReleaseTexture(TextureHandle) override { ++textures_released; }
};

} // namespace docui::testing
