#pragma once
#include <docui/element.h>
#include <docui/render_interface.h>

#include <string>

namespace docui {

/// <img>: draws the texture that the render interface's LoadTexture gives for its "src"
/// attribute (passed verbatim), over its content box, tinted by image-color. Its natural size
/// is the texture's. The texture is loaded when first needed and released when src changes,
/// when the element goes and by ReleaseTextures.
class ElementImage : public Element {
public:
    explicit ElementImage(const std::string& tag = "img");
    ~ElementImage() override;

    bool GetIntrinsicDimensions(Vector2f& dimensions) override;
    /// The texture, loading it first when needed; false when there is none.
    bool GetTexture(TextureHandle& texture, Vector2i& dimensions);
    /// Gives the texture back to the render interface; it is loaded again when next needed.
    void ReleaseTexture();

protected:
    void OnAttributeChange(const Dictionary& changed_attributes) override;

private:
    bool Load();

    RenderInterface* owner_ = nullptr; // the interface that made texture_, while it is held
    TextureHandle texture_ = 0;
    Vector2i dimensions_;
    bool tried_ = false; // a load was tried for the current src
};

/// Releases every texture the library holds (glyph atlases and images, for a lost device);
/// each is made again when next drawn.
void ReleaseTextures();
/// Releases the textures of the images whose src is source; false when there are none.
bool ReleaseTexture(const std::string& source);

} // namespace docui
