// Geometry queries, scrolling, transforms and hit-testing over the results of layout.
#include "core_internal.h"
#include "layout_internal.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/element.h>
#include <docui/element_document.h>
#include <docui/system_interface.h>

#include <algorithm>
#include <cmath>

namespace docui {

namespace {
constexpr double kSmoothScrollSeconds = 0.2;

// How far to scroll one axis so that [start, start + size) shows in [view, view + extent).
float ScrollDelta(ScrollAlignment alignment, float start, float size, float view, float extent) {
    const float end = start + size, view_end = view + extent;
    switch (alignment) {
    case ScrollAlignment::Start: return start - view;
    case ScrollAlignment::End: return end - view_end;
    case ScrollAlignment::Center: return (start + size / 2) - (view + extent / 2);
    case ScrollAlignment::Nearest:
        if (start >= view && end <= view_end) return 0;
        if (start < view && end > view_end) return 0;
        if (start < view) return size <= extent ? start - view : end - view_end;
        return size <= extent ? end - view_end : start - view;
    }
    return 0;
}
} // namespace

Vector2f Element::GetRelativeOffset(BoxArea area) const {
    const Vector2f inside = box_.GetPosition(area);
    return {layout_.offset.x + inside.x, layout_.offset.y + inside.y};
}

Vector2f Element::GetAbsoluteOffset(BoxArea area) const {
    Vector2f p = box_.GetPosition(area);
    for (const Element* e = this; e; e = e->parent_) {
        p.x += e->layout_.offset.x;
        p.y += e->layout_.offset.y;
        if (e->parent_ && !e->layout_.is_scrollbar) {
            p.x -= e->parent_->layout_.scroll.x;
            p.y -= e->parent_->layout_.scroll.y;
        }
    }
    return p;
}

Element* Element::GetOffsetParent() const {
    for (Element* p = parent_; p; p = p->parent_)
        if (!p->parent_ || p->computed_.position != Style::Position::Static) return p;
    return nullptr;
}

float Element::GetOffsetLeft() const {
    Element* op = GetOffsetParent();
    float x = 0;
    for (const Element* e = this; e && e != op; e = e->parent_) x += e->layout_.offset.x;
    return op ? x - op->box_.GetEdge(BoxArea::Border, BoxEdge::Left) : x;
}

float Element::GetOffsetTop() const {
    Element* op = GetOffsetParent();
    float y = 0;
    for (const Element* e = this; e && e != op; e = e->parent_) y += e->layout_.offset.y;
    return op ? y - op->box_.GetEdge(BoxArea::Border, BoxEdge::Top) : y;
}

// Scrolling.

void Element::ApplyScroll(Vector2f offset) {
    if (!layout_.scroll_container) {
        layout_.scroll = {};
        return;
    }
    const float max_x = std::max(0.0f, layout_.scroll_size.x - layout_.client_size.x);
    const float max_y = std::max(0.0f, layout_.scroll_size.y - layout_.client_size.y);
    const Vector2f clamped{std::isfinite(offset.x) ? std::clamp(offset.x, 0.0f, max_x) : 0.0f,
                           std::isfinite(offset.y) ? std::clamp(offset.y, 0.0f, max_y) : 0.0f};
    if (clamped == layout_.scroll) return;
    layout_.scroll = clamped;
    UpdateScrollbarParts();
}

void Element::SetScrollLeft(float left) { ScrollTo({left, layout_.scroll.y}); }
void Element::SetScrollTop(float top) { ScrollTo({layout_.scroll.x, top}); }

void Element::ScrollTo(Vector2f offset, ScrollBehaviour behaviour) {
    Context* context = GetContext();
    // A hidden document scrolls at once: its smooth scrolls would be the context's.
    if (behaviour == ScrollBehaviour::Smooth && context && layout_.scroll_container && IsInShownDocument()) {
        const float max_x = std::max(0.0f, layout_.scroll_size.x - layout_.client_size.x);
        const float max_y = std::max(0.0f, layout_.scroll_size.y - layout_.client_size.y);
        layout_.scroll_from = layout_.scroll;
        layout_.scroll_to = {std::isfinite(offset.x) ? std::clamp(offset.x, 0.0f, max_x) : 0.0f,
                             std::isfinite(offset.y) ? std::clamp(offset.y, 0.0f, max_y) : 0.0f};
        layout_.scroll_start = detail::ElapsedTime();
        if (!layout_.scrolling) {
            layout_.scrolling = true;
            context->StartSmoothScroll(this);
        }
        return;
    }
    layout_.scrolling = false;
    ApplyScroll(offset);
}

void Element::ScrollIntoView(bool align_with_top) {
    ScrollIntoViewOptions options;
    options.vertical = align_with_top ? ScrollAlignment::Start : ScrollAlignment::End;
    ScrollIntoView(options);
}

void Element::ScrollIntoView(const ScrollIntoViewOptions& options) {
    if (ElementDocument* document = GetOwnerDocument(); document && document->IsLayoutDirty())
        document->UpdateLayout();
    if (!layout_.rendered) return;
    Vector2f position = GetAbsoluteOffset(BoxArea::Border);
    const Vector2f size = box_.GetSize(BoxArea::Border);
    for (Element* a = parent_; a; a = a->parent_) {
        if (!a->layout_.scroll_container) continue;
        const Vector2f view = a->GetAbsoluteOffset(BoxArea::Padding);
        const Vector2f extent = a->layout_.client_size;
        const Vector2f current = a->layout_.scrolling ? a->layout_.scroll_to : a->layout_.scroll;
        // Positions were taken at the current offsets; a smooth scroll still on its way counts
        // as arrived.
        const Vector2f pending{current.x - a->layout_.scroll.x, current.y - a->layout_.scroll.y};
        const float dx = ScrollDelta(options.horizontal, position.x - pending.x, size.x, view.x, extent.x);
        const float dy = ScrollDelta(options.vertical, position.y - pending.y, size.y, view.y, extent.y);
        const float max_x = std::max(0.0f, a->layout_.scroll_size.x - extent.x);
        const float max_y = std::max(0.0f, a->layout_.scroll_size.y - extent.y);
        const Vector2f target{std::clamp(current.x + dx, 0.0f, max_x), std::clamp(current.y + dy, 0.0f, max_y)};
        position.x -= target.x - a->layout_.scroll.x;
        position.y -= target.y - a->layout_.scroll.y;
        a->ScrollTo(target, options.behaviour);
    }
}

void Element::UpdateScrollbarParts() {
    for (int axis = 0; axis < 2; ++axis) {
        Element* bar = layout_.scrollbars[axis];
        if (!bar) continue;
        const float thickness = axis == 0 ? layout_.scrollbar_size.x : layout_.scrollbar_size.y;
        const bool shown = layout_.scroll_container && thickness > 0;
        std::vector<Element*> stack{bar};
        while (!stack.empty()) {
            Element* e = stack.back();
            stack.pop_back();
            e->layout_.rendered = shown;
            for (auto& child : e->children_) stack.push_back(child.get());
        }
        if (!shown) continue;
        const Vector2f padding = box_.GetSize(BoxArea::Padding);
        const Vector2f corner = box_.GetPosition(BoxArea::Padding);
        const float length = axis == 0 ? layout_.client_size.y : layout_.client_size.x;
        bar->box_ = Box(axis == 0 ? Vector2f{thickness, length} : Vector2f{length, thickness});
        bar->layout_.offset = axis == 0 ? Vector2f{corner.x + padding.x - thickness, corner.y}
                                        : Vector2f{corner.x, corner.y + padding.y - thickness};
        bar->layout_.overflow = {{0, 0}, bar->box_.GetSize(BoxArea::Border)};
        Element *dec = nullptr, *inc = nullptr, *track = nullptr, *slider = nullptr;
        for (auto& child : bar->children_) {
            const std::string& tag = child->GetTagName();
            if (tag == "sliderarrowdec") dec = child.get();
            else if (tag == "sliderarrowinc") inc = child.get();
            else if (tag == "slidertrack") track = child.get();
            else if (tag == "sliderbar") slider = child.get();
        }
        auto arrow_length = [&](Element* arrow) {
            if (!arrow) return 0.0f;
            const Style::Length& l = axis == 0 ? arrow->computed_.height : arrow->computed_.width;
            return l.type == Style::Length::Type::Pixels ? std::clamp(l.value, 0.0f, length / 2) : 0.0f;
        };
        const float dec_length = arrow_length(dec), inc_length = arrow_length(inc);
        const float track_length = std::max(0.0f, length - dec_length - inc_length);
        const float scroll = axis == 0 ? layout_.scroll.y : layout_.scroll.x;
        const float client = axis == 0 ? layout_.client_size.y : layout_.client_size.x;
        const float total = axis == 0 ? layout_.scroll_size.y : layout_.scroll_size.x;
        float slider_length = track_length;
        if (total > client && total > 0)
            slider_length = std::max(track_length * client / total, std::min(track_length, thickness));
        const float travel = track_length - slider_length;
        const float slider_position = total > client ? dec_length + travel * scroll / (total - client) : dec_length;
        auto place = [&](Element* part, float position, float size) {
            if (!part) return;
            part->box_ = Box(axis == 0 ? Vector2f{thickness, size} : Vector2f{size, thickness});
            part->layout_.offset = axis == 0 ? Vector2f{0, position} : Vector2f{position, 0};
            part->layout_.overflow = {{0, 0}, part->box_.GetSize(BoxArea::Border)};
        };
        place(dec, 0, dec_length);
        place(track, dec_length, track_length);
        place(slider, slider_position, slider_length);
        place(inc, length - inc_length, inc_length);
    }
}

// Transforms, clipping and hit-testing.

Matrix2D Element::GetAccumulatedTransform() const {
    std::vector<const Element*> chain;
    for (const Element* e = this; e; e = e->parent_) chain.push_back(e);
    Matrix2D m;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Element* e = *it;
        if (!e->computed_.transform) continue;
        m = m * detail::LocalTransform(e->computed_, e->GetAbsoluteOffset(BoxArea::Border),
                                       e->box_.GetSize(BoxArea::Border));
    }
    return m;
}

bool Element::IsPointWithinElement(Vector2f point) const {
    Matrix2D inverse;
    if (!GetAccumulatedTransform().Invert(inverse)) return false;
    const Rectangle border{GetAbsoluteOffset(BoxArea::Border), box_.GetSize(BoxArea::Border)};
    return border.Contains(inverse.Apply(point));
}

bool Element::GetClippingRegion(Rectangle& region) const {
    bool clipped = false;
    for (const Element* a = parent_; a; a = a->parent_) {
        const ComputedValues& v = a->computed_;
        if (!detail::ClipsContent(a, v)) continue;
        const Rectangle client{a->GetAbsoluteOffset(BoxArea::Padding), a->layout_.client_size};
        if (!clipped) {
            region = client;
            clipped = true;
            continue;
        }
        const float l = std::max(region.Left(), client.Left()), t = std::max(region.Top(), client.Top());
        const float r = std::min(region.Right(), client.Right()), b = std::min(region.Bottom(), client.Bottom());
        region = {{l, t}, {std::max(0.0f, r - l), std::max(0.0f, b - t)}};
    }
    return clipped;
}

Element* Context::HitTest(Element* e, Vector2f point, const Matrix2D& parent_transform, Vector2f position,
                          int depth) {
    if (!e->layout_.rendered || depth > detail::kMaxLayoutDepth || e->is_text_) return nullptr;
    const ComputedValues& v = e->computed_;
    const Vector2f size = e->GetBox().GetSize(BoxArea::Border);
    Matrix2D transform = parent_transform;
    if (v.transform) transform = transform * detail::LocalTransform(v, position, size);
    Matrix2D inverse;
    if (!transform.Invert(inverse)) return nullptr;
    const Vector2f local = inverse.Apply(point);
    const Rectangle border{position, size};
    if (detail::ClipsContent(e, v) && !border.Contains(local)) return nullptr;
    // Positioned children paint over the in-flow ones, so they are asked first.
    const int count = e->GetNumChildren(true);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = count - 1; i >= 0; --i) {
            Element* c = e->GetChild(i);
            const bool positioned = !c->is_text_ && c->computed_.position != Style::Position::Static;
            if (positioned != (pass == 0)) continue;
            Vector2f child_position = c->GetRelativeOffset(BoxArea::Border);
            child_position.x += position.x;
            child_position.y += position.y;
            if (!c->layout_.is_scrollbar) {
                child_position.x -= e->layout_.scroll.x;
                child_position.y -= e->layout_.scroll.y;
            }
            if (Element* hit = HitTest(c, point, transform, child_position, depth + 1)) return hit;
        }
    }
    if (v.pointer_events == Style::PointerEvents::None || v.visibility == Style::Visibility::Hidden) return nullptr;
    return border.Contains(local) ? e : nullptr;
}

Element* Context::GetElementAtPoint(Vector2f point) const {
    const std::vector<Element*> overlays = GetOverlays();
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
        Element* e = *it;
        const Matrix2D parent = e->parent_ ? e->parent_->GetAccumulatedTransform() : Matrix2D();
        if (Element* hit = HitTest(e, point, parent, e->GetAbsoluteOffset(BoxArea::Border), 0)) return hit;
    }
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it) {
        ElementDocument* document = it->get();
        if (!document->IsShown()) continue;
        if (Element* hit = HitTest(document, point, {}, document->GetRelativeOffset(BoxArea::Border), 0)) return hit;
    }
    return nullptr;
}

// Smooth scrolling.

void Context::StartSmoothScroll(Element* element) { smooth_scrolls_.push_back(element->GetObserverPtr()); }

void Context::AdvanceSmoothScrolls() {
    if (smooth_scrolls_.empty()) return;
    const double now = detail::ElapsedTime();
    std::vector<ObserverPtr<Element>> active;
    active.swap(smooth_scrolls_);
    for (auto& pointer : active) {
        Element* e = pointer.Get();
        if (!e || !e->layout_.scrolling) continue;
        const double t = (now - e->layout_.scroll_start) / kSmoothScrollSeconds;
        if (!(t < 1.0)) {
            e->layout_.scrolling = false;
            e->ApplyScroll(e->layout_.scroll_to);
            continue;
        }
        const float k = static_cast<float>(1.0 - std::pow(1.0 - std::max(t, 0.0), 3.0));
        const Vector2f from = e->layout_.scroll_from, to = e->layout_.scroll_to;
        e->ApplyScroll({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
        smooth_scrolls_.push_back(pointer);
    }
}

} // namespace docui
