/*
 * Drives mod installation through its two steps: prepare_mod_installation checks the dropped paths
 * and stages accepted files in the mods folder under a name ending in `.new`, then
 * finish_mod_installation gives them their final names or cancel_mod_installation deletes them.
 * Most situations are rows of one table, which a single loop runs in a fresh folder tree per row,
 * comparing messages and folder listings after both steps. The separate tests cover a repeated mod
 * id, size and free-space limits, and a folder scan that happens between the two steps. Fault and
 * free-space hooks are process-wide state, so a test that sets one clears it again before going
 * on.
 */
#include "mod_test_support.h"

#include "velkor/mod_context.h"
#include "velkor/mod_install.h"
#include "velkor/platform/file_access.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace velkor::mods;
using namespace velkor::mods::test;

namespace {

// Returns the bytes of a package that holds nothing but its manifest. Equal arguments have to give
// equal bytes, because the checks compare an installed file with a second call, such as nvm("a",
// "1.0.0") against the copy that should have won.
std::string nvm(const std::string& id, const std::string& version = "1.0.0") {
    nlohmann::json manifest = manifest_json(id);
    manifest["version"] = version;
    return zip_text({{"mod.json", manifest.dump()}});
}

// Expected when a package and a loose library are dropped together. The whole drop is then
// refused, so the package is not staged either.
const std::string extract_message =
    "The provided mod(s) must be installed without extracting the ZIP file(s). Please install the mod ZIP file(s) "
    "directly.";

// The folder tree of one test: a configuration folder with the mods folder in it, a place for the
// dropped files, and `outside` for files that an installation must leave alone. `folder` is
// declared first because the two paths after it are built from its root.
struct Drop {
    ConfigFolder folder;
    fs::path drop = folder.root() / "drop";
    fs::path outside = folder.root() / "outside";
    Drop() {
        fs::create_directories(drop);
        fs::create_directories(outside);
    }
    // Writes the file and returns its path, so that a setup can create its files while it builds
    // the list of dropped paths.
    fs::path file(const std::string& name, const std::string& content) {
        write_file(drop / name, content);
        return drop / name;
    }
};

enum class Then { Finish, Cancel };

// One row of the table. Trailing fields that a row leaves out are empty: no `check` means no extra
// checks, and no `finish_errors` means that the second step must report nothing.
struct InstallCase {
    const char* what;
    std::function<std::list<fs::path>(Drop&)> setup;
    // The exact messages of prepare, in order. A message that starts with `{root}` gets the path
    // of the temporary folder there, since that is not known until the row runs.
    std::vector<std::string> messages;
    std::vector<std::string> staged;  // the mods folder after prepare
    Then then;
    std::vector<std::string> installed;  // the mods folder after finish or cancel
    // Runs after finish or cancel, so it sees the final folder, while the entries are still there
    // to inspect.
    std::function<void(Drop&, const ModInstallation&)> check;
    // A non-empty list also makes the loop delete `a.nvm.new` before it finishes, so such a row
    // must stage a package of that name.
    std::vector<std::string> finish_errors;
};

} // namespace

TEST(ModInstall, DropScenarios) {
    const InstallCase cases[] = {
        {"nothing dropped", [](Drop&) { return std::list<fs::path>{}; }, {}, {}, Then::Finish, {}},
        {"a package with a library",
         [](Drop& d) { return std::list<fs::path>{d.file("a.nvm", nvm("a")), d.file("liba.so", "ELF")}; },
         {extract_message}, {}, Then::Cancel, {}},
        {"a folder",
         [](Drop& d) {
             // The folder holds a valid manifest and is still refused, with the same message as a
             // path that does not exist. A bad item does not end the run: both are reported.
             write_folder(d.drop / "folder", {{"mod.json", manifest_json("f").dump()}});
             return std::list<fs::path>{d.drop / "folder", d.drop / "missing.nvm"};
         },
         {"folder is not a valid zip or mod.", "missing.nvm is not a valid zip or mod."}, {}, Then::Cancel, {}},
        {"upper-case extension is a plain zip",
         [](Drop& d) { return std::list<fs::path>{d.file("UP.NVM", nvm("up"))}; },
         {"No mods found in UP.NVM."}, {}, Then::Cancel, {}},
        {"a package replaces a stale staged copy of ours",
         [](Drop& d) {
             // The leftover has the name that the new copy needs. It is an ordinary file, so it is
             // overwritten, unlike the symbolic link in a later row.
             write_file(d.folder.mods() / "a.nvm.new", "stale");
             return std::list<fs::path>{d.file("a.nvm", nvm("a"))};
         },
         {}, {"a.nvm.new"}, Then::Finish, {"a.nvm"},
         [](Drop& d, const ModInstallation& in) {
             EXPECT_EQ(read_text(d.folder.mods() / "a.nvm"), nvm("a"));
             EXPECT_EQ(in.entries.front().mod_id, "a");
             EXPECT_EQ(in.entries.front().display_name, "a Display");
             EXPECT_FALSE(in.entries.front().replaces_existing);
         }},
        {"a texture pack with an upper-case database",
         [](Drop& d) {
             // The database name is matched without regard to case, while the extension of a
             // package is not, as the `UP.NVM` row shows. The second pack arrives inside an
             // ordinary zip and is staged under its own name, not that of the bundle.
             return std::list<fs::path>{d.file("tex.qdz", zip_text({{"QELD.JSON", "{}"}})),
                                        d.file("bundle.zip", zip_text({{"inner.qdz", zip_text({{"qeld.json", "{}"}})}}))};
         },
         {}, {"inner.qdz.new", "tex.qdz.new"}, Then::Finish, {"inner.qdz", "tex.qdz"},
         [](Drop&, const ModInstallation& in) {
             ASSERT_EQ(in.entries.size(), 2u);
             EXPECT_EQ(in.entries.front().mod_id, "tex");
             // With an empty database, a pack that was dropped directly has version 0.0.0, and one
             // that was taken out of a zip has -1.-1.-1.
             EXPECT_EQ(in.entries.front().version, (velkor::Version{0, 0, 0, ""}));
             EXPECT_EQ(in.entries.back().version, (velkor::Version{-1, -1, -1, ""}));
         }},
        {"a pack whose database is in a folder is no mod",
         [](Drop& d) { return std::list<fs::path>{d.file("deep.qdz", zip_text({{"x/qeld.json", "{}"}}))}; },
         {"{root}/drop/deep.qdz is not a mod."}, {}, Then::Cancel, {}},
        {"a zip of extracted mod files",
         [](Drop& d) {
             // The zip has the contents of a mod but no member that is itself a package, so there
             // is no package for the library to go with and neither file is staged.
             return std::list<fs::path>{
                 d.file("files.zip", zip_text({{"mod.json", manifest_json("x").dump()}, {"libx.so", "ELF"}}))};
         },
         {"No mods found in files.zip."}, {}, Then::Cancel, {}},
        {"members that point outside the mods folder",
         [](Drop& d) {
             // Covers a parent path, an absolute path, a backslash path and a library two levels
             // up. The backslash is treated as a separator, which is why the third message shows
             // `../e.nvm`. A plain subfolder is accepted but dropped from the name: `sub/x.nvm` is
             // staged as `x.nvm.new`.
             return std::list<fs::path>{d.file("evil.zip", zip_text({{"../e.nvm", nvm("e1")},
                                                                      {"/abs.nvm", nvm("e2")},
                                                                      {"..\\e.nvm", nvm("e3")},
                                                                      {"../../libe.so", "ELF"},
                                                                      {"sub/x.nvm", nvm("x")}}))};
         },
         {"Skipped ../e.nvm in evil.zip: its name leads out of the mod directory.",
          "Skipped /abs.nvm in evil.zip: its name leads out of the mod directory.",
          "Skipped ../e.nvm in evil.zip: its name leads out of the mod directory.",
          "Skipped ../../libe.so in evil.zip: its name leads out of the mod directory."},
         {"x.nvm.new"}, Then::Finish, {"x.nvm"},
         [](Drop& d, const ModInstallation&) {
             // Listing the two parent folders shows that nothing was written beside the mods
             // folder, where `../e.nvm` and `../../libe.so` would have landed.
             EXPECT_EQ(listing(d.folder.root()), (std::vector<std::string>{"config", "drop", "outside"}));
             EXPECT_EQ(listing(d.folder.config()), (std::vector<std::string>{"mod_config", "mods"}));
             EXPECT_FALSE(fs::exists("/abs.nvm"));
         }},
        {"two items for one final path",
         [](Drop& d) {
             // All three items would end up as `a.nvm` in the mods folder. The first one keeps the
             // place, and the other two give one message each, whether they were dropped directly
             // or came from a zip. The versions differ so that the check can tell which one was
             // installed.
             write_file(d.drop / "one" / "a.nvm", nvm("a", "1.0.0"));
             write_file(d.drop / "two" / "a.nvm", nvm("a", "2.0.0"));
             return std::list<fs::path>{d.drop / "one" / "a.nvm", d.drop / "two" / "a.nvm",
                                        d.file("z.zip", zip_text({{"a.nvm", nvm("a", "3.0.0")}}))};
         },
         {"Unable to install a.nvm to mod directory.", "Unable to install a.nvm to mod directory."}, {"a.nvm.new"},
         Then::Finish, {"a.nvm"},
         [](Drop& d, const ModInstallation&) {
             EXPECT_EQ(read_text(d.folder.mods() / "a.nvm"), nvm("a", "1.0.0"));
         }},
        {"a symbolic link in place of the staged copy",
         [](Drop& d) {
             // Writing through this link would overwrite a file outside the mods folder. The
             // staged copy must therefore not be opened through an existing link, and the attempt
             // ends with the system's "file exists" error.
             write_file(d.outside / "target", "keep");
             fs::create_symlink(d.outside / "target", d.folder.mods() / "a.nvm.new");
             return std::list<fs::path>{d.file("a.nvm", nvm("a")),
                                        d.file("z.zip", zip_text({{"b.nvm", nvm("b")}, {"libb.so", "ELF"}}))};
         },
         {"Unable to install a.nvm to mod directory: " + std::make_error_code(std::errc::file_exists).message() + "."},
         {"a.nvm.new", "b.nvm.new", "libb.so.new"}, Then::Cancel,
         {"a.nvm.new"},
         [](Drop& d, const ModInstallation&) {
             // The link was not created by this installation, so cancel leaves it in place while
             // it deletes the staged `b.nvm.new` and `libb.so.new`.
             EXPECT_EQ(read_text(d.outside / "target"), "keep");
             EXPECT_TRUE(fs::is_symlink(d.folder.mods() / "a.nvm.new"));
         }},
        {"a symbolic link under the final name",
         [](Drop& d) {
             // Here the link has the final name, so staging succeeds beside it. Finishing must
             // replace the link itself and not write to the file it points to.
             write_file(d.outside / "victim", "keep");
             fs::create_symlink(d.outside / "victim", d.folder.mods() / "a.nvm");
             return std::list<fs::path>{d.file("a.nvm", nvm("a"))};
         },
         {}, {"a.nvm", "a.nvm.new"}, Then::Finish, {"a.nvm"},
         [](Drop& d, const ModInstallation& in) {
             EXPECT_TRUE(in.entries.front().replaces_existing);
             EXPECT_EQ(read_text(d.outside / "victim"), "keep");
             EXPECT_FALSE(fs::is_symlink(d.folder.mods() / "a.nvm"));
             EXPECT_EQ(read_text(d.folder.mods() / "a.nvm"), nvm("a"));
         }},
        {"libraries go with the first package of their archive",
         [](Drop& d) {
             // An older library with the same name is already installed. It stays untouched beside
             // `libm.so.new` until the installation is finished.
             write_file(d.folder.mods() / "libm.so", "old");
             return std::list<fs::path>{
                 d.file("set.zip", zip_text({{"first.nvm", nvm("first")}, {"libm.so", "ELF"},
                                             {"second.nvm", nvm("second")}, {"tex.qdz", zip_text({{"qeld.json", ""}})}}))};
         },
         {}, {"first.nvm.new", "libm.so", "libm.so.new", "second.nvm.new", "tex.qdz.new"}, Then::Finish,
         {"first.nvm", "libm.so", "second.nvm", "tex.qdz"},
         [](Drop& d, const ModInstallation& in) {
             // Four members give three entries, because a library is no entry of its own: it is
             // listed in `extra_files` of the first package. That entry counts as replacing
             // something although `first.nvm` is new, since its library replaces `libm.so`.
             ASSERT_EQ(in.entries.size(), 3u);
             EXPECT_EQ(in.entries.front().extra_files, std::list<fs::path>{d.folder.mods() / "libm.so"});
             EXPECT_TRUE(in.entries.front().replaces_existing);
             EXPECT_TRUE(in.entries.back().extra_files.empty());
             EXPECT_EQ(read_text(d.folder.mods() / "libm.so"), "ELF");
         }},
        {"an invalid package and a broken member",
         [](Drop& d) {
             // The stale copy disappears even though the package of that name turns out to be no
             // mod, so the mods folder is empty after prepare. In the zip, one member is not a zip
             // at all and the other has the id `d:`, which makes its manifest invalid.
             write_file(d.folder.mods() / "bad.nvm.new", "stale");
             return std::list<fs::path>{d.file("bad.nvm", zip_text({{"readme", "x"}})),
                                        d.file("z.zip", zip_text({{"c.nvm", "not a zip"}, {"d.nvm", nvm("d:")}}))};
         },
         {"{root}/drop/bad.nvm is not a mod.", "Invalid mod (c.nvm) in z.zip.", "Invalid mod (d.nvm) in z.zip."},
         {}, Then::Cancel, {}},
        {"finishing after the staged copy vanished keeps the old file",
         [](Drop& d) {
             // The loop deletes the staged copy before finishing, so there is nothing to rename.
             // The installed file must survive, which rules out deleting it before the new one is
             // known to be in place.
             write_file(d.folder.mods() / "a.nvm", "installed");
             return std::list<fs::path>{d.file("a.nvm", nvm("a"))};
         },
         {}, {"a.nvm", "a.nvm.new"}, Then::Finish, {"a.nvm"},
         [](Drop& d, const ModInstallation& in) {
             EXPECT_TRUE(in.entries.front().replaces_existing);
             EXPECT_EQ(read_text(d.folder.mods() / "a.nvm"), "installed");
         },
         {"Unable to rename a.nvm."}},
        {"members the archive holds damaged",
         [](Drop& d) {
             const std::string good = nvm("g"), crc = nvm("c");
             // The first member is good, the second declares 4 bytes but holds more, and the third
             // has a wrong checksum. The size mismatch is reported for that member and the next
             // one is still tried, while the checksum mismatch is reported as a failure of the
             // archive. `g.nvm`, staged before either, stays until it is cancelled.
             const std::vector<uint8_t> bytes = velkor::zip::test::writeTestZip(
                 {{.name = "g.nvm", .data = {good.begin(), good.end()}},
                  {.name = "short.nvm", .data = {good.begin(), good.end()}, .declaredUncompressedSize = 4},
                  {.name = "c.nvm", .data = {crc.begin(), crc.end()}, .declaredCrc = 7}});
             return std::list<fs::path>{d.file("z.zip", std::string(bytes.begin(), bytes.end()))};
         },
         {"short.nvm in archive z.zip is damaged (the entry data does not match its declared size).",
          "Failed to install z.zip to mod directory: c.nvm is damaged (the entry data does not match its checksum)."},
         {"g.nvm.new"}, Then::Cancel, {}},
        {"a package whose end record lies",
         [](Drop& d) {
             std::string bytes = nvm("a");
             // An end record without a comment is 22 bytes long and has this offset at byte 16, so
             // size - 6 is its lowest byte. Flipping bit 0 moves the offset by one.
             bytes[bytes.size() - 6] ^= 0x01; // the end record's offset of the central directory
             return std::list<fs::path>{d.file("a.nvm", bytes)};
         },
         {"a.nvm is not a valid zip or mod: the central directory is damaged."}, {}, Then::Cancel, {}},
        {"a full disk",
         [](Drop& d) {
             // Every write into the mods folder fails as on a full disk (reset after the drop).
             velkor::platform::set_file_faults_for_testing(
                 [mods = d.folder.mods()](velkor::platform::FileOperation operation, const fs::path& path) {
                     // The parent must be the mods folder itself, so the two dropped files created
                     // just below can still be written. `mods` is captured by value because the
                     // hook outlives this setup function.
                     return operation == velkor::platform::FileOperation::Write && path.parent_path() == mods ? ENOSPC
                                                                                                              : 0;
                 });
             return std::list<fs::path>{d.file("a.nvm", nvm("a")), d.file("z.zip", zip_text({{"b.nvm", nvm("b")}}))};
         },
         {"Unable to install a.nvm to mod directory: the disk is full.",
          "Failed to install z.zip to mod directory: the disk is full."},
         {}, Then::Cancel, {}},
    };

    for (const InstallCase& c : cases) {
        Drop d;
        const std::list<fs::path> dropped = c.setup(d);
        ModInstallation installation;
        // A message from an earlier use must not survive, since the comparison below is exact. The
        // list `errors` is filled beforehand for the same reason.
        installation.error_messages.push_back("left from before");
        prepare_mod_installation(dropped, installation);
        // The hook must be gone before the second step and the next row, or their writes would
        // fail as well. The rows that never set it are not affected by clearing it.
        velkor::platform::set_file_faults_for_testing({});
        const std::vector<std::string> messages(installation.error_messages.begin(),
                                                installation.error_messages.end());
        std::vector<std::string> expected = c.messages;
        for (std::string& m : expected) {
            // The placeholder is 6 characters long, so substr(6) keeps the rest:
            // `{root}/drop/deep.qdz` becomes the temporary root followed by `/drop/deep.qdz`.
            if (m.starts_with("{root}")) {
                m = d.folder.root().string() + m.substr(6);
            }
        }
        EXPECT_EQ(messages, expected) << c.what;
        // Compared before the second step, because finish and cancel both change the folder.
        EXPECT_EQ(listing(d.folder.mods()), c.staged) << c.what;

        std::vector<std::string> errors{"left from before"};
        if (c.then == Then::Finish) {
            if (!c.finish_errors.empty()) {
                fs::remove(d.folder.mods() / "a.nvm.new");
            }
            finish_mod_installation(installation, errors);
        } else {
            cancel_mod_installation(installation, errors);
        }
        EXPECT_EQ(errors, c.finish_errors) << c.what;
        EXPECT_EQ(listing(d.folder.mods()), c.installed) << c.what;
        if (c.check) {
            c.check(d, installation);
        }
        // A second cancel finds nothing to delete and reports nothing.
        cancel_mod_installation(installation, errors);
        EXPECT_TRUE(errors.empty()) << c.what;
        EXPECT_EQ(listing(d.folder.mods()), c.installed) << c.what;
    }
}

// What gets replaced is decided by the file name, not by the mod id. Both files declare the id
// `same`, yet the new one is no replacement, and the old file is still there after finishing.
TEST(ModInstall, APackageWithTheIdOfAnInstalledModIsStagedBesideIt) {
    Drop d;
    write_file(d.folder.mods() / "old_name.nvm", nvm("same"));
    ModInstallation installation;
    prepare_mod_installation({d.file("new_name.nvm", nvm("same", "2.0.0"))}, installation);
    ASSERT_EQ(installation.entries.size(), 1u);
    EXPECT_FALSE(installation.entries.front().replaces_existing);
    EXPECT_EQ(installation.entries.front().mod_path, d.folder.mods() / "new_name.nvm");
    std::vector<std::string> errors;
    finish_mod_installation(installation, errors);
    EXPECT_EQ(listing(d.folder.mods()), (std::vector<std::string>{"new_name.nvm", "old_name.nvm"}));
}

// Before anything is extracted, a member that declares far more bytes than it holds (128 MiB of
// zeros in 128 KiB) is refused, and so are members that would not fit in the free space.
TEST(ModInstall, MembersThatWouldFillTheDiskAreRefusedBeforeExtracting) {
    Drop d;
    velkor::zip::test::TestZipEntry bomb;
    bomb.name = "bomb.nvm";
    bomb.data.assign(size_t(128) << 20, 0);
    bomb.method = 8;
    const std::vector<uint8_t> bytes = velkor::zip::test::writeTestZip({bomb});
    ModInstallation installation;
    prepare_mod_installation({d.file("bomb.zip", std::string(bytes.begin(), bytes.end()))}, installation);
    ASSERT_EQ(installation.error_messages.size(), 1u);
    const std::string& message = installation.error_messages.front();
    // The declared size is 128 * 1048576 = 134217728. The compressed size in the middle of the
    // message depends on the compressor, so just the two ends are compared.
    EXPECT_TRUE(message.starts_with("Unable to install bomb.nvm from bomb.zip: it declares 134217728 bytes from "))
        << message;
    EXPECT_TRUE(message.ends_with(", more than a package holds. Install the package file itself.")) << message;
    EXPECT_TRUE(listing(d.folder.mods()).empty());

    const std::string package = nvm("a");
    // Reports one byte less than the package needs, the closest case that must be refused. The
    // query has to be asked about the mods folder, where the files would be written.
    set_free_space_query([&](const fs::path& folder) -> std::optional<uint64_t> {
        EXPECT_EQ(folder, d.folder.mods());
        return package.size() - 1;
    });
    // Uses the same installation again, so the exact comparison below also shows that the message
    // of the first refusal was cleared.
    prepare_mod_installation({d.file("z.zip", zip_text({{"a.nvm", package}}))}, installation);
    // The query refers to local variables of this test and must not stay set after they are gone.
    set_free_space_query({});
    EXPECT_EQ(std::vector<std::string>(installation.error_messages.begin(), installation.error_messages.end()),
              std::vector<std::string>{"Unable to install z.zip: its mods take " + std::to_string(package.size()) +
                                       " bytes, and the mod directory has " + std::to_string(package.size() - 1) +
                                       " free."});
    EXPECT_TRUE(listing(d.folder.mods()).empty());
}

// A staged copy that no installation of this process waits for (left by one that was killed) is
// removed by the next scan; one that waits for the user's answer stays and is finished.
TEST(ModInstall, AScanRemovesOnlyStagedCopiesThatNoInstallationWaitsFor) {
    Drop d;
    write_file(d.folder.mods() / "old.nvm.new", nvm("old"));
    ModInstallation installation;
    // Must come before the scan: this is what makes `a.nvm.new` a copy that an installation waits
    // for, while `old.nvm.new` was just written to the folder.
    prepare_mod_installation({d.file("a.nvm", nvm("a"))}, installation);
    ASSERT_TRUE(installation.error_messages.empty());
    ModContext context;
    context.register_game(test_game);
    // The scan announces the removal on standard output, so the text is captured to be checked.
    testing::internal::CaptureStdout();
    context.scan_mod_folder(d.folder.mods());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Removed old.nvm.new, left by an installation that did not finish"), std::string::npos) << out;
    EXPECT_EQ(listing(d.folder.mods()), std::vector<std::string>{"a.nvm.new"});
    std::vector<std::string> errors;
    finish_mod_installation(installation, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(listing(d.folder.mods()), std::vector<std::string>{"a.nvm"});
}
