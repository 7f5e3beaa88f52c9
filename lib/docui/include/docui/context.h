#pragma once
#include <docui/element_document.h>
#include <docui/input.h>
#include <docui/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace docui {

namespace detail {
struct InputState;
} // namespace detail

/// A set of documents drawn together on one surface, with one focus. Owns its documents.
/// Single-threaded: whoever calls into a context must hold the caller's lock for it.
class Context {
public:
    Context(std::string name, Vector2i dimensions);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const std::string& GetName() const { return name_; }

    /// Size of the surface in pixels; negative sizes count as 0. Shown documents are laid out
    /// anew; hidden ones are not touched and are laid out when shown.
    void SetDimensions(Vector2i dimensions);
    Vector2i GetDimensions() const { return dimensions_; }
    /// Multiplier of dp lengths (framebuffer height / 1080 in the program); restyles the shown
    /// documents, and each hidden one when it is next shown.
    void SetDensityIndependentPixelRatio(float ratio);
    float GetDensityIndependentPixelRatio() const { return dp_ratio_; }

    /// Creates an empty document with the element factory's instancer for tag (a plain
    /// ElementDocument unless one is registered), hidden, and calls the document-created hook.
    ElementDocument* CreateDocument(const std::string& tag = "body");
    int GetNumDocuments() const { return static_cast<int>(documents_.size()); }
    /// Documents in paint order, back to front.
    ElementDocument* GetDocument(int index) const;

    /// Brings the styles and layout of every shown document up to date and advances smooth
    /// scrolling.
    void Update();
    /// Paints every shown document, back to front, through the render interface: geometry is
    /// made and sent anew every frame. Call after Update.
    void Render();
    /// Number of document layout passes run so far.
    uint64_t GetLayoutCount() const { return layout_count_; }

    /// The front-most element under a context point in the shown documents, or null, from the
    /// last layout: transforms and clipping apply, positioned children lie above their in-flow
    /// siblings, pointer-events: none and hidden elements let the point through, and text nodes
    /// are never answered (their parents are).
    Element* GetElementAtPoint(Vector2f point) const;

    /// The element that has the focus, or null.
    Element* GetFocusElement() const { return focus_.Get(); }

    // Input. Mouse positions are in context pixels; modifiers are KeyModifier flags. Each call
    // first lays out the shown documents that are out of date. The answer is true when the
    // input was left to the caller: no listener stopped it, no default action used it, and for
    // the mouse, no element of a shown document lies under the pointer.
    /// Sends keydown to the focused element (else to the front-most shown document); unless a
    /// listener stops it, Return clicks the focused element, Tab moves the focus along the
    /// tab order (backwards with shift) and the arrows follow the nav-* properties.
    bool ProcessKeyDown(Key key, int modifiers = 0);
    bool ProcessKeyUp(Key key, int modifiers = 0);
    /// Sends textinput (parameter "text") to the focused element.
    bool ProcessTextInput(const std::string& utf8);
    /// Moves the pointer: hover (mouseover and mouseout to each element entering or leaving the
    /// hovered chain, target phase only), mousemove, dragging and scrollbar dragging.
    bool ProcessMouseMove(int x, int y, int modifiers = 0);
    /// button: 0 left, 1 right, 2 middle. A left press focuses the nearest focusable element
    /// (focus and tab-index auto), else the document, and sets :active on the pressed chain.
    bool ProcessMouseButtonDown(int button, int modifiers = 0);
    /// A left release over the element that took the press clicks it, unless it was dragged.
    bool ProcessMouseButtonUp(int button, int modifiers = 0);
    /// Sends mousescroll ("wheel_delta", positive downwards, in notches); unless stopped,
    /// scrolls the nearest ancestor with overflow auto or scroll that can move that way.
    bool ProcessMouseWheel(float delta, int modifiers = 0);
    /// The pointer left the surface: hover is cleared.
    void ProcessMouseLeave();
    /// Overlays lie above everything else of the shown documents, the last added on top, for
    /// hit-testing and painting, out of their ancestors' clipping: an open select's list is one.
    void AddOverlay(Element* element);
    void RemoveOverlay(Element* element);
    /// The overlays that still exist and are rendered, bottom first.
    std::vector<Element*> GetOverlays() const;
    /// The deepest hovered element, or null.
    Element* GetHoverElement() const;
    Vector2f GetMousePosition() const;

private:
    friend class Element;
    friend class ElementDocument;

    /// Moves the focus to element (null: nobody), with blur and focus events; false when a
    /// blur listener destroyed the element or moved the focus elsewhere.
    bool SetFocus(Element* element, bool focus_visible);
    /// A subtree is leaving document: a focus inside it falls back to the document, quietly.
    void OnElementDetached(Element* subtree, ElementDocument* document);
    void PullToFront(ElementDocument* document);
    void OnDocumentHidden(ElementDocument* document);
    void StartSmoothScroll(Element* element);
    static Element* HitTest(Element* e, Vector2f point, const Matrix2D& parent_transform, Vector2f position,
                            int depth);
    void AdvanceSmoothScrolls();
    // Input (context_input.cpp).
    void UpdateLayoutForInput();
    void UpdateHover(int modifiers);
    void UpdateCursor();
    void DispatchToTarget(Element* element, const std::string& type, const Dictionary& parameters);
    /// Tells each element that the pointer left it (mouseout at the target only).
    void DispatchMouseOut(const std::vector<ObserverPtr<Element>>& left, int modifiers);
    bool ScrollbarPress(Element* part);
    bool MoveFocus(Key key, int modifiers);

    std::string name_;
    Vector2i dimensions_;
    float dp_ratio_ = 1.0f;
    std::vector<std::unique_ptr<ElementDocument>> documents_; // back to front
    ObserverPtr<Element> focus_;
    uint64_t layout_count_ = 0;
    std::vector<ObserverPtr<Element>> smooth_scrolls_;
    std::unique_ptr<detail::InputState> input_;
};

} // namespace docui
