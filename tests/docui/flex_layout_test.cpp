/*
 * Checks flex layout by comparing computed boxes with expected ones. LoadCases parses a fixture
 * text file into FlexCase values, and the parameterised test builds each one as a container with
 * children, lays it out and compares positions inside the container. Three separate layout tests
 * then cover nested percentage heights, gaps beside wrapping text, and a header above an
 * overflowing list. Elements are built first and Update is called before boxes are read, since the
 * boxes are results of layout.
 */
#include "layout_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace docui {
namespace {

using test::LayoutDocument;
using test::Rect;

struct FlexChild {
    std::string style, text;
    Rect expected;
};

struct FlexCase {
    std::string name, container;
    // Left empty when the case gives no size line; the container's own size is then not checked.
    std::optional<Rect> size;
    std::vector<FlexChild> children;
};

// GoogleTest finds this overload by argument lookup and prints a failing case by name.
void PrintTo(const FlexCase& c, std::ostream* out) { *out << c.name; }

std::string Trim(std::string s) {
    // Only spaces are stripped. "  a b " gives "a b", and a string of spaces or an empty one gives
    // an empty string.
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A "[name]" line opens a case and the key lines after it fill that case. Blank lines, # lines,
// lines without " = " and key lines before the first header are skipped, and a file that cannot be
// opened gives an empty list.
std::vector<FlexCase> LoadCases() {
    std::ifstream in(DOCUI_TEST_FIXTURES "/flex_cases.txt");
    std::vector<FlexCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // For "[row]" the closing bracket is at 4, so three characters from index 1 give
            // "row".
            cases.push_back({line.substr(1, line.find(']') - 1), "", std::nullopt, {}});
            continue;
        }
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos || cases.empty()) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
        if (key == "container") {
            cases.back().container = value;
        } else if (key == "size") {
            Rect r;
            std::istringstream(value) >> r.w >> r.h;
            cases.back().size = r;
        } else if (key == "child") {
            // A child line holds a style, optionally a bar and text, then => and x y w h. From
            // "width: 10px | hi => 0 0 10 24" come the style "width: 10px", the text "hi" and the
            // box.
            const size_t arrow = value.find("=>");
            std::string left = value.substr(0, arrow);
            FlexChild child;
            if (const size_t bar = left.find('|'); bar != std::string::npos) {
                child.text = Trim(left.substr(bar + 1));
                left = left.substr(0, bar);
            }
            child.style = Trim(left);
            std::istringstream(value.substr(arrow + 2)) >> child.expected.x >> child.expected.y >> child.expected.w >>
                child.expected.h;
            cases.back().children.push_back(child);
        }
    }
    return cases;
}

class FlexCaseTest : public ::testing::TestWithParam<FlexCase> {};

TEST_P(FlexCaseTest, ChildBoxesMatchTheHandComputedOnes) {
    const FlexCase& c = GetParam();
    LayoutDocument doc;
    Element* container = doc.Div(doc.document, c.container);
    std::vector<Element*> children;
    for (const FlexChild& child : c.children) {
        Element* e = doc.Div(container, child.style);
        if (!child.text.empty()) doc.Text(e, child.text);
        children.push_back(e);
    }
    doc.Update();
    if (c.size) {
        const Rect got = LayoutDocument::Border(container);
        EXPECT_NEAR(got.w, c.size->w, 0.01f);
        EXPECT_NEAR(got.h, c.size->h, 0.01f);
    }
    // children and c.children were filled in step, so one index serves both.
    for (size_t i = 0; i < children.size(); ++i) {
        const Rect got = LayoutDocument::Within(children[i], container);
        EXPECT_TRUE(test::Near(got, c.children[i].expected))
            << "child " << i << " (" << c.children[i].style << "): got " << got << ", expected "
            << c.children[i].expected;
    }
}

// The file is read while tests are being registered, before they run. The bracketed names become
// test names, so they must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flex, FlexCaseTest, ::testing::ValuesIn(LoadCases()),
                         [](const ::testing::TestParamInfo<FlexCase>& info) { return info.param.name; });

TEST(FlexFixture, HasEveryCase) {
    // A broken fixture file would otherwise run no case at all.
    EXPECT_GE(LoadCases().size(), 44u);
}

TEST(FlexLayout, NestedColumnsWithFullHeightFillTheScreen) {
    LayoutDocument doc({800, 600});
    Element* outer = doc.Div(doc.document, "display: flex; flex-direction: column; height: 100%");
    Element* header = doc.Div(outer, "height: 100px; flex: 0 0 auto");
    Element* middle = doc.Div(outer, "display: flex; flex-direction: column; flex: 1 1 auto; height: 100%");
    // 100% here means the 500 px that middle ends up with, not its 600 px basis; leaf then grows
    // from 0 to fill it.
    Element* inner = doc.Div(middle, "display: flex; flex-direction: column; height: 100%");
    Element* leaf = doc.Div(inner, "flex: 1 1 0px");
    doc.Update();
    EXPECT_TRUE(test::Near(LayoutDocument::Border(header), {0, 0, 800, 100}));
    // The middle column's basis is 100% (600), shrunk to the 500 left by the header.
    EXPECT_TRUE(test::Near(LayoutDocument::Border(middle), {0, 100, 800, 500})) << LayoutDocument::Border(middle);
    EXPECT_TRUE(test::Near(LayoutDocument::Border(inner), {0, 100, 800, 500})) << LayoutDocument::Border(inner);
    EXPECT_TRUE(test::Near(LayoutDocument::Border(leaf), {0, 100, 800, 500})) << LayoutDocument::Border(leaf);
}

TEST(FlexLayout, ARowKeepsItsChoicesApartAndTheCaptionWrapsInTheSpaceLeft) {
    // Built-in measurer: 10 px a character at 20 px, lines 24 px high.
    LayoutDocument doc({800, 600});
    Element* row = doc.Div(doc.document, "display: flex; width: 300px; gap: 12px; align-items: center; font-size: 20px");
    Element* choices = doc.Div(row, "display: flex; gap: 24px");
    std::vector<Element*> labels;
    for (const char* text : {"OFF", "2X", "4X"}) {
        labels.push_back(doc.Div(choices));
        doc.Text(labels.back(), text);
    }
    Element* caption = doc.Div(row);
    doc.Text(caption, "Downsampling is not available at auto resolution");
    doc.Update();
    // OFF is 30 px wide and the others 20: 30 + 24 = 54, then 54 + 20 + 24 = 98. The group ends at
    // 98 + 20 = 118.
    const float lefts[] = {0, 54, 98};
    for (size_t i = 0; i < labels.size(); ++i) {
        const test::Rect box = LayoutDocument::Within(labels[i], row);
        EXPECT_FLOAT_EQ(box.x, lefts[i]) << i;
        EXPECT_FLOAT_EQ(box.w, i == 0 ? 30 : 20) << i;
    }
    const test::Rect text = LayoutDocument::Within(caption, row);
    EXPECT_FLOAT_EQ(text.x, 118 + 12);
    // The caption's 48 characters would need 480 px on one line but get the 170 px left.
    EXPECT_FLOAT_EQ(text.w, 300 - 130);
    EXPECT_GT(text.h, 24) << "the caption wraps";
    // An item given min-width 0 may still be squeezed, and a gap never is.
    choices->SetProperty("min-width", "0px");
    doc.Update();
    EXPECT_LT(LayoutDocument::Within(choices, row).w, 118);
    // choices starts at x 0, so its width is also its right edge and the difference is the gap.
    EXPECT_FLOAT_EQ(LayoutDocument::Within(caption, row).x - LayoutDocument::Within(choices, row).w, 12);
}

TEST(FlexLayout, AColumnsHeaderKeepsItsHeightWhenTheBodyBelowOverflows) {
    // A header with a tab label over a page whose list scrolls, as the settings window has them.
    struct Shown {
        float header_h, label_top, body_h, list_h;
    };
    std::vector<Shown> shown;
    // Two rows need 100 px and fit; forty need 2000 and overflow. The header must come out the
    // same in both runs.
    for (const int rows : {2, 40}) {
        LayoutDocument doc({800, 600});
        Element* window = doc.Div(doc.document, "display: flex; flex-direction: column; width: 600px; height: 400px");
        Element* header = doc.Div(window, "display: flex; align-items: center; padding: 0 8px; font-size: 20px");
        Element* tab = doc.Div(header, "padding: 16px");
        doc.Text(tab, "Graphics");
        Element* body = doc.Div(window, "display: flex; flex: 1 1 auto; width: 100%");
        Element* page = doc.Div(body, "display: flex; flex-direction: column; flex: 1 1 100%; height: 100%");
        Element* columns = doc.Div(page, "display: flex; flex: 1 1 auto");
        Element* column = doc.Div(columns, "flex: 1 1 100%; height: 100%");
        Element* list = doc.Div(column, "min-height: 100%; max-height: 100%; overflow-y: auto");
        for (int i = 0; i < rows; ++i) doc.Div(list, "height: 50px");
        doc.Update();
        // The numbers are copied out because the document ends with each pass of the loop.
        shown.push_back({LayoutDocument::Border(header).h, LayoutDocument::Within(tab, window).y,
                         LayoutDocument::Border(body).h, LayoutDocument::Border(list).h});
        EXPECT_FLOAT_EQ(shown.back().header_h + shown.back().body_h, 400) << rows << " rows";
        EXPECT_FLOAT_EQ(shown.back().list_h, shown.back().body_h) << rows << " rows";
        if (rows == 40) {
            EXPECT_GT(list->GetScrollHeight(), list->GetClientHeight());
        }
    }
    // One 24 px line plus 16 px of padding above and below.
    EXPECT_FLOAT_EQ(shown[0].header_h, 56);
    EXPECT_FLOAT_EQ(shown[1].header_h, shown[0].header_h);
    EXPECT_FLOAT_EQ(shown[1].label_top, shown[0].label_top);
}

} // namespace
} // namespace docui
