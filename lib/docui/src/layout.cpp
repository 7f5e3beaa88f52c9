// Layout: the box model, block and inline flow, single-line flexbox, relative and absolute
// positioning, and scroll containers.
//
// Vertical margins do not collapse: siblings' margins add up, and a child's margins stay inside
// its parent's content box. Every size is a border-box size inside the engine; box-sizing only
// decides how width, height, min-* and max-* are read.
#include "layout_internal.h"

#include <docui/controls.h>
#include <docui/element_document.h>
#include <docui/factory.h>
#include <docui/log.h>
#include <docui/text_measurer.h>

#include "text/utf8.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace docui::detail {

using Display = Style::Display;
using LengthType = Style::Length::Type;

namespace {
// Numbers the layout passes of all engines. Results cached in an element's LayoutState carry the
// number of the pass that made them and count only while it matches, so no cache has to be cleared
// between passes.
std::atomic<uint32_t> g_pass{0};
std::atomic<bool> g_table_logged{false};

// NaN and infinity become 0 first, since std::clamp would hand a NaN through and each later
// comparison with it would be false. The clamp keeps sums of many lengths finite.
[[gnu::always_inline]] inline float Sane(float v) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, -kMaxLength, kMaxLength);
}

// Counts a percentage as set whatever it refers to; Definite is the stricter test for a reference
// that may be unknown.
bool IsSet(const Style::Length& l) { return l.type == LengthType::Pixels || l.type == LengthType::Percentage; }

// A length against a reference that may be unknown (negative): percentages of it count as unset.
bool Definite(const Style::Length& l, float base) {
    // With base -1 a width of 50% is not definite; with base 0 it is, and resolves to 0.
    return l.type == LengthType::Pixels || (l.type == LengthType::Percentage && base >= 0);
}

// A negative, unknown base is taken as 0. Where unknown must differ from zero, Definite has to be
// asked first.
[[gnu::always_inline]] inline float Resolve(const Style::Length& l, float base) {
    return Sane(l.Resolve(std::max(base, 0.0f), 0));
}

// The tag comparison is the cheap test and spares most elements the dynamic_cast.
bool IsSelect(const Element* e) {
    return e->GetTagName() == "select" && dynamic_cast<const ElementFormControlSelect*>(e) != nullptr;
}

bool IsInput(const Element* e) { return dynamic_cast<const ElementFormControlInput*>(e) != nullptr; }

/// A field's content width when its width is auto, whatever it holds.
float FieldWidth(const ComputedValues& v) { return Sane(v.font_size * ElementFormControlInput::kDefaultWidth); }

// Whether e is the drop-down list of the select cb.
bool IsDropDownOf(const Element* e, const Element* cb) {
    // IsSelect(cb) has to come before the static_cast, which is valid only for a select.
    return e->GetParentNode() == cb && IsSelect(cb) &&
           static_cast<const ElementFormControlSelect*>(cb)->GetSelectBox() == e;
}

// Compares single bytes, all ASCII, so it cannot match inside a multi-byte UTF-8 character. A
// no-break space is not white here and stays part of its word.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

/// Cuts a word into pieces no wider than width, each as long as fits and of one character at
/// least; width_of measures a piece.
template <typename Measure> std::vector<std::string_view> SplitWord(std::string_view word, float width, Measure width_of) {
    // Cuts are made at these offsets alone, so no multi-byte character is torn apart.
    std::vector<size_t> starts; // of each character, then the word's end
    for (size_t at = 0; at < word.size();) {
        starts.push_back(at);
        text::DecodeUtf8(word, at);
    }
    starts.push_back(word.size());
    std::vector<std::string_view> pieces;
    for (size_t first = 0; first + 1 < starts.size();) {
        // The last character that still fits, found by halving.
        size_t lo = first + 1, hi = starts.size() - 1;
        // lo starts one character on, so each piece holds at least one even when that is too wide,
        // and the loop advances. With characters 10 wide and a width of 25, "abcde" tries three
        // (30, too wide), then two (20, fits), and yields "ab", "cd", "e".
        while (lo < hi) {
            // Rounding up matters: with hi == lo + 1 a mid rounded down would equal lo and the
            // search would not end.
            const size_t mid = (lo + hi + 1) / 2;
            if (width_of(word.substr(starts[first], starts[mid] - starts[first])) <= width + 0.01f) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        pieces.push_back(word.substr(starts[first], starts[lo] - starts[first]));
        first = lo;
    }
    return pieces;
}

// Changes ASCII letters in place, so the length in bytes stays the same and multi-byte characters
// pass unchanged. word_start carries the state in and out: true means the next letter begins a
// word.
std::string TransformText(std::string_view text, Style::TextTransform transform, bool& word_start) {
    std::string out(text);
    for (char& c : out) {
        const bool white = IsWhite(c);
        switch (transform) {
        case Style::TextTransform::Uppercase:
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            break;
        case Style::TextTransform::Lowercase:
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            break;
        case Style::TextTransform::Capitalize:
            if (word_start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            break;
        default: break;
        }
        // White space alone starts a new word, so "well-known" is capitalised to "Well-known".
        word_start = white;
    }
    return out;
}

// An empty rectangle still counts by its position, so callers leave out boxes that are not
// rendered.
Rectangle Union(const Rectangle& a, const Rectangle& b) {
    const float l = std::min(a.Left(), b.Left()), t = std::min(a.Top(), b.Top());
    const float r = std::max(a.Right(), b.Right()), btm = std::max(a.Bottom(), b.Bottom());
    return {{l, t}, {r - l, btm - t}};
}
} // namespace

// One axis that is not visible makes the whole box clip, and an input does so whatever its style
// says. LayoutBox and FinishScrollContainer both ask here, so they agree on which boxes scroll.
bool ClipsContent(const Element* e, const ComputedValues& v) {
    return v.overflow_x != Style::Overflow::Visible || v.overflow_y != Style::Overflow::Visible || IsInput(e);
}

bool LayoutValuesDiffer(const ComputedValues& a, const ComputedValues& b) {
    // A property missing from this list counts as one that leaves the layout alone, as transform
    // does, which LocalTransform applies apart from the boxes. A property that the layout begins
    // to read must be added here.
    return a.display != b.display || a.position != b.position || a.left != b.left || a.top != b.top ||
           a.right != b.right || a.bottom != b.bottom || a.width != b.width || a.height != b.height ||
           a.min_width != b.min_width || a.max_width != b.max_width || a.min_height != b.min_height ||
           a.max_height != b.max_height || a.margin_top != b.margin_top || a.margin_right != b.margin_right ||
           a.margin_bottom != b.margin_bottom || a.margin_left != b.margin_left || a.padding_top != b.padding_top ||
           a.padding_right != b.padding_right || a.padding_bottom != b.padding_bottom ||
           a.padding_left != b.padding_left || a.border_top_width != b.border_top_width ||
           a.border_right_width != b.border_right_width || a.border_bottom_width != b.border_bottom_width ||
           a.border_left_width != b.border_left_width || a.box_sizing != b.box_sizing ||
           a.overflow_x != b.overflow_x || a.overflow_y != b.overflow_y || a.flex_direction != b.flex_direction ||
           a.justify_content != b.justify_content || a.align_items != b.align_items ||
           a.flex_grow != b.flex_grow || a.flex_shrink != b.flex_shrink || a.flex_basis != b.flex_basis ||
           a.row_gap != b.row_gap || a.column_gap != b.column_gap || a.font_family != b.font_family ||
           a.font_size != b.font_size || a.font_weight != b.font_weight || a.font_style != b.font_style ||
           a.letter_spacing != b.letter_spacing || a.line_height != b.line_height || a.text_align != b.text_align ||
           a.white_space != b.white_space || a.text_transform != b.text_transform ||
           a.overflow_wrap != b.overflow_wrap || a.text_overflow != b.text_overflow;
}

Matrix2D LocalTransform(const ComputedValues& values, Vector2f position, Vector2f size) {
    if (!values.transform) return {};
    // The transform works about the middle of the box. For a box at (100, 50) of size 40 by 20 the
    // centre is (120, 60), and a rotation leaves that point where it is.
    const Vector2f centre{position.x + size.x / 2, position.y + size.y / 2};
    Matrix2D m = Matrix2D::Translate(centre.x, centre.y);
    for (const TransformPrimitive& p : values.transform->primitives) {
        switch (p.type) {
        case TransformPrimitive::Type::Translate2d: {
            // A percentage refers to the box's own size: 50% on a box 40 wide moves it by 20.
            const float x = p.units[0] == Unit::Percent ? size.x * p.values[0] / 100 : p.values[0];
            const float y = p.units[1] == Unit::Percent ? size.y * p.values[1] / 100 : p.values[1];
            m = m * Matrix2D::Translate(Sane(x), Sane(y));
            break;
        }
        case TransformPrimitive::Type::Scale2d: m = m * Matrix2D::Scale(Sane(p.values[0]), Sane(p.values[1])); break;
        case TransformPrimitive::Type::Rotate2d: m = m * Matrix2D::Rotate(Sane(p.values[0])); break;
        }
    }
    // The right-hand factor acts first, so a point is moved to the centre's origin, then goes
    // through the primitives from last to first, and is moved back.
    return m * Matrix2D::Translate(-centre.x, -centre.y);
}

// Classification.

Display LayoutEngine::Normalise(Display d) {
    switch (d) {
    case Display::Table:
    case Display::TableRow:
    case Display::TableRowGroup:
    case Display::TableColumn:
    case Display::TableColumnGroup:
    case Display::TableCell:
    case Display::InlineTable:
        // exchange returns the old value, so the first caller logs and later ones stay silent,
        // also across threads.
        if (!g_table_logged.exchange(true))
            Log::Message(LogType::Warning, "table layout is not supported: table display values are laid out as "
                                           "block (inline-table as inline-block)");
        return d == Display::InlineTable ? Display::InlineBlock : Display::Block;
    default: return d;
    }
}

bool LayoutEngine::IsFlex(const ComputedValues& v) {
    return v.display == Display::Flex || v.display == Display::InlineFlex;
}

// Decides how a parent treats e: as text, a forced break, part of a line, an unbreakable box on a
// line, or a block. Text and br are settled before display is read. Callers sort out display none
// beforehand, as it would fall into the Block default.
LayoutEngine::Outer LayoutEngine::OuterKind(Element* e) {
    if (e->is_text_) return Outer::Text;
    if (e->tag_ == "br") return Outer::Break;
    switch (Normalise(e->computed_.display)) {
    case Display::Inline: {
        // A field holds its text in a box of its own, as a replaced element does.
        Vector2f size;
        return e->GetIntrinsicDimensions(size) || IsInput(e) ? Outer::Atomic : Outer::Inline;
    }
    case Display::InlineBlock:
    case Display::InlineFlex: return Outer::Atomic;
    default: return Outer::Block;
    }
}

// Text nodes have no position of their own, so their computed values are not consulted.
bool LayoutEngine::IsAbsolute(Element* e) {
    return !e->is_text_ && e->computed_.position == Style::Position::Absolute;
}

// Scrollbars are children of the box they scroll, but they are not its content: flow, intrinsic
// widths and overflow pass over them.
bool LayoutEngine::Skipped(Element* e) { return e->layout_.is_scrollbar; }

// Box model helpers.

LayoutEngine::Edges LayoutEngine::ResolveEdges(const ComputedValues& v, float cb_w) {
    Edges e;
    // The order top, right, bottom, left holds for all edge arrays here: [3] is the left side and
    // [1] the right.
    const Style::Length* margins[4] = {&v.margin_top, &v.margin_right, &v.margin_bottom, &v.margin_left};
    const Style::Length* paddings[4] = {&v.padding_top, &v.padding_right, &v.padding_bottom, &v.padding_left};
    const float borders[4] = {v.border_top_width, v.border_right_width, v.border_bottom_width, v.border_left_width};
    for (int i = 0; i < 4; ++i) {
        e.margin_auto[i] = margins[i]->type == LengthType::Auto;
        // Percentages of all four sides refer to the containing block's width: a padding-top of
        // 10% in a block 200 wide is 20. An auto margin is 0 for now, and its flag lets the parent
        // hand out free space later. Margins may be negative, paddings and borders not.
        e.margin[i] = e.margin_auto[i] ? 0 : Resolve(*margins[i], cb_w);
        e.padding[i] = std::max(0.0f, Resolve(*paddings[i], cb_w));
        e.border[i] = std::max(0.0f, Sane(borders[i]));
    }
    return e;
}

LayoutEngine::Edges LayoutEngine::EdgesOf(Element* e, float cb_w) {
    // Two slots: one for width 0, which the intrinsic sizes use, and one for any other width. With
    // a single slot, switching between intrinsic sizing and layout would throw the entry away each
    // time.
    detail::LayoutState::EdgesEntry& entry = e->layout_.edges[cb_w == 0 ? 1 : 0];
    if (entry.pass != pass_ || entry.cb_w != cb_w) {
        entry.edges = ResolveEdges(e->computed_, cb_w);
        entry.pass = pass_;
        entry.cb_w = cb_w;
    }
    return entry.edges;
}

// With edges of 20, a width of 100 gives 120 for content-box and 100 for border-box. A border-box
// width of 10 is raised to 20, so the content never gets a negative size.
float LayoutEngine::ToBorder(const ComputedValues& v, float specified, float edges) {
    if (v.box_sizing == Style::BoxSizing::BorderBox) return std::max(specified, edges);
    return std::max(specified, 0.0f) + edges;
}

// Without a usable min or max the limits are the edges themselves and kMaxLength. A percentage of
// an unknown width counts as not set.
LayoutEngine::Limits LayoutEngine::WidthLimits(const ComputedValues& v, const Edges& e, float cb_w) {
    Limits l{e.H(), kMaxLength};
    if (Definite(v.min_width, cb_w)) l.min = ToBorder(v, Resolve(v.min_width, cb_w), e.H());
    if (Definite(v.max_width, cb_w)) l.max = ToBorder(v, Resolve(v.max_width, cb_w), e.H());
    return l;
}

LayoutEngine::Limits LayoutEngine::HeightLimits(const ComputedValues& v, const Edges& e, float cb_h) {
    Limits l{e.V(), kMaxLength};
    if (Definite(v.min_height, cb_h)) l.min = ToBorder(v, Resolve(v.min_height, cb_h), e.V());
    if (Definite(v.max_height, cb_h)) l.max = ToBorder(v, Resolve(v.max_height, cb_h), e.V());
    return l;
}

// The minimum is applied last and wins when the two conflict: 50 with a minimum of 80 and a
// maximum of 60 gives 80. std::clamp does not allow such limits.
float LayoutEngine::Clamp(float size, Limits limits) { return std::max(std::min(size, limits.max), limits.min); }

// Predicts the border-box height LayoutBox will give, without laying anything out. The caller must
// have checked that v.height is definite against cb_h.
float LayoutEngine::DefiniteBorderHeight(const ComputedValues& v, const Edges& ed, float cb_h) {
    const float pv = ed.V();
    const float bh = Clamp(ToBorder(v, Resolve(v.height, cb_h), pv), HeightLimits(v, ed, cb_h));
    // As LayoutBox stores it (content height and edges) and Box::GetSize adds it up again.
    float height = bh - pv;
    height += ed.padding[0] + ed.padding[2];
    height += ed.border[0] + ed.border[2];
    return height;
}

// Clears what an earlier layout left in a whole subtree. It uses its own stack instead of
// recursion because LayoutContent calls it on trees that are too deep to recurse into. The scroll
// position is not reset.
void LayoutEngine::Hide(Element* root) {
    std::vector<Element*> stack{root};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        e->layout_.rendered = false;
        e->layout_.offset = {};
        e->layout_.overflow = {};
        e->layout_.scroll_container = false;
        e->layout_.client_size = {};
        e->layout_.scroll_size = {};
        e->box_ = Box();
        if (e->is_text_) static_cast<ElementText*>(e)->fragments_.clear();
        for (auto& child : e->children_) stack.push_back(child.get());
    }
}

// Shifts a box that has already been placed: it adds to the offset, so it must run after the
// offset is set, and once per placement. Left wins over right and top over bottom.
void LayoutEngine::ApplyRelative(Element* e, float cb_w, float cb_h) {
    if (e->is_text_) return;
    const ComputedValues& v = e->computed_;
    if (v.position != Style::Position::Relative) return;
    float dx = 0, dy = 0;
    if (IsSet(v.left)) dx = Resolve(v.left, cb_w);
    else if (IsSet(v.right)) dx = -Resolve(v.right, cb_w);
    // A percentage of an unknown height counts as unset, so a usable bottom can step in for it.
    if (Definite(v.top, cb_h)) dy = Resolve(v.top, cb_h);
    else if (Definite(v.bottom, cb_h)) dy = -Resolve(v.bottom, cb_h);
    e->layout_.offset.x += dx;
    e->layout_.offset.y += dy;
}

// A percentage refers to the font size: 150 at size 16 gives 24. Without a set value the result is
// 1.2 times the font size, but no less than the font's ascent and descent together. A set value
// may be smaller than the glyphs.
float UsedLineHeight(const ComputedValues& v, const FontMetrics& m) {
    switch (v.line_height.type) {
    case LengthType::Pixels: return std::max(0.0f, Sane(v.line_height.value));
    case LengthType::Percentage: return std::max(0.0f, Sane(v.font_size * v.line_height.value / 100));
    default: return std::max(Sane(v.font_size * 1.2f), m.ascent + m.descent);
    }
}

// Entry.

void LayoutEngine::Layout(Element* root, Vector2f viewport) {
    pass_ = ++g_pass;
    // Skips 0 when the counter wraps round, so a cache entry tagged 0 cannot match a pass.
    if (pass_ == 0) pass_ = ++g_pass;
    // The viewport is the root's containing block, and its height is known, so percentage heights
    // resolve from the root down.
    Input in;
    in.cb_w = std::max(0.0f, Sane(viewport.x));
    in.cb_h = std::max(0.0f, Sane(viewport.y));
    in.avail_w = in.cb_w;
    if (!root->is_text_ && root->computed_.display == Display::None) {
        Hide(root);
        return;
    }
    LayoutBox(root, in, 0);
    // The root has no parent to place it, so its own margins become its offset.
    root->layout_.offset = {root->box_.GetEdge(BoxArea::Margin, BoxEdge::Left),
                            root->box_.GetEdge(BoxArea::Margin, BoxEdge::Top)};
    // Has to wait until here: it compares absolute positions, which are right only after all
    // ancestors have their offsets. LayoutAbsolute fills the list.
    for (Element* list : drop_downs_) KeepDropDownInside(list, in.cb_h);
}

// One box.

void LayoutEngine::LayoutBox(Element* e, const Input& in, int depth) {
    if (e->is_text_) {
        LayoutTextBox(e, in, depth);
        return;
    }
    // The steps depend on each other: the width comes first, then a height that is known without
    // the content, then the content, which settles an auto height. Absolute descendants follow
    // because they need the finished padding box, then the overflow, and at last the scroll state.
    const ComputedValues& v = e->computed_;
    e->layout_.rendered = true;
    const Edges ed = EdgesOf(e, in.cb_w);
    const float ph = ed.H(), pv = ed.V();
    const Limits wl = WidthLimits(v, ed, in.cb_w), hl = HeightLimits(v, ed, in.cb_h);
    Vector2f natural;
    const bool replaced = e->GetIntrinsicDimensions(natural);
    natural = {std::max(0.0f, Sane(natural.x)), std::max(0.0f, Sane(natural.y))};
    const bool height_definite = Definite(v.height, in.cb_h);
    const bool field = IsInput(e);

    // Width.
    float bw;
    // A negative force means none. A forced width has already been through the limits in
    // LayoutFlex or LayoutAbsolute, so it is not clamped here.
    if (in.force_w >= 0) {
        bw = in.force_w;
    } else {
        if (v.width.type != LengthType::Auto) {
            bw = ToBorder(v, Resolve(v.width, in.cb_w), ph);
        } else if (field) {
            bw = FieldWidth(v) + ph;
        } else if (replaced) {
            float w = natural.x;
            // Keeps the natural ratio: an image of 200 by 100 with its height set to 50 becomes
            // 100 wide.
            if (height_definite && natural.y > 0)
                w = (ToBorder(v, Resolve(v.height, in.cb_h), pv) - pv) * natural.x / natural.y;
            bw = w + ph;
        } else {
            const float avail = in.avail_w - ed.margin[1] - ed.margin[3];
            // Shrink-to-fit: as wide as the room, but between min-content and max-content. With 40
            // and 300, room for 200 gives 200, room for 20 gives 40 and room for 400 gives 300.
            if (in.shrink) {
                const Intrinsic sizes = GetIntrinsic(e, depth);
                bw = std::min(std::max(sizes.min, avail), sizes.max);
            } else {
                bw = avail;
            }
        }
        bw = Clamp(bw, wl);
    }
    // A box is at least as wide as its edges, so cw cannot be negative.
    bw = std::max(Sane(bw), ph);
    const float cw = bw - ph;

    // Height, when it does not depend on the content.
    float bh = -1;
    // bh stays -1 when the height depends on the content; ch then carries the -1 on, and the
    // children see an unknown containing-block height.
    if (in.force_h >= 0) {
        bh = std::max(Sane(in.force_h), pv);
    } else if (height_definite) {
        bh = Clamp(ToBorder(v, Resolve(v.height, in.cb_h), pv), hl);
    } else if (replaced) {
        float h = natural.y;
        // A width that is set scales the height: 200 by 100 at a content width of 100 becomes 50
        // high.
        if (v.width.type != LengthType::Auto && natural.x > 0) h = cw * natural.y / natural.x;
        bh = Clamp(h + pv, hl);
    }
    float ch = bh >= 0 ? bh - pv : -1;

    // Absolutely positioned descendants wait for this box when it is their containing block.
    // A select is the containing block of its drop-down list, wherever it is positioned.
    const bool contains_absolute =
        in.final && (v.position != Style::Position::Static || e->parent_ == nullptr || IsSelect(e));
    // A pooled vector for each level of the recursion, so nested containing blocks collect into
    // lists of their own without allocating one each time.
    ScratchPool<AbsEntry>::Lease absolute_lease(absolute_pool_);
    std::vector<AbsEntry>& absolute = *absolute_lease;
    std::vector<AbsEntry>* saved_sink = abs_sink_;
    // A measuring pass collects no absolute boxes. In the final pass a box that is not a
    // containing block leaves the sink alone, so its absolute descendants go on to an ancestor.
    // The old sink is put back once this box's own entries are laid out.
    if (!in.final) abs_sink_ = nullptr;
    else if (contains_absolute) abs_sink_ = &absolute;

    // The content box's corner seen from the border box. Children's offsets are relative to the
    // border box, so origin is added to each content position.
    const Vector2f origin{ed.border[3] + ed.padding[3], ed.border[0] + ed.padding[0]};
    const bool scrolls = ClipsContent(e, v);
    // With overflow scroll the bar takes its room whether or not the content overflows.
    float sb_v = v.overflow_y == Style::Overflow::Scroll ? ScrollbarThickness(e, 0, in.final) : 0;
    float sb_h = v.overflow_x == Style::Overflow::Scroll ? ScrollbarThickness(e, 1, in.final) : 0;
    // An auto scrollbar that the last layout showed is tried first: content rarely stops
    // overflowing, and guessing right saves a second layout of the content.
    bool guessed_v = false, guessed_h = false;
    if (v.overflow_y == Style::Overflow::Auto && e->layout_.scroll_container && e->layout_.scrollbar_size.x > 0) {
        sb_v = ScrollbarThickness(e, 0, in.final);
        guessed_v = sb_v > 0;
    }
    if (v.overflow_x == Style::Overflow::Auto && e->layout_.scroll_container && e->layout_.scrollbar_size.y > 0) {
        sb_h = ScrollbarThickness(e, 1, in.final);
        guessed_h = sb_h > 0;
    }
    Baselines baselines;
    float content_h = 0;
    // The height limits for the content alone; a column flex container of auto height needs them
    // to size its items.
    const Limits ch_limits{std::max(0.0f, hl.min - pv), std::max(0.0f, hl.max - pv)};
    // At its smallest a box that scrolls vertically and has no height of its own shows none of
    // its content.
    const bool collapsed = minimum_ && ch < 0 && v.overflow_y != Style::Overflow::Visible;
    if (!replaced && !collapsed) {
        // The content is laid out again whenever a bar appears or goes, as that changes the room:
        // in a box 300 wide, a bar of 12 leaves 288 for the next attempt. The narrower width may
        // in turn bring up the other bar, hence the third attempt.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Remembers how many absolute boxes were collected before this attempt. A repeat cuts
            // the list back to that length, or the same boxes would be entered twice.
            const size_t absolute_before = abs_sink_ ? abs_sink_->size() : 0;
            baselines = {};
            const float inner_w = std::max(0.0f, cw - sb_v);
            const float inner_h = ch >= 0 ? std::max(0.0f, ch - sb_h) : -1;
            content_h = LayoutContent(e, origin, inner_w, inner_h, ch_limits, in.final, depth, baselines);
            if (!scrolls) break;
            // Does the content overflow the client area? Then auto scrollbars take their room.
            float right = 0, bottom = 0;
            for (auto& child : e->children_) {
                Element* c = child.get();
                if (!c->layout_.rendered || Skipped(c)) continue;
                // Offsets already include origin, so origin is taken off again where these edges
                // are compared with content sizes.
                right = std::max(right, c->layout_.offset.x + c->layout_.overflow.Right());
                bottom = std::max(bottom, c->layout_.offset.y + c->layout_.overflow.Bottom());
            }
            // With an auto height this is the height the box would end up with. Content 500 high
            // under a max-height of 300 gives 300 without edges, and so overflows.
            const float box_h = ch >= 0 ? ch : Clamp(content_h + pv + sb_h, hl) - pv;
            const float client_w = cw - sb_v, client_h = box_h - sb_h;
            const float extent_w = std::max(inner_w, right - origin.x);
            const float extent_h = std::max(content_h, bottom - origin.y);
            bool again = false;
            // A guessed bar goes when the content fits without it.
            if (guessed_v && extent_h <= client_h + 0.5f) {
                sb_v = 0;
                again = true;
            }
            if (guessed_h && extent_w <= client_w + 0.5f) {
                sb_h = 0;
                again = true;
            }
            // A guess is dropped once at most. From here on bars are only added, so the attempts
            // cannot swing between with and without.
            guessed_v = guessed_h = false;
            if (again) {
                if (abs_sink_) abs_sink_->resize(absolute_before);
                continue;
            }
            // Half a pixel of slack keeps rounding errors from bringing up a scrollbar.
            if (sb_v == 0 && v.overflow_y == Style::Overflow::Auto && extent_h > client_h + 0.5f) {
                sb_v = ScrollbarThickness(e, 0, in.final);
                again = sb_v > 0;
            }
            if (sb_h == 0 && v.overflow_x == Style::Overflow::Auto && extent_w > client_w + 0.5f) {
                sb_h = ScrollbarThickness(e, 1, in.final);
                again = again || sb_h > 0;
            }
            if (!again) break;
            if (abs_sink_) abs_sink_->resize(absolute_before);
        }
    }
    if (ch < 0) {
        // A field is one line high, empty or not.
        if (field) content_h = std::max(content_h, UsedLineHeight(v, GetTextMeasurer().GetMetrics(FontDescription::From(v))));
        // A horizontal scrollbar adds to an auto height instead of covering the last line.
        bh = Clamp(content_h + pv + sb_h, hl);
        ch = bh - pv;
    }

    // The box stores the content size and its edges separately. Auto margins are still 0 here; the
    // parent writes their final values after placing the box.
    e->box_ = Box({cw, ch});
    for (int i = 0; i < 4; ++i) {
        const BoxEdge edge = static_cast<BoxEdge>(i);
        e->box_.SetEdge(BoxArea::Margin, edge, ed.margin[i]);
        e->box_.SetEdge(BoxArea::Border, edge, ed.border[i]);
        e->box_.SetEdge(BoxArea::Padding, edge, ed.padding[i]);
    }
    // The content reports baselines from its own top; adding origin.y measures them from the
    // border box. A value of -1 means there is no baseline.
    e->layout_.first_baseline = baselines.first >= 0 ? baselines.first + origin.y : -1;
    e->layout_.last_baseline = baselines.last >= 0 ? baselines.last + origin.y : -1;

    // Must come after box_ is set, since LayoutAbsolute reads this box's padding box from it.
    if (contains_absolute)
        for (size_t i = 0; i < absolute.size(); ++i) LayoutAbsolute(absolute[i], e, depth);
    abs_sink_ = saved_sink;

    // Overflow: what this box and its descendants cover, unless it clips.
    Rectangle overflow{{0, 0}, {bw, bh}};
    // A clipping box reports just its own border box, so what it hides does not make its ancestors
    // scroll.
    if (!scrolls)
        for (auto& child : e->children_) {
            Element* c = child.get();
            if (!c->layout_.rendered || Skipped(c)) continue;
            Rectangle r = c->layout_.overflow;
            r.position.x += c->layout_.offset.x;
            r.position.y += c->layout_.offset.y;
            overflow = Union(overflow, r);
        }
    e->layout_.overflow = overflow;
    // Scroll state belongs to the final layout: a measuring pass may see other sizes.
    if (in.final) FinishScrollContainer(e, ed, scrolls ? sb_v : 0, scrolls ? sb_h : 0, content_h);
}

void LayoutEngine::FinishScrollContainer(Element* e, const Edges& ed, float sb_v, float sb_h, float content_h) {
    const bool scrolls = ClipsContent(e, e->computed_);
    const Vector2f padding = e->box_.GetSize(BoxArea::Padding);
    LayoutState& s = e->layout_;
    s.scroll_container = scrolls;
    // The client area is the padding box less the bars. It cannot go below zero when a bar is
    // thicker than the box.
    s.client_size = {std::max(0.0f, padding.x - sb_v), std::max(0.0f, padding.y - sb_h)};
    s.scrollbar_size = {sb_v, sb_h};
    if (!scrolls) {
        // A box that no longer scrolls loses its scroll position, so its content is not left
        // shifted.
        s.scroll = {};
        s.scroll_size = s.client_size;
    } else {
        float right = 0, bottom = 0;
        for (auto& child : e->children_) {
            Element* c = child.get();
            if (!c->layout_.rendered || Skipped(c)) continue;
            right = std::max(right, c->layout_.offset.x + c->layout_.overflow.Right());
            bottom = std::max(bottom, c->layout_.offset.y + c->layout_.overflow.Bottom());
        }
        const float left_edge = ed.border[3], top_edge = ed.border[0];
        // From the padding edge to the farthest child plus the end padding: a child ending at 502,
        // with a left border of 2 and a right padding of 10, gives 510. The result is never less
        // than the client size, so the ranges below are not negative.
        s.scroll_size.x = std::max(s.client_size.x, right - left_edge + ed.padding[1]);
        s.scroll_size.y = std::max({s.client_size.y, bottom - top_edge + ed.padding[2],
                                    ed.padding[0] + content_h + ed.padding[2]});
        // The caret after a field's last code point has a place of its own.
        if (IsInput(e)) s.scroll_size.x += ElementFormControlInput::kCaretWidth;
        // Content that has become shorter pulls the position back, so that the view does not stay
        // behind its end.
        s.scroll.x = std::clamp(s.scroll.x, 0.0f, s.scroll_size.x - s.client_size.x);
        s.scroll.y = std::clamp(s.scroll.y, 0.0f, s.scroll_size.y - s.client_size.y);
        // The destination of a running scroll is limited as well, or it would carry on past the
        // new end.
        if (s.scrolling) {
            s.scroll_to.x = std::clamp(s.scroll_to.x, 0.0f, s.scroll_size.x - s.client_size.x);
            s.scroll_to.y = std::clamp(s.scroll_to.y, 0.0f, s.scroll_size.y - s.client_size.y);
        }
    }
    e->UpdateScrollbarParts();
    if (IsInput(e)) static_cast<ElementFormControlInput*>(e)->KeepCaretInView();
}

// Returns the room a bar takes, creating the bar element on first use. axis 0 is the vertical bar,
// whose width counts, and axis 1 the horizontal one, whose height counts.
float LayoutEngine::ScrollbarThickness(Element* e, int axis, bool create) {
    Element*& bar = e->layout_.scrollbars[axis];
    if (!bar) {
        // A measuring pass must not change the tree, so a bar that does not exist yet has no
        // thickness there.
        if (!create) return 0;
        static const char* const tags[2] = {"scrollbarvertical", "scrollbarhorizontal"};
        ElementPtr made = Factory::InstanceElement(tags[axis]);
        for (const char* part : {"sliderarrowdec", "slidertrack", "sliderbar", "sliderarrowinc"})
            made->AppendChild(Factory::InstanceElement(part));
        // Marked before it is appended, so that it is already known as a scrollbar when it joins
        // the children and Skipped passes over it.
        made->layout_.is_scrollbar = true;
        bar = e->AppendChild(std::move(made), false);
        if (!bar) return 0;
    }
    const ComputedValues& values = bar->GetComputedValues();
    const Style::Length& size = axis == 0 ? values.width : values.height;
    // A size that is not in pixels counts as 0, and LayoutBox then treats an auto bar as absent.
    return size.type == LengthType::Pixels ? std::max(0.0f, Sane(size.value)) : 0;
}

// Sizes a box without final effects and remembers the last result for the pass. Flex containers
// measure their items repeatedly with the same input, and without the cache the work would
// multiply at each level of nesting.
LayoutEngine::Measured LayoutEngine::Measure(Element* e, const Input& in, int depth) {
    LayoutState& s = e->layout_;
    // The containing block's height reaches a box's layout only through its own percentage
    // heights: without any, measures in different containing-block heights are one measure.
    const ComputedValues& v = e->computed_;
    const bool uses_cb_h = !e->is_text_ && (v.height.type == LengthType::Percentage ||
                                            v.min_height.type == LengthType::Percentage ||
                                            v.max_height.type == LengthType::Percentage);
    // The -2 stands for a height that does not matter. It differs from -1, an unknown height, and
    // from real ones, which are not negative.
    const float key[5] = {in.cb_w, uses_cb_h ? in.cb_h : -2.0f, in.avail_w, in.force_w, in.force_h};
    Input measuring = in;
    // Not final: no text fragments, scrollbars, scroll state or absolute boxes are made.
    measuring.final = false;
    // Minimum sizes have a cache of their own, because scrolling boxes collapse in that mode and
    // the same input gives another height. They come without baselines.
    if (minimum_) {
        if (s.minimum_pass != pass_ || s.minimum_shrink != in.shrink || !std::equal(key, key + 5, s.minimum_key)) {
            LayoutBox(e, measuring, depth);
            s.minimum_pass = pass_;
            s.minimum_shrink = in.shrink;
            std::copy(key, key + 5, s.minimum_key);
            s.minimum_size = e->is_text_ ? e->box_.GetSize(BoxArea::Content) : e->box_.GetSize(BoxArea::Border);
        }
        return {s.minimum_size, {}};
    }
    // After a hit e->box_ may still hold the result of a measure with other input, so callers must
    // take the returned size and not read the box.
    if (s.measure_pass == pass_ && s.measure_shrink == in.shrink && std::equal(key, key + 5, s.measure_key))
        return {s.measured_size, {s.measured_first_baseline, s.measured_last_baseline}};
    LayoutBox(e, measuring, depth);
    s.measure_pass = pass_;
    s.measure_shrink = in.shrink;
    std::copy(key, key + 5, s.measure_key);
    s.measured_size = e->is_text_ ? e->box_.GetSize(BoxArea::Content) : e->box_.GetSize(BoxArea::Border);
    s.measured_first_baseline = s.first_baseline;
    s.measured_last_baseline = s.last_baseline;
    return {s.measured_size, {s.first_baseline, s.last_baseline}};
}

float LayoutEngine::MeasureMinimumHeight(Element* e, const Input& in, int depth) {
    // The flag applies to the whole subtree being measured. The old value is put back, as calls
    // can nest through flex items.
    const bool outer = minimum_;
    minimum_ = true;
    const float height = Measure(e, in, depth).size.y;
    minimum_ = outer;
    return height;
}

float LayoutEngine::LayoutContent(Element* e, Vector2f origin, float cw, float ch, Limits ch_limits, bool final,
                                  int depth, Baselines& baselines) {
    // Content below the limit is hidden rather than left with results of an earlier layout. The
    // warning is logged once per engine.
    if (depth + 1 > kMaxLayoutDepth) {
        if (!depth_warned_) {
            depth_warned_ = true;
            Log::Message(LogType::Warning, "layout: elements nested deeper than " +
                                               std::to_string(kMaxLayoutDepth) + " levels are not laid out");
        }
        for (auto& child : e->children_)
            if (!Skipped(child.get())) Hide(child.get());
        return 0;
    }
    if (IsFlex(e->computed_)) return LayoutFlex(e, origin, cw, ch, ch_limits, final, depth, baselines);
    return LayoutFlow(e, origin, cw, ch, final, depth, baselines);
}

// Block flow.

float LayoutEngine::LayoutFlow(Element* e, Vector2f origin, float cw, float ch, bool final, int depth,
                               Baselines& baselines) {
    // y runs down the content box and does not include origin.
    float y = 0;
    // Collects neighbouring inline children until a block or the end comes. For text, span, div,
    // text, the first two are laid out together as lines, then the div, then the last text as
    // lines of its own.
    ScratchPool<Element*>::Lease run_lease(element_pool_);
    std::vector<Element*>& run = *run_lease;
    auto flush = [&] {
        if (run.empty()) return;
        y += LayoutInline(e, run, origin, y, cw, ch, final, depth, baselines, false);
        run.clear();
    };
    const size_t count = e->children_.size();
    for (size_t i = 0; i < count; ++i) {
        Element* c = e->children_[i].get();
        if (Skipped(c)) continue;
        if (!c->is_text_ && c->computed_.display == Display::None) {
            Hide(c);
            continue;
        }
        // Behind pending inline content the box joins the run, so LayoutInline finds its place on
        // the line; otherwise its static position is the current y. It takes no room in either
        // case.
        if (IsAbsolute(c)) {
            // Absolute boxes are placed by their containing block in the final layout only.
            if (!run.empty()) run.push_back(c);
            else if (abs_sink_) abs_sink_->push_back({c, {origin.x, origin.y + y}});
            continue;
        }
        const Outer kind = OuterKind(c);
        if (kind != Outer::Block) {
            run.push_back(c);
            continue;
        }
        // The lines before the block must be placed first, as they move y on.
        flush();
        const Edges ce = EdgesOf(c, cw);
        Input ci;
        ci.cb_w = cw;
        ci.cb_h = ch;
        ci.avail_w = cw;
        ci.final = final;
        Measured result;
        // The final pass lays the child out for good and reads its box; a measuring pass goes
        // through the cache and uses the returned size alone.
        if (final) {
            LayoutBox(c, ci, depth + 1);
            result = {c->box_.GetSize(BoxArea::Border), {c->layout_.first_baseline, c->layout_.last_baseline}};
        } else {
            result = Measure(c, ci, depth + 1);
        }
        const Vector2f size = result.size;
        float ml = ce.margin[3], mr = ce.margin[1];
        // What is left goes to auto margins: a box 200 wide in 400 gets 100 on both sides, or 200
        // on one side if just that one is auto. A box that is too wide gets 0.
        const float free = cw - size.x - ml - mr;
        if (ce.margin_auto[3] && ce.margin_auto[1]) {
            ml = std::max(0.0f, free) / 2;
            mr = ml;
        } else if (ce.margin_auto[3]) {
            ml = std::max(0.0f, free);
        } else if (ce.margin_auto[1]) {
            mr = std::max(0.0f, free);
        }
        c->box_.SetEdge(BoxArea::Margin, BoxEdge::Left, ml);
        c->box_.SetEdge(BoxArea::Margin, BoxEdge::Right, mr);
        const float mt = ce.margin[0], mb = ce.margin[2];
        c->layout_.offset = {origin.x + ml, origin.y + y + mt};
        // The first child with a baseline sets first, while last is overwritten by each one that
        // has any. Both are measured from the top of the content.
        if (result.baselines.first >= 0 && baselines.first < 0) baselines.first = y + mt + result.baselines.first;
        if (result.baselines.last >= 0) baselines.last = y + mt + result.baselines.last;
        y += mt + size.y + mb;
        // Comes after y has moved on, so a relative shift does not push the siblings that follow.
        ApplyRelative(c, cw, ch);
    }
    flush();
    return y;
}

// Inline flow.




void LayoutEngine::CollectInline(Element* e, std::vector<InlineItem>& items, std::vector<InlineNode>& nodes,
                                 int parent_node, float cw, bool final, bool intrinsic, bool& prev_space,
                                 int depth) {
    using Kind = InlineItem::Kind;
    // Flattens the inline tree into one list of items in reading order, with a node for each
    // element. With intrinsic set it gathers widths only and leaves the boxes alone; otherwise it
    // also lays out the boxes that stand on a line.
    TextMeasurer& measurer = GetTextMeasurer();
    if (Skipped(e)) return;
    if (!e->is_text_ && e->computed_.display == Display::None) {
        if (!intrinsic) Hide(e);
        return;
    }
    if (depth > kMaxLayoutDepth) {
        if (!intrinsic) Hide(e);
        return;
    }
    const ComputedValues& v = e->computed_;
    // The index is kept instead of a reference, because the recursion adds nodes and may move the
    // vector's storage.
    const int index = static_cast<int>(nodes.size());
    nodes.push_back({e, parent_node, Outer::Inline, -1, -1, {}, {}, {}, false, {}, {}, false});
    if (!intrinsic) e->layout_.rendered = true;

    // An item without width marks the spot where the box would have stood; LayoutInline turns it
    // into the static position.
    if (IsAbsolute(e)) {
        InlineItem item;
        item.kind = Kind::Absolute;
        item.node = index;
        items.push_back(item);
        return;
    }
    const Outer kind = OuterKind(e);
    nodes[index].kind = kind;
    const FontDescription font = FontDescription::From(v);
    const FontMetrics metrics = measurer.GetMetrics(font);
    nodes[index].metrics = metrics;
    const float line_height = UsedLineHeight(v, metrics);
    // The line height beyond the font's own is split evenly above and below. A line height of 24
    // with ascent 12 and descent 4 leaves 4 on each side, so above is 16 and below 8. With a
    // smaller line height the leading is negative.
    const float leading = (line_height - (metrics.ascent + metrics.descent)) / 2;
    const float above = metrics.ascent + leading, below = metrics.descent + leading;

    switch (kind) {
    case Outer::Text: {
        const auto& text_element = static_cast<ElementText&>(*e);
        const Style::WhiteSpace ws = v.white_space;
        // Three independent choices: whether white space collapses, whether a newline breaks the
        // line, and whether lines may wrap. pre-line collapses yet keeps its newlines; pre keeps
        // both spaces and newlines and does not wrap.
        const bool collapse = ws == Style::WhiteSpace::Normal || ws == Style::WhiteSpace::Nowrap ||
                              ws == Style::WhiteSpace::PreLine;
        const bool keep_newlines = ws != Style::WhiteSpace::Normal && ws != Style::WhiteSpace::Nowrap;
        const bool wrap = ws != Style::WhiteSpace::Nowrap && ws != Style::WhiteSpace::Pre;
        // Without a transform the words are read from the node's own text, not from a copy.
        std::string transformed;
        std::string_view text = text_element.GetText();
        if (v.text_transform != Style::TextTransform::None) {
            bool word_start = true;
            transformed = TransformText(text, v.text_transform, word_start);
            text = transformed;
        }
        const bool break_words = wrap && v.overflow_wrap != Style::OverflowWrap::Normal;
        const auto width_of = [&](std::string_view piece) {
            return Sane(measurer.GetStringWidth(font, piece, v.letter_spacing));
        };
        auto push_word = [&](std::string_view word, float width) {
            InlineItem item;
            item.kind = Kind::Word;
            item.node = index;
            // Items keep a copy, since the view may point into transformed, which ends with this
            // call while the items live on.
            item.text = std::string(word);
            item.width = width;
            item.above = above;
            item.below = below;
            items.push_back(std::move(item));
            prev_space = false;
        };
        auto push_space = [&](std::string_view spaces, float width, bool breakable, bool collapsible) {
            InlineItem item;
            item.kind = Kind::Space;
            item.node = index;
            item.text = std::string(spaces);
            item.chars = static_cast<int>(spaces.size());
            item.width = width;
            item.breakable = breakable;
            item.collapsible = collapsible;
            item.above = above;
            item.below = below;
            items.push_back(std::move(item));
        };
        auto add_word = [&](std::string_view word) {
            const float width = width_of(word);
            // Cutting needs a real line width. The intrinsic pass works with 0 and keeps the word
            // whole.
            if (break_words && !intrinsic && cw > 0 && width > cw + 0.01f) {
                // A word that fits no line is cut into pieces that each fill one, with a break
                // opportunity of no width between them.
                bool first = true;
                for (const std::string_view piece : SplitWord(word, cw, width_of)) {
                    if (!first) push_space({}, 0, true, true);
                    first = false;
                    push_word(piece, width_of(piece));
                }
                return;
            }
            push_word(word, width);
            // Only anywhere lowers the min-content width, to that of the widest character. With
            // the other breaking value a word can still be cut in layout, but counts in full here.
            if (intrinsic && break_words && v.overflow_wrap == Style::OverflowWrap::Anywhere) {
                InlineItem& item = items.back();
                item.breaks_anywhere = true;
                for (size_t at = 0; at < word.size();) {
                    const size_t start = at;
                    text::DecodeUtf8(word, at);
                    item.min_width = std::max(item.min_width, width_of(word.substr(start, at - start)));
                }
            }
        };
        auto add_space = [&](std::string_view spaces) {
            push_space(spaces, width_of(spaces), wrap, collapse);
            // After a collapsible space the next one is dropped; preserved spaces do not swallow
            // what follows.
            prev_space = collapse;
        };
        auto add_break = [&] {
            InlineItem item;
            item.kind = Kind::Break;
            item.node = index;
            items.push_back(item);
            // Collapsible spaces at the start of the next line are dropped as if one had just been
            // seen.
            prev_space = true;
        };
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            // Tested before the general white space, so a newline that counts is not swallowed as
            // a space.
            if (c == '\n' && keep_newlines) {
                add_break();
                ++i;
            } else if (IsWhite(c)) {
                size_t j = i;
                // A run of white space becomes one space, or none when one came just before.
                // prev_space is shared across nodes, so "a <b> b</b>" keeps the space after "a"
                // and drops the one inside the b element.
                if (collapse) {
                    while (j < text.size() && IsWhite(text[j]) && !(text[j] == '\n' && keep_newlines)) ++j;
                    if (!prev_space) add_space(" ");
                } else {
                    while (j < text.size() && IsWhite(text[j]) && text[j] != '\n') ++j;
                    // Each preserved white character, a tab too, becomes one space, and a carriage
                    // return disappears. The run stops before a newline, which the next turn makes
                    // into a break.
                    std::string spaces;
                    for (size_t k = i; k < j; ++k)
                        if (text[k] != '\r') spaces += ' ';
                    if (!spaces.empty()) add_space(spaces);
                }
                i = j;
            } else {
                size_t j = i;
                while (j < text.size() && !IsWhite(text[j])) ++j;
                add_word(text.substr(i, j - i));
                i = j;
            }
        }
        return;
    }
    case Outer::Break: {
        InlineItem item;
        item.kind = Kind::Break;
        item.node = index;
        items.push_back(item);
        prev_space = true;
        return;
    }
    case Outer::Atomic:
    case Outer::Block: {
        const Edges ed = EdgesOf(e, cw);
        const float margins_h = ed.margin[1] + ed.margin[3];
        InlineItem item;
        item.kind = Kind::Atomic;
        item.node = index;
        // Here only the widths matter: max for the unbroken line and min for the narrowest one,
        // both with the margins.
        if (intrinsic) {
            const Intrinsic sizes = GetIntrinsic(e, depth);
            item.width = sizes.max + margins_h;
            item.min_width = sizes.min + margins_h;
        } else {
            Input in;
            in.cb_w = cw;
            in.avail_w = cw;
            // An inline-block shrinks to its content, while a block inside an inline element takes
            // the full width.
            in.shrink = kind == Outer::Atomic;
            in.final = final;
            Measured result;
            if (final) {
                LayoutBox(e, in, depth);
                result = {e->box_.GetSize(BoxArea::Border), {e->layout_.first_baseline, e->layout_.last_baseline}};
            } else {
                result = Measure(e, in, depth);
            }
            const Vector2f size = result.size;
            nodes[index].size = size;
            item.width = size.x + margins_h;
            const float outer_h = ed.margin[0] + size.y + ed.margin[2];
            // The last baseline sits on the line's baseline. With a top margin of 5, a baseline at
            // 30 and an outer height of 50, above is 35 and below 15. Without a baseline, or when
            // the box clips vertically, its lower margin edge stands on the line.
            const bool has_baseline = result.baselines.last >= 0 && e->computed_.overflow_y == Style::Overflow::Visible;
            item.above = has_baseline ? ed.margin[0] + result.baselines.last : outer_h;
            item.below = outer_h - item.above;
        }
        nodes[index].edges = ed;
        if (kind == Outer::Block) {
            // A block inside an inline element sits on a line of its own.
            InlineItem before;
            before.kind = Kind::Break;
            // These breaks belong to no node, which is how the line breaker tells them from a br
            // or a newline: they add no empty line when there is nothing to end.
            items.push_back(before);
            items.push_back(std::move(item));
            items.push_back(before);
        } else {
            items.push_back(std::move(item));
        }
        // A space after a box is kept.
        prev_space = false;
        return;
    }
    case Outer::Inline: {
        const Edges ed = EdgesOf(e, cw);
        nodes[index].edges = ed;
        InlineItem open;
        open.kind = Kind::Open;
        open.node = index;
        // The start edges go into the Open item and the end edges into Close, so an element that
        // wraps has them on its first and its last line.
        open.width = ed.margin[3] + ed.border[3] + ed.padding[3];
        open.above = above;
        open.below = below;
        nodes[index].open = static_cast<int>(items.size());
        items.push_back(open);
        // Children follow between Open and Close, with this node as their parent. prev_space runs
        // on through them, so spaces collapse across element borders.
        for (size_t i = 0; i < e->children_.size(); ++i)
            CollectInline(e->children_[i].get(), items, nodes, index, cw, final, intrinsic, prev_space, depth + 1);
        // Copied from the local variable, as the item in the vector may have moved while the
        // children were added.
        InlineItem close = open;
        close.kind = Kind::Close;
        close.width = ed.padding[1] + ed.border[1] + ed.margin[1];
        nodes[index].close = static_cast<int>(items.size());
        items.push_back(close);
        return;
    }
    }
}

LayoutEngine::Intrinsic LayoutEngine::InlineIntrinsic(Element* container, Run run, int depth) {
    using Kind = InlineItem::Kind;
    ScratchPool<InlineItem>::Lease items_lease(inline_item_pool_);
    ScratchPool<InlineNode>::Lease nodes_lease(inline_node_pool_);
    std::vector<InlineItem>& items = *items_lease;
    std::vector<InlineNode>& nodes = *nodes_lease;
    bool prev_space = true;
    // Collected with a width of 0, so percentage edges count as 0, and with prev_space true, so a
    // leading space is dropped.
    for (Element* c : run) CollectInline(c, items, nodes, -1, 0, false, true, prev_space, depth + 1);
    (void)container;
    Intrinsic result;
    float line = 0, line_content = 0, word = 0;
    bool content = false;
    // max is the widest line with forced breaks alone, min the widest piece that cannot be broken.
    // For "aa bbb" at 10 per character, max is 60 and min 30.
    for (const InlineItem& it : items) {
        switch (it.kind) {
        case Kind::Break:
            result.max = std::max(result.max, line_content);
            result.min = std::max(result.min, word);
            line = line_content = word = 0;
            content = false;
            break;
        case Kind::Space:
            // A collapsible space before any content on the line has no width, as in the real
            // layout.
            if (it.collapsible && !content) break;
            line += it.width;
            // line includes a space at once, but line_content takes a collapsible one in only when
            // something follows, so that trailing spaces do not widen the result.
            if (!it.collapsible) line_content = line;
            if (it.breakable) {
                result.min = std::max(result.min, word);
                word = 0;
            } else {
                // A space that may not break joins the words on both sides into one unbreakable
                // piece.
                word += it.width;
            }
            break;
        case Kind::Absolute: break;
        case Kind::Atomic:
            line += it.width;
            line_content = line;
            // Lines may break on both sides of a box, so it ends the current word and starts a new
            // one.
            result.min = std::max({result.min, word, it.min_width});
            word = 0;
            content = true;
            break;
        default:
            line += it.width;
            line_content = line;
            if (it.breaks_anywhere) {
                // Its characters may each end a line: it needs no more than its widest one.
                result.min = std::max({result.min, word, it.min_width});
                word = 0;
            } else {
                word += it.width;
            }
            if (it.kind == Kind::Word) content = true;
            break;
        }
    }
    result.max = std::max(result.max, line_content);
    result.min = std::max(result.min, word);
    // Negative margins can make the whole line narrower than one of its pieces; min must not
    // exceed max, or the shrink-to-fit formula would go wrong.
    result.min = std::min(result.min, result.max);
    return result;
}

// Cuts the line at the first word or space behind which the ellipsis would no longer fit. In a
// line of 100 with an ellipsis of 12, a word of 40 and a space of 10 stay, and a word of 60 fails
// as 50 + 60 + 12 is more than 100; up to 38 of it is kept.
void LayoutEngine::EndWithEllipsis(std::vector<InlineItem>& items, const std::vector<InlineNode>& nodes, size_t begin,
                                   size_t end, float width) {
    using Kind = InlineItem::Kind;
    static constexpr std::string_view kEllipsis = "\u2026";
    TextMeasurer& measurer = GetTextMeasurer();
    float x = 0;
    size_t cut = end;
    float ellipsis_width = 0;
    for (size_t k = begin; k < end; ++k) {
        const InlineItem& it = items[k];
        if (it.skipped || it.hanging || it.kind == Kind::Break) continue;
        if ((it.kind == Kind::Word || it.kind == Kind::Space) && it.node >= 0) {
            const ComputedValues& v = nodes[static_cast<size_t>(it.node)].element->computed_;
            // Measured anew for each item, since each text node may have a font and letter spacing
            // of its own.
            ellipsis_width = Sane(measurer.GetStringWidth(FontDescription::From(v), kEllipsis, v.letter_spacing));
            if (x + it.width + ellipsis_width > width + 0.01f) {
                cut = k;
                break;
            }
        }
        x += it.width;
    }
    if (cut == end) return; // only boxes overflow
    InlineItem& at = items[cut];
    size_t kept = 0;
    float kept_width = 0;
    if (at.kind == Kind::Word) {
        // The longest start of the word that leaves room for the ellipsis.
        const ComputedValues& v = nodes[static_cast<size_t>(at.node)].element->computed_;
        const FontDescription font = FontDescription::From(v);
        for (size_t pos = 0; pos < at.text.size();) {
            // Moves on by whole characters, so the cut cannot fall inside a multi-byte one. If not
            // even the first fits, the ellipsis stands alone.
            text::DecodeUtf8(at.text, pos);
            const float w = Sane(measurer.GetStringWidth(font, std::string_view(at.text).substr(0, pos), v.letter_spacing));
            if (x + w + ellipsis_width > width + 0.01f) break;
            kept = pos;
            kept_width = w;
        }
    }
    // A space that was cut becomes a word too. Having no countable spaces, it is neither hung at
    // the line's end nor stretched when the text is justified.
    at.kind = Kind::Word;
    at.text = at.text.substr(0, kept) + std::string(kEllipsis);
    at.width = kept_width + ellipsis_width;
    at.chars = 0;
    at.breakable = false;
    at.collapsible = false;
    // Only text after the cut disappears; boxes keep their place, and the Open and Close items
    // still bound their elements.
    for (size_t k = cut + 1; k < end; ++k) {
        if (items[k].kind == Kind::Word || items[k].kind == Kind::Space) items[k].skipped = true;
    }
}

// Works in stages: collect the items, break them into lines, place each line, gather a rectangle
// for each node, then turn those into offsets from the parents. Positions are in the container's
// content coordinates until the last stage. The result is the height of all lines; y0 is where the
// first one starts.
float LayoutEngine::LayoutInline(Element* container, Run run, Vector2f origin, float y0, float cw, float ch,
                                 bool final, int depth, Baselines& baselines, bool self_container) {
    using Kind = InlineItem::Kind;
    ScratchPool<InlineItem>::Lease items_lease(inline_item_pool_);
    ScratchPool<InlineNode>::Lease nodes_lease(inline_node_pool_);
    std::vector<InlineItem>& items = *items_lease;
    std::vector<InlineNode>& nodes = *nodes_lease;
    bool prev_space = true;
    // When a text node is its own container it is one level, not two, and must not be counted
    // twice.
    const int child_depth = self_container ? depth : depth + 1;
    for (Element* c : run) CollectInline(c, items, nodes, -1, cw, final, false, prev_space, child_depth);

    // Break into lines.
    using Line = InlineLine;
    ScratchPool<Line>::Lease lines_lease(inline_line_pool_);
    std::vector<Line>& lines = *lines_lease;
    size_t i = 0;
    while (i < items.size()) {
        Line line{i, i};
        float x = 0;
        // The last item after which the line may end; SIZE_MAX means there is none yet.
        size_t last_break = SIZE_MAX;
        bool content = false;
        size_t j = i;
        for (; j < items.size(); ++j) {
            InlineItem& it = items[j];
            // The flags are reset each time, because items behind a break point are looked at
            // again for the next line.
            it.skipped = false;
            it.hanging = false;
            it.extra = 0;
            if (it.kind == Kind::Break) {
                if (it.node < 0 && !content) continue; // a block's own line: nothing to end here
                line.forced = true;
                line.exists = line.exists || it.node >= 0;
                ++j;
                break;
            }
            if (it.kind == Kind::Space && it.collapsible && !content) {
                it.skipped = true;
                continue;
            }
            // Atomic boxes may start a line: there is a break opportunity on both sides of them.
            if (it.kind == Kind::Atomic && content && it.node >= 0 &&
                nodes[static_cast<size_t>(it.node)].kind == Outer::Atomic)
                last_break = j - 1;
            const bool fits_anywhere = it.kind == Kind::Space || it.kind == Kind::Close ||
                                       it.kind == Kind::Absolute;
            // Goes back to just after the last break opportunity. In a line of 100, two words of
            // 40 and two spaces of 10 reach 100; a third word does not fit and starts the next
            // line. Without an opportunity the line overflows instead. As content is required,
            // each line takes at least one item and the loop ends.
            if (!fits_anywhere && content && last_break != SIZE_MAX && x + it.width > cw + 0.01f) {
                j = last_break + 1;
                break;
            }
            x += it.width;
            if (it.kind == Kind::Word || it.kind == Kind::Atomic || (it.kind == Kind::Space && !it.collapsible))
                content = true;
            // A box allows a break behind itself; the one in front of it was noted above.
            if ((it.kind == Kind::Space && it.breakable) || it.kind == Kind::Atomic) last_break = j;
        }
        line.end = j;
        // A line that holds nothing but collapsed spaces or empty inline elements does not exist:
        // it gets no height and no baseline.
        line.exists = line.exists || content;
        lines.push_back(line);
        i = j;
    }

    // Place each line.
    TextMeasurer& measurer = GetTextMeasurer();
    const ComputedValues& cv = container->computed_;
    // The container's own font sets a minimum height for each line, even one that holds only a
    // small box or smaller text.
    const FontMetrics strut_metrics = measurer.GetMetrics(FontDescription::From(cv));
    const float strut_height = UsedLineHeight(cv, strut_metrics);
    const float strut_leading = (strut_height - (strut_metrics.ascent + strut_metrics.descent)) / 2;
    float y = y0;
    // An ellipsis needs a container that clips horizontally; where the overflow is visible the
    // text simply runs on.
    const bool ellipsis = cv.text_overflow == Style::TextOverflow::Ellipsis && cv.overflow_x != Style::Overflow::Visible;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& line = lines[li];
        // Spaces at the end of the line: collapsible ones go, preserved ones hang.
        for (size_t k = line.end; k-- > line.begin;) {
            InlineItem& it = items[k];
            // Tags, breaks and absolute boxes are looked through, so a space just before a closing
            // tag still counts as the end of the line.
            if (it.kind == Kind::Break || it.kind == Kind::Open || it.kind == Kind::Close ||
                it.kind == Kind::Absolute || it.skipped)
                continue;
            if (it.kind != Kind::Space) break;
            if (it.collapsible) it.skipped = true;
            else if (it.breakable) it.hanging = true;
            else break;
        }
        float width = 0;
        int spaces = 0;
        // Run a second time when an ellipsis has replaced text, as both the width and the number
        // of spaces change.
        const auto measure_line = [&] {
            width = 0;
            spaces = 0;
            for (size_t k = line.begin; k < line.end; ++k) {
                const InlineItem& it = items[k];
                if (it.skipped || it.hanging || it.kind == Kind::Break) continue;
                width += it.width;
                if (it.kind == Kind::Space && it.breakable) spaces += it.chars;
            }
        };
        measure_line();
        if (ellipsis && width > cw + 0.01f) {
            EndWithEllipsis(items, nodes, line.begin, line.end, cw);
            measure_line();
        }
        line.width = width;
        const float free = cw - width;
        // A line that ends the text or was ended by a forced break is not justified.
        const bool last = li + 1 == lines.size() || line.forced;
        switch (cv.text_align) {
        // A line wider than the container starts at its left edge, whatever the alignment, so its
        // beginning is not cut off.
        case Style::TextAlign::Right: line.offset = std::max(0.0f, free); break;
        case Style::TextAlign::Center: line.offset = std::max(0.0f, free / 2); break;
        case Style::TextAlign::Justify:
            // The room is shared per space character: 30 left over with three spaces adds 10 to
            // each.
            if (!last && free > 0 && spaces > 0) line.space_extra = free / static_cast<float>(spaces);
            break;
        default: break;
        }
        float x = line.offset;
        float max_above = strut_metrics.ascent + strut_leading, max_below = strut_metrics.descent + strut_leading;
        for (size_t k = line.begin; k < line.end; ++k) {
            InlineItem& it = items[k];
            it.line = static_cast<int>(li);
            // Skipped items get a position as well, because the line numbers of Open and Close and
            // the place of a break are read later.
            it.x = x;
            if (it.skipped || it.kind == Kind::Break) continue;
            if (it.kind == Kind::Space && it.breakable && !it.hanging) it.extra = line.space_extra * it.chars;
            x += it.width + it.extra;
            // An absolute box must not make the line higher.
            if (it.kind != Kind::Absolute) {
                max_above = std::max(max_above, it.above);
                max_below = std::max(max_below, it.below);
            }
        }
        line.top = y;
        // The tallest part above the baseline and the deepest below it are found separately and
        // may come from different items, so the line can be higher than any one of them.
        if (line.exists) {
            line.height = max_above + max_below;
            line.baseline = y + max_above;
            y += line.height;
            if (baselines.first < 0) baselines.first = line.baseline;
            baselines.last = line.baseline;
        } else {
            line.baseline = y;
        }
    }

    // Boxes, in the container's content coordinates.
    // Text fragments belong to the final layout only; a measuring pass needs the boxes alone. They
    // are written over the text node's fragments of the last layout, whose vector and strings keep
    // their storage; fragment_counts holds how many each node has so far.
    ScratchPool<int>::Lease counts_lease(int_pool_);
    std::vector<int>& fragment_counts = *counts_lease;
    if (final) fragment_counts.assign(nodes.size(), 0);
    for (size_t n = 0; n < nodes.size(); ++n) {
        InlineNode& node = nodes[n];
        node.rect = {};
        node.placed = false;
        node.in_lines = false;
    }
    // The first rectangle replaces the empty one instead of joining it, or the union would reach
    // back to the corner at (0, 0).
    auto extend = [&](InlineNode& node, const Rectangle& r) {
        node.rect = node.placed ? Union(node.rect, r) : r;
        node.placed = true;
    };
    for (size_t k = 0; k < items.size(); ++k) {
        InlineItem& it = items[k];
        // Leaves out breaks without a node and items that were placed on no line.
        if (it.node < 0 || it.line < 0) continue;
        InlineNode& node = nodes[static_cast<size_t>(it.node)];
        const Line& line = lines[static_cast<size_t>(it.line)];
        switch (it.kind) {
        case Kind::Word:
        case Kind::Space: {
            if (it.skipped) break;
            // The glyph box hangs from the baseline by the ascent; the leading belongs to the line
            // and not to the text's box.
            const float top = line.baseline - node.metrics.ascent;
            if (final) {
                auto& list = static_cast<ElementText&>(*node.element).fragments_;
                int& count = fragment_counts[static_cast<size_t>(it.node)];
                TextFragment* last = count > 0 ? &list[static_cast<size_t>(count - 1)] : nullptr;
                // Words and spaces that follow one another on a line grow one fragment. Another
                // line or a gap, such as one left by an element in between, starts a new one, so
                // "ab cd" is a single fragment unless it wraps.
                if (!last || last->position.y != top || last->baseline != node.metrics.ascent ||
                    std::fabs(last->position.x + last->width - it.x) > 0.001f) {
                    if (static_cast<size_t>(count) < list.size()) {
                        last = &list[static_cast<size_t>(count)];
                        last->text.clear();
                        last->position = {it.x, top};
                        last->width = 0;
                        last->baseline = node.metrics.ascent;
                        last->space_extra = line.space_extra;
                    } else {
                        last = &list.emplace_back(TextFragment{"", {it.x, top}, 0, node.metrics.ascent,
                                                               line.space_extra});
                    }
                    ++count;
                }
                last->text += it.text;
                last->width += it.width + it.extra;
            }
            extend(node, {{it.x, top}, {it.width + it.extra, node.metrics.ascent + node.metrics.descent}});
            // Recorded beside the glyph box, since the text's overflow is later taken from the
            // lines.
            const Rectangle in_line{{it.x, line.top}, {it.width + it.extra, line.height}};
            node.lines = node.in_lines ? Union(node.lines, in_line) : in_line;
            node.in_lines = true;
            break;
        }
        case Kind::Atomic: {
            const Edges& ed = node.edges;
            // The item's top margin edge is above the baseline by it.above; the rectangle itself
            // is the border box, without margins.
            node.rect = {{it.x + ed.margin[3], line.baseline - it.above + ed.margin[0]}, node.size};
            node.placed = true;
            break;
        }
        case Kind::Break:
            // A newline inside a text node does not enlarge a rectangle that its words have
            // already set.
            if (!node.placed) {
                node.rect = {{it.x, line.top}, {0, line.height}};
                node.placed = true;
            }
            break;
        case Kind::Absolute:
            // The static position: where the box would start, at the top of the line.
            node.rect = {{it.x, line.top}, {0, 0}};
            node.placed = true;
            break;
        default: break;
        }
    }
    // Inline elements cover their items on every line they reach.
    for (size_t n = 0; n < nodes.size(); ++n) {
        InlineNode& node = nodes[n];
        if (node.kind != Outer::Inline || node.open < 0) continue;
        const InlineItem& open = items[static_cast<size_t>(node.open)];
        const InlineItem& close = items[static_cast<size_t>(node.close)];
        const Edges& ed = node.edges;
        for (int li = open.line; li >= 0 && li <= close.line; ++li) {
            const Line& line = lines[static_cast<size_t>(li)];
            const float start = li == open.line ? open.x + ed.margin[3] : line.offset;
            float end = li == close.line ? close.x + close.width - ed.margin[1] : line.offset + line.width;
            // Keeps the width from becoming negative.
            end = std::max(end, start);
            // Vertical padding and border enlarge the element's box but not the line, whose height
            // was settled above.
            const float top = line.baseline - node.metrics.ascent - ed.padding[0] - ed.border[0];
            const float bottom = line.baseline + node.metrics.descent + ed.padding[2] + ed.border[2];
            extend(node, {{start, top}, {end - start, bottom - top}});
        }
    }
    // Offsets relative to the parents; fragments relative to their text node.
    for (size_t n = 0; n < nodes.size(); ++n) {
        InlineNode& node = nodes[n];
        Element* e = node.element;
        if (!e->layout_.rendered && !IsAbsolute(e)) continue;
        // A node whose white space has all collapsed gets an empty box at the start of the run.
        if (!node.placed) node.rect = {{0, y0}, {0, 0}};
        Vector2f base = origin;
        // Inside an inline element the offset is measured from that parent's rectangle: a parent
        // at (50, 0) and a child at (60, 2) give (10, 2). Top-level nodes are measured from the
        // container through origin.
        if (node.parent >= 0) {
            const Rectangle& p = nodes[static_cast<size_t>(node.parent)].rect;
            base = {-p.position.x, -p.position.y};
        }
        const Vector2f offset{base.x + node.rect.position.x, base.y + node.rect.position.y};
        // The offset stays relative to the direct parent; LayoutAbsolute adds the ancestors up to
        // the containing block.
        if (IsAbsolute(e)) {
            if (abs_sink_) abs_sink_->push_back({e, offset});
            continue;
        }
        if (self_container) {
            // The container is the text node itself: fragments stay in its own coordinates.
            if (e == container && final) {
                // Cuts off fragments of the last layout beyond those written now.
                static_cast<ElementText&>(*e).fragments_.resize(static_cast<size_t>(fragment_counts[n]));
            }
            continue;
        }
        switch (node.kind) {
        case Outer::Text: {
            e->box_ = Box(node.rect.size);
            e->layout_.offset = offset;
            // Glyphs taller than their line (a line-height below the font's height) make no box
            // scroll: the lines do.
            e->layout_.overflow = node.in_lines ? Rectangle{{node.lines.position.x - node.rect.position.x,
                                                              node.lines.position.y - node.rect.position.y},
                                                             node.lines.size}
                                                : Rectangle{{0, 0}, node.rect.size};
            e->layout_.first_baseline = e->layout_.last_baseline = node.metrics.ascent;
            if (final) {
                auto& text = static_cast<ElementText&>(*e);
                text.fragments_.resize(static_cast<size_t>(fragment_counts[n]));
                // Moved from the container's coordinates to those of the text node, which is where
                // its offset now points.
                for (TextFragment& f : text.fragments_) {
                    f.position.x -= node.rect.position.x;
                    f.position.y -= node.rect.position.y;
                }
            }
            break;
        }
        case Outer::Inline: {
            const Edges& ed = node.edges;
            // The rectangle covers padding and border, so they are taken off to get the content
            // size that Box stores.
            e->box_ = Box({std::max(0.0f, node.rect.size.x - ed.H()), std::max(0.0f, node.rect.size.y - ed.V())});
            for (int s = 0; s < 4; ++s) {
                const BoxEdge edge = static_cast<BoxEdge>(s);
                e->box_.SetEdge(BoxArea::Margin, edge, ed.margin[s]);
                e->box_.SetEdge(BoxArea::Border, edge, ed.border[s]);
                e->box_.SetEdge(BoxArea::Padding, edge, ed.padding[s]);
            }
            e->layout_.offset = offset;
            e->layout_.first_baseline = e->layout_.last_baseline =
                node.metrics.ascent + ed.padding[0] + ed.border[0];
            e->layout_.client_size = e->box_.GetSize(BoxArea::Padding);
            e->layout_.scroll_size = e->layout_.client_size;
            e->layout_.scroll_container = false;
            break;
        }
        case Outer::Break:
            e->box_ = Box(node.rect.size);
            e->layout_.offset = offset;
            e->layout_.overflow = {{0, 0}, node.rect.size};
            break;
        // Boxes on a line were laid out while the items were collected; just their place was
        // missing.
        default: e->layout_.offset = offset; break;
        }
        ApplyRelative(e, cw, ch);
    }
    // Inline elements' overflow covers their children (computed after all offsets are known).
    for (size_t n = nodes.size(); n-- > 0;) {
        // Parents stand before their children in the list, so going backwards has the inner
        // elements' overflow ready before the outer ones read it.
        InlineNode& node = nodes[n];
        if (node.kind != Outer::Inline || self_container) continue;
        Element* e = node.element;
        Rectangle overflow{{0, 0}, e->box_.GetSize(BoxArea::Border)};
        for (auto& child : e->children_) {
            Element* c = child.get();
            if (!c->layout_.rendered || Skipped(c)) continue;
            Rectangle r = c->layout_.overflow;
            r.position.x += c->layout_.offset.x;
            r.position.y += c->layout_.offset.y;
            overflow = Union(overflow, r);
        }
        e->layout_.overflow = overflow;
    }
    return y - y0;
}

void LayoutEngine::LayoutTextBox(Element* e, const Input& in, int depth) {
    // A text node laid out as a box of its own (a flex item): an anonymous block around it.
    e->layout_.rendered = true;
    float width;
    if (in.force_w >= 0) {
        width = in.force_w;
    } else {
        const Intrinsic sizes = InlineIntrinsic(e, Run(&e, 1), depth);
        // Shrinks between the narrowest and the widest text width, as LayoutBox does for an
        // element.
        width = in.shrink ? std::min(std::max(sizes.min, in.avail_w), sizes.max) : in.avail_w;
    }
    width = std::max(0.0f, Sane(width));
    Baselines baselines;
    // The height is passed as unknown, and a forced height changes the box afterwards without
    // moving the lines.
    float height = LayoutInline(e, Run(&e, 1), {0, 0}, 0, width, -1, in.final, depth, baselines, true);
    if (in.force_h >= 0) height = in.force_h;
    e->box_ = Box({width, height});
    e->layout_.overflow = {{0, 0}, {width, height}};
    e->layout_.first_baseline = baselines.first;
    e->layout_.last_baseline = baselines.last;
}

// Intrinsic widths.

LayoutEngine::Intrinsic LayoutEngine::Contribution(Element* c, int depth) {
    if (c->is_text_) return InlineIntrinsic(c, Run(&c, 1), depth);
    // The containing width is not known yet, so percentage margins and edges count as 0 here,
    // which also selects the second slot in EdgesOf.
    const Edges ed = EdgesOf(c, 0);
    Intrinsic sizes = GetIntrinsic(c, depth);
    const float margins = ed.margin[1] + ed.margin[3];
    return {sizes.min + margins, sizes.max + margins};
}

LayoutEngine::Intrinsic LayoutEngine::GetIntrinsic(Element* e, int depth) {
    LayoutState& s = e->layout_;
    // The result depends on the element and its content and not on the room around it, so one
    // value per pass is enough.
    if (s.intrinsic_pass == pass_) return {s.min_content, s.max_content};
    const ComputedValues& v = e->computed_;
    const Edges ed = EdgesOf(e, 0);
    const float ph = ed.H();
    Intrinsic result;
    Vector2f natural;
    // A width in pixels settles both sizes and spares a look at the content. A percentage has
    // nothing to refer to and counts as auto.
    if (v.width.type == LengthType::Pixels) {
        const float w = ToBorder(v, Sane(v.width.value), ph);
        result = {w, w};
    } else if (IsInput(e)) {
        const float w = FieldWidth(v) + ph;
        result = {w, w};
    } else if (e->GetIntrinsicDimensions(natural)) {
        float w = std::max(0.0f, Sane(natural.x));
        if (v.height.type == LengthType::Pixels && natural.y > 0)
            w = (ToBorder(v, Sane(v.height.value), ed.V()) - ed.V()) * w / Sane(natural.y);
        result = {w + ph, w + ph};
    } else if (depth + 1 > kMaxLayoutDepth) {
        // Too deep to look into: just the edges count, which matches the empty content that
        // LayoutContent gives such a box.
        result = {ph, ph};
    } else if (IsFlex(v)) {
        const bool row = v.flex_direction == Style::FlexDirection::Row ||
                         v.flex_direction == Style::FlexDirection::RowReverse;
        // A gap in percent counts as 0. In a row the items and gaps add up: minima of 20, 30 and
        // 40 with a gap of 10 give 110. In a column the widest item decides, here 40.
        const float gap = row && v.column_gap.type == LengthType::Pixels ? std::max(0.0f, Sane(v.column_gap.value)) : 0;
        int count = 0;
        for (auto& child : e->children_) {
            Element* c = child.get();
            if (Skipped(c) || IsAbsolute(c) || (!c->is_text_ && c->computed_.display == Display::None)) continue;
            const Intrinsic ci = Contribution(c, depth + 1);
            if (row) {
                result.min += ci.min;
                result.max += ci.max;
            } else {
                result.min = std::max(result.min, ci.min);
                result.max = std::max(result.max, ci.max);
            }
            ++count;
        }
        if (count > 1) {
            result.min += gap * static_cast<float>(count - 1);
            result.max += gap * static_cast<float>(count - 1);
        }
        result.min += ph;
        result.max += ph;
    } else {
        ScratchPool<Element*>::Lease run_lease(element_pool_);
        std::vector<Element*>& run = *run_lease;
        auto flush = [&] {
            if (run.empty()) return;
            // Each run of inline children counts as one entry beside the blocks, and the widest
            // entry decides both sizes.
            const Intrinsic ri = InlineIntrinsic(e, run, depth);
            result.min = std::max(result.min, ri.min);
            result.max = std::max(result.max, ri.max);
            run.clear();
        };
        for (auto& child : e->children_) {
            Element* c = child.get();
            if (Skipped(c) || IsAbsolute(c) || (!c->is_text_ && c->computed_.display == Display::None)) continue;
            if (OuterKind(c) != Outer::Block) {
                run.push_back(c);
                continue;
            }
            flush();
            const Intrinsic ci = Contribution(c, depth + 1);
            result.min = std::max(result.min, ci.min);
            result.max = std::max(result.max, ci.max);
        }
        flush();
        result.min += ph;
        result.max += ph;
    }
    // The base of -1 leaves percentage limits out, as the containing width is unknown.
    const Limits limits = WidthLimits(v, ed, -1);
    result.min = Clamp(result.min, limits);
    result.max = Clamp(result.max, limits);
    result.min = std::min(result.min, result.max);
    s.intrinsic_pass = pass_;
    s.min_content = result.min;
    s.max_content = result.max;
    return result;
}

// Flexbox, on a single line.


float LayoutEngine::LayoutFlex(Element* e, Vector2f origin, float cw, float ch, Limits ch_limits, bool final,
                               int depth, Baselines& baselines) {
    // Goes through base sizes, flexible lengths, cross sizes, final layout and alignment in this
    // order, since each step reads what the one before left in the items. The main axis is
    // horizontal for a row and vertical for a column; cw is always known, while ch may be -1.
    const ComputedValues& v = e->computed_;
    const bool row = v.flex_direction == Style::FlexDirection::Row || v.flex_direction == Style::FlexDirection::RowReverse;
    const bool reverse = v.flex_direction == Style::FlexDirection::RowReverse ||
                         v.flex_direction == Style::FlexDirection::ColumnReverse;
    const Style::AlignItems align = v.align_items;

    using Item = FlexItem;
    ScratchPool<Item>::Lease items_lease(flex_item_pool_);
    std::vector<Item>& items = *items_lease;
    for (size_t i = 0; i < e->children_.size(); ++i) {
        Element* c = e->children_[i].get();
        if (Skipped(c)) continue;
        if (!c->is_text_ && c->computed_.display == Display::None) {
            Hide(c);
            continue;
        }
        if (IsAbsolute(c)) {
            // The static position is the content corner, whatever items come before.
            if (abs_sink_) abs_sink_->push_back({c, origin});
            continue;
        }
        if (c->is_text_) {
            const std::string& text = static_cast<ElementText*>(c)->GetText();
            // White space between the children's tags must not become an item, or it would take a
            // gap and a share of the free space.
            if (std::all_of(text.begin(), text.end(), IsWhite)) {
                Hide(c);
                continue;
            }
        }
        Item item;
        item.e = c;
        if (!c->is_text_) item.ed = EdgesOf(c, cw);
        items.push_back(item);
    }

    // A percentage row gap in a column of unknown height resolves to 0.
    const float main_gap_raw = row ? Resolve(v.column_gap, cw) : Resolve(v.row_gap, ch);
    const float main_gap = std::max(0.0f, main_gap_raw);
    float main_inner = row ? cw : ch;
    const float cross_definite = row ? ch : cw;

    // Flex base sizes and hypothetical main sizes.
    for (Item& it : items) {
        Element* c = it.e;
        const ComputedValues& cv = c->computed_;
        const Edges& ed = it.ed;
        it.pad_main = row ? ed.H() : ed.V();
        it.pad_cross = row ? ed.V() : ed.H();
        // Indices into the edge arrays, with 0 for the top and clockwise from there. A plain row
        // starts at the left (3) and a reversed one at the right (1); a column starts at the top
        // (0) or, reversed, at the bottom (2).
        const int ms = row ? (reverse ? 1 : 3) : (reverse ? 2 : 0);
        const int me = row ? (reverse ? 3 : 1) : (reverse ? 0 : 2);
        const int cs = row ? 0 : 3, ce = row ? 2 : 1;
        it.m_start = ed.margin[ms];
        it.m_end = ed.margin[me];
        it.ms_auto = ed.margin_auto[ms];
        it.me_auto = ed.margin_auto[me];
        it.c_start = ed.margin[cs];
        it.c_end = ed.margin[ce];
        it.cs_auto = ed.margin_auto[cs];
        it.ce_auto = ed.margin_auto[ce];
        // Text has no flex properties of its own: it does not grow and shrinks with a factor of 1.
        it.grow = c->is_text_ ? 0 : std::max(0.0f, Sane(cv.flex_grow));
        it.shrink = c->is_text_ ? 1 : std::max(0.0f, Sane(cv.flex_shrink));
        if (c->is_text_) {
            it.main_limits = {0, kMaxLength};
            it.cross_limits = {0, kMaxLength};
            it.auto_min = true;
        } else {
            it.main_limits = row ? WidthLimits(cv, ed, cw) : HeightLimits(cv, ed, ch);
            it.cross_limits = row ? HeightLimits(cv, ed, ch) : WidthLimits(cv, ed, cw);
            // An item that clips along the main axis has no automatic minimum, so it can become
            // smaller than its content and scroll.
            it.auto_min = (row ? cv.min_width : cv.min_height).type == LengthType::Auto &&
                          (row ? cv.overflow_x : cv.overflow_y) == Style::Overflow::Visible;
        }

        // Cross size for column items, needed to measure their content height.
        if (!row) {
            const float avail = cw - it.c_start - it.c_end;
            if (!c->is_text_ && cv.width.type != LengthType::Auto) {
                it.cross = Clamp(ToBorder(cv, Resolve(cv.width, cw), ed.H()), it.cross_limits);
            } else if (align == Style::AlignItems::Stretch && !it.cs_auto && !it.ce_auto) {
                // A stretched item fills the width less its margins. An auto margin prevents this,
                // as it wants the free room for itself.
                it.cross = Clamp(avail, it.cross_limits);
                it.stretched = true;
            } else {
                const Intrinsic sizes = c->is_text_ ? InlineIntrinsic(c, Run(&c, 1), depth + 1) : GetIntrinsic(c, depth + 1);
                it.cross = Clamp(std::min(std::max(sizes.min, avail), sizes.max), it.cross_limits);
            }
            it.cross = std::max(it.cross, c->is_text_ ? 0.0f : ed.H());
        }

        const Style::Length& basis = c->is_text_ ? Style::Length::MakeAuto() : cv.flex_basis;
        const Style::Length& main_size = c->is_text_ ? Style::Length::MakeAuto() : (row ? cv.width : cv.height);
        it.main_size = main_size;
        bool done = false;
        // The base size comes from a usable flex-basis, then from the main size if the basis is
        // auto, and otherwise from the content. A percentage of an unknown column height falls
        // through to the content.
        if (Definite(basis, main_inner)) {
            it.base = ToBorder(cv, Resolve(basis, main_inner), it.pad_main);
            done = true;
        } else if (basis.type == LengthType::Auto && Definite(main_size, main_inner)) {
            it.base = ToBorder(cv, Resolve(main_size, main_inner), it.pad_main);
            done = true;
        }
        it.definite_basis = done;
        if (!done) {
            if (row) {
                // In a row the content's base size is its max-content width, so items start
                // unwrapped and shrink if they have to.
                it.base = c->is_text_ ? InlineIntrinsic(c, Run(&c, 1), depth + 1).max : GetIntrinsic(c, depth + 1).max;
            } else {
                Input in;
                in.cb_w = cw;
                in.cb_h = ch;
                in.avail_w = cw;
                // In a column the height follows from the width, so the item is measured at the
                // cross size found above.
                in.force_w = it.cross;
                const Measured m = Measure(c, in, depth + 1);
                it.base = m.size.y;
                it.first_baseline = m.baselines.first;
                it.last_baseline = m.baselines.last;
            }
        }
        // The base size within the item's limits. The base itself is kept too, as the flexible
        // lengths start from it.
        it.hyp = std::max(Clamp(it.base, it.main_limits), c->is_text_ ? 0.0f : it.pad_main);
    }

    // The automatic minimum of an item: its min-content size in the main axis (in a column, its
    // height at its smallest), no more than its own definite main size and its maximum. A
    // basis taken from the content is never below it, so only a definite basis or a shrinking
    // item needs it.
    auto automatic_minimum = [&](Item& it) {
        // Worked out at most once per item; a negative value means not yet.
        if (it.auto_min_size >= 0) return it.auto_min_size;
        Element* c = it.e;
        float size;
        if (row) {
            size = c->is_text_ ? InlineIntrinsic(c, Run(&c, 1), depth + 1).min : GetIntrinsic(c, depth + 1).min;
        } else if (c->is_text_) {
            size = it.base;
        } else {
            // The content's size: a height in percent of the column counts as auto here.
            Input in;
            in.cb_w = cw;
            in.avail_w = cw;
            in.force_w = it.cross;
            size = MeasureMinimumHeight(c, in, depth + 1);
        }
        // A set main size caps the content's minimum: an item 80 wide with content 120 wide is not
        // held at 120.
        if (!c->is_text_ && Definite(it.main_size, main_inner))
            size = std::min(size, ToBorder(c->computed_, Resolve(it.main_size, main_inner), it.pad_main));
        it.auto_min_size = std::max(std::min(size, it.main_limits.max), c->is_text_ ? 0.0f : it.pad_main);
        return it.auto_min_size;
    };
    // A basis of 0 with content at least 50 wide gives a hypothetical size of 50, so the sum below
    // already sees what the item really needs.
    for (Item& it : items)
        if (it.auto_min && it.definite_basis) it.hyp = std::max(it.hyp, automatic_minimum(it));

    const float gaps = items.size() > 1 ? main_gap * static_cast<float>(items.size() - 1) : 0;
    float outer_sum = gaps;
    for (const Item& it : items) outer_sum += it.hyp + it.m_start + it.m_end;
    // A column of auto height is as high as its items, margins and gaps, within its own limits.
    // From here on main_inner is known.
    if (main_inner < 0) main_inner = Clamp(outer_sum, ch_limits);

    // Resolving the flexible lengths.
    {
        // Decided once from the hypothetical sizes; the rounds below do not switch between growing
        // and shrinking.
        const bool grow = outer_sum < main_inner;
        float margins = gaps;
        for (Item& it : items) {
            margins += it.m_start + it.m_end;
            const float factor = grow ? it.grow : it.shrink;
            // Items that cannot change are settled at once: those without a factor, and those that
            // their limits already pushed the other way, such as one raised to its minimum when
            // the others have to shrink.
            if (factor == 0 || (grow && it.base > it.hyp) || (!grow && it.base < it.hyp)) {
                it.frozen = true;
                it.target = it.hyp;
            } else {
                it.frozen = false;
                it.target = it.base;
            }
        }
        auto free_space = [&] {
            float used = margins;
            // Settled items count with their final size, the others with their base, so each round
            // shares out the room afresh.
            for (const Item& it : items) used += it.frozen ? it.target : it.base;
            return main_inner - used;
        };
        const float initial_free = free_space();
        // A round that is not the last settles at least one item, so one round more than there are
        // items suffices.
        for (size_t round = 0; round <= items.size(); ++round) {
            if (std::all_of(items.begin(), items.end(), [](const Item& it) { return it.frozen; })) break;
            float remaining = free_space();
            float factors = 0;
            for (const Item& it : items)
                if (!it.frozen) factors += grow ? it.grow : it.shrink;
            // Factors that add up to less than 1 take just that part of the room: a single item
            // with grow 0.5 and 100 free grows by 50.
            if (factors < 1) {
                const float scaled = initial_free * factors;
                if (std::fabs(scaled) < std::fabs(remaining)) remaining = scaled;
            }
            if (remaining != 0) {
                if (grow) {
                    // In a row of 400, two items of 100 with grow 1 and 3 share 200 and become 150
                    // and 250.
                    for (Item& it : items)
                        if (!it.frozen) it.target = it.base + remaining * it.grow / factors;
                } else {
                    // Shrinking is weighted by the content size as well, so small items are not
                    // used up first. Items of 300 and 100 with factor 1 in a row of 300 lose 75
                    // and 25.
                    float scaled_sum = 0;
                    for (const Item& it : items)
                        if (!it.frozen) scaled_sum += it.shrink * std::max(0.0f, it.base - it.pad_main);
                    for (Item& it : items) {
                        if (it.frozen) continue;
                        const float scaled = it.shrink * std::max(0.0f, it.base - it.pad_main);
                        it.target = scaled_sum > 0 ? it.base - std::fabs(remaining) * scaled / scaled_sum : it.base;
                    }
                }
            } else {
                for (Item& it : items)
                    if (!it.frozen) it.target = it.base;
            }
            // Adds up how far the limits moved the targets; the sign tells which kind of item to
            // settle.
            float violation = 0;
            ScratchPool<int>::Lease kind_lease(int_pool_);
            std::vector<int>& kind = *kind_lease; // -1 max violation, 1 min violation
            kind.assign(items.size(), 0);
            for (size_t k = 0; k < items.size(); ++k) {
                Item& it = items[k];
                if (it.frozen) continue;
                Limits limits = it.main_limits;
                limits.min = std::max(limits.min, it.e->is_text_ ? 0.0f : it.pad_main);
                // The automatic minimum costs a measure, so it is asked for only where it can
                // matter.
                if (it.auto_min && (it.definite_basis || it.target < it.hyp))
                    limits.min = std::max(limits.min, automatic_minimum(it));
                const float clamped = Clamp(it.target, limits);
                violation += clamped - it.target;
                kind[k] = clamped > it.target ? 1 : clamped < it.target ? -1 : 0;
                it.target = clamped;
            }
            for (size_t k = 0; k < items.size(); ++k) {
                Item& it = items[k];
                if (it.frozen) continue;
                // With a sum of 0 all are done. Otherwise the items held by the prevailing kind of
                // limit are settled and the rest share again. Three items with basis 0 and grow 1
                // in 300, one with a minimum of 160, get 100 each at first; that one is settled at
                // 160 and the others get 70.
                if (violation == 0 || (violation > 0 && kind[k] == 1) || (violation < 0 && kind[k] == -1))
                    it.frozen = true;
            }
        }
    }

    // Hypothetical cross sizes. In the final layout an item of definite height needs no
    // measuring: its size does not depend on its content, and what else a measure gives (the
    // baselines) only baseline alignment reads before the item's own final layout.
    for (Item& it : items) {
        // A column has its cross sizes from the start of the function.
        if (!row) continue;
        const ComputedValues& cv = it.e->computed_;
        if (final && align != Style::AlignItems::Baseline && !it.e->is_text_ && Definite(cv.height, ch)) {
            it.cross = DefiniteBorderHeight(cv, it.ed, ch);
            it.baseline = it.cross;
            it.first_baseline = it.last_baseline = -1;
            continue;
        }
        Input in;
        in.cb_w = cw;
        in.cb_h = ch;
        in.avail_w = cw;
        // The height is measured at the width just resolved, as the text may wrap differently from
        // the base size.
        in.force_w = it.target;
        const Measured m = Measure(it.e, in, depth + 1);
        it.cross = m.size.y;
        // An item without a baseline is aligned by its lower edge.
        it.baseline = m.baselines.first >= 0 ? m.baselines.first : it.cross;
        it.first_baseline = m.baselines.first;
        it.last_baseline = m.baselines.last;
    }
    float cross_inner = cross_definite;
    if (cross_inner < 0) {
        float largest = 0, above = 0, below = 0;
        for (const Item& it : items) {
            // Baseline items share one line: the largest part above it and the largest below it
            // add up, which can be more than the highest item. Auto margins take an item out of
            // this.
            if (row && align == Style::AlignItems::Baseline && !it.cs_auto && !it.ce_auto) {
                above = std::max(above, it.c_start + it.baseline);
                below = std::max(below, it.cross - it.baseline + it.c_end);
            } else {
                largest = std::max(largest, it.c_start + it.cross + it.c_end);
            }
        }
        cross_inner = Clamp(std::max(largest, above + below), ch_limits);
    }

    // Stretching and the final layout of the items.
    for (Item& it : items) {
        Element* c = it.e;
        const ComputedValues& cv = c->computed_;
        Input in;
        in.cb_w = cw;
        in.cb_h = ch;
        in.avail_w = cw;
        in.final = final;
        if (row) {
            const bool auto_height = c->is_text_ || cv.height.type == LengthType::Auto;
            // An item stretches only if its height is auto and no cross margin is. In a row 100
            // high with margins of 5 and 5 it becomes 90, within its own limits.
            if (align == Style::AlignItems::Stretch && auto_height && !it.cs_auto && !it.ce_auto) {
                it.cross = std::max(Clamp(cross_inner - it.c_start - it.c_end, it.cross_limits),
                                    c->is_text_ ? 0.0f : it.pad_cross);
                it.stretched = true;
                in.force_h = it.cross;
            }
            in.force_w = it.target;
        } else {
            in.force_w = it.cross;
            in.force_h = it.target;
        }
        if (!final) {
            // Measuring: the sizes are known; the items' insides are not needed.
            if (!row && c->computed_.display != Display::None && it.first_baseline < 0 && it.last_baseline < 0) {
                Input probe = in;
                probe.force_h = -1;
                const Measured m = Measure(c, probe, depth + 1);
                it.first_baseline = m.baselines.first;
                it.last_baseline = m.baselines.last;
            }
            continue;
        }
        LayoutBox(c, in, depth + 1);
        // Sizes and baselines are read back from the final layout, which may differ slightly from
        // the measured ones.
        const Vector2f size = c->is_text_ ? c->box_.GetSize(BoxArea::Content) : c->box_.GetSize(BoxArea::Border);
        it.cross = row ? size.y : size.x;
        it.first_baseline = c->layout_.first_baseline;
        it.last_baseline = c->layout_.last_baseline;
        if (row) it.baseline = it.first_baseline >= 0 ? it.first_baseline : it.cross;
    }

    // Main axis: auto margins, then justify-content.
    float free = main_inner - gaps;
    int auto_margins = 0;
    for (const Item& it : items) {
        // The targets are used and not the hypothetical sizes, so room that the items have taken
        // by growing is gone.
        free -= it.target + it.m_start + it.m_end;
        auto_margins += (it.ms_auto ? 1 : 0) + (it.me_auto ? 1 : 0);
    }
    float start = 0, between = 0;
    // Auto margins along the main axis take all the free room, which leaves justify-content
    // without effect. With 60 free and two auto margins each gets 30.
    if (free > 0 && auto_margins > 0) {
        const float share = free / static_cast<float>(auto_margins);
        for (Item& it : items) {
            if (it.ms_auto) it.m_start += share;
            if (it.me_auto) it.m_end += share;
        }
    } else {
        const float n = static_cast<float>(items.size());
        // With 60 free and three items, space-between puts 30 between them, space-around 20
        // between and 10 at the ends, and space-evenly 15 everywhere. When the items overflow,
        // free is negative: flex-end and centre then start before the container, and space-between
        // starts at its edge.
        switch (v.justify_content) {
        case Style::JustifyContent::FlexEnd: start = free; break;
        case Style::JustifyContent::Center: start = free / 2; break;
        case Style::JustifyContent::SpaceBetween:
            if (free > 0 && items.size() > 1) between = free / (n - 1);
            break;
        case Style::JustifyContent::SpaceAround:
            if (free > 0 && !items.empty()) {
                between = free / n;
                start = between / 2;
            } else {
                start = free / 2;
            }
            break;
        case Style::JustifyContent::SpaceEvenly:
            if (free > 0) {
                between = free / (n + 1);
                start = between;
            } else {
                start = free / 2;
            }
            break;
        default: break;
        }
    }
    float p = start;
    for (Item& it : items) {
        p += it.m_start;
        // A reversed container is mirrored: p still runs from the main start, so in 300 an item of
        // 100 at p 0 lands at 200.
        it.main_pos = reverse ? main_inner - p - it.target : p;
        p += it.target + it.m_end + main_gap + between;
    }

    // Cross axis.
    float max_above = 0;
    const bool baseline_align = row && align == Style::AlignItems::Baseline;
    // The baseline all items share, measured from the top of the content.
    if (baseline_align)
        for (const Item& it : items)
            if (!it.cs_auto && !it.ce_auto) max_above = std::max(max_above, it.c_start + it.baseline);
    for (Item& it : items) {
        // May be negative for an item higher than the container; flex-end and centre then let it
        // stick out, while auto margins do not go below 0.
        const float space = cross_inner - it.cross - it.c_start - it.c_end;
        float pos = it.c_start;
        if (it.cs_auto || it.ce_auto) {
            const float room = std::max(0.0f, space);
            if (it.cs_auto && it.ce_auto) pos += room / 2;
            else if (it.cs_auto) pos += room;
        } else {
            switch (align) {
            case Style::AlignItems::FlexEnd: pos += space; break;
            case Style::AlignItems::Center: pos += space / 2; break;
            case Style::AlignItems::Baseline:
                // Puts each item's baseline at max_above: baselines at 20 and 12 without margins
                // give tops of 0 and 8. In a column, baseline alignment falls back to the start.
                if (row) pos = max_above - it.baseline;
                break;
            default: break;
            }
        }
        it.cross_pos = pos;
    }

    // Offsets, margins and baselines.
    const float cb_h = row ? (ch >= 0 ? ch : -1) : (ch >= 0 ? ch : main_inner);
    for (Item& it : items) {
        Element* c = it.e;
        const Vector2f position = row ? Vector2f{it.main_pos, it.cross_pos} : Vector2f{it.cross_pos, it.main_pos};
        c->layout_.offset = {origin.x + position.x, origin.y + position.y};
        if (!c->is_text_) {
            if (row) {
                // LayoutBox stored auto margins as 0. The start and end margins, with their share
                // of the free room, go back to the sides they came from.
                c->box_.SetEdge(BoxArea::Margin, reverse ? BoxEdge::Right : BoxEdge::Left, it.m_start);
                c->box_.SetEdge(BoxArea::Margin, reverse ? BoxEdge::Left : BoxEdge::Right, it.m_end);
            } else {
                c->box_.SetEdge(BoxArea::Margin, reverse ? BoxEdge::Bottom : BoxEdge::Top, it.m_start);
                c->box_.SetEdge(BoxArea::Margin, reverse ? BoxEdge::Top : BoxEdge::Bottom, it.m_end);
            }
        }
        ApplyRelative(c, cw, cb_h);
    }
    if (!items.empty()) {
        // The container's baseline for its own parent: the shared one, or the first item's in a
        // row. A column takes first from its first item and last from its last, and leaves them
        // unset when those have none.
        if (baseline_align) {
            baselines.first = baselines.last = max_above;
        } else if (row) {
            const Item& first = items.front();
            baselines.first = baselines.last = first.cross_pos + first.baseline;
        } else {
            const Item& first = items.front();
            const Item& last = items.back();
            if (first.first_baseline >= 0) baselines.first = first.main_pos + first.first_baseline;
            if (last.last_baseline >= 0) baselines.last = last.main_pos + last.last_baseline;
        }
    }
    // The height in both cases, since the cross axis is the vertical one in a row.
    return row ? cross_inner : main_inner;
}

// Absolute positioning.

void LayoutEngine::LayoutAbsolute(const AbsEntry& entry, Element* cb, int depth) {
    Element* c = entry.element;
    const ComputedValues& v = c->computed_;
    // The containing block is cb's padding box, so percentages and offsets count from the inside
    // of its border.
    const Vector2f padding_box = cb->box_.GetSize(BoxArea::Padding);
    const float cbw = padding_box.x, cbh = padding_box.y;
    // Resolved afresh instead of through the cache, as auto margins are filled in below and this
    // copy is changed.
    Edges ed = ResolveEdges(v, cbw);
    const Limits wl = WidthLimits(v, ed, cbw), hl = HeightLimits(v, ed, cbh);
    const bool has_l = IsSet(v.left), has_r = IsSet(v.right), has_t = IsSet(v.top), has_b = IsSet(v.bottom);
    const float l = Resolve(v.left, cbw), r = Resolve(v.right, cbw), t = Resolve(v.top, cbh),
                b = Resolve(v.bottom, cbh);

    Input in;
    in.cb_w = cbw;
    in.cb_h = cbh;
    in.final = true;
    in.avail_w = cbw - (has_l ? l : 0) - (has_r ? r : 0);
    const bool auto_width = v.width.type == LengthType::Auto;
    Vector2f natural;
    const bool replaced = c->GetIntrinsicDimensions(natural);
    // With both sides given, an auto width fills what is between them: 400 with left 20 and right
    // 30 gives 350 less the margins. A replaced element keeps its own size instead.
    if (auto_width && has_l && has_r && !replaced) {
        in.force_w = std::max(Clamp(cbw - l - r - ed.margin[1] - ed.margin[3], wl), ed.H());
    } else {
        in.shrink = true;
    }
    const bool auto_height = v.height.type == LengthType::Auto;
    if (auto_height && has_t && has_b && !replaced)
        in.force_h = std::max(Clamp(cbh - t - b - ed.margin[0] - ed.margin[2], hl), ed.V());
    LayoutBox(c, in, depth + 1);
    // A select's drop-down list lies below the select's border box and is at least as wide,
    // unless its own offsets place it.
    const bool drop_down = IsDropDownOf(c, cb);
    const Vector2f cb_border = cb->box_.GetSize(BoxArea::Border);
    if (drop_down && auto_width && !has_l && !has_r && !replaced) {
        const float at_least = Clamp(cb_border.x - ed.margin[1] - ed.margin[3], wl);
        // Whether the list is too narrow is known only after a layout, so it is laid out again
        // with the width forced.
        if (c->box_.GetSize(BoxArea::Border).x < at_least) {
            in.shrink = false;
            in.force_w = std::max(at_least, ed.H());
            LayoutBox(c, in, depth + 1);
        }
    }
    const Vector2f size = c->box_.GetSize(BoxArea::Border);

    // The sum of the offsets of the ancestors between c and cb. An offset is relative to the
    // direct parent, but the sides refer to cb, so this is added on the way in and taken off on
    // the way out.
    Vector2f chain;
    for (Element* p = c->parent_; p && p != cb; p = p->parent_) {
        chain.x += p->layout_.offset.x;
        chain.y += p->layout_.offset.y;
    }
    const float cb_left = cb->box_.GetEdge(BoxArea::Border, BoxEdge::Left);
    const float cb_top = cb->box_.GetEdge(BoxArea::Border, BoxEdge::Top);
    // From the parent's coordinates to cb's padding box, the same system the sides use.
    const Vector2f static_position{entry.static_position.x + chain.x - cb_left,
                                   entry.static_position.y + chain.y - cb_top};

    // Auto margins centre a box whose both sides and size are set.
    if (has_l && has_r && !auto_width && (ed.margin_auto[1] || ed.margin_auto[3])) {
        // In 400 with left and right 0 a box 200 wide gets 100 on each side. Two auto margins stop
        // at 0 when there is no room; a single one takes the whole rest, even if it is negative.
        const float room = cbw - l - r - size.x - ed.margin[1] - ed.margin[3];
        if (ed.margin_auto[1] && ed.margin_auto[3]) ed.margin[1] = ed.margin[3] = std::max(0.0f, room) / 2;
        else if (ed.margin_auto[3]) ed.margin[3] = room;
        else ed.margin[1] = room;
    }
    if (has_t && has_b && !auto_height && (ed.margin_auto[0] || ed.margin_auto[2])) {
        const float room = cbh - t - b - size.y - ed.margin[0] - ed.margin[2];
        if (ed.margin_auto[0] && ed.margin_auto[2]) ed.margin[0] = ed.margin[2] = std::max(0.0f, room) / 2;
        else if (ed.margin_auto[0]) ed.margin[0] = room;
        else ed.margin[2] = room;
    }
    float x, y;
    // Left wins when both sides are set, top likewise. With neither, the box stays at its static
    // position.
    if (has_l) x = l + ed.margin[3];
    else if (has_r) x = cbw - r - ed.margin[1] - size.x;
    else if (drop_down) x = -cb_left + ed.margin[3];
    else x = static_position.x + ed.margin[3];
    if (has_t) y = t + ed.margin[0];
    else if (has_b) y = cbh - b - ed.margin[2] - size.y;
    else if (drop_down) {
        // The border box's lower edge, expressed from the padding box, hence less the top border.
        y = cb_border.y - cb_top + ed.margin[0];
        // Noted for the check against the viewport at the end of Layout. A list placed by its own
        // top or bottom is left alone.
        drop_downs_.push_back(c);
    } else y = static_position.y + ed.margin[0];
    // Replaces the margins LayoutBox stored, in which the auto ones are still 0.
    for (int i = 0; i < 4; ++i) c->box_.SetEdge(BoxArea::Margin, static_cast<BoxEdge>(i), ed.margin[i]);
    c->layout_.offset = {cb_left + x - chain.x, cb_top + y - chain.y};
}

// Moves a list that would reach below the viewport to the other side of its select. It needs final
// absolute positions, so it runs after the whole tree is laid out.
void LayoutEngine::KeepDropDownInside(Element* list, float viewport_height) {
    const Element* select = list->parent_;
    const float select_top = select->GetAbsoluteOffset(BoxArea::Border).y;
    const float height = list->box_.GetSize(BoxArea::Border).y;
    const float gap = list->box_.GetEdge(BoxArea::Margin, BoxEdge::Top);
    const float below = select_top + select->box_.GetSize(BoxArea::Border).y + gap;
    if (below + height <= viewport_height) return;
    const float above = select_top - gap - height;
    // In a viewport of 600, a list 200 high on a select at 550 moves up to 350 if it has no
    // margin. If there is no room above either, it is set against the lower edge, but its top does
    // not leave the viewport.
    const float top = above >= 0 ? above : std::max(0.0f, viewport_height - height);
    // The offset is relative to the parent, so it is changed by the difference between the wanted
    // and the present absolute position.
    list->layout_.offset.y += top - list->GetAbsoluteOffset(BoxArea::Border).y;
}

} // namespace docui::detail
