// Controls as the software render interface paints them.
#include "layout_support.h"

#include <docui/controls.h>
#include <docui/input.h>
#include <docui/system_interface.h>
#include <software_render_interface.h>

#include <gtest/gtest.h>

namespace docui {
namespace {

// Each part has its own pure colour, so one pixel tells what was painted on top: blue is the
// select, green its list, red #after, white the caret. The list's top of 20 px is the select's
// height, so it starts right below.
constexpr const char* kSheet =
    "body { display: block; width: 100%; height: 100%; font-size: 20px; background-color: #000000; }"
    "div, option { display: block; } option { height: 20px; }"
    "select { display: block; position: relative; width: 100px; height: 20px; background-color: #0000ff; }"
    "selectbox { top: 20px; left: 0; width: 100px; background-color: #00ff00; }"
    "input { display: block; width: 100px; height: 24px; focus: auto; color: #ffffff; }"
    "#after { position: relative; height: 100px; background-color: #ff0000; }";

/// A clock that moves only when told.
class Clock : public SystemInterface {
public:
    double GetElapsedTime() override { return now; }
    double now = 100;
};

class ControlPaintTest : public ::testing::Test {
protected:
    ControlPaintTest() {
        SetSystemInterface(&clock);
        SetRenderInterface(&target);
        doc = std::make_unique<test::LayoutDocument>(Vector2i{200, 200}, kSheet);
    }
    ~ControlPaintTest() override {
        // The document goes first, so it is torn down while both interfaces are still installed.
        doc.reset();
        SetRenderInterface(nullptr);
        SetSystemInterface(nullptr);
    }
    void Paint() {
        doc->Update();
        target.Clear({0, 0, 0, 255});
        doc->context->Render();
    }
    Clock clock;
    testing::SoftwareRenderInterface target{200, 200};
    // Held by pointer because a plain member would be built before the constructor's body installs
    // the interfaces.
    std::unique_ptr<test::LayoutDocument> doc;
};

// The open list, two options of 20 px, and #after overlap at y 20..60, so the pixel at y 30 shows
// which of them is on top, while y 70 is past the list's end.
TEST_F(ControlPaintTest, AnOpenSelectListLiesAboveLaterPositionedSiblings) {
    auto* select = static_cast<ElementFormControlSelect*>(doc->Add(doc->document, "select"));
    select->AddOption("a", "a");
    select->AddOption("b", "b");
    doc->Div(doc->document)->SetId("after"); // y 20..120, positioned, later in the tree
    Paint();
    EXPECT_EQ(target.GetPixel(50, 30), (Colourb{255, 0, 0, 255}));
    select->Open();
    Paint();
    EXPECT_EQ(target.GetPixel(50, 10), (Colourb{0, 0, 255, 255}));
    EXPECT_EQ(target.GetPixel(50, 30), (Colourb{0, 255, 0, 255})); // the list, over #after
    EXPECT_EQ(target.GetPixel(50, 70), (Colourb{255, 0, 0, 255}));
    // Hit testing has to follow the paint order: y 45 lies in the second option's 40..60 and in
    // #after as well.
    EXPECT_EQ(doc->context->GetElementAtPoint({50, 45}), select->GetOption(1));
    select->Close();
    Paint();
    EXPECT_EQ(target.GetPixel(50, 30), (Colourb{255, 0, 0, 255}));
}

TEST_F(ControlPaintTest, TheFocusedInputShowsItsCaret) {
    auto* input = static_cast<ElementFormControlInput*>(doc->Add(doc->document, "input"));
    Paint();
    // Counts fully white pixels over the input's 100 x 24 area; the value is empty, so the caret
    // is the only thing there in the white text colour.
    auto lit = [&] {
        int count = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 100; ++x) count += target.GetPixel(x, y) == Colourb{255, 255, 255, 255};
        return count;
    };
    EXPECT_EQ(lit(), 0);
    ASSERT_TRUE(input->Focus());
    Paint();
    const Rectangle caret = input->GetCaretRectangle();
    EXPECT_GT(lit(), 0);
    // Samples the caret's left column at half its height. The input sits at the document's origin,
    // so the caret's rectangle can be read as pixel coordinates.
    EXPECT_EQ(target.GetPixel(static_cast<int>(caret.Left()), static_cast<int>(caret.Top() + caret.size.y / 2)),
              (Colourb{255, 255, 255, 255}));
    input->Blur();
    Paint();
    EXPECT_EQ(lit(), 0);
}

TEST_F(ControlPaintTest, TheCaretBlinksAndEveryEditShowsItAgain) {
    // The builtin measurer: 10 px per code point at 20 px; no font, so no glyphs are drawn.
    auto* input = static_cast<ElementFormControlInput*>(doc->Add(doc->document, "input"));
    input->SetValue("ab");
    doc->Update();
    ASSERT_TRUE(input->Focus()); // at 100 s
    // Paints at the clock's present time and tests one caret position: n code points before the
    // caret put it at x = 10 * n, and y 12 is the middle of the field.
    auto caret_at = [&](int x) {
        Paint();
        return target.GetPixel(x, 12) == Colourb{255, 255, 255, 255};
    };
    // The caret is shown for the first half of each second counted from the focus: 102.7 is 2.7 s
    // in, 0.7 s into its period, so hidden.
    const struct {
        double time;
        bool shown;
    } blink[] = {{100.0, true}, {100.49, true}, {100.5, false}, {100.99, false}, {101.0, true}, {102.7, false}};
    for (const auto& c : blink) {
        clock.now = c.time;
        EXPECT_EQ(caret_at(20), c.shown) << c.time;
    }
    doc->context->ProcessKeyDown(Key::Left); // at 102.7 s: shown again, one place left
    EXPECT_TRUE(caret_at(10));
    EXPECT_FALSE(caret_at(20));
    clock.now = 103.1;
    EXPECT_TRUE(caret_at(10));
    clock.now = 103.2;
    EXPECT_FALSE(caret_at(10));
    // Typed between a and b in the hidden half, the x moves the caret from 10 to 20 px and brings
    // it back at once.
    doc->context->ProcessTextInput("x");
    EXPECT_TRUE(caret_at(20));
    clock.now = 104.0;
    input->Blur();
    input->Focus();
    EXPECT_TRUE(caret_at(20)); // focus starts the period again, 0.8 s after the last edit
}

TEST_F(ControlPaintTest, SelectedTextIsHighlightedUnderTheText) {
    // What the highlight gives over the black background, painted by a plain box.
    doc->Div(doc->document, "position: absolute; top: 100px; left: 0; width: 100px; height: 10px; "
                            "background-color: " + test::Hex(ElementFormControlInput::kSelectionColour));
    const int shift = kModifierShift;
    // Focus leaves the caret behind the last character, where the keys start. For abcd two shifted
    // lefts move it from 4 to 2, which selects cells 2 and 3.
    const struct Case {
        const char* name;
        const char* type;
        const char* value;
        std::vector<std::pair<Key, int>> keys;
        int first, last; // highlighted code points (10 px each); last < first: none
    } cases[] = {
        {"shift+left twice", "text", "abcd", {{Key::Left, shift}, {Key::Left, shift}}, 2, 3},
        {"select all", "text", "abc", {{Key::A, kModifierCtrl}}, 0, 2},
        {"shift+home after moving", "text", "abcdef", {{Key::Left, 0}, {Key::Home, shift}}, 0, 4},
        // Three two-byte code points, masked one * each: the span is in shown characters.
        {"password", "password", "\xC3\xA9\xC3\xA9\xC3\xA9", {{Key::Left, shift}, {Key::Left, shift}}, 1, 2},
        {"collapsed", "text", "abcd", {{Key::Left, shift}, {Key::Right, 0}}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* input = static_cast<ElementFormControlInput*>(doc->Add(doc->document, "input"));
        input->SetAttribute("type", c.type);
        input->SetValue(c.value);
        doc->Update();
        ASSERT_TRUE(input->Focus());
        for (const auto& [key, modifiers] : c.keys) doc->context->ProcessKeyDown(key, modifiers);
        Paint();
        // The reference box spans y 100..110 and is painted in the same frame, so the expected
        // colour needs no blending arithmetic here.
        const Colourb highlight = target.GetPixel(50, 105);
        // A highlight equal to the background would let the checks below pass with nothing
        // painted.
        ASSERT_NE(highlight, (Colourb{0, 0, 0, 255})) << "the reference box";
        const Colourb black{0, 0, 0, 255};
        for (int i = 0; i < 9; ++i) // cell centres, clear of the 1 px caret on the cell edges
            EXPECT_EQ(target.GetPixel(i * 10 + 5, 12), i >= c.first && i <= c.last ? highlight : black) << "cell " << i;
        input->Blur();
        Paint();
        EXPECT_EQ(target.GetPixel(c.first * 10 + 5, 12), black); // blur drops the selection
        // The next case's input has to land at the top again, where y 12 samples it.
        doc->document->RemoveChild(input);
    }
}

} // namespace
} // namespace docui
