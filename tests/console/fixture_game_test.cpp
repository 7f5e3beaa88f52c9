// Starts a small game of host functions through the program's start-up path, headless.
#include <gtest/gtest.h>

#include <fstream>

#include "eventually.h"
#include "fixture_rom.h"
#include "program_run.h"
#include "temp_folder.h"
#include "ui_assets.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velkor::test::hang_bound;



// The folder is filled before the run is created, because the run's arguments name both the folder
// and the ROM in it. XDG_DATA_HOME points at the same folder, so the user's own data directory is
// not the one the program is given.
TEST(FixtureGame, RunsItsFramesWritesItsSaveAndQuits) {
    velkor::test::TempFolder folder("fixture_game");
    velkor::test::link_ui_assets(folder.path());
    velkor::test::write_rom(folder.path() / "fixture.z64");
    velkor::test::ProgramRun run(FIXTURE_GAME_PATH, folder.path(),
                                 {{folder.path().string(), (folder.path() / "fixture.z64").string()},
                                  {"XDG_DATA_HOME=" + folder.path().string()}, 0});
    // 120 VIs take two seconds.
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
    // The newline belongs to the searched text and makes the count exact: a line saying 1200 would
    // not match.
    EXPECT_NE(run.output().find("VI messages: 120\n"), std::string::npos) << run.output();
    // The real renderer ran, on a swap chain the offscreen window leaves empty.
    velkor::test::expect_device_lines(run.output());

    // The save is opened only after wait_exit has returned, when the program can no longer be
    // writing it.
    std::ifstream save(folder.path() / "saves" / "fixture.bin", std::ios::binary);
    ASSERT_TRUE(save.good()) << run.output();
    // The empty braces are a default-constructed iterator, which marks the end of the stream, so
    // the whole file is read.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(save)), {});
    // This has to stop the test on a mismatch, since the checks below index up to byte 23.
    ASSERT_EQ(bytes.size(), 512u);
    // Bytes 16 to 23 must count up from 0xA0; for i = 3, byte 19 must be 0xA3.
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(bytes[16 + i], 0xA0 + i) << i;
    EXPECT_EQ(bytes[0], 0);
}

// The mod depends on "absent", and the folder holds no mod but "needy", so the dependency cannot
// be met.
TEST(FixtureGame, AModLoadErrorIsReportedAndTheStartWaitsForAnotherRequest) {
    velkor::test::TempFolder folder("fixture_game_mods");
    velkor::test::link_ui_assets(folder.path());
    velkor::test::write_rom(folder.path() / "fixture.z64");
    fs::create_directories(folder.path() / "mods" / "needy");
    std::ofstream(folder.path() / "mods" / "needy" / "mod.json")
        << R"({"game_id": "fixture", "id": "needy", "display_name": "Needy Mod", "version": "1.0.0",
              "authors": ["Someone"], "minimum_velkor_version": "0.0.0", "dependencies": ["absent:1.0.0"]})";
    // The id here has to equal the one in mod.json, in the enabled list as well as in the order
    // list.
    std::ofstream(folder.path() / "mods.json") << R"({"enabled_mods": ["needy"], "mod_order": ["needy"]})";

    velkor::test::ProgramRun run(FIXTURE_GAME_PATH, folder.path(),
                                 {{folder.path().string(), (folder.path() / "fixture.z64").string()},
                                  {"XDG_DATA_HOME=" + folder.path().string()}, 0});
    // Only the heading and the mod's display name are matched, so the wording of the reason may
    // change without breaking the test.
    ASSERT_TRUE(run.wait_for_output("Error loading mods:\n\nNeedy Mod: ", hang_bound)) << run.output();
    // The game did not start; the program waits for the next start request until it is closed.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(run.output().find("VI messages"), std::string::npos);
    // The signal must lead to an ordinary exit with status 0, not to a death by signal.
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
    // Looked for after the exit, so that a save written while shutting down would be noticed too.
    EXPECT_FALSE(fs::exists(folder.path() / "saves" / "fixture.bin"));
}

TEST(FixtureGame, EveryCodeModThatFailsIsNamedInOneMessage) {
    velkor::test::TempFolder folder("fixture_game_code_mods");
    velkor::test::link_ui_assets(folder.path());
    velkor::test::write_rom(folder.path() / "fixture.z64");
    for (const char* id : {"alpha", "beta"}) {
        const fs::path mod = folder.path() / "mods" / id;
        fs::create_directories(mod);
        std::string name = id;
        // The display name is the id with a capital first letter, "alpha" giving "Alpha". The
        // arithmetic holds only for ids that start with a lower-case ASCII letter.
        name[0] = char(name[0] - 'a' + 'A');
        std::ofstream(mod / "mod.json") << R"({"game_id": "fixture", "id": ")" << id << R"(", "display_name": ")"
                                        << name << R"(", "version": "1.0.0", "authors": ["Someone"],
                                            "minimum_velkor_version": "0.0.0"})";
        // A symbol file without a binary file beside it is what makes each mod fail with the
        // message expected below.
        std::ofstream(mod / "mod_syms.bin") << "N64VSYMS";
    }
    std::ofstream(folder.path() / "mods.json") << R"({"enabled_mods": ["alpha", "beta"], "mod_order": ["alpha", "beta"]})";

    velkor::test::ProgramRun run(FIXTURE_GAME_PATH, folder.path(),
                                 {{folder.path().string(), (folder.path() / "fixture.z64").string()},
                                  {"XDG_DATA_HOME=" + folder.path().string()}, 0});
    // The text is searched as one piece, so the heading, both lines and their order are all
    // checked. A loader that stopped at the first failing mod would never print the line for Beta.
    ASSERT_TRUE(run.wait_for_output("Error loading mods:\n\n"
                                    "Alpha: Failed to load mod code (Mod has a symbol file but no binary file)\n"
                                    "Beta: Failed to load mod code (Mod has a symbol file but no binary file)\n",
                                    hang_bound))
        << run.output();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(run.output().find("VI messages"), std::string::npos);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(hang_bound), 0) << run.output();
}
