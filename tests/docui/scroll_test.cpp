/*
 * Checks scroll boxes by laying out small documents with known sizes and comparing offsets, client
 * areas and scrollbar geometry with hand-computed numbers. Most tests share one fixture, a list
 * 200px high with 300 rows of 20px, so the content is 6000px high and the largest offset is 5800.
 * After the tree changes, a test calls Update before it measures; setting an offset takes effect
 * at once. Smooth scrolling moves only when a test advances its own clock and then updates.
 */
#include "base_sheet.h"
#include "layout_support.h"

#include <gtest/gtest.h>

namespace docui {
namespace {

using test::LayoutDocument;

/// A system interface whose clock the test moves.
class Clock : public test::LogCapture {
public:
    double GetElapsedTime() override { return now; }
    // Time stands still until a test adds to this, so an animation is at the same point in every
    // run.
    double now = 100;
};

// Finds a scrollbar by its tag, or gives null. Scrollbars come after the ordinary children and are
// counted only by GetNumChildren(true), so the search starts where the plain count ends.
Element* ScrollbarOf(Element* e, const char* tag) {
    for (int i = e->GetNumChildren(); i < e->GetNumChildren(true); ++i)
        if (e->GetChild(i)->GetTagName() == tag) return e->GetChild(i);
    return nullptr;
}

// Searches all children of a scrollbar, the ones outside the plain count included. The bar must
// not be null; a missing part gives null.
Element* PartOf(Element* bar, const char* tag) {
    for (int i = 0; i < bar->GetNumChildren(true); ++i)
        if (bar->GetChild(i)->GetTagName() == tag) return bar->GetChild(i);
    return nullptr;
}

class ScrollTest : public ::testing::Test {
protected:
    ScrollTest() : doc({1920, 1080}, test::kBaseSheet) {
        // The top margin moves the list away from the document's edge, so absolute positions
        // differ from positions within the list.
        list = doc.Div(doc.document, "width: 300px; height: 200px; overflow-y: auto; margin-top: 40px");
        for (int i = 0; i < 300; ++i) items.push_back(doc.Div(list, "height: 20px"));
        doc.Update();
    }
    // Whether the item's border box lies inside the list's client area.
    bool FullyInView(Element* item) const {
        const float top = item->GetAbsoluteTop(), list_top = list->GetAbsoluteTop() + list->GetClientTop();
        // The 0.01 px slack absorbs float rounding at both edges.
        return top >= list_top - 0.01f && top + item->GetOffsetHeight() <= list_top + list->GetClientHeight() + 0.01f;
    }

    // Declared before doc, so it is constructed first and destroyed last, and the clock exists for
    // as long as the document does.
    Clock clock;
    LayoutDocument doc;
    Element* list = nullptr;
    // Plain pointers that don't own the rows. Once a test removes a row and drops the returned
    // ElementPtr, its entry here may not be used again.
    std::vector<Element*> items;
};

TEST_F(ScrollTest, OverflowingContentMakesAScrollBox) {
    EXPECT_TRUE(list->IsScrollContainer());
    EXPECT_FLOAT_EQ(list->GetScrollHeight(), 6000);
    EXPECT_FLOAT_EQ(list->GetClientHeight(), 200);
    EXPECT_FLOAT_EQ(list->GetClientWidth(), 300 - 12); // the vertical bar is 12dp wide
    EXPECT_FLOAT_EQ(items[0]->GetOffsetWidth(), 288);
    Element* bar = ScrollbarOf(list, "scrollbarvertical");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsRendered());
    EXPECT_TRUE(test::Near(LayoutDocument::Within(bar, list), {288, 0, 12, 200}));
    EXPECT_EQ(ScrollbarOf(list, "scrollbarhorizontal"), nullptr);
    Element* slider = PartOf(bar, "sliderbar");
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->GetOffsetHeight(), 12); // 200 * 200 / 6000, but never shorter than it is wide
    EXPECT_EQ(list->GetNumChildren(), 300); // the bar is not a DOM child

    // The bar does not scroll with the content; the slider follows the offset.
    list->SetScrollTop(1e9f);
    // 6000 of content less 200 of view. The offset is already clamped here, without an Update.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 5800);
    EXPECT_TRUE(test::Near(LayoutDocument::Within(bar, list), {288, 0, 12, 200}));
    // At the largest offset the slider's lower edge meets the end of the 200px bar.
    EXPECT_FLOAT_EQ(LayoutDocument::Within(slider, list).y + slider->GetOffsetHeight(), 200);
    // Gives 220, so the last row fills 220 to 240, exactly the bottom of the list.
    EXPECT_FLOAT_EQ(items[299]->GetAbsoluteTop(), 40 + 299 * 20 - 5800);
    list->SetScrollTop(-5);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 0);
    EXPECT_FLOAT_EQ(items[0]->GetOffsetTop(), 40); // offsets ignore scrolling
}

TEST_F(ScrollTest, InstantNearestBringsTheItemFullyIntoView) {
    // The first alignment is the vertical one and the second the horizontal one.
    ScrollIntoViewOptions nearest{ScrollAlignment::Nearest, ScrollAlignment::Nearest, ScrollBehaviour::Instant};
    items[250]->ScrollIntoView(nearest);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 250 * 20 + 20 - 200); // its bottom at the bottom edge
    EXPECT_TRUE(FullyInView(items[250]));
    // An item already in view stays where it is; one above goes to the top edge.
    items[245]->ScrollIntoView(nearest);
    // Row 245 spans 4900 to 4920, inside the visible 4820 to 5020, so nothing moves.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 4820);
    items[10]->ScrollIntoView(nearest);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 200);
    items[100]->ScrollIntoView(ScrollIntoViewOptions{ScrollAlignment::Center, ScrollAlignment::Nearest,
                                                     ScrollBehaviour::Instant});
    // 1910: the middle of row 100 is at 2010, and half the view is 100.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 2000 + 10 - 100);
    items[299]->ScrollIntoView(true);
    // Row 299 starts at 5980, but the offset ends at 5800.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 5800); // as far as it goes
}

// The animation has to move forward at each step, land on the offset that the instant scroll
// gives, and leave the layout count unchanged.
TEST_F(ScrollTest, SmoothReachesTheSameOffsetWithoutLayout) {
    const uint64_t layouts = doc.context->GetLayoutCount();
    items[250]->ScrollIntoView({ScrollAlignment::Nearest, ScrollAlignment::Nearest, ScrollBehaviour::Smooth});
    // The request alone moves nothing; the first step comes with an Update after the clock has
    // moved.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 0);
    float last = 0;
    // Three steps make 0.09 seconds, which must still be short of the target.
    for (int i = 0; i < 3; ++i) {
        clock.now += 0.03;
        doc.Update();
        EXPECT_GT(list->GetScrollTop(), last);
        EXPECT_LT(list->GetScrollTop(), 4820);
        last = list->GetScrollTop();
    }
    // Another 0.6 seconds, enough for the animation to finish.
    for (int i = 0; i < 20; ++i) {
        clock.now += 0.03;
        doc.Update();
    }
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 4820);
    EXPECT_TRUE(FullyInView(items[250]));
    EXPECT_EQ(doc.context->GetLayoutCount(), layouts);

    // An instant scroll ends a smooth one.
    items[0]->ScrollIntoView({ScrollAlignment::Start, ScrollAlignment::Nearest, ScrollBehaviour::Smooth});
    clock.now += 0.05;
    doc.Update();
    list->SetScrollTop(100);
    clock.now += 1;
    doc.Update();
    // The smooth scroll was heading for 0. Had it survived SetScrollTop, this further second would
    // have carried the list away from 100.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 100);
}

TEST_F(ScrollTest, ARemovedScrollbarIsMadeAgain) {
    Element* bar = ScrollbarOf(list, "scrollbarvertical");
    ASSERT_NE(bar, nullptr);
    ElementPtr taken = list->RemoveChild(bar);
    // Destroys the bar, so the old pointer is dead and the new bar has to be looked up. The offset
    // is then set while the list has no bar at all.
    taken.reset();
    list->SetScrollTop(100);
    doc.Update();
    Element* again = ScrollbarOf(list, "scrollbarvertical");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsRendered());
    EXPECT_FLOAT_EQ(list->GetClientWidth(), 288);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 100);
}

// Shrinks the content twice. With 20 rows left it is 400px high, so the offset falls from 5000 to
// 400 - 200 = 200; with 5 rows it is 100px high and fits.
TEST_F(ScrollTest, OffsetsAreKeptWithinTheContentAfterItShrinks) {
    list->SetScrollTop(5000);
    for (int i = 299; i >= 20; --i) list->RemoveChild(items[static_cast<size_t>(i)]);
    doc.Update();
    EXPECT_FLOAT_EQ(list->GetScrollHeight(), 400);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 200);
    for (int i = 19; i >= 5; --i) list->RemoveChild(items[static_cast<size_t>(i)]);
    doc.Update();
    // No overflow now: no scrollbar, the whole width for the content.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 0);
    EXPECT_FLOAT_EQ(list->GetClientWidth(), 300);
    EXPECT_FLOAT_EQ(items[0]->GetOffsetWidth(), 300);
    // The bar element stays in the tree and is merely not rendered, which is why the lookup may be
    // dereferenced here.
    EXPECT_FALSE(ScrollbarOf(list, "scrollbarvertical")->IsRendered());
}

// One call has to scroll every box around the row. Row 40 starts at 800 in the inner box, and the
// inner box starts at 500 in the outer one. Both offsets are within reach: the inner limit is 1000
// - 100 = 900 and the outer one 600 - 100 = 500.
TEST(Scrolling, NestedScrollBoxesBothScroll) {
    LayoutDocument doc({1920, 1080}, test::kBaseSheet);
    Element* outer = doc.Div(doc.document, "width: 300px; height: 100px; overflow-y: scroll");
    doc.Div(outer, "height: 500px");
    Element* inner = doc.Div(outer, "height: 100px; overflow-y: hidden");
    std::vector<Element*> rows;
    for (int i = 0; i < 50; ++i) rows.push_back(doc.Div(inner, "height: 20px"));
    doc.Update();
    EXPECT_FALSE(inner->GetNumChildren(true) > inner->GetNumChildren()); // hidden: no bars
    EXPECT_FLOAT_EQ(outer->GetClientWidth(), 288);                          // scroll: always a bar
    rows[40]->ScrollIntoView(true);
    EXPECT_FLOAT_EQ(inner->GetScrollTop(), 800);
    EXPECT_FLOAT_EQ(outer->GetScrollTop(), 500);
    // The two offsets together put the row at the outer box's top edge.
    EXPECT_FLOAT_EQ(rows[40]->GetAbsoluteTop(), outer->GetAbsoluteTop());
}

TEST(Scrolling, GlyphsTallerThanTheirLineMakeNoScrollbar) {
    // The font is 10 px high, its lines 6 px: each glyph reaches 2 px past its line, above and below.
    LayoutDocument doc({1920, 1080}, test::kBaseSheet);
    Element* text = doc.Div(doc.document, "width: 300px; font-size: 10px; line-height: 6px; overflow-y: auto");
    doc.Text(text, "one line");
    // Narrow enough to break the text into two lines, hence the height of 2 * 6 = 12 expected
    // below.
    Element* lines = doc.Div(doc.document, "width: 30px; font-size: 10px; line-height: 6px; overflow-y: auto");
    doc.Text(lines, "two lines");
    doc.Update();
    for (const Element* box : {text, lines}) {
        EXPECT_FLOAT_EQ(box->GetScrollHeight(), box->GetClientHeight());
        EXPECT_FLOAT_EQ(box->GetClientWidth(), box->GetOffsetWidth()) << "a scrollbar took room";
    }
    EXPECT_FLOAT_EQ(text->GetClientHeight(), 6);
    EXPECT_FLOAT_EQ(lines->GetClientHeight(), 12);
}

// The scroller asks for 100% of a 400px column that also holds a fixed 100px block. It has to
// shrink to the remaining 300px and scroll its 1000px of content, not push the page larger.
TEST(Scrolling, ScrollContainerNeverGrowsBeyondItsParent) {
    LayoutDocument doc({1920, 1080}, test::kBaseSheet);
    Element* page = doc.Div(doc.document, "display: flex; flex-direction: column; height: 400px; width: 500px");
    doc.Div(page, "height: 100px; flex: 0 0 auto");
    Element* scroller = doc.Div(page, "flex: 1 1 100%; width: 100%; height: 100%; max-height: 100%; overflow-y: auto");
    doc.Div(scroller, "height: 1000px");
    Element* wide = doc.Div(doc.document, "width: 100px; height: 100px; overflow-x: scroll; overflow-y: hidden");
    doc.Div(wide, "width: 400px; height: 10px");
    doc.Update();
    EXPECT_TRUE(test::Near(LayoutDocument::Within(scroller, page), {0, 100, 500, 300}))
        << LayoutDocument::Within(scroller, page);
    EXPECT_FLOAT_EQ(scroller->GetScrollHeight(), 1000);
    EXPECT_FLOAT_EQ(scroller->GetScrollWidth(), scroller->GetClientWidth()); // vertical only
    Element* slider = PartOf(ScrollbarOf(scroller, "scrollbarvertical"), "sliderbar");
    // 90px, the visible share of the content and well above the 12px minimum.
    EXPECT_FLOAT_EQ(slider->GetOffsetHeight(), 300 * 300 / 1000.0f);
    EXPECT_FLOAT_EQ(wide->GetClientHeight(), 100 - 12);
    EXPECT_FLOAT_EQ(wide->GetScrollWidth(), 400);
    wide->SetScrollLeft(1000);
    // 400 of content less a client width of 100. Only a horizontal bar exists, so it takes height
    // and no width.
    EXPECT_FLOAT_EQ(wide->GetScrollLeft(), 300);
}

} // namespace
} // namespace docui
