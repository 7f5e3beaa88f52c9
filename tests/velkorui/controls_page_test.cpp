// The controls page on the UI harness: bindings captured from pushed keys and a virtual
// controller through the input layer, the device toggle, the row actions and the player cards.
#include "velkorui/controls_page.h"

#include "velkorinput/scan.h"

#include "input_fixture.h"
#include "menus_fixture.h"

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;
using velkorinput::GameInput;
using velkorinput::InputField;
using velkorinput::InputType;

// A test sets up bindings or controllers first and then calls make_page, as the page reads them
// while it is built. page_ is null until then, and the helpers below dereference it without a
// check. The page lives in the ui_ context, so the pointer is not owned here.
class ControlsPageTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        velkorinput::set_single_player_mode(true);
        ui_ = create_context();
        show_context(ui_);
    }
    // The context is open only while the element is created; update() runs after the close so that
    // the new page renders before a test reads it.
    void make_page() {
        ui_.open();
        page_ = ui_.create_element<ConfigPageControls>(ui_.get_root_element());
        ui_.close();
        update();
    }
    // Gives the first row for the input, or null when the page shows none. shown() and most tests
    // dereference the result at once, so they may ask only for inputs that have a row.
    GameInputRow* row(GameInput input) {
        for (GameInputRow* r : page_->rows) {
            if (r->input == input) return r;
        }
        return nullptr;
    }
    // Reads the text on the button, not the stored binding. Tests compare it with velkorinput's
    // own value to see that the page was refreshed as well as the store.
    std::string shown(GameInput input, int slot) { return row(input)->binding_buttons[size_t(slot)]->get_binding_text(); }
    void switch_device(bool keyboard) {
        ui_.open();
        page_->device_toggle->set_checked(keyboard, false, false, true);
        ui_.close();
        update();
    }
    // Opens ui_ for the read and closes it before returning, so it can stand inside an expectation
    // with no open and close around it.
    Display shown_display(const Element* element) {
        ui_.open();
        const Display d = display(element);
        ui_.close();
        return d;
    }
    // Reads any length property, not just margins: the player card test passes Width to it.
    float margin(const Element* element, Id id) {
        ui_.open();
        const float value = length(element, id);
        ui_.close();
        return value;
    }

    ConfigPageControls* page_ = nullptr;
};

// Goes controller, keyboard, controller. The first case sets the toggle to the state it already
// has, and the last shows that the keyboard layout is fully undone.
TEST_F(ControlsPageTest, SinglePlayerDeviceToggleSwitchesProfileAndMenuGroup) {
    make_page();
    EXPECT_EQ(shown_display(page_->header), Display::None) << "no header in single-player mode";
    ASSERT_NE(page_->device_toggle, nullptr);
    EXPECT_FALSE(page_->device_toggle->is_checked()) << "starts on controller";
    ASSERT_EQ(page_->wrappers.size(), 2u);
    GameInputRowsWrapper* game = page_->wrappers[0];
    GameInputRowsWrapper* menu = page_->wrappers[1];
    EXPECT_TRUE(menu->is_menu_group);
    const int pad = velkorinput::get_sp_controller_profile_index();
    const int keys = velkorinput::get_sp_keyboard_profile_index();
    const struct {
        bool keyboard;
        int profile;
        Display menu_display;
        // The bottom margin of 8 belongs to the last visible group. With the menu group shown,
        // that group carries it and the game group has 0; with the menu group hidden on the
        // keyboard, the game group takes the 8 itself.
        float game_bottom;
    } cases[] = {{false, pad, Display::Block, 0}, {true, keys, Display::None, 8}, {false, pad, Display::Block, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyboard);
        switch_device(c.keyboard);
        EXPECT_EQ(page_->profile_index, c.profile);
        EXPECT_EQ(shown_display(menu), c.menu_display);
        EXPECT_FLOAT_EQ(margin(game, Id::MarginTop), 8);
        EXPECT_FLOAT_EQ(margin(game, Id::MarginBottom), c.game_bottom);
        if (c.menu_display != Display::None) {
            EXPECT_FLOAT_EQ(margin(menu, Id::MarginBottom), 8);
        }
        // The button text must follow the profile too, so it is compared with slot 0 of the
        // profile expected for this case and not with page_->profile_index.
        EXPECT_EQ(shown(GameInput::A, 0), velkorinput::get_input_binding(c.profile, GameInput::A, 0).to_string());
    }
}

TEST_F(ControlsPageTest, MenuToggleAndAcceptResetToDefaultsTheOthersClear) {
    make_page();
    const int pad = page_->profile_index;
    for (GameInputRow* r : page_->rows) {
        // These two inputs are the only rows whose action button restores the default binding. The
        // other rows' buttons clear theirs, and the icon has to tell the two kinds apart.
        const bool reset = r->input == GameInput::TOGGLE_MENU || r->input == GameInput::ACCEPT_MENU;
        SCOPED_TRACE(velkorinput::get_input_name(r->input));
        EXPECT_EQ(r->action_button->get_icon()->get_rml_element()->GetAttribute<std::string>("src", ""),
                  reset ? "icons/Reset.svg" : "icons/Trash.svg");
    }
    // The default is read before it is cleared and must not be empty; otherwise a button that did
    // nothing would still pass the "restored" check.
    const InputField accept = velkorinput::get_input_binding(pad, GameInput::ACCEPT_MENU, 0);
    ASSERT_NE(accept, InputField{});
    // Clears the store behind the page's back, so the click below has to bring back both the
    // stored binding and the text on the button.
    velkorinput::clear_input_bindings(pad, GameInput::ACCEPT_MENU);
    click(row(GameInput::ACCEPT_MENU)->action_button);
    EXPECT_EQ(velkorinput::get_input_binding(pad, GameInput::ACCEPT_MENU, 0), accept) << "restored";
    EXPECT_EQ(shown(GameInput::ACCEPT_MENU, 0), accept.to_string());

    ASSERT_NE(velkorinput::get_input_binding(pad, GameInput::A, 0), InputField{});
    click(row(GameInput::A)->action_button);
    EXPECT_EQ(velkorinput::get_input_binding(pad, GameInput::A, 0), InputField{});
    // The expected text is whatever an empty field prints, so the test does not depend on how an
    // unbound slot is worded.
    EXPECT_EQ(shown(GameInput::A, 0), InputField{}.to_string());

    // Reset to defaults brings the cleared input back.
    click(page_->reset_button);
    EXPECT_NE(velkorinput::get_input_binding(pad, GameInput::A, 0), InputField{});
}

// Follows a capture from end to end: a click starts the scan, the input layer sees a key or
// button, and the next update lets the page store and show it.
TEST_F(ControlsPageTest, ClickedBindingCapturesTheNextKeyOrButtonAndEscapeCancels) {
    input_test::VirtualPad pad;
    // The controller is attached and pumped before the page exists, so the input layer already
    // knows it when the scan starts.
    pad.attach(0x1234, 0x0002);
    pump();
    make_page();

    // Controller view: a button of the virtual controller.
    BindingButton* a0 = row(GameInput::A)->binding_buttons[0];
    click(a0);
    EXPECT_TRUE(page_->awaiting_scan);
    EXPECT_TRUE(a0->is_recording());
    // The button state reaches the scan through pump(); update() then lets the page take the
    // result. Checking before both have run would still find the old binding.
    pad.set_button(SDL_CONTROLLER_BUTTON_Y, true);
    pump();
    update();
    const InputField y{uint32_t(InputType::ControllerDigital), SDL_CONTROLLER_BUTTON_Y};
    EXPECT_EQ(velkorinput::get_input_binding(page_->profile_index, GameInput::A, 0), y);
    EXPECT_EQ(shown(GameInput::A, 0), y.to_string());
    EXPECT_FALSE(a0->is_recording());

    // Keyboard view: a pushed key; then Escape leaves the new binding.
    switch_device(true);
    // Uses another input and the second slot, so a page that always wrote to slot 0 or to the row
    // captured last would fail here.
    BindingButton* b1 = row(GameInput::B)->binding_buttons[1];
    click(b1);
    push_key(SDL_SCANCODE_J);
    update();
    const InputField j{uint32_t(InputType::Keyboard), SDL_SCANCODE_J};
    EXPECT_EQ(velkorinput::get_input_binding(page_->profile_index, GameInput::B, 1), j);
    EXPECT_EQ(shown(GameInput::B, 1), j.to_string());
    click(b1);
    // Escape is itself a key pressed during a keyboard scan. It has to end the scan without being
    // stored, which is why slot 1 must still hold J afterwards.
    push_key(SDL_SCANCODE_ESCAPE);
    update();
    EXPECT_FALSE(velkorinput::is_scanning_binding());
    EXPECT_EQ(velkorinput::get_input_binding(page_->profile_index, GameInput::B, 1), j);
    EXPECT_EQ(shown(GameInput::B, 1), j.to_string());
    EXPECT_FALSE(b1->is_recording());
}

// The input source is given as a function, so the answer sits in a variable outside the test. That
// lets the test change the answer after the source has been installed.
bool g_controller_last = false;
bool controller_last() { return g_controller_last; }

TEST_F(ControlsPageTest, AScanOfAMenuInputRebuildsTheSettingsFooterAndAGameInputDoesNot) {
    make_page();
    switch_device(true);
    TabbedModal* modal = config::get_modal();
    detail::set_controller_input_source(&controller_last);
    // The footer is first built with the keyboard as the last device, which gives a known starting
    // state with input_type 1.
    g_controller_last = false;
    const ContextId context = modal->get_context();
    context.open();
    modal->rebuild_footer_prompts();
    context.close();
    const PromptDevice keyboard = modal->get_footer_device();
    ASSERT_EQ(keyboard.input_type, 1u);
    // The footer would now show the controller's bindings, once rebuilt.
    g_controller_last = true;
    // Binds key to the second slot of the input's row. The flag above does not change the footer
    // by itself, so a changed footer device after a scan means that the scan caused a rebuild.
    const auto scan = [&](GameInput input, SDL_Scancode key) {
        click(row(input)->binding_buttons[1]);
        push_key(key);
        update();
    };
    // The game input has to come first: once the menu input has rebuilt the footer, its device
    // differs from the one saved above.
    scan(GameInput::B, SDL_SCANCODE_J);
    EXPECT_EQ(modal->get_footer_device(), keyboard) << "a game input leaves the footer";
    scan(GameInput::ACCEPT_MENU, SDL_SCANCODE_K);
    EXPECT_EQ(modal->get_footer_device().input_type, 0u) << "a menu input rebuilds it";
    // The source is global state, so it is put back; otherwise later tests would go on reading
    // this test's flag.
    detail::set_controller_input_source(nullptr);
}

TEST_F(ControlsPageTest, ABindingWithoutANameShowsTheQuestionIcon) {
    const InputField unknown{uint32_t(InputType::ControllerDigital), 30};
    // Checks the premise first. Should id 30 ever get a name, the test stops here and not at the
    // missing icon.
    ASSERT_EQ(unknown.to_string(), "UNKNOWN");
    // Stored before make_page, so the page meets the nameless binding while it is being built and
    // not through a scan.
    velkorinput::set_input_binding(velkorinput::get_sp_controller_profile_index(), GameInput::Z, 1, unknown);
    make_page();
    BindingButton* button = row(GameInput::Z)->binding_buttons[1];
    EXPECT_EQ(button->get_binding_text(), "UNKNOWN");
    ASSERT_NE(button->get_unknown_icon(), nullptr);
    EXPECT_NE(shown_display(button->get_unknown_icon()), Display::None);
}

TEST_F(ControlsPageTest, FocusingARowShowsItsHelpTextOnlyForMenuInputs) {
    make_page();
    for (size_t i = 0; i < velkorinput::num_game_inputs; ++i) {
        const auto input = static_cast<GameInput>(i);
        // Not every game input has a row on the page; those without one are passed over.
        if (row(input) == nullptr) continue;
        SCOPED_TRACE(i);
        send(row(input), {EventType::Focus, EventFocus{true}});
        const std::string help = text(page_->description);
        EXPECT_EQ(help, velkorinput::get_input_description(input));
        // The limit follows the order of GameInput: indices 0 to 17 must have no help text and
        // those from 18 on must have some. Input 17 therefore expects an empty description and
        // input 18 a filled one. Adding or moving inputs means adjusting the 18.
        EXPECT_EQ(help.empty(), i < 18);
    }
}

TEST_F(ControlsPageTest, ARowWithoutBindingsIsSkippedWithAWarning) {
    make_page();
    // The rows stay on the page while their group no longer lists any inputs, so the refresh after
    // the reset finds no bindings for them.
    page_->menu_group.inputs.clear();
    const InputField before = row(GameInput::TOGGLE_MENU)->cached_bindings[0];
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(click(page_->reset_button));
    const std::string err = testing::internal::GetCapturedStderr();
    size_t warnings = 0;
    // Counts every occurrence of the tag; starting again at at + 1 steps past the one just found,
    // so the loop ends.
    for (size_t at = err.find("[WARN]"); at != std::string::npos; at = err.find("[WARN]", at + 1)) warnings++;
    EXPECT_EQ(warnings, 6u) << err << "one line per menu row";
    // A skipped row keeps the bindings it had cached and is not blanked.
    EXPECT_EQ(row(GameInput::TOGGLE_MENU)->cached_bindings[0], before);
}

// The same page with several players: it opens on the player cards and builds binding rows only
// once a player is being edited.
class ControlsPagePlayersTest : public ControlsPageTest {
protected:
    void SetUp() override {
        ControlsPageTest::SetUp();
        // The base SetUp turns single-player mode on, so this must come after it, and before
        // make_page builds the page.
        velkorinput::set_single_player_mode(false);
    }
    /// Player 0 on the keyboard, player 1 on the virtual controller.
    void commit_two_players() {
        pad_.attach(0x1234, 0x0003);
        pump();
        velkorinput::start_player_assignment();
        // The order of the presses assigns the players: Return comes first and makes the keyboard
        // player 0, then the controller's A button makes the controller player 1.
        push_key(SDL_SCANCODE_RETURN);
        pad_.set_button(SDL_CONTROLLER_BUTTON_A, true);
        pump();
        ASSERT_EQ(velkorinput::get_player_count(true), 2u);
        velkorinput::commit_player_assignment();
        pump_close();
    }
    // Overrides the count on the page itself, so layouts for up to eight players can be checked
    // without attaching any controllers.
    void render_with(uint64_t players) {
        page_->player_count = players;
        page_->request_update();
        update();
    }

    // A member and not a local of commit_two_players, so the controller stays attached until the
    // test ends.
    input_test::VirtualPad pad_;
};

TEST_F(ControlsPagePlayersTest, CardRowsAndFillersFollowThePlayerCount) {
    make_page();
    EXPECT_NE(shown_display(page_->header), Display::None);
    EXPECT_EQ(shown_display(page_->footer), Display::None);
    const struct {
        uint64_t players;
        std::vector<size_t> row_children;
        // A row holds up to four cards. Three players fit in one row with no filler. Six give a
        // full row and a row of two cards padded with two fillers, so both rows have four
        // children. Eight fill both rows.
        size_t fillers;
    } cases[] = {{3, {3}, 0}, {6, {4, 4}, 2}, {8, {4, 4}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players);
        render_with(c.players);
        ASSERT_EQ(page_->player_cards.size(), c.players);
        const std::vector<Element*>& rows = page_->body->left->get_children();
        ASSERT_EQ(rows.size(), c.row_children.size());
        size_t fillers = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r]->get_children().size(), c.row_children[r]);
            for (Element* child : rows[r]->get_children()) {
                // Whatever in a row is not a card counts as a filler, and its width of 256 keeps
                // the cards of a short row in line with those above.
                if (dynamic_cast<PlayerCard*>(child) != nullptr) continue;
                fillers++;
                EXPECT_FLOAT_EQ(margin(child, Id::Width), 256);
            }
        }
        EXPECT_EQ(fillers, c.fillers);
        EXPECT_FLOAT_EQ(margin(rows.back(), Id::MarginBottom), 0);
    }
}

TEST_F(ControlsPagePlayersTest, GoBackFocusesTheEditedPlayersCard) {
    commit_two_players();
    make_page();
    // Four cards are shown though only two players have devices; the last two stand for free
    // places.
    ASSERT_EQ(page_->player_cards.size(), 4u);
    click(page_->player_cards[1]->edit_button);
    update();
    EXPECT_TRUE(page_->viewing_mappings);
    EXPECT_EQ(page_->selected_player, 1);
    // Player 1 joined with the controller, so the page must pick that player's controller profile
    // without being told the device.
    EXPECT_EQ(page_->profile_index, velkorinput::get_player_profile_index(1, velkorinput::InputDevice::Controller));
    EXPECT_EQ(text(page_->editing_label), "Editing: " + velkorinput::get_profile_name(page_->profile_index));
    EXPECT_FALSE(page_->rows.empty());
    EXPECT_EQ(focused(), page_->rows.front()->binding_buttons[0]);

    click(page_->go_back_button);
    update(); // renders the cards
    update(); // the card takes the focus
    EXPECT_FALSE(page_->viewing_mappings);
    EXPECT_EQ(focused(), page_->player_cards[1]->edit_button);
}

TEST_F(ControlsPagePlayersTest, APlayerWithoutADeviceCannotBeEdited) {
    commit_two_players();
    make_page();
    PlayerCard* third = page_->player_cards[2];
    EXPECT_FALSE(third->edit_button->is_enabled());
    // Calls the handler directly, since a disabled button would hide whether the page itself
    // refuses a player with no device.
    third->on_edit_profile(2);
    update();
    EXPECT_FALSE(page_->viewing_mappings);
    EXPECT_TRUE(page_->rows.empty());
}

} // namespace
} // namespace velkorui::test
