// The start-up choice run as a developer runs it, on the machine's Vulkan driver.
#include <gtest/gtest.h>

#include "command_run.h"


#include <string>

namespace {

// The exit code starts at -1, which matches neither status that the tests below expect, 0 or 2.
struct ChoiceRun {
    int exitCode = -1;
    std::string output;
};

// The path is put in single quotes so that spaces in it don't split the command, while the
// arguments stay unquoted.
ChoiceRun runChoice(const std::string& arguments) {
    const velkor::test::CommandRun run =
        velkor::test::run_command(std::string("'") + VLARN_D3D12_CHOICE_PATH + "' " + arguments);
    return {run.exit_code, run.output};
}

TEST(D3D12InterfaceChoice, FallsBackToVulkanAndItsDevice) {
    const ChoiceRun run = runChoice("");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t failure = run.output.find("CreateDXGIFactory2 failed with error code 0x887A0004.\n");
    const size_t api = run.output.find("API: Vulkan\n");
    // A missing line gives npos, the largest size_t, so the order check below would pass without
    // this one if the API line were absent.
    EXPECT_NE(failure, std::string::npos) << run.output;
    EXPECT_NE(api, std::string::npos) << run.output;
    EXPECT_LT(failure, api) << run.output;
    EXPECT_NE(run.output.find("Device: llvmpipe"), std::string::npos) << run.output;
}

TEST(D3D12InterfaceChoice, UnknownArgumentShowsUsage) {
    const ChoiceRun run = runChoice("--bogus");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("Usage: "), std::string::npos) << run.output;
}

} // namespace
