/*
 * Scans mods folders and checks which packages open, in what order, and what is printed or
 * returned for the rest. The first test drives the program-wide context through the free functions
 * and therefore runs in its own process; the others each build a ModContext of their own. A test
 * fills the folder, scans it while capturing the output, then asks the context for the mods by id.
 * Refused packages come back as a list of errors, whereas a folder that cannot be listed is
 * reported on stderr and through mods_folder_error. Failures of the file system are produced by
 * injected faults or by a real broken link.
 */
#include "mod_test_support.h"

#include "velkor/mods.h"

#include <gtest/gtest.h>

#include "file_faults.h"
#include "own_process.h"

using namespace velkor::mods;
using namespace velkor::mods::test;
namespace platform = velkor::platform;

namespace {

// Keeps the order in which the context lists the mods, so a test can check that order along with
// the set of ids.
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
        // The program's context is shared, so it is touched under its mutex; the block releases
        // the lock before scan_mods is called.
        std::lock_guard lock(mod_context_mutex());
        mod_context().register_game(test_game);
    }
    // Created out of name order, so the listing order of the file system does not help.
    write_zip(folder.mods() / "zeta.nvm", {{"mod.json", manifest_json("alpha").dump()}});
    // Neither the text file nor the archive with the unregistered extension "qdz" is a mod yet,
    // and both should be skipped without counting as errors.
    write_file(folder.mods() / "notes.txt", "hello");
    write_folder(folder.mods() / "beta", {{"mod.json", manifest_json("beta").dump()}});
    write_zip(folder.mods() / "pack.qdz", {{"qeld.json", "{}"}});
    write_zip(folder.mods() / "alpha.nvm", {{"mod.json", manifest_json("alpha").dump()}});

    testing::internal::CaptureStdout();
    scan_mods();
    // The whole output is compared, which fixes the order as well as the wording. zeta.nvm carries
    // the id "alpha" too; since alpha.nvm sorts first, it keeps the id and zeta.nvm is the
    // duplicate.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Opening mod alpha\n"
              "Opening mod beta\n"
              "Skipping non-mod notes.txt\n"
              "Skipping non-mod pack.qdz\n"
              "Opening mod zeta\n"
              "Error opening mod " + (folder.mods() / "zeta.nvm").string() + ": Duplicate mod found (alpha)\n");
    EXPECT_EQ(ids_in_order(), (std::vector<std::string>{"alpha", "beta"}));
    // The path confirms that the mod kept is the one from alpha.nvm and not its duplicate.
    EXPECT_EQ(get_mod_path_by_id("alpha"), folder.mods() / "alpha.nvm");

    ModContentType textures;
    textures.content_filename = "qeld.json";
    textures.allow_runtime_toggle = true;
    // With this the extension counts as a mod package that needs no manifest, so the pack.qdz
    // skipped before opens on the next scan.
    ASSERT_TRUE(register_container_type("qdz", {register_content_type(textures)}, false));
    testing::internal::CaptureStdout();
    scan_mods();
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_NE(second.find("Opening mod pack\n"), std::string::npos) << second;
    // alpha and beta appear once each, so the second scan replaced the first one's mods instead of
    // finding them as duplicates.
    EXPECT_EQ(ids_in_order(), (std::vector<std::string>{"alpha", "beta", "pack"}));
    // No manifest sets this flag; it follows from allow_runtime_toggle of the content type.
    EXPECT_TRUE(get_details_for_mod("pack")->runtime_toggleable);
}

TEST(ModScan, AnEmptyFolderOpensNothing) {
    ConfigFolder folder;
    ModContext context;
    EXPECT_TRUE(context.scan_mod_folder(folder.mods()).empty());
    EXPECT_TRUE(context.get_mod_details("").empty());
}

// A mods folder that cannot be listed (missing, or without access) opens no mod of it and says
// so in one line naming it and why; nothing is thrown, and a later scan that can list it opens
// its mods again.
TEST(ModScan, AFolderThatCannotBeListedOpensNoModOfItAndSaysWhy) {
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    write_zip(folder.mods() / "a.nvm", {{"mod.json", manifest_json("a").dump()}});
    const fs::path absent = folder.root() / "absent";
    // The expected reasons are taken from the standard library's error codes, so the test does not
    // depend on the wording of the platform.
    const std::string denied = std::make_error_code(std::errc::permission_denied).message();
    const std::string missing = std::make_error_code(std::errc::no_such_file_or_directory).message();
    // Runs one scan, hands its errors out through the reference and returns what went to stderr.
    // Reusing one context is what lets the test see state carried from scan to scan.
    auto scan = [&](const fs::path& mods, std::vector<ModOpenErrorDetails>& errors) {
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(errors = context.scan_mod_folder(mods));
        return testing::internal::GetCapturedStderr();
    };
    std::vector<ModOpenErrorDetails> errors;
    {
        // The fault hits only the listing of this one folder and ends with the block, so the last
        // scan below can list the same folder again.
        const velkor::test::FileFaults locked(velkor::platform::FileOperation::List, EACCES,
                                              [&](const fs::path& path) { return path == folder.mods(); });
        EXPECT_EQ(scan(folder.mods(), errors),
                  "[ERROR] The mods folder \"" + folder.mods().string() + "\" cannot be read (" + denied +
                      "); no mod of it is opened.\n");
    }
    // An unreadable folder is not a failed package, so the returned list stays empty and the
    // reason has to be asked for separately.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(context.get_mod_details("").empty());
    EXPECT_EQ(context.mods_folder_error(), denied);
    EXPECT_EQ(scan(absent, errors), "[ERROR] The mods folder \"" + absent.string() + "\" cannot be read (" + missing +
                                        "); no mod of it is opened.\n");
    // Each scan replaces the reason of the one before, and a scan that succeeds clears it.
    EXPECT_EQ(context.mods_folder_error(), missing);
    EXPECT_EQ(scan(folder.mods(), errors), "");
    EXPECT_TRUE(context.mods_folder_error().empty());
    EXPECT_TRUE(context.get_details_for_mod("a").has_value());
}

// A package or a folder that cannot be read, as a user without access meets them, is refused
// with the system's reason; the scan goes on with the others.
TEST(ModScan, UnreadablePackagesAndFoldersAreRefusedSayingWhy) {
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    write_zip(folder.mods() / "locked.nvm", {{"mod.json", manifest_json("locked").dump()}});
    write_folder(folder.mods() / "closed", {{"mod.json", manifest_json("closed").dump()}});
    write_folder(folder.mods() / "secret", {{"mod.json", manifest_json("secret").dump()}});
    write_zip(folder.mods() / "open.nvm", {{"mod.json", manifest_json("open").dump()}});
    // The suite runs as root: the refusals come through the seam, as the system gives them.
    platform::set_file_faults_for_testing([&](platform::FileOperation operation, const fs::path& path) {
        // Three refusals at different points: reading the archive, reading the manifest of a
        // folder package, and looking at anything directly inside "closed". The fourth package is
        // left alone to show that the scan goes on.
        const bool read = operation == platform::FileOperation::Read;
        if ((read && path == folder.mods() / "locked.nvm") || (read && path == folder.mods() / "secret" / "mod.json") ||
            (operation == platform::FileOperation::Status && path.parent_path() == folder.mods() / "closed")) {
            return EACCES;
        }
        // Zero lets the operation proceed normally; any other value is the error code it fails
        // with.
        return 0;
    });
    testing::internal::CaptureStdout();
    const std::vector<ModOpenErrorDetails> errors = context.scan_mod_folder(folder.mods());
    const std::string printed = testing::internal::GetCapturedStdout();
    // Removed before the first ASSERT, which may leave the test early. The hook refers to the
    // local folder and must not outlive it.
    platform::set_file_faults_for_testing({});
    const std::string denied = std::make_error_code(std::errc::permission_denied).message();
    ASSERT_EQ(errors.size(), 3u) << printed;
    // Sorted by name, as the scan visits them. The text says which step failed: the folder, the
    // archive itself (the bare reason) or the manifest inside a folder.
    const std::pair<fs::path, std::string> expected[] = {
        {folder.mods() / "closed", "its folder cannot be read: " + denied},
        {folder.mods() / "locked.nvm", denied},
        {folder.mods() / "secret", "mod.json cannot be read: " + denied},
    };
    for (size_t i = 0; i < errors.size(); i++) {
        EXPECT_EQ(errors[i].mod_path, expected[i].first);
        EXPECT_EQ(errors[i].error, ModOpenError::FileError) << error_to_string(errors[i].error);
        EXPECT_EQ(errors[i].error_param, expected[i].second);
    }
    // The reason should be the system's text alone, without the name of the Windows call used to
    // open files.
    EXPECT_EQ(printed.find("CreateFileW"), std::string::npos) << printed;
    EXPECT_TRUE(context.get_details_for_mod("open").has_value());
}

// Every member a package's archive leaves out is named by the scan, with why.
TEST(ModScan, MembersAPackageLeavesOutAreNamed) {
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    const fs::path package = folder.mods() / "a.nvm";
    // A sound manifest, a name that climbs out of the archive, and a member declared as 5 GiB,
    // which is above max_read_size.
    std::vector<velkor::zip::test::TestZipEntry> entries(3);
    entries[0].name = "mod.json";
    const std::string manifest = manifest_json("a").dump();
    entries[0].data.assign(manifest.begin(), manifest.end());
    entries[1].name = "../outside.bin";
    entries[1].data = {1, 2, 3};
    entries[2].name = "huge.bin";
    entries[2].data.assign(16, 0);
    entries[2].method = 8;
    entries[2].declaredUncompressedSize = uint64_t(5) << 30;
    entries[2].zip64 = true;
    const std::vector<uint8_t> bytes = velkor::zip::test::writeTestZip(entries);
    write_file(package, std::string(bytes.begin(), bytes.end()));
    testing::internal::CaptureStdout();
    // Members left out are warnings and not errors, so the package still counts as opened.
    EXPECT_TRUE(context.scan_mod_folder(folder.mods()).empty());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[WARN] ../outside.bin in archive " + package.string() +
                           " has a name that leads out of the archive.\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("[WARN] huge.bin in archive " + package.string() + " is " +
                           std::to_string(uint64_t(5) << 30) + " bytes, more than the " +
                           std::to_string(ZipModFileHandle::max_read_size) + " a member of an archive may hold.\n"),
              std::string::npos)
        << printed;
    EXPECT_TRUE(context.get_details_for_mod("a").has_value());
}

TEST(ModScan, ARescanForgetsThePreviousMods) {
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    context.set_mods_config_path(folder.mods_json());
    nlohmann::json manifest = manifest_json("gone");
    // Off by default, so the enabled state checked below can come only from the enable_mod call.
    manifest["enabled_by_default"] = false;
    write_zip(folder.mods() / "gone.nvm", {{"mod.json", manifest.dump()}});
    // The scan goes first because the configuration is applied to the mods it found; the same pair
    // is repeated after the package is removed.
    context.scan_mod_folder(folder.mods());
    context.load_mods_config();
    context.enable_mod("gone", true, false);
    ASSERT_TRUE(context.is_mod_enabled("gone"));
    fs::remove(folder.mods() / "gone.nvm");
    context.scan_mod_folder(folder.mods());
    context.load_mods_config();
    EXPECT_FALSE(context.is_mod_enabled("gone"));
    EXPECT_FALSE(context.get_details_for_mod("gone").has_value());
    // An unknown mod has no place in the order, and the largest 64-bit value stands for that.
    EXPECT_EQ(context.get_mod_order_index("gone"), uint64_t(-1));
}

// One entry that cannot be looked at (a link to itself) is skipped with a line naming it and
// added to the errors; the scan goes on.
TEST(ModScan, AnEntryThatCannotBeLookedAtIsSkippedAndReported) {
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    // The relative target is looked up in the link's own folder and so names the link itself,
    // which makes following it fail with too many levels of links.
    fs::create_symlink("inner", folder.mods() / "inner");
    write_zip(folder.mods() / "later.nvm", {{"mod.json", manifest_json("later").dump()}});
    const std::string reason = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    testing::internal::CaptureStdout();
    std::vector<ModOpenErrorDetails> errors;
    EXPECT_NO_THROW(errors = context.scan_mod_folder(folder.mods()));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The line has the file name and the system's reason, unlike the "Skipping non-mod" line for
    // files that are merely something else.
    EXPECT_NE(printed.find("Skipping inner: " + reason + "\n"), std::string::npos) << printed;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].mod_path, folder.mods() / "inner");
    EXPECT_EQ(errors[0].error, ModOpenError::FileError);
    EXPECT_EQ(errors[0].error_param, reason);
    // "later" sorts after "inner", so finding it proves that the scan went past the bad entry.
    EXPECT_TRUE(context.get_details_for_mod("later").has_value());
}
