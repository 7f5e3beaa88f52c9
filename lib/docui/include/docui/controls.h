#pragma once
#include <docui/element.h>
#include <docui/geometry.h>
#include <docui/render_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace docui {

class Context;
class ElementFormControlInput;
namespace detail {
class LayoutEngine;
class TextureReference;
void UpdateSelects(Context* context);
void OnFocusedInputDetached(ElementFormControlInput* input);
} // namespace detail

/// "input": a single-line text editor for type "text" (the default) and "password"; other types
/// make a plain, non-editing element. The "value" attribute and GetValue are kept in step; every
/// edit dispatches "change" (parameter "value"). While it has the focus it asks the system
/// interface for text input (ActivateKeyboard) and consumes its editing keys. "disabled" keeps
/// it from taking the focus and from editing. While focused it shows a blinking caret and, behind
/// the text, a highlight over the selected text.
///
/// Its box does not depend on what it holds: an auto width is kDefaultWidth font sizes (also its
/// min- and max-content width), an auto height one line, empty or not, and an inline input is an
/// atomic inline box. The text stays on one line (white-space pre) and scrolls inside the field,
/// which clips it: while focused the caret is kept in view, otherwise the start shows.
class ElementFormControlInput : public Element {
public:
    /// Auto width in font sizes: about twenty code points of a proportional face.
    static constexpr float kDefaultWidth = 10;
    /// The caret is a bar this many pixels wide.
    static constexpr float kCaretWidth = 1;
    /// The caret shows for the first half of each period and hides for the second; the period
    /// starts again on focus, on every edit and caret move and on a press in the field.
    static constexpr double kCaretBlinkPeriod = 1.0;
    /// Selection highlight, drawn over the background and under the text: no property sets it,
    /// so a translucent blue that reads over light and dark backgrounds alike.
    static constexpr Colourb kSelectionColour{0x33, 0x99, 0xFF, 0x80};

    explicit ElementFormControlInput(const std::string& tag = "input");
    ~ElementFormControlInput() override;

    const std::string& GetValue() const { return value_; }
    /// Replaces the value and puts the caret at its end. A programmatic set is not an edit:
    /// it dispatches no "change", so that code reacting to "change" cannot loop.
    void SetValue(const std::string& value);
    bool IsPassword() const;
    /// Type text or password and not disabled.
    bool IsEditable() const;
    /// Caret and selection as byte offsets into the value (begin <= end; equal: no selection).
    size_t GetCaretIndex() const { return caret_; }
    size_t GetSelectionBegin() const { return std::min(anchor_, caret_); }
    size_t GetSelectionEnd() const { return std::max(anchor_, caret_); }
    /// What is shown: the value, or one '*' per code point for a password.
    std::string GetDisplayText() const;
    /// The non-DOM text node that shows GetDisplayText().
    ElementText* GetTextElement() const { return text_; }
    /// Where the caret is drawn, relative to the element's border box, the field's scrolling
    /// applied (from the last layout).
    Rectangle GetCaretRectangle();
    /// Where the selection highlight is drawn, as GetCaretRectangle and cut to the content box;
    /// zero width without one.
    Rectangle GetSelectionRectangle();
    /// Whether the blinking caret is in its shown half now (SystemInterface::GetElapsedTime).
    bool IsCaretVisible() const;

protected:
    void OnAttributeChange(const Dictionary& changed_attributes) override;

private:
    class Handler;
    void ProcessInputEvent(Event& event);
    bool ProcessKey(int key, bool ctrl, bool shift);
    void Insert(std::string_view text);
    void EraseSelection();
    void Commit(); // value edited by the user
    void UpdateText();
    void ActivateKeyboard();
    friend void detail::OnFocusedInputDetached(ElementFormControlInput* input);
    friend class detail::LayoutEngine;
    /// Scrolls the text so that the caret shows while the field has the focus, to its start
    /// otherwise; after every layout of the field and every caret move.
    void KeepCaretInView();
    /// Focus is gone (blur, or taken out of the tree): text input stops, the selection collapses.
    void LoseFocus();
    void RestartBlink();
    /// Left edge, relative to the border box, of the shown text's code point at a value offset,
    /// before scrolling.
    float TextOffset(size_t value_index);

    std::unique_ptr<Handler> handler_;
    std::string value_;
    size_t caret_ = 0, anchor_ = 0;
    ElementText* text_ = nullptr;
    bool keyboard_active_ = false;
    bool syncing_ = false;
    double blink_start_ = 0;
};

/// "select": a drop-down list of "option" children. It makes the non-DOM parts "selectvalue"
/// (a copy of the chosen option's content), "selectarrow" and "selectbox" (the list, holding the
/// options; shown only while open). A click opens and closes it, a click on an option chooses
/// it; with the focus, Return opens it, and while open the arrows move the highlight (the
/// option gets :hover), Return chooses and Escape closes; those keys stop propagating. While
/// open, "selectvalue" has :checked; the chosen option always has it. Choosing another option
/// sets the "value" attribute and dispatches "change" (parameter "value").
class ElementFormControlSelect : public Element {
public:
    explicit ElementFormControlSelect(const std::string& tag = "select");
    ~ElementFormControlSelect() override;

    /// Adds an option with inline markup as its content; before < 0 appends. Returns its index.
    int AddOption(std::string_view rml, const std::string& value, int before = -1);
    void RemoveOption(int index);
    void RemoveAll();
    int GetNumOptions() const;
    Element* GetOption(int index) const;
    /// Replaces the options too: the markup's options are the new list.
    void SetInnerRML(std::string_view rml) override;

    int GetSelection() const { return selection_; }
    /// Chooses an option by index (-1: none). Programmatic: no "change" is dispatched.
    void SetSelection(int index);
    /// The chosen option's "value" attribute, or "".
    std::string GetValue() const;
    /// Chooses the first option with that value (none when there is no such option), without
    /// dispatching "change": only the user's choices are changes.
    void SetValue(const std::string& value);

    bool IsOpen() const { return open_; }
    void Open();
    void Close();
    Element* GetValueElement() const { return value_part_; }
    Element* GetArrowElement() const { return arrow_part_; }
    Element* GetSelectBox() const { return box_part_; }

protected:
    void OnChildAdd(Element* child) override;
    void OnAttributeChange(const Dictionary& changed_attributes) override;

private:
    class Handler;
    friend void detail::UpdateSelects(Context* context);
    void ProcessSelectEvent(Event& event, bool outside);
    void Choose(int index, bool by_user);
    void SetHighlight(int index);
    void UpdateValuePart();

    std::unique_ptr<Handler> handler_, outside_handler_;
    Element *value_part_ = nullptr, *arrow_part_ = nullptr, *box_part_ = nullptr;
    ObserverPtr<Element> listening_document_;
    std::string value_description_; // what the value part shows a copy of
    int selection_ = -1;
    int highlight_ = -1;
    bool open_ = false;
    bool syncing_ = false;
};

/// "svg": the file named by "src", resolved against the document's source URL, rasterised at
/// the element's content size in pixels, again whenever that size changes. currentColor in the
/// file is white, so that image-color, the tint of the drawn quad, gives the colour; color does
/// not apply. A file that is missing or cannot be read draws nothing and logs one warning.
class ElementSvg : public Element {
public:
    explicit ElementSvg(const std::string& tag = "svg");
    ~ElementSvg() override;
    bool GetIntrinsicDimensions(Vector2f& dimensions) override;
    /// The raster for the current content size (made on first use); false: draw nothing.
    bool GetTexture(TextureHandle& handle, Vector2i& dimensions);
    /// The file src names, resolved against the owner document's source URL.
    std::string GetResolvedPath() const;

protected:
    void OnAttributeChange(const Dictionary& changed_attributes) override;

private:
    void Warn(const std::string& message);

    std::unique_ptr<detail::TextureReference> texture_;
    Vector2i raster_size_;
    bool intrinsic_known_ = false;
    Vector2f intrinsic_;
    bool warned_ = false;
};

/// Rasterises an SVG file into straight-alpha RGBA8 pixels of the given size (the document
/// scaled to fit, centred). False with error set when the file is missing or not valid SVG.
bool RasteriseSvgFile(const std::string& path, Vector2i size, std::vector<uint8_t>& rgba, std::string& error);
/// The natural size of an SVG file in pixels; false when it has none or cannot be read.
bool GetSvgFileSize(const std::string& path, Vector2f& size, std::string& error);

} // namespace docui
