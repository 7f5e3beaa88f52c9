// Runs the mod developer tool as a developer would.
#include "mod_test_support.h"

#include "velkor/mod_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

using namespace velkor::mods::test;

namespace {

// The exit code, or -1 when the tool did not exit by itself, for example because a signal ended
// it.
struct ToolRun {
    int status;
    std::string output;
};

// The command goes through the shell, so spaces in the arguments separate them and a prefix such
// as "timeout 60 " wraps the tool. With 2>&1 the output holds both streams, which lets tests
// compare errors and normal text as one string.
ToolRun run_tool(const std::string& arguments, const std::string& prefix = "") {
    const std::string command = prefix + std::string(TOOL_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    size_t count = 0;
    // Reads until the tool closes its end of the pipe. Calling pclose earlier could leave the tool
    // writing to a closed pipe and change its exit status.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

nlohmann::json gvda_manifest(const std::string& id) {
    nlohmann::json manifest = manifest_json(id);
    manifest["game_id"] = "gvda";
    return manifest;
}

// Returns the archive as a string, so that it can be written as a .nvm file or placed inside a
// bundle. With enabled_by_default false, a newly installed mod is listed as off until a command
// enables it or a mod that depends on it.
std::string package(const std::string& id, std::vector<std::string> dependencies = {}) {
    nlohmann::json manifest = gvda_manifest(id);
    manifest["enabled_by_default"] = false;
    manifest["dependencies"] = dependencies;
    return zip_text({{"mod.json", manifest.dump()}});
}

} // namespace

// The steps build on each other: each run_tool call is a new process, so what one command changes
// reaches the next only through the config folder. Moving or removing a step changes the lists
// that later steps expect.
TEST(ModTool, ChecksScansOrdersEnablesMovesAndInstalls) {
    velkor::test::TempFolder root("velkor_mod_tool");
    const fs::path config = root.path() / "config";
    const std::string base = "--config " + config.string() + " ";
    write_file(root.path() / "a.nvm", package("a", {"b"}));
    write_file(root.path() / "bundle.zip", zip_text({{"b.nvm", package("b")}, {"c.nvm", package("c")}}));
    // Only the version is taken out of a manifest that is otherwise valid, so the error has
    // exactly one field to name.
    nlohmann::json broken = manifest_json("broken");
    broken.erase("version");
    write_file(root.path() / "broken" / "mod.json", broken.dump());

    ToolRun run = run_tool(base + "check " + (root.path() / "a.nvm").string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("a \"a Display\" 1.0.0 for gvda"), std::string::npos) << run.output;
    run = run_tool(base + "check " + (root.path() / "broken").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Missing required field in mod.json (version)"), std::string::npos) << run.output;

    // The bundle is unpacked: its members b.nvm and c.nvm land in the mods folder, while
    // bundle.zip itself does not appear there.
    run = run_tool(base + "install " + (root.path() / "a.nvm").string() + " " + (root.path() / "bundle.zip").string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(listing(config / "mods"), (std::vector<std::string>{"a.nvm", "b.nvm", "c.nvm"}));

    run = run_tool(base + "enable a");
    EXPECT_EQ(run.status, 0) << run.output;
    // Only a was enabled. Since a depends on b, b is listed as auto, and c, which nothing needs,
    // stays off.
    EXPECT_EQ(run.output, "0 a 1.0.0 enabled\n1 b 1.0.0 auto\n2 c 1.0.0 off\n");
    run = run_tool(base + "move c 0");
    EXPECT_EQ(run.output, "0 c 1.0.0 off\n1 a 1.0.0 enabled\n2 b 1.0.0 auto\n");
    // Repeats the list in a fresh process, which shows that the move was saved and not just
    // printed.
    run = run_tool(base + "order");
    EXPECT_EQ(run.output, "0 c 1.0.0 off\n1 a 1.0.0 enabled\n2 b 1.0.0 auto\n");
    const nlohmann::json saved = nlohmann::json::parse(read_text(config / "mods.json"));
    // The saved enabled_mods holds a alone. The auto state of b is not written there, though b
    // does have its place in mod_order.
    EXPECT_EQ(saved["enabled_mods"], nlohmann::json({"a"}));
    EXPECT_EQ(saved["mod_order"], nlohmann::json({"c", "a", "b"}));
    run = run_tool(base + "disable a");
    // With a disabled nothing needs b any more, so b goes from auto to off without a command of
    // its own. The order set by the move stays.
    EXPECT_EQ(run.output, "0 c 1.0.0 off\n1 a 1.0.0 off\n2 b 1.0.0 off\n");

    // Written straight into the mods folder, past install. The scan has to report this file and
    // exit with 1, yet still open mod a.
    write_file(config / "mods" / "junk.nvm", "not a zip");
    run = run_tool(base + "scan");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Opening mod a\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("junk.nvm: Mod is an invalid zip file (not a zip archive)"), std::string::npos) << run.output;

    // Three kinds of failure share status 1: a mod id that is not there, a package with an invalid
    // manifest, and a command the tool does not know.
    for (const std::string& failing :
         std::vector<std::string>{"enable nobody", "install " + (root.path() / "broken").string(), "frobnicate"}) {
        EXPECT_EQ(run_tool(base + failing).status, 1) << failing;
    }
}

// Blocks the temp file beside mods.json in two ways and expects each changing command to fail
// without leaving a mods.json behind.
TEST(ModTool, AChangeThatCannotBeSavedFailsAndSaysWhy) {
    velkor::test::TempFolder root("velkor_mod_tool");
    const fs::path config = root.path() / "config";
    const std::string base = "--config " + config.string() + " ";
    write_file(config / "mods" / "a.nvm", package("a"));
    const fs::path temp = config / "mods.json.temp";
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, which is why the path is
        // passed in as a parameter.
        void (*block)(const fs::path& temp);
        std::string reason;
    } cases[] = {
        // Both fail for root too.
        {"a folder in the way", [](const fs::path& temp) { fs::create_directories(temp); },
         std::make_error_code(std::errc::is_a_directory).message()},
        {"a full disk", [](const fs::path& temp) { fs::create_symlink("/dev/full", temp); }, "the disk is full"},
    };
    for (const Case& c : cases) {
        // Platforms without /dev/full cannot act out a full disk, so they skip that case and still
        // run the other.
        if (std::string(c.what) == "a full disk" && !fs::exists("/dev/full")) continue;
        const std::string said =
            "[ERROR] Could not save the mod list to \"" + (config / "mods.json").string() + "\": " + c.reason + ".\n";
        for (const char* command : {"enable a", "disable a", "move a 0"}) {
            // Clears what the previous round left, because create_symlink fails on a name that
            // exists. For a link, remove_all deletes the link itself and leaves /dev/full alone.
            fs::remove_all(temp);
            c.block(temp);
            const ToolRun run = run_tool(base + command);
            EXPECT_EQ(run.status, 1) << c.what << ", " << command;
            // The whole output is compared, so a change that was not saved must not print the mod
            // list as if it had taken effect.
            EXPECT_EQ(run.output, said) << c.what << ", " << command;
            EXPECT_FALSE(fs::exists(config / "mods.json")) << c.what << ", " << command;
        }
    }
    // With the obstacle gone the same command succeeds, which shows that the blocked temp file
    // alone caused the failures above.
    fs::remove_all(temp);
    const ToolRun run = run_tool(base + "enable a");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "0 a 1.0.0 enabled\n");
}

// A manifest over its cap is refused naming its size by check and by install, as the scan refuses
// it; a drop that is abandoned says that nothing was installed; an entry of the mods folder that
// cannot be looked at is reported by the scan, which goes on.
TEST(ModTool, RefusalsNameTheirReasonAndNothingStopsTheTool) {
    velkor::test::TempFolder root("velkor_mod_tool");
    const fs::path config = root.path() / "config";
    const std::string base = "--config " + config.string() + " ";
    std::string text = gvda_manifest("big").dump();
    // Pads the manifest to one byte over the cap. JSON allows spaces after the value, so the text
    // still parses and its size is the only ground for refusal.
    text.resize(size_t(velkor::mods::max_manifest_size) + 1, ' ');
    write_file(root.path() / "big.nvm", zip_text({{"mod.json", text}}));
    const std::string too_large = "mod.json is " + std::to_string(text.size()) + " bytes, more than the " +
                                  std::to_string(velkor::mods::max_manifest_size) + " a manifest may hold";

    ToolRun run = run_tool(base + "check " + (root.path() / "big.nvm").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Error reading mod file(s) (" + too_large + ")"), std::string::npos) << run.output;

    run = run_tool(base + "install " + (root.path() / "big.nvm").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, (root.path() / "big.nvm").string() + " is not a mod: Error reading mod file(s) (" +
                              too_large + ").\nNothing was installed.\n");

    // One bad name abandons the whole drop: good.nvm is a valid package and is still not
    // installed.
    write_file(root.path() / "evil.zip", zip_text({{"../e.nvm", package("e")}, {"good.nvm", package("good")}}));
    run = run_tool(base + "install " + (root.path() / "evil.zip").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output,
              "Skipped ../e.nvm in evil.zip: its name leads out of the mod directory.\nNothing was installed.\n");
    // The listing throws if the folder is absent, so this also requires that the tool made the
    // mods folder during the refused installs.
    EXPECT_TRUE(listing(config / "mods").empty());

    // The target is relative to the link's own folder, so the link points to itself. Following it
    // fails with too many levels of symbolic links, an error that also occurs for root, unlike a
    // permission error.
    fs::create_symlink("inner", config / "mods" / "inner");
    write_file(config / "mods" / "a.nvm", package("a"));
    run = run_tool(base + "scan");
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string reason = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    EXPECT_NE(run.output.find("Opening mod a\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Error opening mod " + (config / "mods" / "inner").string() +
                              ": Error reading mod file(s) (" + reason + ")"),
              std::string::npos)
        << run.output;
}

// A number too large for a double refuses its mod, named, while the others load; a FIFO named on
// the command line is refused at once, never opened; an archive whose end record lies is refused
// by check and install with the reader's reason.
TEST(ModTool, NumbersTooLargePipesAndLyingArchivesAreRefusalsThatSayWhy) {
    velkor::test::TempFolder root("velkor_mod_tool");
    const fs::path config = root.path() / "config";
    const std::string base = "--config " + config.string() + " ";
    std::string text = gvda_manifest("big").dump();
    // Inserted just before the closing brace, which keeps the text well formed apart from the size
    // of the number.
    text.insert(text.size() - 1, ",\"x\":1e999");
    write_file(config / "mods" / "big" / "mod.json", text);
    write_file(config / "mods" / "good.nvm", package("good"));
    const std::string refused = "Failed to parse mod's mod.json (a number is out of range: '1e999' at line 1, column " +
                                std::to_string(text.size() - 1) + ")";

    ToolRun run = run_tool(base + "check " + (config / "mods" / "big").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, (config / "mods" / "big").string() + ": " + refused + "\n");
    run = run_tool(base + "scan");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Opening mod good\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Error opening mod " + (config / "mods" / "big").string() + ": " + refused + "\n"),
              std::string::npos)
        << run.output;
    // In contrast to the scan, order succeeds while a mod in the folder is refused, and lists just
    // the mod that loaded.
    run = run_tool(base + "order");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "0 good 1.0.0 off\n");

    // Bounded, so that a tool that waits for a writer fails here instead of hanging.
    const fs::path pipe = root.path() / "pipe.nvm";
    // Nothing ever writes to this FIFO, so opening it for reading in the usual way would block. In
    // that case timeout ends the tool and its own exit status is not the expected 1.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    run = run_tool(base + "check " + pipe.string(), "timeout 60 ");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, pipe.string() + ": Mod is not a file or folder (it is a pipe)\n");

    std::string lying = package("liar");
    // A zip end record without a comment is 22 bytes, with the directory offset at bytes 16 to 19.
    // The sixth byte from the end is thus the lowest byte of that offset, and flipping its last
    // bit moves the offset by one.
    lying[lying.size() - 6] ^= 0x01; // the end record's offset of the central directory
    write_file(root.path() / "liar.nvm", lying);
    run = run_tool(base + "check " + (root.path() / "liar.nvm").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, (root.path() / "liar.nvm").string() +
                              ": Mod is an invalid zip file (the central directory is damaged)\n");
    run = run_tool(base + "install " + (root.path() / "liar.nvm").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "liar.nvm is not a valid zip or mod: the central directory is damaged.\nNothing was installed.\n");
}

// A package in which one name stands twice is refused by check, install and the scan, naming it;
// install names the members of an installed package that its archive leaves out, as the scan
// does; a refusal with nothing to add says nothing in parentheses.
TEST(ModTool, RepeatedNamesAndLeftOutMembersAreNamed) {
    velkor::test::TempFolder root("velkor_mod_tool");
    const fs::path config = root.path() / "config";
    const std::string base = "--config " + config.string() + " ";
    const fs::path twice = root.path() / "twice.nvm";
    // The ids differ, so a reader that silently took either the first or the last mod.json would
    // accept a different mod. The refusal names the repeated member instead of an id.
    write_file(twice, zip_text({{"mod.json", gvda_manifest("first").dump()},
                                {"mod.json", gvda_manifest("last").dump()}}));
    const std::string repeated = "the archive has two members named mod.json";

    ToolRun run = run_tool(base + "check " + twice.string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, twice.string() + ": Mod is an invalid zip file (" + repeated + ")\n");
    run = run_tool(base + "install " + twice.string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "twice.nvm is not a valid zip or mod: " + repeated + ".\nNothing was installed.\n");
    EXPECT_TRUE(listing(config / "mods").empty());

    const fs::path escape = root.path() / "escape.nvm";
    // Here the bad name belongs to a member of a mod package and not to a package in a bundle.
    // That is a warning and the mod is installed, while the same kind of name in evil.zip abandons
    // the drop. The warning gives the installed path, not the one passed to install.
    write_file(escape, zip_text({{"mod.json", gvda_manifest("escape").dump()}, {"../evil.txt", "x"}}));
    run = run_tool(base + "install " + escape.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "[WARN] ../evil.txt in archive " + (config / "mods" / "escape.nvm").string() +
                              " has a name that leads out of the archive.\nInstalled escape 1.0.0 as escape.nvm\n");

    // Copied by hand because install refuses this package, and the scan must be able to meet it
    // anyway.
    write_file(config / "mods" / "twice.nvm", read_text(twice));
    fs::create_directories(config / "mods" / "bare");
    run = run_tool(base + "scan");
    EXPECT_EQ(run.status, 1) << run.output;
    for (const std::string& line :
         {"Error opening mod " + (config / "mods" / "twice.nvm").string() + ": Mod is an invalid zip file (" +
              repeated + ")\n",
          "Error opening mod " + (config / "mods" / "bare").string() + ": Mod is missing a mod.json\n",
          "[WARN] ../evil.txt in archive " + (config / "mods" / "escape.nvm").string() +
              " has a name that leads out of the archive.\n"}) {
        // Each message is looked for separately, so the test does not depend on the order in which
        // the scan visits the folder.
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

// A mods folder that is a link to itself cannot be read: every command that reads it says so
// once and fails, and none stops at preparing the folders.
TEST(ModTool, AModsFolderThatCannotBeReadFailsEveryCommandThatReadsIt) {
    velkor::test::TempFolder root("velkor_mod_tool");
    const fs::path config = root.path() / "config";
    const std::string base = "--config " + config.string() + " ";
    // The config folder has to exist before the link is created in it, as create_symlink makes no
    // parent folders.
    fs::create_directories(config);
    fs::create_symlink("mods", config / "mods");
    const std::string said = "[ERROR] The mods folder \"" + (config / "mods").string() + "\" cannot be read (" +
                             std::make_error_code(std::errc::too_many_symbolic_link_levels).message() +
                             "); no mod of it is opened.\n";
    for (const char* command : {"scan", "order", "enable a"}) {
        const ToolRun run = run_tool(base + command);
        EXPECT_EQ(run.status, 1) << command << "\n" << run.output;
        // Equal first and last positions mean at most one occurrence. Both are npos when the
        // message is absent, so the next check is needed to prove that it is there.
        EXPECT_EQ(run.output.find(said), run.output.rfind(said)) << command << ": said more than once\n" << run.output;
        EXPECT_NE(run.output.find(said), std::string::npos) << command << "\n" << run.output;
    }
}
