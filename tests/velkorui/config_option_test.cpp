// Configuration option rows against configs made here, headless on the software render interface.
#include "ui_fixture.h"

#include "velkorui/config_option.h"

#include "element_probe.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;
using velkor::config::Config;
using velkor::config::ConfigOptionEnumOption;
using velkor::config::ConfigValueVariant;

/// Choice values that are not their positions.
const std::vector<ConfigOptionEnumOption> k_choices = {{0, "off", "Off"}, {2, "two", "2x"}, {4, "four", "4x"}};

// Builds configuration rows against two small configs and records what the rows report. A row
// reads its value and state from the config when one of its update methods is called, and passes
// user edits to a callback that here just stores them in changes_.
class ConfigOptionTest : public OpenContextFixture {
protected:
    void SetUp() override {
        OpenContextFixture::SetUp();
        // Both configs get the same five options, so a row can be made from either one by the same
        // id.
        for (Config* c : {&config_, &staged_}) {
            // The last argument is a value and not a position: 2 selects the second choice.
            c->add_enum_option("mode", "Mode", "", k_choices, 2);
            c->add_number_option("volume", "Volume", "", 0, 100, 1, 0, true, 50);
            // The empty display name is deliberate input for the label spacing test, where it
            // removes the space above the row.
            c->add_string_option("name", "", "", "abc");
            c->add_bool_option("flag", "Flag", "", false);
            c->add_bool_option("hide", "Hide", "", false);
        }
        // The flag option is hidden while hide is true. This is set on config_ and not on staged_.
        config_.add_option_hidden_dependency("flag", "hide", {ConfigValueVariant(true)});
    }

    // Looks the index up by id in the schema, where at() throws for an unknown id, and makes the
    // row with callbacks that append to the fixture's logs. The two updates then bring the row in
    // line with the option's disabled and hidden state, so a test can set that state before making
    // the row.
    template <typename Row> Row* make(Config& config, const std::string& id) {
        const size_t index = config.get_config_schema().options_by_id.at(id);
        Row* row = a_.create_element<Row>(
            a_.get_root_element(), id, index, &config,
            [this](const std::string& option, ConfigValueVariant value) { changes_.emplace_back(option, value); },
            [this](const std::string& option) { hovers_.push_back(option); });
        row->update_disabled();
        row->update_visibility();
        return row;
    }
    /// Positions of the checked radio options.
    static std::vector<size_t> checked(const ConfigOptionEnum* row) {
        std::vector<size_t> out;
        const auto& options = row->control->get_options();
        for (size_t i = 0; i < options.size(); ++i) {
            if (options[i]->is_style_enabled("checked")) out.push_back(i);
        }
        return out;
    }

    Config config_{"Settings", "settings_test", false};
    // The true flag makes this config hold changes back: a value that was set shows in its row
    // while get_option_value still gives the old one.
    Config staged_{"Staged", "staged_test", true};
    std::vector<std::pair<std::string, ConfigValueVariant>> changes_;
    std::vector<std::string> hovers_;
};

TEST_F(ConfigOptionTest, EnumChecksTheChoiceWithTheValueAndNoneForAnUnknownValue) {
    ConfigOptionEnum* row = make<ConfigOptionEnum>(config_, "mode");
    ASSERT_EQ(row->control->get_options().size(), 3u);
    EXPECT_EQ(checked(row), (std::vector<size_t>{1})) << "value 2 is the second choice";
    // Value 4 is at position 2 and 0 at position 0. Value 3 belongs to no choice, and the empty
    // result shows that the earlier check mark was removed and not left behind.
    for (const auto& [value, expected] : std::vector<std::pair<uint32_t, std::vector<size_t>>>{
             {4, {2}}, {3, {}}, {0, {0}}}) {
        config_.set_option_value("mode", value);
        row->update_value();
        EXPECT_EQ(checked(row), expected) << value;
    }
    // Moving the check mark from code must not look like a user's choice.
    EXPECT_TRUE(changes_.empty());
}

TEST_F(ConfigOptionTest, EnumWithoutChoicesChecksNothingAndIgnoresIndexChanges) {
    Config config("Empty", "empty_test", false);
    // With no choices the value 0 matches nothing, and building and updating the row must cope
    // with the empty list.
    config.add_enum_option("e", "E", "", {}, 0);
    ConfigOptionEnum* row = make<ConfigOptionEnum>(config, "e");
    EXPECT_TRUE(row->control->get_options().empty());
    row->update_choices_disabled();
    EXPECT_TRUE(changes_.empty());
}

TEST_F(ConfigOptionTest, UserEditsReachOnChangeWithTheOptionsValueKind) {
    ConfigOptionEnum* mode = make<ConfigOptionEnum>(config_, "mode");
    // Clicking the option at position 2 must report its value 4 and not the position.
    mode->control->get_options()[2]->dispatch_event({EventType::Click, EventClick{0, 0}});
    ConfigOptionNumber* volume = make<ConfigOptionNumber>(config_, "volume");
    // One step to the right adds the step of 1 to the default 50, which gives 51 as a double.
    volume->control->dispatch_event({EventType::Navigate, EventNavigate{NavDirection::Right}});
    ConfigOptionString* name = make<ConfigOptionString>(config_, "name");
    name->control->dispatch_event({EventType::Text, EventText{"xyz"}});
    ConfigOptionBool* flag = make<ConfigOptionBool>(config_, "flag");
    flag->control->dispatch_event({EventType::Click, EventClick{0, 0}});
    const std::vector<std::pair<std::string, ConfigValueVariant>> expected = {
        {"mode", ConfigValueVariant(uint32_t{4})},
        {"volume", ConfigValueVariant(51.0)},
        {"name", ConfigValueVariant(std::string("xyz"))},
        {"flag", ConfigValueVariant(true)}};
    // The variants are compared with their types, so a mode reported as a double or a volume
    // reported as an integer would fail.
    EXPECT_EQ(changes_, expected);
    // The row reports the edit and leaves storing it to the owner of the callback, so the config
    // still has its default.
    EXPECT_EQ(config_.get_option_value("mode"), ConfigValueVariant(uint32_t{2})) << "a row never writes the config";
}

TEST_F(ConfigOptionTest, SettingValuesFromTheConfigCallsNoOnChange) {
    ConfigOptionBool* flag = make<ConfigOptionBool>(config_, "flag");
    ConfigOptionNumber* volume = make<ConfigOptionNumber>(config_, "volume");
    ConfigOptionString* name = make<ConfigOptionString>(config_, "name");
    EXPECT_EQ(volume->control->get_value(), 50);
    EXPECT_EQ(name->control->get_text(), "abc");
    config_.set_option_value("flag", true);
    config_.set_option_value("volume", 75.0);
    config_.set_option_value("name", std::string("def"));
    // update_value copies the config's value into the control. If that also ran the change
    // callback, refreshing a row would be reported as an edit by the user.
    flag->update_value();
    volume->update_value();
    name->update_value();
    EXPECT_TRUE(flag->control->is_checked());
    EXPECT_EQ(volume->control->get_value(), 75);
    EXPECT_EQ(name->control->get_text(), "def");
    EXPECT_TRUE(changes_.empty());
}

TEST_F(ConfigOptionTest, ConfirmationConfigShowsStagedValuesUntilTheyAreReverted) {
    ConfigOptionNumber* volume = make<ConfigOptionNumber>(staged_, "volume");
    // The new value is staged, so the row shows 20 while the applied value stays 50. After the
    // revert the next update_value brings the row back to 50.
    staged_.set_option_value("volume", 20.0);
    volume->update_value();
    EXPECT_EQ(volume->control->get_value(), 20);
    EXPECT_EQ(staged_.get_option_value("volume"), ConfigValueVariant(50.0)) << "not applied";
    staged_.revert_temp_values();
    volume->update_value();
    EXPECT_EQ(volume->control->get_value(), 50);
}

TEST_F(ConfigOptionTest, HiddenRowIsNotDisplayedAndDisabledWithItsControlUntilShownAgain) {
    // Set before the row exists, so the row starts out hidden and the state must reach a control
    // that is created later than the row.
    config_.set_option_value("hide", true);
    ConfigOptionBool* flag = make<ConfigOptionBool>(config_, "flag");
    EXPECT_EQ(display(flag), Display::None);
    EXPECT_FALSE(flag->is_enabled());
    EXPECT_FALSE(flag->control->is_enabled()) << "the control made after the row is disabled too";
    config_.set_option_value("hide", false);
    // A row does its part when told to: the config change is followed by update_visibility, which
    // displays the row and enables both it and its control.
    flag->update_visibility();
    EXPECT_EQ(display(flag), Display::Flex);
    EXPECT_TRUE(flag->is_enabled());
    EXPECT_TRUE(flag->control->is_enabled());
}

TEST_F(ConfigOptionTest, DisablingActsOnTheControlWhileTheRowStaysEnabled) {
    ConfigOptionNumber* volume = make<ConfigOptionNumber>(config_, "volume");
    config_.set_option_disabled("volume", true);
    volume->update_disabled();
    // Runs after update_disabled on purpose. The row is visible, and refreshing its visibility
    // must not enable a control that the option keeps disabled.
    volume->update_visibility();
    EXPECT_FALSE(volume->control->is_enabled());
    // Disabling the option stops at the control, unlike hiding, which disables the row too.
    EXPECT_TRUE(volume->is_enabled());
    config_.set_option_disabled("volume", false);
    volume->update_disabled();
    EXPECT_TRUE(volume->control->is_enabled());
}

TEST_F(ConfigOptionTest, DisabledChoicesFollowTheirValuesAndTheOptionDisablesThemAll) {
    ConfigOptionEnum* mode = make<ConfigOptionEnum>(config_, "mode");
    const auto& options = mode->control->get_options();
    // Reads the state afresh at each call, in the order of the choices, so one vector shows which
    // positions are disabled.
    auto enabled = [&] {
        std::vector<bool> out;
        for (const RadioOption* option : options) out.push_back(option->is_enabled());
        return out;
    };
    // The second argument is a choice's value. Taken as a position, 2 would disable the third
    // choice.
    config_.set_enum_option_value_disabled("mode", 2, true);
    mode->update_choices_disabled();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true})) << "value 2 is the second choice, not the third";
    // A disabled option overrides its choices: the first and third, which are enabled one by one,
    // are disabled along with the second.
    config_.set_option_disabled("mode", true);
    mode->update_disabled();
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(mode->is_enabled());
    config_.set_option_disabled("mode", false);
    config_.set_enum_option_value_disabled("mode", 2, false);
    // Both reasons are gone, and this one call is enough to enable the choices again without
    // update_disabled.
    mode->update_choices_disabled();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
}

TEST_F(ConfigOptionTest, EnumNoteShowsInPrimaryAndClears) {
    ConfigOptionEnum* mode = make<ConfigOptionEnum>(config_, "mode");
    config_.set_option_note("mode", "Needs a restart");
    mode->update_note();
    EXPECT_EQ(shown_text(a_, mode->note_label), "Needs a restart");
    EXPECT_EQ(local(mode->note_label, Id::Color)->value.Get<Color>(), get_theme_color(ThemeColor::Primary));
    config_.set_option_note("mode", "");
    // An empty note has to clear the label, or the old text would stay after the note is removed.
    mode->update_note();
    EXPECT_EQ(shown_text(a_, mode->note_label), "");
}

TEST_F(ConfigOptionTest, NameLabelSpacingAndEmptyNameHasNoSpaceAbove) {
    // The number row keeps 8 dp under its name where the others keep 4. The padding above is 12
    // dp, and 0 for the option whose display name is empty.
    const struct {
        const char* id;
        float margin_bottom;
        float padding_top;
    } cases[] = {{"mode", 4, 12}, {"volume", 8, 12}, {"flag", 4, 12}, {"name", 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string id = c.id;
        // Pointers to two different row classes have no common type in a conditional expression,
        // so a cast to the base class lets the branches be joined.
        ConfigOptionElement* row = id == "mode"     ? static_cast<ConfigOptionElement*>(make<ConfigOptionEnum>(config_, id))
                                   : id == "volume" ? make<ConfigOptionNumber>(config_, id)
                                   : id == "flag"   ? static_cast<ConfigOptionElement*>(make<ConfigOptionBool>(config_, id))
                                                    : make<ConfigOptionString>(config_, id);
        EXPECT_FLOAT_EQ(length(row->name_label, Id::MarginBottom), c.margin_bottom);
        EXPECT_FLOAT_EQ(length(row, Id::PaddingTop), c.padding_top);
    }
}

TEST_F(ConfigOptionTest, FocusAndHoverReportTheOptionOnlyWhenActive) {
    ConfigOptionNumber* volume = make<ConfigOptionNumber>(config_, "volume");
    // Of the five events three are reported: the hover that begins, the focus that begins, and the
    // focus arriving on the control inside the row. Losing hover or focus adds nothing.
    volume->dispatch_event({EventType::Hover, EventHover{true}});
    volume->dispatch_event({EventType::Hover, EventHover{false}});
    volume->dispatch_event({EventType::Focus, EventFocus{true}});
    volume->dispatch_event({EventType::Focus, EventFocus{false}});
    volume->control->dispatch_event({EventType::Focus, EventFocus{true}});
    EXPECT_EQ(hovers_, (std::vector<std::string>{"volume", "volume", "volume"}));
}

TEST_F(ConfigOptionTest, TypeNamesAndAnIndexOutsideTheSchema) {
    EXPECT_EQ(make<ConfigOptionEnum>(config_, "mode")->get_type_name(), "ConfigOptionEnum");
    EXPECT_EQ(make<ConfigOptionBool>(config_, "flag")->get_type_name(), "ConfigOptionBool");
    // Index 99 is far beyond the five options, so creating the row throws and does not return a
    // row without an option.
    EXPECT_THROW(a_.create_element<ConfigOptionBool>(a_.get_root_element(), "x", 99, &config_, ConfigOptionChange{},
                                                     ConfigOptionHover{}),
                 std::out_of_range);
}

} // namespace
} // namespace velkorui::test
