#include "mod_test_support.h"

#include "velkor/mods.h"

#include <gtest/gtest.h>

#include "own_process.h"

using namespace velkor::mods;
using namespace velkor::mods::test;

namespace {

std::vector<std::string> ids_in_order() {
    std::vector<std::string> ids;
    for (const ModDetails& d : get_mod_details("")) {
        ids.push_back(d.mod_id);
    }
    return ids;
}

} // namespace

TEST(ModScan, OpensPackagesInNameOrderAndReportsFailures) {
    // The program's mod context keeps the mods it opened and its container types registered
    // for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    ConfigFolder folder;
    init_mod_paths();
    {
        std::lock_guard lock(mod_context_mutex());
        mod_context().register_game(test_game);
    }
    // Created out of name order, so the listing order of the file system does not help.
    write_zip(folder.mods() / "zeta.nvm", {{"mod.json", manifest_json("alpha").dump()}});
    write_file(folder.mods() / "notes.txt", "hello");
    write_folder(folder.mods() / "beta", {{"mod.json", manifest_json("beta").dump()}});
    write_zip(folder.mods() / "pack.qdz", {{"qeld.json", "{}"}});
    write_zip(folder.mods() / "alpha.nvm", {{"mod.json", manifest_json("alpha").dump()}});

    testing::internal::CaptureStdout();
    scan_mods();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Opening mod alpha\n"
              "Opening mod beta\n"
              "Skipping non-mod notes.txt\n"
              "Skipping non-mod pack.qdz\n"
              "Opening mod zeta\n"
              "Error opening mod " + (folder.mods() / "zeta.nvm").string() + ": Duplicate mod found (alpha)\n");
    EXPECT_EQ(ids_in_order(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(get_mod_path_by_id("alpha"), folder.mods() / "alpha.nvm");

    ModContentType textures;
    textures.content_filename = "qeld.json";
    textures.allow_runtime_toggle = true;
    ASSERT_TRUE(register_container_type("qdz", {register_content_type(textures)}, false));
    testing::internal::CaptureStdout();
    scan_mods();
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_NE(second.find("Opening mod pack\n"), std::string::npos) << second;
    EXPECT_EQ(ids_in_order(), (std::vector<std::string>{"alpha", "beta", "pack"}));
    EXPECT_TRUE(get_details_for_mod("pack")->runtime_toggleable);
}

TEST(ModScan, AnEmptyFolderOpensNothingAndAMissingOneThrows) {
    ConfigFolder folder;
    ModContext context;
    EXPECT_TRUE(context.scan_mod_folder(folder.mods()).empty());
    EXPECT_TRUE(context.get_mod_details("").empty());
    EXPECT_THROW(context.scan_mod_folder(folder.root() / "absent"), fs::filesystem_error);
}

TEST(ModScan, ARescanForgetsThePreviousMods) {
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    context.set_mods_config_path(folder.mods_json());
    nlohmann::json manifest = manifest_json("gone");
    manifest["enabled_by_default"] = false;
    write_zip(folder.mods() / "gone.nvm", {{"mod.json", manifest.dump()}});
    context.scan_mod_folder(folder.mods());
    context.load_mods_config();
    context.enable_mod("gone", true, false);
    ASSERT_TRUE(context.is_mod_enabled("gone"));
    fs::remove(folder.mods() / "gone.nvm");
    context.scan_mod_folder(folder.mods());
    context.load_mods_config();
    EXPECT_FALSE(context.is_mod_enabled("gone"));
    EXPECT_FALSE(context.get_details_for_mod("gone").has_value());
    EXPECT_EQ(context.get_mod_order_index("gone"), uint64_t(-1));
}

// One entry that cannot be looked at (a link to itself) is skipped with a line naming it and
// added to the errors; the scan goes on.
TEST(ModScan, AnEntryThatCannotBeLookedAtIsSkippedAndReported) {
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    fs::create_symlink("inner", folder.mods() / "inner");
    write_zip(folder.mods() / "later.nvm", {{"mod.json", manifest_json("later").dump()}});
    const std::string reason = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    testing::internal::CaptureStdout();
    std::vector<ModOpenErrorDetails> errors;
    EXPECT_NO_THROW(errors = context.scan_mod_folder(folder.mods()));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Skipping inner: " + reason + "\n"), std::string::npos) << printed;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].mod_path, folder.mods() / "inner");
    EXPECT_EQ(errors[0].error, ModOpenError::FileError);
    EXPECT_EQ(errors[0].error_param, reason);
    EXPECT_TRUE(context.get_details_for_mod("later").has_value());
}
