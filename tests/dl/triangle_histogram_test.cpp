// The triangle histogram's lines in the frame dump's "sides.tsv".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dl_kit.h"
#include "qeld/dl/triangle_histogram.h"
#include "qeld/frame_dump.h"
#include "temp_folder.h"

namespace {

using namespace QELD;

// Feeds a fixed series of triangles to a histogram and returns what reached the file; a missing
// file gives an empty string.
std::string sidesOf(double startSeconds) {
    velkor::test::TempFolder folder("qeld_histogram");
    FrameDumpSettings settings;
    settings.folder = folder.path();
    settings.startSeconds = startSeconds;
    {
        std::unique_ptr<FrameDump> dump = FrameDump::create(settings);
        EXPECT_NE(dump, nullptr);
        // Declared after the dump it refers to, so it is destroyed before it.
        TriangleHistogram histogram(*dump);
        FramebufferPair a, b;
        // Centres 5, 100 and -250 on a viewport of 100 from 0: bins 21, 40 and none.
        histogram.add(&a, 0, 10, 0, 100);
        histogram.add(&a, 90, 110, 0, 100);
        histogram.add(&a, 90, 110, 0, 100);
        histogram.add(&a, -300, -200, 0, 100);
        // A viewport of width 0 adds no count, or bin 21 would hold 2.
        histogram.add(&a, 0, 10, 0, 0);
        // Moving to another pair finishes the line of the first and restarts the bins, so bin 21
        // reads 1 again, not 2.
        histogram.add(&b, 0, 10, 0, 100);
        EXPECT_EQ(histogram.frameCounter(), 2u);
        EXPECT_EQ(histogram.bins()[21], 1u);
    }
    std::ifstream in(folder.path() / "sides.tsv");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TriangleHistogram, APairsLineHasItsFrameTheTimeAndSixtyBins) {
    const std::string text = sidesOf(0.0);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> fields;
    std::stringstream line(text.substr(0, text.size() - 1));
    for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 62u);
    EXPECT_EQ(fields[0], "1");
    // Milliseconds since 1970, far too large for a time counted from the start of the run.
    EXPECT_GT(std::stoull(fields[1]), 1600000000000ull);
    // Five units fill a bin and the viewport's left edge is bin 20: 20 + 5 / 5 = 21, 20 + 100 / 5
    // = 40.
    for (size_t bin = 0; bin < 60; bin++) {
        EXPECT_EQ(fields[2 + bin], bin == 21 ? "1" : bin == 40 ? "2" : "0") << bin;
    }
}

TEST(TriangleHistogram, NothingIsWrittenOutsideTheSecondsWindow) { EXPECT_EQ(sidesOf(1e9), ""); }

} // namespace
