// The gallery of the controls drawn headless against its golden images: each control's row in the
// normal, hover, focus and disabled states. VELKORUI_UPDATE_GOLDENS=1 writes the goldens instead.
#include "headless_gallery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "png_image.h"

namespace velkorui::gallery {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kTime = 1'000'000'000;

/// The test runs in the folder that holds the program's assets, as the program does.
class GalleryTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(fs::path(VELKOR_GALLERY_ASSETS_DIR).parent_path());
    }
    void TearDown() override { fs::current_path(previous_); }

    /// Pixels whose channels differ by more than 8.
    static int differing(const Picture& a, const Picture& b) {
        int off = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            int d = 0;
            for (int ch = 0; ch < 4; ++ch) d = std::max(d, std::abs(a.rgba[i + ch] - b.rgba[i + ch]));
            off += d > 8;
        }
        return off;
    }

    /// Matches golden/<name>.png but for a few pixels of glyph and curve edges (0.2 %).
    static void expect_golden(const std::string& name, const Picture& actual) {
        const std::string golden = std::string(VELKORUI_GOLDEN_DIR) + "/" + name + ".png";
        if (std::getenv("VELKORUI_UPDATE_GOLDENS")) {
            ASSERT_TRUE(docui::testing::WritePng(golden, actual.width, actual.height, actual.rgba));
            return;
        }
        Picture expected;
        ASSERT_TRUE(docui::testing::ReadPng(golden, expected.width, expected.height, expected.rgba)) << golden;
        ASSERT_EQ(expected.width, actual.width) << name;
        ASSERT_EQ(expected.height, actual.height) << name;
        const int off = differing(actual, expected);
        if (off > actual.width * actual.height / 500) {
            const std::string written = testing::TempDir() + name + ".actual.png";
            docui::testing::WritePng(written, actual.width, actual.height, actual.rgba);
            ADD_FAILURE() << off << " pixels differ from " << golden << "; see " << written;
        }
    }

    fs::path previous_;
};

TEST_F(GalleryTest, EveryControlInItsFourStatesMatchesItsGolden) {
    HeadlessGallery gallery(kTime);
    ASSERT_TRUE(gallery.fonts_loaded());
    gallery.frame();
    gallery.frame();
    ASSERT_EQ(gallery.rows().size(), 14u);
    for (const Row& row : gallery.rows()) {
        SCOPED_TRACE(row.name);
        const Picture band = gallery.crop(row);
        ASSERT_EQ(band.height, 96);
        expect_golden(row.name, band);
    }
}

TEST_F(GalleryTest, FocusRingPulsesBetweenTwoFramesAndNothingElseMoves) {
    HeadlessGallery gallery(kTime);
    gallery.frame();
    gallery.frame();
    const Picture first = gallery.crop(gallery.rows()[0]);
    gallery.set_time(kTime + 375'000'000);
    gallery.frame();
    const Picture second = gallery.crop(gallery.rows()[0]);
    // Columns: the name, then normal, hover, focus and disabled cells of 270 px.
    int changed_in_focus = 0, changed_elsewhere = 0;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * first.width + x) * 4;
            const bool changed = std::abs(first.rgba[i] - second.rgba[i]) + std::abs(first.rgba[i + 1] - second.rgba[i + 1]) +
                                     std::abs(first.rgba[i + 2] - second.rgba[i + 2]) > 24;
            const bool in_focus_cell = x >= 200 + 2 * 270 && x < 200 + 3 * 270;
            (in_focus_cell ? changed_in_focus : changed_elsewhere) += changed;
        }
    }
    EXPECT_GT(changed_in_focus, 100);
    EXPECT_EQ(changed_elsewhere, 0);
}

} // namespace
} // namespace velkorui::gallery
