// The gallery of the controls drawn headless against its golden images: each control's row in the
// normal, hover, focus and disabled states. VELKORUI_UPDATE_GOLDENS=1 writes the goldens instead.
#include "headless_gallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "command_run.h"
#include "png_image.h"
#include "temp_folder.h"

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

TEST_F(GalleryTest, SettingsModalMatchesItsGolden) {
    HeadlessGallery gallery(kTime);
    gallery.show_modal();
    gallery.frame();
    gallery.frame();
    expect_golden("settings_modal", gallery.picture());
}

TEST_F(GalleryTest, OptionRowsPlayerCardsAndModDetailsMatchTheirGolden) {
    HeadlessGallery gallery(kTime);
    gallery.show_panels();
    gallery.frame();
    gallery.frame();
    expect_golden("panels", gallery.picture());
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

/// Pixels of the rectangle [x0, x1) x [y0, y1) whose colour channels differ by more than 24.
int differing_in(const Picture& a, const Picture& b, int x0, int x1, int y0, int y1) {
    int off = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
            int d = 0;
            for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(a.rgba[i + ch] - b.rgba[i + ch]));
            off += d > 24;
        }
    }
    return off;
}

TEST_F(GalleryTest, WindowOnVulkanShowsTheSameControlsWithThePulsingRing) {
    velkor::test::TempFolder shots("velkorui_gallery_shots");
    // A virtual display of its own, tall enough for the whole window.
    const velkor::test::CommandRun run = velkor::test::run_command(
        "SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1440x24' " UI_GALLERY_PATH " --window --frames 3 --shots " +
        shots.path().string());
    if (run.exit_code == 3 || run.output.find("xvfb-run: not found") != std::string::npos) {
        GTEST_SKIP() << "no virtual display: " << run.output;
    }
    ASSERT_EQ(run.exit_code, 0) << run.output;
    Picture first, second;
    ASSERT_TRUE(docui::testing::ReadPng((shots.path() / "window_1.png").string(), first.width, first.height, first.rgba));
    ASSERT_TRUE(docui::testing::ReadPng((shots.path() / "window_2.png").string(), second.width, second.height,
                                        second.rgba));
    ASSERT_EQ(first.width, HeadlessGallery::kWidth);
    ASSERT_EQ(first.height, HeadlessGallery::kHeight);

    // The window's first frame is the software picture at the same time, but for edge pixels.
    HeadlessGallery gallery(kTime);
    gallery.frame();
    const Picture software = gallery.picture();
    const int width = first.width, height = first.height;
    EXPECT_LT(differing_in(first, software, 0, width, 0, height), width * height / 100);
    // The second frame, 375 ms later, moves only the focus column's rings and pulses, and the
    // recording dots, which breathe in every column.
    const auto recording = std::find_if(gallery.rows().begin(), gallery.rows().end(),
                                        [](const Row& row) { return row.name == "recording"; });
    ASSERT_NE(recording, gallery.rows().end());
    const int top = static_cast<int>(recording->element->get_absolute_top());
    const int bottom = top + gallery.crop(*recording).height;
    const int focus_left = 200 + 2 * 270, focus_right = 200 + 3 * 270;
    EXPECT_GT(differing_in(first, second, focus_left, focus_right, 0, top), 100);
    int elsewhere = 0;
    for (const auto& [x0, x1] : {std::pair{0, focus_left}, std::pair{focus_right, width}}) {
        elsewhere += differing_in(first, second, x0, x1, 0, top) + differing_in(first, second, x0, x1, bottom, height);
    }
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GT(differing_in(first, second, 200, 200 + 270, top, bottom), 0) << "the recording dot breathes";
}

} // namespace
} // namespace velkorui::gallery
