// Starts a small game of host functions through the program's start-up path, headless.
#include <gtest/gtest.h>

#include <fstream>

#include "program_run.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A 2 MiB big-endian image with the header word and the internal name the game expects.
void write_rom(const fs::path& path) {
    std::vector<uint8_t> rom(2 << 20);
    for (size_t i = 0; i < rom.size(); i++) rom[i] = uint8_t(i * 7 + (i >> 12));
    const uint8_t header[] = {0x80, 0x37, 0x12, 0x40};
    std::copy(std::begin(header), std::end(header), rom.begin());
    const char name[] = "FIXTURE             ";
    std::copy(name, name + 20, rom.begin() + 0x20);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
}

} // namespace

TEST(FixtureGame, RunsItsFramesWritesItsSaveAndQuits) {
    velkor::test::TempFolder folder("fixture_game");
    write_rom(folder.path() / "fixture.z64");
    const auto started = std::chrono::steady_clock::now();
    velkor::test::ProgramRun run(FIXTURE_GAME_PATH, folder.path(),
                                 {{folder.path().string(), (folder.path() / "fixture.z64").string()}, {}, 0});
    EXPECT_EQ(run.wait_exit(20s), 0) << run.output();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << run.output();
    EXPECT_NE(run.output().find("VI messages: 120\n"), std::string::npos) << run.output();

    std::ifstream save(folder.path() / "saves" / "fixture.bin", std::ios::binary);
    ASSERT_TRUE(save.good()) << run.output();
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(save)), {});
    ASSERT_EQ(bytes.size(), 512u);
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(bytes[16 + i], 0xA0 + i) << i;
    EXPECT_EQ(bytes[0], 0);
}

TEST(FixtureGame, AModLoadErrorIsReportedAndTheStartWaitsForAnotherRequest) {
    velkor::test::TempFolder folder("fixture_game_mods");
    write_rom(folder.path() / "fixture.z64");
    fs::create_directories(folder.path() / "mods" / "needy");
    std::ofstream(folder.path() / "mods" / "needy" / "mod.json")
        << R"({"game_id": "fixture", "id": "needy", "display_name": "Needy Mod", "version": "1.0.0",
              "authors": ["Someone"], "minimum_velkor_version": "0.0.0", "dependencies": ["absent:1.0.0"]})";
    std::ofstream(folder.path() / "mods.json") << R"({"enabled_mods": ["needy"], "mod_order": ["needy"]})";

    velkor::test::ProgramRun run(FIXTURE_GAME_PATH, folder.path(),
                                 {{folder.path().string(), (folder.path() / "fixture.z64").string()}, {}, 0});
    ASSERT_TRUE(run.wait_for_output("Error loading mods:\n\nNeedy Mod: ", 20s)) << run.output();
    // The game did not start; the program waits for the next start request until it is closed.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(run.output().find("VI messages"), std::string::npos);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(10s), 0) << run.output();
    EXPECT_FALSE(fs::exists(folder.path() / "saves" / "fixture.bin"));
}
