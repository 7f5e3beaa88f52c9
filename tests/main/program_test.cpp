// Runs the built program headless in a temporary folder and checks what a user sees.
#include <gtest/gtest.h>

#include "eventually.h"
#include "program_run.h"
#include "ui_assets.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velkor::test::hang_bound;

namespace {

using velkor::test::RunOptions;

// The program under test, in a folder of the test's choosing.
class ProgramRun : public velkor::test::ProgramRun {
public:
    // The base class would take any executable; this one fixes PROGRAM_PATH, so a test states only
    // the working folder and the options.
    ProgramRun(const fs::path& cwd, const RunOptions& options) : velkor::test::ProgramRun(PROGRAM_PATH, cwd, options) {}
};

// Googletest builds a new fixture for each test, so every test has its own folder and no settings
// or mods carry over between tests. Starts within one test do share the folder. A ProgramRun is a
// local of the test body and is therefore destroyed before TearDown deletes the folder it ran in.
class Program : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six trailing X characters in place, so it needs a writable buffer
        // and dir_ can only be taken from tmpl after the call.
        std::string tmpl = (fs::temp_directory_path() / "gvda_program_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // This has to come before any start, because the program runs with dir_ as its working
        // folder.
        velkor::test::link_ui_assets(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // With this file in the working folder, settings and mods land directly in dir_; without it
    // they go below XDG_DATA_HOME. The temporary stream closes at the end of the statement, so the
    // file is on disk before the program starts.
    void make_portable() { std::ofstream(dir_ / "portable.txt") << ""; }

    fs::path dir_;
};

const std::string game_list = "\"gvda\" (Gorvanda) (No ROM)\n";

} // namespace

TEST_F(Program, StartsHeadlessAndQuitsCleanlyOnSigterm) {
    make_portable();
    ProgramRun run(dir_, {});
    // An assertion rather than an expectation: the checks below mean nothing if the program never
    // got this far.
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: offscreen\n", hang_bound)) << run.output();
    // No controller mappings file is no error: a plain start prints nothing about it.
    EXPECT_EQ(run.output().find("Failed to load controller mappings"), std::string::npos) << run.output();
    // The mod folders exist before the main loop runs.
    EXPECT_TRUE(velkor::test::eventually(
        [&] { return fs::is_directory(dir_ / "mods") && fs::is_directory(dir_ / "mod_config"); }))
        << "the mod folders were never made";
    // The settings were loaded before the loop; with no files, their defaults were written.
    for (const char* file : {"general.json", "graphics.json", "sound.json"}) {
        EXPECT_TRUE(fs::is_regular_file(dir_ / file)) << file;
    }
    // The files checked above only prove that startup got past them. The pause lets the program
    // run on for a while, so that the signal meets a running program and not one still starting.
    std::this_thread::sleep_for(200ms);
    run.signal(SIGTERM);
    // Status 0 means the program caught SIGTERM and returned by itself; the signal's default
    // action would have killed it without an exit status.
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
}

TEST_F(Program, BootWithoutAStoredRomStaysInTheLauncherHeadless) {
    make_portable();
    // The launcher's update runs from the frame hook, which runs without a swap-chain image too.
    ProgramRun run(dir_, RunOptions{{"--boot"}, {}, 0});
    // The text ends in a newline, so the wait is for the whole line. A failure here does not end
    // the test, and the shutdown is still checked.
    EXPECT_TRUE(run.wait_for_output("--boot: no valid stored ROM, staying in the launcher\n", hang_bound))
        << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
}

TEST_F(Program, PrintsTheGameListingsOfItsCommandLine) {
    make_portable();
    struct Case {
        std::vector<std::string> args;
        // One contiguous piece of output. For "--game gvda" the missing ROM message must be
        // followed directly by the list, while "--game other" gives the list alone.
        std::string expected;
    } cases[] = {
        {{"--game", "gvda"},
         "Game \"gvda\" does not have a valid ROM. Please select a ROM on the launcher first.\n"
         "Game \"gvda\" is not available. Possible options are:\n" + game_list},
        {{"--game"}, "No argument was specified for the game. Possible options are:\n" + game_list},
        {{"--game-mode"},
         "No argument was specified for the game mode. The game must be specified first to show the options.\n"},
        {{"--game", "other"}, "Game \"other\" is not available. Possible options are:\n" + game_list},
    };
    // Each case gets a process of its own in the same folder. None of these arguments ends the
    // program: it has to be stopped with SIGTERM and then exits with 0.
    for (const Case& c : cases) {
        // Only labels failure messages, for example "--game gvda", or "--game" when there is no
        // value.
        const std::string name = c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0];
        ProgramRun run(dir_, RunOptions{c.args, {}, 0});
        EXPECT_TRUE(run.wait_for_output(c.expected, hang_bound)) << name << "\n" << run.output();
        run.signal(SIGTERM);
        EXPECT_EQ(run.wait_exit(hang_bound), 0) << name << "\n" << run.output();
    }
}

TEST_F(Program, HelpPrintsTheOptionsAndExitsWithoutStarting) {
    make_portable();
    // "--boot" stands first to show that "--help" wins even after an option that asks for a start.
    ProgramRun run(dir_, RunOptions{{"--boot", "--help"}, {}, 0});
    // No signal is sent, so the program must end by itself. Waiting for the exit first also makes
    // the output complete, which the check for an absent line below relies on.
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
    for (const char* option : {"--window WIDTHxHEIGHT", "--boot", "--game ID", "--game-mode MODE", "--help"}) {
        EXPECT_NE(run.output().find(option), std::string::npos) << option << "\n" << run.output();
    }
    EXPECT_EQ(run.output().find("SDL Video Driver"), std::string::npos) << "the program started\n" << run.output();
    // A plain start writes general.json with its defaults, so its absence shows that the program
    // ended before the settings were loaded.
    EXPECT_FALSE(fs::exists(dir_ / "general.json")) << "the settings were made";
}

TEST_F(Program, AnUnknownOptionOrAMissingValueIsNamedOnOneLineAndEndsTheProgramWithStatus2) {
    make_portable();
    // The word at fault is the last of each list, so args.back() is what the message must quote.
    // In the second list "--window 640x480" is valid and only the stray "rom.z64" is refused; in
    // the third "--window" lacks its value.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--frobnicate"},
                                                 std::vector<std::string>{"--window", "640x480", "rom.z64"},
                                                 std::vector<std::string>{"--boot", "--window"}}) {
        ProgramRun run(dir_, RunOptions{args, {}, 0});
        EXPECT_EQ(run.wait_exit(hang_bound), 2) << args.back() << "\n" << run.output();
        const std::string& output = run.output();
        EXPECT_NE(output.find("\"" + args.back() + "\""), std::string::npos) << output;
        // Exactly one newline in the entire output also rules out any startup lines before or
        // after the message.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        // A missing value is reported along with the form it should have.
        if (args.back() == "--window") {
            EXPECT_NE(output.find("WIDTHxHEIGHT"), std::string::npos) << output;
        }
    }
    // The values of the options are no options.
    ProgramRun run(dir_, RunOptions{{"--game-mode", "--x", "--window", "640x480"}, {}, 0});
    // "--x" follows "--game-mode" and is taken as its value despite the dashes. Read as an option,
    // it would end the program with status 2 and this line would never appear.
    EXPECT_TRUE(run.wait_for_output("SDL Video Driver: offscreen\n", hang_bound)) << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
}

TEST_F(Program, BadWindowSizeWarnsAndKeepsTheDefault) {
    make_portable();
    ProgramRun run(dir_, RunOptions{{"--window", "abc"}, {}, 0});
    EXPECT_TRUE(run.wait_for_output("[WARN] Invalid window size \"abc\"", hang_bound)) << run.output();
    EXPECT_TRUE(run.wait_for_output("using 1600x1200\n", hang_bound)) << run.output();
    // A malformed size is only a warning and the start goes on, unlike a missing size, which ends
    // the program with status 2.
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: offscreen\n", hang_bound)) << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
}

TEST_F(Program, EachBrokenSettingsFileOfASeriesOfStartsIsKept) {
    make_portable();
    // The second start finds "general.json.invalid" already taken, so its broken file must get the
    // next free name, ending in ".1".
    const std::pair<const char*, const char*> starts[] = {{"{ first broken", "general.json.invalid"},
                                                         {"{ second broken", "general.json.invalid.1"}};
    for (const auto& [text, kept] : starts) {
        // Opening the stream truncates the file, so whatever the previous start left in
        // general.json is replaced by the broken text.
        std::ofstream(dir_ / "general.json") << text;
        ProgramRun run(dir_, {});
        EXPECT_TRUE(run.wait_for_output("it was kept as \"" + (dir_ / kept).string() + "\"", hang_bound))
            << run.output();
        ASSERT_TRUE(run.wait_for_output("SDL Video Driver: offscreen\n", hang_bound)) << run.output();
        run.signal(SIGTERM);
        EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
    }
    // Both files are read only after the last start, which shows that the second one did not
    // overwrite what the first had kept.
    for (const auto& [text, kept] : starts) {
        std::ifstream in(dir_ / kept);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << kept;
    }
}

// A number too large for a double in a mod's manifest, a settings file or the controls file is a
// refusal like any other: the program starts, the mod is named and left out, and each file is
// kept aside, the settings' good backup read in its place.
TEST_F(Program, NumbersTooLargeForADoubleNeverStopTheStart) {
    make_portable();
    fs::create_directories(dir_ / "mods" / "big");
    // The exact text matters, because the expected message gives a column. It is that of the
    // number's last character: 1e999 fills columns 135 to 139 here, and 7 to 11 in general.json.
    std::ofstream(dir_ / "mods" / "big" / "mod.json")
        << R"({"game_id": "gvda", "id": "big", "display_name": "Big", "version": "1.0.0", "authors": ["x"],)"
        << R"( "minimum_velkor_version": "0.0.0", "x": 1e999})";
    std::ofstream(dir_ / "general.json") << R"({"x": 1e999})";
    std::ofstream(dir_ / "general.json.bak") << "{}";
    std::ofstream(dir_ / "controls.json") << R"({"version": -1e400})";
    // The unknown game is there for its message, which serves as the signal that startup has gone
    // far enough. The lines below are then looked up once, without waiting, so they must have been
    // printed before it.
    ProgramRun run(dir_, RunOptions{{"--game", "other"}, {}, 0});
    ASSERT_TRUE(run.wait_for_output("Game \"other\" is not available", hang_bound)) << run.output();
    for (const std::string& line :
         {"Error opening mod " + (dir_ / "mods" / "big").string() +
              ": Failed to parse mod's mod.json (a number is out of range: '1e999' at line 1, column 139)\n",
          "[WARN] Config file \"" + (dir_ / "general.json").string() +
              "\" could not be read (a number is out of range: '1e999' at line 1, column 11); it was kept as \"" +
              (dir_ / "general.json.invalid").string() + "\" and its backup",
          "[WARN] Controls file \"" + (dir_ / "controls.json").string() +
              "\" could not be read (a number is out of range: '-1e400' at line 1, column 18)"}) {
        EXPECT_NE(run.output().find(line), std::string::npos) << line << "\n" << run.output();
    }
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
    EXPECT_TRUE(fs::exists(dir_ / "controls.json.invalid"));
}

// A mods folder that is a link to itself starts the program without mods, said once.
TEST_F(Program, AModsFolderThatIsALinkLoopStartsWithoutMods) {
    make_portable();
    // A relative link target is resolved from the link's own folder, so "mods" points at itself
    // and following it fails with too many levels of links.
    fs::create_symlink("mods", dir_ / "mods");
    ProgramRun run(dir_, {});
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: offscreen\n", hang_bound)) << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
    // The reason is taken from the standard library's error text, so the expectation follows the
    // platform's wording.
    const std::string said = "[ERROR] The mods folder \"" + (dir_ / "mods").string() + "\" cannot be read (" +
                             std::make_error_code(std::errc::too_many_symbolic_link_levels).message() +
                             "); no mod of it is opened.\n";
    const std::string output = run.output();
    EXPECT_NE(output.find(said), std::string::npos) << output;
    // The first and last match coincide only if there is one. Both are npos when there is none,
    // which is why the check above is needed too.
    EXPECT_EQ(output.find(said), output.rfind(said)) << output;
    EXPECT_EQ(output.find("[ERROR]"), output.rfind("[ERROR]")) << output;
}

TEST_F(Program, FailedMemoryReservationExitsWithOne) {
#ifdef VELKOR_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
    make_portable();
    RunOptions options;
    // 2 << 30 is 2147483648 bytes, or 2 GiB. The conversion to rlim_t comes before the shift
    // because the result does not fit a 32-bit int.
    options.address_space_limit = rlim_t(2) << 30; // far below the 4 GiB reservation
    ProgramRun run(dir_, options);
    EXPECT_EQ(run.wait_exit(hang_bound), 1) << run.output();
    EXPECT_NE(run.output().find("Failed to allocate memory!\n"), std::string::npos) << run.output();
}

TEST_F(Program, AppFolderThatCannotBeMadeExitsWithOne) {
    // A regular file cannot hold a subfolder, so creating the folder fails whatever the user's
    // permissions. There is no portable.txt here, as it would keep the program from using this
    // path.
    std::ofstream(dir_ / "data") << "a file where the folder should be";
    RunOptions options;
    options.env = {"XDG_DATA_HOME=" + (dir_ / "data").string()};
    ProgramRun run(dir_, options);
    EXPECT_EQ(run.wait_exit(hang_bound), 1) << run.output();
    EXPECT_NE(run.output().find("Could not create the program's folder \"" + (dir_ / "data").string() +
                                "/GorvandaVelkored\""),
              std::string::npos)
        << run.output();
}

TEST_F(Program, PerUserFolderIsUsedWithoutPortableTxt) {
    RunOptions options;
    // The "data" folder does not exist yet, so the program has to create it as well as its own
    // folder inside.
    options.env = {"XDG_DATA_HOME=" + (dir_ / "data").string()};
    ProgramRun run(dir_, options);
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: offscreen\n", hang_bound)) << run.output();
    const fs::path folder = dir_ / "data" / "GorvandaVelkored";
    EXPECT_TRUE(velkor::test::eventually([&] { return fs::is_directory(folder / "mod_config"); }))
        << "the mod folders were never made";
    // Looked up once without polling, so "mods" must exist by the time "mod_config" does.
    EXPECT_TRUE(fs::is_directory(dir_ / "data" / "GorvandaVelkored" / "mods"));
    EXPECT_FALSE(fs::exists(dir_ / "mods"));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
}
