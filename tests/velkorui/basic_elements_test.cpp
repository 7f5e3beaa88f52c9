/*
 * Drives buttons, labels, images and SVG icons in an open context and checks the properties set on
 * their docui elements, the callbacks they run and the pixels they draw. Elements are created
 * under the root, laid out by draw() and then worked through mouse calls on docui_context_. The
 * helpers local, dp and shown read the result back from the docui element, while theme builds the
 * expected colours from a theme colour and two alphas. Text changes are queued, so they need
 * process_updates before they can be read.
 */
#include "ui_fixture.h"

#include "velkorui/basic_elements.h"

#include <docui/input.h>
#include <docui/property_registry.h>

#include <fstream>

#include "temp_folder.h"

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;

// Gives null when the element has no such property of its own, which the tests for unknown styles
// use to show that nothing was set.
const docui::Property* local(const Element* element, Id id) { return element->get_rml_element()->GetLocalProperty(id); }

// Returns -1 for a property that is not set, a value none of the expected sizes has. A wrong unit
// is reported without stopping, and the number is still returned.
float dp(const Element* element, Id id) {
    const docui::Property* property = local(element, id);
    if (property == nullptr) return -1;
    EXPECT_EQ(property->unit, docui::Unit::Dp) << docui::StyleSheetSpecification::GetPropertyName(id);
    return property->value.Get<float>();
}

/// The background and top border colour that the docui element shows.
struct Shown {
    Color background, border;
    // Compares both colours in full, so one EXPECT_EQ covers the background and the border.
    friend bool operator==(const Shown&, const Shown&) = default;
};
// Prints the alphas because they are what changes between the states of one theme colour. The
// casts keep a byte from being printed as a character.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "background alpha " << int(s.background.alpha) << ", border alpha " << int(s.border.alpha);
}

// A colour that is not set comes back as a default Color, so a test that must tell unset from set
// asks local for null instead.
Shown shown(const Element* element) {
    const docui::Property* background = local(element, Id::BackgroundColor);
    const docui::Property* border = local(element, Id::BorderTopColor);
    return {background ? background->value.Get<Color>() : Color{},
            border ? border->value.Get<Color>() : Color{}};
}

// Takes the border alpha first and the background alpha second, the reverse of the member order in
// Shown. theme(Primary, 204, 13) is the primary colour with a border at 80 percent and a
// background at about 5 percent.
Shown theme(ThemeColor color, uint8_t border, uint8_t background) {
    Color c = get_theme_color(color);
    Shown s{c, c};
    s.border.alpha = border;
    s.background.alpha = background;
    return s;
}

class ButtonTest : public OpenContextFixture {
protected:
    /// A 72 dp button across the top of the document; the pointer starts away from it.
    Button* make_button(ButtonStyle style) {
        Button* button = a_.create_element<Button>(a_.get_root_element(), "Start", style, 72u);
        // The pointer is matched against laid-out boxes, so the new button needs a layout before
        // the mouse moves.
        draw();
        docui_context_->ProcessMouseMove(400, 500);
        return button;
    }
    void pointer_on() { docui_context_->ProcessMouseMove(400, 30); }
    void pointer_off() { docui_context_->ProcessMouseMove(400, 500); }
    // Leaves the pointer on the button, so a test that goes on to check the resting look or a
    // fresh entry has to call pointer_off.
    void click() {
        pointer_on();
        docui_context_->ProcessMouseButtonDown(docui::kMouseLeft);
        docui_context_->ProcessMouseButtonUp(docui::kMouseLeft);
    }
};

TEST_F(ButtonTest, SizeGivesPaddingHeightAndLabel) {
    // The height is the size less 2.2 dp: 72 gives 69.8, 48 gives 45.8 and 32 gives 29.8. The
    // padding does not follow the size in the same way, as 48 and 32 share 9.8.
    const struct {
        uint32_t size;
        float padding, height, label_size;
        uint32_t label_weight;
    } cases[] = {{72, 21.8f, 69.8f, 28, 700}, {48, 9.8f, 45.8f, 20, 400}, {32, 9.8f, 29.8f, 18, 400}};
    for (const auto& c : cases) {
        Button* button = a_.create_element<Button>(a_.get_root_element(), "Go", ButtonStyle::Primary, c.size);
        SCOPED_TRACE(c.size);
        EXPECT_FLOAT_EQ(dp(button, Id::PaddingLeft), c.padding);
        EXPECT_FLOAT_EQ(dp(button, Id::PaddingRight), c.padding);
        // Minimum and maximum equal the height, so layout can neither stretch nor squeeze the
        // button.
        for (Id id : {Id::Height, Id::MinHeight, Id::MaxHeight}) EXPECT_FLOAT_EQ(dp(button, id), c.height);
        EXPECT_FLOAT_EQ(dp(button->get_label(), Id::FontSize), c.label_size);
        // Comparing whole properties checks the unit together with the number, so the same weight
        // stored as a plain number would fail.
        EXPECT_EQ(*local(button->get_label(), Id::FontWeight),
                  docui::Property(int(c.label_weight), docui::Unit::Keyword));
    }
}

TEST_F(ButtonTest, ClickRunsThePressedCallbacksInOrderOnlyWhileEnabled) {
    Button* button = make_button(ButtonStyle::Primary);
    std::vector<int> log;
    button->add_pressed_callback([&] { log.push_back(1); });
    button->add_pressed_callback(nullptr);
    button->add_pressed_callback([&] { log.push_back(2); });
    click();
    EXPECT_EQ(log, (std::vector<int>{1, 2})) << "the empty callback is skipped";

    // The first click left the pointer on the button. Moving it away first makes the second click
    // enter a button that is already disabled, which is what the hover check needs.
    pointer_off();
    button->set_enabled(false);
    log.clear();
    click();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(button->is_style_enabled("hover"));
    EXPECT_EQ(local(button, Id::Cursor)->value.Get<std::string>(), "");
    // Keyword 0 takes the button out of focus handling; an enabled clickable has 1 here.
    EXPECT_EQ(*local(button, Id::Focus), docui::Property(0, docui::Unit::Keyword));
}

// The disabled alphas are a quarter of the enabled ones, rounded down. Resting 204 and 13 become
// 51 and 3, and hovered 255 and 77 become 63 and 19.
TEST_F(ButtonTest, StateColoursFollowHoverAndDisabling) {
    Button* button = make_button(ButtonStyle::Primary);
    EXPECT_EQ(shown(button), theme(ThemeColor::Primary, 204, 13));
    pointer_on();
    EXPECT_EQ(shown(button), theme(ThemeColor::Primary, 255, 77));
    button->set_enabled(false);
    EXPECT_EQ(shown(button), theme(ThemeColor::Primary, 63, 19)) << "hover disabled while the pointer stays";
    // The pointer has not moved since it entered, so enabling must bring back the hover colours
    // without a new mouse event.
    button->set_enabled(true);
    EXPECT_EQ(shown(button), theme(ThemeColor::Primary, 255, 77));
    button->set_enabled(false);
    pointer_off();
    EXPECT_EQ(shown(button), theme(ThemeColor::Primary, 51, 3));
    EXPECT_EQ(local(button, Id::Color)->value.Get<Color>(), (Color{0xCC, 0xCC, 0xCC, 128}));
}

TEST_F(ButtonTest, ColourStylesTable) {
    // Tertiary and Basic both use the elevated colour. Tertiary hovers with a background of 26
    // where the stronger styles have 77, and Basic is fully transparent until the pointer is on
    // it.
    const struct {
        ButtonStyle style;
        ThemeColor family;
        Shown resting, hover;
    } cases[] = {
        {ButtonStyle::Secondary, ThemeColor::Secondary, theme(ThemeColor::Secondary, 204, 13),
         theme(ThemeColor::Secondary, 255, 77)},
        {ButtonStyle::Tertiary, ThemeColor::Elevated, theme(ThemeColor::Elevated, 204, 13),
         theme(ThemeColor::Elevated, 255, 26)},
        {ButtonStyle::Danger, ThemeColor::Danger, theme(ThemeColor::Danger, 204, 13),
         theme(ThemeColor::Danger, 255, 77)},
        {ButtonStyle::Basic, ThemeColor::Elevated, theme(ThemeColor::Elevated, 0, 0),
         theme(ThemeColor::Elevated, 26, 26)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        Button* button = make_button(c.style);
        EXPECT_EQ(shown(button), c.resting);
        pointer_on();
        EXPECT_EQ(shown(button), c.hover);
        // pointer_on aims at the top of the document, so the old button has to go before the next
        // one can take its place there.
        a_.destroy_element(button);
    }
}

TEST_F(ButtonTest, AnUnknownStyleColoursNothingUntilAKnownOne) {
    // 9 is outside the named styles. The button stores and reports it but sets no colours for it.
    Button* button = make_button(ButtonStyle(9));
    EXPECT_EQ(button->get_style(), ButtonStyle(9));
    EXPECT_EQ(local(button, Id::BackgroundColor), nullptr);
    pointer_on();
    EXPECT_EQ(local(button, Id::BackgroundColor), nullptr) << "no state styles";
    // The pointer is already on the button when the style is set, yet the resting colours are
    // expected. The hover colours follow once it leaves and enters again.
    button->set_style(ButtonStyle::Primary);
    EXPECT_EQ(shown(button), theme(ThemeColor::Primary, 204, 13));
    pointer_off();
    pointer_on();
    EXPECT_EQ(shown(button), theme(ThemeColor::Primary, 255, 77));
    // An unknown style leaves the last colours in place and does not clear them, so the hovered
    // primary look stays.
    button->set_style(ButtonStyle(9));
    EXPECT_EQ(button->get_style(), ButtonStyle(9));
    EXPECT_EQ(shown(button), theme(ThemeColor::Primary, 255, 77)) << "9 changes no colour";
}

TEST_F(ButtonTest, SetTextChangesTheLabelAtTheNextUpdate) {
    Button* button = make_button(ButtonStyle::Primary);
    a_.process_updates();
    docui::Element* label = button->get_label()->get_rml_element();
    // Reads the label's text node directly, so the lambda shows what docui holds now and not what
    // is still queued.
    auto text = [&] { return static_cast<docui::ElementText*>(label->GetChild(0))->GetText(); };
    EXPECT_EQ(text(), "Start");
    // The angle brackets must come out as typed, which shows that the text is not parsed as
    // markup.
    button->set_text("Go <on>");
    EXPECT_EQ(text(), "Start");
    a_.process_updates();
    EXPECT_EQ(text(), "Go <on>");
    EXPECT_EQ(button->get_rml_element()->GetNumChildren(), 2) << "the focus ring and the label only";
}

TEST_F(ButtonTest, LabelStylesSelectTheirTypography) {
    const struct {
        LabelStyle style;
        float size;
    } cases[] = {{LabelStyle::Small, 18}, {LabelStyle::Normal, 20}, {LabelStyle::Large, 28}, {LabelStyle::Huge, 36},
                 {LabelStyle(7), -1}};
    for (const auto& c : cases) {
        Label* label = a_.create_element<Label>(a_.get_root_element(), "x", c.style);
        EXPECT_FLOAT_EQ(dp(label, Id::FontSize), c.size) << int(c.style);
    }
    Label* label = a_.create_element<Label>(a_.get_root_element(), "x", LabelStyle(7));
    // The size of -1 above means no font size was set for style 7; the other typography properties
    // must be missing as well.
    for (Id id : {Id::FontWeight, Id::LineHeight, Id::LetterSpacing}) EXPECT_EQ(local(label, id), nullptr);
}

class ImageTest : public ButtonTest {
protected:
    // Puts the element in a 24 dp square at 10, 10, outside the normal flow. It covers 10 to 34 on
    // both axes, so 32, 32 is inside and 36, 36 is outside.
    template <typename T> T* place(std::string_view src) {
        T* element = a_.create_element<T>(a_.get_root_element(), src);
        element->set_position(Position::Absolute);
        element->set_left(10);
        element->set_top(10);
        element->set_width(24, Unit::Dp);
        element->set_height(24, Unit::Dp);
        return element;
    }
};

TEST_F(ImageTest, AnImageOfARegisteredTextureNameDrawsItsPixels) {
    const Color green{0, 200, 0, 255};
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {green.red, green.green, green.blue, green.alpha});
    // Four green pixels of 4 bytes each make the 2 x 2 texture. It is registered under its name
    // before the image that asks for that name is created.
    render_.AddImage("mod-texture", {2, 2}, pixels);
    Image* image = place<Image>("mod-texture");
    EXPECT_EQ(image->get_type_name(), "ImageView");
    // Black is painted before drawing so that a pixel outside the square has a known colour to be
    // compared with.
    render_.Clear({0, 0, 0, 255});
    draw();
    EXPECT_EQ(render_.GetPixel(20, 20), green);
    EXPECT_EQ(render_.GetPixel(40, 40), (Color{0, 0, 0, 255}));
}

TEST_F(ImageTest, AnSvgIsTintedByItsImageColour) {
    velkor::test::TempFolder folder("velkorui_svg");
    const std::filesystem::path file = folder.path() / "square.svg";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the icon is given its path.
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                           "<rect width=\"4\" height=\"4\" fill=\"currentColor\"/></svg>";
    Svg* icon = place<Svg>(file.string());
    icon->set_property(Id::ImageColor, docui::Property(Color{255, 0, 0, 255}, docui::Unit::Colour));
    render_.Clear({0, 0, 0, 255});
    draw();
    // The points run along the diagonal from near one corner to near the other, so the 4 x 4
    // drawing must have been scaled to fill the whole square.
    for (auto [x, y] : {std::pair{12, 12}, std::pair{22, 22}, std::pair{32, 32}}) {
        EXPECT_EQ(render_.GetPixel(x, y), (Color{255, 0, 0, 255})) << x << "," << y;
    }
    EXPECT_EQ(render_.GetPixel(36, 36), (Color{0, 0, 0, 255})) << "24 dp wide";
}

} // namespace
} // namespace velkorui::test
