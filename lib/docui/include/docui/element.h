#pragma once
#include <docui/box.h>
#include <docui/computed_values.h>
#include <docui/event.h>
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
    void SetInnerRML(std::string_view rml);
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

    // Geometry, filled in by layout.
    const Box& GetBox() const { return box_; }
    void SetBox(const Box& box) { box_ = box; }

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
    void UpdateStyleRecursive(const ComputedValues* parent, const StyleSheetContainer* sheet, float dp_ratio);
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
};

/// A run of text; its style is inherited from its parent.
class ElementText : public Element {
public:
    explicit ElementText(std::string text = {});
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);

private:
    std::string text_;
};

} // namespace docui
