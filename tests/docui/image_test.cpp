/*
 * Checks how image and SVG elements load, share, size and release textures, using a render
 * interface that records calls instead of drawing. Tests add elements to a laid-out document, then
 * compare the recorder's lists with what layout, GetTexture and Render caused. The lists grow
 * through a test unless it clears them, so most expected counts are running totals. The SVG tests
 * build on the same fixture and read files written to a temporary folder.
 */
#include "layout_support.h"
#include "temp_folder.h"

#include <docui/controls.h>
#include <docui/element_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace docui {
namespace {

using test::LayoutDocument;

/// Hands out textures for sources that do not start with "missing", and records every call.
class TextureRecorder : public RenderInterface {
public:
    // Installs itself on construction and uninstalls on destruction, so at most one recorder can
    // usefully exist at a time.
    TextureRecorder() { SetRenderInterface(this); }
    ~TextureRecorder() override { SetRenderInterface(nullptr); }
    void RenderGeometry(const Vertex*, int, const uint32_t*, int, TextureHandle texture, Vector2f) override {
        // Handle 0 means an untextured draw, which is why next starts at 1.
        if (texture != 0) drawn.push_back(texture);
    }
    void EnableScissorRegion(bool) override {}
    void SetScissorRegion(int, int, int, int) override {}
    void SetTransform(const float*) override {}
    bool LoadTexture(TextureHandle& handle, Vector2i& dimensions, const std::string& source) override {
        // Recorded before the outcome is known, so failed attempts count as loads as well.
        loads.push_back(source);
        // Searching backwards from position 0 can match only at the start: "missing/one" fails to
        // load, but "x/missing" would succeed.
        if (source.rfind("missing", 0) == 0) return false;
        handle = next++;
        // Every loaded texture has this size, and the tests expect it as the natural size of an
        // image.
        dimensions = {32, 16};
        return true;
    }
    bool GenerateTexture(TextureHandle& handle, const uint8_t* rgba, Vector2i dimensions) override {
        // Copies the pixels, since the pointer need not stay valid after the call. At four bytes a
        // pixel, a 10 x 20 raster takes 800 bytes.
        generated.push_back({dimensions, std::vector<uint8_t>(rgba, rgba + dimensions.x * dimensions.y * 4)});
        handle = next++;
        return true;
    }
    void ReleaseTexture(TextureHandle handle) override { released.push_back(handle); }

    struct Raster {
        Vector2i size;
        std::vector<uint8_t> rgba;
        Colourb At(int x, int y) const {
            // Rows are stored top to bottom without padding. In a 40 pixel wide raster, pixel (20,
            // 40) starts at byte (40 * 40 + 20) * 4 = 6480. The coordinates are not checked, so
            // they must lie inside the raster.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * size.x + x) * 4];
            return {p[0], p[1], p[2], p[3]};
        }
    };
    std::vector<std::string> loads;
    std::vector<Raster> generated;
    std::vector<TextureHandle> released;
    std::vector<TextureHandle> drawn; // textured draws
    // Loaded and generated textures draw from this one counter, so no two share a handle.
    TextureHandle next = 1;
};

class ImageTest : public ::testing::Test {
protected:
    Element* Image(const std::string& source, std::string_view style = {}) {
        Element* e = doc.Add(doc.document, "img", style);
        e->SetAttribute("src", source);
        return e;
    }
    // Declaration order matters: the recorder and the log are in place before the document is
    // built, and they outlive it because members are destroyed in reverse.
    TextureRecorder render;
    test::LogCapture log;
    LayoutDocument doc{{400, 300}};
};

TEST_F(ImageTest, ImagesShareOneTexturePerSourceAndReleaseIt) {
    auto* a = static_cast<ElementImage*>(Image("?/mod_api/17"));
    auto* b = static_cast<ElementImage*>(Image("?/mod_api/17"));
    Element* sized = Image("thumb", "width: 10px; height: 20px");
    doc.Update();
    // Two elements with the same source cause one load, and the loads follow document order.
    EXPECT_EQ(render.loads, (std::vector<std::string>{"?/mod_api/17", "thumb"}));
    EXPECT_EQ(a->GetBox().GetSize(BoxArea::Border), (Vector2f{32, 16}));
    // Explicit width and height win over the texture's 32 x 16.
    EXPECT_EQ(sized->GetBox().GetSize(BoxArea::Border), (Vector2f{10, 20}));
    TextureHandle ha = 0, hb = 0;
    Vector2i size;
    ASSERT_TRUE(a->GetTexture(ha, size));
    ASSERT_TRUE(b->GetTexture(hb, size));
    EXPECT_EQ(ha, hb);

    // Released by source, the texture loads again when next asked for.
    EXPECT_TRUE(ReleaseTexture("?/mod_api/17"));
    EXPECT_FALSE(ReleaseTexture("?/mod_api/18"));
    EXPECT_EQ(render.released, (std::vector<TextureHandle>{ha}));
    ASSERT_TRUE(a->GetTexture(ha, size));
    // Two loads came from the layout and the third from asking again after the release.
    EXPECT_EQ(render.loads.size(), 3u);
    ReleaseTextures();
    EXPECT_EQ(render.released.size(), 3u); // the reloaded one and "thumb"
    render.released.clear();
    // Refreshes ha with the newest handle, which the final check compares against.
    ASSERT_TRUE(a->GetTexture(ha, size));

    // The last element using a texture releases it; a src change drops the old one.
    doc.document->RemoveChild(a);
    // The second image still uses the texture, so removing the first must not release it.
    EXPECT_TRUE(render.released.empty());
    b->SetAttribute("src", "other");
    EXPECT_EQ(render.released, (std::vector<TextureHandle>{ha}));
}

TEST_F(ImageTest, AnImageWithoutTextureDrawsNothingAndWarnsOnce) {
    auto* image = static_cast<ElementImage*>(Image("missing/one"));
    doc.Update();
    // Handle and size start out non-zero, so the check for 0 proves that a failed call overwrites
    // the handle.
    TextureHandle handle = 7;
    Vector2i size{1, 1};
    EXPECT_FALSE(image->GetTexture(handle, size));
    EXPECT_EQ(handle, 0u);
    // One message covers both the layout pass and the explicit request.
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(image->GetBox().GetSize(BoxArea::Border), (Vector2f{0, 0}));
}

class SvgTest : public ImageTest {
protected:
    // The files are written before any test body runs. The document's source URL is the folder
    // itself, so "icons/red.svg" resolves below it.
    SvgTest() {
        std::filesystem::create_directories(dir / "icons");
        Write("icons/red.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20' viewBox='0 0 10 20'>"
                               "<rect width='10' height='20' fill='#ff0000'/></svg>");
        Write("icons/current.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                                   "<rect width='10' height='10' fill='currentColor'/></svg>");
        // This text breaks off inside a tag, and the next file has no bytes at all: two different
        // ways to be unparsable.
        Write("icons/broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect width='10'");
        Write("icons/empty.svg", "");
        doc.document->SetSourceURL(dir.string());
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before an
    // element reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    ElementSvg* Svg(const std::string& source, std::string_view style = {}) {
        Element* e = doc.Add(doc.document, "svg", style);
        e->SetAttribute("src", source);
        return static_cast<ElementSvg*>(e);
    }
    // A folder of this test's own: tests run in parallel processes.
    velkor::test::TempFolder folder{"docui_svg_test"};
    // Refers into folder, so it has to be declared after it.
    const std::filesystem::path& dir = folder.path();
};

TEST_F(SvgTest, RasterisedAtTheElementSizeAndAgainWhenItChanges) {
    ElementSvg* natural = Svg("icons/red.svg");
    ElementSvg* svg = Svg("icons/red.svg", "display: block; width: 40px; height: 80px");
    doc.Update();
    EXPECT_EQ(svg->GetResolvedPath(), (dir / "icons/red.svg").string());
    EXPECT_EQ(natural->GetBox().GetSize(BoxArea::Border), (Vector2f{10, 20}));
    TextureHandle handle = 0;
    Vector2i size;
    ASSERT_TRUE(svg->GetTexture(handle, size));
    EXPECT_EQ(size, (Vector2i{40, 80}));
    // Layout found the natural size without rasterising anything; the single raster comes from the
    // GetTexture call above.
    ASSERT_EQ(render.generated.size(), 1u);
    EXPECT_EQ(render.generated[0].At(20, 40), (Colourb{255, 0, 0, 255}));
    ASSERT_TRUE(svg->GetTexture(handle, size)); // same size: kept
    EXPECT_EQ(render.generated.size(), 1u);
    doc.context->Render();
    EXPECT_EQ(std::count(render.drawn.begin(), render.drawn.end(), handle), 1);
    EXPECT_EQ(render.generated.size(), 2u); // the natural-size one, at 10 x 20
    EXPECT_EQ(render.generated[1].size, (Vector2i{10, 20}));

    svg->SetProperty("width", "20px");
    doc.Update();
    // Kept aside because the next GetTexture overwrites handle.
    const TextureHandle first = handle;
    ASSERT_TRUE(svg->GetTexture(handle, size));
    // Only the width changed, so the raster follows the box to 20 x 80 instead of keeping the
    // picture's proportions.
    EXPECT_EQ(size, (Vector2i{20, 80}));
    EXPECT_EQ(render.generated.size(), 3u);
    // Just the outdated raster goes; the other element's 10 x 20 one stays.
    EXPECT_EQ(render.released, (std::vector<TextureHandle>{first}));
    // Released by its file, both rasters are made again on the next draw.
    EXPECT_TRUE(ReleaseTexture(svg->GetResolvedPath()));
    // The earlier release plus the two current rasters of this file, 20 x 80 and 10 x 20.
    EXPECT_EQ(render.released.size(), 3u);
    doc.context->Render();
    EXPECT_EQ(render.generated.size(), 5u);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(SvgTest, CurrentColorIsWhiteForTheTintToColour) {
    ElementSvg* svg = Svg("icons/current.svg", "display: block; width: 8px; height: 8px; color: red");
    doc.Update();
    TextureHandle handle = 0;
    Vector2i size;
    ASSERT_TRUE(svg->GetTexture(handle, size));
    // The element's colour is red, yet the raster is white: multiplying white by a tint gives
    // exactly the tint, so one raster serves any colour.
    EXPECT_EQ(render.generated.back().At(4, 4), (Colourb{255, 255, 255, 255}));
}

TEST_F(SvgTest, AMissingOrMalformedFileDrawsNothingAndWarnsOnce) {
    for (const char* source : {"icons/none.svg", "icons/broken.svg", "icons/empty.svg"}) {
        SCOPED_TRACE(source);
        // Elements from earlier rounds stay in the document and are drawn again, so a count of one
        // also shows that they do not repeat their warnings.
        log.messages.clear();
        ElementSvg* svg = Svg(source, "display: block; width: 16px; height: 16px");
        doc.Update();
        TextureHandle handle = 0;
        Vector2i size;
        doc.context->Render();
        EXPECT_FALSE(svg->GetTexture(handle, size));
        svg->SetProperty("width", "24px"); // a new size tries again, quietly
        doc.Update();
        doc.context->Render();
        doc.context->Render();
        // These two lists are never cleared, so they must stay empty across all three sources.
        EXPECT_TRUE(render.generated.empty());
        EXPECT_TRUE(render.drawn.empty());
        // Asserted rather than expected, because the next line reads the first message.
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(source), std::string::npos) << log.messages[0];
    }
}

} // namespace
} // namespace docui
