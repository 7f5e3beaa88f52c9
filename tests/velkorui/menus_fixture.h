#pragma once
// The menus on the UI harness: the UI started on the recording backend with the program's
// assets, SDL game controllers for virtual pads, and the input layer with the interface's
// player-assignment hooks. ui_ is the context the helpers work in.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "core/ui_state.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkorui/basic_elements.h"
#include "velkorui/controls_page.h"
#include "velkorui/menus.h"
#include "velkorinput/controllers.h"
#include "velkorinput/events.h"
#include "velkorinput/host.h"
#include "velkorinput/players.h"
#include "velkorinput/polling.h"
#include "velkorinput/profiles.h"

#include "element_probe.h"

namespace velkorui::test {

class MenusFixture : public testing::Test {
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
        hooks.refresh_controls_page = &refresh_controls_page;
        velkorinput::set_host_hooks(hooks);
        velkorinput::load_controls(working_.path() / "controls.json");
        working_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
    }
    void TearDown() override {
        if (detail::ui_state() != nullptr) run_deinit_hook();
        set_message_box_hook(nullptr);
        velkorinput::set_host_hooks({});
        velkorinput::reset_controllers_for_testing();
        velkorinput::reset_players_for_testing();
        velkorinput::reset_profiles_for_testing();
        SDL_Quit();
    }
    /// One UI update of ui_.
    void update() {
        ui_.open();
        ui_.process_updates();
        ui_.close();
    }
    Element* focused() {
        ui_.open();
        Element* element = ui_.get_focused_element();
        ui_.close();
        return element;
    }
    void send(Element* element, const Event& event) {
        ui_.open();
        element->dispatch_event(event);
        ui_.close();
    }
    void click(Element* element) { send(element, {EventType::Click, EventClick{0, 0}}); }
    std::string text(const Element* element) {
        ui_.open();
        std::string shown = shown_text(ui_, element);
        ui_.close();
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
    /// An event after a stop or commit lets the input layer close the modal.
    static void pump_close() {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
        pump();
    }
    static void commit_keyboard_player() {
        velkorinput::start_player_assignment();
        velkorinput::add_keyboard_player();
        velkorinput::commit_player_assignment();
        pump_close();
    }

    WorkingFolder working_;
    FakeInterface render_interface_;
    RecordingDevice device_;
    ContextId ui_ = kNoContext;
};

} // namespace velkorui::test
