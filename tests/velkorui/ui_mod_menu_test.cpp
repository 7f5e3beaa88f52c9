// The mod menu on the headless UI with the real mod system in a temporary config folder and
// packages made here; the list, selection, rescan, drag to reorder, install and the folder opener.
#include <gtest/gtest.h>

#include "core/ui_state.h"
#include "element_probe.h"
#include "eventually.h"
#include "manual_clock.h"
#include "menus/prompt_overlay.h"
#include "mod_test_support.h"
#include "own_process.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkor/mods.h"
#include "velkor/platform/safe_file.h"
#include "velkor/runtime.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/mod_menu.h"
#include "velkorui/ui_docui.h"

#include <docui/context.h>

#include "qeld/file_dialog.h"
#include "qeld/shaderlib/shader_library.h"
#include "velkorui/config_options_menu.h"
#include "velkorui/qeld_context.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <cstdlib>
#include <functional>
#include <thread>

namespace velkorui::test {
namespace {

using namespace velkor::mods::test;
namespace detail = velkorui::mod_menu_detail;

/// A package; with a patch its content cannot be switched while a game runs.
std::string nvm(const std::string& id, const std::string& display_name, bool patch = false) {
    nlohmann::json manifest = manifest_json(id);
    manifest["display_name"] = display_name;
    manifest["short_description"] = "about " + id;
    Files files = {{"mod.json", manifest.dump()}};
    // The archive member is what sets such a package apart. The test with a started game gives it
    // to "a" but not to "b" and finds the toggle of "a" locked.
    if (patch) files.emplace_back("patch.bps", "BPS1");
    return zip_text(files);
}

/// A package whose options are an ordinary bool "fast" and then the HD texture-pack switch.
std::string configurable_nvm(const std::string& id, const std::string& display_name) {
    nlohmann::json manifest = manifest_json(id);
    manifest["display_name"] = display_name;
    // The order of the two options matters: whoever looks for the texture-pack option has to pass
    // the ordinary one first. The Enum's choices are counted from zero, so 0 is Off and 1 is On.
    manifest["config_schema"] = {
        {"options",
         {{{"id", "fast"}, {"name", "Fast"}, {"type", "Bool"}, {"default", false}},
          {{"id", renderer::hd_texture_pack_option_id}, {"name", "HD"}, {"type", "Enum"},
           {"options", {"Off", "On"}}, {"default", "Off"}}}}};
    return zip_text({{"mod.json", manifest.dump()}});
}

/// What the renderer's drain makes of the queued texture-pack actions.
class TexturePackDrain {
public:
    /// True when any action arrived.
    bool drain() {
        // The two sets are passed to be changed in place, and the lookup answers each id with an
        // empty path, since the tests look at the sets and at whether an action arrived.
        return renderer::apply_texture_pack_actions(enabled, disabled_secondary, cache_,
                                                    [](const std::string&) { return fs::path(); });
    }
    // Both sets keep their content from one drain to the next. A test can therefore put an id in
    // beforehand and see an action take it out.
    std::unordered_set<std::string> enabled;
    std::unordered_set<std::string> disabled_secondary;

private:
    // The order of these members is needed: the workers take the device's address, and the cache
    // takes the addresses of both workers and the library. Declared last, the cache is built last
    // and destroyed first.
    QELD::test::FakeDevice device_;
    vlarn::RenderWorker direct_{&device_, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker copy_{&device_, "Texture Copy", vlarn::RenderCommandListType::COPY};
    QELD::ShaderLibrary library_{false, false};
    QELD::TextureCache cache_{&direct_, &copy_, 1, &library_};
};

// The order as the mod system holds it. listed() gives the copy the menu holds, so comparing the
// two shows whether the menu has kept up.
std::vector<std::string> load_order() {
    std::vector<std::string> ids;
    for (const velkor::mods::ModDetails& details : velkor::mods::get_mod_details(test_game)) ids.push_back(details.mod_id);
    return ids;
}

std::vector<std::string> listed(const ModMenu* menu) {
    std::vector<std::string> ids;
    for (const velkor::mods::ModDetails& details : menu->mod_details) ids.push_back(details.mod_id);
    return ids;
}

// Sends the click straight to the element at a fixed position, so no layout or pointer hit test is
// needed first.
void press(Element* button) { button->dispatch_event({EventType::Click, EventClick{0, 0}}); }
// Reordering is vertical, so x stays 0. A test sends Start, then Move where it needs one, then
// End, all to the button that was grabbed, even after that button has been hidden.
void drag(ModEntryButton* button, float y, DragPhase phase) {
    button->dispatch_event({EventType::Drag, EventDrag{0, y, phase}});
}

TEST(ModMenuMath, NearestEntryWalksWhileTheDistanceShrinks) {
    struct Case {
        std::vector<float> tops;
        float probe;
        uint32_t nearest;
    };
    // The walk starts at entry 0 and goes on while the next top is nearer. A probe of 50 is 50
    // away from both 0 and 100, so it stays at 0; 51 is 51 away from 0 but 49 from 100, so it
    // moves to 1. With tops 0, 300, 100 and probe 100 the first step goes from 100 away to 200
    // away, so the exact match behind it is not reached. An empty list gives 0.
    const Case cases[] = {
        {{}, 50, 0},
        {{0, 100, 200}, -40, 0},
        {{0, 100, 200}, 49, 0},
        {{0, 100, 200}, 50, 0}, // a tie keeps the earlier entry
        {{0, 100, 200}, 51, 1},
        {{0, 100, 200}, 180, 2},
        {{0, 100, 200}, 900, 2},
        {{0, 300, 100}, 100, 0}, // stops at the first step that does not get closer
    };
    for (const Case& c : cases) EXPECT_EQ(detail::nearest_entry(c.tops, c.probe), c.nearest) << c.probe;
}

TEST(ModMenuMath, TheTargetsSpacerSkipsTheHiddenDraggedEntry) {
    struct Case {
        uint32_t dragged, target;
        size_t spacer;
    };
    // Spacer i lies before entry i. Dragging 0 to place 1 means landing behind entry 1, since the
    // hidden entry no longer counts, and that is spacer 2. Moving up needs no such step: 2 to 0
    // gives spacer 0. A target equal to the dragged index gives the entry's own spacer, as in 2,
    // 2, 2.
    const Case cases[] = {{0, 0, 0}, {0, 1, 2}, {0, 2, 3}, {2, 0, 0}, {2, 2, 2}, {1, 0, 0}, {1, 2, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(detail::drag_spacer_index(c.dragged, c.target), c.spacer) << c.dragged << " " << c.target;
    }
}

TEST(ModMenuMath, SpacerStepsAtMostAThousandDpASecondAndSnaps) {
    struct Case {
        float height, target;
        double seconds;
        float result;
    };
    // In 0.016 s a spacer may move 16, and in 0.1 s 100, so 128 falls to 28. Half a second would
    // allow 500, but the step ends at the target. Negative time moves nothing. With no time at all
    // 127.995 still snaps to 128, being 0.005 away, while 10 stays 10 with its target 0.02 away.
    const Case cases[] = {
        {0, 128, 0.016, 16},   {0, 128, 1.0, 128},     {128, 0, 0.1, 28},    {128, 0, 0.5, 0},
        {0, 128, -1.0, 0},     {127.995f, 128, 0, 128}, {10, 10.02f, 0, 10}, {50, 128, 0.07, 120},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(detail::step_spacer_height(c.height, c.target, c.seconds), c.result)
            << c.height << " -> " << c.target << " in " << c.seconds;
    }
}

// Brings up the UI and the mod system like a started program, but leaves creating the menu to the
// test, so packages can be written first. Most of the menu's calls need the modal's context open,
// and context_open_ records whether it is. A test that opens or closes that context must change
// the flag along with it.
class ui_mod_menu : public ::testing::Test {
protected:
    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        set_message_box_hook(&record_message_box);
        velkor::mods::init_mod_paths();
        {
            // Held just for the registration; the UI is started after the lock is gone.
            std::lock_guard lock(velkor::mods::mod_context_mutex());
            velkor::mods::mod_context().register_game(test_game);
        }
        assets_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
        // Needed before create_mod_menu, which throws while the id is empty.
        update_game_mod_id(test_game);
    }
    void TearDown() override {
        // A test may end early at a failed ASSERT with the context still open. It is closed here
        // before the UI that owns it is taken down.
        if (context_open_) modal().close();
        if (velkorui::detail::ui_state() != nullptr) run_deinit_hook();
        set_message_box_hook(nullptr);
        // The overrides set by tests capture their local variables by reference, so none may stay
        // in place for the next test.
        QELD::setFileDialogOverride(nullptr);
    }
    static ContextId modal() { return config::get_modal_context_id(); }
    /// Shows the modal's context and lays its document out, with the UI lock taken before the
    /// context's as the frame hook takes them.
    static void lay_out() {
        // Gives up the caller's context first, because taking the UI lock while holding a context
        // would reverse the order of the frame hook. The context is opened again at the end,
        // unless none was open to begin with.
        const ContextId open = try_close_current_context();
        if (!is_context_shown(modal())) show_context(modal());
        // A fixed window size makes the positions the same on each run. Positions such as
        // entry_tops are of use to the drag tests after this update has laid the elements out.
        get_ui_docui_context()->SetDimensions({1280, 720});
        get_ui_docui_context()->Update();
        if (open != kNoContext) open.open();
    }

    /// Writes the packages, scans them and builds the menu in the modal's context, left open.
    ModMenu* menu_with(const std::vector<std::pair<std::string, std::string>>& packages) {
        // The files must be on disk before the scan, and the scan done before the menu is built,
        // so that the new menu is filled at once.
        for (const auto& [file, content] : packages) write_file(config_.mods() / file, content);
        scan();
        modal().open();
        // Set before the menu is created, so TearDown closes the context even when the creation
        // throws.
        context_open_ = true;
        return create_mod_menu(modal().get_root_element());
    }
    ModMenu* three_mods() {
        // Their load order starts out as a, b, c, which the drag tests take as given.
        return menu_with({{"a.nvm", nvm("a", "Alpha")}, {"b.nvm", nvm("b", "Beta")}, {"c.nvm", nvm("c", "Gamma")}});
    }
    static void scan() {
        // Captures stdout itself, so a caller must not have a stdout capture running; a stderr
        // capture is separate and may be.
        testing::internal::CaptureStdout();
        velkor::mods::scan_mods();
        testing::internal::GetCapturedStdout();
    }

    ConfigFolder config_;
    WorkingFolder assets_;
    FakeInterface render_interface_;
    RecordingDevice device_;
    bool context_open_ = false;
};

TEST_F(ui_mod_menu, AMenuBeforeTheGameModIdIsSetThrows) {
    // Takes back the id that SetUp has set, to reach the state of a program that has not chosen
    // its game.
    update_game_mod_id("");
    modal().open();
    context_open_ = true;
    try {
        create_mod_menu(modal().get_root_element());
        // Reached if nothing was thrown. FAIL records the failure and returns, so the check after
        // the try block is then skipped.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ModMenu created before game mod ID was set. call update_game_mod_id() first.");
    }
    // The failed creation must not leave a menu behind that later requests would reach.
    EXPECT_EQ(get_mod_menu(), nullptr);
}

TEST_F(ui_mod_menu, AnEmptyFolderShowsOnlyTheMessageAndSelectingDoesNothing) {
    ModMenu* menu = menu_with({});
    EXPECT_EQ(get_mod_menu(), menu);
    EXPECT_EQ(display(menu->body), Display::None);
    EXPECT_EQ(display(menu->empty_message), Display::Flex);
    EXPECT_EQ(shown_text(modal(), menu->empty_message), "You have no mods. Go get some!");
    // With no entries, index 0 is already out of range. Selecting, toggling and configuring have
    // to leave quietly, and -1 goes on meaning that nothing is selected.
    menu->mod_selected(0);
    menu->mod_toggled(true);
    menu->mod_configure_requested();
    EXPECT_EQ(menu->selected_index, -1);
    // The list has two spacers more than entries: 2 for none, 4 for two, 5 for three.
    EXPECT_EQ(menu->entry_spacers.size(), 2u);
    ASSERT_NE(get_mod_config_modal(), nullptr);
    EXPECT_FALSE(get_mod_config_modal()->is_modal_open());
}

TEST_F(ui_mod_menu, ListsTheModsInLoadOrderAsTextAndSelectsTheFirst) {
    // The first name holds markup and an ampersand, which must show up as plain characters and not
    // be read as elements.
    ModMenu* menu = menu_with({{"a.nvm", nvm("a", "<b>Bold</b> & co")}, {"b.nvm", nvm("b", "Beta")}});
    velkor::mods::enable_mod("a", false);
    velkor::mods::enable_mod("b", true);
    // Reads the mods again without a scan, which is enough here because just the enabled states
    // have changed.
    menu->refresh_mods(false);
    ASSERT_EQ(listed(menu), load_order());
    ASSERT_EQ(menu->entry_buttons.size(), 2u);
    EXPECT_EQ(menu->entry_spacers.size(), 4u);
    EXPECT_EQ(display(menu->body), Display::Flex);
    const ModEntryView* first = menu->entry_buttons[0]->view;
    EXPECT_EQ(shown_text(modal(), first->name_label), "<b>Bold</b> & co");
    EXPECT_EQ(shown_text(modal(), first->description_label), "about a");
    // A disabled mod is drawn at half opacity and an enabled one at full, so one of each is set up
    // above.
    EXPECT_FLOAT_EQ(local(first, docui::PropertyId::Opacity)->value.Get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(local(menu->entry_buttons[1]->view, docui::PropertyId::Opacity)->value.Get<float>(), 1.0f);
    EXPECT_EQ(menu->selected_index, 0);
    EXPECT_EQ(menu->details_panel->details.mod_id, "a");
    // No one selected an entry; the refresh chose the first, filled the details from it and marked
    // its view.
    EXPECT_TRUE(first->is_style_enabled("checked"));
}

TEST_F(ui_mod_menu, TogglingEnablesTheSelectedModAndRefreshesItsLook) {
    ModMenu* menu = three_mods();
    menu->mod_selected(1);
    // Runs the panel's callback directly. The mod it applies to is the selected one, here index 1,
    // which is "b".
    menu->details_panel->on_enable(true);
    EXPECT_TRUE(velkor::mods::is_mod_enabled("b"));
    EXPECT_FLOAT_EQ(local(menu->entry_buttons[1]->view, docui::PropertyId::Opacity)->value.Get<float>(), 1.0f);
    menu->details_panel->on_enable(false);
    EXPECT_FALSE(velkor::mods::is_mod_enabled("b"));
    EXPECT_FLOAT_EQ(local(menu->entry_buttons[1]->view, docui::PropertyId::Opacity)->value.Get<float>(), 0.5f);
}

TEST_F(ui_mod_menu, ARescanThatRemovesTheSelectedLastModLeavesAValidSelection) {
    ModMenu* menu = three_mods();
    // All are turned off so that the checks at the end can tell that a toggle without a selection
    // enabled nothing.
    for (const char* id : {"a", "b", "c"}) velkor::mods::enable_mod(id, false);
    menu->mod_selected(2);
    ASSERT_EQ(menu->details_panel->details.mod_id, "c");
    fs::remove(config_.mods() / "c.nvm");
    testing::internal::CaptureStdout();
    // Index 2 was valid for three mods and is out of range for two. The rescan behind this button
    // must choose again, and it goes back to 0, so the details change from "c" to "a".
    press(menu->refresh_button);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(listed(menu), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(menu->entry_buttons.size(), 2u);
    EXPECT_EQ(menu->selected_index, 0);
    EXPECT_EQ(menu->details_panel->details.mod_id, "a");
    // Requests for positions that are gone are ignored.
    menu->mod_selected(2);
    EXPECT_EQ(menu->selected_index, -1);
    // The selection is -1 now, so there is no mod that this could apply to.
    menu->details_panel->on_enable(true);
    EXPECT_FALSE(velkor::mods::is_mod_enabled("a"));
    EXPECT_FALSE(velkor::mods::is_mod_enabled("b"));
}

TEST_F(ui_mod_menu, ARebuildRefillsTheEntriesItKeepsAndLeavesNoDragBehind) {
    ModMenu* menu = three_mods();
    lay_out();
    // The pointers are kept to tell a reused button from a new one. The third may be gone after
    // the rescan, so it is not looked at again.
    const std::vector<ModEntryButton*> before = menu->entry_buttons;
    drag(menu->entry_buttons[0], 10, DragPhase::Start);
    ASSERT_EQ(display(menu->entry_buttons[0]), Display::None);
    // A rescan in the middle of the drag: "b" goes, so "c" takes its place.
    fs::remove(config_.mods() / "b.nvm");
    testing::internal::CaptureStdout();
    // Starting the drag hid the first entry and opened spacers. The rebuild has to undo that as
    // well, since the drag's End may come when the entries have already changed.
    menu->refresh_mods(true);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(listed(menu), (std::vector<std::string>{"a", "c"}));
    // Compares addresses: going from three entries to two keeps the first two buttons. The second
    // showed "Beta" until now, so the next check makes sure that a kept button is filled again.
    EXPECT_EQ(menu->entry_buttons, (std::vector<ModEntryButton*>{before[0], before[1]}));
    EXPECT_EQ(shown_text(modal(), menu->entry_buttons[1]->view->name_label), "Gamma");
    EXPECT_EQ(display(menu->entry_buttons[0]), Display::Block);
    for (const ModEntrySpacer* spacer : menu->entry_spacers) {
        EXPECT_EQ(spacer->height, 0.0f);
        EXPECT_FALSE(spacer->highlighted);
    }
    for (size_t i = 0; i < menu->entry_buttons.size(); ++i) {
        EXPECT_EQ(menu->entry_buttons[i]->view->is_style_enabled("checked"), i == 0) << i;
    }
    // The list holds a spacer before each entry and two at the end, in order, after growing too.
    write_file(config_.mods() / "d.nvm", nvm("d", "Delta"));
    testing::internal::CaptureStdout();
    menu->refresh_mods(true);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(listed(menu), (std::vector<std::string>{"a", "c", "d"}));
    // For three entries the children are spacer 0, button 0, spacer 1, button 1, spacer 2, button
    // 2, spacer 3 and spacer 4. Growing must put the new pair before the last two spacers and not
    // behind them.
    std::vector<Element*> expected;
    for (size_t i = 0; i < 3; ++i) {
        expected.push_back(menu->entry_spacers[i]);
        expected.push_back(menu->entry_buttons[i]);
    }
    expected.push_back(menu->entry_spacers[3]);
    expected.push_back(menu->entry_spacers[4]);
    EXPECT_EQ(menu->list->get_children(), expected);
    // The index tells the menu which mod a button stands for, so a button added later needs its
    // own place in it.
    EXPECT_EQ(menu->entry_buttons[2]->mod_index, 2);
}

TEST_F(ui_mod_menu, RefreshRequestsAreServedOnTheNextUpdateFromAnyOpenContext) {
    ModMenu* menu = three_mods();
    modal().close();
    context_open_ = false;
    write_file(config_.mods() / "d.nvm", nvm("d", "Delta"));
    // Called with no context open. The request is kept in the menu until the modal's context next
    // processes its updates.
    refresh_mod_menu(false);
    modal().open();
    context_open_ = true;
    modal().process_updates();
    // d.nvm is in the folder but has not been scanned, so a refresh without a rescan cannot know
    // of it.
    EXPECT_EQ(listed(menu).size(), 3u) << "no rescan was asked";
    modal().close();
    context_open_ = false;

    // A context that has nothing to do with the menu. The request has to reach the menu in the
    // modal's context and then give the caller its own context back.
    const ContextId other = create_context();
    other.open();
    // The capture lasts until after process_updates, because the scan and its output come there
    // and not with the request.
    testing::internal::CaptureStdout();
    refresh_mod_menu(true);
    EXPECT_EQ(get_current_context(), other) << "the caller's context is open again";
    other.close();
    modal().open();
    context_open_ = true;
    modal().process_updates();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(listed(menu), load_order());
    EXPECT_EQ(listed(menu).size(), 4u);
    EXPECT_FALSE(menu->update_requested);
}

TEST_F(ui_mod_menu, AnEntryDraggedAboveTheListIsDrawnOnlyInsideTheList) {
    ModMenu* menu = three_mods();
    lay_out();
    ModEntryButton* second = menu->entry_buttons[1];
    drag(second, 300, DragPhase::Start);
    // Gives -100, which is 400 above the start at 300. Negative positions are valid while
    // dragging.
    drag(second, 300 - 400, DragPhase::Move); // well above the list, over where the header lies
    // Laid out again, because the offsets read below do not follow the move until the document is
    // updated.
    lay_out();
    const docui::Element* view = menu->drag_view->get_rml_element();
    const docui::Element* column = menu->list_column->get_rml_element();
    // Makes sure that the view really sticks out above the column. If it lay inside, the clip
    // checks below would pass without showing anything.
    ASSERT_LT(view->GetAbsoluteOffset(docui::BoxArea::Border).y, column->GetAbsoluteOffset(docui::BoxArea::Border).y);
    docui::Rectangle clip;
    ASSERT_TRUE(view->GetClippingRegion(clip)) << "nothing clips the dragged view";
    // The clip starts at the top of the column's padding area and, by the next check, has that
    // area's height, so it is the column that cuts the view off.
    EXPECT_FLOAT_EQ(clip.Top(), column->GetAbsoluteOffset(docui::BoxArea::Padding).y);
    EXPECT_FLOAT_EQ(clip.Bottom() - clip.Top(), column->GetBox().GetSize(docui::BoxArea::Padding).y);
    drag(second, 300 - 400, DragPhase::End);
}

TEST_F(ui_mod_menu, DraggingTheFirstOfThreeBelowTheLastMakesItLast) {
    ModMenu* menu = three_mods();
    lay_out();
    // Selects an entry other than the dragged one, so the selection at the end can come from the
    // drop alone.
    menu->mod_selected(1);
    ModEntryButton* first = menu->entry_buttons[0];
    drag(first, 10, DragPhase::Start);
    EXPECT_EQ(display(first), Display::None);
    EXPECT_EQ(display(menu->drag_view), Display::Flex);
    // The grabbed entry is hidden, and the spacer in its place opens to 128 at once, without
    // animation, as does the last one. The highlight marks where a release would put the entry.
    EXPECT_EQ(menu->entry_spacers[0]->height, 128.0f);
    EXPECT_TRUE(menu->entry_spacers[0]->highlighted);
    EXPECT_EQ(menu->entry_spacers.back()->height, 128.0f);
    ASSERT_GT(menu->entry_tops[2], menu->entry_tops[1]) << "the entries are laid out";

    // The pointer position whose probe lands on the last entry's top.
    const float menu_top = menu->get_absolute_top();
    // Solves the menu's own sum for the pointer. The probe is the entry's top at the start of the
    // drag, taken relative to the menu, plus the list's scroll, plus how far the pointer has moved
    // from 10. Setting that equal to entry_tops[2] and moving the other terms across gives this y.
    const float y = 10 + menu->entry_tops[2] - menu->list->get_scroll_top() - menu->drag_start_top + menu_top;
    drag(first, y, DragPhase::Move);
    EXPECT_EQ(menu->drag_target_index, 2u);
    EXPECT_FALSE(menu->entry_spacers[0]->highlighted);
    EXPECT_EQ(menu->entry_spacers[0]->target_height, 0.0f);
    // Target 2 with entry 0 dragged gives spacer 3, the one behind the last entry. The target
    // heights are checked because no time has passed for the heights to follow.
    EXPECT_TRUE(menu->entry_spacers[3]->highlighted);
    EXPECT_EQ(menu->entry_spacers[3]->target_height, 128.0f);

    // Taking "a" out of a, b, c and putting it in at place 2 gives b, c, a. The buttons stay where
    // they are and are filled anew, which is why the first button is visible again below and now
    // shows "Beta".
    drag(first, y, DragPhase::End);
    EXPECT_EQ(load_order(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(listed(menu), load_order());
    EXPECT_EQ(shown_text(modal(), menu->entry_buttons[2]->view->name_label), "Alpha");
    EXPECT_EQ(shown_text(modal(), menu->entry_buttons[0]->view->name_label), "Beta");
    // The selection follows the entry that was dropped, not "b", which was selected before the
    // drag and now has index 0.
    EXPECT_EQ(menu->selected_index, 2);
    EXPECT_EQ(menu->details_panel->details.mod_id, "a");
    for (size_t i = 0; i < menu->entry_buttons.size(); ++i) {
        EXPECT_EQ(menu->entry_buttons[i]->view->is_style_enabled("checked"), i == 2) << "only the landed entry";
    }
    EXPECT_EQ(display(first), Display::Block);
    EXPECT_EQ(display(menu->drag_view), Display::None);
    // The target's and the last spacer close at once; the start's animates back to rest.
    EXPECT_EQ(menu->entry_spacers[3]->height, 0.0f);
    EXPECT_EQ(menu->entry_spacers.back()->height, 0.0f);
    for (const ModEntrySpacer* spacer : menu->entry_spacers) {
        EXPECT_EQ(spacer->target_height, 0.0f);
        EXPECT_FALSE(spacer->highlighted);
    }
}

TEST_F(ui_mod_menu, ReleasingADragWhereItStartedKeepsTheOrder) {
    ModMenu* menu = three_mods();
    lay_out();
    drag(menu->entry_buttons[1], 5, DragPhase::Start);
    drag(menu->entry_buttons[1], 5, DragPhase::Move);
    drag(menu->entry_buttons[1], 5, DragPhase::End);
    EXPECT_EQ(load_order(), (std::vector<std::string>{"a", "b", "c"}));
    // The order is unchanged, but the release still selects the entry: the menu started with index
    // 0 selected.
    EXPECT_EQ(menu->selected_index, 1);
}

TEST_F(ui_mod_menu, TheInstallDialogInstallsTheChosenPackageAndTheListShowsIt) {
    ModMenu* menu = three_mods();
    const fs::path package = config_.root() / "picked" / "d.nvm";
    write_file(package, nvm("d", "Delta"));
    // An empty answer is what a cancelled dialog gives.
    std::vector<fs::path> answer = {};
    // Atomic because the chooser runs on another thread while the test thread reads the count.
    std::atomic<int> asked{0};
    QELD::setFileDialogOverride([&answer, &asked](QELD::FileDialogKind) {
        // The answer is copied before the count goes up. Once the test sees the new count it may
        // assign a new answer, so the chooser's thread must not touch the variable after that.
        std::vector<fs::path> chosen = answer;
        asked++;
        return chosen;
    });

    // Presses Install and runs the posted work until `done`. One chooser is open at a time, and a
    // press while the last one is still closing is ignored: Install is pressed again until this
    // round's chooser has asked.
    int rounds = 0;
    const auto chooser_answers = [&](const std::function<bool()>& done) {
        const int round = ++rounds;
        EXPECT_TRUE(velkor::test::eventually([&] {
            // Pressed again until this round's chooser has asked, and not after that; otherwise a
            // second chooser would open and the count below would be off.
            if (asked < round) press(menu->install_button);
            // The posted work is run with the modal's context closed, and the context is opened
            // again after it.
            modal().close();
            context_open_ = false;
            testing::internal::CaptureStdout();
            run_posted_ui_work();
            testing::internal::GetCapturedStdout();
            // The count is checked first, so done() is not consulted on the state that an earlier
            // round left behind.
            const bool answered = asked >= round && done();
            modal().open();
            context_open_ = true;
            // An install leaves the menu a request, and this serves it. By the time the wait ends
            // the list shows the new mod.
            modal().process_updates();
            return answered;
        })) << "the chooser's answer never came";
        EXPECT_EQ(asked, round) << "one chooser a press";
    };
    chooser_answers([&] { return asked == 1; }); // cancelled: nothing happens
    EXPECT_EQ(listed(menu).size(), 3u);
    EXPECT_FALSE(fs::exists(config_.mods() / "d.nvm"));

    // Assigned between rounds, when the last chooser has already taken its copy.
    answer = {package};
    chooser_answers([&] { return fs::exists(config_.mods() / "d.nvm"); });
    EXPECT_TRUE(fs::exists(config_.mods() / "d.nvm"));
    EXPECT_EQ(listed(menu), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(ui_mod_menu, AStartedGameLocksInstallRescanAndTheToggleOfStaticMods) {
    // A started game stays started for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    // "a" has a patch and "b" has none, so one menu shows both kinds of mod once the game has
    // started.
    ModMenu* menu = menu_with({{"a.nvm", nvm("a", "Alpha", true)}, {"b.nvm", nvm("b", "Beta")}});
    ASSERT_TRUE(menu->details_panel->enable_toggle->is_enabled()) << "before the game starts";
    velkor::start_game(test_game, "");
    modal().close();
    context_open_ = false;
    // The buttons do not change by themselves when the game starts. The queued update, processed
    // in the modal's context, is what makes the menu look at the game's state again.
    queue_mod_menu_update();
    modal().open();
    context_open_ = true;
    modal().process_updates();
    EXPECT_FALSE(menu->install_button->is_enabled());
    EXPECT_FALSE(menu->refresh_button->is_enabled());
    EXPECT_FALSE(menu->details_panel->enable_toggle->is_enabled());
    menu->mod_selected(1);
    EXPECT_TRUE(menu->details_panel->enable_toggle->is_enabled());
    // A rescan once the game runs keeps the opened mods.
    fs::remove(config_.mods() / "b.nvm");
    menu->refresh_mods(true);
    EXPECT_EQ(listed(menu), (std::vector<std::string>{"a", "b"}));
}

/// The mod configuration modal's context opened for work, then the settings modal's again.
template <typename Work> void in_config_modal(Work&& work) {
    // Needs the settings modal's context open on entry, and just the configuration modal's is open
    // while the work runs. A failed ASSERT in the work returns from the work alone, so the
    // contexts are still put back afterwards.
    const ContextId context = get_mod_config_modal()->get_context();
    config::get_modal_context_id().close();
    context.open();
    work();
    context.close();
    config::get_modal_context_id().open();
}

ConfigPageOptionsMenu* shown_page() {
    const std::vector<Element*>& children = get_mod_config_modal()->get_body()->get_children();
    // Null unless the body holds exactly one child and it is an options page, so a test can check
    // for an open page with one comparison.
    return children.size() == 1 ? dynamic_cast<ConfigPageOptionsMenu*>(children[0]) : nullptr;
}

/// The option values of the mod's configuration file.
nlohmann::json saved_config(const ConfigFolder& folder, const std::string& id) {
    return nlohmann::json::parse(read_text(folder.config() / "mod_config" / (id + ".json")), nullptr, false)["storage"];
}

TEST_F(ui_mod_menu, ConfigureShowsTheOptionsAndClosingSavesThemAndSwitchesTheHdLayer) {
    ModMenu* menu = menu_with({{"a.nvm", configurable_nvm("a", "<i>Alpha</i>")}, {"b.nvm", nvm("b", "Beta")}});
    lay_out();
    menu->mod_selected(1);
    EXPECT_FALSE(menu->details_panel->configure_button->is_enabled()) << "a mod without options";
    menu->mod_selected(0);
    ASSERT_TRUE(menu->details_panel->configure_button->is_enabled());
    TexturePackDrain packs;
    // Empties the queue of whatever building the menu put there, so that later drains tell of this
    // test's changes alone.
    packs.drain();
    message_boxes().clear();

    press(menu->details_panel->configure_button);
    EXPECT_EQ(get_current_context(), modal()) << "the caller's context is open again";
    Modal* config_modal = get_mod_config_modal();
    EXPECT_TRUE(config_modal->is_modal_open());
    EXPECT_TRUE(is_context_shown(config_modal->get_context()));
    ConfigPageOptionsMenu* page = shown_page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->get_config(), velkor::mods::get_mod_config("a"));
    Element* back = nullptr;
    in_config_modal([&] {
        const std::vector<Element*>& header = config_modal->get_header()->left->get_children();
        // The header is indexed right after this, so a wrong count must end the work here.
        ASSERT_EQ(header.size(), 2u);
        back = header[0];
        EXPECT_EQ(shown_text(config_modal->get_context(), header[0]), "Back");
        EXPECT_EQ(shown_text(config_modal->get_context(), header[1]), "<i>Alpha</i>");
        EXPECT_EQ(config_modal->get_context().get_focused_element(), back);
        page->set_option_from_row("fast", true);
        // An Enum option is set by index: 1 is the second choice, "On". The file checked below
        // holds the choice's name and not the number.
        page->set_option_from_row(renderer::hd_texture_pack_option_id, uint32_t(1));
        press(back);
    });
    EXPECT_FALSE(config_modal->is_modal_open());
    EXPECT_FALSE(is_context_shown(config_modal->get_context()));
    EXPECT_EQ(saved_config(config_, "a"), (nlohmann::json{{"fast", true}, {renderer::hd_texture_pack_option_id, "On"}}));
    EXPECT_EQ(modal().get_focused_element(), menu->details_panel->configure_button);
    // The id is put in by hand so that switching the layer on has something to remove. With an
    // empty set the drain would leave no visible trace.
    packs.disabled_secondary = {"a"};
    EXPECT_TRUE(packs.drain());
    EXPECT_TRUE(packs.disabled_secondary.empty()) << "the HD layer was switched on";
    EXPECT_TRUE(message_boxes().empty()) << "the ordinary option walked past is not reported";

    // Back as a menu action first moves the focus to the Back button, then closes.
    menu->mod_configure_requested();
    in_config_modal([&] {
        const std::vector<Element*>& header = config_modal->get_header()->left->get_children();
        back = header[0];
        auto* fast = dynamic_cast<ConfigOptionBool*>(shown_page()->get_rows()[0]);
        ASSERT_NE(fast, nullptr);
        // Moves the focus away from the Back button, where opening the modal had put it. Otherwise
        // the first Back action would have no focus to move and could close at once.
        ASSERT_TRUE(fast->control->focus());
        shown_page()->set_option_from_row(renderer::hd_texture_pack_option_id, uint32_t(0));
        const Event back_action{EventType::MenuAction, EventMenuAction{MenuAction::Back}};
        config_modal->dispatch_event(back_action);
        EXPECT_TRUE(config_modal->is_modal_open());
        EXPECT_EQ(config_modal->get_context().get_focused_element(), back);
        // The same event again; with the focus already on the Back button it closes the modal now.
        config_modal->dispatch_event(back_action);
    });
    EXPECT_FALSE(config_modal->is_modal_open());
    EXPECT_EQ(saved_config(config_, "a")[renderer::hd_texture_pack_option_id], "Off");
    EXPECT_TRUE(packs.drain());
    EXPECT_EQ(packs.disabled_secondary, std::unordered_set<std::string>{"a"});
    // The queue is empty after one drain, so closing sent a single switch and not one for each
    // option or change.
    EXPECT_FALSE(packs.drain()) << "one switch per close";
}

TEST_F(ui_mod_menu, ARescanWithAConfigurationOpenSavesAndClosesItFirst) {
    ModMenu* menu = menu_with({{"a.nvm", configurable_nvm("a", "Alpha")}, {"b.nvm", nvm("b", "Beta")}});
    menu->mod_configure_requested();
    ASSERT_NE(shown_page(), nullptr);
    in_config_modal([] { shown_page()->set_option_from_row("fast", true); });
    // The package goes while its page is open with an unsaved change. The rescan drops the mod, so
    // the value has to be written while the mod's configuration still exists.
    fs::remove(config_.mods() / "a.nvm");
    testing::internal::CaptureStdout();
    menu->refresh_mods(true);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(get_mod_config_modal()->is_modal_open());
    EXPECT_TRUE(get_mod_config_modal()->get_body()->get_children().empty()) << "the page is gone";
    // The configuration file stays after its mod is gone from the list.
    EXPECT_EQ(saved_config(config_, "a")["fast"], true);
    EXPECT_EQ(listed(menu), std::vector<std::string>{"b"});
    // Updates of the modal's context touch nothing the rescan freed.
    in_config_modal([] { get_mod_config_modal()->get_context().process_updates(); });
}

/// A fake opener on PATH that writes its argument count and arguments, one a line.
class FakeOpener {
public:
    explicit FakeOpener(const fs::path& bin, const fs::path& record) : old_path_(std::getenv("PATH")) {
        // The script writes to a .part file and renames it at the end, so a test that waits for
        // the record to exist does not read it half written. The argument count comes first, to
        // tell one argument with spaces from several. The record's path stands in single quotes,
        // so it must not contain one itself.
        write_file(bin / "xdg-open", "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                                         record.string() + ".part' && mv '" + record.string() + ".part' '" +
                                         record.string() + "'\n");
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        // The new folder goes in front, so this opener is found before an installed one. The rest
        // of PATH stays, as the script needs it to find mv.
        setenv("PATH", (bin.string() + ":" + old_path_).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", old_path_.c_str(), 1); }

private:
    std::string old_path_;
};

using velkor::test::eventually;

TEST_F(ui_mod_menu, InstallModsDoesNothingWhileItsChooserIsOpen) {
    ModMenu* menu = three_mods();
    std::atomic<int> opened{0};
    std::promise<void> release;
    // A shared future can be copied into the lambda by value, and a later chooser can wait on it
    // again; once the promise is kept, that wait returns at once.
    std::shared_future<void> released = release.get_future().share();
    QELD::setFileDialogOverride([&opened, released](QELD::FileDialogKind) {
        ++opened;
        released.wait();
        return std::vector<fs::path>{};
    });
    press(menu->install_button);
    // Waits until the chooser is really open. Without this the next presses could come before it
    // and would not test anything.
    ASSERT_TRUE(eventually([&] { return opened == 1; }));
    press(menu->install_button);
    press(menu->install_button);
    release.set_value();
    // Once the first chooser has answered, a press opens the next one, and only that one.
    ASSERT_TRUE(eventually([&] {
        // Looks at the count before pressing, so the loop stops pressing as soon as the second
        // chooser has opened.
        if (opened >= 2) return true;
        run_posted_ui_work();
        press(menu->install_button);
        return false;
    }));
    // The two presses made during the first chooser were dropped and not saved up, or the count
    // would be higher.
    EXPECT_EQ(opened, 2);
}

TEST_F(ui_mod_menu, OpenModsFolderPassesThePathAsTheOnlyArgument) {
    // The space, both kinds of quotes and the dollar sign would split or change the path if it
    // passed through a shell on its way to the opener.
    const fs::path odd = config_.root() / "it's a \"dir\" $HOME";
    fs::create_directories(odd);
    velkor::set_config_path(odd);
    // SetUp has already worked out the mod paths from the earlier config folder, so they are set
    // up again after the change.
    velkor::mods::init_mod_paths();
    ModMenu* menu = menu_with({});
    // Kept outside the odd folder, because the script puts this path between single quotes.
    const fs::path record = config_.root() / "opened.txt";
    FakeOpener opener(config_.root() / "bin", record);
    press(menu->open_folder_button);
    ASSERT_TRUE(velkor::test::eventually([&] { return fs::exists(record); })) << "the opener never ran";
    EXPECT_EQ(read_text(record), "1\n" + (odd / "mods").string() + "\n");
}

TEST_F(ui_mod_menu, WithoutAFileBrowserTheMenuShowsWhereTheModsFolderIs) {
    ModMenu* menu = menu_with({});
    // No opener at all, and an opener that finds no file browser (as xdg-open says: status 3).
    const fs::path failing = config_.root() / "failing";
    write_file(failing / "xdg-open", "#!/bin/sh\nexit 3\n");
    fs::permissions(failing / "xdg-open", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH");
    // The folder "empty" is not created, so the search for an opener finds nothing there. The
    // second one has an opener that starts and then fails.
    for (const fs::path& bin : {config_.root() / "empty", failing}) {
        // Closes the prompt of the round before; otherwise the wait below would end at once on the
        // old one.
        close_prompt();
        // PATH is replaced and not extended, so an opener installed on the machine cannot be
        // found. The failing script still runs, as it names its shell by full path.
        setenv("PATH", bin.c_str(), 1);
        testing::internal::CaptureStderr();
        press(menu->open_folder_button);
        const bool shown = eventually([] {
            // The opener's failure comes back as posted work, so the wait has to run that work
            // itself until the prompt is there.
            run_posted_ui_work();
            return velkorui::detail::get_prompt_view().shown;
        });
        const std::string printed = testing::internal::GetCapturedStderr();
        // Restored before the first ASSERT, which could otherwise leave the test with the changed
        // PATH.
        setenv("PATH", old_path.c_str(), 1);
        ASSERT_TRUE(shown) << bin;
        EXPECT_EQ(printed, "[ERROR] Could not open the mods folder " + config_.mods().string() + "\n") << bin;
        const velkorui::detail::PromptView view = velkorui::detail::get_prompt_view();
        EXPECT_EQ(view.header, "Could not open the mods folder") << bin;
        EXPECT_EQ(view.text, config_.mods().string()) << bin;
        EXPECT_TRUE(view.cancel_shown) << "the prompt has its OK button";
    }
}

TEST_F(ui_mod_menu, AToggleThatCannotBeSavedShowsWhy) {
    ModMenu* menu = three_mods();
    velkor::test::ManualClock clock;
    const auto use_clock = [](velkor::test::ManualClock* on) {
        // The save thread uses the mod context too, so its clock is exchanged under the context's
        // mutex.
        std::lock_guard lock(velkor::mods::mod_context_mutex());
        velkor::mods::mod_context().set_clock(on);
    };
    use_clock(&clock);
    // A folder where the temporary file goes fails the write, for root too.
    fs::create_directories(velkor::path_with_suffix(config_.mods_json(), ".temp"));
    testing::internal::CaptureStderr();
    menu->mod_selected(1);
    menu->details_panel->on_enable(true);
    // The save thread writes a batch time after the change, on its own thread.
    const bool gathered = clock.advance_to_next_wait();
    // If the thread never came to wait, there is no failed save to look for, and the short circuit
    // skips the second wait.
    const bool shown = gathered && eventually([] {
        run_posted_ui_work();
        return velkorui::detail::get_prompt_view().shown;
    });
    const std::string printed = testing::internal::GetCapturedStderr();
    // The clock is a local variable, so the mod context must let go of it before an ASSERT below
    // can return from the test.
    use_clock(nullptr);
    ASSERT_TRUE(gathered) << "the save thread never gathered the change";
    ASSERT_TRUE(shown) << "no prompt told of the failed save";
    // The reason's wording is taken from the standard library and not written out, since it
    // depends on the platform.
    const std::string text = "Could not save the mod list to \"" + config_.mods_json().string() + "\": " +
                             std::make_error_code(std::errc::is_a_directory).message() + ".";
    EXPECT_EQ(printed, "[ERROR] " + text + "\n");
    const velkorui::detail::PromptView view = velkorui::detail::get_prompt_view();
    EXPECT_EQ(view.header, "Could not save the mod list");
    EXPECT_EQ(view.text, text);
    EXPECT_TRUE(view.cancel_shown) << "the prompt has its OK button";
    EXPECT_EQ(view.cancel_label, "OK");
    EXPECT_TRUE(velkor::mods::is_mod_enabled("b")) << "the toggle itself stands";
}

// A mods folder that cannot be read (here a link to itself) is named on the tab with its reason,
// with the button that opens it beside the line, in place of an empty list; once it can be read
// again, a rescan puts the list back.
TEST_F(ui_mod_menu, AModsFolderThatCannotBeReadIsNamedOnTheTab) {
    fs::remove_all(config_.mods());
    // The link's target is relative, so "mods" leads to itself, and following it ends with the
    // error for too many links.
    fs::create_symlink("mods", config_.mods());
    // The scan inside menu_with reports the unreadable folder on stderr. That function captures
    // stdout for itself, which does not clash with this capture.
    testing::internal::CaptureStderr();
    ModMenu* menu = menu_with({});
    testing::internal::GetCapturedStderr();
    const std::string line = "The mods folder \"" + config_.mods().string() + "\" cannot be read (" +
                             std::make_error_code(std::errc::too_many_symbolic_link_levels).message() +
                             "); no mod of it is opened.";
    EXPECT_NE(shown_text(modal(), menu).find(line), std::string::npos) << shown_text(modal(), menu);
    EXPECT_EQ(display(menu->folder_problem), Display::Flex);
    EXPECT_EQ(display(menu->empty_message), Display::None);
    EXPECT_EQ(display(menu->body), Display::None);
    EXPECT_EQ(shown_text(modal(), menu->folder_problem_label), line);
    EXPECT_EQ(menu->folder_problem_button->get_parent(), menu->folder_problem) << "the button stands beside the line";
    const fs::path record = config_.root() / "opened.txt";
    {
        // The inner block ends the opener's life early, so PATH is back to normal before the rest
        // of the test.
        FakeOpener opener(config_.root() / "bin", record);
        press(menu->folder_problem_button);
        ASSERT_TRUE(velkor::test::eventually([&] { return fs::exists(record); })) << "the opener never ran";
    }
    // The button passes the folder's path on unchanged, although the folder itself cannot be read.
    EXPECT_EQ(read_text(record), "1\n" + config_.mods().string() + "\n");

    // Removes the link itself and does not follow it, so a real folder can take its place.
    fs::remove(config_.mods());
    fs::create_directories(config_.mods());
    testing::internal::CaptureStdout();
    menu->refresh_mods(true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(display(menu->folder_problem), Display::None);
    // The folder can be read but is empty, so the line about the problem gives way to the usual
    // message for no mods.
    EXPECT_EQ(display(menu->empty_message), Display::Flex);
}

} // namespace
} // namespace velkorui::test
