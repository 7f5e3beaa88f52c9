#pragma once
#include <docui/element.h>
#include <docui/render_interface.h>

#include <memory>
#include <string>

namespace docui {

namespace detail {
class TextureReference;
}

/// <img>: draws the texture that the render interface's LoadTexture gives for its "src"
/// attribute (passed verbatim), over its content box, tinted by image-color. Its natural size
/// is the texture's. Images of one src share one texture, loaded when first needed and
/// released when the last of them changes src or goes, and by ReleaseTextures.
class ElementImage : public Element {
public:
    explicit ElementImage(const std::string& tag = "img");
    ~ElementImage() override;

    bool GetIntrinsicDimensions(Vector2f& dimensions) override;
    /// The texture, loading it first when needed; false when there is none.
    bool GetTexture(TextureHandle& texture, Vector2i& dimensions);
    /// Drops this image's use of its texture (released when no other image of the same src
    /// uses it); it is asked for again when next needed.
    void ReleaseTexture();

protected:
    void OnAttributeChange(const Dictionary& changed_attributes) override;

private:
    void Acquire();

    std::unique_ptr<detail::TextureReference> texture_;
    bool warned_ = false; // a failed load was reported for the current src
};

/// Releases every texture the library holds (glyph atlases, images and SVG rasters, for a lost
/// device); each is made again when next drawn.
void ReleaseTextures();
/// Releases the textures loaded from source: an img src as given, or an svg's resolved file
/// path; false when there are none.
bool ReleaseTexture(const std::string& source);

} // namespace docui
