// The UI render interface on lavapipe under the validation layer, drawing into an offscreen
// 100 x 100 target that is read back: blending, the 4-sample composite, a document's glyphs and
// icon, a growing vertex buffer, named images and a device change.
#include <gtest/gtest.h>

#include <docui/context.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/font_engine.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <fstream>

#include "pack_fixtures.h"
#include "shaderlib_vulkan_fixture.h"
#include "ui_render_quad.h"
#include "velkorui/rml_render_interface.h"

namespace velkorui::test {
namespace {

constexpr uint32_t kSize = 100;

// Channels unpacked to 0..255 in R, G, B, A order, unlike the B8G8R8A8 words they are read from.
struct Rgba {
    int r, g, b, a;
};

// Initialising the UI is left to each test, because the sample count has to be overridden before
// init.
class UiRenderVulkanTest : public QELD::test::ShaderLibraryVulkanTest {
protected:
    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        if (HasFatalFailure()) return;
        makeTarget();
    }
    void TearDown() override {
        // docui goes first, since it releases its textures through the UI's render interface. The
        // UI, the framebuffer and the target follow while the device still exists; the base class
        // comes last.
        if (docui::IsInitialised()) docui::Shutdown();
        ui.reset();
        framebuffer.reset();
        target.reset();
        ShaderLibraryVulkanTest::TearDown();
    }

    // Separate from SetUp so that the device change test can build the target again on its new
    // device. The target must exist before the framebuffer that refers to it.
    void makeTarget() {
        target = texture(kSize, kSize, vlarn::RenderFormat::B8G8R8A8_UNORM, vlarn::RenderTextureFlag::RENDER_TARGET);
        const vlarn::RenderTexture* attachments[] = {target.get()};
        vlarn::RenderFramebufferDescription description;
        description.colorAttachments = attachments;
        description.colorAttachmentsCount = 1;
        framebuffer = device->createFramebuffer(description);
    }

    docui::RenderInterface& rml() { return *ui.get_rml_interface(); }

    /// Clears the target to `clear`, runs `draw` between start and end, reads the target back.
    template <typename Draw> std::vector<uint32_t> frame(const float clear[4], Draw&& draw) {
        list->begin();
        const vlarn::RenderTextureBarrier toColour = {target.get(), vlarn::RenderTextureLayout::COLOR_WRITE};
        // The target must be in the colour layout before it is cleared or drawn to, so this is
        // recorded anew at the start of each frame.
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toColour, 1);
        list->setFramebuffer(framebuffer.get());
        // Cleared before start, because the UI blends over what the target already holds and does
        // not clear it.
        list->clearColor(0, clear, nullptr, 0);
        ui.start(list.get(), kSize, kSize);
        draw();
        ui.end(list.get(), framebuffer.get());
        // Recorded into the same list after the UI's end, so the copy sees the finished frame; the
        // buffer has its contents only once submitAndWait returns.
        auto readback = recordReadback(target.get(), kSize, kSize, 4, vlarn::RenderFormat::B8G8R8A8_UNORM);
        submitAndWait();
        return contents<uint32_t>(readback.get(), kSize * kSize);
    }
    // Over transparent black an untouched pixel reads back as 0 in all four channels, which lets
    // tests tell drawn from undrawn.
    template <typename Draw> std::vector<uint32_t> frame(Draw&& draw) {
        const float transparent[4] = {0, 0, 0, 0};
        return frame(transparent, draw);
    }

    static Rgba at(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) {
        // Rows are tightly packed, so (50, 50) is word 5050. Blue is the lowest byte: 0xFFFF0000
        // is opaque red.
        const uint32_t bgra = pixels[y * kSize + x];
        return {int((bgra >> 16) & 0xFF), int((bgra >> 8) & 0xFF), int(bgra & 0xFF), int(bgra >> 24)};
    }
    // The tolerance applies to each channel on its own; 0 asks for an exact match.
    static void expectNear(Rgba actual, Rgba expected, int tolerance, const char* what) {
        EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
        EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
        EXPECT_NEAR(actual.a, expected.a, tolerance) << what;
    }

    void draw(const Quad& quad, docui::TextureHandle texture = 0) {
        rml().RenderGeometry(quad.vertices, 4, quad.indices, 6, texture, {0, 0});
    }

    /// A red box at 50 % alpha over the whole target, cleared to blue.
    std::vector<uint32_t> halfRedOverBlue() {
        const float blue[4] = {0, 0, 1, 1};
        return frame(blue, [&] { draw(Quad(0, 0, kSize, kSize, {255, 0, 0, 128})); });
    }

    /// A document of a line of text and an SVG icon.
    docui::ElementDocument* showDocument() {
        // The test's name is part of the file name, so tests running at the same time do not
        // overwrite each other's icon.
        svgPath = std::string(::testing::TempDir()) + "/ui_render_icon_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".svg";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the document reads it.
        std::ofstream(svgPath) << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20' viewBox='0 0 10 10'>"
                                  "<rect width='10' height='10' fill='#ff0000'/></svg>";
        // The render interface is set before the library starts, and the font is loaded before the
        // document is laid out.
        docui::SetRenderInterface(ui.get_rml_interface());
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a pointer.
        EXPECT_TRUE(docui::Initialise());
        EXPECT_TRUE(docui::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        context = docui::CreateContext("ui", {int(kSize), int(kSize)});
        docui::ElementDocument* document = context->CreateDocument();
        document->SetInnerRML("<div>Hg</div><svg src='" + svgPath + "'></svg>");
        document->Show();
        // Lays the document out; tests afterwards call Render alone inside a frame.
        context->Update();
        return document;
    }

    /// Counts the icon's red pixels and the other drawn (glyph) pixels.
    static void countDocumentPixels(const std::vector<uint32_t>& pixels, int& glyph, int& icon) {
        glyph = icon = 0;
        for (uint32_t y = 0; y < kSize; y++) {
            for (uint32_t x = 0; x < kSize; x++) {
                const Rgba p = at(pixels, x, y);
                // The limits leave room for rounding: {255, 0, 0, 255} counts as icon, a faint
                // glyph edge with alpha 60 as glyph, and alpha 0 as neither.
                const bool red = p.r > 200 && p.g < 40 && p.b < 40 && p.a > 200;
                icon += red;
                glyph += !red && p.a > 0;
            }
        }
    }

    std::unique_ptr<vlarn::RenderTexture> target;
    std::unique_ptr<vlarn::RenderFramebuffer> framebuffer;
    RmlRenderInterface_QELD ui;
    // Owned by docui and valid until Shutdown.
    docui::Context* context = nullptr;
    std::string svgPath;
};

// Alpha 128 is 128 / 255 = 0.502, so red becomes 255 x 0.502 = 128 and blue 255 x 0.498 = 127.
// Alpha adds up to 128 + 127 = 255, so the opaque target stays opaque.
TEST_F(UiRenderVulkanTest, HalfAlphaRedOverBlue) {
    ui.init(renderInterface.get(), device.get());
    const std::vector<uint32_t> pixels = halfRedOverBlue();
    expectNear(at(pixels, 50, 50), {128, 0, 127, 255}, 1, "centre");
    // The corner shows that the quad reaches the first column and the last row.
    expectNear(at(pixels, 0, 99), {128, 0, 127, 255}, 1, "corner");
}

TEST_F(UiRenderVulkanTest, FourSampleCompositeGivesTheSamePixel) {
    // Comes before init, since pipelines are made for a fixed sample count.
    ui.override_sample_count_for_tests(4);
    ui.init(renderInterface.get(), device.get());
    const std::vector<uint32_t> pixels = halfRedOverBlue();
    // The layer holds red 128 with alpha 128 after the first blend; the composite adds 255 x (1 -
    // 128 / 255) = 127 of blue. Two roundings instead of one explain the wider tolerance.
    expectNear(at(pixels, 50, 50), {128, 0, 127, 255}, 2, "centre");
    // A frame without geometry composites nothing visible.
    const float blue[4] = {0, 0, 1, 1};
    // The composite still runs, but a fully transparent layer has to leave the blue exactly as it
    // was.
    const std::vector<uint32_t> empty = frame(blue, [] {});
    expectNear(at(empty, 50, 50), {0, 0, 255, 255}, 0, "empty frame");
    // An edge a quarter into a pixel covers one of its four samples (none at one sample).
    const float black[4] = {0, 0, 0, 1};
    // The quad ends at x = 50.25. Of the four standard sample positions in pixel 50, at 0.125,
    // 0.375, 0.625 and 0.875, only the first is covered.
    const std::vector<uint32_t> edge = frame(black, [&] { draw(Quad(0, 0, 50.25f, kSize)); });
    // One sample of four gives 255 / 4, about 64. The tolerance of 16 keeps this clear of 0, the
    // result at one sample, and of 128, the result for two samples.
    EXPECT_NEAR(at(edge, 50, 50).r, 64, 16);
    expectNear(at(edge, 49, 50), {255, 255, 255, 255}, 0, "inside the edge");
}

TEST_F(UiRenderVulkanTest, TransformsScissorsAndTranslationPlaceGeometry) {
    ui.init(renderInterface.get(), device.get());
    // Column-major translation by (40, 0).
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 40, 0, 0, 1};
    const Quad quad(0, 0, 10, 10);
    const std::vector<uint32_t> pixels = frame([&] {
        // A transform stays in force for later draws until it is replaced; null brings back the
        // identity, without which the next quad would land at 40..50 as well.
        rml().SetTransform(shift);
        draw(quad);                                                  // 40..50 x 0..10
        rml().SetTransform(nullptr);
        rml().RenderGeometry(quad.vertices, 4, quad.indices, 6, 0, {0, 60}); // 0..10 x 60..70
        rml().EnableScissorRegion(true);
        rml().SetScissorRegion(80, 80, 5, 5);
        // The quad covers both points checked outside the scissor, (75, 75) and (90, 90), so their
        // being empty is the scissor's doing.
        draw(Quad(70, 70, kSize, kSize)); // only 80..85
        rml().EnableScissorRegion(false);
    });
    expectNear(at(pixels, 45, 5), {255, 255, 255, 255}, 0, "transformed");
    // The quad's own coordinates contain (5, 5), so white here would mean that the transform had
    // been ignored.
    expectNear(at(pixels, 5, 5), {0, 0, 0, 0}, 0, "untransformed origin");
    expectNear(at(pixels, 5, 65), {255, 255, 255, 255}, 0, "translated");
    expectNear(at(pixels, 82, 82), {255, 255, 255, 255}, 0, "inside the scissor");
    expectNear(at(pixels, 75, 75), {0, 0, 0, 0}, 0, "outside the scissor");
    expectNear(at(pixels, 90, 90), {0, 0, 0, 0}, 0, "outside the scissor");
}

// Guards growth in the middle of a frame: commands already recorded refer to the first buffer,
// which must keep its contents until the frame has been executed.
TEST_F(UiRenderVulkanTest, FiftyThousandVerticesGrowTheBufferWithinTheFrame) {
    ui.init(renderInterface.get(), device.get());
    constexpr int kQuads = 12500;
    std::vector<docui::Vertex> vertices;
    std::vector<uint32_t> indices;
    for (int q = 0; q < kQuads; q++) {
        const bool last = q == kQuads - 1;
        // All quads but the last lie outside the target, so a green corner proves that the very
        // end of the large upload arrived.
        const Quad quad = last ? Quad(90, 90, 100, 100, {0, 255, 0, 255}) : Quad(-20, -20, -10, -10);
        for (const docui::Vertex& v : quad.vertices) vertices.push_back(v);
        // Each quad's indices 0..3 are moved to its own four vertices; the last quad starts at
        // 12499 x 4 = 49996 and ends at 49999.
        for (uint32_t i : quad.indices) indices.push_back(uint32_t(q * 4) + i);
    }
    ASSERT_EQ(vertices.size(), 50000u);
    const std::vector<uint32_t> pixels = frame([&] {
        draw(Quad(0, 0, 10, 10, {0, 0, 255, 255})); // drawn from the first buffer
        rml().RenderGeometry(vertices.data(), int(vertices.size()), indices.data(), int(indices.size()), 0, {0, 0});
    });
    expectNear(at(pixels, 5, 5), {0, 0, 255, 255}, 0, "first draw");
    expectNear(at(pixels, 95, 95), {0, 255, 0, 255}, 0, "last quad");
}

TEST_F(UiRenderVulkanTest, DocumentTextAndIconRender) {
    ui.init(renderInterface.get(), device.get());
    showDocument();
    const std::vector<uint32_t> pixels = frame([&] { context->Render(); });
    int glyph = 0, icon = 0;
    countDocumentPixels(pixels, glyph, icon);
    // Only a lower limit, as the exact glyph coverage depends on the font; the icon's edges fall
    // on whole pixels and can be counted exactly.
    EXPECT_GT(glyph, 30);
    EXPECT_EQ(icon, 400); // 20 x 20
}

TEST_F(UiRenderVulkanTest, DeviceChangeDrawsTheSamePixelsAgain) {
    ui.init(renderInterface.get(), device.get());
    showDocument();
    const std::vector<uint32_t> before = frame([&] { context->Render(); });
    // Called while the old device still exists, so that the UI can release what it made there.
    ui.set_device(nullptr, nullptr);
    // The font atlas textures are dropped as well, so glyphs have to be uploaded again on the new
    // device.
    EXPECT_EQ(docui::FontEngine::GetNumAtlasTextures(), 0);
    // A new device, as after a loss.
    framebuffer.reset();
    // What belongs to the old device goes before the device itself, which is destroyed when the
    // new one is assigned below.
    target.reset();
    fence.reset();
    list.reset();
    queue.reset();
    device = renderInterface->createDevice("");
    ASSERT_NE(device, nullptr);
    queue = device->createCommandQueue(vlarn::RenderCommandListType::DIRECT);
    list = queue->createCommandList();
    fence = device->createCommandFence();
    makeTarget();
    ui.set_device(renderInterface.get(), device.get());
    // There is no Update and no reload: the document still uses its old handles, and the UI has to
    // bring the images behind them back.
    const std::vector<uint32_t> after = frame([&] { context->Render(); });
    int glyph = 0, icon = 0;
    countDocumentPixels(after, glyph, icon);
    EXPECT_GT(glyph, 30);
    EXPECT_EQ(icon, 400); // 20 x 20
    // Compares all 10,000 pixels, which also catches glyphs that moved within the atlas and were
    // drawn from the wrong place.
    EXPECT_EQ(before, after);
}

/// Loads `name` and draws it over (0, 0)-(w, h); the handle is 0 when loading failed.
class UiImageVulkanTest : public UiRenderVulkanTest {
protected:
    void SetUp() override {
        UiRenderVulkanTest::SetUp();
        if (HasFatalFailure()) return;
        ui.init(renderInterface.get(), device.get());
    }
    std::vector<uint32_t> loadAndDraw(const std::string& name, docui::Vector2i& size, bool& loaded) {
        docui::TextureHandle handle = 0;
        return frame([&] {
            // Loads inside the frame, between start and end, so the upload and the first use share
            // one frame. The result goes out through a reference, so the test can assert on it
            // after the frame has been submitted.
            loaded = rml().LoadTexture(handle, size, name);
            if (loaded) draw(Quad(0, 0, float(size.x), float(size.y)), handle);
        });
    }
    static std::vector<uint8_t> twoByTwo() {
        // Red and green on top, blue and white below, as R, G, B, A bytes. Four different colours
        // reveal swapped channels as well as flipped rows or columns.
        return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    }
    void expectTwoByTwo(const std::vector<uint32_t>& pixels) {
        expectNear(at(pixels, 0, 0), {255, 0, 0, 255}, 0, "top left");
        expectNear(at(pixels, 1, 0), {0, 255, 0, 255}, 0, "top right");
        expectNear(at(pixels, 0, 1), {0, 0, 255, 255}, 0, "bottom left");
        expectNear(at(pixels, 1, 1), {255, 255, 255, 255}, 0, "bottom right");
    }
};

TEST_F(UiImageVulkanTest, Rgba32ImageReadsBackItsFourPixelsAndTheFirstRegistrationStays) {
    ui.queue_image_from_rgba32("thumb", twoByTwo(), 2, 2);
    // A second image under a name already taken is ignored; had it won, the pixels would be 0x80
    // grey.
    ui.queue_image_from_rgba32("thumb", std::vector<uint8_t>(16, 0x80), 2, 2);
    docui::Vector2i size;
    bool loaded = false;
    const std::vector<uint32_t> pixels = loadAndDraw("thumb", size, loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(size, (docui::Vector2i{2, 2}));
    expectTwoByTwo(pixels);
    docui::TextureHandle first = 0, second = 0;
    EXPECT_TRUE(rml().LoadTexture(first, size, "thumb"));
    EXPECT_TRUE(rml().LoadTexture(second, size, "thumb"));
    // Each load makes a handle of its own, even for the same name, so releasing one does not take
    // the other away.
    EXPECT_NE(first, second);
}

TEST_F(UiImageVulkanTest, UnknownNameIsTheTransparentTexture) {
    docui::TextureHandle handle = 0;
    docui::Vector2i size;
    // A name nobody registered counts as loaded and gives the reserved 1 x 1 transparent texture,
    // unlike a registered image that cannot be decoded.
    EXPECT_TRUE(rml().LoadTexture(handle, size, "never registered"));
    EXPECT_EQ(handle, 1u);
    EXPECT_EQ(size, (docui::Vector2i{1, 1}));
}

TEST_F(UiImageVulkanTest, PngAndDdsFilesDecode) {
    std::vector<uint8_t> png;
    // The writer may deliver the file in several pieces, so the callback appends. The last
    // argument is the row stride: 2 pixels x 4 bytes = 8.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, 2, 2, 4, twoByTwo().data(), 8);
    QELD::test::DDSFile dds;
    dds.width = dds.height = 2;
    // The DXGI format number is carried by the extended header, so this has to be set for it to
    // count.
    dds.extended = true;
    dds.dxgiFormat = 28; // R8G8B8A8_UNORM
    dds.data = twoByTwo();
    ui.queue_image_from_bytes("png", png);
    ui.queue_image_from_bytes("dds", QELD::test::makeDDS(dds));
    for (const char* name : {"png", "dds"}) {
        docui::Vector2i size;
        bool loaded = false;
        const std::vector<uint32_t> pixels = loadAndDraw(name, size, loaded);
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(size, (docui::Vector2i{2, 2})) << name;
        expectTwoByTwo(pixels);
    }
}

// These names are registered, so a failed decode is reported as false instead of falling back to
// the transparent texture.
TEST_F(UiImageVulkanTest, BrokenImagesFailWithoutATexture) {
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    // A correct eight-byte PNG signature followed by junk: recognised as PNG, then refused by the
    // decoder.
    std::vector<uint8_t> brokenPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    ui.queue_image_from_bytes("jpeg", jpeg);
    ui.queue_image_from_bytes("three", {0x89, 'P', 'N'});
    ui.queue_image_from_bytes("empty", {});
    ui.queue_image_from_bytes("broken png", brokenPng);
    // The byte count agrees with 0 x 0, yet it is refused; GenerateTexture, by contrast, accepts
    // an empty size and gives handle 0.
    ui.queue_image_from_rgba32("zero", {}, 0, 0);
    // A 2 x 2 image needs exactly 2 x 2 x 4 = 16 bytes; one too few and one too many are both
    // refused.
    ui.queue_image_from_rgba32("short", std::vector<uint8_t>(15), 2, 2);
    ui.queue_image_from_rgba32("long", std::vector<uint8_t>(17), 2, 2);
    ui.queue_image_from_rgba32("wrapping", std::vector<uint8_t>(16), 0x80000001u, 2);
    // The data has the right length for 16385 x 1, so the width alone is the reason for the
    // refusal.
    ui.queue_image_from_rgba32("too wide", std::vector<uint8_t>(16385 * 4), 16385, 1);
    for (const char* name : {"jpeg", "three", "empty", "broken png", "zero", "short", "long", "wrapping", "too wide"}) {
        docui::TextureHandle handle = 0;
        docui::Vector2i size;
        EXPECT_FALSE(rml().LoadTexture(handle, size, name)) << name;
    }
    const uint8_t pixels[4] = {255, 255, 255, 255};
    docui::TextureHandle next = 0;
    ASSERT_TRUE(rml().GenerateTexture(next, pixels, {1, 1}));
    EXPECT_EQ(next, 2u); // the failures used up no handle
}

TEST_F(UiImageVulkanTest, ForgottenNameRegisteredAgainShowsTheNewImage) {
    ui.queue_image_from_rgba32("mod texture", std::vector<uint8_t>(16, 0x40), 2, 2);
    docui::TextureHandle handle = 0;
    docui::Vector2i size;
    ASSERT_TRUE(rml().LoadTexture(handle, size, "mod texture"));
    // Requests take effect in the order queued. Without the forget in between, the first
    // registration would stay and the grey image would show again.
    ui.queue_forget_image("mod texture");
    ui.queue_image_from_rgba32("mod texture", twoByTwo(), 2, 2);
    bool loaded = false;
    const std::vector<uint32_t> pixels = loadAndDraw("mod texture", size, loaded);
    ASSERT_TRUE(loaded);
    expectTwoByTwo(pixels);
    ui.queue_forget_image("mod texture");
    // Once forgotten, the name is unknown again and loads as the transparent texture.
    EXPECT_TRUE(rml().LoadTexture(handle, size, "mod texture"));
    EXPECT_EQ(handle, 1u);
}

} // namespace
} // namespace velkorui::test
