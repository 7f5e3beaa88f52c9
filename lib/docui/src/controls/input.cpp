/*
 * Implements a single-line text field and the UTF-8 helpers it needs. A private listener passes
 * events to ProcessInputEvent, which hands keys to ProcessKey, typed text to Insert, and places
 * the caret on a click. Edits change value_ first and then go through Commit, which mirrors the
 * value to the attribute, refreshes the text child and sends a change event. caret_ and anchor_
 * are byte offsets into value_, and the text between them is the selection.
 */
#include "../core_internal.h"
#include "../layout_internal.h"

#include <docui/context.h>
#include <docui/controls.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/input.h>
#include <docui/system_interface.h>
#include <docui/text_measurer.h>

#include <algorithm>
#include <cmath>

namespace docui {

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps back over continuation bytes to the start of a code point, so an edit does not split a
// character. In a string of "a" and a two-byte letter, index 3 goes to 1; index 0 stays at 0.
size_t PreviousCodePoint(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(s[i])) --i;
    return i;
}

size_t NextCodePoint(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && IsContinuation(s[i])) ++i;
    return i;
}

// Single-line text: control characters go, line breaks and tabs become spaces.
std::string SingleLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // A carriage return is dropped with the other control characters, so a CR LF pair becomes
        // one space and not two. The unsigned value keeps bytes from 0x80 up, which a signed char
        // would make negative.
        if (c == '\n' || c == '\t') out += ' ';
        else if (u >= 0x20 && u != 0x7F) out += c;
    }
    return out;
}

// The range tests depend on the order of the Key enumerators. NumpadEnter is left out so that its
// keydown is not claimed by the field and can still reach the click action in
// Context::ProcessKeyDown.
bool IsCharacterKey(Key key) {
    const int k = static_cast<int>(key);
    return key == Key::Space || (k >= static_cast<int>(Key::N0) && k <= static_cast<int>(Key::Apostrophe)) ||
           (k >= static_cast<int>(Key::Numpad0) && k <= static_cast<int>(Key::NumpadEquals) && key != Key::NumpadEnter);
}
} // namespace

class ElementFormControlInput::Handler : public EventListener {
public:
    explicit Handler(ElementFormControlInput& owner) : owner_(owner) {}
    void ProcessEvent(Event& event) override { owner_.ProcessInputEvent(event); }

private:
    ElementFormControlInput& owner_;
};

ElementFormControlInput::ElementFormControlInput(const std::string& tag)
    : Element(tag), handler_(std::make_unique<Handler>(*this)) {
    text_ = static_cast<ElementText*>(AppendChild(std::make_unique<ElementText>(), false));
    // One line, every space kept: what is shown is what the caret walks.
    text_->SetProperty("white-space", "pre");
    for (const char* type : {"keydown", "textinput", "focus", "blur", "mousedown"})
        AddEventListener(type, handler_.get());
}

ElementFormControlInput::~ElementFormControlInput() {
    // A field destroyed while it holds the on-screen keyboard has to release it here.
    if (keyboard_active_)
        if (SystemInterface* system = GetSystemInterface()) system->DeactivateKeyboard();
}

bool ElementFormControlInput::IsPassword() const { return GetAttribute<std::string>("type", "text") == "password"; }

bool ElementFormControlInput::IsEditable() const {
    const std::string type = GetAttribute<std::string>("type", "text");
    return (type == "text" || type == "password" || type.empty()) && !HasAttribute("disabled");
}

std::string ElementFormControlInput::GetDisplayText() const {
    if (!IsPassword()) return value_;
    std::string masked;
    // One star for each code point: a two-byte letter has one lead byte and so gives one star, not
    // two.
    for (char c : value_)
        if (!IsContinuation(c)) masked += '*';
    return masked;
}

// Sets the value from code: the caret goes to the end even if the text is unchanged, and no change
// event is sent, unlike Commit. The syncing_ flag keeps OnAttributeChange from handling the
// field's own attribute write as an outside one.
void ElementFormControlInput::SetValue(const std::string& value) {
    const std::string clean = SingleLine(value);
    caret_ = anchor_ = clean.size();
    RestartBlink();
    if (clean == value_) return;
    value_ = clean;
    syncing_ = true;
    SetAttribute("value", value_);
    syncing_ = false;
    UpdateText();
}

void ElementFormControlInput::OnAttributeChange(const Dictionary& changed) {
    if (syncing_) return;
    if (auto it = changed.find("value"); it != changed.end()) {
        value_ = SingleLine(it->second.Get<std::string>(""));
        caret_ = anchor_ = value_.size();
        RestartBlink();
        UpdateText();
    }
    if (changed.count("type")) UpdateText();
    // The attribute may be listed because it was removed, so its presence is checked before the
    // focus is given up.
    if (changed.count("disabled") && HasAttribute("disabled")) Blur();
}

void ElementFormControlInput::UpdateText() {
    if (text_) text_->SetText(GetDisplayText());
}

// Last step of a user's edit; value_, caret_ and anchor_ must already be final, because the change
// event runs listeners that may read them or set a new value.
void ElementFormControlInput::Commit() {
    syncing_ = true;
    SetAttribute("value", value_);
    syncing_ = false;
    UpdateText();
    DispatchEvent("change", {{"value", value_}});
}

void ElementFormControlInput::EraseSelection() {
    const size_t begin = GetSelectionBegin(), end = GetSelectionEnd();
    value_.erase(begin, end - begin);
    caret_ = anchor_ = begin;
}

// Replaces the selection, or inserts at the caret if there is none. With "bc" selected in "abcd",
// inserting "X" gives "aXd" with the caret at 2. Nothing to insert and nothing selected returns
// early, without a change event.
void ElementFormControlInput::Insert(std::string_view text) {
    const std::string clean = SingleLine(text);
    if (clean.empty() && GetSelectionBegin() == GetSelectionEnd()) return;
    EraseSelection();
    value_.insert(caret_, clean);
    caret_ = anchor_ = caret_ + clean.size();
    Commit();
}

// Gives the x of a byte offset relative to the border box, before scrolling, so callers subtract
// GetScrollLeft themselves. The origin is the first laid-out fragment, which follows the text's
// real position; with no fragment it is the content edge.
float ElementFormControlInput::TextOffset(size_t value_index) {
    const ComputedValues& values = GetComputedValues();
    const FontDescription font = FontDescription::From(values);
    const std::string shown = GetDisplayText();
    // Passwords show one character per code point.
    size_t shown_index = std::min(value_index, value_.size());
    if (IsPassword()) {
        shown_index = 0;
        for (size_t i = 0; i < value_index && i < value_.size(); ++i)
            if (!IsContinuation(value_[i])) ++shown_index;
    }
    const float prefix =
        GetTextMeasurer().GetStringWidth(font, std::string_view(shown).substr(0, shown_index), values.letter_spacing);
    float origin = GetBox().GetPosition(BoxArea::Content).x;
    if (text_ && !text_->GetFragments().empty())
        origin = text_->GetRelativeOffset(BoxArea::Border).x + text_->GetFragments().front().position.x;
    return origin + prefix;
}

// The glyphs' part of the line, relative to the border box, from x0 to x1: where the text's
// glyphs stand, or where they would stand in the middle of the line when there is none.
static Rectangle LineSpan(ElementFormControlInput& input, ElementText* text, float x0, float x1) {
    const ComputedValues& values = input.GetComputedValues();
    const FontMetrics metrics = GetTextMeasurer().GetMetrics(FontDescription::From(values));
    const float glyphs = metrics.ascent + metrics.descent;
    // Centres the glyphs in the line: a line height of 24 with glyphs 16 high starts them 4 below
    // the content edge.
    float top = input.GetBox().GetPosition(BoxArea::Content).y + (detail::UsedLineHeight(values, metrics) - glyphs) / 2;
    if (text && !text->GetFragments().empty())
        top = text->GetRelativeOffset(BoxArea::Border).y + text->GetFragments().front().position.y;
    return {{x0, top}, {x1 - x0, glyphs}};
}

Rectangle ElementFormControlInput::GetCaretRectangle() {
    const float x = TextOffset(caret_) - GetScrollLeft();
    return LineSpan(*this, text_, x, x + kCaretWidth);
}

// Both ends are clamped to the content box, so a selection that runs past the visible part is cut
// at the field's edge. Without a selection the width is 0.
Rectangle ElementFormControlInput::GetSelectionRectangle() {
    const float scroll = GetScrollLeft();
    const float left = GetBox().GetPosition(BoxArea::Content).x, right = left + GetBox().GetSize(BoxArea::Content).x;
    const float x0 = std::clamp(TextOffset(GetSelectionBegin()) - scroll, left, right);
    const float x1 = GetSelectionBegin() == GetSelectionEnd()
                         ? x0
                         : std::clamp(TextOffset(GetSelectionEnd()) - scroll, left, right);
    return LineSpan(*this, text_, x0, x1);
}

void ElementFormControlInput::KeepCaretInView() {
    if (!IsPseudoClassSet("focus")) {
        SetScrollLeft(0);
        return;
    }
    const float left = GetBox().GetPosition(BoxArea::Content).x;
    const float width = GetBox().GetSize(BoxArea::Content).x;
    const float caret = TextOffset(caret_);
    float scroll = GetScrollLeft();
    // Scrolls by the least amount that shows the whole caret. With left 4, width 100, a caret at
    // 150 and a caret width of 1, the offset becomes 150 + 1 - 4 - 100 = 47. The left edge is
    // tested last, so it wins in a box narrower than the caret.
    if (caret + kCaretWidth > left + scroll + width) scroll = caret + kCaretWidth - left - width;
    if (caret < left + scroll) scroll = caret - left;
    SetScrollLeft(scroll);
}

void ElementFormControlInput::RestartBlink() { blink_start_ = detail::ElapsedTime(); }

bool ElementFormControlInput::IsCaretVisible() const {
    const double elapsed = detail::ElapsedTime() - blink_start_;
    // A clock that went back shows the caret rather than hiding it for long.
    if (!(elapsed >= 0)) return true;
    // The caret shows in the first half of each period, so RestartBlink makes it visible at once.
    return std::fmod(elapsed, kCaretBlinkPeriod) < kCaretBlinkPeriod / 2;
}

void ElementFormControlInput::ActivateKeyboard() {
    SystemInterface* system = GetSystemInterface();
    if (!system) return;
    const ComputedValues& values = GetComputedValues();
    const float x = TextOffset(caret_) - GetScrollLeft() - GetBox().GetPosition(BoxArea::Content).x;
    const Vector2f content = GetAbsoluteOffset(BoxArea::Content);
    const float line_height = values.line_height.type == Style::Length::Type::Pixels ? values.line_height.value
                                                                                    : values.font_size * 1.2f;
    system->ActivateKeyboard({content.x + x, content.y}, line_height);
    keyboard_active_ = true;
}

// Shared by blur and by detaching a focused field. The selection collapses to the caret and the
// text scrolls back to its start.
void ElementFormControlInput::LoseFocus() {
    if (keyboard_active_) {
        keyboard_active_ = false;
        if (SystemInterface* system = GetSystemInterface()) system->DeactivateKeyboard();
    }
    anchor_ = caret_;
    SetScrollLeft(0);
}

void detail::OnFocusedInputDetached(ElementFormControlInput* input) { input->LoseFocus(); }

// Returns true if the key belongs to the field, even when it changes nothing, such as Backspace at
// the start. ProcessInputEvent then stops the event, which keeps the context from also moving the
// focus with an arrow key.
bool ElementFormControlInput::ProcessKey(int key_identifier, bool ctrl, bool shift) {
    const Key key = static_cast<Key>(key_identifier);
    auto move = [&](size_t to) {
        caret_ = to;
        if (!shift) anchor_ = caret_;
    };
    const bool has_selection = GetSelectionBegin() != GetSelectionEnd();
    switch (key) {
    case Key::Backspace:
        if (!has_selection) {
            if (caret_ == 0) return true;
            // Without a selection the neighbouring code point is selected first, so one erase path
            // serves both cases.
            anchor_ = caret_;
            caret_ = PreviousCodePoint(value_, caret_);
        }
        EraseSelection();
        Commit();
        return true;
    case Key::Delete:
        if (!has_selection) {
            if (caret_ >= value_.size()) return true;
            anchor_ = caret_;
            caret_ = NextCodePoint(value_, caret_);
        }
        EraseSelection();
        Commit();
        return true;
    case Key::Left:
        // A plain arrow with a selection only collapses it to that side; the caret does not step
        // further.
        if (has_selection && !shift) move(GetSelectionBegin());
        else move(PreviousCodePoint(value_, caret_));
        return true;
    case Key::Right:
        if (has_selection && !shift) move(GetSelectionEnd());
        else move(NextCodePoint(value_, caret_));
        return true;
    case Key::Home: move(0); return true;
    case Key::End: move(value_.size()); return true;
    default: break;
    }
    if (ctrl) {
        SystemInterface* system = GetSystemInterface();
        switch (key) {
        case Key::A:
            anchor_ = 0;
            caret_ = value_.size();
            return true;
        case Key::C:
        case Key::X:
            // A password never leaves the field.
            if (IsPassword() || !has_selection) return true;
            if (system)
                system->SetClipboardText(value_.substr(GetSelectionBegin(), GetSelectionEnd() - GetSelectionBegin()));
            if (key == Key::X) {
                EraseSelection();
                Commit();
            }
            return true;
        case Key::V: {
            std::string text;
            if (system) system->GetClipboardText(text);
            Insert(text);
            return true;
        }
        default: return false;
        }
    }
    // Printable keys arrive as text input; their keydowns belong to the field too.
    return IsCharacterKey(key);
}

void ElementFormControlInput::ProcessInputEvent(Event& event) {
    if (event.GetTargetElement() != this) return;
    switch (event.GetId()) {
    case EventId::Focus:
        RestartBlink();
        // Scrolling comes first because ActivateKeyboard subtracts the scroll offset from the
        // caret position it reports.
        KeepCaretInView();
        if (IsEditable()) ActivateKeyboard();
        break;
    case EventId::Blur: LoseFocus(); break;
    case EventId::Keydown:
        if (!IsEditable()) break;
        if (ProcessKey(event.GetParameter<int>("key_identifier", 0), event.GetParameter<int>("ctrl_key", 0) != 0,
                       event.GetParameter<int>("shift_key", 0) != 0)) {
            RestartBlink();
            KeepCaretInView();
            event.StopPropagation();
        }
        break;
    case EventId::Textinput:
        if (!IsEditable()) break;
        Insert(event.GetParameter<std::string>("text", ""));
        RestartBlink();
        KeepCaretInView();
        event.StopPropagation();
        break;
    case EventId::Mousedown: {
        if (!IsEditable() || event.GetParameter<int>("button", 0) != 0) break;
        // The caret goes to the code point boundary nearest to the pointer.
        const ComputedValues& values = GetComputedValues();
        const FontDescription font = FontDescription::From(values);
        // Relative to the text's start, as the field scrolls it.
        const float x = event.GetParameter<float>("mouse_x", 0) - GetAbsoluteOffset(BoxArea::Border).x +
                        GetScrollLeft() - TextOffset(0);
        size_t best = 0, shown_index = 0;
        // Boundary 0 is the first candidate, at a distance of |x|. With characters 10 wide and x
        // at 14, the boundaries 0, 10 and 20 are 14, 4 and 6 away, so the caret lands after the
        // first character.
        float best_distance = x < 0 ? -x : x;
        const std::string shown = GetDisplayText();
        // Here i is a byte offset in value_ and shown_index one in the displayed text. They are
        // equal for plain text, but in a password shown_index grows by one star per code point.
        for (size_t i = NextCodePoint(value_, 0), j = 0; i <= value_.size() && j < shown.size(); i = NextCodePoint(value_, i)) {
            shown_index = IsPassword() ? shown_index + 1 : i;
            const float w = GetTextMeasurer().GetStringWidth(font, std::string_view(shown).substr(0, shown_index),
                                                             values.letter_spacing);
            const float d = w > x ? w - x : x - w;
            if (d < best_distance) best_distance = d, best = i;
            j = shown_index;
            // NextCodePoint returns the size again at the end of the text, so the loop must leave
            // after measuring the last boundary.
            if (i == value_.size()) break;
        }
        caret_ = anchor_ = best;
        RestartBlink();
        KeepCaretInView();
        break;
    }
    default: break;
    }
}

} // namespace docui
