#pragma once
#include <string>

namespace docui {

/// Releases every texture the library holds through the render interface (on device loss);
/// each is loaded or made again when it is next drawn.
void ReleaseTextures();
/// Releases the textures loaded or rasterised from source (an img "src" as given, or an svg's
/// resolved file path).
void ReleaseTexture(const std::string& source);

} // namespace docui
