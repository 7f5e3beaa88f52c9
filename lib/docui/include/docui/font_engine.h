#pragma once
#include <docui/computed_values.h>
#include <docui/render_interface.h>
#include <docui/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docui {

/// Weight argument of LoadFontFace: take the weight from the face itself.
inline constexpr int kFontWeightAuto = 0;

/// Registers every face of a font file (a collection gives several). Family and style are read
/// from the face, and so is the weight when weight is kFontWeightAuto. A fallback face also
/// serves the glyphs that the chosen face lacks, in the order the fallback faces were loaded.
/// False, with a logged error, when the file is missing, unreadable or not a font. The first
/// face loaded makes layout measure text with the loaded faces (SetTextMeasurer), unless a
/// measurer of the program's own is installed.
bool LoadFontFace(const std::string& file_path, bool fallback_face = false, int weight = kFontWeightAuto);

/// A face at one pixel size. 0 names no face: its text measures 0 and draws nothing.
using FontFaceHandle = uint32_t;

/// Vertical metrics of a sized face, in pixels.
struct FaceMetrics {
    float size = 0;        ///< the pixel size asked for
    float ascent = 0;      ///< from the baseline up
    float descent = 0;     ///< from the baseline down, positive
    float line_spacing = 0; ///< the face's own distance between baselines
    float x_height = 0;
};

/// Triangles of text on one glyph atlas page.
struct TextGeometryBatch {
    uint32_t atlas_page = 0; ///< names the page; its texture is looked up when drawn
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

/// Text ready to draw: one batch per atlas page it uses.
struct TextGeometry {
    std::vector<TextGeometryBatch> batches;
    void Clear() { batches.clear(); }
    /// Empties every batch but keeps their memory, for geometry made anew every frame.
    void Reset() {
        for (TextGeometryBatch& batch : batches) batch.vertices.clear(), batch.indices.clear();
    }
    bool Empty() const { return batches.empty(); }
    /// Sends every batch to the render interface, first uploading the atlas pages that are
    /// new or changed since (glyphs added later by other text). A page whose texture cannot
    /// be made is skipped.
    void Render(RenderInterface& render, Vector2f translation) const;
};

/// Where a code point is drawn from.
struct GlyphSource {
    FontFaceHandle face = 0; ///< 0 when no face has the glyph
    uint32_t glyph_index = 0;
    bool colour = false; ///< a colour glyph, drawn untinted
};

/// The registered faces and their sized instances, glyph caches and atlases. Every function
/// may be called from any thread; one lock guards the whole engine.
namespace FontEngine {

/// The sized face for a family (case-insensitive; an empty or unknown family gives the first
/// family loaded), style and weight (the nearest weight of the faces of that style) at
/// size_px pixels (clamped to 1024). Italic without an italic face uses the upright face
/// with a synthetic slant. 0 when no face is loaded or the size is not positive.
FontFaceHandle GetFaceHandle(const std::string& family, Style::FontStyle style, int weight, float size_px);
/// Metrics of a sized face; all zero for handle 0.
FaceMetrics GetMetrics(FontFaceHandle face);
/// Family, weight and style of the face behind a handle ("" for none).
std::string GetFamily(FontFaceHandle face);
int GetWeight(FontFaceHandle face);
Style::FontStyle GetStyle(FontFaceHandle face);
/// True when the handle is an upright face slanted to stand in for an italic one.
bool IsSyntheticItalic(FontFaceHandle face);

/// The face and glyph that draw c: the face itself, else the first fallback face that has it,
/// else the face's missing-glyph box. Control characters have no glyph.
GlyphSource GetGlyphSource(FontFaceHandle face, char32_t c);
/// Horizontal advance of c in pixels (0 for control characters).
float GetAdvance(FontFaceHandle face, char32_t c);
/// Width of UTF-8 text: the sum of the advances plus letter_spacing after every glyph.
float GetStringWidth(FontFaceHandle face, std::string_view text, float letter_spacing = 0);

/// Appends the quads of one line of UTF-8 text whose baseline starts at origin. Every space
/// advances by word_spacing more (justified lines). Outline glyphs are tinted by colour;
/// colour glyphs keep their own colours and take only colour's alpha. Returns the advance width.
float GenerateString(FontFaceHandle face, std::string_view text, Vector2f origin, Colourb colour,
                     float letter_spacing, float word_spacing, TextGeometry& out);

/// The current texture of an atlas page, uploaded through render when it is missing or out
/// of date; false when there is none.
bool GetAtlasTexture(uint32_t atlas_page, RenderInterface& render, TextureHandle& texture);

/// Releases every atlas texture through the interface that made it; atlases are uploaded
/// again when next drawn. An interface must outlive the textures made through it: call this
/// (or Shutdown) before destroying one.
void ReleaseTextures();
/// Forgets every face, size and glyph, releases the atlas textures and gives layout back its
/// simple measurer.
void Shutdown();

/// Number of atlas textures currently held.
int GetNumAtlasTextures();

} // namespace FontEngine

} // namespace docui
