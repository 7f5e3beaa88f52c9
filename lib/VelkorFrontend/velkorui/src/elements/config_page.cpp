/*
 * Lays out a settings page as a column of header, two-column body and footer. The page creates all
 * three at once and keeps the header and footer hidden; the add and remove methods only switch
 * their display. The same two elements therefore serve for the page's whole life, and whatever was
 * put in them is still there when they are shown again. The page and the footer also hand the
 * rounded bottom corners back and forth.
 */
#include "velkorui/config_page.h"

namespace velkorui {

namespace {
constexpr float kBorder = theme::border_width;
constexpr float kRadius = theme::border_radius_large;
constexpr uint32_t kHorizontal = 3;

// One end of a bar: it takes the size of its content and is its own navigation container, so the
// controls inside it form one horizontal group.
Container* make_bar_side(Element* bar, JustifyContent justify) {
    Container* side = get_current_context().create_element<Container>(bar, FlexDirection::Row, justify, 0u);
    side->set_align_items(AlignItems::Center);
    side->set_width_auto();
    side->set_height_auto();
    side->set_flex_basis_auto();
    side->set_gap(8, Unit::Dp);
    side->set_as_navigation_container(kHorizontal);
    return side;
}

Element* make_column(Element* body) {
    Element* column = get_current_context().create_element<Element>(body, 0u, std::string("div"));
    // Both columns ask for the full width and shrink at the same rate, so they end up sharing the
    // body equally: in a body 800 wide each gives up 400.
    column->set_flex(1, 1, 100, Unit::Percent);
    column->set_width_auto();
    column->set_height_auto();
    column->set_padding(16, Unit::Dp);
    return column;
}
} // namespace

// The two sides are pushed to opposite ends by SpaceBetween. is_header decides which edge gets the
// dividing line, the one that faces the body, and only a footer gets rounded bottom corners
// because it closes off the page.
ConfigHeaderFooter::ConfigHeaderFooter(ResourceId id, Element* parent, bool is_header)
    : Element(id, parent, 0, "div") {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::SpaceBetween);
    set_width(100, Unit::Percent);
    set_height_auto();
    set_padding(20, Unit::Dp);
    set_background_color(ThemeColor::BGShadow);
    set_as_navigation_container(kHorizontal);
    if (is_header) {
        set_border_bottom_width(kBorder, Unit::Dp);
        set_border_bottom_color(ThemeColor::BorderSoft);
    } else {
        set_border_top_width(kBorder, Unit::Dp);
        set_border_top_color(ThemeColor::BorderSoft);
        set_border_bottom_left_radius(kRadius, Unit::Dp);
        set_border_bottom_right_radius(kRadius, Unit::Dp);
    }
    left = make_bar_side(this, JustifyContent::FlexStart);
    right = make_bar_side(this, JustifyContent::FlexEnd);
}

ConfigBody::ConfigBody(ResourceId id, Element* parent) : Element(id, parent, 0, "div") {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_grow(1);
    set_flex_shrink(1);
    set_flex_basis_auto();
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    left = make_column(this);
    right = make_column(this);
}

// Creation order is layout order here: header, body and footer are appended to a column, so moving
// one of these calls moves that part on the page.
ConfigPage::ConfigPage(ResourceId id, Element* parent, uint32_t events) : Element(id, parent, events, "div") {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex(1, 1, 100, Unit::Percent);
    set_flex_direction(FlexDirection::Column);
    set_justify_content(JustifyContent::SpaceBetween);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    const ContextId context = get_current_context();
    header = context.create_element<ConfigHeaderFooter>(this, true);
    header->set_display(Display::None);
    body = context.create_element<ConfigBody>(this);
    set_border_bottom_left_radius(kRadius, Unit::Dp);
    set_border_bottom_right_radius(kRadius, Unit::Dp);
    footer = context.create_element<ConfigHeaderFooter>(this, false);
    footer->set_display(Display::None);
}

// Calling this again is harmless to the content: it returns the same element each time, with
// whatever its sides already hold.
ConfigHeaderFooter* ConfigPage::add_header() {
    header->set_display(Display::Flex);
    return header;
}

void ConfigPage::remove_header() { header->set_display(Display::None); }

ConfigHeaderFooter* ConfigPage::add_footer() {
    footer->set_display(Display::Flex);
    // The visible footer now forms the bottom edge and has its own rounded corners, so the page's
    // are squared off.
    set_border_bottom_left_radius(0, Unit::Dp);
    set_border_bottom_right_radius(0, Unit::Dp);
    return footer;
}

// With the footer hidden, the page itself is the bottom edge again and takes back the radius it
// had after construction.
void ConfigPage::remove_footer() {
    footer->set_display(Display::None);
    set_border_bottom_left_radius(kRadius, Unit::Dp);
    set_border_bottom_right_radius(kRadius, Unit::Dp);
}

} // namespace velkorui
