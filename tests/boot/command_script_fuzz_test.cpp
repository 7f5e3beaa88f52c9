// The command-script fuzz entry on the scene's own script, on hand-made bad scripts (each ends
// in the game's fatal path with the message that names what was wrong) and on deterministic
// mutations of them.
#include "command_script_fuzz.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "boot_scene.h"
#include "zip_fuzz.h"

namespace {

namespace command = gvda::boot::command;

std::string hex_byte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof(text), "0x%02X", unsigned(value));
    return text;
}

TEST(CommandScriptFuzz, BadScriptsEndInTheFatalPathNamingWhatWasWrong) {
    const struct {
        const char* what;
        std::vector<uint8_t> script;
        std::string message;
    } cases[] = {
        {"zeros: opcode 0 has no handler", {0, 0, 0, 0}, "Failed to find function at 0x00000000"},
        {"a command that runs past its data", {command::value_variable, 40, 1, 3},
         "Failed to find function at 0x00000000"},
        {"a command of length 0", {command::advance_only, 0},
         "level script: the command at 0x80240000 (opcode " + hex_byte(command::advance_only) +
             ") of the run from 0x80240000 has run 65536 times where it stands"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = gvdaFuzzCommandScriptFatalExits();
        testing::internal::CaptureStderr();
        EXPECT_EQ(gvdaFuzzCommandScript(c.script.data(), c.script.size()), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gvdaFuzzCommandScriptFatalExits(), before + 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// A command of length 0 that calls into the game (here one that clears sound banks whose lists
// are zeros, each clear ending its walk at the bound with a line) ends where the command stands,
// long before the run's command bound: the lines count the command's runs.
TEST(CommandScriptFuzz, ACommandOfLengthZeroThatCallsIntoTheGameEndsWhereItStands) {
    const std::vector<uint8_t> script = {command::activate_slot};
    const size_t before = gvdaFuzzCommandScriptFatalExits();
    testing::internal::CaptureStderr();
    EXPECT_EQ(gvdaFuzzCommandScript(script.data(), script.size()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gvdaFuzzCommandScriptFatalExits(), before + 1);
    EXPECT_NE(err.find("level script: the command at 0x80240000 (opcode 0x22) of the run from 0x80240000 has run "
                       "65536 times where it stands"),
              std::string::npos);
    size_t walks = 0;
    for (size_t at = err.find("walk of the sound bank list"); at != std::string::npos;
         at = err.find("walk of the sound bank list", at + 1)) {
        walks++;
    }
    EXPECT_EQ(walks, 3u * 65536);
}

// The level script's table lies just before the object script's: a high opcode reaches the
// object commands, and the terminal one would park the thread for good.
TEST(CommandScriptFuzz, TheTerminalCommandEndsTheInputWithoutAFatalExit) {
    const auto opcode = uint8_t((gvda::boot::object_table - gvda::boot::command_table) / 4 + gvda::boot::object::idle);
    const std::vector<uint8_t> script = {opcode, 4, 0, 0};
    const size_t before = gvdaFuzzCommandScriptFatalExits();
    EXPECT_EQ(gvdaFuzzCommandScript(script.data(), script.size()), 0);
    EXPECT_EQ(gvdaFuzzCommandScriptFatalExits(), before);
}

TEST(CommandScriptFuzz, SceneScriptAndMutationsEndWithoutAHostFault) {
    std::vector<std::vector<uint8_t>> seeds = {
        gvda::boot::scene::command_script().bytes(),
        {command::value_variable, 4, 1, 3, command::slot_halves, 6, 0, 1, 0, 2, command::advance_only, 2},
    };
    testing::internal::CaptureStderr();
    uint32_t rng = 93;
    for (const std::vector<uint8_t>& seed : seeds) {
        ASSERT_EQ(gvdaFuzzCommandScript(seed.data(), seed.size()), 0);
        for (const std::vector<uint8_t>& mutation : velkorFuzzMutations(seed, 500, rng++)) {
            ASSERT_EQ(gvdaFuzzCommandScript(mutation.data(), mutation.size()), 0);
        }
    }
    testing::internal::GetCapturedStderr();
}

} // namespace
