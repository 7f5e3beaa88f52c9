// Input entry points of a context: hover, press, click, drag, wheel, keys and their default
// actions (Return clicks, Tab and nav-* move the focus), scrollbar interaction.
#include "input_internal.h"
#include "layout_internal.h"
#include "selector.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/system_interface.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace docui {

namespace detail {

// Shared test for what can take the focus by a press, Tab or nav-auto; null yields false. Being
// rendered is not enough: a display of none on an ancestor rules the element out too, hence the
// walk up to the root.
bool IsTabStop(Element* e) {
    if (!e || e->IsTextNode() || !e->IsRendered()) return false;
    const ComputedValues& v = e->GetComputedValues();
    if (v.focus != Style::Focus::Auto || v.tab_index != Style::TabIndex::Auto) return false;
    if (v.visibility != Style::Visibility::Visible) return false;
    if (e->HasAttribute("disabled") && (e->GetTagName() == "input" || e->GetTagName() == "select")) return false;
    for (Element* a = e; a; a = a->GetParentNode())
        if (a->GetComputedValues().display == Style::Display::None) return false;
    return true;
}

} // namespace detail

namespace {

// Modifier flags go in as 0 or 1. A negative button leaves the button key out, which is how moves,
// hover changes and the wheel call it.
Dictionary MouseParameters(const detail::InputState& s, int button, int modifiers) {
    Dictionary p{{"mouse_x", s.mouse.x}, {"mouse_y", s.mouse.y}};
    if (button >= 0) p["button"] = button;
    p["ctrl_key"] = (modifiers & kModifierCtrl) ? 1 : 0;
    p["shift_key"] = (modifiers & kModifierShift) ? 1 : 0;
    p["alt_key"] = (modifiers & kModifierAlt) ? 1 : 0;
    p["meta_key"] = (modifiers & kModifierMeta) ? 1 : 0;
    return p;
}

// Lists the leaf first and the root last; a null leaf gives an empty list. Observers are stored
// because listeners may destroy an element before the chain is read.
std::vector<ObserverPtr<Element>> Chain(Element* leaf) {
    std::vector<ObserverPtr<Element>> chain;
    for (Element* e = leaf; e; e = e->GetParentNode()) chain.push_back(e->GetObserverPtr());
    return chain;
}

bool Contains(const std::vector<ObserverPtr<Element>>& chain, const Element* e) {
    return std::any_of(chain.begin(), chain.end(), [&](const ObserverPtr<Element>& p) { return p.Get() == e; });
}

// Every element of a document's DOM tree in tree order.
void Flatten(Element* e, std::vector<Element*>& out) {
    out.push_back(e);
    for (int i = 0; i < e->GetNumChildren(); ++i) Flatten(e->GetChild(i), out);
}

Vector2f Centre(Element* e) {
    const Vector2f p = e->GetAbsoluteOffset(BoxArea::Border);
    const Vector2f s = e->GetBox().GetSize(BoxArea::Border);
    return {p.x + s.x / 2, p.y + s.y / 2};
}

} // namespace

// Removing first keeps an element from being listed twice, and moves one that is added again to
// the end of the order GetOverlays returns.
void Context::AddOverlay(Element* element) {
    if (!element) return;
    RemoveOverlay(element);
    input_->overlays.push_back(element->GetObserverPtr());
}

void Context::RemoveOverlay(Element* element) {
    std::erase_if(input_->overlays, [&](const ObserverPtr<Element>& p) { return !p.Get() || p.Get() == element; });
}

// Overlays that are not rendered, or whose document is hidden or in another context, are left out
// of the result but stay in the list, so they can come back later.
std::vector<Element*> Context::GetOverlays() const {
    std::vector<Element*> out;
    for (const auto& p : input_->overlays)
        if (Element* e = p.Get(); e && e->IsRendered()) {
            ElementDocument* document = e->GetOwnerDocument();
            if (document && document->IsShown() && document->GetContext() == this) out.push_back(e);
        }
    return out;
}

// The front of the chain is the leaf. If that element is destroyed the result is null, even with
// its ancestors alive, until UpdateHover builds a new chain.
Element* Context::GetHoverElement() const { return input_->hover.empty() ? nullptr : input_->hover.front().Get(); }

Vector2f Context::GetMousePosition() const { return input_->mouse; }

// Hit testing and scroll arithmetic read laid-out boxes, so the move, button, wheel and key-down
// entry points call this first. Hidden documents are passed over and stay dirty.
void Context::UpdateLayoutForInput() {
    for (size_t i = 0; i < documents_.size(); ++i)
        if (ElementDocument* document = documents_[i].get(); document->IsShown() && document->IsLayoutDirty())
            document->UpdateLayout();
}

// Runs the target phase only. UpdateHover relies on this: it already lists each element entered or
// left, and propagation would report the same change to an ancestor several times.
void Context::DispatchToTarget(Element* element, const std::string& type, const Dictionary& parameters) {
    if (!element) return;
    Event event(element, type, parameters, true);
    Element::RunListeners(element->GetObserverPtr(), event, EventPhase::Target);
}

// Compares the ancestor chain under the pointer with the previous one and reports only the
// differences. Moving from a button to a label in the same panel leaves the button and enters the
// label, while the panel gets nothing.
void Context::UpdateHover(int modifiers) {
    detail::InputState& s = *input_;
    Element* leaf = s.mouse_inside ? GetElementAtPoint(s.mouse) : nullptr;
    std::vector<ObserverPtr<Element>> now = Chain(leaf);
    std::vector<ObserverPtr<Element>> old;
    old.swap(s.hover);
    s.hover = now;
    const Dictionary parameters = MouseParameters(s, -1, modifiers);
    std::vector<ObserverPtr<Element>> left, entered;
    for (auto& p : old)
        if (Element* e = p.Get(); e && !Contains(now, e)) left.push_back(p);
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (Element* e = it->Get(); e && !Contains(old, e)) entered.push_back(*it);
    // The new chain is stored and the pseudo-classes are changed before the first event goes out,
    // so a listener finds the hover state already settled.
    for (auto& p : left)
        if (Element* e = p.Get()) e->SetPseudoClass("hover", false);
    for (auto& p : entered)
        if (Element* e = p.Get()) e->SetPseudoClass("hover", true);
    DispatchMouseOut(left, modifiers);
    for (auto& p : entered) DispatchToTarget(p.Get(), "mouseover", parameters);
    UpdateCursor();
}

void Context::DispatchMouseOut(const std::vector<ObserverPtr<Element>>& left, int modifiers) {
    const Dictionary parameters = MouseParameters(*input_, -1, modifiers);
    for (const ObserverPtr<Element>& p : left) DispatchToTarget(p.Get(), "mouseout", parameters);
}

// A cursor from the computed values wins; without one, a text or password input at or above the
// hovered element asks for the text cursor.
void Context::UpdateCursor() {
    detail::InputState& s = *input_;
    std::string cursor;
    if (Element* leaf = GetHoverElement()) {
        cursor = leaf->GetComputedValues().cursor; // inherited
        for (Element* e = leaf; e && cursor.empty(); e = e->GetParentNode())
            if (e->GetTagName() == "input") {
                const std::string type = e->GetAttribute<std::string>("type", "text");
                if (type == "text" || type == "password" || type.empty()) cursor = "text";
            }
    }
    // The system hears only about changes. The cursor_sent flag lets the first call through even
    // when the cursor equals the initial stored value.
    if (s.cursor_sent && cursor == s.cursor) return;
    s.cursor = cursor;
    s.cursor_sent = true;
    if (SystemInterface* system = GetSystemInterface()) system->SetMouseCursor(cursor);
}

// Returns true when nothing lies under the pointer. Hover is settled first, then the leaf gets
// mousemove, and last a scrollbar drag or an element drag advances; a held slider takes
// precedence, so the two do not run in the same call.
bool Context::ProcessMouseMove(int x, int y, int modifiers) {
    detail::InputState& s = *input_;
    UpdateLayoutForInput();
    s.mouse = {static_cast<float>(x), static_cast<float>(y)};
    s.mouse_inside = true;
    UpdateHover(modifiers);
    if (Element* leaf = GetHoverElement()) leaf->DispatchEvent("mousemove", MouseParameters(s, -1, modifiers));

    if (Element* box = s.scroll_box.Get()) {
        // The slider bar follows the pointer: its travel spans the whole scroll range.
        Element* bar = box->layout_.scrollbars[s.scroll_axis];
        Element *track = nullptr, *slider = nullptr;
        for (int i = 0; bar && i < bar->GetNumChildren(true); ++i) {
            Element* part = bar->GetChild(i);
            if (part->GetTagName() == "slidertrack") track = part;
            else if (part->GetTagName() == "sliderbar") slider = part;
        }
        if (track && slider) {
            const int axis = s.scroll_axis == 0 ? 1 : 0; // the vertical bar moves along y
            auto along = [&](Vector2f v) { return axis == 1 ? v.y : v.x; };
            // Travel is how far the slider can move, the track less its own length. With a track
            // of 200, a slider of 50, content of 800 and a client size of 200, travel is 150 and
            // range 600, so 10 pixels of pointer movement scroll 40.
            const float travel = along(track->GetBox().GetSize(BoxArea::Border)) -
                                 along(slider->GetBox().GetSize(BoxArea::Border));
            const float range = along(box->layout_.scroll_size) - along(box->layout_.client_size);
            if (travel > 0 && range > 0) {
                // Measured from the press and not from the last move, so rounding does not build
                // up from one move to the next.
                const float offset = s.scroll_start_offset + (along(s.mouse) - s.scroll_start_mouse) * range / travel;
                if (axis == 1) box->SetScrollTop(offset);
                else box->SetScrollLeft(offset);
            }
        }
    } else if (s.buttons[kMouseLeft]) {
        if (Element* dragged = s.drag_element.Get()) {
            const float moved = std::max(std::abs(s.mouse.x - s.press_point.x), std::abs(s.mouse.y - s.press_point.y));
            if (!s.dragging && moved >= detail::kDragThreshold) {
                s.dragging = true;
                dragged->DispatchEvent("dragstart", MouseParameters(s, kMouseLeft, modifiers));
            }
            if (s.dragging)
                if (Element* still = s.drag_element.Get())
                    still->DispatchEvent("drag", MouseParameters(s, kMouseLeft, modifiers));
        }
    }
    return GetHoverElement() == nullptr;
}

// Applies a press to the scrollbar that owns the part, and returns false if the parent is no
// scrollbar. ProcessMouseButtonDown calls it after mousedown, so a listener that stops the event
// also stops the scrolling.
bool Context::ScrollbarPress(Element* part) {
    Element* bar = part ? part->GetParentNode() : nullptr;
    if (!bar || !bar->layout_.is_scrollbar) return false;
    Element* box = bar->GetParentNode();
    if (!box) return false;
    detail::InputState& s = *input_;
    // Index 0 of scrollbars is the vertical bar, so axis 0 means scrolling along y, here and in
    // ProcessMouseMove.
    const int axis = box->layout_.scrollbars[0] == bar ? 0 : 1;
    const bool vertical = axis == 0;
    const float position = vertical ? box->GetScrollTop() : box->GetScrollLeft();
    const float client = vertical ? box->GetClientHeight() : box->GetClientWidth();
    const float line = detail::kScrollLine * dp_ratio_;
    auto scroll_to = [&](float offset) {
        if (vertical) box->SetScrollTop(offset);
        else box->SetScrollLeft(offset);
    };
    const std::string& tag = part->GetTagName();
    if (tag == "sliderbar") {
        // Pressing the slider scrolls nothing yet; it records the start from which
        // ProcessMouseMove works until the left button is released.
        s.scroll_box = box->GetObserverPtr();
        s.scroll_axis = axis;
        s.scroll_start_mouse = vertical ? s.mouse.y : s.mouse.x;
        s.scroll_start_offset = position;
    } else if (tag == "slidertrack") {
        // A click on the track moves a page towards the click.
        Element* slider = nullptr;
        for (int i = 0; i < bar->GetNumChildren(true); ++i)
            if (bar->GetChild(i)->GetTagName() == "sliderbar") slider = bar->GetChild(i);
        if (slider) {
            const Vector2f at = slider->GetAbsoluteOffset(BoxArea::Border);
            const float start = vertical ? at.y : at.x;
            const float pointer = vertical ? s.mouse.y : s.mouse.x;
            // A page is the client size: at offset 500 with a client height of 200, a press above
            // the slider asks for 300 and one below its top for 700.
            if (pointer < start) scroll_to(position - client);
            else scroll_to(position + client);
        }
    } else if (tag == "sliderarrowdec") {
        scroll_to(position - line);
    } else if (tag == "sliderarrowinc") {
        scroll_to(position + line);
    }
    return true;
}

// Returns true if the button is outside 0 to 2 or nothing is under the pointer. A left press sets
// the active state, the focus and the drag candidate before mousedown is sent, and works the
// scrollbar after it.
bool Context::ProcessMouseButtonDown(int button, int modifiers) {
    detail::InputState& s = *input_;
    if (button < 0 || button > 2) return true;
    UpdateLayoutForInput();
    // Layout may have moved elements under a resting pointer, so the target is worked out again
    // instead of being taken from the last move.
    if (s.mouse_inside) UpdateHover(modifiers);
    s.buttons[button] = true;
    ObserverPtr<Element> target;
    if (Element* leaf = GetHoverElement()) target = leaf->GetObserverPtr();
    if (button == kMouseLeft) {
        s.press_target = target;
        s.press_point = s.mouse;
        s.dragging = false;
        s.drag_element = {};
        s.scroll_box = {};
        for (auto& p : s.active)
            if (Element* e = p.Get()) e->SetPseudoClass("active", false);
        s.active = Chain(target.Get());
        for (auto& p : s.active)
            if (Element* e = p.Get()) e->SetPseudoClass("active", true);
        if (Element* e = target.Get()) {
            // The nearest focusable element takes the focus, else the document.
            Element* focusable = e;
            while (focusable && !detail::IsTabStop(focusable)) focusable = focusable->GetParentNode();
            if (focusable) focusable->Focus();
            else if (ElementDocument* document = e->GetOwnerDocument()) document->Focus();
        }
        // Focus can run listeners, so the target is looked up again. The nearest element whose
        // drag value is not None decides: Block ends the search with nothing to drag, another
        // value makes that element the candidate.
        for (Element* e = target.Get(); e; e = e->GetParentNode()) {
            const Style::Drag drag = e->GetComputedValues().drag;
            if (drag == Style::Drag::None) continue;
            if (drag != Style::Drag::Block) s.drag_element = e->GetObserverPtr();
            break;
        }
    }
    Element* e = target.Get();
    if (!e) return true;
    const bool propagating = e->DispatchEvent("mousedown", MouseParameters(s, button, modifiers));
    if (button == kMouseLeft && propagating)
        if (Element* still = target.Get()) ScrollbarPress(still);
    return false;
}

// Ends what the press began. A drag finishes with dragend and suppresses the click; otherwise the
// click is sent only if press and release hit the same element.
bool Context::ProcessMouseButtonUp(int button, int modifiers) {
    detail::InputState& s = *input_;
    if (button < 0 || button > 2) return true;
    UpdateLayoutForInput();
    s.buttons[button] = false;
    ObserverPtr<Element> target;
    if (Element* leaf = GetHoverElement()) target = leaf->GetObserverPtr();
    if (Element* e = target.Get()) e->DispatchEvent("mouseup", MouseParameters(s, button, modifiers));
    if (button != kMouseLeft) return target.Get() == nullptr;

    for (auto& p : s.active)
        if (Element* e = p.Get()) e->SetPseudoClass("active", false);
    s.active.clear();
    s.scroll_box = {};
    // Read after mouseup has run, so an element destroyed by a mouseup listener is null here and
    // gets no click.
    Element* pressed = s.press_target.Get();
    s.press_target = {};
    if (s.dragging) {
        s.dragging = false;
        if (Element* dragged = s.drag_element.Get())
            dragged->DispatchEvent("dragend", MouseParameters(s, kMouseLeft, modifiers));
        s.drag_element = {};
        return false;
    }
    s.drag_element = {};
    if (pressed && pressed == target.Get()) pressed->DispatchEvent("click", MouseParameters(s, kMouseLeft, modifiers));
    return target.Get() == nullptr;
}

bool Context::ProcessMouseWheel(float delta, int modifiers) {
    detail::InputState& s = *input_;
    // A NaN or infinite delta would spread into the scroll offset, so it is dropped here together
    // with zero.
    if (!std::isfinite(delta) || delta == 0) return true;
    UpdateLayoutForInput();
    ObserverPtr<Element> target;
    if (Element* leaf = GetHoverElement()) target = leaf->GetObserverPtr();
    Element* e = target.Get();
    if (!e) return true;
    Dictionary parameters = MouseParameters(s, -1, modifiers);
    parameters["wheel_delta"] = delta;
    if (!e->DispatchEvent("mousescroll", parameters)) return false;
    // Stops at the first container that can still move in the wheel's direction, so an inner list
    // already at its end hands the wheel to the one around it.
    for (Element* a = target.Get(); a; a = a->GetParentNode()) {
        if (!a->IsScrollContainer()) continue;
        const Style::Overflow overflow = a->GetComputedValues().overflow_y;
        if (overflow != Style::Overflow::Auto && overflow != Style::Overflow::Scroll) continue;
        const float max = a->GetScrollHeight() - a->GetClientHeight();
        const float top = a->GetScrollTop();
        if ((delta > 0 && top < max) || (delta < 0 && top > 0)) {
            a->SetScrollTop(top + delta * detail::kWheelLines * detail::kScrollLine * dp_ratio_);
            // What the pointer rests on now is another element: it gets the hover at once.
            UpdateHover(modifiers);
            return false;
        }
    }
    return false;
}

// With mouse_inside false UpdateHover finds no leaf, so the whole chain loses its hover. Button,
// press and drag state stay as they are, and a drag can go on when the pointer returns.
void Context::ProcessMouseLeave() {
    detail::InputState& s = *input_;
    s.mouse_inside = false;
    UpdateHover(0);
}

bool Context::ProcessKeyDown(Key key, int modifiers) {
    UpdateLayoutForInput();
    Element* focused = focus_.Get();
    Element* target = focused;
    // Without a focused element the key goes to the last shown document in the list.
    if (!target)
        for (auto it = documents_.rbegin(); it != documents_.rend() && !target; ++it)
            if ((*it)->IsShown()) target = it->get();
    if (!target) return true;
    ObserverPtr<Element> keep = target->GetObserverPtr();
    Dictionary parameters{{"key_identifier", static_cast<int>(key)},
                          {"ctrl_key", (modifiers & kModifierCtrl) ? 1 : 0},
                          {"shift_key", (modifiers & kModifierShift) ? 1 : 0},
                          {"alt_key", (modifiers & kModifierAlt) ? 1 : 0},
                          {"meta_key", (modifiers & kModifierMeta) ? 1 : 0}};
    if (!target->DispatchEvent("keydown", parameters)) return false;
    Element* still = keep.Get();
    if (!still) return false;
    // By now focused is only a flag and is not dereferenced. It keeps Return from clicking a
    // document that was merely the fallback target.
    if ((key == Key::Return || key == Key::NumpadEnter) && focused) {
        still->DispatchEvent("click", {{"button", 0}});
        return false;
    }
    // MoveFocus reads the focus again, so it starts from wherever a keydown listener has put it.
    // Its result is inverted because a moved focus means the key was used.
    return !MoveFocus(key, modifiers);
}

bool Context::MoveFocus(Key key, int modifiers) {
    Element* current = focus_.Get();
    if (!current) return false;
    ElementDocument* document = current->GetOwnerDocument();
    if (!document) return false;
    if (key == Key::Tab) {
        std::vector<Element*> order;
        Flatten(document, order);
        const auto at = std::find(order.begin(), order.end(), current);
        const size_t n = order.size();
        const size_t start = at == order.end() ? 0 : static_cast<size_t>(at - order.begin());
        const bool back = (modifiers & kModifierShift) != 0;
        // Walks tree order with wraparound, at most one full round. Adding n before subtracting
        // keeps the unsigned index from going below zero: one step back from index 0 of 5 is (0 +
        // 5 - 1) % 5 = 4.
        for (size_t step = 1; step <= n; ++step) {
            const size_t i = back ? (start + n - step) % n : (start + step) % n;
            if (order[i] != current && detail::IsTabStop(order[i])) return order[i]->Focus();
        }
        return false;
    }
    const ComputedValues& v = current->GetComputedValues();
    const Style::NavTarget* nav = nullptr;
    Vector2f direction;
    switch (key) {
    case Key::Up: nav = &v.nav_up, direction = {0, -1}; break;
    case Key::Down: nav = &v.nav_down, direction = {0, 1}; break;
    case Key::Left: nav = &v.nav_left, direction = {-1, 0}; break;
    case Key::Right: nav = &v.nav_right, direction = {1, 0}; break;
    default: return false;
    }
    if (nav->type == Style::NavTarget::Type::None) return false;
    std::vector<Element*> all;
    Flatten(document, all);
    if (nav->type == Style::NavTarget::Type::Selector) {
        Element* found = nullptr;
        // A plain id such as #ok is looked up directly. One with a further part, such as #list
        // .item, goes to the selector parser, where the first match in tree order wins and a parse
        // failure finds nothing.
        if (nav->selector.size() > 1 && nav->selector[0] == '#' &&
            nav->selector.find_first_of(" .:[>") == std::string::npos) {
            found = document->GetElementById(nav->selector.substr(1));
        } else {
            std::string error;
            if (auto selector = Selector::Parse(nav->selector, error))
                for (Element* e : all)
                    if (!e->IsTextNode() && selector->Matches(*e)) {
                        found = e;
                        break;
                    }
        }
        return found && found != current && found->Focus();
    }
    // auto: the nearest tab stop whose centre lies that way, sideways distance weighing double.
    const Vector2f from = Centre(current);
    Element* best = nullptr;
    float best_score = std::numeric_limits<float>::infinity();
    for (Element* e : all) {
        if (e == current || !detail::IsTabStop(e)) continue;
        const Vector2f c = Centre(e);
        const float dx = c.x - from.x, dy = c.y - from.y;
        const float along = dx * direction.x + dy * direction.y;
        // A candidate must lie more than half a pixel ahead, which drops those behind or level
        // with the current element.
        if (along <= 0.5f) continue;
        const float across = std::abs(dx * direction.y) + std::abs(dy * direction.x);
        // Going right, a stop 100 straight ahead scores 100, while one 60 ahead and 30 down scores
        // 60 + 2 * 30 = 120 and loses. On a tie the earlier one in tree order stays.
        const float score = along + 2 * across;
        if (score < best_score) best_score = score, best = e;
    }
    return best && best->Focus();
}

// Goes to the focused element only: unlike ProcessKeyDown it does not fall back to a document, and
// no default action follows.
bool Context::ProcessKeyUp(Key key, int modifiers) {
    Element* target = focus_.Get();
    if (!target) return true;
    return target->DispatchEvent("keyup", {{"key_identifier", static_cast<int>(key)},
                                           {"ctrl_key", (modifiers & kModifierCtrl) ? 1 : 0},
                                           {"shift_key", (modifiers & kModifierShift) ? 1 : 0},
                                           {"alt_key", (modifiers & kModifierAlt) ? 1 : 0},
                                           {"meta_key", (modifiers & kModifierMeta) ? 1 : 0}});
}

bool Context::ProcessTextInput(const std::string& utf8) {
    Element* target = focus_.Get();
    if (!target || utf8.empty()) return true;
    return target->DispatchEvent("textinput", {{"text", utf8}});
}

} // namespace docui
