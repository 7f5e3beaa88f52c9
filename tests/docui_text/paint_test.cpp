#include "png_image.h"
#include "software_render_interface.h"
#include "test_fonts.h"

#include <docui/docui.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#ifndef DOCUI_GOLDEN_DIR
#error "DOCUI_GOLDEN_DIR names the folder of the golden images"
#endif

namespace docui::testing {
namespace {

// The block elements of the base sheet, and theme colours of the interface: Background,
// Primary, Text and ModalOverlay.
constexpr const char* kThemeSheet = R"(
body, div, p { display: block; }
body { height: 100%; font-family: "DejaVu Sans"; font-size: 20dp; color: #F2F2F2; background-color: #08090C; }
)";

/// A context with one shown document, painted through the software interface.
class PaintTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        target_ = std::make_unique<SoftwareRenderInterface>(320, 160);
        SetRenderInterface(target_.get());
        Initialise();
        ASSERT_TRUE(LoadFontFace(kDejaVuSans));
        ASSERT_TRUE(LoadFontFace(kDejaVuSansBold));
    }
    void TearDown() override {
        Shutdown();
        SetRenderInterface(nullptr);
        target_.reset();
        FontTest::TearDown();
    }

    /// Lays out and paints the markup with the sheet (after the theme's) at a density ratio. A
    /// second call hides the document of the first.
    void Paint(const std::string& sheet, const std::string& markup, float ratio = 1.0f) {
        if (context_ == nullptr) context_ = CreateContext("main", {target_->GetWidth(), target_->GetHeight()});
        ASSERT_NE(context_, nullptr);
        if (document_ != nullptr) document_->Hide();
        context_->SetDensityIndependentPixelRatio(ratio);
        document_ = context_->CreateDocument();
        document_->SetStyleSheetContainer(Factory::InstanceStyleSheetString(kThemeSheet + sheet, "paint test"));
        document_->SetInnerRML(markup);
        document_->Show();
        Repaint();
    }
    void Repaint() {
        context_->Update();
        target_->Clear({0, 0, 0, 255});
        context_->Render();
    }

    /// Compares the picture with golden/<name>.png: every channel within 8 of it, but for a
    /// few pixels of glyph edges (0.2 %). DOCUI_UPDATE_GOLDENS=1 writes the golden instead.
    void ExpectGolden(const std::string& name) {
        const std::string golden = std::string(DOCUI_GOLDEN_DIR) + "/" + name + ".png";
        const int w = target_->GetWidth(), h = target_->GetHeight();
        if (std::getenv("DOCUI_UPDATE_GOLDENS")) {
            ASSERT_TRUE(WritePng(golden, w, h, target_->GetPixels()));
            return;
        }
        int gw = 0, gh = 0;
        std::vector<uint8_t> expected;
        ASSERT_TRUE(ReadPng(golden, gw, gh, expected)) << golden;
        ASSERT_EQ(gw, w);
        ASSERT_EQ(gh, h);
        int off = 0, worst = 0;
        const auto& actual = target_->GetPixels();
        for (size_t i = 0; i < actual.size(); i += 4) {
            int d = 0;
            for (int ch = 0; ch < 4; ++ch) d = std::max(d, std::abs(actual[i + ch] - expected[i + ch]));
            worst = std::max(worst, d);
            off += d > 8;
        }
        if (off > w * h / 500) {
            const std::string written = ::testing::TempDir() + name + ".actual.png";
            WritePng(written, w, h, actual);
            ADD_FAILURE() << off << " pixels differ from " << golden << " (worst by " << worst << "); see " << written;
        }
    }

    Colourb Pixel(int x, int y) const { return target_->GetPixel(x, y); }

    std::unique_ptr<SoftwareRenderInterface> target_;
    Context* context_ = nullptr;
    ElementDocument* document_ = nullptr;
};

// The primary button of the menus, 72 dp: 1.1 dp Primary border at alpha 204 around a
// Primary background at alpha 13, 12 dp radii, a 28 dp bold label in Text.
constexpr const char* kButtonSheet = R"(
body { display: flex; padding: 20px; align-items: flex-start; }
button { box-sizing: border-box; display: flex; position: relative; flex-direction: row; align-items: center;
  justify-content: center; padding-left: 21.8dp; padding-right: 21.8dp; height: 69.8dp; min-height: 69.8dp;
  max-height: 69.8dp; border: 1.1dp; border-radius: 12dp; border-top-color: #1D5DE2CC;
  border-right-color: #1D5DE2CC; border-bottom-color: #1D5DE2CC; border-left-color: #1D5DE2CC;
  background-color: #1D5DE20D; }
div.label { font-size: 28dp; font-weight: bold; }
)";

TEST_F(PaintTest, PrimaryButtonGolden) {
    Paint(kButtonSheet, R"(<button id="b"><div class="label">Start game</div></button>)");
    Element* button = document_->GetElementById("b");
    ASSERT_NE(button, nullptr);
    EXPECT_NEAR(button->GetOffsetHeight(), 69.8f, 0.01f);
    ExpectGolden("primary_button");
    // The tinted inside (Primary at 13 over the page's blue of 12), the top border (Primary at
    // 204 over that), a corner outside the radius.
    const Vector2f at = button->GetAbsoluteOffset();
    const Colourb inside = Pixel(static_cast<int>(at.x + 6), static_cast<int>(at.y + 35));
    const double tinted = 12 + (0xE2 - 12) * 13 / 255.0;
    EXPECT_NEAR(inside.blue, tinted, 1.5);
    const Colourb border = Pixel(static_cast<int>(at.x + 40), static_cast<int>(at.y));
    EXPECT_NEAR(border.blue, 0xE2 * 0.8 + tinted * 0.2, 1.5);
    EXPECT_EQ(Pixel(static_cast<int>(at.x), static_cast<int>(at.y)), Pixel(2, 2));
}

TEST_F(PaintTest, SameButtonAtTwiceTheDensityIsTwiceTheSize) {
    Paint(kButtonSheet, R"(<button id="b"><div class="label">OK</div></button>)", 2.0f);
    Element* button = document_->GetElementById("b");
    EXPECT_NEAR(button->GetOffsetHeight(), 139.6f, 0.01f);
    // The label was rasterised at 56 px: its ink is about twice as tall as the 28 px cap height.
    int top = 1000, bottom = -1;
    for (int y = 0; y < target_->GetHeight(); ++y)
        for (int x = 0; x < target_->GetWidth(); ++x)
            if (Pixel(x, y).red > 200) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_NEAR(bottom - top + 1, 56 * 0.729, 3); // DejaVu Sans Bold caps are 0.729 em
}

// A chevron pointing down (a "V" with 2 px strokes), white on transparent.
std::vector<uint8_t> Chevron(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    const float half = size / 2.0f, top = size / 4.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float stroke = top + (half - std::abs(px - half)); // y of the V at this column
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = std::abs(py - stroke) < 2.0f ? 255 : 0;
        }
    return rgba;
}

TEST_F(PaintTest, CaretRotatedHalfATurnGolden) {
    target_->AddImage("icons/Caret", {24, 24}, Chevron(24));
    Paint(R"(
body { display: flex; flex-direction: row; padding: 40px; column-gap: 40px; }
img { width: 48dp; height: 48dp; image-color: #1D5DE2; }
#up { transform: rotate2d(180deg); }
)",
          R"(<img id="down" src="icons/Caret"/><img id="up" src="icons/Caret"/>)");
    ExpectGolden("caret_rotated");
    // The unrotated chevron's point is at its bottom; rotated, at its top.
    const auto column_ink = [&](Element* e, bool top_half) {
        const Vector2f at = e->GetAbsoluteOffset(BoxArea::Content);
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 20; x < 28; ++x)
                ink += Pixel(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y + (top_half ? 0 : 24)).blue > 100;
        return ink;
    };
    Element* down = document_->GetElementById("down");
    Element* up = document_->GetElementById("up");
    EXPECT_GT(column_ink(down, false), column_ink(down, true));
    EXPECT_GT(column_ink(up, true), column_ink(up, false));
    // Tinted by image-color: blue, no red.
    bool any = false;
    for (int y = 0; y < target_->GetHeight(); ++y)
        for (int x = 0; x < target_->GetWidth(); ++x)
            if (Pixel(x, y).blue > 200) {
                any = true;
                EXPECT_LT(Pixel(x, y).red, 0x30);
            }
    EXPECT_TRUE(any);
}

TEST_F(PaintTest, TranslucentOverlayGolden) {
    Paint(R"(
#content { margin: 10px; padding: 10px; background-color: #1D5DE2; border: 4px; border-radius: 0 20px 0 20px;
  border-top-color: #FF351F; border-right-color: #3FD26B; border-bottom-color: #F2F2F2; border-left-color: #F5C518; }
#clip { width: 100px; height: 20px; overflow-x: hidden; overflow-y: hidden; background-color: #303030; }
#wide { width: 300px; height: 40px; background-color: #F5C518; }
#overlay { position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #020712E5; }
#modal { position: absolute; left: 160px; top: 60px; width: 140px; height: 80px; opacity: 0.5;
  background-color: #F2F2F2; color: #08090C; border-radius: 8px; }
)",
          R"(<div id="content">Behind the overlay<div id="clip"><div id="wide"/></div></div>)"
          R"(<div id="overlay"><div id="modal">Half</div></div>)");
    ExpectGolden("translucent_overlay");
    // The overlay darkens what lies under it: ModalOverlay at alpha 229 over Primary.
    const Colourb under = Pixel(20, 50);
    EXPECT_NEAR(under.blue, 0x12 * 229 / 255.0 + 0xE2 * 26 / 255.0, 2);
    // Overflow hidden: the yellow child is cut at the 100 px wide box (its left edge at 14 + 10).
    Element* clip = document_->GetElementById("clip");
    const Vector2f c = clip->GetAbsoluteOffset();
    const int y = static_cast<int>(c.y) + 5;
    EXPECT_GT(Pixel(static_cast<int>(c.x) + 95, y).red, Pixel(static_cast<int>(c.x) + 105, y).red + 10);
    // Opacity multiplies down: the modal at 0.5 over the overlay.
    const Colourb modal = Pixel(230, 70);
    EXPECT_NEAR(modal.red, 0xF2 * 0.5 + under.red * 0.5, 3);
}

// The interface's thin lines at small window sizes (a density ratio of the window's height over
// 1080): a 1.1 dp border and a 2 dp slider track come to less than a pixel, at any offset. Each
// side of the border and the track still shows, whole pixels thick.
TEST_F(PaintTest, ThinBordersAndTracksShowAtEverySmallScaleAndOffset) {
    struct Case {
        int window_height;
        float offset; ///< px of padding above the box and the track
    };
    std::vector<Case> cases;
    for (int height : {450, 600, 720}) {
        for (int tenth = 0; tenth < 10; ++tenth) cases.push_back({height, tenth / 10.0f});
    }
    const Colourb red{255, 0, 0, 255}, green{0, 255, 0, 255};
    for (const Case& c : cases) {
        const float ratio = c.window_height / 1080.0f;
        const std::string sheet = "body { padding-top: " + std::to_string(c.offset) + "px; padding-left: " +
                                  std::to_string(c.offset) + "px; }\n" + R"(
#ring { width: 60px; height: 30px; border: 1.1dp; border-radius: 8dp; border-top-color: #FF0000;
  border-right-color: #FF0000; border-bottom-color: #FF0000; border-left-color: #FF0000; }
#track { margin-top: 7.3px; width: 80px; height: 2dp; background-color: #00FF00; }
)";
        Paint(sheet, R"(<div id="ring"/><div id="track"/>)", ratio);
        const std::string where = std::to_string(c.window_height) + " high, offset " + std::to_string(c.offset);
        // Pixels of the colour along a column or a row, inside the picture.
        const int w = target_->GetWidth(), h = target_->GetHeight();
        const auto rows_of = [&](int x, Colourb colour, int from, int to) {
            int rows = 0;
            for (int y = std::max(from, 0); y < std::min(to, h); ++y) rows += Pixel(x, y) == colour;
            return rows;
        };
        const auto columns_of = [&](int y, Colourb colour, int from, int to) {
            int columns = 0;
            if (y < 0 || y >= h) return columns;
            for (int x = std::max(from, 0); x < std::min(to, w); ++x) columns += Pixel(x, y) == colour;
            return columns;
        };
        const Element* ring = document_->GetElementById("ring");
        const Vector2f at = ring->GetAbsoluteOffset();
        const int top = static_cast<int>(at.y), left = static_cast<int>(at.x);
        const int mid_x = left + 30, mid_y = top + 15;
        EXPECT_GE(rows_of(mid_x, red, 0, mid_y), 1) << "top border, " << where;
        EXPECT_GE(rows_of(mid_x, red, mid_y, top + 34), 1) << "bottom border, " << where;
        EXPECT_GE(columns_of(mid_y, red, 0, mid_x), 1) << "left border, " << where;
        EXPECT_GE(columns_of(mid_y, red, mid_x, left + 64), 1) << "right border, " << where;
        // Each rounded corner, in the square its arc takes (the sides start past it), with a pixel
        // to spare outside the box.
        const float r = 8 * ratio, l = at.x, t = at.y;
        const float rr = at.x + ring->GetOffsetWidth(), b = at.y + ring->GetOffsetHeight();
        const auto lo = [](float edge) { return static_cast<int>(std::floor(edge)) - 1; };
        const auto hi = [](float edge) { return static_cast<int>(std::floor(edge)) + 2; };
        const int xs[4][2] = {{lo(l), static_cast<int>(std::floor(l + r))},
                              {static_cast<int>(std::ceil(rr - r)), hi(rr)},
                              {static_cast<int>(std::ceil(rr - r)), hi(rr)},
                              {lo(l), static_cast<int>(std::floor(l + r))}};
        const int ys[4][2] = {{lo(t), static_cast<int>(std::floor(t + r))},
                              {lo(t), static_cast<int>(std::floor(t + r))},
                              {static_cast<int>(std::ceil(b - r)), hi(b)},
                              {static_cast<int>(std::ceil(b - r)), hi(b)}};
        for (int k = 0; k < 4; ++k) {
            int lit = 0;
            for (int y = ys[k][0]; y < ys[k][1]; ++y) lit += columns_of(y, red, xs[k][0], xs[k][1]);
            EXPECT_GE(lit, 1) << "corner " << k << ", " << where;
        }
        const Element* track = document_->GetElementById("track");
        const int track_top = static_cast<int>(track->GetAbsoluteOffset().y);
        const int track_rows = rows_of(left + 40, green, track_top - 2, track_top + 4);
        EXPECT_GE(track_rows, 1) << "track, " << where;
        EXPECT_LE(track_rows, static_cast<int>(std::ceil(2 * ratio))) << "track, " << where;
    }
}

TEST_F(PaintTest, PositionedChildrenPaintAboveLaterInFlowSiblings) {
    Paint(R"(
#a { position: relative; width: 100px; height: 40px; }
#ring { position: absolute; left: 0; top: 0; width: 60px; height: 60px; background-color: #FF0000; }
#b { width: 100px; height: 40px; background-color: #00FF00; }
)",
          R"(<div id="a"><div id="ring"/></div><div id="b"/>)");
    // The ring reaches into #b's box and lies above it, although #b comes later in the tree:
    // #a is positioned, so it and its subtree paint after the in-flow #b.
    EXPECT_EQ(Pixel(30, 50), (Colourb{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(80, 50), (Colourb{0, 255, 0, 255}));
}

TEST_F(PaintTest, DocumentsPaintInFrontOrderAndHiddenOnesNotAtAll) {
    Paint("div { width: 50px; height: 50px; background-color: #FF0000; }", "<div/>");
    ElementDocument* red = document_;
    ElementDocument* green = context_->CreateDocument();
    green->SetStyleSheetContainer(Factory::InstanceStyleSheetString(
        "body, div { display: block; } div { width: 50px; height: 50px; background-color: #00FF00; }", "green"));
    green->SetInnerRML("<div/>");
    green->Show();
    Repaint();
    EXPECT_EQ(Pixel(25, 25), (Colourb{0, 255, 0, 255}));
    red->PullToFront();
    Repaint();
    EXPECT_EQ(Pixel(25, 25), (Colourb{255, 0, 0, 255}));
    red->Hide();
    Repaint();
    EXPECT_EQ(Pixel(25, 25), (Colourb{0, 255, 0, 255}));
}

TEST_F(PaintTest, VisibilityHiddenHidesTheBoxButNotVisibleChildren) {
    Paint(R"(
#outer { visibility: hidden; width: 100px; height: 60px; background-color: #FF0000; }
#inner { visibility: visible; width: 40px; height: 20px; background-color: #00FF00; }
)",
          R"(<div id="outer"><div id="inner"/></div>)");
    EXPECT_EQ(Pixel(10, 10), (Colourb{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(80, 40), (Colourb{8, 9, 12, 255}));
}

TEST_F(PaintTest, EveryFrameSendsItsGeometryAgainAndPaintOnlyChangesNeedNoLayout) {
    Paint("#box { width: 50px; height: 50px; background-color: #FF0000; }", R"(<div id="box"/>)");
    const int draws = target_->GetNumDrawCalls();
    EXPECT_GT(draws, 0);
    Repaint();
    EXPECT_EQ(target_->GetNumDrawCalls(), 2 * draws);
    const uint64_t layouts = context_->GetLayoutCount();
    document_->GetElementById("box")->SetProperty("background-color", "#0000FF");
    Repaint();
    EXPECT_EQ(context_->GetLayoutCount(), layouts);
    EXPECT_EQ(Pixel(25, 25), (Colourb{0, 0, 255, 255}));
}

TEST_F(PaintTest, ImagesGiveBackTheirTextures) {
    target_->AddImage("a", {4, 4}, std::vector<uint8_t>(64, 255));
    target_->AddImage("b", {8, 2}, std::vector<uint8_t>(64, 255));
    Paint("", R"(<img id="i" src="a"/><img src="missing"/>)");
    Element* image = document_->GetElementById("i");
    EXPECT_EQ(image->GetBox().GetSize(), (Vector2f{4, 4})) << "natural size";
    const int textures = target_->GetNumTextures();
    EXPECT_TRUE(ReleaseTexture("a"));
    EXPECT_FALSE(ReleaseTexture("nothing"));
    EXPECT_EQ(target_->GetNumTextures(), textures - 1);
    Repaint();
    EXPECT_EQ(target_->GetNumTextures(), textures);
    image->SetAttribute("src", "b");
    Repaint();
    EXPECT_EQ(image->GetBox().GetSize(), (Vector2f{8, 2}));
    EXPECT_EQ(target_->GetNumTextures(), textures);
    ReleaseTextures(); // also the glyph atlases
    EXPECT_EQ(target_->GetNumTextures(), 0);
    Repaint();
    EXPECT_GT(target_->GetNumTextures(), 0);
    ElementPtr removed = image->GetParentNode()->RemoveChild(image);
    const int before = target_->GetNumTextures();
    removed.reset();
    EXPECT_EQ(target_->GetNumTextures(), before - 1);
}

TEST_F(PaintTest, LayoutMeasuresWithTheLoadedFaces) {
    Paint("p { font-size: 20dp; letter-spacing: 1px; }", R"(<p id="p">Settings &amp; more</p>)", 1.5f);
    auto* text = static_cast<ElementText*>(document_->GetElementById("p")->GetChild(0));
    ASSERT_EQ(text->GetFragments().size(), 1u);
    const FontFaceHandle face = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 30);
    EXPECT_NEAR(text->GetFragments()[0].width, FontEngine::GetStringWidth(face, "Settings & more", 1), 0.01f);
    EXPECT_NEAR(text->GetFragments()[0].baseline, FontEngine::GetMetrics(face).ascent, 0.01f);
}

TEST_F(PaintTest, DocumentTextWrapsAt200PixelsWithTheFaceWidths) {
    const std::string words = "Every controller keeps its own profile of bindings for the game";
    Paint("p { width: 200px; font-size: 20dp; }", "<p id=\"p\">" + words + "</p>");
    auto* text = static_cast<ElementText*>(document_->GetElementById("p")->GetChild(0));
    const FontFaceHandle face = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 20);
    const auto& fragments = text->GetFragments();
    ASSERT_GE(fragments.size(), 3u);
    std::string joined;
    for (const TextFragment& f : fragments) {
        std::string line = f.text;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        EXPECT_LE(FontEngine::GetStringWidth(face, line), 200.0f) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, words);
    // Painted: ink on as many text rows as there are lines.
    int ink_rows = 0;
    for (int y = 0; y < target_->GetHeight(); ++y) {
        bool ink = false;
        for (int x = 0; x < 200 && !ink; ++x) ink = Pixel(x, y).red > 128;
        ink_rows += ink;
    }
    EXPECT_GT(ink_rows, static_cast<int>(fragments.size()) * 10);
}

TEST_F(PaintTest, TextWithoutAnyFontDrawsNothing) {
    FontEngine::Shutdown();
    Paint("", "<p>No font at all</p>");
    for (int y = 0; y < target_->GetHeight(); ++y)
        for (int x = 0; x < target_->GetWidth(); ++x) ASSERT_EQ(Pixel(x, y), (Colourb{8, 9, 12, 255}));
}

/// A clock standing still while it lives, so that the caret's blink is known.
class StillClock : public SystemInterface {
public:
    StillClock() { SetSystemInterface(this); }
    ~StillClock() override { SetSystemInterface(nullptr); }
    double GetElapsedTime() override { return 50; }
};

TEST_F(PaintTest, SelectedInputTextGolden) {
    StillClock clock;
    Paint(R"(
body { padding: 20px; }
input { display: block; width: 240px; height: 32px; padding: 4px; border: 1px; border-radius: 4px;
  border-top-color: #1D5DE2; border-right-color: #1D5DE2; border-bottom-color: #1D5DE2; border-left-color: #1D5DE2;
  focus: auto; }
)",
          R"(<input id="name" value="Velkored Gorvanda"/>)");
    auto* input = static_cast<ElementFormControlInput*>(document_->GetElementById("name"));
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->Focus());
    for (int i = 0; i < 8; ++i) context_->ProcessKeyDown(Key::Left, kModifierShift); // "Gorvanda"
    Repaint();
    ExpectGolden("input_selection");
    // The glyphs lie over the highlight: inside it the text keeps its own colour, and the
    // highlight shows blue between the glyphs.
    const Rectangle r = input->GetSelectionRectangle();
    const Vector2f at = input->GetAbsoluteOffset(BoxArea::Border);
    int brightest = 0, blue = 0;
    for (int y = static_cast<int>(at.y + r.Top()) + 1; y < static_cast<int>(at.y + r.Bottom()) - 1; ++y)
        for (int x = static_cast<int>(at.x + r.Left()) + 2; x < static_cast<int>(at.x + r.Right()) - 1; ++x) {
            brightest = std::max(brightest, static_cast<int>(Pixel(x, y).red));
            blue += Pixel(x, y).blue > Pixel(x, y).red + 40;
        }
    EXPECT_GE(brightest, 0xF0);
    EXPECT_GT(blue, 0);
    // Outside it, the background stays.
    EXPECT_EQ(Pixel(static_cast<int>(at.x + r.Left()) - 30, static_cast<int>(at.y + r.Top()) + 1),
              (Colourb{8, 9, 12, 255}));
}

} // namespace
} // namespace docui::testing
