// The reusable controls, headless on the software render interface with the interface's clock
// stepped by the tests.
#include "ui_fixture.h"

#include "velkorui/buttons.h"
#include "velkorui/config_page.h"
#include "velkorui/inputs.h"
#include "velkorui/tabs.h"
#include "velkorui/toggle.h"

#include <docui/controls.h>
#include <docui/input.h>
#include <docui/property_registry.h>

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;

// Nanoseconds. The value carries over from one test to the next, so tests that need a certain
// phase of an animation assign it, while the toggle tests only add to it.
int64_t g_now = 1'000'000'000;
int64_t test_clock() { return g_now; }

const docui::Property* local(const Element* element, Id id) { return element->get_rml_element()->GetLocalProperty(id); }

// Gives -1 for a property that isn't set, so a check for 0 can't pass on a missing one. The unit
// is dropped: the slider thumb's Left of 55, for example, is its place on a 0 to 100 range.
float length(const Element* element, Id id) {
    const docui::Property* property = local(element, id);
    return property == nullptr ? -1 : property->value.Get<float>();
}

Color colour(const Element* element, Id id) {
    const docui::Property* property = local(element, id);
    return property == nullptr ? Color{} : property->value.Get<Color>();
}

Color theme_alpha(ThemeColor color, int alpha) {
    Color c = get_theme_color(color);
    c.alpha = static_cast<uint8_t>(alpha);
    return c;
}

/// The text of the docui element's text nodes, in order.
std::string node_text(const docui::Element* node) {
    // A text node ends the walk. Other nodes add the text of their children in order and with no
    // separator, so text split over several nodes reads as one string.
    if (const auto* text = dynamic_cast<const docui::ElementText*>(node)) return text->GetText();
    std::string out;
    for (int i = 0; i < node->GetNumChildren(); ++i) out += node_text(node->GetChild(i));
    return out;
}

// Reads what docui would display, not what the control has stored, so a label that was never
// pushed to its element is noticed.
std::string shown_text(const Element* element) { return node_text(element->get_rml_element()); }

class ControlsTest : public OpenContextFixture {
protected:
    void SetUp() override {
        OpenContextFixture::SetUp();
        // Pulses and slides take their time from this clock, so a test decides exactly how much
        // time passes between two update passes.
        detail::set_ui_clock(&test_clock);
    }
    void TearDown() override {
        // The clock is a global setting, so it is taken out again before the next test's fixture
        // starts.
        detail::set_ui_clock(nullptr);
        OpenContextFixture::TearDown();
    }
    Element* root() { return a_.get_root_element(); }
    /// One update pass of the context, then layout and paint.
    void frame() {
        // Updates go first because they can change styles, and the layout that follows has to see
        // those changes. Positions such as get_absolute_left() are read after a frame for the same
        // reason.
        a_.process_updates();
        draw();
    }
    // Dispatched straight to the element, with no hit test by docui. The position doesn't matter,
    // and a disabled control receives the event too, so it has to refuse it by itself.
    void click(Element* element) { element->dispatch_event({EventType::Click, EventClick{0, 0}}); }
    // Handles the three on/off events only; another type sends nothing.
    void send(Element* element, EventType type, bool active) {
        if (type == EventType::Focus) element->dispatch_event({type, EventFocus{active}});
        if (type == EventType::Hover) element->dispatch_event({type, EventHover{active}});
        if (type == EventType::Enable) element->dispatch_event({type, EventEnable{active}});
    }
};

// Slider.

class SliderTest : public ControlsTest {
protected:
    Slider* make_slider(SliderType type, double step) {
        Slider* slider = a_.create_element<Slider>(root(), type);
        slider->set_min_value(0);
        slider->set_max_value(100);
        slider->set_step_value(step);
        slider->add_value_changed_callback([this](double v) { reported_.push_back(v); });
        // An empty callback must be skipped when values are reported, since calling an empty
        // std::function throws. The other controls' tests add one for the same reason.
        slider->add_value_changed_callback({});
        // Lays the track out. Before this it has no usable width, and press_at() multiplies by
        // that width.
        frame();
        return slider;
    }
    /// A left press on the track at a fraction of its width.
    void press_at(Slider* slider, double fraction) {
        // Turns a fraction into a position on the screen, so the slider has to compute the value
        // back from x. With a range of 0 to 100, a fraction of 0.52 means a value of 52 before
        // snapping.
        Clickable* track = slider->get_track();
        const float x = track->get_absolute_left() + static_cast<float>(fraction) * track->get_client_width();
        track->dispatch_event({EventType::MouseButton, EventMouseButton{x, track->get_absolute_top(),
                                                                        MouseButton::Left, true}});
    }
    std::string label(Slider* slider) {
        frame();
        return shown_text(slider->get_value_label());
    }
    std::vector<double> reported_;
};

// With step 5, a press at 52 snaps down to 50 and one at 53 up to 55. Callbacks get the snapped
// numbers, and set_value(0) adds no report of its own.
TEST_F(SliderTest, PressesSnapToTheStepAndReportTheSnappedValue) {
    Slider* slider = make_slider(SliderType::Integer, 5);
    slider->set_value(0);
    press_at(slider, 0.52);
    EXPECT_EQ(slider->get_value(), 50);
    press_at(slider, 0.53);
    EXPECT_EQ(slider->get_value(), 55);
    EXPECT_EQ(reported_, (std::vector<double>{50, 55}));
    EXPECT_EQ(label(slider), "55");
    EXPECT_FLOAT_EQ(length(slider->get_thumb(), Id::Left), 55);
}

TEST_F(SliderTest, LabelFormatsOfTheThreeTypes) {
    // Percent and Integer cut toward zero: 99.9 shows 99% and -2.7 shows -2. Double rounds to its
    // precision, but 1.005 is stored slightly below that value and shows 1.00, and 0.25 is an
    // exact tie that goes to the even digit, 0.2. A type outside the enum is shown like Integer.
    const struct {
        SliderType type;
        int precision;
        double value;
        const char* shown;
    } cases[] = {{SliderType::Percent, 0, 99.9, "99%"},  {SliderType::Integer, 0, -2.7, "-2"},
                 {SliderType::Double, 2, 1.005, "1.00"}, {SliderType::Double, 1, 0.25, "0.2"},
                 {SliderType::Double, 0, 50, "50"},      {static_cast<SliderType>(7), 0, 7.9, "7"}};
    for (const auto& c : cases) {
        // Step 0 turns snapping off, so the values reach the label as given.
        Slider* slider = make_slider(c.type, 0);
        slider->set_precision(c.precision);
        slider->set_value(c.value);
        EXPECT_EQ(label(slider), c.shown) << c.value;
    }
    // set_value() is the program's own change and doesn't report; presses, keys and drags do.
    EXPECT_TRUE(reported_.empty());
}

TEST_F(SliderTest, KeysStepWithinTheRangeAndStepZeroIgnoresThem) {
    Slider* snapping = make_slider(SliderType::Integer, 5);
    snapping->set_value(100);
    // 100 + 5 would leave the range. The value stays at 100, and an unchanged value isn't
    // reported.
    snapping->dispatch_event({EventType::Navigate, EventNavigate{NavDirection::Right}});
    EXPECT_TRUE(reported_.empty()) << "right at the maximum calls nothing";
    snapping->dispatch_event({EventType::Navigate, EventNavigate{NavDirection::Left}});
    // Up is not a stepping direction here, so 95 from the key before stays the only report.
    snapping->dispatch_event({EventType::Navigate, EventNavigate{NavDirection::Up}});
    EXPECT_EQ(reported_, (std::vector<double>{95}));

    reported_.clear();
    // A new slider starts at 50. Step 0 means there is no distance for a key to move, but a press
    // still picks a value freely.
    Slider* free = make_slider(SliderType::Integer, 0);
    free->dispatch_event({EventType::Navigate, EventNavigate{NavDirection::Right}});
    free->dispatch_event({EventType::Navigate, EventNavigate{NavDirection::Left}});
    EXPECT_EQ(free->get_value(), 50);
    EXPECT_TRUE(reported_.empty());
    press_at(free, 0.37);
    ASSERT_EQ(reported_.size(), 1u);
    // Only near 37, because the value is computed back from a float position on the laid-out
    // track.
    EXPECT_NEAR(reported_[0], 37, 0.5);
}

TEST_F(SliderTest, PressingTheThumbOnlyFocusesAndDraggingItMovesTheValue) {
    Slider* slider = make_slider(SliderType::Integer, 0);
    Clickable* thumb = slider->get_thumb();
    Clickable* track = slider->get_track();
    const float far_right = track->get_absolute_left() + 0.8f * track->get_client_width();
    // The press carries the x of 80% of the track. If the thumb passed it on as a track press, the
    // value would jump to 80; instead it stays at 50 and the slider, not the thumb, takes the
    // focus.
    thumb->dispatch_event({EventType::MouseButton, EventMouseButton{far_right, 0, MouseButton::Left, true}});
    EXPECT_EQ(slider->get_value(), 50);
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(a_.get_focused_element(), slider);
    // Start, Move and End share one position, so the first change is reported and the rest find
    // the value already there.
    for (DragPhase phase : {DragPhase::Start, DragPhase::Move, DragPhase::End}) {
        thumb->dispatch_event({EventType::Drag, EventDrag{far_right, 0, phase}});
    }
    ASSERT_EQ(reported_.size(), 1u) << "the same place reports once";
    EXPECT_NEAR(reported_[0], 80, 0.5);
}

TEST_F(SliderTest, ThumbStaysOnTheBarForOutOfRangeAndEmptyRanges) {
    Slider* slider = make_slider(SliderType::Integer, 0);
    // The value itself is kept at 250 and shown so; only the thumb's place is limited to 100.
    slider->set_value(250);
    EXPECT_FLOAT_EQ(length(slider->get_thumb(), Id::Left), 100);
    EXPECT_EQ(label(slider), "250");
    // An empty range has width 0, so placing the thumb by division would give 0/0 for 40 and 1/0
    // for 41. Both have to end at 0.
    slider->set_min_value(40);
    slider->set_max_value(40);
    slider->set_value(40);
    EXPECT_FLOAT_EQ(length(slider->get_thumb(), Id::Left), 0);
    slider->set_value(41);
    EXPECT_FLOAT_EQ(length(slider->get_thumb(), Id::Left), 0);
}

TEST_F(SliderTest, DisabledThumbIsGreyAndFocusedThumbPulses) {
    Slider* slider = make_slider(SliderType::Integer, 0);
    send(slider, EventType::Focus, true);
    // The pulse period is 750 ms: 1125 ms is one period plus 375 ms, the half way point.
    g_now = 1'125'000'000; // mid-period: Secondary
    frame();
    EXPECT_EQ(colour(slider->get_thumb(), Id::BackgroundColor), get_theme_color(ThemeColor::Secondary));
    // The slider still has the focus, so this also checks that the disabled grey wins over the
    // pulse.
    slider->set_enabled(false);
    frame();
    EXPECT_EQ(colour(slider->get_thumb(), Id::BackgroundColor), get_theme_color(ThemeColor::BW25));
    press_at(slider, 0.9);
    EXPECT_TRUE(reported_.empty());
}

// Radio group.

class RadioTest : public ControlsTest {
protected:
    Radio* make_radio() {
        Radio* radio = a_.create_element<Radio>(root());
        // Added before the options, so that a report from the first option being selected on its
        // own would be caught.
        radio->add_index_changed_callback([this](unsigned i) { reported_.push_back(i); });
        radio->add_index_changed_callback({});
        for (const char* text : {"Off", "Low", "High"}) radio->add_option(text);
        frame();
        return radio;
    }
    std::vector<unsigned> reported_;
};

TEST_F(RadioTest, FirstOptionIsCheckedWithoutCallbackAndClicksReport) {
    Radio* radio = make_radio();
    const std::vector<RadioOption*>& options = radio->get_options();
    EXPECT_TRUE(options[0]->is_style_enabled("checked"));
    EXPECT_TRUE(options[0]->is_nav_selected());
    EXPECT_TRUE(reported_.empty());
    // Option 0 is already selected, and a click that changes nothing isn't reported.
    click(options[0]);
    EXPECT_TRUE(reported_.empty()) << "the selected option reports nothing";
    click(options[2]);
    EXPECT_EQ(reported_, (std::vector<unsigned>{2}));
    EXPECT_FALSE(options[0]->is_style_enabled("checked"));
    EXPECT_TRUE(options[2]->is_style_enabled("checked"));
    EXPECT_EQ(std::get<uint32_t>(radio->get_input_value()), 2u);
}

TEST_F(RadioTest, InputValuesSelectWithoutCallbacks) {
    Radio* radio = make_radio();
    const struct {
        ElementValue value;
        uint32_t index;
    } cases[] = {{2.9f, 2}, {1.2, 1}, {std::monostate{}, 1}, {0u, 0}, {7u, 7}};
    // The rows share one radio and depend on their order: the empty value has to leave the 1 set
    // by the row before it. Fractions are cut, 2.9 to 2, and 7 is kept as the index although there
    // are three options.
    for (const auto& c : cases) {
        radio->set_input_value(c.value);
        EXPECT_EQ(radio->get_index(), c.index);
    }
    EXPECT_FALSE(radio->get_options()[0]->is_style_enabled("checked")) << "an index past the options checks none";
    EXPECT_TRUE(reported_.empty());
}

// Options form a row. Left and right lead to the neighbouring option inside it, and to the group's
// own target at the two ends, while up applies to each option. The group's navigation is set after
// the options exist, so the setters have to pass it on to them.
TEST_F(RadioTest, NavigationOfTheGroupReachesItsEndOptions) {
    Radio* radio = make_radio();
    Element* above = a_.create_element<Element>(root(), 0u, std::string("div"));
    above->set_id("above");
    radio->set_nav_manual(NavDirection::Left, "#left");
    radio->set_nav(NavDirection::Up, above);
    radio->set_nav_none(NavDirection::Right);
    const std::vector<RadioOption*>& options = radio->get_options();
    const auto nav = [](Element* e, Id id) {
        const docui::Property* p = local(e, id);
        return p == nullptr ? std::string("unset") : p->ToString(id);
    };
    EXPECT_EQ(nav(options[0], Id::NavLeft), nav(radio, Id::NavLeft));
    // The form in which a navigation target prints: the id with a leading #, in quotes.
    const auto to = [](Element* e) { return "\"#" + e->get_id() + "\""; };
    EXPECT_EQ(nav(options[1], Id::NavLeft), to(options[0]));
    EXPECT_EQ(nav(options[1], Id::NavRight), to(options[2]));
    EXPECT_EQ(nav(options[2], Id::NavRight), nav(radio, Id::NavRight));
    // The group's right is none. The middle option must not take it over, or the last option could
    // no longer be reached from it.
    EXPECT_NE(nav(options[1], Id::NavRight), nav(radio, Id::NavRight));
    for (RadioOption* option : options) EXPECT_EQ(nav(option, Id::NavUp), to(above));
}

// Only the group is disabled by the test; the flag and the "disabled" style both have to reach the
// options.
TEST_F(RadioTest, DisablingTheGroupDisablesEveryOption) {
    Radio* radio = make_radio();
    radio->set_enabled(false);
    frame();
    for (RadioOption* option : radio->get_options()) {
        EXPECT_FALSE(option->is_enabled());
        EXPECT_TRUE(option->is_style_enabled("disabled"));
    }
}

// Toggle.

class ToggleTest : public ControlsTest {
protected:
    /// Update passes at 60 frames a second until the knob stops; the number of steps.
    int run_slide(Toggle* toggle, int limit = 100) {
        // Counts the passes that moved the knob. The pass that finds it still breaks out before
        // the increment, so a knob that never moves gives 0, and the limit ends a slide that
        // wouldn't stop.
        int steps = 0;
        float before = toggle->get_knob_position();
        for (; steps < limit; ++steps) {
            g_now += 1'000'000'000 / 60;
            a_.process_updates();
            if (toggle->get_knob_position() == before) break;
            before = toggle->get_knob_position();
        }
        return steps;
    }
};

// The knob is at its end, 34 for Small and 80 for Large, with no update pass in between, so
// set_checked() writes the position itself and starts no slide.
TEST_F(ToggleTest, SetCheckedJumpsWithoutCallback) {
    for (const auto& [size, on] : {std::pair{ToggleSize::Small, 34.0f}, std::pair{ToggleSize::Large, 80.0f}}) {
        Toggle* toggle = a_.create_element<Toggle>(root(), size);
        int calls = 0;
        toggle->add_checked_callback([&](bool) { ++calls; });
        toggle->set_checked(true);
        EXPECT_EQ(toggle->get_knob_position(), on);
        EXPECT_FLOAT_EQ(length(toggle->get_knob(), Id::Left), on);
        EXPECT_TRUE(toggle->is_style_enabled("checked"));
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(ToggleTest, ClickSlidesInThreeFramesAndAClickMidwayReverses) {
    Toggle* toggle = a_.create_element<Toggle>(root(), ToggleSize::Small);
    std::vector<bool> reported;
    toggle->add_checked_callback([&](bool on) { reported.push_back(on); });
    toggle->add_checked_callback({});
    frame();
    click(toggle);
    // The small knob travels 34 at 740 a second, about 12.33 in a frame: 12.33, 24.67, then the
    // end at 34.
    EXPECT_EQ(run_slide(toggle), 3);
    EXPECT_EQ(toggle->get_knob_position(), 34);

    click(toggle);
    g_now += 1'000'000'000 / 60;
    a_.process_updates();
    const float midway = toggle->get_knob_position();
    // One frame back from the end, 34 - 12.33 = 21.67.
    EXPECT_NEAR(midway, 34 - 740.0f / 60, 0.01);
    click(toggle);
    g_now += 1'000'000'000 / 60;
    a_.process_updates();
    // 21.67 + 12.33 is 34 again. A slide started over from the off end would be at 12.33 here.
    EXPECT_NEAR(toggle->get_knob_position(), 34, 0.01) << "reversed from where the knob was";
    // Each click reports at once, the one in mid-slide included, without waiting for the knob to
    // arrive.
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true}));
}

TEST_F(ToggleTest, DisabledToggleIgnoresClicksAndHover) {
    Toggle* toggle = a_.create_element<Toggle>(root(), ToggleSize::Large);
    toggle->set_enabled(false);
    frame();
    click(toggle);
    send(toggle, EventType::Hover, true);
    EXPECT_FALSE(toggle->is_checked());
    EXPECT_FALSE(toggle->is_style_enabled("hover"));
    EXPECT_TRUE(toggle->get_knob()->is_style_enabled("disabled"));
}

// Both icons stay visible; the one for the current state has full opacity and the other half. No
// frame is run, so the opacities have to be written at construction and in set_checked() itself.
TEST_F(ToggleTest, IconToggleShowsTheIconOfItsState) {
    IconToggle* toggle = a_.create_element<IconToggle>(root(), "icons/Keyboard.svg", "icons/Cont.svg", ToggleSize::Small);
    EXPECT_FLOAT_EQ(length(toggle->get_icon_off(), Id::Opacity), 1);
    EXPECT_FLOAT_EQ(length(toggle->get_icon_on(), Id::Opacity), 0.5f);
    EXPECT_EQ(colour(toggle->get_knob(), Id::BackgroundColor), get_theme_color(ThemeColor::Secondary));
    toggle->set_checked(true);
    EXPECT_FLOAT_EQ(length(toggle->get_icon_off(), Id::Opacity), 0.5f);
    EXPECT_FLOAT_EQ(length(toggle->get_icon_on(), Id::Opacity), 1);
    EXPECT_FLOAT_EQ(length(toggle->get_icon_on(), Id::Width), 12);
}

// Text input.

TEST_F(ControlsTest, TextInputReportsEveryEditAndMasksAPassword) {
    TextInput* name = a_.create_element<TextInput>(root(), true);
    TextInput* secret = a_.create_element<TextInput>(root(), false);
    std::vector<std::string> names, secrets;
    name->add_text_changed_callback([&](const std::string& t) { names.push_back(t); });
    secret->add_text_changed_callback([&](const std::string& t) { secrets.push_back(t); });
    name->add_text_changed_callback({});
    frame();

    ASSERT_TRUE(name->focus());
    EXPECT_EQ(colour(name, Id::BorderTopColor), get_theme_color(ThemeColor::Primary));
    // docui sends typed text to the focused element, so focus() has to come first. The two letters
    // arrive as one edit, and the backspace is the second.
    docui_context_->ProcessTextInput("ab");
    docui_context_->ProcessKeyDown(docui::Key::Backspace);
    EXPECT_EQ(names, (std::vector<std::string>{"ab", "a"}));
    EXPECT_EQ(name->get_text(), "a");

    // Taking the focus here also takes it from the first input, whose border has to go back to its
    // resting colour.
    ASSERT_TRUE(secret->focus());
    EXPECT_EQ(colour(name, Id::BorderTopColor), get_theme_color(ThemeColor::TextA50));
    docui_context_->ProcessTextInput("pw");
    EXPECT_EQ(secrets, (std::vector<std::string>{"pw"}));
    auto* control = dynamic_cast<docui::ElementFormControlInput*>(secret->get_rml_element());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetDisplayText(), "**");

    name->set_text("set");
    EXPECT_EQ(name->get_input_text(), "set");
    EXPECT_EQ(names.size(), 2u) << "set_text runs no callback";
}

// Select.

class SelectTest : public ControlsTest {
protected:
    Select* make_select(std::vector<SelectOption> options, std::string value) {
        Select* select = a_.create_element<Select>(root(), std::move(options), std::move(value));
        select->add_change_callback([this](SelectOption& option, int index) {
            // Copies the fields, because the callback gets a reference to the option and the
            // report is compared later.
            reported_.push_back({option.text, index, option.data});
        });
        select->add_change_callback({});
        frame();
        return select;
    }
    struct Report {
        std::string text;
        int index, data;
        friend bool operator==(const Report&, const Report&) = default;
    };
    std::vector<Report> reported_;
};

TEST_F(SelectTest, TheValuePicksTheChosenOptionAtConstruction) {
    const struct {
        std::string value;
        int index;
    } cases[] = {{"b", 1}, {"zz", -1}, {"", -1}};
    for (const auto& c : cases) {
        Select* select = make_select({{"None", "", 0}, {"Bee", "b", 4}}, c.value);
        // A value that matches no option, such as "zz", gives index -1, and then no option is
        // marked as active.
        EXPECT_EQ(select->get_selected_index(), c.index) << c.value;
        for (size_t i = 0; i < select->get_option_elements().size(); ++i) {
            EXPECT_EQ(select->get_option_elements()[i]->is_active(), static_cast<int>(i) == c.index);
        }
    }
}

TEST_F(SelectTest, TwoOptionsOfOneValueAreMarkedAndTheLaterIsReported) {
    Select* select = make_select({{"One", "x", 1}, {"Two", "y", 2}, {"Three", "x", 3}}, "y");
    // The event carries an option's value, not its text. "x" belongs to the first and third
    // options: both get marked, and there is one report, for the later one.
    select->dispatch_event({EventType::Text, EventText{"x"}});
    EXPECT_EQ(reported_, (std::vector<Report>{{"Three", 2, 3}}));
    EXPECT_TRUE(select->get_option_elements()[0]->is_active());
    EXPECT_FALSE(select->get_option_elements()[1]->is_active());
    EXPECT_TRUE(select->get_option_elements()[2]->is_style_enabled("active"));
    // A value that no option has is not reported.
    select->dispatch_event({EventType::Text, EventText{"none"}});
    EXPECT_EQ(reported_.size(), 1u);
}

TEST_F(SelectTest, ChoosingWithTheControlReportsAndTheCaretTurnsWhileOpen) {
    Select* select = make_select({{"One", "1", 10}, {"Two", "2", 20}}, "1");
    auto* control = dynamic_cast<docui::ElementFormControlSelect*>(select->get_rml_element());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetNumOptions(), 2);
    control->Open();
    // The caret turns in the update pass after the list opens, not inside Open().
    frame();
    const docui::Property* rotation = local(select->get_caret(), Id::Transform);
    ASSERT_NE(rotation, nullptr);
    EXPECT_NE(rotation->ToString(Id::Transform).find("180"), std::string::npos) << rotation->ToString(Id::Transform);
    // Return on the highlighted option, moved down by one.
    ASSERT_TRUE(select->focus());
    docui_context_->ProcessKeyDown(docui::Key::Down);
    docui_context_->ProcessKeyDown(docui::Key::Return);
    EXPECT_EQ(reported_, (std::vector<Report>{{"Two", 1, 20}}));
    frame();
    // The transform is still stored after closing, but without the half turn.
    EXPECT_EQ(local(select->get_caret(), Id::Transform)->ToString(Id::Transform).find("180"), std::string::npos);
    select->rebuild_options();
    // Adding the options again without clearing the old ones would give 4.
    EXPECT_EQ(control->GetNumOptions(), 2) << "old options are destroyed from under the list";
}

// Buttons.

TEST_F(ControlsTest, IconButtonLightsItsIconOnHoverAndFocusOnly) {
    IconButton* button = a_.create_element<IconButton>(root(), "icons/X.svg", ButtonStyle::Basic, 56);
    int calls = 0;
    button->add_pressed_callback([&] { ++calls; });
    button->add_pressed_callback({});
    const auto icon = [&] { return colour(button->get_icon(), Id::ImageColor); };
    EXPECT_EQ(icon(), get_theme_color(ThemeColor::TextDim));
    send(button, EventType::Hover, true);
    EXPECT_EQ(icon(), get_theme_color(ThemeColor::Text));
    // Hover is never switched off in this run. The icon follows the latest event, so losing the
    // focus dims it under the pointer.
    send(button, EventType::Focus, true);
    send(button, EventType::Focus, false);
    EXPECT_EQ(icon(), get_theme_color(ThemeColor::TextDim)) << "leaving focus dims it though hovered";
    click(button);
    EXPECT_EQ(calls, 1);
    button->set_enabled(false);
    frame();
    send(button, EventType::Hover, true);
    // The count stays at 1, so the press callback is refused as well as the hover light.
    click(button);
    EXPECT_EQ(icon(), get_theme_color(ThemeColor::TextDim));
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(length(button, Id::Width), 53.8f);
    EXPECT_FLOAT_EQ(length(button->get_icon(), Id::Width), 32);
}

// The style chooses a colour family and the state chooses the alpha. The same Basic style gives
// Elevated on an icon button but Text on a pill, so the rows name the family themselves. Border
// and background in a row are the resting alphas; Danger rests at 204 and 13.
TEST_F(ControlsTest, ButtonFamiliesGiveRestingAndLitColours) {
    const uint8_t elevated = get_theme_color(ThemeColor::Elevated).alpha;
    const struct {
        ButtonStyle style;
        bool pill;
        ThemeColor family;
        int border, background;
    } cases[] = {{ButtonStyle::Basic, false, ThemeColor::Elevated, 0, 0},
                 {ButtonStyle::Tertiary, false, ThemeColor::Elevated, get_theme_color(ThemeColor::ElevatedBorder).alpha,
                  get_theme_color(ThemeColor::ElevatedSoft).alpha},
                 {ButtonStyle::Danger, false, ThemeColor::Danger, 204, 13},
                 {ButtonStyle::Basic, true, ThemeColor::Text, 0, 0},
                 {ButtonStyle::Primary, true, ThemeColor::Primary, 204, 13}};
    for (const auto& c : cases) {
        // The two buttons have different types, and the cast gives the conditional a common one.
        Element* button = c.pill ? static_cast<Element*>(a_.create_element<PillButton>(root(), "Go", "", c.style, 48))
                                 : a_.create_element<IconButton>(root(), "icons/X.svg", c.style, 56);
        SCOPED_TRACE(static_cast<int>(c.style));
        EXPECT_EQ(colour(button, Id::BorderTopColor), theme_alpha(c.family, c.border));
        EXPECT_EQ(colour(button, Id::BackgroundColor), theme_alpha(c.family, c.background));
        send(button, EventType::Hover, true);
        const bool elevated_family = c.family == ThemeColor::Elevated;
        // Lit, the Elevated family uses that colour's own alpha for the background and the others
        // use 77. A Basic border follows the background so that it doesn't stand out; other
        // borders become 255. Danger thus goes from 204 and 13 to 255 and 77.
        const int lit_background = elevated_family ? elevated : 77;
        const int lit_border = c.style == ButtonStyle::Basic ? lit_background : 255;
        EXPECT_EQ(colour(button, Id::BorderTopColor), theme_alpha(c.family, lit_border));
        EXPECT_EQ(colour(button, Id::BackgroundColor), theme_alpha(c.family, lit_background));
    }
}

TEST_F(ControlsTest, RestylingRegistersTheStateStylesOnce) {
    PillButton* pill = a_.create_element<PillButton>(root(), "Go", "icons/X.svg", ButtonStyle::Primary, 32);
    IconButton* icon = a_.create_element<IconButton>(root(), "icons/X.svg", ButtonStyle::Primary, 32);
    // Restyling has to rewrite the state styles made at construction. Adding new ones each time
    // would make the count grow past 4 and leave old colours behind.
    for (ButtonStyle style : {ButtonStyle::Danger, ButtonStyle::Basic, ButtonStyle::Danger}) {
        pill->set_style(style);
        icon->set_style(style);
    }
    icon->set_colors(ThemeColor::Warning, false);
    EXPECT_EQ(pill->get_state_style_count(), 4u);
    EXPECT_EQ(icon->get_state_style_count(), 4u);
    send(pill, EventType::Hover, true);
    // 77 and 13 are the lit and resting alphas of Danger, the last style set, so the registered
    // styles really hold the new colours and not those of Primary.
    EXPECT_EQ(colour(pill, Id::BackgroundColor), theme_alpha(ThemeColor::Danger, 77));
    send(pill, EventType::Hover, false);
    EXPECT_EQ(colour(pill, Id::BackgroundColor), theme_alpha(ThemeColor::Danger, 13));
    EXPECT_FLOAT_EQ(length(pill, Id::PaddingLeft), 6);
    EXPECT_FLOAT_EQ(length(pill->get_icon(), Id::Height), 12);
    EXPECT_FLOAT_EQ(length(pill->get_label(), Id::MarginLeft), 8);
}

TEST_F(ControlsTest, BindingButtonShowsQuestionIconForUnknownAndRecordsOnClick) {
    BindingButton* button = a_.create_element<BindingButton>(root(), "UNKNOWN");
    std::vector<bool> recording_at_call;
    button->add_pressed_callback([&] { recording_at_call.push_back(button->is_recording()); });
    button->add_pressed_callback({});
    frame();
    // The binding "UNKNOWN" is treated as no binding: its text isn't shown, and the question icon
    // takes the place of the glyph.
    EXPECT_EQ(button->get_unknown_icon()->get_display(), Display::Block);
    EXPECT_EQ(button->get_glyph()->get_display(), Display::None);
    EXPECT_EQ(shown_text(button->get_glyph()), "");

    click(button);
    // The callback runs before recording starts, so it sees false; by the time the click returns,
    // the button is recording.
    EXPECT_EQ(recording_at_call, (std::vector<bool>{false}));
    EXPECT_TRUE(button->is_recording());
    EXPECT_FLOAT_EQ(length(button->get_recording_overlay(), Id::Opacity), 1);
    EXPECT_FLOAT_EQ(length(button->get_unknown_icon(), Id::Opacity), 0);
    // The phase comes from the clock itself and not from the moment of the click, so an assigned
    // time is enough, even one earlier than the click.
    g_now = 375'000'000; // a quarter of the 1.5 s breath: the dot at its largest
    frame();
    const docui::Property* scale = local(button->get_recording_dot(), Id::Transform);
    ASSERT_NE(scale, nullptr);
    EXPECT_NE(scale->ToString(Id::Transform).find("0.925"), std::string::npos) << scale->ToString(Id::Transform);

    button->set_binding("\xEF\xBC\xA1");
    // set_binding() doesn't end the recording; the owner does so here, which hides the overlay and
    // leaves the new glyph showing.
    button->set_recording(false);
    frame();
    EXPECT_EQ(shown_text(button->get_glyph()), "\xEF\xBC\xA1");
    EXPECT_EQ(button->get_glyph()->get_display(), Display::Block);
    EXPECT_EQ(button->get_unknown_icon()->get_display(), Display::None);
    EXPECT_FLOAT_EQ(length(button->get_recording_overlay(), Id::Opacity), 0);
    button->set_enabled(false);
    frame();
    click(button);
    // A disabled button neither records nor calls back.
    EXPECT_FALSE(button->is_recording());
    EXPECT_EQ(recording_at_call.size(), 1u);
}

// Tabs.

class TabSetTest : public ControlsTest {
protected:
    TabSet* make_tabs(int count) {
        TabSet* tabs = a_.create_element<TabSet>(root());
        // Set before any tab is added, so a notice for the first tab being selected on its own
        // would be caught.
        tabs->set_on_select([this](int i) { selected_.push_back(i); });
        for (int i = 0; i < count; ++i) tabs->add_tab("Tab " + std::to_string(i));
        frame();
        return tabs;
    }
    std::vector<int> selected_;
};

TEST_F(TabSetTest, FirstTabIsSelectedWithoutNotice) {
    TabSet* tabs = make_tabs(3);
    EXPECT_EQ(tabs->get_selected_tab(), 0);
    EXPECT_TRUE(selected_.empty());
    EXPECT_TRUE(tabs->get_tabs()[0]->is_style_enabled("checked"));
    EXPECT_EQ(colour(tabs->get_tabs()[0]->get_indicator(), Id::BackgroundColor),
              get_theme_color(ThemeColor::BorderSolid));
    EXPECT_FALSE(tabs->get_tabs()[1]->is_selected());
    // Both calls ask for a notice and neither gives one: tab 0 is already selected, and 3 is past
    // the last of three tabs.
    tabs->set_selected_tab(0, true);
    tabs->set_selected_tab(3, true);
    EXPECT_TRUE(selected_.empty());
    click(tabs->get_tabs()[2]);
    EXPECT_EQ(selected_, (std::vector<int>{2}));
}

TEST_F(TabSetTest, DisablingTheSelectedTabSelectsTheNextEnabledOne) {
    TabSet* tabs = make_tabs(3);
    tabs->set_selected_tab(2, false);
    tabs->set_tab_enabled(0, false);
    // The search goes forward from 2, wraps to 0, passes over it as disabled and stops at 1.
    // Disabling tab 0 before this changed nothing, since it wasn't selected.
    tabs->set_tab_enabled(2, false);
    EXPECT_EQ(selected_, (std::vector<int>{1})) << "wrapping past the end, over the disabled first tab";
    // The last enabled tab goes, so the selection becomes -1, and the callback is told so. A
    // handler must be ready for an index that names no tab.
    tabs->set_tab_enabled(1, false);
    EXPECT_EQ(selected_, (std::vector<int>{1, -1}));
    EXPECT_EQ(tabs->get_selected_tab(), -1);
    // With nothing enabled, the search has to end after one round, from any start and in both
    // directions, including the -1 of no selection.
    for (int from : {-1, 0, 2}) {
        EXPECT_EQ(tabs->find_enabled_tab(from, 1), -1) << from;
        EXPECT_EQ(tabs->find_enabled_tab(from, -1), -1) << from;
    }
    tabs->set_tab_enabled(2, true);
    // Going back from 0 wraps round to 2. Starting at 2 itself, the search comes round to the same
    // tab, since it is the only enabled one.
    EXPECT_EQ(tabs->find_enabled_tab(0, -1), 2);
    EXPECT_EQ(tabs->find_enabled_tab(2, 1), 2);
    // Enabling a tab doesn't select it, so its line stays transparent.
    EXPECT_EQ(colour(tabs->get_tabs()[2]->get_indicator(), Id::BackgroundColor),
              get_theme_color(ThemeColor::Transparent));
}

TEST_F(TabSetTest, DisabledTabTakesNoRoom) {
    TabSet* tabs = make_tabs(3);
    const float second_left = tabs->get_tabs()[1]->get_absolute_left();
    // Makes sure the tabs stand side by side first; otherwise the check that the third moves into
    // the second's place would say little.
    ASSERT_GT(tabs->get_tabs()[2]->get_absolute_left(), second_left);
    tabs->set_tab_enabled(1, false);
    frame();
    EXPECT_EQ(tabs->get_tabs()[1]->get_display(), Display::None);
    EXPECT_FLOAT_EQ(tabs->get_tabs()[2]->get_absolute_left(), second_left);
}

TEST_F(TabSetTest, SelectedTabGetsItsLineBackWhenTheFocusLeaves) {
    TabSet* tabs = make_tabs(2);
    Tab* tab = tabs->get_tabs()[0];
    send(tab, EventType::Focus, true);
    // Half way through the 750 ms pulse, as 1125 = 750 + 375.
    g_now = 1'125'000'000;
    frame();
    EXPECT_EQ(colour(tab->get_indicator(), Id::BackgroundColor), get_theme_color(ThemeColor::Secondary));
    // The pulse writes over the line's colour, so leaving the focus has to put back the colour of
    // a selected tab.
    send(tab, EventType::Focus, false);
    frame();
    EXPECT_EQ(colour(tab->get_indicator(), Id::BackgroundColor), get_theme_color(ThemeColor::BorderSolid));
}

// Page frame.

TEST_F(ControlsTest, ConfigPageShowsHeaderAndFooterOnRequest) {
    // Header and footer exist from the start and are only hidden, so the add calls show them and
    // return the same object each time.
    ConfigPage* page = a_.create_element<ConfigPage>(root(), 0u);
    EXPECT_EQ(page->header->get_display(), Display::None);
    EXPECT_EQ(page->footer->get_display(), Display::None);
    EXPECT_FLOAT_EQ(length(page, Id::BorderBottomLeftRadius), 16);
    ConfigHeaderFooter* footer = page->add_footer();
    EXPECT_EQ(page->add_footer(), footer);
    EXPECT_EQ(footer->get_display(), Display::Flex);
    // The page's lower corners are square while a footer is shown, and get their radius of 16 back
    // when it is removed.
    EXPECT_FLOAT_EQ(length(page, Id::BorderBottomRightRadius), 0);
    page->remove_footer();
    EXPECT_EQ(footer->get_display(), Display::None);
    EXPECT_FLOAT_EQ(length(page, Id::BorderBottomRightRadius), 16);
    EXPECT_EQ(page->add_header(), page->header);
    // Each bar has a border on the side that faces the page's content. The footer is hidden again
    // by now and keeps its own.
    EXPECT_FLOAT_EQ(length(footer, Id::BorderTopWidth), theme::border_width);
    EXPECT_FLOAT_EQ(length(page->header, Id::BorderBottomWidth), theme::border_width);
}

} // namespace
} // namespace velkorui::test
