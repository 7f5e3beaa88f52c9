/*
 * Checks the texts for known issues and how the mod folders are prepared and scanned. The folder
 * tests build a temporary directory, point the config path at it and only then call
 * init_mod_paths, since the folders are derived from that path. The path is shared state, so each
 * of these tests sets its own first.
 */
#include "velkor/game.h"
#include "velkor/mods.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;
using velkor::mods::KnownIssue;

namespace {

fs::path make_temp_dir() {
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real name
    // afterwards.
    std::string tmpl = (fs::temp_directory_path() / "velkor_mods_XXXXXX").string();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    return tmpl;
}

} // namespace

TEST(KnownIssues, HaveTheirTexts) {
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {1, "This mod has already been integrated into the game"},
        {2, "This version of the mod is known to cause issues. Please update it"},
        {3, "This mod is known to cause issues. Please uninstall it"},
        {0, "Reason is unknown"},
        {4, "Reason is unknown"},
        {0xFFFFFFFF, "Reason is unknown"},
    };
    for (const Case& c : cases) {
        // The cast lets numbers without a text of their own through, such as 0, 4 and 0xFFFFFFFF,
        // which must get the fallback.
        EXPECT_EQ(velkor::mods::known_issue_to_string(KnownIssue(c.code)), c.text) << c.code;
    }
}

TEST(ModPaths, AreCreatedUnderTheConfigFolder) {
    // Neither "nested" nor "config" exists yet, so the missing parents have to be created as well.
    const fs::path config = make_temp_dir() / "nested" / "config";
    velkor::set_config_path(config);
    velkor::mods::init_mod_paths();
    EXPECT_TRUE(fs::is_directory(config / "mods"));
    EXPECT_TRUE(fs::is_directory(config / "mod_config"));
    EXPECT_EQ(velkor::mods::get_mods_directory(), config / "mods");
    EXPECT_EQ(velkor::mods::mod_context().mods_config_path(), config / "mods.json");
    EXPECT_EQ(velkor::mods::mod_context().mod_config_directory(), config / "mod_config");

    testing::internal::CaptureStdout();
    velkor::mods::scan_mods();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Two levels above config is the temporary directory itself, so "nested" goes with it.
    fs::remove_all(config.parent_path().parent_path());
}

TEST(ModPaths, AFileInTheWayRaisesAFileSystemError) {
    const fs::path root = make_temp_dir();
    // The unnamed stream is closed at the end of this statement, so the file is in place before
    // the folders are prepared.
    std::ofstream(root / "config") << "not a folder";
    velkor::set_config_path(root / "config");
    EXPECT_THROW(velkor::mods::init_mod_paths(), fs::filesystem_error);
    fs::remove_all(root);
}

// A mods folder that is a link to itself can neither be made a folder nor be read: preparing the
// folders leaves it to the scan, which says so once and opens nothing.
TEST(ModPaths, AModsFolderThatIsALinkLoopIsLeftToTheScan) {
    const fs::path root = make_temp_dir();
    const fs::path config = root / "config";
    fs::create_directories(config);
    // A relative target is looked up in the folder of the link, so "mods" leads back to itself.
    fs::create_symlink("mods", config / "mods");
    velkor::set_config_path(config);
    EXPECT_NO_THROW(velkor::mods::init_mod_paths());
    EXPECT_TRUE(fs::is_directory(config / "mod_config"));

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    velkor::mods::scan_mods();
    // Standard output is taken and dropped, as only the error text matters here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ERROR] The mods folder \"" + (config / "mods").string() + "\" cannot be read (" +
                  std::make_error_code(std::errc::too_many_symbolic_link_levels).message() +
                  "); no mod of it is opened.\n");
    EXPECT_TRUE(velkor::mods::get_mod_details("").empty());
    fs::remove_all(root);
}
