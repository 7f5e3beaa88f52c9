/*
 * Loads font faces with FreeType, picks one for a family, style, weight and size, and turns
 * strings into textured quads or plain widths. One shared Engine holds the state behind a mutex:
 * loaded faces, then sized faces (one per face, size and slant) that own glyph caches and an
 * atlas. A string goes through SetLine, which sets it one glyph per code point or, for
 * right-to-left text, through FriBidi and HarfBuzz. Both paths resolve characters to glyphs, with
 * fallback faces filling gaps, and return the pen's advance. Measuring loads advances alone, while
 * GenerateString also rasterises bitmaps into the atlas and batches quads by page. Textures are
 * fetched from the atlas when a batch is drawn.
 */
#include "glyph_atlas.h"
#include "utf8.h"

#include <docui/font_engine.h>
#include <docui/log.h>
#include <docui/text_measurer.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace docui {

namespace {

constexpr float kMaxFontSize = 1024;
// The page takes the low 8 bits of atlas_page, so it must stay within 0 to 255; GenerateString
// drops glyphs beyond that and GetAtlasTexture splits the number again.
constexpr int kMaxPagesPerFace = 256; // page numbers share a u32 with the face handle
// Italic without an italic face: the upright face sheared by this much (about 11 degrees),
// rather than drawn upright, so that emphasis still shows.
constexpr FT_Fixed kSyntheticSlant = 0x3333; // 0.2 in 16.16

// One face of a font file. Faces of a collection file share one data block. Sized faces refer to a
// LoadedFace by its index in faces_, so entries are appended and never reordered or removed one at
// a time.
struct LoadedFace {
    std::shared_ptr<std::vector<FT_Byte>> data; // FreeType reads the face from this memory
    FT_Face face = nullptr;
    std::string family;
    std::string family_key; // lower case
    int weight = 400;
    Style::FontStyle style = Style::FontStyle::Normal;
    // Searched by Resolve for characters the requested face lacks. GetHandle passes over such
    // faces when it chooses a default family, unless there are no others.
    bool fallback = false;
    hb_face_t* shaping = nullptr; // made when the face first shapes text
};

// A cached glyph of one sized face. It may be filled in two stages: the advance when text is
// measured, the bitmap fields when it is first set for drawing.
struct Glyph {
    // In pixels and not rounded, so that long lines do not gather rounding errors.
    float advance = 0;
    int width = 0, height = 0; // of the bitmap
    float left = 0, top = 0;   // bitmap offset from the pen position, y up
    bool colour = false;
    // Set once a bitmap was attempted, even if the glyph turned out empty or could not be
    // rendered, so that a space is not loaded again for each string.
    bool rasterised = false;
    text::GlyphAtlas::Place place;
};

// A face at one size, with or without the synthetic slant. Its handle is its position in sized_
// plus one, which leaves 0 free to mean no face.
struct SizedFace {
    int face = 0;
    int size_26_6 = 0;
    // True only for the shear added here; a face that is italic by design has this false.
    bool slant = false;
    FT_Size ft_size = nullptr;
    float bitmap_scale = 1; // fixed-size faces: the chosen strike scaled to the size asked for
    FaceMetrics metrics;
    std::unordered_map<uint32_t, Glyph> glyphs;
    // Caches what Resolve found per character, including the missing-glyph box. A source may name
    // another sized face, when a fallback supplied the glyph.
    std::unordered_map<char32_t, GlyphSource> sources;
    text::GlyphAtlas atlas;
    hb_font_t* shaping = nullptr; // made when the face first shapes text, scaled in 26.6 pixels
};

/// A glyph of a line set for drawing: where its pen stands, and how far it is raised.
struct Placed {
    GlyphSource source;
    float pen = 0;
    float rise = 0;
};

// Folds ASCII letters only and leaves other bytes alone, so UTF-8 names stay intact but accented
// letters still compare by case.
std::string ToKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// Control characters, zero-width characters and direction marks, the word joiner, the byte order
// mark and variation selectors. Resolve gives these no glyph, so they neither show a missing-glyph
// box nor add width.
bool IsInvisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xFEFF ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

class Engine {
public:
    ~Engine() { ShutdownLocked(); }

    std::mutex mutex; // guards everything below

    // The Engine's methods do not lock. Callers hold the mutex for the whole call, and since
    // std::mutex is not recursive, nothing running under it may call the public FontEngine
    // functions.
    bool Load(const std::string& path, bool fallback, int weight);
    FontFaceHandle GetHandle(const std::string& family, Style::FontStyle style, int weight, float size_px);
    // Null for 0 and for handles past the end of the table. The table holds pointers, so a
    // SizedFace keeps its address while the table grows, until ShutdownLocked clears it.
    SizedFace* Get(FontFaceHandle handle) {
        return handle >= 1 && handle <= sized_.size() ? sized_[handle - 1].get() : nullptr;
    }
    const LoadedFace& FaceOf(const SizedFace& sized) const { return faces_[sized.face]; }
    GlyphSource Resolve(FontFaceHandle handle, char32_t c);
    Glyph* GetGlyph(const GlyphSource& source, bool with_bitmap);
    /// The shaper's font of a sized face.
    hb_font_t* ShapingFont(FontFaceHandle handle);
    void ReleaseTexturesLocked() {
        for (auto& sized : sized_) sized->atlas.ReleaseTextures();
    }
    void ShutdownLocked();
    int NumTextures() const {
        int n = 0;
        for (const auto& sized : sized_) n += sized->atlas.GetNumTextures();
        return n;
    }

private:
    FontFaceHandle GetSized(int face, int size_26_6, bool slant);
    void Activate(SizedFace& sized);
    bool LoadGlyph(SizedFace& sized, uint32_t index, Glyph& glyph, bool with_bitmap);

    FT_Library library_ = nullptr;
    std::vector<LoadedFace> faces_;
    std::vector<std::unique_ptr<SizedFace>> sized_;
    // Face index, size in 26.6 and slant to handle, so that asking again for the same combination
    // reuses its caches and atlas.
    std::map<std::tuple<int, int, bool>, FontFaceHandle> sized_by_key_;
};

Engine& GetEngine() {
    static Engine engine;
    return engine;
}

// Reads the whole file into memory and adds each usable face in it. It succeeds if at least one
// face was added; faces that fail to open are skipped without a message.
bool Engine::Load(const std::string& path, bool fallback, int weight) {
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
    if (!file) {
        Log::Message(LogType::Error, "Could not open font file \"" + path + "\"");
        return false;
    }
    // FT_New_Memory_Face does not copy its input, so these bytes must outlive the face. Each
    // LoadedFace keeps a share, and the block goes away with the last of them.
    auto data = std::make_shared<std::vector<FT_Byte>>();
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    if (length > 0) {
        data->resize(static_cast<size_t>(length));
        file.read(reinterpret_cast<char*>(data->data()), length);
    }
    if (!file || data->empty()) {
        Log::Message(LogType::Error, "Could not read font file \"" + path + "\"");
        return false;
    }
    // FreeType starts with the first load, and again with the first load after a shutdown, which
    // sets library_ back to null.
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        Log::Message(LogType::Error, "Could not start FreeType");
        return false;
    }
    long num_faces = 1;
    int loaded = 0;
    for (long index = 0; index < num_faces; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library_, data->data(), static_cast<FT_Long>(data->size()), index, &face) != 0)
            continue;
        // The number of faces is known only after opening the first. If face 0 cannot be opened,
        // the count stays 1 and the loop ends there. The clamp bounds how many faces one file can
        // add.
        if (index == 0) num_faces = std::clamp<long>(face->num_faces, 1, 64);
        // A face with neither outlines nor fixed-size strikes cannot be given a size in GetSized.
        if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes <= 0) {
            FT_Done_Face(face);
            continue;
        }
        // Resolve looks glyphs up by Unicode code point, which depends on this character map being
        // the selected one.
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        LoadedFace loaded_face;
        loaded_face.data = data;
        loaded_face.face = face;
        loaded_face.family = face->family_name ? face->family_name : "";
        if (loaded_face.family.empty()) {
            // Without a family name the face goes by its file name, extension included:
            // "fonts/icons.ttf" is found as the family "icons.ttf".
            const size_t slash = path.find_last_of("/\\");
            loaded_face.family = path.substr(slash == std::string::npos ? 0 : slash + 1);
        }
        loaded_face.family_key = ToKey(loaded_face.family);
        loaded_face.style = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? Style::FontStyle::Italic
                                                                        : Style::FontStyle::Normal;
        // An explicit weight overrides what the file says, for all faces of the file. Otherwise
        // the OS/2 table decides if it is present and holds 1 to 1000 (FreeType marks an absent
        // table with version 0xFFFF), and after that the bold flag.
        if (weight != kFontWeightAuto) {
            loaded_face.weight = weight;
        } else {
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            if (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000)
                loaded_face.weight = os2->usWeightClass;
            else
                loaded_face.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
        }
        loaded_face.fallback = fallback;
        faces_.push_back(std::move(loaded_face));
        ++loaded;
    }
    if (loaded == 0) {
        Log::Message(LogType::Error, "\"" + path + "\" is not a font file FreeType can read");
        return false;
    }
    // A new fallback face may now supply glyphs that were missing.
    for (auto& sized : sized_) sized->sources.clear();
    return true;
}

// Picks the family first, then the style, then the nearest weight. An empty or unknown family
// falls back to that of the first face not loaded as a fallback, so a handle comes back whenever a
// face is loaded and the size is usable.
FontFaceHandle Engine::GetHandle(const std::string& family, Style::FontStyle style, int weight, float size_px) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (faces_.empty() || !(size_px > 0)) return 0;
    std::string key = ToKey(family);
    const auto has_family = [&](const std::string& k) {
        return std::any_of(faces_.begin(), faces_.end(), [&](const LoadedFace& f) { return f.family_key == k; });
    };
    if (key.empty() || !has_family(key)) {
        const auto first = std::find_if(faces_.begin(), faces_.end(), [](const LoadedFace& f) { return !f.fallback; });
        key = (first != faces_.end() ? *first : faces_.front()).family_key;
    }
    int best = -1;
    bool slant = false;
    // The first pass accepts only faces of the requested style. The second, reached when the
    // family has none, takes any style; an italic request then ends on an upright face and gets
    // the slant, while a normal request may end on an italic face as it is.
    for (int pass = 0; pass < 2 && best < 0; ++pass) {
        for (int i = 0; i < static_cast<int>(faces_.size()); ++i) {
            const LoadedFace& f = faces_[i];
            if (f.family_key != key || (pass == 0 && f.style != style)) continue;
            if (best < 0) {
                best = i;
                continue;
            }
            // With weights 500 and 700 loaded, a request for 600 is 100 away from both and takes
            // 700; with 400 and 600 loaded, a request for 500 takes 400.
            const int d = std::abs(f.weight - weight), best_d = std::abs(faces_[best].weight - weight);
            // Equally near: heavier for bold requests, lighter otherwise.
            if (d < best_d || (d == best_d && (weight > 500 ? f.weight > faces_[best].weight
                                                            : f.weight < faces_[best].weight)))
                best = i;
        }
        slant = pass == 1 && style == Style::FontStyle::Italic;
    }
    // FreeType's 26.6 units, 64 to the pixel: 16 px becomes 1024. Sizes that round to 0 are
    // refused below.
    const int size_26_6 = static_cast<int>(std::lround(std::min(size_px, kMaxFontSize) * 64));
    if (best < 0 || size_26_6 <= 0) return 0;
    return GetSized(best, size_26_6, slant);
}

// Returns the handle for this combination, building the sized face and its metrics the first time.
// Both GetHandle and Resolve come here, so a fallback character can add a sized face in the middle
// of a string.
FontFaceHandle Engine::GetSized(int face_index, int size_26_6, bool slant) {
    FT_Face face = faces_[face_index].face;
    // A shear works on outlines, so fixed-size faces drop it. This must happen before the key is
    // made, or one bitmap face would get two identical entries.
    slant = slant && FT_IS_SCALABLE(face);
    const auto key = std::make_tuple(face_index, size_26_6, slant);
    if (auto it = sized_by_key_.find(key); it != sized_by_key_.end()) return it->second;

    auto sized = std::make_unique<SizedFace>();
    sized->face = face_index;
    sized->size_26_6 = size_26_6;
    sized->slant = slant;
    if (FT_New_Size(face, &sized->ft_size) != 0) return 0;
    // A FreeType face has one active size, and the calls below act on that one, so the new size
    // has to be activated before it is set.
    FT_Activate_Size(sized->ft_size);
    const float size = size_26_6 / 64.0f;
    FaceMetrics& m = sized->metrics;
    m.size = size;
    if (FT_IS_SCALABLE(face)) {
        // At 72 dpi a point is a pixel, so the size can be passed on unchanged.
        FT_Set_Char_Size(face, 0, size_26_6, 72, 72);
        const float scale = size / face->units_per_EM;
        m.ascent = face->ascender * scale;
        // FreeType's descender is negative below the baseline; the metrics hold descent as a
        // positive distance.
        m.descent = -face->descender * scale;
        m.line_spacing = face->height * scale;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // The x-height field exists from version 2 of the OS/2 table on. Without it, half the size
        // stands in.
        m.x_height = (os2 && os2->version >= 2 && os2->sxHeight > 0) ? os2->sxHeight * scale : size * 0.5f;
    } else {
        // The smallest strike at least as big as the size, else the biggest one.
        int strike = 0;
        // Strike sizes are in 26.6 as well. For 20 px (1280) with strikes of 16, 32 and 64 px, the
        // loop moves from 1024 to 2048, the first that fits, and keeps it since 4096 is larger.
        // The bitmap scale is then 1280 / 2048 = 0.625.
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            const FT_Pos have = face->available_sizes[strike].y_ppem, cand = face->available_sizes[i].y_ppem;
            const bool have_fits = have >= size_26_6, cand_fits = cand >= size_26_6;
            if ((cand_fits && (!have_fits || cand < have)) || (!cand_fits && !have_fits && cand > have)) strike = i;
        }
        FT_Select_Size(face, strike);
        const FT_Pos ppem = face->available_sizes[strike].y_ppem;
        sized->bitmap_scale = ppem > 0 ? static_cast<float>(size_26_6) / ppem : 1.0f;
        const FT_Size_Metrics& sm = face->size->metrics;
        m.ascent = sm.ascender / 64.0f * sized->bitmap_scale;
        m.descent = -sm.descender / 64.0f * sized->bitmap_scale;
        m.line_spacing = sm.height / 64.0f * sized->bitmap_scale;
        m.x_height = size * 0.5f;
    }
    sized_.push_back(std::move(sized));
    const auto handle = static_cast<FontFaceHandle>(sized_.size());
    sized_by_key_.emplace(key, handle);
    return handle;
}

// The active size and the transform belong to the FreeType face, which several sized faces share.
// Both must be set before each load, and the transform cleared for upright text, or glyphs would
// take the size or slant of whichever sized face was used last.
void Engine::Activate(SizedFace& sized) {
    FT_Face face = faces_[sized.face].face;
    FT_Activate_Size(sized.ft_size);
    if (sized.slant) {
        // Adds 0.2 of a point's height to its x: a point 10 px above the baseline moves 2 px
        // right, and the baseline itself stays put.
        FT_Matrix shear{0x10000, kSyntheticSlant, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    } else {
        FT_Set_Transform(face, nullptr, nullptr);
    }
}

// Finds the glyph for a character: the face itself, then the fallback faces in load order, at the
// same size and slant. The answer is cached per character, which is why Load clears these caches.
GlyphSource Engine::Resolve(FontFaceHandle handle, char32_t c) {
    SizedFace* sized = Get(handle);
    if (!sized || IsInvisible(c)) return {};
    if (auto it = sized->sources.find(c); it != sized->sources.end()) return it->second;
    GlyphSource source;
    const auto try_face = [&](int face_index) {
        FT_Face face = faces_[face_index].face;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0) return false;
        source.face = face_index == sized->face ? handle : GetSized(face_index, sized->size_26_6, sized->slant);
        source.glyph_index = index;
        // A fallback face that has the character but cannot be sized counts as not having it, and
        // the search goes on.
        return source.face != 0;
    };
    bool found = try_face(sized->face);
    for (int i = 0; i < static_cast<int>(faces_.size()) && !found; ++i)
        if (faces_[i].fallback && i != sized->face) found = try_face(i);
    if (!found) source = {handle, 0, false}; // the face's missing-glyph box
    if (Glyph* glyph = GetGlyph(source, false)) source.colour = glyph->colour;
    sized = Get(handle); // GetSized may have grown the table
    sized->sources.emplace(c, source);
    return source;
}

// Returns the cached glyph, loading it on first use and again when a bitmap is wanted but was
// never attempted. A glyph that fails to load is removed, so no half-filled entry remains and the
// next request tries again. The pointer stays valid while other glyphs are added, as unordered_map
// does not move its elements.
Glyph* Engine::GetGlyph(const GlyphSource& source, bool with_bitmap) {
    SizedFace* sized = Get(source.face);
    if (!sized) return nullptr;
    auto [it, inserted] = sized->glyphs.try_emplace(source.glyph_index);
    Glyph& glyph = it->second;
    if ((inserted || (with_bitmap && !glyph.rasterised)) &&
        !LoadGlyph(*sized, source.glyph_index, glyph, with_bitmap)) {
        sized->glyphs.erase(it);
        return nullptr;
    }
    return &glyph;
}

// Loads a glyph's advance and, when asked, puts its bitmap into the atlas (once, when it is
// first drawn). Colour glyphs keep their colours, with straight alpha.
bool Engine::LoadGlyph(SizedFace& sized, uint32_t index, Glyph& glyph, bool with_bitmap) {
    FT_Face face = faces_[sized.face].face;
    Activate(sized);
    FT_Int32 flags = FT_IS_SCALABLE(face) ? FT_LOAD_TARGET_LIGHT : FT_LOAD_DEFAULT;
    if (FT_HAS_COLOR(face)) flags |= FT_LOAD_COLOR;
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // The linear advance is in 16.16 pixels and free of hinting, so widths grow evenly with size.
    // Fixed-size faces have the strike's own advance in 26.6, which is scaled to the requested
    // size.
    glyph.advance = FT_IS_SCALABLE(face) ? slot->linearHoriAdvance / 65536.0f
                                         : slot->advance.x / 64.0f * sized.bitmap_scale;
    glyph.colour = slot->format == FT_GLYPH_FORMAT_BITMAP && slot->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (!with_bitmap) return true;
    // Set before rendering, so that the early returns below also count as done and leave the glyph
    // with its advance but no bitmap.
    glyph.rasterised = true;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return true;

    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    // An outline's pixel mode is known only after rendering, so the flag taken from the slot above
    // is completed here.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) glyph.colour = true;
    if (width <= 0 || height <= 0) return true;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Rows may be padded, so they are stepped by pitch rather than by width. The signed type
        // matters because FreeType allows a negative pitch.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < width; ++x) {
            uint8_t* out = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_GRAY:
                // Coverage goes into alpha over white, which leaves the text's colour to the
                // vertices.
                out[0] = out[1] = out[2] = 255;
                out[3] = row[x];
                break;
            case FT_PIXEL_MODE_MONO:
                out[0] = out[1] = out[2] = 255;
                // Eight pixels to a byte, highest bit first: pixel 10 is in byte 1 under the mask
                // 0x20.
                out[3] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                break;
            case FT_PIXEL_MODE_BGRA: { // premultiplied
                const unsigned char* p = row + x * 4;
                const int a = p[3];
                out[3] = static_cast<uint8_t>(a);
                if (a == 0) {
                    out[0] = out[1] = out[2] = 255;
                } else {
                    // Divides the alpha back out and turns BGRA into RGBA. A red of 64 at alpha
                    // 128 becomes 64 * 255 / 128 = 127. The cap keeps a colour value above its
                    // alpha from wrapping around in a byte.
                    out[0] = static_cast<uint8_t>(std::min(255, p[2] * 255 / a));
                    out[1] = static_cast<uint8_t>(std::min(255, p[1] * 255 / a));
                    out[2] = static_cast<uint8_t>(std::min(255, p[0] * 255 / a));
                }
                break;
            }
            default: // other pixel modes are not drawn
                out[0] = out[1] = out[2] = 255;
                out[3] = 0;
                break;
            }
        }
    }
    float left = static_cast<float>(slot->bitmap_left), top = static_cast<float>(slot->bitmap_top);
    int out_width = width, out_height = height;
    if (sized.bitmap_scale != 1.0f) {
        // Fixed-size strike: resample to the size asked for (area average when shrinking,
        // bilinear when growing), with straight alpha weighted by coverage.
        const float s = sized.bitmap_scale;
        // At least one pixel each way, so a tiny glyph does not vanish when its strike is shrunk.
        out_width = std::max(1, static_cast<int>(std::lround(width * s)));
        out_height = std::max(1, static_cast<int>(std::lround(height * s)));
        std::vector<uint8_t> scaled(static_cast<size_t>(out_width) * out_height * 4);
        for (int y = 0; y < out_height; ++y) {
            const float sy0 = y / s, sy1 = std::min<float>(height, (y + 1) / s);
            for (int x = 0; x < out_width; ++x) {
                // The stretch of source pixels under this output pixel. At a scale of 0.625,
                // output pixel 1 covers 1.6 to 3.2, so source pixels 1, 2 and 3 weigh 0.4, 1 and
                // 0.2. The upper end is cut at the bitmap's edge, which rounding the output size
                // up can otherwise pass.
                const float sx0 = x / s, sx1 = std::min<float>(width, (x + 1) / s);
                double sum[4] = {}, weight_sum = 0;
                const int y_end = std::max(static_cast<int>(std::ceil(sy1)), static_cast<int>(sy0) + 1);
                const int x_end = std::max(static_cast<int>(std::ceil(sx1)), static_cast<int>(sx0) + 1);
                for (int yy = static_cast<int>(sy0); yy < y_end && yy < height; ++yy) {
                    const float wy = std::max(0.0f, std::min<float>(yy + 1, std::max(sy1, sy0 + 1e-3f)) -
                                                        std::max<float>(yy, sy0));
                    for (int xx = static_cast<int>(sx0); xx < x_end && xx < width; ++xx) {
                        const float wx = std::max(0.0f, std::min<float>(xx + 1, std::max(sx1, sx0 + 1e-3f)) -
                                                            std::max<float>(xx, sx0));
                        const uint8_t* p = &rgba[(static_cast<size_t>(yy) * width + xx) * 4];
                        // Colours are weighted by alpha as well as area, so that the white stored
                        // in transparent pixels does not bleed into the edges of a colour glyph.
                        // Alpha itself is averaged by area alone.
                        const double w = static_cast<double>(wx) * wy, wa = w * p[3];
                        sum[0] += wa * p[0];
                        sum[1] += wa * p[1];
                        sum[2] += wa * p[2];
                        sum[3] += wa;
                        weight_sum += w;
                    }
                }
                uint8_t* out = &scaled[(static_cast<size_t>(y) * out_width + x) * 4];
                if (sum[3] <= 0 || weight_sum <= 0) {
                    out[0] = out[1] = out[2] = 255;
                    out[3] = 0;
                } else {
                    for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<uint8_t>(std::lround(sum[ch] / sum[3]));
                    out[3] = static_cast<uint8_t>(std::lround(std::min(255.0, sum[3] / weight_sum)));
                }
            }
        }
        rgba.swap(scaled);
        // The offsets from the pen were measured in strike pixels and must shrink or grow with the
        // bitmap.
        left *= s;
        top *= s;
    }
    glyph.width = out_width;
    glyph.height = out_height;
    glyph.left = left;
    glyph.top = top;
    glyph.place = sized.atlas.Add(rgba.data(), out_width, out_height);
    return true;
}

// Makes the HarfBuzz face and font on first use, so text that never needs shaping does not pay for
// them. The HarfBuzz face is shared by all sizes of a loaded face; the font is made per sized
// face.
hb_font_t* Engine::ShapingFont(FontFaceHandle handle) {
    SizedFace* sized = Get(handle);
    if (!sized) return nullptr;
    if (sized->shaping) return sized->shaping;
    LoadedFace& face = faces_[sized->face];
    if (!face.shaping) {
        // The read-only blob points into the font data without copying or owning it, so the
        // LoadedFace's data must outlive it. The face keeps its own reference to the blob, which
        // allows ours to be dropped right away.
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face.data->data()),
                                         static_cast<unsigned>(face.data->size()), HB_MEMORY_MODE_READONLY, nullptr,
                                         nullptr);
        // FreeType keeps a variation instance number in the bits above the low 16; only the face's
        // index within the file is passed on.
        face.shaping = hb_face_create(blob, static_cast<unsigned>(face.face->face_index & 0xFFFF));
        hb_blob_destroy(blob);
    }
    sized->shaping = hb_font_create(face.shaping);
    // With this scale HarfBuzz reports positions in 26.6 pixels of the requested size, which is
    // why SetShaped divides them by 64.
    hb_font_set_scale(sized->shaping, sized->size_26_6, sized->size_26_6);
    return sized->shaping;
}

// Tears down in order of dependence: sizes before the faces they belong to, since FT_Done_Face
// frees a face's sizes too, then faces before the library. The font data goes last, with faces_.
// The engine is left empty, so calling this twice is harmless and Load can start again. Handle
// numbers then restart at 1, so handles must not be kept across a shutdown.
void Engine::ShutdownLocked() {
    ReleaseTexturesLocked();
    for (auto& sized : sized_) {
        if (sized->ft_size) FT_Done_Size(sized->ft_size);
        if (sized->shaping) hb_font_destroy(sized->shaping);
    }
    sized_.clear();
    sized_by_key_.clear();
    for (LoadedFace& face : faces_) {
        if (face.shaping) hb_face_destroy(face.shaping);
        FT_Done_Face(face.face);
    }
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
    library_ = nullptr;
}

// Layout measures with the loaded faces once there are any.
class EngineTextMeasurer : public TextMeasurer {
public:
    ::docui::FontMetrics GetMetrics(const FontDescription& font) override {
        const FontFaceHandle face = FontEngine::GetFaceHandle(font.family, font.style, font.weight, font.size);
        // With no usable face, the line box is split 0.8 above and 0.2 below the baseline: 16 and
        // 4 for a 20 px font.
        if (face == 0) return {font.size * 0.8f, font.size * 0.2f};
        const FaceMetrics metrics = FontEngine::GetMetrics(face);
        return {metrics.ascent, metrics.descent};
    }
    float GetStringWidth(const FontDescription& font, std::string_view utf8, float letter_spacing) override {
        const FontFaceHandle face = FontEngine::GetFaceHandle(font.family, font.style, font.weight, font.size);
        // An unknown face needs no check here, as a handle of 0 measures as 0.
        return FontEngine::GetStringWidth(face, utf8, letter_spacing);
    }
};

EngineTextMeasurer& GetEngineTextMeasurer() {
    static EngineTextMeasurer measurer;
    return measurer;
}

} // namespace

bool LoadFontFace(const std::string& file_path, bool fallback_face, int weight) {
    Engine& engine = GetEngine();
    bool loaded;
    {
        // The lock covers the load alone and is released before the measurer is looked at, because
        // the engine's measurer takes the same mutex through the FontEngine functions.
        std::lock_guard lock(engine.mutex);
        loaded = engine.Load(file_path, fallback_face, weight);
    }
    // Installed unless the program installed a measurer of its own.
    if (loaded && dynamic_cast<SimpleTextMeasurer*>(&GetTextMeasurer())) SetTextMeasurer(&GetEngineTextMeasurer());
    return loaded;
}

// Batches hold atlas page numbers instead of textures, and the texture is asked for at each draw.
// A batch whose page has no texture to give is skipped and the rest are still drawn. The engine's
// lock is not held during RenderGeometry.
void TextGeometry::Render(RenderInterface& render, Vector2f translation) const {
    for (const TextGeometryBatch& batch : batches) {
        TextureHandle texture = 0;
        if (batch.indices.empty() || !FontEngine::GetAtlasTexture(batch.atlas_page, render, texture)) continue;
        render.RenderGeometry(batch.vertices.data(), static_cast<int>(batch.vertices.size()), batch.indices.data(),
                              static_cast<int>(batch.indices.size()), texture, translation);
    }
}

namespace FontEngine {

FontFaceHandle GetFaceHandle(const std::string& family, Style::FontStyle style, int weight, float size_px) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    return engine.GetHandle(family, style, weight, size_px);
}

// Returns a copy taken under the lock, so the caller holds no pointer into the engine; an unknown
// handle yields default metrics.
FaceMetrics GetMetrics(FontFaceHandle face) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    const SizedFace* sized = engine.Get(face);
    return sized ? sized->metrics : FaceMetrics{};
}

std::string GetFamily(FontFaceHandle face) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    const SizedFace* sized = engine.Get(face);
    return sized ? engine.FaceOf(*sized).family : std::string();
}

int GetWeight(FontFaceHandle face) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    const SizedFace* sized = engine.Get(face);
    return sized ? engine.FaceOf(*sized).weight : 0;
}

Style::FontStyle GetStyle(FontFaceHandle face) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    const SizedFace* sized = engine.Get(face);
    if (!sized) return Style::FontStyle::Normal;
    // A slanted upright face reports italic, the style it is drawn in; IsSyntheticItalic tells the
    // two apart.
    return sized->slant ? Style::FontStyle::Italic : engine.FaceOf(*sized).style;
}

bool IsSyntheticItalic(FontFaceHandle face) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    const SizedFace* sized = engine.Get(face);
    return sized && sized->slant;
}

GlyphSource GetGlyphSource(FontFaceHandle face, char32_t c) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    return engine.Resolve(face, c);
}

namespace {
// The caller holds the mutex. No bitmap is made, and characters without a glyph, such as invisible
// ones, count as 0.
float AdvanceLocked(Engine& engine, FontFaceHandle face, char32_t c) {
    const GlyphSource source = engine.Resolve(face, c);
    const Glyph* glyph = source.face ? engine.GetGlyph(source, false) : nullptr;
    return glyph ? glyph->advance : 0.0f;
}
} // namespace

float GetAdvance(FontFaceHandle face, char32_t c) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    return AdvanceLocked(engine, face, c);
}

namespace {

/// Whether the text needs the bidi algorithm and the shaper: it holds a letter of a script
/// written right to left (Hebrew, Arabic and their neighbours, their presentation forms) or a
/// bidi control. Other text is set one glyph per code point, left to right.
bool NeedsShaping(std::string_view text) {
    // Everything below U+0590 is encoded in bytes below 0xD6.
    if (std::none_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xD6; }))
        return false;
    // Bytes from 0xD6 up also start characters that need no shaping, such as Chinese ones, so the
    // text has to be decoded to decide.
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = text::DecodeUtf8(text, pos);
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
            return true;
    }
    return false;
}

/// One glyph per code point, left to right (text without right-to-left letters).
float SetSimply(Engine& engine, FontFaceHandle face, std::string_view text, float letter_spacing, float word_spacing,
                std::vector<Placed>* placed) {
    float pen = 0;
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = text::DecodeUtf8(text, pos);
        if (IsInvisible(c)) continue;
        const GlyphSource source = engine.Resolve(face, c);
        const Glyph* glyph = source.face ? engine.GetGlyph(source, placed != nullptr) : nullptr;
        if (!glyph) continue;
        if (placed) placed->push_back({source, pen, 0});
        // Letter spacing follows each glyph, the last included, and word spacing follows U+0020
        // only. For "a b" with advances 8, 4 and 8, letter spacing 1 and word spacing 3, the pen
        // ends at 9 + 8 + 9 = 26.
        pen += glyph->advance + letter_spacing + (c == ' ' ? word_spacing : 0.0f);
    }
    return pen;
}

/// The line's code points ordered by the bidi algorithm (the paragraph's direction from its
/// first strong letter, left to right without one), cut into runs of one embedding level and
/// one face, each shaped in its direction (joined forms, ligatures, marks), the runs laid out
/// in visual order.
float SetShaped(Engine& engine, FontFaceHandle face, std::string_view text, float letter_spacing,
                float word_spacing, std::vector<Placed>* placed) {
    std::vector<uint32_t> code_points;
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = text::DecodeUtf8(text, pos);
        // Control characters draw nothing; format characters (joiners, bidi controls) are the
        // shaper's and the bidi algorithm's.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        code_points.push_back(c);
    }
    const auto n = static_cast<FriBidiStrIndex>(code_points.size());
    if (n == 0) return 0;
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    fribidi_get_bidi_types(code_points.data(), n, types.data());
    fribidi_get_bracket_types(code_points.data(), n, types.data(), brackets.data());
    // The neutral direction asks FriBidi to derive the paragraph's direction from the text and
    // write it back here. If the algorithm fails, the levels are set to 0 and the line reads left
    // to right.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), 0);
    // Spaces at the end of the line take the paragraph's level.
    const FriBidiLevel paragraph = FRIBIDI_DIR_TO_LEVEL(direction);
    // Walks back from the end and stops at the first character that is not a space or control, so
    // spaces inside the line keep their levels.
    for (FriBidiStrIndex i = n; i > 0 && FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[i - 1]); --i) levels[i - 1] = paragraph;

    // Runs of one level and one face; characters without a glyph of their own (joiners) go
    // with the run they stand in.
    struct Run {
        unsigned start = 0, length = 0;
        FriBidiLevel level = 0;
        FontFaceHandle face = 0;
    };
    std::vector<Run> runs;
    for (unsigned i = 0; i < code_points.size(); ++i) {
        FontFaceHandle glyph_face = engine.Resolve(face, code_points[i]).face;
        // A character with no glyph takes the face of the run before it, or the requested face at
        // the start. Without this a joiner between two letters would split their run and they
        // would be shaped apart.
        if (glyph_face == 0) glyph_face = runs.empty() ? face : runs.back().face;
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().face == glyph_face) {
            ++runs.back().length;
        } else {
            runs.push_back({i, 1, levels[i], glyph_face});
        }
    }
    // Visual order: from the highest level down to the lowest odd one, every stretch of runs at
    // that level or above is reversed.
    int highest = 0, lowest_odd = 256;
    for (const Run& run : runs) {
        highest = std::max<int>(highest, run.level);
        if (run.level % 2 == 1) lowest_odd = std::min<int>(lowest_odd, run.level);
    }
    // Runs A B C D at levels 1, 2, 2, 1: level 2 gives A C B D, then level 1 reverses the whole to
    // D B C A, so B and C still read left to right. Without an odd level, lowest_odd stays at 256
    // and nothing moves.
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < runs.size() && runs[end].level >= level) ++end;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }

    hb_buffer_t* buffer = hb_buffer_create();
    float pen = 0;
    // The pen goes left to right over the runs in visual order. HarfBuzz already returns a
    // right-to-left run's glyphs in visual order, so nothing is reversed within a run.
    for (const Run& run : runs) {
        hb_font_t* font = engine.ShapingFont(run.face);
        if (!font) continue;
        hb_buffer_clear_contents(buffer);
        // The whole line is the context, so that letters join across the runs' ends.
        hb_buffer_add_utf32(buffer, code_points.data(), static_cast<int>(code_points.size()), run.start,
                            static_cast<int>(run.length));
        // Set again for each run, since clearing the buffer drops it, and before the guess below,
        // which fills in only what is unset. The bidi level thus decides the direction, not the
        // script.
        hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        // Letters of a joining script stay joined: letter-spacing does not pull them apart.
        const hb_script_t script = hb_buffer_get_script(buffer);
        const bool joining = script == HB_SCRIPT_ARABIC || script == HB_SCRIPT_SYRIAC || script == HB_SCRIPT_NKO ||
                             script == HB_SCRIPT_MANDAIC || script == HB_SCRIPT_ADLAM ||
                             script == HB_SCRIPT_HANIFI_ROHINGYA;
        const float spacing = joining ? 0.0f : letter_spacing;
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            const GlyphSource source{run.face, info[g].codepoint, false};
            const Glyph* glyph = engine.GetGlyph(source, placed != nullptr);
            if (placed && glyph) {
                placed->push_back({{run.face, info[g].codepoint, glyph->colour}, pen + position[g].x_offset / 64.0f,
                                   position[g].y_offset / 64.0f});
            }
            // The advance comes from the shaper and is added even if the glyph could not be
            // loaded, so the rest of the line keeps its place. A cluster is an index into the
            // whole line's code points, not into the run, so it can be looked up directly.
            pen += position[g].x_advance / 64.0f + spacing +
                   (code_points[info[g].cluster] == ' ' ? word_spacing : 0.0f);
        }
    }
    hb_buffer_destroy(buffer);
    return pen;
}

/// Sets one line of text: its advance width and, when asked, its glyphs with their rasters.
float SetLine(Engine& engine, FontFaceHandle face, std::string_view text, float letter_spacing, float word_spacing,
              std::vector<Placed>* placed) {
    // An unknown handle, 0 included, sets nothing and has width 0, so both ways of setting text
    // start from a valid face.
    if (!engine.Get(face)) return 0;
    return NeedsShaping(text) ? SetShaped(engine, face, text, letter_spacing, word_spacing, placed)
                              : SetSimply(engine, face, text, letter_spacing, word_spacing, placed);
}
} // namespace

float GetStringWidth(FontFaceHandle face, std::string_view text, float letter_spacing) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    return SetLine(engine, face, text, letter_spacing, 0, nullptr);
}

// Appends the line's quads to out, with origin on the baseline, and returns the advance unrounded.
// Batches already in out are reused for the same atlas page, so several strings can be gathered
// into one geometry.
float GenerateString(FontFaceHandle face, std::string_view text, Vector2f origin, Colourb colour,
                     float letter_spacing, float word_spacing, TextGeometry& out) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    std::vector<Placed> placed;
    const float pen = SetLine(engine, face, text, letter_spacing, word_spacing, &placed);

    // The origin is snapped to a pixel and the remainder in x carried into each glyph. For x =
    // 10.6 the base is 11 and the fraction -0.4; a pen at 7.2 gives floor(7.3) = 7, so the glyph
    // starts from 18, the nearest pixel to 17.8.
    const float base_x = std::floor(origin.x + 0.5f), base_y = std::floor(origin.y + 0.5f);
    const float pen_fraction = origin.x - base_x;
    for (const Placed& p : placed) {
        SizedFace* sized = engine.Get(p.source.face);
        // Present for sure: a glyph is placed only after GetGlyph returned it with its bitmap
        // attempted, and the lock has been held since.
        const Glyph& glyph = sized->glyphs.at(p.source.glyph_index);
        // Skips glyphs without a usable page. Their advance is already in the pen positions of
        // those that follow.
        if (glyph.place.page < 0 || glyph.place.page >= kMaxPagesPerFace) continue;
        // Face handle 3 and page 2 make 3 * 256 + 2 = 770.
        const uint32_t page_id = (p.source.face << 8) | static_cast<uint32_t>(glyph.place.page);
        auto batch = std::find_if(out.batches.begin(), out.batches.end(),
                                  [&](const TextGeometryBatch& b) { return b.atlas_page == page_id; });
        if (batch == out.batches.end()) {
            out.batches.push_back({page_id, {}, {}});
            batch = out.batches.end() - 1;
        }
        const Vector2i page = sized->atlas.GetPageSize(glyph.place.page);
        // Glyphs sit on whole pixels so that texels map one to one.
        const float x0 = base_x + std::floor(p.pen + pen_fraction + 0.5f) + std::round(glyph.left);
        // Screen y grows downwards while top and rise point up, hence the subtraction: a baseline
        // at 20 and a top of 12 put the quad's upper edge at 8.
        const float y0 = base_y - std::round(glyph.top + p.rise);
        const float x1 = x0 + glyph.width, y1 = y0 + glyph.height;
        const float u0 = static_cast<float>(glyph.place.x) / page.x, v0 = static_cast<float>(glyph.place.y) / page.y;
        const float u1 = static_cast<float>(glyph.place.x + glyph.width) / page.x,
                    v1 = static_cast<float>(glyph.place.y + glyph.height) / page.y;
        // Colour glyphs carry their own colours, so they get white and take only the alpha of the
        // text's colour.
        const Colourb c = glyph.colour ? Colourb{255, 255, 255, colour.alpha} : colour;
        // Indices count from the vertices already in the batch, which may come from earlier glyphs
        // or earlier strings.
        const auto first = static_cast<uint32_t>(batch->vertices.size());
        batch->vertices.push_back({{x0, y0}, c, {u0, v0}});
        batch->vertices.push_back({{x1, y0}, c, {u1, v0}});
        batch->vertices.push_back({{x1, y1}, c, {u1, v1}});
        batch->vertices.push_back({{x0, y1}, c, {u0, v1}});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) batch->indices.push_back(first + i);
    }
    return pen;
}

// Splits the page number made by GenerateString and uploads the page through the given renderer
// before handing out its texture. On an unknown face or page, or a failed upload, it returns false
// and leaves texture unchanged.
bool GetAtlasTexture(uint32_t atlas_page, RenderInterface& render, TextureHandle& texture) {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    SizedFace* sized = engine.Get(atlas_page >> 8);
    const int page = static_cast<int>(atlas_page & 0xFF);
    if (!sized || page >= sized->atlas.GetNumPages() || !sized->atlas.Upload(page, render)) return false;
    texture = sized->atlas.GetTexture(page);
    return true;
}

void ReleaseTextures() {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    engine.ReleaseTexturesLocked();
}

void Shutdown() {
    // The engine's measurer is taken out before the faces go; one installed by the program stays.
    // This runs ahead of the lock.
    if (&GetTextMeasurer() == &GetEngineTextMeasurer()) SetTextMeasurer(nullptr);
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    engine.ShutdownLocked();
}

int GetNumAtlasTextures() {
    Engine& engine = GetEngine();
    std::lock_guard lock(engine.mutex);
    return engine.NumTextures();
}

} // namespace FontEngine

} // namespace docui
