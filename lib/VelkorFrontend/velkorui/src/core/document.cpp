/*
 * Moves the focus through a document by arrow key and remembers which element key input falls back
 * to. A keydown arrives through Element::handle_event at filter_event, which rebuilds the
 * navigation lists, lets a NavigationRequest climb to the next entry and descend into it, and
 * focuses the result. The rebuild has to come before the search, which trusts the lists. The last
 * focused and last hovered elements are raw pointers that forget_element has to clear.
 */
#include "velkorui/document.h"

#include "nav_box.h"

#include "velkorui/menu_actions.h"
#include "velkorui/ui.h"

#include <docui/event.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

namespace velkorui {

namespace {

constexpr uint32_t kDocumentEvents =
    event_mask(EventType::Focus) | event_mask(EventType::Update) | event_mask(EventType::Navigate);
// 388 is 256 + 128 + 4, three bits; a renumbering of the event types that changes the mask stops
// the build here.
static_assert(kDocumentEvents == 388);

NavContainerKind kind_of(const Element* e) { return static_cast<NavContainerKind>(e->get_nav_kind()); }

bool is_grid(NavContainerKind kind) {
    return kind == NavContainerKind::VerticalGrid || kind == NavContainerKind::HorizontalGrid;
}

// The direction in which a container's direct entries follow each other: the lines of a
// VerticalGrid lie one below the other. Spatial maps to itself and so matches neither axis of a
// request.
NavContainerKind axis_of(NavContainerKind kind) {
    switch (kind) {
    case NavContainerKind::VerticalGrid: return NavContainerKind::Vertical;
    case NavContainerKind::HorizontalGrid: return NavContainerKind::Horizontal;
    default: return kind;
    }
}

} // namespace

Document::Document(ResourceId id, docui::ElementDocument* document) : Element(id, document) {
    // Element's wrapping constructor sets this flag. Once it is cleared, the root owns the
    // children created under it and ~Element destroys them.
    set_wraps(false);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    // The root has no container above it to register in.
    set_as_navigation_container(static_cast<uint32_t>(NavContainerKind::Vertical));
    register_event_listeners(kDocumentEvents);
}

Document::~Document() = default;

// Requests made before the next Update event share one queued update; process_event clears the
// flag.
void Document::queue_focus_update() {
    if (focus_update_pending_) return;
    focus_update_pending_ = true;
    queue_update();
}

void Document::on_element_focused(Element* element) {
    last_focused_ = element;
    queue_focus_update();
}

void Document::process_event(const Event& event) {
    if (event.type != EventType::Update || !focus_update_pending_) return;
    Element* focused = get_current_context().get_focused_element();
    // The document node itself having the focus counts as no element having it.
    if (focused != nullptr && focused->get_rml_element() != get_rml_element()) last_focused_ = focused;
    focus_update_pending_ = false;
}

void Document::on_element_hovered(Element* element) {
    if (element->get_nav_state() == 1) last_hovered_ = element;
}

// Must run before the element is destroyed, since get_key_focus_candidate calls into
// last_hovered_.
void Document::forget_element(Element* element) {
    if (last_focused_ == element) last_focused_ = nullptr;
    if (last_hovered_ == element) last_hovered_ = nullptr;
}

docui::Element* Document::get_key_focus_candidate() const {
    // The state is asked again because the element may have been hidden or disabled since it was
    // hovered.
    if (last_hovered_ != nullptr && last_hovered_->get_nav_state() == 1) return last_hovered_->get_rml_element();
    return find_autofocus_element(get_rml_element());
}

bool Document::filter_event(docui::Event& event) {
    if (event.GetId() != docui::EventId::Keydown || !event.IsPropagating()) return false;
    if (event.GetPhase() == docui::EventPhase::Target) {
        // With the document itself focused the key would reach none of the elements that turn it
        // into a menu action: it goes to the element key input would focus, which keeps the focus
        // where it is, and bubbles from there.
        const auto key = static_cast<uint8_t>(event.GetParameter<int>("key_identifier", 0));
        if (get_menu_action(key) == MenuAction::None) return false;
        docui::Element* candidate = get_key_focus_candidate();
        // Sending the key to the document itself would land in this branch again without end.
        if (candidate == nullptr || candidate == get_rml_element()) return false;
        event.StopPropagation();
        candidate->DispatchEvent("keydown", event.GetParameters());
        return true;
    }
    if (event.GetPhase() != docui::EventPhase::Bubble) return false;
    const std::optional<NavDirection> direction = arrow_key_direction(event.GetParameter<int>("key_identifier", 0));
    if (!direction) return false;
    Element* origin = get_current_context().get_focused_element();
    if (origin != nullptr && origin->get_rml_element() == get_rml_element()) origin = nullptr;
    // build_nav_children doesn't clear the list it is given, so the root's is emptied here.
    // Passing the origin gets it listed even when hidden or disabled; find_next throws for an
    // element it can't find.
    nav_children().clear();
    build_nav_children(this, origin);
    if (origin == nullptr) return false;
    const NavigationRequest request(origin, *direction);
    Element* next;
    try {
        next = request.find_next(origin, -1);
    } catch (const std::runtime_error& error) {
        // A broken tree drops the key and leaves the focus where it is.
        std::printf("[ERROR] %s\n", error.what());
        std::fflush(stdout);
        event.StopPropagation();
        return true;
    }
    if (next == nullptr) return false;
    // The search ran out at the root, so the key is used up and the focus stays.
    if (next == this) {
        event.StopPropagation();
        return true;
    }
    Element* target = request.enter(next);
    if (target == nullptr) return false;
    event.StopPropagation();
    target->focus();
    queue_focus_update();
    return true;
}

NavigationRequest::NavigationRequest(Element* origin, NavDirection direction)
    : origin_(origin), direction_(direction) {
    const bool backwards = direction == NavDirection::Up || direction == NavDirection::Left;
    step_ = backwards ? -1 : 1;
    axis_ = direction == NavDirection::Up || direction == NavDirection::Down ? NavContainerKind::Vertical
                                                                             : NavContainerKind::Horizontal;
}

// Climbs from e until a container has an entry in the direction of the move. hint is the position
// within the line just left, or -1. Example: Down from the third cell of a HorizontalGrid line
// climbs with hint 2; the next line of the VerticalGrid has two cells, and min(2, 1) picks its
// second.
Element* NavigationRequest::find_next(Element* e, int hint) const {
    Element* c = e->get_nav_container_ancestor();
    while (true) {
        if (c == nullptr) return e;
        const std::vector<Element*>& list = c->nav_children();
        const auto found = std::find(list.begin(), list.end(), e);
        if (found == list.end()) throw std::runtime_error(kNavTreeError);
        const int i = static_cast<int>(found - list.begin());
        const int j = i + step_;
        const bool next_valid = j >= 0 && j < static_cast<int>(list.size());
        const NavContainerKind kind = kind_of(c);
        if (hint >= 0 && is_grid(kind) && is_grid(kind_of(e)) && kind_of(e) != kind && next_valid) {
            Element* line = list[static_cast<size_t>(j)];
            const std::vector<Element*>& cells = line->nav_children();
            // A plain element in the place of a line is the move itself.
            if (cells.empty()) return line;
            return cells[std::min(static_cast<size_t>(hint), cells.size() - 1)];
        }
        int next_hint = -1;
        if (axis_of(kind) == axis_) {
            if (next_valid) return list[static_cast<size_t>(j)];
            // A grid kind never equals axis_, so grids don't wrap.
            if (kind == axis_ && c->get_nav_wrap()) return step_ > 0 ? list.front() : list.back();
        } else if (is_grid(kind)) {
            next_hint = i;
        } else if (kind == NavContainerKind::Spatial) {
            if (Element* spatial = find_spatial(e, list)) return spatial;
        }
        e = c;
        c = c->get_nav_container_ancestor();
        hint = next_hint;
    }
}

// Descends until an element has no entries. Along the move's axis it takes the near end: Down
// enters a vertical list at its first entry, Up at its last. Across it, the selected entry wins,
// else the one nearest to the origin.
Element* NavigationRequest::enter(Element* e) const {
    while (!e->nav_children().empty()) {
        const std::vector<Element*>& list = e->nav_children();
        if (axis_of(kind_of(e)) == axis_) {
            e = step_ > 0 ? list.front() : list.back();
            continue;
        }
        const auto selected = std::find_if(list.begin(), list.end(), [](Element* c) { return c->is_nav_selected(); });
        Element* next = selected != list.end() ? *selected : origin_->find_nearest(list);
        if (next == nullptr) return nullptr;
        e = next;
    }
    return e;
}

// Picks the entry wholly past e's edge, touching included, with the smallest gap along the move;
// the other axis breaks exact ties. Moving Right from a box at 0 to 20 vertically, equally distant
// boxes at 0 to 20 and 60 to 80 score 20 and 40 there, so the first wins.
Element* NavigationRequest::find_spatial(Element* e, const std::vector<Element*>& list) const {
    const NavBox from = nav_box_of(e);
    Element* best = nullptr;
    float best_primary = std::numeric_limits<float>::max();
    float best_secondary = std::numeric_limits<float>::max();
    for (Element* c : list) {
        if (c == e) continue;
        const NavBox to = nav_box_of(c);
        bool beyond = false;
        switch (direction_) {
        case NavDirection::Up: beyond = to.bottom <= from.top; break;
        case NavDirection::Right: beyond = from.right <= to.left; break;
        case NavDirection::Down: beyond = from.bottom <= to.top; break;
        case NavDirection::Left: beyond = to.right <= from.left; break;
        }
        if (!beyond) continue;
        const float horizontal = std::min(std::fabs(from.right - to.left), std::fabs(from.left - to.right));
        const float vertical = std::min(std::fabs(from.top - to.bottom), std::fabs(from.bottom - to.top));
        const bool sideways = axis_ == NavContainerKind::Horizontal;
        const float primary = sideways ? horizontal : vertical;
        const float secondary = sideways ? vertical : horizontal;
        if (primary < best_primary || (primary == best_primary && secondary < best_secondary)) {
            best = c;
            best_primary = primary;
            best_secondary = secondary;
        }
    }
    return best;
}

} // namespace velkorui
