// The player-assignment modal headless: players join from a virtual controller and pushed keys
// through the input layer's event handling, as a user's would arrive.
#include "velkorui/assign_players_modal.h"

#include "input_fixture.h"
#include "menus_fixture.h"

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;

// player_count is a free function that cannot reach a fixture member, so the count it reports
// lives here. SetUp puts it back to 4, which keeps a count set by one test from leaking into the
// next.
uint32_t g_players = 4;
uint32_t player_count() { return g_players; }

class AssignPlayersModalTest : public MenusFixture {
protected:
    // The count source goes in before the base set-up, because the modal already exists when that
    // returns; a count read while it is being built then comes from g_players.
    void SetUp() override {
        g_players = 4;
        detail::set_assign_players_count_source(&player_count);
        MenusFixture::SetUp();
        modal_ = get_assign_players_modal();
        ASSERT_NE(modal_, nullptr);
        ui_ = get_assign_players_context_id();
    }
    // modal_ must not be used once the base tear-down has run. The last check asks the registry
    // instead of the stored pointer.
    void TearDown() override {
        detail::set_assign_players_count_source(nullptr);
        MenusFixture::TearDown();
        EXPECT_EQ(get_assign_players_modal(), nullptr) << "destroying the context clears the registration";
    }
    ContextId context() const { return ui_; }
    // Hands the menu action straight to the modal, with no key press and no focused element in
    // between.
    void back() { send(modal_, {EventType::MenuAction, EventMenuAction{MenuAction::Back}}); }
    // This overload hides the base class's text for unqualified calls, so the base one is named in
    // full to read the button's label.
    std::string text(Button* button) { return MenusFixture::text(button->get_label()); }

    AssignPlayersModal* modal_ = nullptr;
};

TEST_F(AssignPlayersModalTest, CardRowsFillersAndScrollingFollowThePlayerCount) {
    // row_children counts fillers as well as cards. Six players give two rows of 4, which is 8
    // children: 6 cards and 2 fillers. Thirteen give four rows of 4, so 16 children and 3 fillers.
    // Two players get one short row with no filler.
    struct Case {
        uint32_t players;
        std::vector<size_t> row_children;
        size_t fillers;
        float max_height, border, card_margin_top;
    };
    const Case cases[] = {
        {2, {2}, 0, 1080, 0, -1},
        {6, {4, 4}, 2, 1080, 0, -1},
        {8, {4, 4}, 0, 1080, 0, -1},
        {13, {4, 4, 4, 4}, 3, 528, 1.1f, -20},
    };
    // The same modal is opened again for each count without being closed first, so the card count
    // also shows that cards from the previous case were replaced and not added to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        g_players = c.players;
        open_assign_players_modal();
        context().open();
        ASSERT_EQ(modal_->player_cards.size(), c.players);
        const std::vector<Element*>& rows = modal_->cards_container->get_children();
        ASSERT_EQ(rows.size(), c.row_children.size());
        size_t fillers = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r]->get_id(), "PlayerCardRowWrapper" + std::to_string(r));
            EXPECT_EQ(rows[r]->get_children().size(), c.row_children[r]);
            for (Element* child : rows[r]->get_children()) {
                // Whatever is not a PlayerCard counts as a filler and must be 128 dp wide, so a
                // stray child of another kind fails either the width or the count.
                if (dynamic_cast<PlayerCard*>(child) != nullptr) continue;
                fillers++;
                EXPECT_FLOAT_EQ(length(child, Id::Width), 128);
            }
        }
        EXPECT_EQ(fillers, c.fillers);
        EXPECT_FLOAT_EQ(length(modal_->cards_container, Id::MaxHeight), c.max_height);
        EXPECT_FLOAT_EQ(length(modal_->cards_container, Id::BorderTopWidth), c.border);
        EXPECT_FLOAT_EQ(length(modal_->player_cards.front(), Id::MarginTop), c.card_margin_top);
        // A card with a row below it keeps 20 dp under it; the last row's cards do not.
        if (c.players < 13 && c.players > 4) {
            EXPECT_FLOAT_EQ(length(modal_->player_cards.front(), Id::PaddingBottom), 20);
            EXPECT_FLOAT_EQ(length(modal_->player_cards.back(), Id::PaddingBottom), -1);
        }
        context().close();
    }
}

TEST_F(AssignPlayersModalTest, WhilePlayersJoinBackDoesNothingAndTheSinkHoldsTheFocus) {
    // Assignment starts before the modal opens, so the modal comes up collecting, with Keep hidden
    // and Confirm in its place. Nobody has joined yet, which is why Confirm is displayed but
    // disabled.
    velkorinput::start_player_assignment();
    open_assign_players_modal();
    update();
    EXPECT_EQ(focused(), modal_->focus_sink);
    EXPECT_EQ(display(modal_->keep_button), Display::None);
    EXPECT_FALSE(modal_->keep_button->is_enabled());
    EXPECT_FALSE(modal_->retry_button->is_enabled());
    EXPECT_FALSE(modal_->confirm_button->is_enabled());
    EXPECT_EQ(display(modal_->confirm_button), Display::Flex);
    EXPECT_EQ(text(modal_->retry_button), "Retry");

    back();
    update();
    EXPECT_TRUE(velkorinput::is_assigning_players()) << "Back is ignored while collecting";
    EXPECT_EQ(focused(), modal_->focus_sink);
    // Focus moved away by the pointer comes back at the next update.
    context().open();
    // Retry is disabled until somebody joins, so it is enabled by hand here to let it take the
    // focus away from the sink.
    modal_->retry_button->set_enabled(true);
    modal_->retry_button->focus();
    context().close();
    update();
    EXPECT_EQ(focused(), modal_->focus_sink);
}

TEST_F(AssignPlayersModalTest, AControllerJoinsAndConfirmCommitsAndCloses) {
    input_test::VirtualPad pad;
    pad.attach(0x1234, 0x0001);
    // The pump lets the input layer see the new pad before assignment starts.
    pump();
    velkorinput::start_player_assignment();
    open_assign_players_modal();
    EXPECT_TRUE(is_context_shown(context()));
    update();
    // The press has to pass through the input layer in pump and then reach the modal in update
    // before the cards can show it.
    pad.set_button(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    update();
    context().open();
    EXPECT_EQ(modal_->player_cards[0]->icon_state, PlayerCardIcon::Controller);
    // With the first slot taken, the second card becomes the one marked as next to be filled.
    EXPECT_EQ(modal_->player_cards[1]->icon_state, PlayerCardIcon::NextSlot);
    context().close();
    EXPECT_TRUE(modal_->confirm_button->is_enabled()) << "one player is enough";
    EXPECT_TRUE(modal_->retry_button->is_enabled());

    click(modal_->confirm_button);
    EXPECT_TRUE(velkorinput::all_players_assigned());
    // Type 0 is what a player who joined by controller reads; the keyboard player further down
    // reads 1.
    EXPECT_EQ(velkorinput::get_player_input_type(0, false), 0);
    // The commit is visible straight after the click, while the closed state is checked once
    // pump_close has let the closing run.
    pump_close();
    EXPECT_FALSE(modal_->is_open);
    EXPECT_FALSE(is_context_shown(context()));
}

TEST_F(AssignPlayersModalTest, EscapeStopsCollectingAndLeavesTheModalOpen) {
    velkorinput::start_player_assignment();
    open_assign_players_modal();
    // Return joins the keyboard as the first player, so there is a pending player when Escape
    // arrives and the final check can show that it was not committed.
    push_key(SDL_SCANCODE_RETURN);
    update();
    context().open();
    EXPECT_EQ(modal_->player_cards[0]->icon_state, PlayerCardIcon::Keyboard);
    context().close();
    // A real Escape key ends collecting, unlike the Back menu action, which is ignored in that
    // state.
    push_key(SDL_SCANCODE_ESCAPE);
    update();
    EXPECT_FALSE(velkorinput::is_assigning_players());
    EXPECT_TRUE(modal_->is_open);
    EXPECT_FALSE(velkorinput::all_players_assigned()) << "nothing was committed";
}

TEST_F(AssignPlayersModalTest, WithAllAssignedOpeningOffersKeepAndReassign) {
    // A committed player before opening puts the modal in its other state, where Keep is offered
    // and focused and Confirm is hidden.
    commit_keyboard_player();
    open_assign_players_modal();
    update();
    EXPECT_EQ(display(modal_->keep_button), Display::Flex);
    EXPECT_TRUE(modal_->keep_button->is_enabled());
    EXPECT_EQ(focused(), modal_->keep_button);
    EXPECT_TRUE(modal_->retry_button->is_enabled());
    EXPECT_EQ(text(modal_->retry_button), "Reassign");
    EXPECT_EQ(display(modal_->confirm_button), Display::None);

    // Reassign starts collecting again with the sink focused and the buttons for collecting.
    click(modal_->retry_button);
    EXPECT_TRUE(velkorinput::is_assigning_players());
    EXPECT_EQ(focused(), modal_->focus_sink);
    EXPECT_EQ(display(modal_->keep_button), Display::None);
    EXPECT_EQ(text(modal_->retry_button), "Retry");
}

TEST_F(AssignPlayersModalTest, BackTwiceWhenNotCollectingKeepsThePlayers) {
    commit_keyboard_player();
    open_assign_players_modal();
    context().open();
    // The focus is moved off Keep so that the two Back presses can be told apart: the first
    // returns to Keep and leaves the modal open, the second, with Keep focused, closes it.
    modal_->retry_button->focus();
    context().close();
    back();
    EXPECT_EQ(focused(), modal_->keep_button);
    EXPECT_TRUE(modal_->is_open);
    back();
    pump_close();
    EXPECT_FALSE(modal_->is_open);
    EXPECT_TRUE(velkorinput::all_players_assigned());
    // Type 1 is the keyboard player committed at the start, so closing by Back left the assignment
    // as it was.
    EXPECT_EQ(velkorinput::get_player_input_type(0, false), 1);
}

TEST_F(AssignPlayersModalTest, EventsAreIgnoredWhileClosed) {
    context().open();
    // The modal was not opened in this test, so the update reaches it while closed. Cards are
    // built for an open modal, and the empty list shows that the event was dropped.
    modal_->dispatch_event({EventType::Update, std::monostate{}});
    EXPECT_TRUE(modal_->player_cards.empty()) << "a closed modal builds no cards";
    context().close();
}

} // namespace
} // namespace velkorui::test

namespace velkorui::test {
namespace {

// A plain TEST without the fixture, so no modal is created. When other tests ran earlier in the
// same process, the first assertion depends on their tear-down having cleared the registration.
TEST(NoAssignPlayersModal, OpeningAndClosingBeforeItExistsDoNothing) {
    ASSERT_EQ(get_assign_players_modal(), nullptr);
    open_assign_players_modal();
    close_assign_players_modal();
    EXPECT_EQ(get_assign_players_context_id(), kNoContext);
}

} // namespace
} // namespace velkorui::test
