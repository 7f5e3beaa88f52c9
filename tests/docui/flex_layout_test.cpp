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
    std::optional<Rect> size;
    std::vector<FlexChild> children;
};

void PrintTo(const FlexCase& c, std::ostream* out) { *out << c.name; }

std::string Trim(std::string s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::vector<FlexCase> LoadCases() {
    std::ifstream in(DOCUI_TEST_FIXTURES "/flex_cases.txt");
    std::vector<FlexCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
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
    for (size_t i = 0; i < children.size(); ++i) {
        const Rect got = LayoutDocument::Within(children[i], container);
        EXPECT_TRUE(test::Near(got, c.children[i].expected))
            << "child " << i << " (" << c.children[i].style << "): got " << got << ", expected "
            << c.children[i].expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Flex, FlexCaseTest, ::testing::ValuesIn(LoadCases()),
                         [](const ::testing::TestParamInfo<FlexCase>& info) { return info.param.name; });

TEST(FlexFixture, HasEveryCase) {
    // A broken fixture file would otherwise run no case at all.
    EXPECT_GE(LoadCases().size(), 40u);
}

TEST(FlexLayout, NestedColumnsWithFullHeightFillTheScreen) {
    LayoutDocument doc({800, 600});
    Element* outer = doc.Div(doc.document, "display: flex; flex-direction: column; height: 100%");
    Element* header = doc.Div(outer, "height: 100px; flex: 0 0 auto");
    Element* middle = doc.Div(outer, "display: flex; flex-direction: column; flex: 1 1 auto; height: 100%");
    Element* inner = doc.Div(middle, "display: flex; flex-direction: column; height: 100%");
    Element* leaf = doc.Div(inner, "flex: 1 1 0px");
    doc.Update();
    EXPECT_TRUE(test::Near(LayoutDocument::Border(header), {0, 0, 800, 100}));
    // The middle column's basis is 100% (600), shrunk to the 500 left by the header.
    EXPECT_TRUE(test::Near(LayoutDocument::Border(middle), {0, 100, 800, 500})) << LayoutDocument::Border(middle);
    EXPECT_TRUE(test::Near(LayoutDocument::Border(inner), {0, 100, 800, 500})) << LayoutDocument::Border(inner);
    EXPECT_TRUE(test::Near(LayoutDocument::Border(leaf), {0, 100, 800, 500})) << LayoutDocument::Border(leaf);
}

} // namespace
} // namespace docui
