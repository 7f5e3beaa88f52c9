// The plot of profiler rings: its axis fit and ticks, legend entries that toggle their series
// (one hidden at first), and a plot clipped away drawing nothing.
#include <gtest/gtest.h>

#include <imgui.h>

#include <vector>

#include "qeld/mini_plot.h"
#include "qeld/profiler.h"

namespace QELD::test {
namespace {

TEST(MiniPlot, RangesFitTheValuesAndTicksStepByOneTwoOrFive) {
    struct Case {
        std::vector<double> values;
        MiniPlot::AxisRange range;
        std::vector<double> ticks;
    };
    const MiniPlot::AxisRange start;
    for (const Case& c : {Case{{}, {0, 20}, {0, 5, 10, 15, 20}}, Case{{2, 8, 3}, {2, 8}, {2, 4, 6, 8}},
                          Case{{5, 5}, {4.5, 5.5}, {4.6, 4.8, 5, 5.2, 5.4}}, Case{{0, 0.7}, {0, 0.7}, {0, 0.2, 0.4, 0.6}}}) {
        const MiniPlot::AxisRange range = MiniPlot::fitRange(c.values, start);
        EXPECT_DOUBLE_EQ(range.minimum, c.range.minimum);
        EXPECT_DOUBLE_EQ(range.maximum, c.range.maximum);
        const std::vector<double> ticks = MiniPlot::ticks(range);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.range.maximum;
        for (size_t i = 0; i < ticks.size(); i++) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
    }
}

class MiniPlotWindow : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
        for (int i = 0; i < 120; i++) {
            first.logValue(1.0 + i % 3);
            second.logValue(4.0);
        }
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    /// One frame with the plot at the top of a 600 x 400 window; `offset` pushes it down first.
    bool frame(float offset = 0.0f) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("Plots");
        ImGui::Dummy(ImVec2(1, offset));
        plotOrigin = ImGui::GetCursorScreenPos();
        const bool visible = MiniPlot::plot("Frametimes", "ms", series, 200.0f);
        shownFirst = MiniPlot::isSeriesShown("Frametimes", "First", false);
        shownSecond = MiniPlot::isSeriesShown("Frametimes", "Second", true);
        ImGui::End();
        ImGui::Render();
        return visible;
    }

    ImGuiContext* context_ = nullptr;
    Profiler first{120}, second{120};
    const MiniPlotSeries series[2] = {{"First", &first}, {"Second", &second, true}};
    ImVec2 plotOrigin;
    bool shownFirst = false, shownSecond = false;
};

TEST_F(MiniPlotWindow, ALegendClickShowsTheSeriesThatStartedHidden) {
    ASSERT_TRUE(frame());
    EXPECT_TRUE(shownFirst);
    EXPECT_FALSE(shownSecond);
    // The second legend entry: one line below the first, at the right of the plot area.
    const float line = ImGui::GetFontSize();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(590.0f - 20.0f, plotOrigin.y + 6.0f * 2.0f + line + 6.0f + line + 2.0f + line / 2.0f);
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    EXPECT_TRUE(shownFirst);
    EXPECT_TRUE(shownSecond);
}

TEST_F(MiniPlotWindow, APlotScrolledOutOfViewDrawsNothing) {
    EXPECT_TRUE(frame(100.0f));
    EXPECT_FALSE(frame(1000.0f));
}

} // namespace
} // namespace QELD::test
