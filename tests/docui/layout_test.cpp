/*
 * Checks the boxes, text fragments, hit testing and layout counts that small documents produce. A
 * test builds elements through LayoutDocument, calls Update, then compares what it reads back with
 * numbers worked out by hand; the block, inline and focus ring cases run from tables through one
 * parameterized body each. The hand-worked text numbers rest on the simple text measurer, where a
 * character is half the font size wide, so a 10px font gives 5px a character. Tests of dirty
 * tracking compare the context's layout counter before and after a change instead of boxes.
 */
#include "base_sheet.h"
#include "layout_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace docui {
namespace {

using test::LayoutDocument;
using test::Near;
using test::Rect;

// Box model and block flow: children of a 400px wide block, each with its expected border box
// relative to the block.
struct BlockCase {
    const char* name;
    std::vector<std::pair<const char*, Rect>> children;
};

class BlockCaseTest : public ::testing::TestWithParam<BlockCase> {};

// The children are siblings in one block and are laid out together, so an expected y includes the
// heights and margins of the children before it.
TEST_P(BlockCaseTest, ChildBoxes) {
    LayoutDocument doc;
    Element* block = doc.Div(doc.document, "width: 400px");
    std::vector<Element*> children;
    // The expected boxes are left alone here: nothing can be measured until the Update after the
    // loop. The pointers keep the order of the table, so index i matches in both.
    for (const auto& [style, expected] : GetParam().children) children.push_back(doc.Div(block, style));
    doc.Update();
    for (size_t i = 0; i < children.size(); ++i) {
        const Rect got = LayoutDocument::Within(children[i], block);
        EXPECT_TRUE(Near(got, GetParam().children[i].second))
            << GetParam().children[i].first << ": got " << got << ", expected " << GetParam().children[i].second;
    }
}

// Worked numbers: content-box width is 100 + 2 * 10 + 2 * 5 = 130. Vertical padding in percent
// counts from the width, so padding-top: 5% is 20 of 400 and makes the 20px box 40 high. Centring
// leaves (400 - 100) / 2 = 150 on the left. A left margin of -8 widens an auto width to 408, and a
// top margin of -5 moves the second box from 10 to 5. A relative box moves after the flow is set:
// right: 10% is 40 to the left, and the next box still counts from the unmoved one.
INSTANTIATE_TEST_SUITE_P(
    Block, BlockCaseTest,
    ::testing::Values(
        BlockCase{"auto_width_fills", {{"height: 10px", {0, 0, 400, 10}}}},
        BlockCase{"content_box_adds_padding_and_border",
                  {{"width: 100px; height: 20px; padding: 10px; border: 5px", {0, 0, 130, 50}}}},
        BlockCase{"border_box_keeps_the_size",
                  {{"box-sizing: border-box; width: 100px; height: 50px; padding: 10px; border: 5px", {0, 0, 100, 50}}}},
        BlockCase{"percentages_of_the_containing_block",
                  {{"width: 50%; height: 20px; margin-left: 10%; padding-top: 5%", {40, 0, 200, 40}}}},
        BlockCase{"max_width_clamps", {{"width: 500px; max-width: 300px; height: 1px", {0, 0, 300, 1}}}},
        BlockCase{"min_width_wins_over_max", {{"min-width: 200px; max-width: 100px; height: 1px", {0, 0, 200, 1}}}},
        BlockCase{"min_height_of_empty_box", {{"min-height: 30px", {0, 0, 400, 30}}}},
        BlockCase{"margin_auto_centres", {{"width: 100px; height: 10px; margin: 0 auto", {150, 0, 100, 10}}}},
        BlockCase{"margin_left_auto_pushes_right", {{"width: 100px; height: 10px; margin-left: auto", {300, 0, 100, 10}}}},
        BlockCase{"margin_auto_without_room_is_zero", {{"width: 500px; height: 10px; margin: 0 auto", {0, 0, 500, 10}}}},
        // Vertical margins do not collapse: 5 + 10 + 5, then 5 more.
        BlockCase{"stacking_margins_add_up",
                  {{"height: 10px; margin: 5px 0", {0, 5, 400, 10}}, {"height: 10px; margin: 5px 0", {0, 25, 400, 10}}}},
        BlockCase{"negative_margin_overlaps",
                  {{"height: 10px", {0, 0, 400, 10}}, {"height: 10px; margin-top: -5px; margin-left: -8px", {-8, 5, 408, 10}}}},
        BlockCase{"relative_offsets_leave_the_flow",
                  {{"height: 10px; position: relative; left: 10px; top: -5px", {10, -5, 400, 10}},
                   {"height: 10px; position: relative; right: 10%; bottom: 2px", {-40, 8, 400, 10}}}},
        BlockCase{"flow_root_and_tables_are_blocks",
                  {{"display: flow-root; height: 10px", {0, 0, 400, 10}}, {"display: table; height: 10px", {0, 10, 400, 10}},
                   {"display: table-cell; height: 10px", {0, 20, 400, 10}}}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST(BlockLayout, AutoHeightWrapsTheChildrenAndPercentHeightsNeedADefiniteParent) {
    LayoutDocument doc;
    // Its border box is 200 + 2 * 4 = 208 wide and 4 + 30 + 7 + 4 = 45 high; the last child adds
    // its content's 7px, not half of anything.
    Element* outer = doc.Div(doc.document, "width: 200px; padding: 4px");
    doc.Div(outer, "height: 30px");
    Element* percent = doc.Div(outer, "height: 50%");
    doc.Div(percent, "height: 7px");
    Element* fixed = doc.Div(doc.document, "height: 100px");
    Element* half = doc.Div(fixed, "height: 50%");
    doc.Update();
    // 50% of an auto height counts as auto: the child's 7px.
    EXPECT_TRUE(Near(LayoutDocument::Border(outer), {0, 0, 208, 45})) << LayoutDocument::Border(outer);
    // The parent's height of 100px is definite, so 50% gives 50. The box starts at 45, right below
    // the first block, and fills the 1920 of the document.
    EXPECT_TRUE(Near(LayoutDocument::Border(half), {0, 45, 1920, 50})) << LayoutDocument::Border(half);
    EXPECT_EQ(outer->GetOffsetHeight(), 45);
    EXPECT_EQ(half->GetOffsetTop(), 45);
}

TEST(BlockLayout, ContentAndPaddingBoxQueries) {
    LayoutDocument doc;
    Element* box = doc.Div(doc.document, "width: 100px; height: 50px; margin: 7px 0 0 3px; border: 2px; padding: 5px");
    doc.Update();
    const Vector2f content = box->GetAbsoluteOffset(BoxArea::Content);
    EXPECT_EQ(content, (Vector2f{3 + 2 + 5, 7 + 2 + 5}));
    EXPECT_EQ(box->GetBox().GetSize(BoxArea::Content), (Vector2f{100, 50}));
    // The padding box begins inside margin and border: 3 + 2 and 7 + 2. The client sizes below
    // measure this same box, 100 + 2 * 5 and 50 + 2 * 5, while the offset width adds both borders
    // and comes to 114.
    EXPECT_EQ(box->GetAbsoluteOffset(BoxArea::Padding), (Vector2f{5, 9}));
    EXPECT_FLOAT_EQ(box->GetClientWidth(), 110);
    EXPECT_FLOAT_EQ(box->GetClientHeight(), 60);
    EXPECT_FLOAT_EQ(box->GetClientLeft(), 2);
    EXPECT_FLOAT_EQ(box->GetOffsetWidth(), 114);
}

// An element with a natural size, as images are.
class Picture : public Element {
public:
    explicit Picture(const std::string& tag) : Element(tag) {}
    // The 2:1 ratio matters as much as the size: a width of 80px alone gives a height of 40, and a
    // height of 10px alone gives a width of 20.
    bool GetIntrinsicDimensions(Vector2f& dimensions) override {
        dimensions = {40, 20};
        return true;
    }
};

TEST(BlockLayout, ReplacedElementsUseTheirNaturalSize) {
    // Declared before doc, so it is destroyed after it: the factory is handed a pointer to this
    // local, and the document holds elements made through it.
    ElementInstancerGeneric<Picture> pictures;
    LayoutDocument doc;
    Factory::RegisterElementInstancer("picture", &pictures);
    Element* line = doc.Div(doc.document, "width: 300px; font-size: 10px; line-height: 10px");
    doc.Text(line, "a");
    Element* natural = doc.Add(line, "picture");
    Element* scaled = doc.Add(line, "picture", "width: 80px");
    Element* row = doc.Div(doc.document, "display: flex; width: 300px; height: 100px; align-items: flex-start");
    Element* item = doc.Add(row, "picture", "height: 10px");
    doc.Update();
    // Inline, on the baseline (8 below the top of a text line) with their bottom edges.
    EXPECT_TRUE(Near(LayoutDocument::Within(natural, line), {5, 20, 40, 20})) << LayoutDocument::Within(natural, line);
    // At 40 high this is the tallest item, so it puts the baseline at 40. The natural picture
    // therefore starts at 40 - 20 = 20, and x is 5 for the "a" plus 40 for that picture.
    EXPECT_TRUE(Near(LayoutDocument::Within(scaled, line), {45, 0, 80, 40})) << LayoutDocument::Within(scaled, line);
    // 40 above the baseline and the text's descent of 2 below it.
    EXPECT_FLOAT_EQ(line->GetOffsetHeight(), 42);
    // flex-start keeps the item from being stretched to the row's 100px, so its width follows from
    // its own height of 10px.
    EXPECT_TRUE(Near(LayoutDocument::Within(item, row), {0, 0, 20, 10})) << LayoutDocument::Within(item, row);
}

// Inline formatting. Text: every character is half the font size wide, ascent 0.8 and descent
// 0.2 of the font size. The block is 50px wide, font 10px, line-height 10px.
struct InlineCase {
    const char* name;
    const char* block_style; // added to the block's style
    const char* markup;
    float height;                             // of the block
    std::vector<std::pair<const char*, float>> lines; // first text node's fragments: text and x
};

class InlineCaseTest : public ::testing::TestWithParam<InlineCase> {};

TEST_P(InlineCaseTest, LinesAndFragments) {
    const InlineCase& c = GetParam();
    LayoutDocument doc;
    // The case's style comes last, and SetStyle applies declarations in order, so a case can
    // override a default, as "line-height: 30px" does.
    Element* block = doc.Div(doc.document, std::string("width: 50px; font-size: 10px; line-height: 10px; ") + c.block_style);
    block->SetInnerRML(c.markup);
    doc.Update();
    EXPECT_FLOAT_EQ(block->GetOffsetHeight(), c.height);
    // Every text node's fragments, in order.
    std::vector<std::pair<std::string, float>> got;
    std::vector<Element*> stack{block};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        if (e->IsTextNode()) {
            // A fragment's position counts from its text node, so the node's offset is added and
            // the block's taken away to get an x within the block.
            const Vector2f base = e->GetAbsoluteOffset();
            const Vector2f block_base = block->GetAbsoluteOffset();
            for (const TextFragment& f : static_cast<ElementText*>(e)->GetFragments())
                got.emplace_back(f.text, base.x + f.position.x - block_base.x);
        }
        // Children are pushed last to first so that the first one is popped next. This gives
        // document order, which the comparison by index below needs when a case has several text
        // nodes.
        for (int i = e->GetNumChildren() - 1; i >= 0; --i) stack.push_back(e->GetChild(i));
    }
    // Stops the test when the counts differ, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, c.lines[i].first) << "fragment " << i;
        EXPECT_FLOAT_EQ(got[i].second, c.lines[i].second) << "fragment " << i;
    }
}

// Ten characters fill the 50px line. "aaaa bbbb" takes 45 and a further word would not fit;
// aligned right, it starts at 5. With 2px letter spacing "abc" is 3 * 7 = 21 wide and starts at
// 29. Two br in a row leave an empty line that still counts 10 towards the height. A cut word's
// remainder shares its line with what follows: 15 letters give 10, then "bbbbb c". An ellipsis
// takes a character's width, so nine characters stay in front of it.
INSTANTIATE_TEST_SUITE_P(
    Inline, InlineCaseTest,
    ::testing::Values(
        InlineCase{"wraps_at_spaces", "", "aaaa bbbb cccc", 20, {{"aaaa bbbb", 0}, {"cccc", 0}}},
        InlineCase{"collapses_white_space", "", "  a \n\t b  ", 10, {{"a b", 0}}},
        InlineCase{"long_word_overflows_its_own_line", "", "a bbbbbbbbbbbb c", 30, {{"a", 0}, {"bbbbbbbbbbbb", 0}, {"c", 0}}},
        InlineCase{"br_breaks", "", "ab<br/>cd<br/><br/>e", 40, {{"ab", 0}, {"cd", 0}, {"e", 0}}},
        InlineCase{"align_right", "text-align: right", "ab", 10, {{"ab", 40}}},
        InlineCase{"align_center", "text-align: center", "ab", 10, {{"ab", 20}}},
        InlineCase{"align_right_of_each_line", "text-align: right", "aaaa bbbb cc", 20, {{"aaaa bbbb", 5}, {"cc", 40}}},
        InlineCase{"justify_spreads_all_but_the_last_line", "text-align: justify", "aa bb cc dd", 20,
                   {{"aa bb cc", 0}, {"dd", 0}}},
        InlineCase{"nowrap_keeps_one_line", "white-space: nowrap", "aaaa bbbb cccc", 10, {{"aaaa bbbb cccc", 0}}},
        InlineCase{"pre_keeps_spaces_and_newlines", "white-space: pre", "a  b\n c", 20, {{"a  b", 0}, {" c", 0}}},
        InlineCase{"pre_line_keeps_newlines_only", "white-space: pre-line", "a   b\n  c", 20, {{"a b", 0}, {"c", 0}}},
        InlineCase{"pre_wrap_wraps_and_keeps_spaces", "white-space: pre-wrap", "aaaa  bbbbb cc", 20,
                   {{"aaaa  ", 0}, {"bbbbb cc", 0}}},
        InlineCase{"spaces_collapse_across_elements", "", "a <b> b</b>", 10, {{"a ", 0}, {"b", 10}}},
        InlineCase{"uppercase", "text-transform: uppercase", "ab c", 10, {{"AB C", 0}}},
        InlineCase{"capitalize", "text-transform: capitalize", "ab cd", 10, {{"Ab Cd", 0}}},
        InlineCase{"letter_spacing_widens", "letter-spacing: 2px; text-align: right", "abc", 10, {{"abc", 29}}},
        InlineCase{"line_height_sets_the_line", "line-height: 30px", "a b", 30, {{"a b", 0}}},
        InlineCase{"whitespace_only_makes_no_line", "", "   \n  ", 0, {}},
        // A word wider than the line is cut where the line ends, on a line of its own.
        InlineCase{"break_word_cuts_a_word_that_fits_no_line", "overflow-wrap: break-word", "a bbbbbbbbbbbbbbb c", 30,
                   {{"a", 0}, {"bbbbbbbbbb", 0}, {"bbbbb c", 0}}},
        InlineCase{"anywhere_cuts_it_too", "overflow-wrap: anywhere", "cccccccccccccccccccccc", 30,
                   {{"cccccccccc", 0}, {"cccccccccc", 0}, {"cc", 0}}},
        InlineCase{"break_word_leaves_words_that_fit", "overflow-wrap: break-word", "aaaa bbbb cccc", 20,
                   {{"aaaa bbbb", 0}, {"cccc", 0}}},
        InlineCase{"nowrap_is_never_cut", "overflow-wrap: break-word; white-space: nowrap", "bbbbbbbbbbbbbbb", 10,
                   {{"bbbbbbbbbbbbbbb", 0}}},
        // The line that overflows a clipping box ends with an ellipsis inside it.
        InlineCase{"ellipsis_at_a_space", "white-space: nowrap; overflow-x: hidden; text-overflow: ellipsis",
                   "aaaa bbbb cccc", 10, {{"aaaa bbbb\u2026", 0}}},
        InlineCase{"ellipsis_inside_a_word", "white-space: nowrap; overflow-x: hidden; text-overflow: ellipsis",
                   "aaaaaaaaaaaaaa", 10, {{"aaaaaaaaa\u2026", 0}}},
        InlineCase{"ellipsis_of_a_line_that_fits_is_none", "white-space: nowrap; overflow-x: hidden; text-overflow: ellipsis",
                   "aaaa bbbb", 10, {{"aaaa bbbb", 0}}},
        InlineCase{"ellipsis_needs_a_box_that_clips", "white-space: nowrap; text-overflow: ellipsis", "aaaa bbbb cccc",
                   10, {{"aaaa bbbb cccc", 0}}}),
    [](const ::testing::TestParamInfo<InlineCase>& info) { return std::string(info.param.name); });

TEST(InlineLayout, OnlyWordsThatBreakAnywhereLetAFlexItemShrinkBelowThem) {
    // The row is 300 wide; the second item would take two thirds of it, but holds a word 400 wide.
    const std::pair<const char*, float> cases[] = {
        {"normal", 400}, {"break-word", 400}, {"anywhere", 200}};
    for (const auto& [wrap, expected] : cases) {
        LayoutDocument doc;
        Element* row = doc.Div(doc.document, "display: flex; width: 300px; font-size: 10px; line-height: 10px");
        // The bases are 300 and 600 in a row of 300, which is 600 too much. Shrinking in
        // proportion to the bases takes off 200 and 400 and leaves 100 and 200. The word of 80
        // letters is 400 wide, and that is the second item's automatic minimum unless the word may
        // break anywhere; break-word does not lower it.
        doc.Div(row, "flex: 1 1 100%; height: 10px");
        Element* text = doc.Div(row, std::string("flex: 1 1 200%; overflow-wrap: ") + wrap);
        doc.Text(text, "short " + std::string(80, 'w'));
        doc.Update();
        EXPECT_FLOAT_EQ(text->GetOffsetWidth(), expected) << wrap;
    }
}

TEST(InlineLayout, JustifiedFragmentsCarryTheExtraSpace) {
    LayoutDocument doc;
    Element* block = doc.Div(doc.document, "width: 50px; font-size: 10px; line-height: 10px; text-align: justify");
    ElementText* text = doc.Text(block, "aa bb cc dd");
    doc.Update();
    // The accesses below index fragments 0 and 1, so the test must stop here if the text did not
    // wrap into two.
    ASSERT_EQ(text->GetFragments().size(), 2u);
    // "aa bb cc" is 40 wide: the 10 left over go to its two spaces.
    EXPECT_FLOAT_EQ(text->GetFragments()[0].width, 50);
    EXPECT_FLOAT_EQ(text->GetFragments()[0].space_extra, 5);
    // The last line is not justified: "dd" keeps its 2 * 5 and gets no extra space.
    EXPECT_FLOAT_EQ(text->GetFragments()[1].width, 10);
    EXPECT_FLOAT_EQ(text->GetFragments()[1].space_extra, 0);
}

// A layout writes over the fragments of the last one: what it leaves is what a first layout of
// the same document gives, whether the text now has fewer fragments, more, or other text.
TEST(InlineLayout, RelayoutGivesTheFragmentsOfAFirstLayout) {
    struct Case {
        const char* before;
        const char* after;
    };
    // Collapsed, the text is 15 characters or 75px: one line at 200px, two at 50px, three at 30px.
    // So the first case goes from two fragments to one and the second from one to three, while the
    // others also change the text itself or its white space.
    const Case cases[] = {
        {"width: 50px; text-align: justify", "width: 200px"},
        {"width: 200px", "width: 30px; text-align: justify"},
        {"width: 50px; text-transform: uppercase", "width: 50px"},
        {"width: 30px; white-space: pre-wrap", "width: 50px; text-align: right"},
    };
    const char* const kBlock = "font-size: 10px; line-height: 10px; ";
    // Puts back what a "before" style may have set. SetStyle leaves properties it does not name as
    // they are, so without this a justify from the first layout would still hold in the second,
    // and the two results would differ for a reason other than reused fragments. "after" follows
    // it in the string and so wins.
    const char* const kReset = "text-align: left; text-transform: none; white-space: normal; ";
    // The double space makes collapsed and preserved white space give different fragments.
    const char* const kText = "aa bb  cc dddd e";
    // The deduced return type is a plain value, so this copies the fragments. The reference result
    // has to outlive the document it was read from.
    auto fragments = [](const ElementText* text) { return text->GetFragments(); };
    for (const Case& c : cases) {
        std::vector<TextFragment> expected;
        {
            // The inner scope destroys this document, with its Library and context, before the
            // second LayoutDocument creates its own.
            LayoutDocument doc;
            ElementText* text = doc.Text(doc.Div(doc.document, std::string(kBlock) + kReset + c.after), kText);
            doc.Update();
            expected = fragments(text);
        }
        LayoutDocument doc;
        Element* block = doc.Div(doc.document, std::string(kBlock) + c.before);
        ElementText* text = doc.Text(block, kText);
        doc.Update();
        // Restyles the element that has already been laid out, so the next Update works on a text
        // node that still holds fragments from the first.
        ASSERT_TRUE(test::SetStyle(block, std::string(kReset) + c.after));
        doc.Update();
        const std::vector<TextFragment> got = fragments(text);
        ASSERT_EQ(got.size(), expected.size()) << c.before << " -> " << c.after;
        for (size_t i = 0; i < got.size(); ++i) {
            // Adds the case and fragment to the message of a failing check below, which would
            // otherwise show just the two values.
            SCOPED_TRACE(std::string(c.before) + " -> " + c.after + ", fragment " + std::to_string(i));
            EXPECT_EQ(got[i].text, expected[i].text);
            EXPECT_FLOAT_EQ(got[i].position.x, expected[i].position.x);
            EXPECT_FLOAT_EQ(got[i].position.y, expected[i].position.y);
            EXPECT_FLOAT_EQ(got[i].width, expected[i].width);
            EXPECT_FLOAT_EQ(got[i].baseline, expected[i].baseline);
            EXPECT_FLOAT_EQ(got[i].space_extra, expected[i].space_extra);
        }
    }
}

TEST(InlineLayout, MixedFontSizesShareOneBaseline) {
    LayoutDocument doc;
    Element* block = doc.Div(doc.document, "width: 200px; font-size: 10px");
    ElementText* small = doc.Text(block, "a");
    Element* span = doc.Add(block, "span", "font-size: 30px");
    ElementText* large = doc.Text(span, "b");
    doc.Update();
    // Baseline in context coordinates: the node's top, the fragment's place in the node, then the
    // baseline's distance from the fragment's top. Text of different sizes can be compared only
    // after adding all three.
    auto baseline = [](ElementText* t) {
        const TextFragment& f = t->GetFragments().at(0);
        return t->GetAbsoluteTop() + f.position.y + f.baseline;
    };
    EXPECT_FLOAT_EQ(baseline(small), baseline(large));
    // Normal line heights: 12 for the block (9 above the baseline, 3 below), 36 for the span
    // (27 above, 9 below).
    EXPECT_FLOAT_EQ(baseline(small), 27);
    // The span reaches further on both sides of the baseline, so its 27 + 9 make the whole line;
    // the block's own 9 and 3 lie within them.
    EXPECT_FLOAT_EQ(block->GetOffsetHeight(), 36);
    EXPECT_FLOAT_EQ(large->GetAbsoluteLeft(), 5);
    EXPECT_FLOAT_EQ(span->GetOffsetWidth(), 15);
}

TEST(InlineLayout, InlineEdgesAndInlineBlocks) {
    LayoutDocument doc;
    Element* block = doc.Div(doc.document, "width: 200px; font-size: 10px; line-height: 10px");
    doc.Text(block, "ab");
    // Along the line: "ab" ends at 10, where the span starts. Padding moves "c" to 15 and it ends
    // at 20, the border ends at 23 and the margin at 25. The inline-block's own left margin of 4
    // then puts it at 29. The span's border box is 5 + 5 + 3 = 13 wide, without the margin.
    Element* span = doc.Add(block, "span", "padding-left: 5px; border-right-width: 3px; margin-right: 2px");
    ElementText* inside = doc.Text(span, "c");
    Element* box = doc.Add(block, "div", "display: inline-block; width: 20px; height: 30px; margin-left: 4px");
    doc.Update();
    // The span's left padding pushes its text; its right border and margin push what follows.
    EXPECT_FLOAT_EQ(inside->GetAbsoluteLeft(), 15);
    EXPECT_FLOAT_EQ(span->GetAbsoluteLeft(), 10);
    EXPECT_FLOAT_EQ(span->GetOffsetWidth(), 13);
    // An inline-block without lines sits on the baseline with its bottom margin edge.
    EXPECT_FLOAT_EQ(box->GetAbsoluteLeft(), 29);
    EXPECT_FLOAT_EQ(box->GetAbsoluteTop(), 0);
    EXPECT_FLOAT_EQ(block->GetOffsetHeight(), 32); // 30 above the baseline, the strut's 2 below
    // The baseline lies 30 down because of the tall box, and the text's ascent is 8.
    EXPECT_FLOAT_EQ(inside->GetAbsoluteTop(), 30 - 8);
}

TEST(InlineLayout, InlineBlockShrinksToItsTextAndAlignsItsLastLine) {
    LayoutDocument doc;
    Element* block = doc.Div(doc.document, "width: 200px; font-size: 10px; line-height: 10px");
    Element* box = doc.Add(block, "span", "display: inline-block; padding: 2px");
    box->SetInnerRML("abc<br/>de");
    ElementText* after = doc.Text(block, "x");
    doc.Update();
    // The width is that of the longer line, "abc" at 15, plus 2px of padding on both sides, and
    // not the 200 available.
    EXPECT_FLOAT_EQ(box->GetOffsetWidth(), 15 + 4);
    EXPECT_FLOAT_EQ(box->GetOffsetHeight(), 20 + 4);
    // The box's last baseline (2 + 10 + 8 from its top) is the line's baseline.
    EXPECT_FLOAT_EQ(after->GetAbsoluteTop() + after->GetFragments().at(0).baseline, 20);
    // The text starts right where the box's 19px end.
    EXPECT_FLOAT_EQ(after->GetAbsoluteLeft(), 19);
}

TEST(InlineLayout, WrappedInlineElementsAndShrinkingBoxes) {
    LayoutDocument doc;
    Element* block = doc.Div(doc.document, "width: 50px; font-size: 10px; line-height: 10px");
    doc.Text(block, "aaaa ");
    Element* span = doc.Add(block, "span");
    // "aaaa " takes 25, so "bbbb" ends at 45. Adding " cccc" would reach 70, which sends "cccc" to
    // the start of the second line.
    ElementText* inside = doc.Text(span, "bbbb cccc");
    Element* box = doc.Add(block, "span", "display: inline-block");
    doc.Text(box, "dddd eeee ffff");
    doc.Update();
    // The span starts after "aaaa " and ends after "cccc" on the next line: its box covers both.
    EXPECT_TRUE(Near(LayoutDocument::Within(span, block), {0, 0, 45, 20})) << LayoutDocument::Within(span, block);
    ASSERT_EQ(inside->GetFragments().size(), 2u);
    // The two parts are summed because a fragment's position is relative to its text node, whose
    // own place depends on where its wrapped lines lie.
    EXPECT_FLOAT_EQ(inside->GetAbsoluteLeft() + inside->GetFragments()[0].position.x, 25);
    EXPECT_FLOAT_EQ(inside->GetAbsoluteTop() + inside->GetFragments()[1].position.y, 10);
    // The inline-block wants 70px, gets the 50 of the line and wraps inside; it starts a line.
    EXPECT_TRUE(Near(LayoutDocument::Within(box, block), {0, 20, 50, 20})) << LayoutDocument::Within(box, block);
    // Two lines of text, then the line that holds the inline-block with its two inner lines: 10 +
    // 10 + 20.
    EXPECT_FLOAT_EQ(block->GetOffsetHeight(), 40);
}

TEST(InlineLayout, TextMeasurerCanBeReplaced) {
    struct Wide : SimpleTextMeasurer {
        float GetStringWidth(const FontDescription& font, std::string_view text, float spacing) override {
            // Records the font of each call, so the test can check that family, size, weight and
            // style arrive here as declared.
            fonts.push_back(font);
            // Doubling is what makes the replacement visible: "aaa bbb" would be 35 wide and fit
            // the 50px line, but at 70 it has to wrap.
            return 2 * SimpleTextMeasurer::GetStringWidth(font, text, spacing);
        }
        std::vector<FontDescription> fonts;
    } wide;
    SetTextMeasurer(&wide);
    LayoutDocument doc;
    Element* block = doc.Div(doc.document,
                             "width: 50px; font-size: 10px; font-family: \"Face\"; font-weight: 700; font-style: italic");
    ElementText* text = doc.Text(block, "aaa bbb");
    doc.Update();
    // Reset before the ASSERT lines, which leave the function on failure: the installed pointer
    // refers to a local and must not stay behind for later tests.
    SetTextMeasurer(nullptr);
    ASSERT_EQ(text->GetFragments().size(), 2u); // 70 wide in one line: two lines
    ASSERT_FALSE(wide.fonts.empty());
    EXPECT_EQ(wide.fonts[0], (FontDescription{"Face", 10, 700, Style::FontStyle::Italic}));
}

// Positioning.

TEST(Positioning, AbsoluteAgainstTheNearestPositionedPaddingBox) {
    LayoutDocument doc;
    doc.Div(doc.document, "height: 100px");
    // Content 300 x 200, padding box 320 x 220 and border box 330 x 230. Offsets and percentages
    // of the absolute children count from the padding box, whose corner is (5, 105).
    Element* anchor = doc.Div(doc.document, "position: relative; width: 300px; height: 200px; border: 5px; padding: 10px");
    Element* plain = doc.Div(anchor, "height: 20px; margin-left: 7px");
    // Its parent is not positioned, so it is passed over and its 7px margin has no effect on the
    // result.
    Element* corner = doc.Div(plain, "position: absolute; top: 0; left: 0; width: 10px; height: 10px");
    Element* far = doc.Div(plain, "position: absolute; right: 0; bottom: 0; width: 10px; height: 10px");
    Element* stretched = doc.Div(anchor, "position: absolute; left: 10px; right: 20%; top: -4px; bottom: -6px");
    Element* shrunk = doc.Div(anchor, "position: absolute; left: 50%; top: 50%; font-size: 10px");
    doc.Text(shrunk, "abcd");
    Element* placed = doc.Div(anchor, "position: absolute; width: 5px; height: 5px");
    doc.Update();
    // The padding box of the anchor starts 5px inside its border box at (0, 100).
    EXPECT_TRUE(Near(LayoutDocument::Border(corner), {5, 105, 10, 10})) << LayoutDocument::Border(corner);
    EXPECT_TRUE(Near(LayoutDocument::Border(far), {5 + 320 - 10, 105 + 220 - 10, 10, 10})) << LayoutDocument::Border(far);
    // right: 20% is 64 of 320, which leaves 320 - 10 - 64 = 246. The negative offsets reach beyond
    // the padding box: 220 + 4 + 6 = 230 high, from 105 - 4 = 101.
    EXPECT_TRUE(Near(LayoutDocument::Border(stretched), {15, 101, 320 - 10 - 64, 230})) << LayoutDocument::Border(stretched);
    // Both 50% place the top left corner, at half of 320 and 220. Without a width the box shrinks
    // to "abcd", 4 * 5 = 20, and it is one normal line of 12 high.
    EXPECT_TRUE(Near(LayoutDocument::Border(shrunk), {5 + 160, 105 + 110, 20, 12})) << LayoutDocument::Border(shrunk);
    // No offsets: where it would have been in flow, after the 20px child.
    EXPECT_TRUE(Near(LayoutDocument::Border(placed), {15, 135, 5, 5})) << LayoutDocument::Border(placed);
    EXPECT_EQ(corner->GetOffsetParent(), anchor);
    EXPECT_FLOAT_EQ(corner->GetOffsetLeft(), 0);
    // Offsets count from the padding edge of the offset parent: 135 - 105 = 30 here, and 115 - 105
    // = 10 for the child in flow, which is the anchor's padding.
    EXPECT_FLOAT_EQ(placed->GetOffsetTop(), 30);
    EXPECT_FLOAT_EQ(plain->GetOffsetTop(), 10);
}

TEST(Positioning, WithoutPositionedAncestorTheDocumentContains) {
    LayoutDocument doc({800, 600});
    // Has a size and a margin but no position, so the cover inside it ignores both and fills the
    // document.
    Element* outer = doc.Div(doc.document, "width: 100px; height: 100px; margin: 50px");
    Element* cover = doc.Div(outer, "position: absolute; top: 0; right: 0; bottom: 0; left: 0");
    doc.Update();
    EXPECT_TRUE(Near(LayoutDocument::Border(cover), {0, 0, 800, 600})) << LayoutDocument::Border(cover);
    EXPECT_EQ(cover->GetOffsetParent(), doc.document);
}

TEST(Positioning, ModalTreeAtFullHd) {
    // The modal dialog's element tree as the interface builds it, over the base sheet.
    LayoutDocument doc({1920, 1080}, test::kBaseSheet);
    Element* root = doc.Div(doc.document, "width: 100%; height: 100%");
    Element* modal = doc.Div(root, "display: block; position: absolute; top: 0; right: 0; bottom: 0; left: 0");
    Element* overlay = doc.Div(modal, "display: block; position: absolute; top: 0; right: 0; bottom: 0; left: 0");
    Element* centring = doc.Div(overlay, "display: flex; position: absolute; top: 0; right: 0; bottom: 0; left: 0; "
                                         "padding: 64dp; align-items: center; justify-content: center");
    Element* box = doc.Div(centring, "display: flex; position: relative; flex-grow: 1; flex-shrink: 1; "
                                     "flex-basis: 100%; flex-direction: column; width: 100%; max-width: 1920dp; "
                                     "height: 100%; margin: auto; border: 1.1dp; border-radius: 16dp");
    Element* header = doc.Div(box, "display: flex; height: 64dp; padding: 0 8dp");
    Element* body = doc.Div(box, "display: flex; position: relative; flex-grow: 1; flex-shrink: 1; "
                                 "flex-basis: auto; flex-direction: row; width: 100%");
    Element* footer = doc.Div(overlay, "position: absolute; bottom: 0; margin-left: auto; margin-right: auto; "
                                       "padding-left: 64dp; padding-right: 64dp; width: 100%; max-width: 2048dp; "
                                       "height: 64dp; display: flex; justify-content: flex-start; align-items: center; "
                                       "gap: 32dp");
    Element* prompt = doc.Add(footer, "span", "display: flex; flex-direction: row; align-items: center; gap: 4dp");
    doc.Text(doc.Add(prompt, "div"), "Close:");
    doc.Update();
    EXPECT_TRUE(Near(LayoutDocument::Border(centring), {0, 0, 1920, 1080}));
    // The container's 64 of padding on each side leave 1920 - 128 by 1080 - 128. The maximum width
    // of 1920dp is above that and does not clamp.
    EXPECT_TRUE(Near(LayoutDocument::Border(box), {64, 64, 1792, 952})) << LayoutDocument::Border(box);
    // The 1.1 border moves the content in: 64 + 1.1 = 65.1, and 1792 - 2.2 = 1789.8 wide.
    EXPECT_TRUE(Near(LayoutDocument::Border(header), {65.1f, 65.1f, 1789.8f, 64}, 0.02f)) << LayoutDocument::Border(header);
    // Starts under the header, at 65.1 + 64, and grows to take the height that the borders and the
    // header leave, 885.8.
    EXPECT_TRUE(Near(LayoutDocument::Border(body), {65.1f, 129.1f, 1789.8f, 952 - 2.2f - 64}, 0.02f))
        << LayoutDocument::Border(body);
    // The footer sits at 1080 - 64 = 1016. Its 1920 include the 64 of padding on either side, and
    // these put the prompt's left edge at 64.
    EXPECT_TRUE(Near(LayoutDocument::Border(footer), {0, 1016, 1920, 64})) << LayoutDocument::Border(footer);
    // The prompt is centred in the footer's 64 rows: 20dp text on 20dp lines.
    EXPECT_TRUE(Near(LayoutDocument::Border(prompt), {64, 1016 + 22, 60, 20})) << LayoutDocument::Border(prompt);
}

TEST(Positioning, ModalTreeFollowsTheDpRatio) {
    LayoutDocument doc({1280, 720}, test::kBaseSheet);
    // At this ratio of 2/3 the 64dp of padding become 42.67px, and the box is left with 1194.67 x
    // 634.67. The 1920dp maximum scales as well, to 1280px, so it still does not clamp.
    doc.context->SetDensityIndependentPixelRatio(720.0f / 1080.0f);
    Element* centring = doc.Div(doc.document, "display: flex; position: absolute; top: 0; right: 0; bottom: 0; "
                                              "left: 0; padding: 64dp; align-items: center; justify-content: center");
    Element* box = doc.Div(centring, "display: flex; flex: 1 1 100%; height: 100%; max-width: 1920dp; margin: auto");
    doc.Update();
    const float inset = 64 * 720.0f / 1080.0f;
    EXPECT_TRUE(Near(LayoutDocument::Border(box), {inset, inset, 1280 - 2 * inset, 720 - 2 * inset}, 0.02f))
        << LayoutDocument::Border(box);
}

struct RingCase {
    const char* name;
    float offset_dp; // how far outside the button the ring lies
};

class FocusRingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(FocusRingTest, SpansTheButtonPlusTwiceItsOffset) {
    LayoutDocument doc({1920, 1080}, test::kBaseSheet);
    Element* row = doc.Div(doc.document, "display: flex; padding: 100px");
    Element* button = doc.Add(row, "button", "display: flex; position: relative; width: 72dp; height: 72dp");
    Element* ring = doc.Div(button, "position: absolute; pointer-events: none; border: 2.2dp");
    // A negative inset on all four sides pushes the edges outwards. For 4.4 the ring runs from
    // 95.6 to 176.4, which is 72 + 8.8 = 80.8 wide, with its border inside that size.
    const std::string inset = "-" + std::to_string(GetParam().offset_dp) + "dp";
    ASSERT_TRUE(test::SetStyle(ring, "top: " + inset + "; right: " + inset + "; bottom: " + inset + "; left: " + inset));
    doc.Update();
    const float o = GetParam().offset_dp;
    EXPECT_TRUE(Near(LayoutDocument::Border(ring), {100 - o, 100 - o, 72 + 2 * o, 72 + 2 * o}, 0.01f))
        << LayoutDocument::Border(ring);
    // The ring lets the pointer through to the button.
    EXPECT_EQ(doc.context->GetElementAtPoint({100 - o / 2, 130}), row);
    // This point lies under the ring and over the button. The one before it, at 97.8 for an offset
    // of 4.4, is within the ring but left of the button, so it falls through to the row.
    EXPECT_EQ(doc.context->GetElementAtPoint({101, 130}), button);
}

INSTANTIATE_TEST_SUITE_P(Positioning, FocusRingTest,
                         ::testing::Values(RingCase{"normal_offset", 4.4f}, RingCase{"wide_offset", 6.6f}),
                         [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

TEST(Transforms, TranslateCentresACaretAndHitTestingFollows) {
    LayoutDocument doc({400, 400}, test::kBaseSheet);
    Element* box = doc.Div(doc.document, "position: relative; width: 48dp; height: 48dp; margin: 100px");
    Element* caret = doc.Add(box, "svg", "position: absolute; top: 50%; left: 12dp; width: 24dp; height: 24dp; "
                                         "transform: translate2d(0, -50%)");
    doc.Update();
    // Laid out at top 24; drawn 12 higher.
    EXPECT_TRUE(Near(LayoutDocument::Within(caret, box), {12, 24, 24, 24}));
    // Layout boxes leave transforms out, so the box above is still at 24. This matrix takes layout
    // coordinates to drawn ones: the corner goes from (112, 124) to (112, 112), as -50% is half of
    // the caret's own 24px.
    const Matrix2D m = caret->GetAccumulatedTransform();
    const Vector2f top_left = m.Apply(caret->GetAbsoluteOffset());
    EXPECT_FLOAT_EQ(top_left.x, 112);
    EXPECT_FLOAT_EQ(top_left.y, 112);
    EXPECT_EQ(doc.context->GetElementAtPoint({120, 113}), caret);
    EXPECT_EQ(doc.context->GetElementAtPoint({120, 140}), box); // inside the untransformed box only
    // As drawn, the caret spans 112 to 136 on both axes, so 135 is inside and 137 is not, although
    // its layout box reaches down to 148.
    EXPECT_TRUE(caret->IsPointWithinElement({135, 135}));
    EXPECT_FALSE(caret->IsPointWithinElement({135, 137}));
}

TEST(Transforms, RotationAndScaleAboutTheCentre) {
    LayoutDocument doc({400, 400});
    Element* bar = doc.Div(doc.document, "position: absolute; left: 100px; top: 100px; width: 100px; height: 20px; "
                                         "transform: rotate2d(90deg)");
    Element* dot = doc.Div(doc.document, "position: absolute; left: 300px; top: 300px; width: 10px; height: 10px; "
                                         "transform: scale2d(3, 3)");
    doc.Update();
    // Rotated about (150, 110): now 20 wide and 100 tall.
    EXPECT_EQ(doc.context->GetElementAtPoint({150, 65}), bar);
    // Inside the bar's layout box, 100 to 200 by 100 to 120, but outside the drawn one, which
    // spans 140 to 160 by 60 to 160.
    EXPECT_EQ(doc.context->GetElementAtPoint({110, 110}), doc.document);
    // Scaled about (305, 305): 30 wide.
    EXPECT_EQ(doc.context->GetElementAtPoint({292, 292}), dot);
    // The scaled dot begins at 305 - 15 = 290, so 292 hits it and 288 does not.
    EXPECT_EQ(doc.context->GetElementAtPoint({288, 305}), doc.document);
    float m[16];
    bar->GetAccumulatedTransform().ToColumnMajor(m);
    // Column-major order puts the image of the x axis in m[0] and m[1]: a quarter turn sends (1,
    // 0) to (0, 1). The translation is in m[12] and m[13]. The cosine of 90 degrees need not come
    // out as exactly 0 in floats, hence EXPECT_NEAR.
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_NEAR(m[1], 1, 1e-6);
    EXPECT_NEAR(m[12], 260, 1e-4); // (0, 0) turned a quarter about (150, 110)
    // The turn maps (x, y) to (-y, x), so the origin, at (-150, -110) from the centre, goes to
    // (110, -150) from it. Adding the centre gives (260, -40).
    EXPECT_NEAR(m[13], -40, 1e-4);
}

TEST(HitTesting, PaintOrderClippingAndHiddenDocuments) {
    LayoutDocument doc({400, 400});
    Element* clip = doc.Div(doc.document, "width: 100px; height: 100px; overflow-x: hidden; overflow-y: hidden");
    Element* wide = doc.Div(clip, "width: 300px; height: 50px");
    Element* under = doc.Div(doc.document, "width: 100px; height: 100px");
    Element* over = doc.Div(doc.document, "position: absolute; top: 150px; left: 0; width: 50px; height: 50px");
    Element* hidden = doc.Div(doc.document, "position: absolute; top: 300px; width: 50px; height: 50px; visibility: hidden");
    doc.Update();
    EXPECT_EQ(doc.context->GetElementAtPoint({50, 10}), wide);
    EXPECT_EQ(doc.context->GetElementAtPoint({150, 10}), doc.document); // clipped away
    EXPECT_EQ(doc.context->GetElementAtPoint({10, 160}), over);         // positioned over the in-flow box
    // To the right of the positioned box, which is 50 wide, the block in flow below it is hit
    // again.
    EXPECT_EQ(doc.context->GetElementAtPoint({60, 160}), under);
    // The hidden box covers this point but takes no hits, so the document behind it answers.
    EXPECT_EQ(doc.context->GetElementAtPoint({10, 310}), doc.document);
    (void)hidden;
    Rectangle region;
    ASSERT_TRUE(wide->GetClippingRegion(region));
    EXPECT_EQ(region, (Rectangle{{0, 0}, {100, 100}}));
    // An element's own overflow clips what is inside it, not the element itself; with no clipping
    // ancestor there is no region to return.
    EXPECT_FALSE(clip->GetClippingRegion(region));

    ElementDocument* front = doc.context->CreateDocument();
    // This document is given no style sheet here, so local properties provide the display and size
    // that let it cover the context.
    ASSERT_TRUE(test::SetStyle(front, "display: block; width: 100%; height: 100%"));
    front->Show();
    doc.Update();
    EXPECT_EQ(doc.context->GetElementAtPoint({50, 10}), front);
    front->Hide();
    // There is no Update after Hide: hit testing has to leave the document out at once.
    EXPECT_EQ(doc.context->GetElementAtPoint({50, 10}), wide);
}

// Dirty tracking.

TEST(DirtyTracking, PaintOnlyChangesOnTwoHundredElementsRunNoLayout) {
    LayoutDocument doc;
    std::vector<Element*> elements;
    Element* list = doc.Div(doc.document, "display: flex; flex-direction: column");
    for (int i = 0; i < 200; ++i) elements.push_back(doc.Div(list, "height: 10px; border-top-width: 1px"));
    doc.Update();
    // Read after the first layout, so the comparison below covers nothing but the colour changes.
    const uint64_t before = doc.context->GetLayoutCount();
    for (Element* e : elements) ASSERT_TRUE(e->SetProperty("border-top-color", "#ff0000"));
    doc.Update();
    EXPECT_EQ(doc.context->GetLayoutCount(), before);
    // The new colour has to reach the computed values although no layout ran; an update that
    // skipped styles as well would pass the count check alone.
    EXPECT_EQ(elements[199]->GetComputedValues().border_top_color, (Colourb{255, 0, 0, 255}));
    // An item is 10 + 1 of border high, so 199 of them lie above the last. Its position from the
    // first layout is still valid.
    EXPECT_FLOAT_EQ(elements[199]->GetAbsoluteTop(), 199 * 11);
}

TEST(DirtyTracking, OnlyLayoutValuesCauseALayout) {
    struct Change {
        const char* name;
        const char* value;
        bool layout;
    };
    // The changes are applied one after another to the same element, so their order counts: the
    // second "width: 50px" causes no layout because the first has already set it.
    const Change changes[] = {
        {"color", "#123456", false},       {"opacity", "0.5", false},
        {"transform", "rotate2d(10deg)", false}, {"image-color", "#00ff00", false},
        {"background-color", "#010203", false},  {"border-top-left-radius", "4px", false},
        {"visibility", "hidden", false},  {"cursor", "pointer", false},
        {"width", "50px", true},           {"width", "50px", false}, // the value it already has
        {"padding-left", "3px", true},     {"font-size", "30px", true},
        {"display", "flex", true},         {"overflow-y", "auto", true},
    };
    LayoutDocument doc;
    Element* e = doc.Div(doc.document);
    doc.Text(e, "text");
    doc.Update();
    for (const Change& change : changes) {
        const uint64_t before = doc.context->GetLayoutCount();
        ASSERT_TRUE(e->SetProperty(change.name, change.value)) << change.name;
        doc.Update();
        EXPECT_EQ(doc.context->GetLayoutCount() - before, change.layout ? 1u : 0u) << change.name << ": " << change.value;
    }
    // Tree, text and size changes lay out again; an update without changes does not.
    const uint64_t before = doc.context->GetLayoutCount();
    doc.Update();
    EXPECT_EQ(doc.context->GetLayoutCount(), before);
    // The cast holds because child 0 is the text node added before the loop.
    static_cast<ElementText*>(e->GetChild(0))->SetText("other");
    doc.Update();
    doc.Div(e);
    doc.Update();
    doc.context->SetDimensions({800, 600});
    doc.Update();
    // The text, the new element and the new context size each had an Update of their own; changes
    // made before a shared Update could not be counted one by one.
    EXPECT_EQ(doc.context->GetLayoutCount(), before + 3);
}

TEST(DirtyTracking, HiddenDocumentsAreNotLaidOut) {
    LayoutDocument doc;
    ElementDocument* other = doc.context->CreateDocument();
    Element* e = other->AppendChild(other->CreateElement("div"));
    doc.Update();
    const uint64_t before = doc.context->GetLayoutCount();
    // Changes a value that would cause a layout in a shown document. Here the count has to stay
    // the same until Show.
    e->SetProperty("width", "10px");
    doc.Update();
    EXPECT_EQ(doc.context->GetLayoutCount(), before);
    EXPECT_FALSE(e->IsRendered());
    other->Show();
    doc.Update();
    // Showing the document costs one layout in all, the one it had been spared so far; the
    // document beside it has not changed and adds none.
    EXPECT_EQ(doc.context->GetLayoutCount(), before + 1);
    EXPECT_TRUE(e->IsRendered());
}

// Degenerate input.

TEST(Degenerate, DeepNestingHugeAndNegativeSizesFinish) {
    // Declared before the document, so it captures messages from building as well as from the
    // layout.
    test::LogCapture log;
    LayoutDocument doc;
    Element* parent = doc.document;
    std::vector<Element*> chain;
    for (int i = 0; i < 5000; ++i) {
        // Alternates two kinds of formatting, so the nesting runs through flex and inline-block
        // layout in turn and not just plain blocks.
        parent = doc.Div(parent, i % 2 ? "display: flex; padding: 1px" : "display: inline-block; position: relative");
        chain.push_back(parent);
    }
    doc.Text(parent, "deep");
    Element* spans = doc.Div(doc.document);
    // Each span goes into the one before it, and every third, from the first on, is absolutely
    // positioned, so inline nesting and positioned boxes are mixed 5000 deep.
    for (int i = 0; i < 5000; ++i) spans = doc.Add(spans, "span", i % 3 ? "" : "position: absolute");
    doc.Text(spans, "deepest");
    Element* huge = doc.Div(doc.document, "display: flex");
    // Set as Property values, which passes these extreme numbers on directly instead of through
    // declaration strings.
    huge->SetProperty(PropertyId::Width, Property(Variant(1e30f), Unit::Px));
    Element* grows = doc.Div(huge);
    grows->SetProperty(PropertyId::FlexGrow, Property(Variant(1e30f), Unit::Number));
    Element* negative = doc.Div(doc.document);
    negative->SetProperty(PropertyId::Width, Property(Variant(-50.0f), Unit::Px));
    negative->SetProperty(PropertyId::Height, Property(Variant(-10.0f), Unit::Px));
    negative->SetProperty(PropertyId::PaddingLeft, Property(Variant(-5.0f), Unit::Px));
    negative->SetProperty(PropertyId::MarginTop, Property(Variant(-1e30f), Unit::Px));
    Element* text = doc.Div(doc.document, "width: 0px; font-size: 10px");
    doc.Text(text, std::string(10000, 'x') + " y");
    doc.Update();

    EXPECT_TRUE(chain.front()->IsRendered());
    // Layout gives up at some depth: the outermost element of the chain gets a box and the
    // innermost does not. The test sets no exact limit, but it does expect something in the log.
    EXPECT_FALSE(chain.back()->IsRendered());
    EXPECT_FALSE(log.messages.empty());
    EXPECT_TRUE(std::isfinite(huge->GetOffsetWidth()));
    // The requested 1e30 must be cut to a finite size. The item inside, whose flex-grow is just as
    // large, must stay finite too.
    EXPECT_LE(huge->GetOffsetWidth(), 1e9f);
    EXPECT_TRUE(std::isfinite(grows->GetOffsetWidth()));
    // Negative width, height and padding all count as zero, so nothing is taken off the border
    // box: it is 0, not -55.
    EXPECT_EQ(negative->GetOffsetWidth(), 0);
    EXPECT_EQ(negative->GetOffsetHeight(), 0);
    EXPECT_TRUE(std::isfinite(negative->GetAbsoluteTop()));
    // A width of 0 leaves room for no word, yet the 10000 letters are not cut. They and "y" take a
    // line of 12 each.
    EXPECT_FLOAT_EQ(text->GetOffsetHeight(), 24); // one word per line
    // Which element is hit does not matter here; the search has to get through the deep tree and
    // return one.
    EXPECT_EQ(doc.context->GetElementAtPoint({1, 1}) != nullptr, true);
}

} // namespace
} // namespace docui
