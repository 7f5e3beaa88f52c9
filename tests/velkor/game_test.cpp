/*
 * Checks the rules of the game registry: which entry wins when an id comes twice, the order of the
 * list, what is passed on to the mod context, and that an entry without a display name ends the
 * process. The tests that fill the registry run in processes of their own, so that none finds
 * another's games.
 */
#include "velkor/game.h"
#include "velkor/mod_context.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "own_process.h"

namespace {

velkor::GameEntry make_game(const char* id, const char* mod_id, const char* name) {
    velkor::GameEntry entry;
    entry.game_id = id;
    entry.mod_game_id = mod_id;
    entry.display_name = name;
    return entry;
}

} // namespace

TEST(GameRegistry, KeepsTheFirstEntryOfAnIdAndRegistrationOrder) {
    // The game registry and the valid-ROM set only grow during a process.
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::register_game(make_game("b.id", "bmod", "Second"));
    velkor::register_game(make_game("a.id", "", "First"));
    // This entry repeats the id "b.id" and must be dropped whole: the count stays 2, the name
    // stays "Second" and "other" never reaches the mod context.
    velkor::register_game(make_game("b.id", "other", "Replacement"));

    const auto games = velkor::get_registered_games();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].game_id, "b.id");
    EXPECT_EQ(games[1].game_id, "a.id");
    EXPECT_EQ(velkor::get_game_entry("b.id")->display_name, "Second");
    EXPECT_FALSE(velkor::get_game_entry("c.id").has_value());

    // Only non-empty mod game ids of accepted entries reach the mod context.
    EXPECT_EQ(velkor::mods::mod_context().registered_games(), std::vector<std::string>{"bmod"});
}

TEST(GameRegistry, ValidRomSetAndConfigPath) {
    VELKOR_TEST_IN_OWN_PROCESS();
    EXPECT_FALSE(velkor::is_rom_valid("x.id"));
    velkor::mark_rom_valid("x.id");
    EXPECT_TRUE(velkor::is_rom_valid("x.id"));
    velkor::set_config_path("/tmp/somewhere");
    EXPECT_EQ(velkor::get_config_path(), "/tmp/somewhere");
}

TEST(GameRegistryDeathTest, EmptyDisplayNameIsFatal) {
    // In this style the child process runs the test binary anew instead of going on from a plain
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(velkor::register_game(make_game("z.id", "z", "")), testing::ExitedWithCode(1),
                "Game display name was not set\\.\n(.|\n)*Exiting with exit status '1'");
}
