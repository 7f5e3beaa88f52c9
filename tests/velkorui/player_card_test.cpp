// Player cards over the input library's player and profile state, with the input and interface
// clocks held by the test.
#include "ui_fixture.h"

#include "velkorui/inputs.h"
#include "velkorui/player_card.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

#include <docui/property.h>

#include <vector>

#include "element_probe.h"
#include "temp_folder.h"

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;

// In nanoseconds, so the start is 10 s. Both library clocks read this one variable through
// test_clock, and a test that moves it has to put it back for the next one.
int64_t g_now = 10'000'000'000;
int64_t test_clock() { return g_now; }

/// The values of the element's transform primitive of that type, or none.
std::vector<float> transform(const Element* element, docui::TransformPrimitive::Type type) {
    const docui::Property* property = local(element, Id::Transform);
    // A transform that was not set on the element itself gives an empty vector, which callers can
    // tell from a real value by its size.
    if (property == nullptr) return {};
    for (const docui::TransformPrimitive& p : property->value.Get<docui::TransformPtr>()->primitives) {
        // The first primitive of the type wins. A scale uses both values as x and y, while callers
        // asking for a rotation read only the first.
        if (p.type == type) return {p.values[0], p.values[1]};
    }
    return {};
}

// The element must have its own image colour, since there is no empty answer here as there is in
// transform().
Color image_colour(const Element* element) { return local(element, Id::ImageColor)->value.Get<Color>(); }

std::string src(const Element* element) { return element->get_rml_element()->GetAttribute<std::string>("src", ""); }

// Players, profiles and the two clocks outlive a single test, so this fixture resets them on both
// sides of each one. Cards are made inside the open context a_ of the base fixture.
class PlayerCardTest : public OpenContextFixture {
protected:
    void SetUp() override {
        OpenContextFixture::SetUp();
        // The resets come before the loading and adding below, because resetting the profiles
        // afterwards would remove them again.
        velkorinput::reset_players_for_testing();
        velkorinput::reset_profiles_for_testing();
        velkorinput::load_controls(folder_.path() / "controls.json");
        velkorinput::add_profile("mine", "Mine", velkorinput::InputDevice::Keyboard, true);
        velkorinput::set_input_clock_for_testing(&test_clock);
        detail::set_ui_clock(&test_clock);
    }
    void TearDown() override {
        // The clocks are handed back first, then the players and profiles are cleared, and the
        // base fixture is torn down last.
        detail::set_ui_clock(nullptr);
        velkorinput::set_input_clock_for_testing(nullptr);
        velkorinput::reset_players_for_testing();
        velkorinput::reset_profiles_for_testing();
        OpenContextFixture::TearDown();
    }
    PlayerCard* make(int player, bool for_assignment) {
        return a_.create_element<PlayerCard>(a_.get_root_element(), player, for_assignment);
    }
    /// One keyboard player committed.
    static void commit_keyboard_player() {
        // Committing is the last of three steps. A test that stops after adding the player sees
        // the slot as taken while the assignment is still running.
        velkorinput::start_player_assignment();
        velkorinput::add_keyboard_player();
        velkorinput::commit_player_assignment();
    }

    // As a member, the folder exists before SetUp loads from it and is removed only after
    // TearDown.
    velkor::test::TempFolder folder_{"velkorui_player_card"};
};

TEST_F(PlayerCardTest, SettingsCardOffersTheOwnSinglePlayerAndCustomProfiles) {
    commit_keyboard_player();
    PlayerCard* card = make(0, false);
    EXPECT_EQ(card->icon_state, PlayerCardIcon::Keyboard);
    EXPECT_EQ(src(card->status_icon), "icons/Keyboard.svg");
    Select* select = card->get_profile_select();
    ASSERT_NE(select, nullptr);
    std::vector<std::string> names;
    for (const Option* option : select->get_option_elements()) names.push_back(option->get_option().text);
    // The order matters as well as the content: the player's own profile leads, which is why index
    // 0 is the selected one below.
    EXPECT_EQ(names, (std::vector<std::string>{"Keyboard (Player 1)", "Keyboard (SP)", "Mine"}));
    EXPECT_EQ(select->get_selected_index(), 0) << "the committed player's own profile";
    EXPECT_TRUE(select->is_enabled());
    EXPECT_TRUE(card->edit_button->is_enabled());
}

TEST_F(PlayerCardTest, SettingsCardLeavesOutAProfileThatIsNotThere) {
    // This drops both the loaded profiles and "mine" from SetUp. The commit that follows still
    // gives the player a profile, so exactly one entry is left.
    velkorinput::reset_profiles_for_testing();
    commit_keyboard_player();
    PlayerCard* card = make(0, false);
    std::vector<std::string> names;
    for (const Option* option : card->get_profile_select()->get_option_elements()) names.push_back(option->get_option().text);
    EXPECT_EQ(names, (std::vector<std::string>{"Keyboard (Player 1)"})) << "no single-player profile is loaded";
}

TEST_F(PlayerCardTest, SettingsCardOfAnUnassignedPlayerIsDisabledWithoutIcon) {
    commit_keyboard_player();
    // Players count from 0 and only player 0 was committed, so this card belongs to an empty slot.
    PlayerCard* card = make(1, false);
    EXPECT_EQ(card->icon_state, PlayerCardIcon::None);
    EXPECT_EQ(display(card->status_icon), Display::None);
    EXPECT_FALSE(card->get_profile_select()->is_enabled());
    EXPECT_FALSE(card->edit_button->is_enabled());
}

TEST_F(PlayerCardTest, ProfileChoiceAndEditProfileReachTheOwnerOnlyWhenSet) {
    commit_keyboard_player();
    PlayerCard* card = make(0, false);
    const std::string mine = std::to_string(velkorinput::find_profile_index("mine"));
    // The select reports a choice as text, here the profile's index in decimal. This first pair of
    // events is sent while neither callback is set and must pass without effect.
    card->get_profile_select()->dispatch_event({EventType::Text, EventText{mine}});
    card->edit_button->dispatch_event({EventType::Click, EventClick{0, 0}});
    std::vector<std::pair<int, int>> profiles;
    std::vector<int> edits;
    card->on_profile_change = [&](int player, int profile) { profiles.emplace_back(player, profile); };
    card->on_edit_profile = [&](int player) { edits.push_back(player); };
    card->get_profile_select()->dispatch_event({EventType::Text, EventText{mine}});
    card->edit_button->dispatch_event({EventType::Click, EventClick{0, 0}});
    // One entry each, from the second pair of events: the earlier ones are not kept and delivered
    // late.
    EXPECT_EQ(profiles, (std::vector<std::pair<int, int>>{{0, std::stoi(mine)}}));
    EXPECT_EQ(edits, (std::vector<int>{0}));
}

TEST_F(PlayerCardTest, TakenSlotPopsAndSettlesWithin250Milliseconds) {
    velkorinput::start_player_assignment();
    velkorinput::add_keyboard_player();
    PlayerCard* card = make(0, true);
    // The expected values fall in a straight line from scale 1.15 and alpha 255 at 0 ms to 1 and
    // 200 at 250 ms. At 50 ms 80% of the way is left: 1 + 0.15 * 0.8 = 1.12 and 200 + 55 * 0.8 =
    // 244. At 125 ms alpha is 227.5, cut to 227.
    const struct {
        int64_t after_ms;
        float scale;
        int alpha;
    } cases[] = {{125, 1.075f, 227}, {50, 1.12f, 244}, {250, 1, 200}, {400, 1, 200}};
    // The clock has not moved since the keyboard player was added, so this is also the moment the
    // slot was taken.
    const int64_t assigned = g_now;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after_ms);
        // Each case is set from the start time and not from the previous case. The clock even
        // steps back from 125 ms to 50 ms, so the card must work from the elapsed time and not add
        // up its updates.
        g_now = assigned + c.after_ms * 1'000'000;
        card->update();
        EXPECT_EQ(card->icon_state, PlayerCardIcon::Keyboard);
        const std::vector<float> scale = transform(card->status_icon, docui::TransformPrimitive::Type::Scale2d);
        ASSERT_EQ(scale.size(), 2u);
        EXPECT_FLOAT_EQ(scale[0], c.scale);
        EXPECT_FLOAT_EQ(scale[1], c.scale);
        EXPECT_EQ(image_colour(card->status_icon).alpha, c.alpha);
        EXPECT_EQ(local(card->frame, Id::BackgroundColor)->value.Get<Color>(), get_theme_color(ThemeColor::PrimaryA20));
    }
    // Puts the shared clock back for the tests that follow.
    g_now = assigned;
}

TEST_F(PlayerCardTest, NextSlotSpinsAndOffersTheKeyboardButtonUntilTaken) {
    velkorinput::start_player_assignment();
    PlayerCard* first = make(0, true);
    PlayerCard* second = make(1, true);
    first->update();
    second->update();
    EXPECT_EQ(first->icon_state, PlayerCardIcon::NextSlot);
    EXPECT_EQ(src(first->status_icon), "icons/RecordSpinner.svg");
    // The angle follows from the clock alone, not from the number of updates: 10,000 ms * 0.18 =
    // 1800. The division to whole milliseconds comes first, so the expected value has to be
    // written in the same order.
    EXPECT_EQ(transform(first->status_icon, docui::TransformPrimitive::Type::Rotate2d)[0],
              static_cast<float>(g_now / 1'000'000 * 0.18));
    EXPECT_EQ(first->add_keyboard_button, nullptr) << "no keyboard holds a slot yet";
    EXPECT_EQ(second->icon_state, PlayerCardIcon::Waiting);
    EXPECT_TRUE(first->was_next_slot);

    velkorinput::add_keyboard_player();
    first->update();
    second->update();
    EXPECT_EQ(first->icon_state, PlayerCardIcon::Keyboard);
    // Taking the slot sets the rotation back to 0, so the keyboard icon does not stay tilted at
    // the angle the spinner had reached.
    EXPECT_EQ(transform(first->status_icon, docui::TransformPrimitive::Type::Rotate2d)[0], 0.0f);
    EXPECT_EQ(second->icon_state, PlayerCardIcon::NextSlot);
    ASSERT_NE(second->add_keyboard_button, nullptr);
    // The pointer is kept to show that another update leaves the same button in place instead of
    // building a new one each frame.
    PillButton* button = second->add_keyboard_button;
    second->update();
    EXPECT_EQ(second->add_keyboard_button, button) << "made once per next-slot phase";

    button->dispatch_event({EventType::Click, EventClick{0, 0}});
    // Nothing has been committed in this test, so the count with true includes the players of the
    // running assignment.
    EXPECT_EQ(velkorinput::get_player_count(true), 2u);
    // The card reacts to the taken slot in its update. From here on the pointer in button may no
    // longer be valid.
    second->update();
    EXPECT_EQ(second->add_keyboard_button, nullptr);
    // Checks that the button has left the frame as well, and that the card did not merely forget
    // its pointer.
    EXPECT_EQ(second->frame->get_children().size(), 2u) << "the slot label and the icon";
    EXPECT_FALSE(second->was_next_slot);
}

TEST_F(PlayerCardTest, PendingEditFocusMovesToTheEditButtonAtTheNextUpdate) {
    commit_keyboard_player();
    PlayerCard* card = make(0, false);
    // With no edit focus pending, an update must leave the scroll flag alone.
    card->dispatch_event({EventType::Update, std::monostate{}});
    EXPECT_FALSE(card->instant_scroll_pending);
    // The two flags hand over to each other: an update uses up focus_edit_pending and raises
    // instant_scroll_pending, and the focus event then clears that one.
    card->focus_edit_pending = true;
    card->dispatch_event({EventType::Update, std::monostate{}});
    EXPECT_FALSE(card->focus_edit_pending);
    EXPECT_TRUE(card->instant_scroll_pending);
    card->dispatch_event({EventType::Focus, EventFocus{true}});
    EXPECT_FALSE(card->instant_scroll_pending) << "the next focus scrolls at once";
}

TEST_F(PlayerCardTest, LabelsAndSizesOfTheTwoForms) {
    PlayerCard* settings = make(1, false);
    PlayerCard* assignment = make(2, true);
    // The two forms place the label differently: the settings card holds it directly, the
    // assignment card inside its frame. Both show the zero-based player number plus one.
    EXPECT_EQ(shown_text(a_, settings->get_children()[0]), "Player 2");
    EXPECT_EQ(shown_text(a_, assignment->frame->get_children()[0]), "P3");
    EXPECT_FLOAT_EQ(local(settings->frame, Id::Height)->value.Get<float>(), 256);
    EXPECT_FLOAT_EQ(local(assignment->status_icon, Id::Width)->value.Get<float>(), 64);
    EXPECT_EQ(settings->get_type_name(), "PlayerCard");
}

} // namespace
} // namespace velkorui::test
