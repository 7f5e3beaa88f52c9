// Dropped files installed with the real mod system in a temporary config folder, through the
// prompt overlay; and the quit prompt.
#include <gtest/gtest.h>

#include "core/ui_state.h"
#include "menus/prompt_overlay.h"
#include "mod_test_support.h"
#include "own_process.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkor/mod_install.h"
#include "velkor/mods.h"
#include "velkor/runtime.h"
#include "velkorui/config_options_menu.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/mod_menu.h"

#include <mutex>

namespace velkorui::test {
namespace {

using namespace velkor::mods::test;
using detail::PromptView;
using detail::press_prompt_button;

// Builds a package's bytes in memory, with mod.json as the one archive member. Equal arguments
// have to give equal bytes, because the overwrite test compares an installed file with a second
// call of this function.
std::string nvm(const std::string& id, const std::string& version) {
    nlohmann::json manifest = manifest_json(id);
    manifest["version"] = version;
    return zip_text({{"mod.json", manifest.dump()}});
}

// Brings up the mod paths, a registered game and the UI for one test and records the prompt views
// that the observer hands over. Members are destroyed after TearDown has run, so the render
// interface and device whose addresses went to run_init_hook are still there when run_deinit_hook
// is called.
class ui_mod_drop : public ::testing::Test {
protected:
    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        set_message_box_hook(&record_message_box);
        // A function-local static is initialized once per process, so a second test in the same
        // process does not create the tab again. modal_at_mods expects this tab at index 0.
        static const bool registered = [] {
            config::create_custom_tab("Mods", "mods", {}, {}, {});
            return true;
        }();
        (void)registered;
        velkor::mods::init_mod_paths();
        {
            // The registration changes the shared mod context, so it holds that context's mutex.
            // The inner block ends the lock before the UI is started.
            std::lock_guard lock(velkor::mods::mod_context_mutex());
            velkor::mods::mod_context().register_game(test_game);
        }
        fs::create_directories(drop_);
        assets_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
        // Set after the UI is up, so prompts_ starts with what the test itself causes. The lambda
        // keeps this, which ties it to the fixture's lifetime.
        detail::set_prompt_observer([this](const PromptView& view) { prompts_.push_back(view); });
    }
    void TearDown() override {
        // Cleared before the UI goes down, so the shutdown adds nothing to prompts_ and no
        // callback is left holding a destroyed fixture.
        detail::set_prompt_observer({});
        if (detail::ui_state() != nullptr) run_deinit_hook();
        set_message_box_hook(nullptr);
    }
    // The file goes into drop_, apart from the mods folder, so a name in the listing of the mods
    // folder got there by an install.
    fs::path dropped(const std::string& name, const std::string& content) const {
        write_file(drop_ / name, content);
        return drop_ / name;
    }
    /// Installs a.nvm 1.0.0 and a b.nvm that is no mod, and scans them.
    void install_first_versions() const {
        write_file(config_.mods() / "a.nvm", nvm("a", "1.0.0"));
        // The name matches a valid package dropped later, but the content has no id or version.
        // That gives the overwrite prompt an old side it cannot name.
        write_file(config_.mods() / "b.nvm", "not a mod");
        // The scan's output is captured and thrown away to keep it out of the test log. GoogleTest
        // allows one stdout capture at a time, so this must not be called inside another.
        testing::internal::CaptureStdout();
        velkor::mods::scan_mods();
        testing::internal::GetCapturedStdout();
    }
    /// The prompt shown now.
    static PromptView last_prompt() { return detail::get_prompt_view(); }
    /// Whether the modal is open at its mods tab.
    static bool modal_at_mods() {
        TabbedModal* modal = config::get_modal();
        return modal->is_modal_open() && modal->get_selected_tab() == 0;
    }
    /// The mods tab's page, built in the modal's context.
    static ModMenu* make_menu() {
        // Creating the menu without a game mod id throws, so the id is set first.
        update_game_mod_id(test_game);
        const ContextId modal = config::get_modal_context_id();
        modal.open();
        ModMenu* menu = create_mod_menu(modal.get_root_element());
        // Closed again because the tests call drop_files with no context open.
        modal.close();
        return menu;
    }
    /// The ids the menu lists after the modal's pending updates.
    static std::vector<std::string> listed_after_update(const ModMenu* menu) {
        const ContextId modal = config::get_modal_context_id();
        modal.open();
        // The menu acts on its request flags here, in the modal's open context. Before this call
        // mod_details still holds the old list, even when an install has already succeeded.
        modal.process_updates();
        modal.close();
        std::vector<std::string> ids;
        for (const velkor::mods::ModDetails& details : menu->mod_details) ids.push_back(details.mod_id);
        return ids;
    }

    /// Each prompt opened and each one closed, in order.
    std::vector<PromptView> prompts_;
    // Must stay above drop_: members are initialized in the order of declaration, and the
    // initializer of drop_ calls config_.root().
    ConfigFolder config_;
    fs::path drop_ = config_.root() / "drop";
    WorkingFolder assets_;
    FakeInterface render_interface_;
    RecordingDevice device_;
};

TEST_F(ui_mod_drop, ATextFileShowsTheModSystemsMessageAndInstallsNothing) {
    drop_files({dropped("notes & more.txt", "hello")});
    EXPECT_TRUE(modal_at_mods());
    EXPECT_TRUE(is_context_shown(config::get_modal_context_id()));
    // An ASSERT rather than an EXPECT, because the lines below index prompts_[0] and prompts_[1].
    // The drop has finished by the time drop_files returns, so nothing has to be waited for.
    ASSERT_EQ(prompts_.size(), 3u) << "the notice, its close and the error";
    EXPECT_TRUE(prompts_[0].shown);
    EXPECT_FALSE(prompts_[0].buttons_shown);
    EXPECT_EQ(prompts_[0].header, "Installing Mods");
    EXPECT_EQ(prompts_[0].text, "Please Wait");
    EXPECT_FALSE(prompts_[1].shown);
    EXPECT_TRUE(last_prompt().shown);
    EXPECT_FALSE(last_prompt().confirm_shown);
    EXPECT_TRUE(last_prompt().cancel_shown);
    EXPECT_EQ(last_prompt().header, "Error Installing Mods");
    // The view gives the text without its line breaks.
    EXPECT_EQ(last_prompt().text, "notes & more.txt is not a valid zip or mod: not a zip archive.Nothing was installed.");
    EXPECT_EQ(last_prompt().cancel_label, "OK");
    EXPECT_EQ(last_prompt().cancel_style, ButtonStyle::Tertiary);
    EXPECT_TRUE(listing(config_.mods()).empty());
}

// Members skipped for their names abandon the drop like any other problem, and the prompt says
// that nothing, not even the safe member, was installed.
TEST_F(ui_mod_drop, SkippedMembersEndWithNothingWasInstalled) {
    // good.nvm is a package that could be installed by itself and comes after the refused member,
    // so the empty folder below shows that the one bad name stopped the whole archive.
    drop_files({dropped("evil.zip", zip_text({{"../e.nvm", nvm("e", "1.0.0")}, {"good.nvm", nvm("good", "1.0.0")}}))});
    EXPECT_EQ(last_prompt().header, "Error Installing Mods");
    EXPECT_EQ(last_prompt().text,
              "Skipped ../e.nvm in evil.zip: its name leads out of the mod directory.Nothing was installed.");
    EXPECT_TRUE(listing(config_.mods()).empty());
}

TEST_F(ui_mod_drop, ANewModInstallsAtOnceAndRescansTheMenu) {
    // The menu has to exist before the drop, since the drop leaves its requests in the menu's
    // flags.
    const ModMenu* menu = make_menu();
    drop_files({dropped("c.nvm", nvm("c", "2.0.0"))});
    EXPECT_EQ(listing(config_.mods()), std::vector<std::string>{"c.nvm"});
    // The package is on disk at this point, but the menu has merely been told: it rescans and
    // rebuilds its list in listed_after_update.
    EXPECT_TRUE(menu->update_requested && menu->rescan_requested);
    EXPECT_EQ(listed_after_update(menu), std::vector<std::string>{"c"});
    ASSERT_EQ(prompts_.size(), 2u) << "only the notice and its close";
    EXPECT_EQ(prompts_[0].header, "Installing Mods");
    EXPECT_FALSE(last_prompt().shown);
}

TEST_F(ui_mod_drop, OverwritesAreAskedOneEscapedLinePerModAndCancelLeavesTheFolder) {
    install_first_versions();
    const ModMenu* menu = make_menu();
    // Kept in a variable because the same files are dropped twice, first to cancel and then to
    // overwrite. The second round also depends on Cancel leaving the dropped files where they are.
    const std::list<fs::path> files = {dropped("a.nvm", nvm("a", "1.1.0")), dropped("b.nvm", nvm("b", "1.0.0"))};
    drop_files(files);
    EXPECT_TRUE(last_prompt().shown);
    EXPECT_TRUE(last_prompt().confirm_shown && last_prompt().cancel_shown);
    EXPECT_EQ(last_prompt().header, "Overwrite Mods?");
    // Two lines run together, as the view leaves out line breaks. For a.nvm both versions are
    // known, giving 1.0.0 -> 1.1.0. The installed b.nvm is no mod, so its old side reads "?
    // (0.0.0)" and the new side names b Display (1.0.0).
    EXPECT_EQ(last_prompt().text, "a Display (1.0.0 -> 1.1.0)? (0.0.0) -> b Display (1.0.0)");
    EXPECT_EQ(last_prompt().confirm_label, "Overwrite");
    EXPECT_EQ(last_prompt().cancel_label, "Cancel");
    EXPECT_EQ(last_prompt().confirm_style, ButtonStyle::Success);
    EXPECT_EQ(last_prompt().cancel_style, ButtonStyle::Danger);
    EXPECT_EQ(last_prompt().autofocus, last_prompt().cancel_button);

    // The argument picks the button: false presses Cancel and true presses the confirm button.
    press_prompt_button(false);
    EXPECT_FALSE(last_prompt().shown);
    EXPECT_EQ(listing(config_.mods()), (std::vector<std::string>{"a.nvm", "b.nvm"}));
    EXPECT_EQ(read_text(config_.mods() / "a.nvm"), nvm("a", "1.0.0"));
    EXPECT_EQ(read_text(config_.mods() / "b.nvm"), "not a mod");
    // Nothing changed on disk, so the menu must not be asked for a rescan.
    EXPECT_FALSE(menu->update_requested);

    drop_files(files);
    press_prompt_button(true);
    EXPECT_EQ(read_text(config_.mods() / "a.nvm"), nvm("a", "1.1.0"));
    EXPECT_EQ(read_text(config_.mods() / "b.nvm"), nvm("b", "1.0.0"));
    EXPECT_TRUE(menu->update_requested && menu->rescan_requested);
    testing::internal::CaptureStdout();
    EXPECT_EQ(listed_after_update(menu), (std::vector<std::string>{"a", "b"}));
    testing::internal::GetCapturedStdout();
}

TEST_F(ui_mod_drop, ADestinationTurnedIntoAFolderShowsTheRenameError) {
    // A folder under the package's name counts as an existing destination, so the question is
    // asked. A file cannot be renamed over a folder, so the install then fails whatever rights the
    // test runs with.
    fs::create_directories(config_.mods() / "d.nvm");
    drop_files({dropped("d.nvm", nvm("d", "1.0.0"))});
    ASSERT_EQ(last_prompt().header, "Overwrite Mods?");
    press_prompt_button(true);
    // The action of the Overwrite button opens a new prompt while the old one is being answered.
    // Closing the question must not take the error away with it.
    EXPECT_TRUE(last_prompt().shown) << "the error prompt opened by the Overwrite action stays";
    EXPECT_FALSE(last_prompt().confirm_shown);
    EXPECT_EQ(last_prompt().header, "Error Installing Mods");
    EXPECT_EQ(last_prompt().text, "Unable to rename d.nvm.");
    EXPECT_TRUE(fs::is_directory(config_.mods() / "d.nvm"));
}

TEST_F(ui_mod_drop, AnOverwriteWithAConfigurationOpenSavesAndClosesItBeforeTheModsClose) {
    nlohmann::json manifest = manifest_json("a");
    // The brace levels matter: the outer one after "options" makes an array, the next one its
    // single object, and the innermost ones the key and value pairs.
    manifest["config_schema"] = {{"options", {{{"id", "fast"}, {"name", "Fast"}, {"type", "Bool"}}}}};
    write_file(config_.mods() / "a.nvm", zip_text({{"mod.json", manifest.dump()}}));
    testing::internal::CaptureStdout();
    velkor::mods::scan_mods();
    testing::internal::GetCapturedStdout();
    ModMenu* menu = make_menu();
    const ContextId modal = config::get_modal_context_id();
    modal.open();
    // No row was selected by the test; the menu starts with its first mod selected, and that is
    // the one configured here.
    menu->mod_configure_requested();
    modal.close();
    Modal* config_modal = get_mod_config_modal();
    ASSERT_TRUE(config_modal->is_modal_open());
    const ContextId page_context = config_modal->get_context();
    page_context.open();
    auto* page = dynamic_cast<ConfigPageOptionsMenu*>(config_modal->get_body()->get_children().at(0));
    ASSERT_NE(page, nullptr);
    // The value is changed on the page and the page is left open, so the save has to come from the
    // overwrite closing the modal.
    page->set_option_from_row("fast", true);
    page_context.close();

    manifest["version"] = "1.1.0";
    drop_files({dropped("a.nvm", zip_text({{"mod.json", manifest.dump()}}))});
    ASSERT_EQ(last_prompt().header, "Overwrite Mods?");
    // Replacing the file means closing the mods that are open. The configuration page works on one
    // of them, so its values must be saved and the page removed before that.
    press_prompt_button(true);
    EXPECT_FALSE(config_modal->is_modal_open());
    EXPECT_TRUE(config_modal->get_body()->get_children().empty()) << "the page is gone";
    // The whole storage object is compared, so an extra or missing option fails as well.
    EXPECT_EQ(nlohmann::json::parse(read_text(config_.config() / "mod_config" / "a.json"), nullptr, false)["storage"],
              nlohmann::json({{"fast", true}}));
    // The modal's updates touch nothing the closed mods freed.
    page_context.open();
    page_context.process_updates();
    page_context.close();
    testing::internal::CaptureStdout();
    EXPECT_EQ(listed_after_update(menu), std::vector<std::string>{"a"});
    testing::internal::GetCapturedStdout();
    // The new 1.1.0 package carries the same option, so the value saved under the old version
    // still applies to it.
    EXPECT_EQ(velkor::mods::get_mod_config("a")->get_option_value("fast"), velkor::config::ConfigValueVariant(true))
        << "the rescan read the saved value";
}

// A started game stays started for the process: these come last.
TEST_F(ui_mod_drop, ADropWhileAGameRunsDoesNothing) {
    // A started game stays started for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::start_game(test_game, "");
    drop_files({dropped("c.nvm", nvm("c", "2.0.0"))});
    // Not even the "Installing Mods" notice appears, so the drop is turned away before its first
    // prompt.
    EXPECT_TRUE(prompts_.empty());
    EXPECT_FALSE(config::get_modal()->is_modal_open());
    EXPECT_FALSE(is_context_shown(config::get_modal_context_id()));
    EXPECT_TRUE(listing(config_.mods()).empty());
}

TEST_F(ui_mod_drop, TheQuitPromptFocusesCancelAndQuitSetsTheExitFlag) {
    // The exit flag stays raised for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    open_quit_game_prompt();
    EXPECT_EQ(last_prompt().header, "Are you sure you want to quit?");
    EXPECT_EQ(last_prompt().text, "Any progress since your last save will be lost.");
    EXPECT_EQ(last_prompt().confirm_label, "Quit");
    EXPECT_EQ(last_prompt().cancel_label, "Cancel");
    EXPECT_EQ(last_prompt().cancel_style, ButtonStyle::Tertiary);
    EXPECT_EQ(last_prompt().confirm_style, ButtonStyle::Danger);
    EXPECT_EQ(last_prompt().autofocus, last_prompt().cancel_button);
    // Cancel is tried first because the exit flag cannot be lowered again; after Quit this check
    // would no longer say anything.
    press_prompt_button(false);
    EXPECT_FALSE(velkor::exit_requested());
    open_quit_game_prompt();
    press_prompt_button(true);
    EXPECT_TRUE(velkor::exit_requested());
}

} // namespace
} // namespace velkorui::test
