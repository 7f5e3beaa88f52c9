// Controls as the software render interface paints them.
#include "layout_support.h"

#include <docui/controls.h>
#include <docui/input.h>
#include <software_render_interface.h>

#include <gtest/gtest.h>

namespace docui {
namespace {

constexpr const char* kSheet =
    "body { display: block; width: 100%; height: 100%; font-size: 20px; background-color: #000000; }"
    "div, option { display: block; } option { height: 20px; }"
    "select { display: block; position: relative; width: 100px; height: 20px; background-color: #0000ff; }"
    "selectbox { top: 20px; left: 0; width: 100px; background-color: #00ff00; }"
    "input { display: block; width: 100px; height: 24px; focus: auto; color: #ffffff; }"
    "#after { position: relative; height: 100px; background-color: #ff0000; }";

class ControlPaintTest : public ::testing::Test {
protected:
    ControlPaintTest() {
        SetRenderInterface(&target);
        doc = std::make_unique<test::LayoutDocument>(Vector2i{200, 200}, kSheet);
    }
    ~ControlPaintTest() override {
        doc.reset();
        SetRenderInterface(nullptr);
    }
    void Paint() {
        doc->Update();
        target.Clear({0, 0, 0, 255});
        doc->context->Render();
    }
    testing::SoftwareRenderInterface target{200, 200};
    std::unique_ptr<test::LayoutDocument> doc;
};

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
    EXPECT_EQ(doc->context->GetElementAtPoint({50, 45}), select->GetOption(1));
    select->Close();
    Paint();
    EXPECT_EQ(target.GetPixel(50, 30), (Colourb{255, 0, 0, 255}));
}

TEST_F(ControlPaintTest, TheFocusedInputShowsItsCaret) {
    auto* input = static_cast<ElementFormControlInput*>(doc->Add(doc->document, "input"));
    Paint();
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
    EXPECT_EQ(target.GetPixel(static_cast<int>(caret.Left()), static_cast<int>(caret.Top() + caret.size.y / 2)),
              (Colourb{255, 255, 255, 255}));
    input->Blur();
    Paint();
    EXPECT_EQ(lit(), 0);
}

} // namespace
} // namespace docui
