/*
 * Draws a small line chart of profiler histories with ImGui's draw list, together with a grid and
 * a clickable legend. The visibility of each series and the vertical range live in the window's
 * ImGui state storage, under IDs scoped by the plot title. Each visible frame draws with the range
 * stored before it and then stores a range fitted to the values just shown, so the axis follows
 * the data one frame late.
 */
#include "qeld/mini_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "qeld/profiler.h"

namespace QELD::MiniPlot {

namespace {

constexpr float DefaultHeight = 300.0f;
constexpr float AxisWidth = 48.0f;
constexpr float Padding = 6.0f;

// Picked by position with a modulo, so with ten colors the eleventh series (index 10) starts again
// at the first one.
const ImU32 SeriesColors[] = {
    IM_COL32(0, 114, 189, 255),  IM_COL32(217, 83, 25, 255),   IM_COL32(237, 177, 32, 255),
    IM_COL32(126, 47, 142, 255), IM_COL32(119, 172, 48, 255),  IM_COL32(77, 190, 238, 255),
    IM_COL32(162, 20, 47, 255),  IM_COL32(255, 128, 192, 255), IM_COL32(128, 128, 128, 255),
    IM_COL32(40, 200, 160, 255),
};

// The ID depends on the ID stack, so callers push the plot title first. Two plots can then use the
// same label without sharing its visibility.
ImGuiID seriesId(const char* label) { return ImGui::GetID(label); }

/// The profiler's ring from its write position on: the newest value last.
void orderedHistory(const Profiler& profiler, std::vector<double>& out) {
    // With 4 entries and a write position of 1, the order read is 1, 2, 3, 0. An empty history
    // skips the loop, so the modulo by zero is not reached.
    const std::vector<double>& history = profiler.history();
    out.clear();
    const size_t count = history.size();
    for (size_t i = 0; i < count; i++) out.push_back(history[(profiler.historyIndex() + i) % count]);
}

} // namespace

// With no values, as when every series is hidden, the previous range is kept and the axis does not
// jump.
AxisRange fitRange(std::span<const double> values, AxisRange previous) {
    if (values.empty()) return previous;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    AxisRange range{*low, *high};
    // A flat line would give a range without height, so it is widened by half a unit each way:
    // values all at 16 give 15.5 to 16.5.
    if (range.maximum - range.minimum < 1e-9) {
        range.minimum -= 0.5;
        range.maximum += 0.5;
    }
    return range;
}

// Picks a step of 1, 2, 5 or 10 times a power of ten that gives about five intervals. For 0 to 20
// the rough step is 4 and the power is 1, so the step becomes 5 and the ticks are 0, 5, 10, 15 and
// 20.
std::vector<double> ticks(AxisRange range) {
    std::vector<double> values;
    const double span = range.maximum - range.minimum;
    // Written as a negation so that a NaN span is rejected along with zero and negative ones; the
    // logarithm and the loop below need a positive, finite span.
    if (!(span > 0.0) || !std::isfinite(span)) return values;
    const double rough = span / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) break;
    }
    // Starts at the first multiple of the step inside the range. The small tolerance keeps the
    // last tick when repeated addition lands slightly above the maximum.
    for (double value = std::ceil(range.minimum / step) * step; value <= range.maximum + step * 1e-6; value += step) {
        // Rounding can leave a tiny remainder where zero is meant, which would print as a long
        // exponent, so it is replaced by exactly 0.
        values.push_back(std::fabs(value) < step * 1e-6 ? 0.0 : value);
    }
    return values;
}

// Has to be called in the same window and at the same ID level as plot, because the stored state
// is found through both.
bool isSeriesShown(const char* title, const char* label, bool hiddenAtFirst) {
    ImGui::PushID(title);
    const bool shown = ImGui::GetStateStorage()->GetBool(seriesId(label), !hiddenAtFirst);
    ImGui::PopID();
    return shown;
}

bool plot(const char* title, const char* yLabel, std::span<const MiniPlotSeries> series, float height) {
    const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, AxisWidth * 2.0f), height > 0.0f ? height : DefaultHeight);
    // Outside the visible area only the space is reserved, so scrolling stays stable. The stored
    // range is left alone, and the return comes before PushID, so no PopID is owed.
    if (!ImGui::IsRectVisible(size)) {
        ImGui::Dummy(size);
        return false;
    }
    ImGui::PushID(title);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID minimumId = ImGui::GetID("##minimum"), maximumId = ImGui::GetID("##maximum");
    const AxisRange shownRange{storage->GetFloat(minimumId, 0.0f), storage->GetFloat(maximumId, 20.0f)};

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 end(origin.x + size.x, origin.y + size.y);
    const float lineHeight = ImGui::GetTextLineHeight();
    drawList->AddRectFilled(origin, end, ImGui::GetColorU32(ImGuiCol_FrameBg));
    const ImVec2 titleSize = ImGui::CalcTextSize(title);
    drawList->AddText(ImVec2(origin.x + (size.x - titleSize.x) / 2.0f, origin.y + Padding),
                      ImGui::GetColorU32(ImGuiCol_Text), title);
    const ImVec2 areaMin(origin.x + AxisWidth, origin.y + Padding * 2.0f + lineHeight);
    const ImVec2 areaMax(end.x - Padding, end.y - Padding);
    drawList->AddRect(areaMin, areaMax, ImGui::GetColorU32(ImGuiCol_Border));
    drawList->AddText(ImVec2(origin.x + Padding, origin.y + Padding), ImGui::GetColorU32(ImGuiCol_Text), yLabel);

    const double span = shownRange.maximum - shownRange.minimum;
    // Screen y grows downwards, so the offset is taken from the bottom edge: in a range of 0 to
    // 20, a value of 5 sits a quarter of the way up.
    const auto toY = [&](double value) {
        const double t = span > 0.0 ? (value - shownRange.minimum) / span : 0.0;
        return float(areaMax.y - t * (areaMax.y - areaMin.y));
    };
    char text[32];
    for (const double tick : ticks(shownRange)) {
        const float y = toY(tick);
        drawList->AddLine(ImVec2(areaMin.x, y), ImVec2(areaMax.x, y), ImGui::GetColorU32(ImGuiCol_Border, 0.4f));
        snprintf(text, sizeof(text), "%g", tick);
        const ImVec2 textSize = ImGui::CalcTextSize(text);
        drawList->AddText(ImVec2(areaMin.x - textSize.x - Padding, y - textSize.y / 2.0f),
                          ImGui::GetColorU32(ImGuiCol_Text), text);
    }

    std::vector<double> values, shownValues;
    std::vector<ImVec2> points;
    // The axis range was fitted to the previous frame, so a new spike can fall outside it and is
    // cut off at the border.
    drawList->PushClipRect(areaMin, areaMax, true);
    for (size_t s = 0; s < series.size(); s++) {
        if (series[s].profiler == nullptr || !storage->GetBool(seriesId(series[s].label), !series[s].hiddenAtFirst)) continue;
        orderedHistory(*series[s].profiler, values);
        // The values of all drawn series are pooled, because they share one vertical axis.
        shownValues.insert(shownValues.end(), values.begin(), values.end());
        points.clear();
        const float stepX = values.size() > 1 ? (areaMax.x - areaMin.x) / float(values.size() - 1) : 0.0f;
        for (size_t i = 0; i < values.size(); i++) points.push_back(ImVec2(areaMin.x + stepX * float(i), toY(values[i])));
        drawList->AddPolyline(points.data(), int(points.size()), SeriesColors[s % IM_ARRAYSIZE(SeriesColors)], 0, 1.5f);
    }
    drawList->PopClipRect();

    // Legend in the top right corner of the area; a click on an entry shows or hides its series.
    float widest = 0.0f;
    // Hidden series and those without a profiler are listed too, so the legend keeps its width and
    // a hidden series can be clicked back on.
    for (const MiniPlotSeries& entry : series) widest = std::max(widest, ImGui::CalcTextSize(entry.label).x);
    ImVec2 entryPosition(areaMax.x - widest - lineHeight - Padding * 2.0f, areaMin.y + Padding);
    for (size_t s = 0; s < series.size(); s++) {
        const ImGuiID id = seriesId(series[s].label);
        const bool shown = storage->GetBool(id, !series[s].hiddenAtFirst);
        const ImVec2 entryEnd(entryPosition.x + lineHeight + Padding + widest, entryPosition.y + lineHeight);
        if (ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(entryPosition, entryEnd) && ImGui::IsMouseClicked(0)) {
            // The flag in shown was read before the click, so the entry and its line change their
            // look from the next frame on.
            storage->SetBool(id, !shown);
        }
        const ImU32 color = shown ? SeriesColors[s % IM_ARRAYSIZE(SeriesColors)] : ImGui::GetColorU32(ImGuiCol_TextDisabled);
        drawList->AddRectFilled(entryPosition, ImVec2(entryPosition.x + lineHeight, entryPosition.y + lineHeight), color);
        drawList->AddText(ImVec2(entryPosition.x + lineHeight + Padding, entryPosition.y),
                          ImGui::GetColorU32(shown ? ImGuiCol_Text : ImGuiCol_TextDisabled), series[s].label);
        entryPosition.y += lineHeight + 2.0f;
    }

    const AxisRange fitted = fitRange(shownValues, shownRange);
    storage->SetFloat(minimumId, float(fitted.minimum));
    storage->SetFloat(maximumId, float(fitted.maximum));
    ImGui::PopID();
    // Draw list calls do not move the layout cursor, so the area is claimed here for the widgets
    // that follow.
    ImGui::Dummy(size);
    return true;
}

} // namespace QELD::MiniPlot
