/*
 * Builds a page with one known element, shows the debugger's overlay over it, moves the pointer
 * onto that element and checks that the overlay reports it without becoming the hovered element
 * itself.
 */
#include "layout_support.h"

#include <docui/debugger.h>

#include <gtest/gtest.h>

namespace docui {
namespace {

// Joins the text of the nodes below the element, depth first and with nothing between them.
std::string TextOf(Element* e) {
    if (e->IsTextNode()) return static_cast<ElementText*>(e)->GetText();
    std::string text;
    for (int i = 0; i < e->GetNumChildren(); ++i) text += TextOf(e->GetChild(i));
    return text;
}

TEST(DebuggerTest, ShowsTheElementUnderThePointerWithoutTakingIt) {
    test::LayoutDocument doc({800, 600});
    Element* target = doc.Div(doc.document, "position: absolute; left: 500px; top: 20px; width: 300px; height: 40px");
    target->SetId("target");
    target->SetClassNames("a b");
    doc.Update();
    ASSERT_TRUE(Debugger::Initialise(doc.context));
    // A second start on the same context is refused.
    EXPECT_FALSE(Debugger::Initialise(doc.context));
    EXPECT_FALSE(Debugger::IsVisible());
    ElementDocument* overlay = doc.context->GetDocument(0);
    ASSERT_EQ(overlay->GetId(), "docui-debugger");

    Debugger::SetVisible(true);
    EXPECT_TRUE(Debugger::IsVisible());
    doc.context->ProcessMouseMove(700, 30); // under the overlay's top-right corner
    doc.Update();
    EXPECT_EQ(doc.context->GetHoverElement(), target);
    // At index 0 before it was shown, the overlay has now moved to the last place.
    EXPECT_EQ(doc.context->GetDocument(doc.context->GetNumDocuments() - 1), overlay);
    const std::string text = TextOf(overlay);
    EXPECT_NE(text.find("hover: <div> #target .a .b"), std::string::npos) << text;
    EXPECT_NE(text.find("box: 500, 20  300 x 40"), std::string::npos) << text;
    EXPECT_NE(text.find("position: absolute"), std::string::npos) << text;
    EXPECT_NE(text.find("focus: <body>"), std::string::npos) << text;

    Debugger::SetVisible(false);
    EXPECT_FALSE(overlay->IsShown());
    Debugger::Shutdown();
    EXPECT_FALSE(Debugger::IsVisible());
}

} // namespace
} // namespace docui
