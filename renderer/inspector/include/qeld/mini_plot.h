#pragma once
// A line plot drawn with ImGui's draw lists: a frame, a labelled y axis with ticks fitted to the
// data, series from profiler rings and a legend whose entries toggle their series.
#include <cstdint>
#include <span>
#include <vector>

namespace QELD {

class Profiler;

struct MiniPlotSeries {
    const char* label = "";
    /// Its history, plotted from the current write position on so the newest value is at the right.
    const Profiler* profiler = nullptr;
    /// Hidden until its legend entry is clicked.
    bool hiddenAtFirst = false;
};

namespace MiniPlot {

/// The y range of the shown series: the limits start at 0-20 and then fit the data each frame.
struct AxisRange {
    double minimum = 0.0;
    double maximum = 20.0;
};

/// The fitted range of the values (a flat series gets one unit around it); `previous` when
/// there are no values.
AxisRange fitRange(std::span<const double> values, AxisRange previous);
/// Tick values for the range, at a step of 1, 2 or 5 times a power of ten, about five of them.
std::vector<double> ticks(AxisRange range);

/// Draws the plot `title` at the cursor, `height` pixels high (0 for the default) and as wide as
/// the region; returns false (drawing nothing) while it is clipped away. Legend state is kept in
/// the window's ImGui storage under the plot's id.
bool plot(const char* title, const char* yLabel, std::span<const MiniPlotSeries> series, float height = 0.0f);

/// True when the series `label` of plot `title` is shown (reads the storage of the current window).
bool isSeriesShown(const char* title, const char* label, bool hiddenAtFirst);

} // namespace MiniPlot

} // namespace QELD
