#pragma once
#include <docui/computed_values.h>
#include <docui/element.h>
#include <docui/geometry.h>
#include <docui/text_measurer.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace docui::detail {

/// Lengths are kept within this many pixels either way, so that absurd sizes stay finite.
inline constexpr float kMaxLength = 1e9f;
/// Elements nested deeper than this are not laid out (and not hit-tested).
inline constexpr int kMaxLayoutDepth = 256;

/// Whether two sets of computed values lay out differently.
bool LayoutValuesDiffer(const ComputedValues& a, const ComputedValues& b);

/// The height of a line box of text with these values and font metrics.
float UsedLineHeight(const ComputedValues& values, const FontMetrics& metrics);

/// Whether the element clips what it holds to its client area and scrolls it: overflow not
/// visible, or a text field, which always does.
bool ClipsContent(const Element* e, const ComputedValues& values);

/// The transform of one element about the centre of its border box, in layout coordinates
/// (border box at border_position with border_size). Identity when it has none.
Matrix2D LocalTransform(const ComputedValues& values, Vector2f border_position, Vector2f border_size);

/// Vectors lent out and taken back within one layout pass, so that the recursion reuses their
/// storage instead of allocating it for every box.
template <typename T> class ScratchPool {
public:
    class Lease {
    public:
        explicit Lease(ScratchPool& pool) : pool_(pool), vector_(pool.Take()) {}
        ~Lease() { pool_.Give(std::move(vector_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() { return vector_; }

    private:
        ScratchPool& pool_;
        std::vector<T> vector_;
    };

private:
    std::vector<T> Take() {
        if (spare_.empty()) return {};
        std::vector<T> vector = std::move(spare_.back());
        spare_.pop_back();
        return vector;
    }
    void Give(std::vector<T>&& vector) {
        vector.clear();
        spare_.push_back(std::move(vector));
    }
    std::vector<std::vector<T>> spare_;
};

/// Lays out one document tree. Single-threaded; one engine per pass.
class LayoutEngine {
public:
    /// Lays the tree of root out in a viewport of the given size (the root's containing block).
    void Layout(Element* root, Vector2f viewport);

private:
    using Edges = LayoutEdges;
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
    struct InlineItem {
        enum class Kind : uint8_t { Word, Space, Open, Close, Atomic, Break, Absolute };
        Kind kind = Kind::Word;
        int node = -1;        // the node it belongs to (text, inline element, atomic, br)
        std::string text;     // words and spaces
        int chars = 0;        // space characters in a space
        float width = 0;      // margin-box width for atomics, edge widths for open/close
        float min_width = 0;  // atomics: min-content contribution; words that break anywhere: widest character
        bool breakable = false;
        bool breaks_anywhere = false; // a word whose characters are break opportunities (intrinsic mode)
        bool collapsible = false;
        float above = 0, below = 0; // around the baseline
        // Placement.
        bool skipped = false; // collapsed away at a line end
        bool hanging = false; // preserved space hanging at a line end
        float x = 0;
        float extra = 0;
        int line = -1;
    };
    struct InlineLine {
        size_t begin, end;
        bool forced = false;
        bool exists = false;
        float width = 0, offset = 0, top = 0, height = 0, baseline = 0, space_extra = 0;
    };
    struct InlineNode {
        Element* element;
        int parent; // node index, or -1 for the container
        Outer kind;
        int open = -1, close = -1; // inline elements: their open and close items
        Edges edges;
        FontMetrics metrics;
        Rectangle rect; // border box in the container's content coordinates
        bool placed = false;
        Vector2f size;  // atomics: border-box size
        Rectangle lines; // text: its part of the line boxes, the room its box's scrolling counts
        bool in_lines = false;
    };
    struct FlexItem {
        Element* e;
        Edges ed;
        float base = 0, hyp = 0, target = 0;
        Limits main_limits, cross_limits;
        float pad_main = 0, pad_cross = 0;
        float grow = 0, shrink = 1;
        bool frozen = false;
        // The automatic minimum: min-width or min-height auto and not scrolling in the main axis.
        bool auto_min = false;
        bool definite_basis = false;
        float auto_min_size = -1; // -1 until needed
        Style::Length main_size;
        float m_start = 0, m_end = 0; // main-axis margins, in flow order (main-start first)
        bool ms_auto = false, me_auto = false;
        float c_start = 0, c_end = 0; // cross-axis margins (top/left first)
        bool cs_auto = false, ce_auto = false;
        float cross = 0;
        float baseline = 0;
        float first_baseline = -1, last_baseline = -1;
        bool stretched = false;
        float main_pos = 0, cross_pos = 0;
    };
    using Run = std::span<Element* const>;

    static Style::Display Normalise(Style::Display display);
    static bool IsFlex(const ComputedValues& v);
    static Outer OuterKind(Element* e);
    static bool IsAbsolute(Element* e);
    static bool Skipped(Element* e); // scrollbar parts
    static Edges ResolveEdges(const ComputedValues& v, float cb_w);
    /// ResolveEdges of e's values, kept on e for the rest of the pass (one entry for cb_w 0, one for the rest).
    Edges EdgesOf(Element* e, float cb_w);
    static float ToBorder(const ComputedValues& v, float specified, float edges);
    static Limits WidthLimits(const ComputedValues& v, const Edges& e, float cb_w);
    static Limits HeightLimits(const ComputedValues& v, const Edges& e, float cb_h);
    static float Clamp(float size, Limits limits);
    /// The border-box height that LayoutBox gives a box whose height is definite, bit for bit.
    static float DefiniteBorderHeight(const ComputedValues& v, const Edges& ed, float cb_h);
    static void Hide(Element* e);
    static void ApplyRelative(Element* e, float cb_w, float cb_h);

    void LayoutBox(Element* e, const Input& in, int depth);
    void LayoutTextBox(Element* e, const Input& in, int depth);
    float LayoutContent(Element* e, Vector2f origin, float cw, float ch, Limits ch_limits, bool final, int depth,
                        Baselines& baselines);
    float LayoutFlow(Element* e, Vector2f origin, float cw, float ch, bool final, int depth, Baselines& baselines);
    float LayoutInline(Element* container, Run run, Vector2f origin, float y0, float cw, float ch, bool final,
                       int depth, Baselines& baselines, bool self_container);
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
    Intrinsic InlineIntrinsic(Element* container, Run run, int depth);
    Intrinsic Contribution(Element* e, int depth);
    void CollectInline(Element* e, std::vector<InlineItem>& items, std::vector<InlineNode>& nodes, int parent_node,
                       float cw, bool final, bool intrinsic, bool& prev_space, int depth);
    /// Cuts the text of the line [begin, end) that overflows width and ends what is left with "…".
    static void EndWithEllipsis(std::vector<InlineItem>& items, const std::vector<InlineNode>& nodes, size_t begin,
                                size_t end, float width);
    float ScrollbarThickness(Element* e, int axis, bool create);
    void FinishScrollContainer(Element* e, const Edges& ed, float sb_v, float sb_h, float content_h);

    uint32_t pass_ = 0;
    bool minimum_ = false; // inside MeasureMinimumHeight
    std::vector<AbsEntry>* abs_sink_ = nullptr;
    // Scratch of this pass.
    ScratchPool<AbsEntry> absolute_pool_;
    ScratchPool<Element*> element_pool_;
    ScratchPool<InlineItem> inline_item_pool_;
    ScratchPool<InlineNode> inline_node_pool_;
    ScratchPool<InlineLine> inline_line_pool_;
    ScratchPool<FlexItem> flex_item_pool_;
    ScratchPool<int> int_pool_;

    std::vector<Element*> drop_downs_; // placed below their select in this pass
    bool depth_warned_ = false;
};

} // namespace docui::detail
