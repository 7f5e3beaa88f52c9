/*
 * Builds the panel that shows one mod and fills it on request. The constructor lays out a header,
 * a scrolling body and a footer once, and set_mod_details then only changes texts, states and
 * visibility on those same elements. User input travels the other way: the toggle and the button
 * call on_enable and on_configure, which the panel's owner supplies.
 */
#include "velkorui/mod_details_panel.h"

#include "velkor/mods.h"

namespace velkorui {

namespace {
constexpr uint32_t kHorizontal = 3;
constexpr float kBorder = theme::border_width;
} // namespace

// Children are made in the context that is current during construction and are kept as plain
// pointers, which the later methods use without a null check.
ModDetailsPanel::ModDetailsPanel(ResourceId id, Element* parent) : Element(id, parent, 0, "div") {
    ContextId context = get_current_context();
    set_flex_grow(1);
    set_flex_shrink(1);
    // A basis above 100% works only together with the shrink of 1. Beside a sibling with basis
    // 100% and shrink 1 in a row 900 wide, the bases are 1800 and 900; the 1800 of excess is taken
    // off in the same proportion, which leaves 600 and 300.
    set_flex_basis(200, Unit::Percent);
    set_height(100, Unit::Percent);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_background_color(ThemeColor::BGOverlay);

    header = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    header->set_flex_grow(0);
    // Without shrink the header keeps its content height however long the body's text is; the
    // footer is set up the same way.
    header->set_flex_shrink(0);
    header->set_flex_basis_auto();
    header->set_padding(16, Unit::Dp);
    header->set_gap(16, Unit::Dp);
    header->set_background_color(ThemeColor::BGShadow);
    header->set_border_bottom_width(kBorder, Unit::Dp);
    header->set_border_bottom_color(ThemeColor::BorderSoft);

    thumbnail_box = context.create_element<Container>(header, FlexDirection::Column, JustifyContent::SpaceEvenly, 0u);
    thumbnail_box->set_flex(0, 0);
    thumbnail_box->set_flex_basis_auto();
    thumbnail = context.create_element<Image>(thumbnail_box, "");
    thumbnail->set_width(100, Unit::Dp);
    thumbnail->set_height(100, Unit::Dp);
    thumbnail->set_background_color(ThemeColor::BGOverlay);

    title_column = context.create_element<Container>(header, FlexDirection::Column, JustifyContent::SpaceEvenly, 0u);
    // The column takes the width the thumbnail box leaves and gives way first, so a long name does
    // not squeeze the picture.
    title_column->set_flex(1, 1, 100, Unit::Percent);
    title_column->set_text_align(TextAlign::Left);
    name_label = context.create_element<Label>(title_column, LabelStyle::Huge);
    version_label = context.create_element<Label>(title_column, LabelStyle::Large);

    body = context.create_element<ScrollContainer>(this, ScrollDirection::Vertical);
    body->set_text_align(TextAlign::Left);
    body->set_padding(16, Unit::Dp);
    authors_label = context.create_element<Label>(body, LabelStyle::Large);
    authors_label->set_margin_bottom(16, Unit::Dp);
    description_label = context.create_element<Label>(body, LabelStyle::Large);
    // A mod's own texts break inside a word that is wider than the panel: the panel keeps its
    // share of the row whatever they hold.
    for (Label* text : {name_label, authors_label, description_label}) text->set_overflow_wrap(OverflowWrap::Anywhere);

    footer = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::SpaceBetween, 0u);
    footer->set_as_navigation_container(kHorizontal);
    footer->set_flex(0, 0);
    footer->set_flex_basis_auto();
    footer->set_padding(16, Unit::Dp);
    footer->set_border_top_width(kBorder, Unit::Dp);
    footer->set_border_top_color(ThemeColor::BorderSoft);
    footer->set_background_color(ThemeColor::BGShadow);

    toggle_row = context.create_element<Container>(footer, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    toggle_row->set_align_items(AlignItems::Center);
    toggle_row->set_gap(16, Unit::Dp);
    enable_toggle = context.create_element<Toggle>(toggle_row, ToggleSize::Large);
    // on_enable is tested when the toggle changes, not here, so it may be assigned after
    // construction or left empty. The configure button treats on_configure the same way.
    enable_toggle->add_checked_callback([this](bool checked) {
        if (on_enable) on_enable(checked);
    });
    note_label = context.create_element<Label>(toggle_row, LabelStyle::Small);
    note_label->set_color(ThemeColor::Primary);

    configure_button = context.create_element<Button>(footer, "Configure", ButtonStyle::Secondary, 72u);
    configure_button->add_pressed_callback([this] {
        if (on_configure) on_configure();
    });
}

void ModDetailsPanel::set_mod_details(const velkor::mods::ModDetails& details_, const std::string& thumbnail_source,
                                      bool enabled, bool toggle_enabled, bool show_note, bool configure_enabled,
                                      uint32_t known_issue) {
    // The panel keeps its own copy, and the texts below are read from that copy.
    details = details_;
    thumbnail->set_src(thumbnail_source);
    name_label->set_text(details.display_name);
    version_label->set_text(details.version.to_string());
    std::string authors = "Authors:";
    // Authors {"A", "B"} give "Authors: A, B"; an empty list leaves just "Authors:".
    for (size_t i = 0; i < details.authors.size(); ++i) authors += (i == 0 ? " " : ", ") + details.authors[i];
    authors_label->set_text(authors);
    description_label->set_text(details.description);
    enable_toggle->set_checked(enabled);
    enable_toggle->set_enabled(toggle_enabled);
    configure_button->set_enabled(configure_enabled);
    // Display::None also takes the note out of the layout. Its old text stays in the label, which
    // is why the text is set only when the note is shown.
    note_label->set_display(show_note ? Display::Block : Display::None);
    if (show_note) {
        // A nonzero known issue takes precedence over the dependency text; zero means there is
        // none to report.
        note_label->set_text(known_issue != 0
                                 ? velkor::mods::known_issue_to_string(static_cast<velkor::mods::KnownIssue>(known_issue))
                                 : std::string("A currently enabled mod requires this mod"));
    }
}

// Locks the toggle without touching its checked state or the note. The next set_mod_details
// decides again through toggle_enabled.
void ModDetailsPanel::disable_toggle() { enable_toggle->set_enabled(false); }

} // namespace velkorui
