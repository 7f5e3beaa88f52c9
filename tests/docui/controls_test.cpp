/*
 * Drives text inputs and selects through the context's key, text and mouse calls and checks the
 * value, caret, scroll offset, list placement and events that result. The shared fixture keeps two
 * records: the system interface notes keyboard requests and holds the clipboard, and a listener
 * appends the value of each change event, so a test can tell a user's edit from a programmatic
 * one. Keys and text go to whatever has the focus, so tests focus a control before they type.
 * Boxes come from the last layout, so the document is updated before one is measured or clicked.
 */
#include "layout_support.h"

#include <docui/controls.h>
#include <docui/input.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace docui {
namespace {

using test::LayoutDocument;
using test::Rect;
using test::SetStyle;

/// A system interface that records keyboard requests and holds a clipboard.
class System : public test::LogCapture {
public:
    void ActivateKeyboard(Vector2f, float) override { calls.push_back("activate"); }
    void DeactivateKeyboard() override { calls.push_back("deactivate"); }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    void GetClipboardText(std::string& text) override { text = clipboard; }
    std::vector<std::string> calls;
    std::string clipboard;
};

// Wraps a callable, so a test can handle events in a lambda that writes to its own locals or
// members.
class Listener : public EventListener {
public:
    explicit Listener(std::function<void(Event&)> f) : f_(std::move(f)) {}
    void ProcessEvent(Event& event) override { f_(event); }

private:
    std::function<void(Event&)> f_;
};

constexpr const char* kSheet = "body { display: block; width: 100%; height: 100%; font-size: 20px; }"
                               "div, p, option { display: block; } option { height: 20px; }"
                               "input, select { display: block; width: 200px; height: 24px; focus: auto; tab-index: auto; }";

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() : doc({800, 600}, kSheet) {}
    // The input goes at the end of the body and belongs to the tree; the returned pointer lasts
    // until the element is destroyed. The cast is unchecked and relies on the tag giving this
    // class.
    ElementFormControlInput* AddInput(const char* type = "text") {
        auto* input = static_cast<ElementFormControlInput*>(doc.Add(doc.document, "input"));
        input->SetAttribute("type", type);
        input->AddEventListener("change", &changes_listener);
        return input;
    }
    // Sends one byte per call, so each character is an edit of its own and the text must be ASCII;
    // a multi-byte code point would be split.
    void Type(const std::string& text) {
        for (char c : text) doc.context->ProcessTextInput(std::string(1, c));
    }

    // Declared before the document, so it is built first and destroyed after it.
    System system;
    LayoutDocument doc;
    std::vector<std::string> changes;
    Listener changes_listener{[this](Event& e) { changes.push_back(e.GetParameter<std::string>("value", "?")); }};
};

TEST_F(ControlsTest, TypingAndBackspaceEditTheValueAndDispatchChange) {
    ElementFormControlInput* input = AddInput();
    doc.Update();
    ASSERT_TRUE(input->Focus());
    EXPECT_EQ(system.calls, (std::vector<std::string>{"activate"}));
    Type("abc");
    doc.context->ProcessKeyDown(Key::Backspace);
    EXPECT_EQ(input->GetValue(), "ab");
    EXPECT_EQ(input->GetAttribute<std::string>("value", ""), "ab");
    EXPECT_EQ(input->GetTextElement()->GetText(), "ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "abc", "ab"}));
    input->Blur();
    EXPECT_EQ(system.calls, (std::vector<std::string>{"activate", "deactivate"}));
    // A programmatic value is no edit; an attribute set from outside is the value too.
    input->SetValue("xyz");
    input->SetAttribute("value", "uvw");
    EXPECT_EQ(input->GetValue(), "uvw");
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(ControlsTest, PasswordShowsMaskedGlyphsAndKeepsItsValue) {
    ElementFormControlInput* input = AddInput("password");
    ASSERT_TRUE(input->Focus());
    Type("abc");
    doc.context->ProcessKeyDown(Key::Backspace);
    EXPECT_EQ(input->GetValue(), "ab");
    EXPECT_EQ(input->GetTextElement()->GetText(), "**");
    input->SetValue("h\xC3\xA9"); // two code points, three bytes
    EXPECT_EQ(input->GetDisplayText(), "**");
    // The password never reaches the clipboard.
    system.clipboard = "before";
    doc.context->ProcessKeyDown(Key::A, kModifierCtrl);
    doc.context->ProcessKeyDown(Key::C, kModifierCtrl);
    doc.context->ProcessKeyDown(Key::X, kModifierCtrl);
    EXPECT_EQ(system.clipboard, "before");
    // With everything selected, a refused cut must not erase either, or the text would be lost
    // without a copy.
    EXPECT_EQ(input->GetValue(), "h\xC3\xA9");
}

TEST_F(ControlsTest, EditingKeysMoveTheCaretAndEdit) {
    // Each case starts from hello with the caret at 5, then runs keys, typed and keys_after in
    // that order.
    struct Case {
        const char* name;
        std::vector<std::pair<Key, int>> keys;
        // Sent in one call, unlike Type(), so that a two-byte code point arrives whole.
        const char* typed; // typed after the keys
        std::vector<std::pair<Key, int>> keys_after;
        const char* value;
        size_t caret;
    };
    const int shift = kModifierShift, ctrl = kModifierCtrl;
    // For "backspace inside", two lefts go from 5 to 3 and the erase takes the l before the caret,
    // giving helo and caret 2. For "left collapses a selection", shift+left selects 4..5 and the
    // plain left only drops to its start at 4, so the _ lands there and the caret ends at 5.
    const Case cases[] = {
        {"backspace inside", {{Key::Left, 0}, {Key::Left, 0}, {Key::Backspace, 0}}, "", {}, "helo", 2},
        {"delete at home", {{Key::Home, 0}, {Key::Delete, 0}}, "", {}, "ello", 0},
        {"delete at end does nothing", {{Key::Delete, 0}}, "", {}, "hello", 5},
        {"backspace at home does nothing", {{Key::Home, 0}, {Key::Backspace, 0}}, "", {}, "hello", 0},
        {"typing at the caret", {{Key::Home, 0}, {Key::Right, 0}}, "X", {}, "hXello", 2},
        {"a selection is replaced", {{Key::Home, 0}, {Key::Right, shift}, {Key::Right, shift}}, "J", {}, "Jllo", 1},
        {"left collapses a selection", {{Key::End, 0}, {Key::Left, shift}, {Key::Left, 0}}, "_", {}, "hell_o", 5},
        {"select all and erase", {{Key::A, ctrl}, {Key::Backspace, 0}}, "", {}, "", 0},
        {"a code point moves whole", {{Key::Home, 0}}, "\xC3\xA9", {{Key::Left, 0}, {Key::Delete, 0}}, "hello", 0},
        {"backspace erases a whole code point", {}, "\xC3\xA9", {{Key::Backspace, 0}}, "hello", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElementFormControlInput* input = AddInput();
        input->SetValue("hello");
        ASSERT_TRUE(input->Focus());
        for (auto [key, modifiers] : c.keys) doc.context->ProcessKeyDown(key, modifiers);
        if (*c.typed) doc.context->ProcessTextInput(c.typed);
        for (auto [key, modifiers] : c.keys_after) doc.context->ProcessKeyDown(key, modifiers);
        EXPECT_EQ(input->GetValue(), c.value);
        EXPECT_EQ(input->GetCaretIndex(), c.caret);
    }
}

TEST_F(ControlsTest, ClipboardCopiesCutsAndPastesOneLine) {
    ElementFormControlInput* input = AddInput();
    input->SetValue("hello");
    ASSERT_TRUE(input->Focus());
    // The two shifted lefts take the caret from 5 to 3 and select lo, which the cut then removes.
    doc.context->ProcessKeyDown(Key::Left, kModifierShift);
    doc.context->ProcessKeyDown(Key::Left, kModifierShift);
    doc.context->ProcessKeyDown(Key::X, kModifierCtrl);
    EXPECT_EQ(system.clipboard, "lo");
    EXPECT_EQ(input->GetValue(), "hel");
    // One line is all the field holds: the line break is pasted as a space and the control byte is
    // dropped, so "a b" goes in behind hel.
    system.clipboard = "a\nb\x01";
    doc.context->ProcessKeyDown(Key::V, kModifierCtrl);
    EXPECT_EQ(input->GetValue(), "hela b");
}

TEST_F(ControlsTest, AFocusedInputConsumesItsEditingKeysOnly) {
    ElementFormControlInput* input = AddInput();
    std::vector<int> seen;
    // Records the keydowns that bubble up to the document, that is, those the input did not keep
    // for itself.
    Listener document_keys([&](Event& e) { seen.push_back(e.GetParameter<int>("key_identifier", -1)); });
    doc.document->AddEventListener("keydown", &document_keys);
    ASSERT_TRUE(input->Focus());
    for (Key key : {Key::Backspace, Key::Left, Key::Home, Key::F, Key::Space, Key::Up, Key::Escape})
        doc.context->ProcessKeyDown(key);
    // F and Space are kept because they produce text, so a shortcut on the document does not fire
    // while the user types. Up and Escape do no editing in a one-line field and pass on.
    EXPECT_EQ(seen, (std::vector<int>{static_cast<int>(Key::Up), static_cast<int>(Key::Escape)}));
}

TEST_F(ControlsTest, DisabledInputTakesNoFocusAndNoText) {
    ElementFormControlInput* input = AddInput();
    ASSERT_TRUE(input->Focus());
    input->SetAttribute("disabled", true);
    EXPECT_NE(doc.context->GetFocusElement(), input); // disabling drops the focus
    EXPECT_TRUE(input->IsPseudoClassSet("disabled"));
    EXPECT_FALSE(input->Focus());
    doc.context->ProcessTextInput("x");
    EXPECT_EQ(input->GetValue(), "");
    EXPECT_EQ(system.calls, (std::vector<std::string>{"activate", "deactivate"}));
    EXPECT_TRUE(changes.empty());
}

TEST_F(ControlsTest, AnInputTakenOutOfTheTreeStopsTextInputAtOnce) {
    // Taken out itself or with an ancestor, it never gets a blur; it still gives text input up.
    for (bool with_parent : {false, true}) {
        SCOPED_TRACE(with_parent ? "with its parent" : "itself");
        system.calls.clear();
        Element* parent = doc.Div(doc.document);
        auto* input = static_cast<ElementFormControlInput*>(doc.Add(parent, "input"));
        doc.Update();
        ASSERT_TRUE(input->Focus());
        // Holding the returned pointer keeps the detached input alive, so the checks through the
        // raw pointer below stay valid until the reset.
        ElementPtr removed = with_parent ? doc.document->RemoveChild(parent) : parent->RemoveChild(input);
        EXPECT_EQ(system.calls, (std::vector<std::string>{"activate", "deactivate"}));
        EXPECT_EQ(doc.context->GetFocusElement(), doc.document);
        EXPECT_FALSE(input->IsPseudoClassSet("focus"));
        doc.context->ProcessTextInput("x");
        EXPECT_EQ(input->GetValue(), "");
        removed.reset(); // destroying it later asks for nothing more
        EXPECT_EQ(system.calls.size(), 2u);
        if (!with_parent) doc.document->RemoveChild(parent);
    }
    // Put back and focused, it takes text input again.
    system.calls.clear();
    ElementFormControlInput* input = AddInput();
    doc.Update();
    ASSERT_TRUE(input->Focus());
    ElementPtr held = doc.document->RemoveChild(input);
    doc.document->AppendChild(std::move(held));
    doc.Update();
    ASSERT_TRUE(input->Focus());
    Type("y");
    EXPECT_EQ(input->GetValue(), "y");
    EXPECT_EQ(system.calls, (std::vector<std::string>{"activate", "deactivate", "activate"}));
}

// The builtin measurer makes each code point 10 px wide at 20 px, a line 24 px high.
TEST_F(ControlsTest, ALongValueScrollsInsideItsFieldWhichKeepsItsColumnsWidth) {
    // A settings row: the column of fields shares the row with a panel.
    Element* row = doc.Div(doc.document, "display: flex; flex-direction: row; width: 600px");
    Element* column = doc.Div(row, "display: flex; flex-direction: column; flex: 1 1 0px");
    doc.Div(row, "flex: 1 1 0px; height: 10px");
    ElementFormControlInput* input = AddInput();
    column->AppendChild(doc.document->RemoveChild(input));
    // With border-box sizing the 1 px border and 5 px padding come off the 300 px on both sides,
    // which leaves 288 px to show text.
    ASSERT_TRUE(SetStyle(input, "box-sizing: border-box; width: 100%; max-width: 100%; height: auto; padding: 5px; border: 1px #ffffff"));
    input->SetValue(std::string(100, 'x')); // 1000 px of text
    doc.Update();
    EXPECT_FLOAT_EQ(LayoutDocument::Border(column).w, 300);
    EXPECT_FLOAT_EQ(LayoutDocument::Border(input).w, 300);
    // The client area, from the border box's left: 6 .. 294.
    const auto shown = [&](const Rectangle& r) { return r.Left() >= 6 - 0.01f && r.Right() <= 294 + 0.01f; };
    EXPECT_FLOAT_EQ(input->GetScrollLeft(), 0) << "unfocused, it shows the start";
    ASSERT_TRUE(input->Focus());
    doc.Update();
    EXPECT_TRUE(shown(input->GetCaretRectangle())) << input->GetCaretRectangle().Left();
    EXPECT_NEAR(input->GetCaretRectangle().Right(), 294, 0.01f) << "the caret at the end sits at the right edge";
    doc.context->ProcessKeyDown(Key::Home);
    EXPECT_NEAR(input->GetCaretRectangle().Left(), 6, 0.01f);
    EXPECT_FLOAT_EQ(input->GetScrollLeft(), 0);
    // Forty steps put the caret 400 px into the text, past the 288 px shown, so the field has to
    // scroll.
    for (int i = 0; i < 40; ++i) doc.context->ProcessKeyDown(Key::Right);
    EXPECT_TRUE(shown(input->GetCaretRectangle())) << input->GetCaretRectangle().Left();
    Type("abc"); // edits lay the field out again before the caret is placed
    doc.Update();
    EXPECT_EQ(input->GetCaretIndex(), 43u);
    EXPECT_TRUE(shown(input->GetCaretRectangle())) << input->GetCaretRectangle().Left();
    // A press lands on the code point under the pointer, scrolled as shown.
    const Rect box = LayoutDocument::Border(input);
    // Read before the press, because moving the caret may scroll the field again.
    const float scroll = input->GetScrollLeft();
    // The pointer is 51 px into the client area. With a scroll of, say, 143 px it is at 194 px of
    // the text, or 19.4 characters, and the caret goes to the nearest edge, 19.
    doc.context->ProcessMouseMove(static_cast<int>(box.x + 6 + 51), static_cast<int>(box.y + box.h / 2));
    doc.context->ProcessMouseButtonDown(kMouseLeft);
    doc.context->ProcessMouseButtonUp(kMouseLeft);
    EXPECT_EQ(input->GetCaretIndex(), static_cast<size_t>(std::lround((scroll + 51) / 10)));
    EXPECT_FLOAT_EQ(LayoutDocument::Border(input).w, 300) << "the press moved nothing";
    input->Blur();
    doc.Update();
    // Without the focus the field shows its start again, wherever the caret was.
    EXPECT_FLOAT_EQ(input->GetScrollLeft(), 0);
}

TEST_F(ControlsTest, AnEmptyFieldIsAsHighAsOneWithText) {
    for (const char* value : {"abc", ""}) {
        SCOPED_TRACE(*value ? "with text" : "empty");
        ElementFormControlInput* input = AddInput();
        ASSERT_TRUE(SetStyle(input, "height: auto; padding: 5px; border: 1px #ffffff"));
        input->SetValue(value);
        ASSERT_TRUE(input->Focus());
        doc.Update();
        EXPECT_FLOAT_EQ(LayoutDocument::Border(input).h, 24 + 2 * 6) << "one line of 24 px inside";
        // The caret fills the line's glyph height (20 px), in the middle of the line box.
        const Rectangle caret = input->GetCaretRectangle();
        // The line's 24 px leave 2 px above and below the 20 px glyph height, so inside 6 px of
        // border and padding the caret runs from 8 to 28.
        EXPECT_FLOAT_EQ(caret.Top(), 6 + 2);
        EXPECT_FLOAT_EQ(caret.Bottom(), 6 + 22);
        doc.document->RemoveChild(input);
    }
}

class SelectTest : public ControlsTest {
protected:
    // Options come in both ways, two from markup and one by call, and end up in one list; the
    // second holds an element, not bare text.
    SelectTest() {
        select = static_cast<ElementFormControlSelect*>(doc.Add(doc.document, "select"));
        select->SetInnerRML("<option value=\"one\">One</option><option value=\"two\"><b>Two</b></option>");
        select->AddOption("Three", "three");
        select->AddEventListener("change", &changes_listener);
        // A target for presses outside: its middle is 150 px down, while the open list of three 20
        // px options covers only its upper part.
        doc.Div(doc.document, "height: 300px")->SetId("below");
        doc.Update();
    }
    // Clicks the middle of the element's border box. The first update makes that position current,
    // the last one lays out what the click opened or closed. The press goes to whatever is on top
    // at that point, so an element that is covered or not rendered cannot be clicked this way.
    void ClickOn(Element* e) {
        doc.Update();
        const Vector2f p = e->GetAbsoluteOffset(BoxArea::Border);
        const Vector2f s = e->GetBox().GetSize(BoxArea::Border);
        doc.context->ProcessMouseMove(static_cast<int>(p.x + s.x / 2), static_cast<int>(p.y + s.y / 2));
        doc.context->ProcessMouseButtonDown(kMouseLeft);
        doc.context->ProcessMouseButtonUp(kMouseLeft);
        doc.Update();
    }
    ElementFormControlSelect* select = nullptr;
};

TEST_F(SelectTest, OptionsLiveInTheSelectBoxPart) {
    // The select's own parts are left out of the plain count and included with true, while
    // GetChild() reaches them by index.
    EXPECT_EQ(select->GetNumChildren(), 0);
    ASSERT_EQ(select->GetNumChildren(true), 3);
    EXPECT_EQ(select->GetChild(0)->GetTagName(), "selectvalue");
    EXPECT_EQ(select->GetChild(1)->GetTagName(), "selectarrow");
    EXPECT_EQ(select->GetChild(2)->GetTagName(), "selectbox");
    EXPECT_EQ(select->GetNumOptions(), 3);
    EXPECT_EQ(select->GetSelection(), 0); // the first option until one is chosen
    EXPECT_EQ(select->GetValue(), "one");
    EXPECT_FALSE(select->GetSelectBox()->IsRendered());
    // The markup filled the option in after it was chosen; the update caught up with it.
    ASSERT_EQ(select->GetValueElement()->GetNumChildren(), 1);
    EXPECT_EQ(static_cast<ElementText*>(select->GetValueElement()->GetChild(0))->GetText(), "One");
    // Changed with no new choice, so the update has to bring the new text into the value part.
    select->GetOption(0)->SetInnerRML("Uno");
    doc.Update();
    EXPECT_EQ(static_cast<ElementText*>(select->GetValueElement()->GetChild(0))->GetText(), "Uno");
}

TEST_F(SelectTest, ClickOpensAndChoosingAnOptionSetsTheValue) {
    ClickOn(select);
    EXPECT_TRUE(select->IsOpen());
    // The value part carries the checked state while the list is open; on an option the same state
    // marks the one chosen.
    EXPECT_TRUE(select->GetValueElement()->IsPseudoClassSet("checked"));
    ASSERT_TRUE(select->GetOption(1)->IsRendered());
    ClickOn(select->GetOption(1));
    EXPECT_FALSE(select->IsOpen());
    EXPECT_FALSE(select->GetValueElement()->IsPseudoClassSet("checked"));
    EXPECT_EQ(select->GetValue(), "two");
    EXPECT_EQ(select->GetAttribute<std::string>("value", ""), "two");
    EXPECT_TRUE(select->GetOption(1)->IsPseudoClassSet("checked"));
    EXPECT_EQ(changes, (std::vector<std::string>{"two"}));
    // The value part shows a copy of the option's content.
    Element* shown = select->GetValueElement()->GetChild(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetTagName(), "b");
    EXPECT_EQ(static_cast<ElementText*>(shown->GetChild(0))->GetText(), "Two");
    // A programmatic choice dispatches nothing.
    select->SetValue("three");
    EXPECT_EQ(select->GetSelection(), 2);
    select->SetSelection(0);
    EXPECT_EQ(changes.size(), 1u);
    // Choosing the option already chosen is no change either; a press outside closes.
    ClickOn(select);
    ClickOn(select->GetOption(0));
    EXPECT_EQ(changes.size(), 1u);
    ClickOn(select);
    ClickOn(doc.document->GetElementById("below"));
    EXPECT_FALSE(select->IsOpen());
}

TEST_F(SelectTest, KeyboardOpensMovesAndChooses) {
    std::vector<int> seen;
    Listener document_keys([&](Event& e) { seen.push_back(e.GetParameter<int>("key_identifier", -1)); });
    doc.document->AddEventListener("keydown", &document_keys);
    ASSERT_TRUE(select->Focus());
    doc.context->ProcessKeyDown(Key::Return);
    EXPECT_TRUE(select->IsOpen());
    // The highlight starts on the chosen option 0, so the keys go to 1, 2 and 2 again; Up then
    // leaves it on 1, which is two.
    doc.context->ProcessKeyDown(Key::Down);
    doc.context->ProcessKeyDown(Key::Down);
    doc.context->ProcessKeyDown(Key::Down); // stays on the last
    // The highlight is the hover state, and moving it sends no change event; Return makes the
    // choice.
    EXPECT_TRUE(select->GetOption(2)->IsPseudoClassSet("hover"));
    doc.context->ProcessKeyDown(Key::Up);
    doc.context->ProcessKeyDown(Key::Return);
    EXPECT_FALSE(select->IsOpen());
    EXPECT_EQ(select->GetValue(), "two");
    EXPECT_EQ(changes, (std::vector<std::string>{"two"}));
    doc.context->ProcessKeyDown(Key::Return);
    doc.context->ProcessKeyDown(Key::Escape);
    EXPECT_FALSE(select->IsOpen());
    EXPECT_TRUE(seen.empty()); // every one of those keys was the select's
    doc.context->ProcessKeyDown(Key::Down); // closed: the key goes on
    EXPECT_EQ(seen, (std::vector<int>{static_cast<int>(Key::Down)}));
}

TEST_F(SelectTest, NewMarkupReplacesTheOptions) {
    ClickOn(select);
    ClickOn(select->GetOption(1));
    ASSERT_EQ(select->GetValue(), "two");
    ObserverPtr<Element> old_option = select->GetOption(1)->GetObserverPtr();
    const char* markup = "<option value=\"x\">X</option><option value=\"y\">Y</option>";
    // The second round sets the same markup again: options that were added instead of replaced
    // would make four.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        select->SetInnerRML(markup);
        doc.Update();
        ASSERT_EQ(select->GetNumOptions(), 2);
        EXPECT_EQ(select->GetOption(0)->GetAttribute<std::string>("value", ""), "x");
        EXPECT_EQ(select->GetOption(1)->GetAttribute<std::string>("value", ""), "y");
        // Option 1 was chosen before; new markup does not keep the index but starts from the first
        // option.
        EXPECT_EQ(select->GetSelection(), 0);
        EXPECT_EQ(select->GetAttribute<std::string>("value", ""), "x");
        ASSERT_EQ(select->GetValueElement()->GetNumChildren(), 1);
        EXPECT_EQ(static_cast<ElementText*>(select->GetValueElement()->GetChild(0))->GetText(), "X");
    }
    EXPECT_EQ(old_option.Get(), nullptr); // the old options are gone, not kept aside
    EXPECT_EQ(changes, (std::vector<std::string>{"two"})); // markup is no user's choice
    ClickOn(select);
    ClickOn(select->GetOption(1));
    EXPECT_EQ(select->GetValue(), "y");
    EXPECT_EQ(changes, (std::vector<std::string>{"two", "y"}));
}

TEST(SelectList, OpensBelowTheSelectAtLeastAsWideAndStaysInsideTheContext) {
    // A static select (100 + 2 * 2 border wide, 24 high) in a 200 x 300 context, under a spacer;
    // its list of ten 20 px options is 200 high and keeps a gap of 4.
    constexpr const char* sheet =
        "body { display: block; width: 100%; height: 100%; font-size: 20px; } div, option { display: block; }"
        "option { height: 20px; } select { display: block; margin-left: 10px; width: 100px; height: 20px;"
        " border: 2px; } selectbox { margin-top: 4px; }";
    // Below, the list starts at spacer + 24 + 4, so at 28 for a spacer of 0. For 250 it would end
    // at 478, past 300, so it goes above at 250 - 4 - 200 = 46. For 80 neither side fits (an end
    // at 308 below, a start at -124 above), so it is pushed up to 300 - 200 = 100.
    struct Case {
        const char* what;
        float spacer;
        const char* option_width;
        // The width is the larger of the select's 104 px and the options' own.
        test::Rect list;
    } cases[] = {
        {"below, widened to the select", 0, "30px", {10, 28, 104, 200}},
        {"below, as wide as its options", 0, "150px", {10, 28, 150, 200}},
        {"above: no room below", 250, "30px", {10, 46, 104, 200}},
        {"clamped: no room either way", 80, "30px", {10, 100, 104, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        System system;
        LayoutDocument doc({200, 300}, sheet);
        doc.Div(doc.document, "height: " + std::to_string(c.spacer) + "px");
        auto* select = static_cast<ElementFormControlSelect*>(doc.Add(doc.document, "select"));
        for (int i = 0; i < 10; ++i) {
            const int index = select->AddOption("o", std::to_string(i));
            test::SetStyle(select->GetOption(index), std::string("width: ") + c.option_width);
        }
        // Opened before the first layout, so the same update has to size the options and place the
        // list.
        select->Open();
        doc.Update();
        EXPECT_TRUE(test::Near(LayoutDocument::Border(select->GetSelectBox()), c.list))
            << LayoutDocument::Border(select->GetSelectBox());
        doc.Update(); // a second update with nothing to lay out keeps it there
        EXPECT_TRUE(test::Near(LayoutDocument::Border(select->GetSelectBox()), c.list))
            << LayoutDocument::Border(select->GetSelectBox());
        // A point just inside the corner must hit the first option, so hit testing has to use the
        // list's final place.
        EXPECT_EQ(doc.context->GetElementAtPoint({c.list.x + 5, c.list.y + 5}), select->GetOption(0));
    }
}

} // namespace
} // namespace docui
