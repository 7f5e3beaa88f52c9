// Dropped files installed with the real mod system in a temporary config folder, through the
// recording prompt stand-ins; and the quit prompt.
#include <gtest/gtest.h>

#include "core/ui_state.h"
#include "menus/menu_stand_ins.h"
#include "mod_test_support.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkor/mod_install.h"
#include "velkor/mods.h"
#include "velkor/runtime.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/mod_menu.h"

#include <mutex>

namespace velkorui::test {
namespace {

using namespace velkor::mods::test;
using stand_in::PromptKind;

std::string nvm(const std::string& id, const std::string& version) {
    nlohmann::json manifest = manifest_json(id);
    manifest["version"] = version;
    return zip_text({{"mod.json", manifest.dump()}});
}

class ui_mod_drop : public ::testing::Test {
protected:
    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        set_message_box_hook(&record_message_box);
        stand_in::menu_calls() = {};
        velkor::mods::init_mod_paths();
        {
            std::lock_guard lock(velkor::mods::mod_context_mutex());
            velkor::mods::mod_context().register_game(test_game);
        }
        fs::create_directories(drop_);
        assets_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
    }
    void TearDown() override {
        if (detail::ui_state() != nullptr) run_deinit_hook();
        set_message_box_hook(nullptr);
    }
    fs::path dropped(const std::string& name, const std::string& content) const {
        write_file(drop_ / name, content);
        return drop_ / name;
    }
    /// Installs a.nvm 1.0.0 and a b.nvm that is no mod, and scans them.
    void install_first_versions() const {
        write_file(config_.mods() / "a.nvm", nvm("a", "1.0.0"));
        write_file(config_.mods() / "b.nvm", "not a mod");
        testing::internal::CaptureStdout();
        velkor::mods::scan_mods();
        testing::internal::GetCapturedStdout();
    }
    static const stand_in::PromptCall& last_prompt() { return stand_in::menu_calls().prompts.back(); }
    /// The mods tab's page, built in the modal's context.
    static ModMenu* make_menu() {
        update_game_mod_id(test_game);
        const ContextId modal = config::get_modal_context_id();
        modal.open();
        ModMenu* menu = create_mod_menu(modal.get_root_element());
        modal.close();
        return menu;
    }
    /// The ids the menu lists after the modal's pending updates.
    static std::vector<std::string> listed_after_update(const ModMenu* menu) {
        const ContextId modal = config::get_modal_context_id();
        modal.open();
        modal.process_updates();
        modal.close();
        std::vector<std::string> ids;
        for (const velkor::mods::ModDetails& details : menu->mod_details) ids.push_back(details.mod_id);
        return ids;
    }

    ConfigFolder config_;
    fs::path drop_ = config_.root() / "drop";
    WorkingFolder assets_;
    FakeInterface render_interface_;
    RecordingDevice device_;
};

TEST_F(ui_mod_drop, ATextFileShowsTheModSystemsMessageAndInstallsNothing) {
    drop_files({dropped("notes & more.txt", "hello")});
    const auto& calls = stand_in::menu_calls();
    EXPECT_EQ(calls.selected_tabs, std::vector<std::string>{"mods"});
    EXPECT_TRUE(is_context_shown(config::get_modal_context_id()));
    ASSERT_EQ(calls.prompts.size(), 2u);
    EXPECT_EQ(calls.prompts[0].kind, PromptKind::Notification);
    EXPECT_EQ(calls.prompts[0].header, "Installing Mods");
    EXPECT_EQ(calls.prompts[0].text, "Please Wait");
    EXPECT_EQ(calls.prompt_closes, 1);
    EXPECT_EQ(last_prompt().kind, PromptKind::Info);
    EXPECT_EQ(last_prompt().header, "Error Installing Mods");
    EXPECT_EQ(last_prompt().text, "notes &amp; more.txt is not a valid zip or mod.");
    EXPECT_EQ(last_prompt().confirm_label, "OK");
    EXPECT_EQ(last_prompt().confirm_style, ButtonStyle::Tertiary);
    EXPECT_TRUE(listing(config_.mods()).empty());
}

TEST_F(ui_mod_drop, ANewModInstallsAtOnceAndRescansTheMenu) {
    const ModMenu* menu = make_menu();
    drop_files({dropped("c.nvm", nvm("c", "2.0.0"))});
    EXPECT_EQ(listing(config_.mods()), std::vector<std::string>{"c.nvm"});
    EXPECT_TRUE(menu->update_requested && menu->rescan_requested);
    EXPECT_EQ(listed_after_update(menu), std::vector<std::string>{"c"});
    EXPECT_EQ(stand_in::menu_calls().prompts.size(), 1u) << "only the notice";
}

TEST_F(ui_mod_drop, OverwritesAreAskedOneEscapedLinePerModAndCancelLeavesTheFolder) {
    install_first_versions();
    const ModMenu* menu = make_menu();
    const std::list<fs::path> files = {dropped("a.nvm", nvm("a", "1.1.0")), dropped("b.nvm", nvm("b", "1.0.0"))};
    drop_files(files);
    EXPECT_EQ(last_prompt().kind, PromptKind::Choice);
    EXPECT_EQ(last_prompt().header, "Overwrite Mods?");
    EXPECT_EQ(last_prompt().text, "a Display (1.0.0 -&gt; 1.1.0)<br/>? (0.0.0) -&gt; b Display (1.0.0)");
    EXPECT_EQ(last_prompt().confirm_label, "Overwrite");
    EXPECT_EQ(last_prompt().cancel_label, "Cancel");
    EXPECT_EQ(last_prompt().confirm_style, ButtonStyle::Success);
    EXPECT_EQ(last_prompt().cancel_style, ButtonStyle::Danger);
    EXPECT_EQ(last_prompt().focused, 1);

    stand_in::press_prompt_button(false);
    EXPECT_EQ(listing(config_.mods()), (std::vector<std::string>{"a.nvm", "b.nvm"}));
    EXPECT_EQ(read_text(config_.mods() / "a.nvm"), nvm("a", "1.0.0"));
    EXPECT_EQ(read_text(config_.mods() / "b.nvm"), "not a mod");
    EXPECT_FALSE(menu->update_requested);

    drop_files(files);
    stand_in::press_prompt_button(true);
    EXPECT_EQ(read_text(config_.mods() / "a.nvm"), nvm("a", "1.1.0"));
    EXPECT_EQ(read_text(config_.mods() / "b.nvm"), nvm("b", "1.0.0"));
    EXPECT_TRUE(menu->update_requested && menu->rescan_requested);
    testing::internal::CaptureStdout();
    EXPECT_EQ(listed_after_update(menu), (std::vector<std::string>{"a", "b"}));
    testing::internal::GetCapturedStdout();
}

TEST_F(ui_mod_drop, ADestinationTurnedIntoAFolderShowsTheRenameError) {
    fs::create_directories(config_.mods() / "d.nvm");
    drop_files({dropped("d.nvm", nvm("d", "1.0.0"))});
    ASSERT_EQ(last_prompt().header, "Overwrite Mods?");
    stand_in::press_prompt_button(true);
    EXPECT_EQ(last_prompt().kind, PromptKind::Info);
    EXPECT_EQ(last_prompt().header, "Error Installing Mods");
    EXPECT_EQ(last_prompt().text, "Unable to rename d.nvm.");
    EXPECT_TRUE(fs::is_directory(config_.mods() / "d.nvm"));
}

// A started game stays started for the process: these come last.
TEST_F(ui_mod_drop, ADropWhileAGameRunsDoesNothing) {
    velkor::start_game(test_game, "");
    drop_files({dropped("c.nvm", nvm("c", "2.0.0"))});
    EXPECT_TRUE(stand_in::menu_calls().prompts.empty());
    EXPECT_TRUE(stand_in::menu_calls().selected_tabs.empty());
    EXPECT_FALSE(is_context_shown(config::get_modal_context_id()));
    EXPECT_TRUE(listing(config_.mods()).empty());
}

TEST_F(ui_mod_drop, TheQuitPromptFocusesCancelAndQuitSetsTheExitFlag) {
    open_quit_game_prompt();
    EXPECT_EQ(last_prompt().header, "Are you sure you want to quit?");
    EXPECT_EQ(last_prompt().text, "Any progress since your last save will be lost.");
    EXPECT_EQ(last_prompt().confirm_label, "Quit");
    EXPECT_EQ(last_prompt().cancel_style, ButtonStyle::Tertiary);
    EXPECT_EQ(last_prompt().confirm_style, ButtonStyle::Danger);
    EXPECT_EQ(last_prompt().focused, 1);
    stand_in::press_prompt_button(false);
    EXPECT_FALSE(velkor::exit_requested());
    open_quit_game_prompt();
    stand_in::press_prompt_button(true);
    EXPECT_TRUE(velkor::exit_requested());
}

} // namespace
} // namespace velkorui::test
