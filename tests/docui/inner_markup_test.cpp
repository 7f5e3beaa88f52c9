/*
 * Checks the tree that SetInnerRML builds from inline markup by writing the result back as text
 * and comparing it with an expected string. All parsing goes into one label, and each parse
 * replaces what the previous one left. The cases cover ordinary help texts, character references,
 * malformed input that has to survive as text, and very deep nesting. A custom element registered
 * with the factory shows that parsed attributes reach element code.
 */
#include "test_support.h"

#include <gtest/gtest.h>

namespace docui {
namespace {

// A tree as text: elements as tag[attr=value ...](children), text nodes quoted.
std::string Dump(const Element& e) {
    // The text is quoted but not escaped, so quotes inside it appear as they are: a node holding
    // "q" dumps with doubled quotes at its start.
    if (e.IsTextNode()) return "\"" + static_cast<const ElementText&>(e).GetText() + "\"";
    std::string out = e.GetTagName();
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const auto& [name, value] : e.GetAttributes()) attributes.emplace_back(name, value.Get<std::string>());
    // Sorting makes the dump independent of the order in which the dictionary yields its entries,
    // so id=one hidden is printed as hidden id=one.
    std::sort(attributes.begin(), attributes.end());
    if (!attributes.empty()) {
        out += '[';
        // An attribute with an empty value is printed as its bare name, which is how primary and
        // hidden appear in the expected trees.
        for (size_t i = 0; i < attributes.size(); ++i)
            out += (i ? " " : "") + attributes[i].first + (attributes[i].second.empty() ? "" : "=" + attributes[i].second);
        out += ']';
    }
    // A childless element gets no parentheses, so a line break is simply br.
    if (e.GetNumChildren() > 0) {
        out += '(';
        // Recurses over DOM children only, because GetNumChildren without an argument leaves out
        // the non-DOM ones.
        for (int i = 0; i < e.GetNumChildren(); ++i) out += (i ? " " : "") + Dump(*e.GetChild(i));
        out += ')';
    }
    return out;
}

// Dumps what is inside the element without the element itself, so empty markup gives an empty
// string.
std::string Children(const Element& e) {
    std::string out;
    for (int i = 0; i < e.GetNumChildren(); ++i) out += (i ? " " : "") + Dump(*e.GetChild(i));
    return out;
}

// The interface's colour element: a custom inline element that colours its text from an attribute.
class ColourElement : public Element {
public:
    explicit ColourElement(const std::string& tag) : Element(tag) { SetProperty("display", "inline"); }
    std::vector<std::string> changes;

protected:
    // Records every changed name, not just the one it reacts to, so a test can tell exactly which
    // notifications arrived. Only the name is tested, since the attribute is written without a
    // value.
    void OnAttributeChange(const Dictionary& changed) override {
        for (const auto& [name, value] : changed) {
            changes.push_back(name);
            if (name == "primary") SetProperty("color", "#1d5de2");
        }
    }
};

class InnerMarkupTest : public ::testing::Test {
protected:
    InnerMarkupTest() {
        // Registered before anything is parsed, because the parser has to find the instancer when
        // it meets the tag.
        Factory::RegisterElementInstancer("velkor-color", &colour_instancer);
        document = CreateContext("main", {100, 100})->CreateDocument();
        label = document->AppendChild(document->CreateElement("label"));
    }

    std::string Parse(std::string_view markup) {
        // Replaces all DOM children of the label, so cases in a loop do not affect each other.
        // Element pointers taken from an earlier parse must not be used afterwards.
        label->SetInnerRML(markup);
        return Children(*label);
    }

    // Declared first so that the library is running before the constructor body registers the
    // instancer and creates the context.
    test::Library library;
    ElementInstancerGeneric<ColourElement> colour_instancer;
    ElementDocument* document = nullptr;
    Element* label = nullptr;
};

TEST_F(InnerMarkupTest, HelpTextsGiveTheirTrees) {
    // The expected nodes are listed one by one to keep long texts readable, and are joined before
    // the comparison.
    struct Case {
        const char* markup;
        std::vector<std::string> nodes; // the label's children, in order
    };
    // Spaces at the edges of text nodes are significant: the word between two coloured names keeps
    // a space on both sides, while a sentence directly followed by a tag ends without one. Line
    // breaks are written both with and without a space before the slash, and give the same br.
    const Case cases[] = {
        {"Controls the strength of rumble when using a controller that supports it. <b>Setting this to zero will "
         "disable rumble.</b>",
         {"\"Controls the strength of rumble when using a controller that supports it. \"",
          "b(\"Setting this to zero will disable rumble.\")"}},
        {"Controls the sensitivity of gyro aiming when using items in first person for controllers that support "
         "it.<b>Setting this to zero will disable gyro.</b><br /><br /><b>Note: To recalibrate controller gyro, set "
         "the controller down on a still, flat surface for 5 seconds.</b>",
         {"\"Controls the sensitivity of gyro aiming when using items in first person for controllers that support "
          "it.\"",
          "b(\"Setting this to zero will disable gyro.\")", "br", "br",
          "b(\"Note: To recalibrate controller gyro, set the controller down on a still, flat surface for 5 "
          "seconds.\")"}},
        {"Controls the sensitivity of mouse aiming when using items in first person. <b>Setting this to zero will "
         "disable mouse aiming.</b><br /><br /><b>Note: This option does not allow mouse buttons to activate items. "
         "Mouse aiming is intended to be used with inputs that are mapped to mouse movement, such as gyro on Steam "
         "Deck.</b>",
         {"\"Controls the sensitivity of mouse aiming when using items in first person. \"",
          "b(\"Setting this to zero will disable mouse aiming.\")", "br", "br",
          "b(\"Note: This option does not allow mouse buttons to activate items. Mouse aiming is intended to be "
          "used with inputs that are mapped to mouse movement, such as gyro on Steam Deck.\")"}},
        {"Allows the game to read controller input when out of focus.<br/><b>This setting does not affect keyboard "
         "input.</b>",
         {"\"Allows the game to read controller input when out of focus.\"", "br",
          "b(\"This setting does not affect keyboard input.\")"}},
        {"Renders at a higher resolution and scales it down to the output resolution for increased quality. Only "
         "available in <velkor-color primary>Original</velkor-color> and <velkor-color primary>Original "
         "2x</velkor-color> resolution.<br /><br />Note: <velkor-color primary>4x</velkor-color> downsampling "
         "quality at <velkor-color primary>Original 2x</velkor-color> resolution may cause performance issues on low "
         "end devices, as it will cause the game to render <velkor-color warning>at almost 4k internal "
         "resolution</velkor-color>.",
         {"\"Renders at a higher resolution and scales it down to the output resolution for increased quality. "
          "Only available in \"",
          "velkor-color[primary](\"Original\")", "\" and \"", "velkor-color[primary](\"Original 2x\")",
          "\" resolution.\"", "br", "br", "\"Note: \"", "velkor-color[primary](\"4x\")",
          "\" downsampling quality at \"", "velkor-color[primary](\"Original 2x\")",
          "\" resolution may cause performance issues on low end devices, as it will cause the game to render \"",
          "velkor-color[warning](\"at almost 4k internal resolution\")", "\".\""}},
        {"Sets the multisample anti-aliasing (MSAA) quality level. This reduces jagged edges in the final image at "
         "the expense of rendering performance.<br /><br /><velkor-color primary>Note: This option won't be "
         "available if your GPU does not support programmable MSAA sample positions, as it is currently required to "
         "avoid rendering glitches.</velkor-color>",
         {"\"Sets the multisample anti-aliasing (MSAA) quality level. This reduces jagged edges in the final image "
          "at the expense of rendering performance.\"",
          "br", "br",
          "velkor-color[primary](\"Note: This option won't be available if your GPU does not support programmable "
          "MSAA sample positions, as it is currently required to avoid rendering glitches.\")"}},
    };
    for (const Case& c : cases) {
        std::string expected;
        // Joins with a single space, the same separator that Children puts between nodes.
        for (const std::string& node : c.nodes) expected += (expected.empty() ? "" : " ") + node;
        EXPECT_EQ(Parse(c.markup), expected) << c.markup;
    }

    // The custom instancer made the colour element, which saw its attribute.
    Parse("<velkor-color primary>Original</velkor-color>");
    // The cast gives null for a plain Element, so it fails if the parser did not go through the
    // registered instancer.
    auto* colour = dynamic_cast<ColourElement*>(label->GetChild(0));
    ASSERT_NE(colour, nullptr);
    // Exactly one entry means the attribute was reported once and nothing else was reported with
    // it.
    EXPECT_EQ(colour->changes, std::vector<std::string>{"primary"});
    // The trailing ff is the alpha of a colour that was given without one.
    EXPECT_EQ(test::Hex(colour->GetComputedValues().color), "#1d5de2ff");
    EXPECT_EQ(colour->GetComputedValues().display, Style::Display::Inline);
}

TEST_F(InnerMarkupTest, EscapedTextGivesOneTextNode) {
    // A decoded less-than sign is plain text and does not open a tag, so everything before the
    // line break stays in one node.
    EXPECT_EQ(Parse("a&lt;b &amp; x<br/>"), "\"a<b & x\" br");
    EXPECT_EQ(Parse("&quot;q&quot; &gt; &apos;"), "\"\"q\" > '\"");
    // 65 is A, hexadecimal 42 is B, and the non-breaking space U+00A0 becomes the two UTF-8 bytes
    // C2 A0.
    EXPECT_EQ(Parse("&#65;&#x42;&nbsp;"), "\"AB\xC2\xA0\"");
}

TEST_F(InnerMarkupTest, BrokenMarkupBecomesText) {
    struct Case {
        const char* markup;
        const char* tree;
    };
    // Whatever cannot be read as markup stays in the text exactly as typed, and joins its
    // neighbours in one node. An element left open runs to the end of the input, and closing an
    // outer element also closes those inside it, so y lands beside b and not in em. The numbers 0,
    // D800 (a surrogate) and 110000 (past the last code point, 10FFFF) name no character, so those
    // references remain as written.
    const Case cases[] = {
        {"unclosed <b", "\"unclosed <b\""},
        {"a & b &amp c", "\"a & b &amp c\""},
        {"</x> stray", "\"</x> stray\""},
        {"a</b>", "\"a</b>\""},
        {"1 < 2 and 3 <= 4", "\"1 < 2 and 3 <= 4\""},
        {"press <Ctrl>", "\"press <Ctrl>\""},
        {"<b>open to the end", "b(\"open to the end\")"},
        {"<b><em>x</b>y", "b(em(\"x\")) \"y\""},
        {"<div class=\"a b\" id=one hidden>t</div>", "div[class=a b hidden id=one](\"t\")"},
        {"<b title=\"unterminated>x", "\"<b title=\"unterminated>x\""},
        {"<!-- note -->x<!-- open", "\"x<!-- open\""},
        {"&#0; &#xD800; &#x110000; &bogus;", "\"&#0; &#xD800; &#x110000; &bogus;\""},
        {"<span onclick=\"go()\">x</span>", "span[onclick=go()](\"x\")"},
        {"<img src=\"?/mod_api/17\">after", "img[src=?/mod_api/17] \"after\""},
        {"", ""},
    };
    // The markup is printed on failure because all cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.markup), c.tree) << c.markup;
}

TEST_F(InnerMarkupTest, DeepNestingIsCappedAndReplacingKeepsNonDomChildren) {
    std::string deep;
    // None of the spans is closed, so each one would nest inside the one before it.
    for (int i = 0; i < 1000; ++i) deep += "<span>";
    deep += "x";
    label->SetInnerRML(deep);
    int depth = 0;
    // Follows first children down until it meets a text node or an empty element. The label is not
    // counted, so depth is the number of nested spans below it.
    for (Element* e = label; e->GetNumChildren() > 0 && !e->GetChild(0)->IsTextNode(); e = e->GetChild(0)) ++depth;
    EXPECT_EQ(depth, 128);

    // The false argument adds the part as a non-DOM child, as an element's own scrollbar would be.
    Element* part = label->AppendChild(document->CreateElement("scrollbarvertical"), false);
    label->SetInnerRML("<b>new</b>");
    // The part survives the replacement but does not appear here, since Children sees DOM children
    // only.
    EXPECT_EQ(Children(*label), "b(\"new\")");
    // Counts b and the part together. It is asserted so that index 1 exists for the next check.
    ASSERT_EQ(label->GetNumChildren(true), 2);
    // Non-DOM children are indexed after the DOM ones, so with b at 0 the part is at 1.
    EXPECT_EQ(label->GetChild(1), part);
}

} // namespace
} // namespace docui
