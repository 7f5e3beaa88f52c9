/*
 * Checks container elements through the properties they set on their docui elements and through
 * the layout that results. Property checks can follow creation directly, whereas measured sizes
 * and positions need draw() first. The focus ring changes colour only in process_updates(), so its
 * test alternates focus changes and updates.
 */
#include "ui_fixture.h"

#include "velkorui/basic_elements.h"
#include "velkorui/containers.h"

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;

using ContainersTest = OpenContextFixture;

// Takes a float so that expected values have the same precision as the stored ones, because these
// properties are compared exactly and not within a tolerance.
docui::Property dp(float value) { return docui::Property(value, docui::Unit::Dp); }

TEST_F(ContainersTest, PseudoBordersSitInsideOrAroundTheirParent) {
    // A width of zero or less selects the theme width of 1.1. An inset border is placed at its own
    // width, while one around the parent is placed at minus the sum of offset and width: offset 2
    // with the theme width gives -3.1, and offset 3 with width 2 gives -5.
    const struct {
        bool inset;
        float width, offset;
        float border, place;
    } cases[] = {
        {true, 0, 5, 1.1f, 1.1f},   // the theme width; the offset is not used when inset
        {true, 3, 0, 3, 3},
        {false, 0, 2, 1.1f, -3.1f},
        {false, 2, 3, 2, -5},
        {false, -1, 0, 1.1f, -1.1f},
    };
    Element* parent = a_.create_element<Element>(a_.get_root_element(), 0u, "div");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inset << " " << c.width << " " << c.offset);
        auto* border = a_.create_element<PseudoBorder>(parent, c.inset, c.width, c.offset);
        const docui::Element* rml = border->get_rml_element();
        for (Id id : {Id::BorderTopWidth, Id::BorderRightWidth, Id::BorderBottomWidth, Id::BorderLeftWidth}) {
            EXPECT_EQ(*rml->GetLocalProperty(id), dp(c.border));
        }
        for (Id id : {Id::Top, Id::Right, Id::Bottom, Id::Left}) EXPECT_EQ(*rml->GetLocalProperty(id), dp(c.place));
        EXPECT_EQ(rml->GetLocalProperty(Id::BorderTopColor), nullptr) << "no colour until the owner sets one";
        EXPECT_EQ(*rml->GetLocalProperty(Id::PointerEvents), docui::Property(0, docui::Unit::Keyword));
    }
}

TEST_F(ContainersTest, APseudoBorderLiesOnItsParentsEdgesInLayout) {
    Element* parent = a_.create_element<Element>(a_.get_root_element(), 0u, "div");
    // Makes the parent the reference box for the absolutely placed borders, so their offsets count
    // from its edges.
    parent->set_position(Position::Relative);
    parent->set_width(100);
    parent->set_height(50);
    auto* inset = a_.create_element<PseudoBorder>(parent, true, 0.0f, 0.0f);
    auto* around = a_.create_element<PseudoBorder>(parent, false, 2.0f, 3.0f);
    // Offsets and sizes are results of layout, so they can be read only after this call.
    draw();
    EXPECT_NEAR(inset->get_rml_element()->GetOffsetWidth(), 100 - 2 * 1.1f, 1e-3);
    // Width 2 plus offset 3 reaches 5 beyond each side, which makes 110 for a parent of 100.
    EXPECT_NEAR(around->get_rml_element()->GetOffsetWidth(), 100 + 2 * 5, 1e-3);
    EXPECT_NEAR(around->get_absolute_left(), parent->get_absolute_left() - 5, 1e-3);
}

TEST_F(ContainersTest, AFocusBorderPulsesOnlyWhileItsParentHasFocus) {
    Button* button = a_.create_element<Button>(a_.get_root_element(), "Go", ButtonStyle::Primary, 72u);
    Element* other = a_.create_element<Element>(a_.get_root_element(), 0u, "div");
    // Gives focus somewhere to go, so that the button can lose it later on.
    other->enable_focus();
    // The button's first child has to be the ring. The cast is unchecked, so the type name is
    // asserted before the ring is used further.
    auto* ring = static_cast<FocusBorder*>(button->get_children().front());
    ASSERT_EQ(ring->get_type_name(), "FocusBorder");
    const docui::Element* rml = ring->get_rml_element();
    auto colour = [&] { return rml->GetLocalProperty(Id::BorderLeftColor)->value.Get<Color>(); };
    // The lambda is called on the spot, so this is a fixed colour: the theme's light primary with
    // zero alpha, which hides the ring without removing its border.
    auto invisible = [&] {
        Color c = get_theme_color(ThemeColor::PrimaryL);
        c.alpha = 0;
        return c;
    }();
    // The exact shade depends on when the update runs, so any opaque colour between the two theme
    // colours is accepted. The test relies on the second being at least as bright as the first in
    // every channel.
    auto pulsing = [](Color c) {
        const Color from = get_theme_color(ThemeColor::Secondary), to = get_theme_color(ThemeColor::SecondaryL);
        return c.alpha == 255 && c.red >= from.red && c.red <= to.red && c.green >= from.green &&
               c.green <= to.green && c.blue >= from.blue && c.blue <= to.blue;
    };
    EXPECT_NEAR(rml->GetLocalProperty(Id::Top)->value.Get<float>(), -6.6f, 1e-5) << "wide offset";
    EXPECT_NEAR(rml->GetLocalProperty(Id::BorderTopLeftRadius)->value.Get<float>(), 16.4f, 1e-5);
    EXPECT_EQ(colour(), invisible);
    draw();
    a_.process_updates();
    EXPECT_EQ(colour(), invisible);

    ASSERT_TRUE(button->focus());
    EXPECT_EQ(colour(), invisible) << "nothing before the next update";
    a_.process_updates();
    EXPECT_TRUE(pulsing(colour()));
    a_.process_updates();
    EXPECT_TRUE(pulsing(colour())) << "it stays in the update list";

    ASSERT_TRUE(other->focus());
    // Losing focus does not touch the colour by itself. The ring keeps its last shade until the
    // next update hides it.
    EXPECT_TRUE(pulsing(colour()));
    a_.process_updates();
    EXPECT_EQ(colour(), invisible);
}

TEST_F(ContainersTest, AVerticalScrollContainerNeverGrowsPastItsParent) {
    Element* parent = a_.create_element<Element>(a_.get_root_element(), 0u, "div");
    parent->set_width(200);
    parent->set_height(100);
    auto* scroll = a_.create_element<ScrollContainer>(parent, ScrollDirection::Vertical);
    Element* content = a_.create_element<Element>(scroll, 0u, "div");
    content->set_width(150);
    // Five times the parent's height, so the container has to stop at 100 and scroll; the full 500
    // shows up only as its scroll height.
    content->set_height(500);
    draw();
    const docui::Element* rml = scroll->get_rml_element();
    EXPECT_FLOAT_EQ(rml->GetOffsetHeight(), 100);
    EXPECT_FLOAT_EQ(rml->GetOffsetWidth(), 200);
    EXPECT_FLOAT_EQ(rml->GetScrollHeight(), 500);
    docui::Element* mutable_rml = scroll->get_rml_element();
    EXPECT_EQ(mutable_rml->GetComputedValues().overflow_y, docui::Style::Overflow::Auto);
    // Only the vertical axis is made to scroll, and the horizontal one keeps its visible overflow.
    EXPECT_EQ(mutable_rml->GetComputedValues().overflow_x, docui::Style::Overflow::Visible);
}

TEST_F(ContainersTest, AContainerIsAFlexBoxOfItsDirectionAndAlignment) {
    // Column and centre both differ from the CSS defaults of row and flex-start, so the checks
    // would notice an argument that was not passed on.
    auto* box = a_.create_element<Container>(a_.get_root_element(), FlexDirection::Column, JustifyContent::Center,
                                             event_mask(EventType::Click));
    docui::Element* rml = box->get_rml_element();
    EXPECT_EQ(rml->GetComputedValues().display, docui::Style::Display::Flex);
    EXPECT_EQ(rml->GetComputedValues().flex_direction, docui::Style::FlexDirection::Column);
    EXPECT_EQ(rml->GetComputedValues().justify_content, docui::Style::JustifyContent::Center);
    EXPECT_EQ(box->get_events(), event_mask(EventType::Click));
}

} // namespace
} // namespace velkorui::test
