// The developer probe, run as a developer runs it.
#include <gtest/gtest.h>

#include "command_run.h"


#include <string>

namespace {

struct ProbeRun {
    int exitCode = -1;
    std::string output;
};

// Single quotes keep a path with spaces as one word. The arguments stay unquoted, so an option and
// its value remain two words.
ProbeRun runProbe(const std::string& arguments) {
    const velkor::test::CommandRun run = velkor::test::run_command(std::string("'") + VLARN_PROBE_PATH + "' " + arguments);
    return {run.exit_code, run.output};
}

TEST(VlarnProbe, PrintsTheSoftwareDeviceAndWhatItCanDo) {
    const ProbeRun run = runProbe("");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The texts that end in a newline fix the whole value; the name is left open, as more text may
    // follow llvmpipe.
    for (const char* line : {"Adapters:\n  llvmpipe", "  name: llvmpipe", "  type: CPU\n", "  vendorId: 0x10005\n",
                             "  descriptorIndexing: false\n", "  presentWait: false\n", "  displayTiming: false\n",
                             "  sampleLocations: false\n", "  R8G8B8A8_UNORM: 1 4\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << run.output;
    }
}

TEST(VlarnProbe, MissingLoaderFails) {
    const ProbeRun run = runProbe("--loader /nonexistent/libvulkan.so.1");
    EXPECT_NE(run.exitCode, 0);
    // VK_ERROR_INITIALIZATION_FAILED is -3, which reads as 0xFFFFFFFD when printed as an unsigned
    // 32-bit number.
    EXPECT_NE(run.output.find("volkInitialize failed with error code 0xFFFFFFFD.\n"), std::string::npos)
        << run.output;
}

TEST(VlarnProbe, UnknownArgumentShowsUsage) {
    const ProbeRun run = runProbe("--bogus");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("Usage: "), std::string::npos) << run.output;
}

} // namespace
