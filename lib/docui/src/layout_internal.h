#pragma once
#include <docui/computed_values.h>
#include <docui/element.h>
#include <docui/geometry.h>
#include <docui/text_measurer.h>

#include <cstdint>
#include <vector>

namespace docui::detail {

/// Lengths are kept within this many pixels either way, so that absurd sizes stay finite.
inline constexpr float kMaxLength = 1e9f;
/// Elements nested deeper than this are not laid out (and not hit-tested).
inline constexpr int kMaxLayoutDepth = 256;

/// Whether two sets of computed values lay out differently.
bool LayoutValuesDiffer(const ComputedValues& a, const ComputedValues& b);

/// The transform of one element about the centre of its border box, in layout coordinates
/// (border box at border_position with border_size). Identity when it has none.
Matrix2D LocalTransform(const ComputedValues& values, Vector2f border_position, Vector2f border_size);

/// Lays out one document tree. Single-threaded; one engine per pass.
class LayoutEngine {
public:
    /// Lays the tree of root out in a viewport of the given size (the root's containing block).
    void Layout(Element* root, Vector2f viewport);

private:
    struct Edges {
        float margin[4] = {}; // top, right, bottom, left
        bool margin_auto[4] = {};
        float border[4] = {};
        float padding[4] = {};
        float H() const { return border[1] + border[3] + padding[1] + padding[3]; }
        float V() const { return border[0] + border[2] + padding[0] + padding[2]; }
    };
    struct Limits {
        float min = 0, max = kMaxLength;
    };
    struct Input {
        float cb_w = 0;      // containing block width, for percentages
        float cb_h = -1;     // containing block height when definite, else negative
        float avail_w = 0;   // width that auto widths fill (or shrink to fit within)
        bool shrink = false; // auto width shrinks to fit
        float force_w = -1;  // border-box width decided by the caller
        float force_h = -1;  // border-box height decided by the caller
        bool final = true;   // false for a measuring pass: no absolute boxes, no scrollbars made
    };
    struct Baselines {
        float first = -1, last = -1;
    };
    struct Intrinsic {
        float min = 0, max = 0; // border-box min-content and max-content widths
    };
    struct AbsEntry {
        Element* element;
        Vector2f static_position; // margin-box corner it would have in flow, parent's border box
    };
    enum class Outer : uint8_t { Block, Inline, Atomic, Text, Break };
    struct InlineItem;
    struct InlineNode;

    static Style::Display Normalise(Style::Display display);
    static bool IsFlex(const ComputedValues& v);
    static Outer OuterKind(Element* e);
    static bool IsAbsolute(Element* e);
    static bool Skipped(Element* e); // scrollbar parts
    static Edges ResolveEdges(const ComputedValues& v, float cb_w);
    static float ToBorder(const ComputedValues& v, float specified, float edges);
    static Limits WidthLimits(const ComputedValues& v, const Edges& e, float cb_w);
    static Limits HeightLimits(const ComputedValues& v, const Edges& e, float cb_h);
    static float Clamp(float size, Limits limits);
    static void Hide(Element* e);
    static void ApplyRelative(Element* e, float cb_w, float cb_h);
    static float LineHeight(const ComputedValues& v, const FontMetrics& m);

    void LayoutBox(Element* e, const Input& in, int depth);
    void LayoutTextBox(Element* e, const Input& in, int depth);
    float LayoutContent(Element* e, Vector2f origin, float cw, float ch, Limits ch_limits, bool final, int depth,
                        Baselines& baselines);
    float LayoutFlow(Element* e, Vector2f origin, float cw, float ch, bool final, int depth, Baselines& baselines);
    float LayoutInline(Element* container, const std::vector<Element*>& run, Vector2f origin, float y0, float cw,
                       float ch, bool final, int depth, Baselines& baselines, bool self_container);
    float LayoutFlex(Element* e, Vector2f origin, float cw, float ch, Limits ch_limits, bool final, int depth,
                     Baselines& baselines);
    void LayoutAbsolute(const AbsEntry& entry, Element* cb, int depth);
    /// Once every offset is known: a select's drop-down list placed below it that would reach past
    /// the viewport's bottom opens above the select where it fits there, else moves up inside.
    static void KeepDropDownInside(Element* list, float viewport_height);
    struct Measured {
        Vector2f size; // border box
        Baselines baselines;
    };
    /// Lays e out without placing anything, once per input and pass.
    Measured Measure(Element* e, const Input& in, int depth);
    /// The border-box height of e laid out at its smallest: as Measure, with every box inside
    /// that scrolls vertically (e too) and has no height of its own taking no room for its
    /// content. The automatic minimum of a column's flex items.
    float MeasureMinimumHeight(Element* e, const Input& in, int depth);
    Intrinsic GetIntrinsic(Element* e, int depth);
    Intrinsic InlineIntrinsic(Element* container, const std::vector<Element*>& run, int depth);
    Intrinsic Contribution(Element* e, int depth);
    void CollectInline(Element* e, std::vector<InlineItem>& items, std::vector<InlineNode>& nodes, int parent_node,
                       float cw, bool final, bool intrinsic, bool& prev_space, int depth);
    float ScrollbarThickness(Element* e, int axis, bool create);
    void FinishScrollContainer(Element* e, const Edges& ed, float sb_v, float sb_h, float content_h);

    uint32_t pass_ = 0;
    bool minimum_ = false; // inside MeasureMinimumHeight
    std::vector<AbsEntry>* abs_sink_ = nullptr;
    std::vector<Element*> drop_downs_; // placed below their select in this pass
    bool depth_warned_ = false;
};

} // namespace docui::detail
