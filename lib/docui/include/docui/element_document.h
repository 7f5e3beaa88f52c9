#pragma once
#include <docui/element.h>

#include <memory>
#include <string>

namespace docui {

class StyleSheetContainer;

/// How Show() places the focus.
enum class FocusFlag : uint8_t {
    None,     ///< leave the focus where it is
    Document, ///< focus the document
    Keep,     ///< focus the element of this document that had the focus last, else the document
    Auto      ///< the first element with the "autofocus" attribute, else as Keep
};

/// The root of a document: an element that holds the document's style sheet container, its
/// base URL and its shown state. Documents made by a context belong to it.
class ElementDocument : public Element {
public:
    explicit ElementDocument(const std::string& tag = "body");
    ~ElementDocument() override;

    /// The context this document belongs to, or null for a free-standing document.
    Context* GetContext() const { return context_; }

    /// Creates an element of this document through the element factory (not yet in the tree).
    ElementPtr CreateElement(const std::string& tag);
    /// Creates a text node of this document.
    ElementPtr CreateTextNode(std::string text);

    /// Base URL (a folder) against which relative sources of the document resolve.
    void SetSourceURL(std::string url) { source_url_ = std::move(url); }
    const std::string& GetSourceURL() const { return source_url_; }

    std::shared_ptr<StyleSheetContainer> GetStyleSheetContainer() const { return style_sheet_; }
    /// Gives the document its rules; every element of it is restyled.
    void SetStyleSheetContainer(std::shared_ptr<StyleSheetContainer> container);

    /// Shows the document, bringing it to the front, and places the focus as flag says.
    void Show(FocusFlag focus = FocusFlag::Auto);
    /// Hides the document; a hidden document is neither laid out, drawn nor hit-tested.
    void Hide();
    bool IsShown() const { return shown_; }
    /// Moves the document to the front of its context's document order.
    void PullToFront();

    /// First element of the DOM tree whose id is id, or null.
    Element* GetElementById(const std::string& id);
    /// The element of this document that has, or last had, the focus; the document itself when
    /// none has.
    Element* GetFocusLeafNode();

    /// Whether a change since the last layout needs a new layout. Paint-only properties
    /// (colours, opacity, transform, image-color, radii, cursor ...) never set it.
    bool IsLayoutDirty() const { return layout_dirty_; }
    void SetLayoutDirty(bool dirty) { layout_dirty_ = dirty; }
    /// Brings styles up to date and lays the document out when it is dirty, against its
    /// context's dimensions (a hidden one against those of its last shown layout). Shown
    /// documents are laid out by Context::Update.
    void UpdateLayout();

private:
    friend class Context;
    friend class Element;

    Context* context_ = nullptr;
    std::string source_url_;
    std::shared_ptr<StyleSheetContainer> style_sheet_;
    ObserverPtr<Element> focus_leaf_;
    bool shown_ = false;
    bool layout_dirty_ = true;
    /// The context's size at the last layout while shown (at creation before that).
    Vector2i layout_size_;
    /// The context's dp ratio at the last restyle while shown; hidden documents keep it.
    float style_dp_ratio_ = 1.0f;
    float StyleDpRatio();
    /// Set when the density-independent pixel ratio changed while hidden.
    bool restyle_when_shown_ = false;
};

} // namespace docui
