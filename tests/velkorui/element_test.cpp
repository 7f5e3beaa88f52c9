/*
 * Drives elements through a context and checks what arrives at the docui element underneath: its
 * children, attributes and local properties. Each fixture test creates a context, opens it, builds
 * its elements and closes it at the end, while the escaping test needs no context. Two small
 * subclasses make otherwise hidden behaviour visible: one returns an input value chosen by the
 * test, the other writes its Enable events to a log shared by a whole tree. Text is read after
 * process_updates, whereas styles, attributes and events are checked straight after the call.
 */
#include "ui_fixture.h"

#include <docui/factory.h>
#include <docui/style_sheet.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velkorui::test {
namespace {

using ElementTest = UiFixture;

// The conversions get their input through the virtual get_input_value, so a test selects a variant
// alternative by assigning the public value field.
class ValueElement : public Element {
public:
    using Element::Element;
    ElementValue get_input_value() override { return value; }
    ElementValue value = std::monostate{};
};

/// Appends "name:active" for each Enable event it gets.
class EnableRecorder : public Element {
public:
    EnableRecorder(ResourceId id, Element* parent, uint32_t events, std::string name, std::vector<std::string>* log)
        : Element(id, parent, events, "div"), name_(std::move(name)), log_(log) {}
    void process_event(const Event& event) override {
        // The type has to be tested before std::get, which throws when the data holds another
        // alternative.
        if (event.type == EventType::Enable) {
            log_->push_back(name_ + (std::get<EventEnable>(event.data).active ? ":true" : ":false"));
        }
    }

private:
    std::string name_;
    // Not owned. All recorders of a tree append to the same vector, which is what makes the order
    // between elements visible.
    std::vector<std::string>* log_;
};

TEST(EscapeRmlText, EscapesMarkupAndLineFeeds) {
    EXPECT_EQ(escape_rml_text("a<b & x\n"), "a&lt;b &amp; x<br/>");
    EXPECT_EQ(escape_rml_text("\""), "&quot;");
    // The carriage return and the apostrophe pass through unchanged; of the two line characters,
    // only the line feed becomes a tag.
    EXPECT_EQ(escape_rml_text("it's\r>"), "it's\r&gt;");
}

TEST_F(ElementTest, TextReachesTheDocumentAtTheNextUpdate) {
    // The rule for b lets the test tell a real, styled element from text that merely looks like a
    // tag.
    const ContextId a = create_context();
    a.get_document()->SetStyleSheetContainer(
        docui::Factory::InstanceStyleSheetString("b { font-weight: bold; }", "test"));
    a.open();
    Element* root = a.get_root_element();
    // The last argument decides whether the element takes text: the one made with false still has
    // no children after the update.
    auto* raw = a.create_element<Element>(root, 0u, "p", true);
    auto* escaped = a.create_element<Element>(root, 0u, "p", true);
    auto* plain = a.create_element<Element>(root, 0u, "p", false);
    raw->set_text_unescaped("<b>x</b>");
    escaped->set_text("<b>x</b>");
    plain->set_text("ignored");
    EXPECT_EQ(raw->get_rml_element()->GetNumChildren(), 0) << "nothing before the update";
    a.process_updates();

    docui::Element* bold = raw->get_rml_element()->GetChild(0);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->GetTagName(), "b");
    EXPECT_EQ(bold->GetComputedValues().font_weight, 700);
    // Escaping turns the tags into entities and the parser turns those back into characters, so
    // there is one text node that reads like the input and no b element.
    ASSERT_EQ(escaped->get_rml_element()->GetNumChildren(), 1);
    auto* text = dynamic_cast<docui::ElementText*>(escaped->get_rml_element()->GetChild(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "<b>x</b>");
    EXPECT_EQ(plain->get_rml_element()->GetNumChildren(), 0);
    a.close();
}

TEST_F(ElementTest, InputValuesAsU32) {
    const ContextId a = create_context();
    a.open();
    auto* element = a.create_element<ValueElement>(nullptr, 0u, "input");
    // Floating-point values are cut to a signed 64-bit integer, and its low 32 bits are kept. So
    // 3.9 gives 3, and -1.5 gives -1, whose low half is 4294967295. At 2^63 - 1 the low half is
    // all ones, at -2^63 it is all zeros, and NaN gives 0.
    const struct {
        ElementValue value;
        uint32_t expected;
    } cases[] = {
        {3.9f, 3},
        {-1.5f, 4294967295u},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, 4294967295u},  // saturated at 2^63 - 1
        {-1e30f, 0},           // saturated at -2^63
        {4294967296.0 + 5, 5}, // the low 32 bits
        {uint32_t{7}, 7},
        {std::monostate{}, 0},
    };
    for (const auto& c : cases) {
        element->value = c.value;
        EXPECT_EQ(element->get_input_value_u32(), c.expected) << "alternative " << c.value.index();
    }
    // The float getter also converts the integer alternative, so the value need not be stored as a
    // float.
    element->value = uint32_t{7};
    EXPECT_EQ(element->get_input_value_float(), 7.0f);
    a.close();
}

TEST_F(ElementTest, AStateStyleAppliesWhileAllItsStatesAreOn) {
    const ContextId a = create_context();
    a.open();
    Element* element = a.create_element<Element>(nullptr, 0u, "div");
    const Color own{0, 0, 255, 255}, state{255, 0, 0, 255};
    element->set_background_color(own);
    Style* style = a.create_style();
    style->set_background_color(state);
    // The two names form one condition: hover alone leaves the blue, and the red needs both.
    element->add_style(style, {"hover", "disabled"});
    // Reads the docui element afresh on each call. The own colour set above guarantees that the
    // property exists when it is dereferenced.
    auto shown = [&] {
        return element->get_rml_element()->GetLocalProperty(docui::PropertyId::BackgroundColor)->value.Get<Color>();
    };
    EXPECT_EQ(shown(), own);
    element->set_style_enabled("hover", true);
    EXPECT_EQ(shown(), own);
    element->set_style_enabled("disabled", true);
    EXPECT_EQ(shown(), state);
    // If enables were counted, disabled twice plus hover would make three, and turning hover off
    // would leave two, enough to keep the style. The later return to the own colour rules that
    // out.
    element->set_style_enabled("disabled", true);
    EXPECT_EQ(shown(), state) << "enabling a state twice changes nothing";
    element->set_style_enabled("hover", false);
    EXPECT_EQ(shown(), own);
    EXPECT_TRUE(element->is_style_enabled("disabled"));
    EXPECT_FALSE(element->is_style_enabled("hover"));
    a.close();
}

TEST_F(ElementTest, DisablingAParentDisablesItsTreeParentFirstThenDepthFirst) {
    const ContextId a = create_context();
    a.open();
    std::vector<std::string> log;
    const uint32_t enable = event_mask(EventType::Enable);
    // The tree is P over C1 and C2, with C1a and silent under C1. Depth first gives P, C1, C1a,
    // C2; breadth first would log C2 before C1a.
    auto* p = a.create_element<EnableRecorder>(nullptr, enable, "P", &log);
    auto* c1 = a.create_element<EnableRecorder>(p, enable, "C1", &log);
    a.create_element<EnableRecorder>(c1, enable, "C1a", &log);
    // With an empty event mask this element is missing from the log, yet its attribute and its
    // disabled state still follow the parent.
    auto* silent = a.create_element<EnableRecorder>(c1, 0u, "silent", &log);
    a.create_element<EnableRecorder>(p, enable, "C2", &log);

    p->set_enabled(false);
    EXPECT_EQ(log, (std::vector<std::string>{"P:false", "C1:false", "C1a:false", "C2:false"}));
    EXPECT_TRUE(silent->get_rml_element()->HasAttribute("disabled"));
    EXPECT_TRUE(silent->is_disabled());

    log.clear();
    // C1 was never disabled by a call of its own, and is_enabled reports the effective state, in
    // which the disabled P still counts.
    c1->set_enabled(true);
    EXPECT_TRUE(log.empty()) << "a child of a disabled parent stays disabled";
    EXPECT_FALSE(c1->is_enabled());
    p->set_enabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"P:true", "C1:true", "C1a:true", "C2:true"}));
    EXPECT_FALSE(silent->get_rml_element()->HasAttribute("disabled"));
    a.close();
}

TEST_F(ElementTest, SettersReachTheDocuiElement) {
    const ContextId a = create_context();
    a.open();
    Element* element = a.create_element<Element>(a.get_root_element(), 0u, "div");
    element->set_width(25, Unit::Percent);
    element->set_nav(NavDirection::Down, element);
    const docui::Element* rml = element->get_rml_element();
    // The docui parent is the document node itself, so the root element puts no node of its own in
    // between.
    EXPECT_EQ(rml->GetParentNode(), a.get_document());
    EXPECT_EQ(*rml->GetLocalProperty(docui::PropertyId::Width), docui::Property(25.0f, docui::Unit::Percent));
    // A navigation target is stored as an id selector, a string made of # and the element's id.
    EXPECT_EQ(rml->GetLocalProperty(docui::PropertyId::NavDown)->value.Get<std::string>(), "#" + element->get_id());
    EXPECT_EQ(*rml->GetLocalProperty(docui::PropertyId::BoxSizing), docui::Property(1, docui::Unit::Keyword));
    // Removal has to clear both records, the docui local property and the element's own property
    // map, so both are checked.
    element->remove_property(docui::PropertyId::Width);
    EXPECT_EQ(rml->GetLocalProperty(docui::PropertyId::Width), nullptr);
    EXPECT_EQ(element->get_properties().count(docui::PropertyId::Width), 0u);
    a.close();
}

TEST_F(ElementTest, ChildrenByTagAndTheFocusedElement) {
    const ContextId a = make_shown_context();
    a.open();
    Element* box = a.create_element<Element>(a.get_root_element(), 0u, "div");
    Element* span = a.create_element<Element>(box, 0u, "span");
    EXPECT_EQ(box->get_child_by_tag("span").get_rml_element(), span->get_rml_element());
    try {
        box->get_child_by_tag("option");
        // Reached only when the call returns, so a missing exception fails the test instead of
        // passing unnoticed.
        ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Select element has no child with the specified tag name");
    }
    EXPECT_EQ(a.get_focused_element(), nullptr);
    span->enable_focus();
    draw();
    ASSERT_TRUE(span->focus());
    EXPECT_EQ(a.get_focused_element(), span);
    a.close();
}

} // namespace
} // namespace velkorui::test
