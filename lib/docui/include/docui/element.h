#pragma once
#include <docui/box.h>
#include <docui/computed_values.h>
#include <docui/event.h>
#include <docui/geometry.h>
#include <docui/observer_ptr.h>
#include <docui/property.h>
#include <docui/variant.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace docui {

class Context;
class Element;
class ElementDocument;
class StyleSheetContainer;
using ElementPtr = std::unique_ptr<Element>;

namespace detail {
class LayoutEngine;
/// What layout keeps on every element.
struct LayoutState {
    Vector2f offset;           // border box, relative to the parent's border box, before scrolling
    Rectangle overflow;        // border box and the visible overflow of descendants, own coordinates
    float first_baseline = -1; // from the border-box top; negative: none
    float last_baseline = -1;
    bool rendered = false;     // took part in the last layout
    bool is_scrollbar = false; // a scrollbar part made by layout
    bool scroll_container = false;
    Vector2f scroll;           // scroll offset
    Vector2f scroll_size;      // scrollable area (at least the client area)
    Vector2f client_size;      // padding box minus scrollbars
    Vector2f scrollbar_size;   // width of the vertical bar, height of the horizontal one (0: none)
    Element* scrollbars[2] = {nullptr, nullptr}; // vertical, horizontal
    // Smooth scrolling.
    bool scrolling = false;
    Vector2f scroll_from, scroll_to;
    double scroll_start = 0;
    // Caches of one layout pass.
    uint32_t intrinsic_pass = 0;
    float min_content = 0, max_content = 0;
    uint32_t measure_pass = 0;
    float measure_key[5] = {};
    bool measure_shrink = false;
    Vector2f measured_size;
    float measured_first_baseline = -1, measured_last_baseline = -1;
    uint32_t minimum_pass = 0; // the same for the smallest layout
    float minimum_key[5] = {};
    bool minimum_shrink = false;
    Vector2f minimum_size;
};
} // namespace detail

/// A node of a document tree: tag, attributes, classes, pseudo-classes, local properties,
/// event listeners and children. Children are owned by their parent; an element outside any
/// tree is owned by whoever holds its ElementPtr. Single-threaded: use an element only from
/// the thread that holds its context.
class Element : public EnableObserverPtr<Element> {
public:
    explicit Element(const std::string& tag);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Identity.
    const std::string& GetTagName() const { return tag_; }
    /// The "id" attribute, or an empty string.
    const std::string& GetId() const { return id_; }
    void SetId(const std::string& id) { SetAttribute("id", id); }
    bool IsTextNode() const { return is_text_; }

    // Tree.
    Element* GetParentNode() const { return parent_; }
    /// The document this element belongs to (set on creation by a document and on appending),
    /// or null.
    ElementDocument* GetOwnerDocument() const;
    /// Whether the owner document is shown. Changes to elements of a hidden document touch no
    /// state of the context, so its owner may make them on another thread.
    bool IsInShownDocument() const;
    /// The context of the owner document, or null.
    Context* GetContext() const;
    /// Number of children; non-DOM children (the parts a control makes itself) only on request.
    int GetNumChildren(bool include_non_dom = false) const;
    /// Child by index, DOM children first, then non-DOM ones; null when out of range.
    Element* GetChild(int index) const;
    /// Appends child (a DOM child, or a non-DOM part after all DOM children) and returns it.
    Element* AppendChild(ElementPtr child, bool dom_element = true);
    /// Takes a child out of the tree and hands it back; null when child is not a child here.
    ElementPtr RemoveChild(Element* child);
    /// Replaces the DOM children with the parsed inline markup (elements, attributes, text and
    /// the entities &lt; &gt; &amp; &quot; &apos; &nbsp; &#N; &#xN;). Never fails: a tag that is
    /// unfinished, unknown (neither a built-in tag nor one with an instancer), a closing tag
    /// without its opener, or nesting deeper than 128 is kept as text; an element left open
    /// ends with the markup. Inline event attributes (onclick ...) are plain attributes.
    /// Controls whose content lives in their parts (a select's options) replace that too.
    virtual void SetInnerRML(std::string_view rml);
    /// Whether ancestor is this element or one of its ancestors.
    bool IsAncestorOrSelf(const Element* ancestor) const;

    // Attributes.
    void SetAttribute(const std::string& name, Variant value);
    void RemoveAttribute(const std::string& name);
    bool HasAttribute(const std::string& name) const;
    /// The attribute's value, or null.
    const Variant* GetAttribute(const std::string& name) const;
    template <typename T> T GetAttribute(const std::string& name, T fallback) const {
        const Variant* v = GetAttribute(name);
        return v ? v->template Get<T>(fallback) : fallback;
    }
    const Dictionary& GetAttributes() const { return attributes_; }

    // Classes (kept in step with the "class" attribute).
    void SetClass(const std::string& name, bool activate);
    bool IsClassSet(const std::string& name) const;
    void SetClassNames(const std::string& names);
    std::string GetClassNames() const;
    const std::vector<std::string>& GetClasses() const { return classes_; }

    // Pseudo-classes (hover, active, focus, checked, disabled, ...).
    void SetPseudoClass(const std::string& name, bool activate);
    bool IsPseudoClassSet(const std::string& name) const;

    // Local properties: they win over every style sheet rule.
    /// Sets a local property; setting the value it already has does nothing.
    void SetProperty(PropertyId id, const Property& property);
    /// Parses a declaration (a property or a shorthand) and sets it locally; false for an
    /// unknown name or a bad value, which are logged.
    bool SetProperty(std::string_view name, std::string_view value);
    void RemoveProperty(PropertyId id);
    /// The local property, or null.
    const Property* GetLocalProperty(PropertyId id) const;
    const PropertyDictionary& GetLocalProperties() const { return local_properties_; }

    // Computed values (brought up to date on access).
    const ComputedValues& GetComputedValues();
    /// The element's own visibility: display is not none and visibility is visible (ancestors
    /// are not considered).
    bool IsVisible();
    /// Recomputes the style of this element and its descendants where it is out of date.
    void UpdateStyle();

    // Focus.
    /// Gives this element the focus of its context; false when it cannot take it (not in a
    /// context's document, focus: none, or not displayed).
    bool Focus(bool focus_visible = false);
    /// Gives the focus back to the owner document when this element has it.
    void Blur();

    // Events.
    void AddEventListener(const std::string& event, EventListener* listener, bool in_capture_phase = false);
    void RemoveEventListener(const std::string& event, EventListener* listener, bool in_capture_phase = false);
    /// Sends an event through the tree (capture, target, bubble); false when a listener stopped it.
    bool DispatchEvent(const std::string& type, const Dictionary& parameters, bool interruptible = true);

    // Geometry of the last layout (Context::Update, ElementDocument::UpdateLayout), in context
    // pixels with y growing downwards. Transforms are not applied (see GetAccumulatedTransform).
    const Box& GetBox() const { return box_; }
    void SetBox(const Box& box) { box_ = box; }
    /// Whether the element took part in the last layout (not display: none, not an unused
    /// scrollbar, not nested beyond the layout depth limit).
    bool IsRendered() const { return layout_.rendered; }
    /// Top-left of an area relative to the parent's border box, before any scrolling.
    Vector2f GetRelativeOffset(BoxArea area = BoxArea::Border) const;
    /// Top-left of an area in the context, the scroll offsets of the ancestors applied.
    Vector2f GetAbsoluteOffset(BoxArea area = BoxArea::Border) const;
    float GetAbsoluteLeft() const { return GetAbsoluteOffset().x; }
    float GetAbsoluteTop() const { return GetAbsoluteOffset().y; }
    /// The nearest positioned ancestor, else the document (null for the document itself).
    Element* GetOffsetParent() const;
    /// Border-box position relative to the offset parent's padding box, before scrolling.
    float GetOffsetLeft() const;
    float GetOffsetTop() const;
    float GetOffsetWidth() const { return box_.GetSize(BoxArea::Border).x; }
    float GetOffsetHeight() const { return box_.GetSize(BoxArea::Border).y; }
    /// The padding box minus the scrollbars.
    float GetClientLeft() const { return box_.GetEdge(BoxArea::Border, BoxEdge::Left); }
    float GetClientTop() const { return box_.GetEdge(BoxArea::Border, BoxEdge::Top); }
    float GetClientWidth() const { return layout_.client_size.x; }
    float GetClientHeight() const { return layout_.client_size.y; }
    /// First and last line baselines from the border-box top; negative when there is none.
    float GetFirstBaseline() const { return layout_.first_baseline; }
    float GetLastBaseline() const { return layout_.last_baseline; }

    // Scrolling. Every element whose overflow-x or overflow-y is not visible scrolls; auto and
    // scroll also show scrollbars (non-DOM children "scrollbarvertical" / "scrollbarhorizontal").
    bool IsScrollContainer() const { return layout_.scroll_container; }
    float GetScrollLeft() const { return layout_.scroll.x; }
    float GetScrollTop() const { return layout_.scroll.y; }
    /// Size of the scrollable area, at least the client size.
    float GetScrollWidth() const { return layout_.scroll_size.x; }
    float GetScrollHeight() const { return layout_.scroll_size.y; }
    /// Scroll offsets are kept within 0 .. scroll size - client size. Instant changes stop a
    /// smooth scroll and cost no layout.
    void SetScrollLeft(float left);
    void SetScrollTop(float top);
    void ScrollTo(Vector2f offset, ScrollBehaviour behaviour = ScrollBehaviour::Instant);
    /// Scrolls every scrolling ancestor so that the border box comes into view (laying the
    /// document out first when it is out of date). Smooth scrolls advance in Context::Update.
    void ScrollIntoView(const ScrollIntoViewOptions& options);
    void ScrollIntoView(bool align_with_top = true);

    // Transforms, clipping and hit-testing.
    /// Maps this element's layout coordinates (GetAbsoluteOffset) to the context: the
    /// transforms of the element and its ancestors, each about its border box's centre.
    Matrix2D GetAccumulatedTransform() const;
    /// Whether a context point falls on the border box, transforms applied.
    bool IsPointWithinElement(Vector2f point) const;
    /// The intersection of the client areas of the ancestors that clip (overflow not
    /// visible), in layout coordinates; false when no ancestor clips.
    bool GetClippingRegion(Rectangle& region) const;
    /// Replaced elements (images) report their natural size in pixels here.
    virtual bool GetIntrinsicDimensions(Vector2f& dimensions) {
        (void)dimensions;
        return false;
    }

protected:
    /// Called after attributes changed, with the changed names and their new values (a removed
    /// attribute has a None value). The element's own handling (id, class, disabled) has run.
    virtual void OnAttributeChange(const Dictionary& changed_attributes) { (void)changed_attributes; }
    virtual void OnChildAdd(Element* child) { (void)child; }
    virtual void OnChildRemove(Element* child) { (void)child; }

    bool is_text_ = false;

private:
    friend class ElementDocument;
    friend class Context;
    friend class detail::LayoutEngine;

    struct ListenerEntry {
        std::string type;
        ObserverPtr<EventListener> listener;
        EventListener* raw; // null once removed while an event was being dispatched
        bool capture;
    };

    static void RunListeners(const ObserverPtr<Element>& element, Event& event, EventPhase phase);
    void SetOwnerDocumentRecursive(ElementDocument* document);
    void AttributesChanged(const Dictionary& changed);
    void SyncClassAttribute();
    void DirtyStyle();
    void DirtyLayout();
    /// True when a restyled element's layout values changed.
    bool UpdateStyleRecursive(const ComputedValues* parent, const StyleSheetContainer* sheet, float dp_ratio);
    void CompactListeners();
    void DetachListeners();

    std::string tag_;
    std::string id_;
    Element* parent_ = nullptr;
    ObserverPtr<Element> owner_document_;
    std::vector<ElementPtr> children_; // DOM children, then the non-DOM ones
    int num_non_dom_children_ = 0;
    Dictionary attributes_;
    std::vector<std::string> classes_;
    std::vector<std::string> pseudo_classes_;
    PropertyDictionary local_properties_;
    ComputedValues computed_;
    bool style_dirty_ = true;       // this element's values are out of date
    bool child_style_dirty_ = true; // some descendant's values are out of date
    std::vector<ListenerEntry> listeners_;
    int dispatch_depth_ = 0;
    Box box_;
    detail::LayoutState layout_;

    void UpdateScrollbarParts();
    void ApplyScroll(Vector2f offset);
};

/// A run of text; its style is inherited from its parent.
class ElementText : public Element {
public:
    explicit ElementText(std::string text = {});
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    /// The pieces of the text on each line, from the last layout.
    const std::vector<TextFragment>& GetFragments() const { return fragments_; }

private:
    friend class detail::LayoutEngine;
    std::string text_;
    std::vector<TextFragment> fragments_;
};

} // namespace docui
