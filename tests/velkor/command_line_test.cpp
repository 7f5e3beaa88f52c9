/*
 * Checks what the command line handler writes to standard error and whether it starts a game. Each
 * test registers the same two games in a process of its own and passes argument lists through
 * run_command_line, which returns the captured text for an exact comparison. Only one of the games
 * is marked as having a valid ROM, so both a refusal and a start can be reached.
 */
#include "velkor/game.h"
#include "velkor/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "own_process.h"

namespace {

// The order of the two registrations is part of the expected texts, since game_list names gvda
// first. gvda is never marked valid, which is where its "(No ROM)" comes from.
void register_test_games() {
    velkor::GameEntry gvda;
    gvda.game_id = "gvda.n64.us.1.0";
    gvda.mod_game_id = "gvda";
    gvda.display_name = "Gorvanda";
    velkor::register_game(gvda);

    velkor::GameEntry ready;
    ready.game_id = "ready.n64.us";
    ready.mod_game_id = "ready";
    ready.display_name = "Ready Game";
    velkor::register_game(ready);
    velkor::mark_rom_valid(ready.game_id);
}

std::string run_command_line(std::vector<std::string> args) {
    // Slot 0 holds the program name, as in main, so {"--game"} reaches the handler with a count of
    // 2.
    args.insert(args.begin(), "GorvandaVelkored");
    std::vector<char*> argv;
    for (std::string& a : args) {
        // These pointers lead into the strings of args, so args must not grow or change from here
        // until the handler returns.
        argv.push_back(a.data());
    }
    testing::internal::CaptureStderr();
    velkor::handle_command_line(int(argv.size()), argv.data());
    return testing::internal::GetCapturedStderr();
}

const std::string game_list = "\"gvda\" (Gorvanda) (No ROM)\n\"ready\" (Ready Game)\n";
const std::string no_rom = "Game \"gvda\" does not have a valid ROM. Please select a ROM on the launcher first.\n";

} // namespace

TEST(CommandLine, ListingsAndRefusalsStartNothing) {
    // The listings show every game of the process's registry, which only grows.
    VELKOR_TEST_IN_OWN_PROCESS();
    register_test_games();
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{"--boot", "--window", "800x600"}, ""},
        {{"--game"}, "No argument was specified for the game. Possible options are:\n" + game_list},
        {{"--game", "gvda"}, no_rom + "Game \"gvda\" is not available. Possible options are:\n" + game_list},
        {{"--game", "nope"}, "Game \"nope\" is not available. Possible options are:\n" + game_list},
        {{"--game-mode"},
         "No argument was specified for the game mode. The game must be specified first to show the options.\n"},
        {{"--game-mode", "hard"}, ""},
        {{"--game", "ready", "--game-mode"}, "No argument was specified for the game mode. Possible options are:\n"},
        {{"--game", "ready", "--game-mode", "hard"}, "Game mode \"hard\" is not available. Possible options are:\n"},
        {{"--game", "gvda", "--game-mode", "hard"},
         no_rom + "Game \"gvda\" is not available. Possible options are:\n" + game_list},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) {
            joined += a + " ";
        }
        EXPECT_EQ(run_command_line(c.args), c.expected) << joined;
    }
    // One check after the loop covers all the cases, because a game started by an earlier one
    // would still count as started.
    EXPECT_FALSE(velkor::is_game_started());
}

TEST(CommandLine, AGameWithAValidRomIsStarted) {
    // A started game stays started for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    register_test_games();
    EXPECT_EQ(run_command_line({"--game", "ready"}), "");
    EXPECT_TRUE(velkor::is_game_started());
}
