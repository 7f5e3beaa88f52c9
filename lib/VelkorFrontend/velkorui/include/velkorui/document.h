#pragma once
#include "velkorui/element.h"

#include <docui/element_document.h>

#include <vector>

// The root element of every context: it owns the context's top-level elements, remembers the
// last focused and last hovered elements, and moves the focus with the arrow keys through the
// navigation containers the elements declare.
namespace velkorui {

/// Kinds of navigation container (an element's nav kind).
enum class NavContainerKind : uint32_t { Spatial = 1, Vertical = 2, Horizontal = 3, VerticalGrid = 4, HorizontalGrid = 5 };

/// The text of the search's error when the navigation tree does not hold what it should.
inline constexpr const char* kNavTreeError =
    "This should never ever ever happen. Element not found in its parent's nav children.";

class Document : public Element, public RootNavigation {
public:
    /// Wraps the context's document node; elements made under it are its children.
    Document(ResourceId id, docui::ElementDocument* document);
    ~Document() override;

    /// Arrow keys bubbling up to the document, and menu-action keys aimed at the document itself
    /// (nothing in it focused, as after a click on an empty spot): true when the key was consumed.
    bool filter_event(docui::Event& event) override;
    /// Records the focused element on the update queued after a focus change, when it is one of
    /// the context's elements.
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Document"; }

    /// Records element as the last focused at once: a prompt shown by the same press takes the
    /// focus away before the next update.
    void on_element_focused(Element* element);
    void on_element_hovered(Element* element);

    // What element event handling and destruction tell the root.
    void element_hovered(Element* element) override { on_element_hovered(element); }
    void focus_changed(Element* element) override { on_element_focused(element); }
    void forget_element(Element* element) override;
    Element* get_last_focused_element() const override { return last_focused_; }
    /// The element the focus returns to when the context becomes the top one again.
    void set_last_focused_element(Element* element) { last_focused_ = element; }
    Element* get_last_hovered_element() const { return last_hovered_; }
    /// The element that key input focuses when nothing focusable has the focus: the last hovered
    /// element when it can take focus, else the document's autofocus element; null when none.
    docui::Element* get_key_focus_candidate() const;

private:
    void queue_focus_update();

    Element* last_focused_ = nullptr;
    Element* last_hovered_ = nullptr;
    bool focus_update_pending_ = false;
};

/// One arrow-key search from the focused element.
class NavigationRequest {
public:
    NavigationRequest(Element* origin, NavDirection direction);

    /// The element to move to from e (e's root when the search climbs out of every container);
    /// hint is the position within a grid line, or -1. Throws std::runtime_error(kNavTreeError)
    /// when e is missing from its container's navigation children.
    Element* find_next(Element* e, int hint) const;
    /// The element to focus inside the found element, or null.
    Element* enter(Element* e) const;
    /// Among list, the element wholly beyond e in the direction that lies closest, or null.
    Element* find_spatial(Element* e, const std::vector<Element*>& list) const;

private:
    Element* origin_;
    int step_;
    NavContainerKind axis_;
    NavDirection direction_;
};

} // namespace velkorui
