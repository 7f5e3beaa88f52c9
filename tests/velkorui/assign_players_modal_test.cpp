// The player-assignment modal headless: players join from a virtual controller and pushed keys
// through the input layer's event handling, as a user's would arrive.
#include <gtest/gtest.h>

#include "core/ui_state.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"

#include "velkorui/assign_players_modal.h"
#include "velkorui/menus.h"

#include "velkorinput/controllers.h"
#include "velkorinput/events.h"
#include "velkorinput/host.h"
#include "velkorinput/players.h"
#include "velkorinput/polling.h"
#include "velkorinput/profiles.h"

#include <SDL2/SDL.h>

#include "element_probe.h"
#include "input_fixture.h"

namespace velkorui::test {
namespace {

using Id = docui::PropertyId;

uint32_t g_players = 4;
uint32_t player_count() { return g_players; }

int g_page_refreshes = 0;

class AssignPlayersModalTest : public testing::Test {
protected:
    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        set_message_box_hook(&record_message_box);
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        velkorinput::reset_profiles_for_testing();
        velkorinput::reset_controllers_for_testing();
        velkorinput::reset_players_for_testing();
        velkorinput::reset_polling_for_testing();
        velkorinput::reset_events_for_testing();
        velkorinput::HostHooks hooks;
        hooks.close_assign_players_modal = &close_assign_players_modal;
        hooks.refresh_controls_page = [] { g_page_refreshes++; };
        velkorinput::set_host_hooks(hooks);
        velkorinput::load_controls(working_.path() / "controls.json");
        g_players = 4;
        g_page_refreshes = 0;
        detail::set_assign_players_count_source(&player_count);
        working_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
        modal_ = get_assign_players_modal();
        ASSERT_NE(modal_, nullptr);
    }
    void TearDown() override {
        detail::set_assign_players_count_source(nullptr);
        if (detail::ui_state() != nullptr) run_deinit_hook();
        set_message_box_hook(nullptr);
        EXPECT_EQ(get_assign_players_modal(), nullptr) << "destroying the context clears the registration";
        velkorinput::set_host_hooks({});
        velkorinput::reset_controllers_for_testing();
        velkorinput::reset_players_for_testing();
        velkorinput::reset_profiles_for_testing();
        SDL_Quit();
    }
    ContextId context() const { return get_assign_players_context_id(); }
    /// One UI update of the modal's context.
    void update() {
        context().open();
        context().process_updates();
        context().close();
    }
    Element* focused() {
        context().open();
        Element* element = context().get_focused_element();
        context().close();
        return element;
    }
    void back() {
        context().open();
        modal_->dispatch_event({EventType::MenuAction, EventMenuAction{MenuAction::Back}});
        context().close();
    }
    void click(Button* button) {
        context().open();
        button->dispatch_event({EventType::Click, EventClick{0, 0}});
        context().close();
    }
    std::string text(Button* button) {
        context().open();
        std::string shown = shown_text(context(), button->get_label());
        context().close();
        return shown;
    }
    /// Events SDL has queued go through the input layer.
    static void pump() { velkorinput::poll_events(); }
    static void push_key(SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
        pump();
    }
    void commit_keyboard_player() {
        velkorinput::start_player_assignment();
        velkorinput::add_keyboard_player();
        velkorinput::commit_player_assignment();
        pump_close();
    }
    /// An event after a stop or commit lets the input layer close the modal.
    static void pump_close() {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
        pump();
    }

    WorkingFolder working_;
    FakeInterface render_interface_;
    RecordingDevice device_;
    AssignPlayersModal* modal_ = nullptr;
};

TEST_F(AssignPlayersModalTest, CardRowsFillersAndScrollingFollowThePlayerCount) {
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
    modal_->retry_button->set_enabled(true);
    modal_->retry_button->focus();
    context().close();
    update();
    EXPECT_EQ(focused(), modal_->focus_sink);
}

TEST_F(AssignPlayersModalTest, AControllerJoinsAndConfirmCommitsAndCloses) {
    input_test::VirtualPad pad;
    pad.attach(0x1234, 0x0001);
    pump();
    velkorinput::start_player_assignment();
    open_assign_players_modal();
    EXPECT_TRUE(is_context_shown(context()));
    update();
    pad.set_button(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    update();
    context().open();
    EXPECT_EQ(modal_->player_cards[0]->icon_state, PlayerCardIcon::Controller);
    EXPECT_EQ(modal_->player_cards[1]->icon_state, PlayerCardIcon::NextSlot);
    context().close();
    EXPECT_TRUE(modal_->confirm_button->is_enabled()) << "one player is enough";
    EXPECT_TRUE(modal_->retry_button->is_enabled());

    click(modal_->confirm_button);
    EXPECT_TRUE(velkorinput::all_players_assigned());
    EXPECT_EQ(velkorinput::get_player_input_type(0, false), 0);
    pump_close();
    EXPECT_FALSE(modal_->is_open);
    EXPECT_FALSE(is_context_shown(context()));
    EXPECT_EQ(g_page_refreshes, 1);
}

TEST_F(AssignPlayersModalTest, EscapeStopsCollectingAndLeavesTheModalOpen) {
    velkorinput::start_player_assignment();
    open_assign_players_modal();
    push_key(SDL_SCANCODE_RETURN);
    update();
    context().open();
    EXPECT_EQ(modal_->player_cards[0]->icon_state, PlayerCardIcon::Keyboard);
    context().close();
    push_key(SDL_SCANCODE_ESCAPE);
    update();
    EXPECT_FALSE(velkorinput::is_assigning_players());
    EXPECT_TRUE(modal_->is_open);
    EXPECT_FALSE(velkorinput::all_players_assigned()) << "nothing was committed";
}

TEST_F(AssignPlayersModalTest, WithAllAssignedOpeningOffersKeepAndReassign) {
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
    modal_->retry_button->focus();
    context().close();
    back();
    EXPECT_EQ(focused(), modal_->keep_button);
    EXPECT_TRUE(modal_->is_open);
    back();
    pump_close();
    EXPECT_FALSE(modal_->is_open);
    EXPECT_TRUE(velkorinput::all_players_assigned());
    EXPECT_EQ(velkorinput::get_player_input_type(0, false), 1);
}

TEST_F(AssignPlayersModalTest, EventsAreIgnoredWhileClosed) {
    context().open();
    modal_->dispatch_event({EventType::Update, std::monostate{}});
    EXPECT_TRUE(modal_->player_cards.empty()) << "a closed modal builds no cards";
    context().close();
}

} // namespace
} // namespace velkorui::test

namespace velkorui::test {
namespace {

TEST(NoAssignPlayersModal, OpeningAndClosingBeforeItExistsDoNothing) {
    ASSERT_EQ(get_assign_players_modal(), nullptr);
    open_assign_players_modal();
    close_assign_players_modal();
    EXPECT_EQ(get_assign_players_context_id(), kNoContext);
}

} // namespace
} // namespace velkorui::test
