/*
 * Runs the ROM tool as a separate process on made-up ROM files and checks its exit code and
 * messages. Each test gets its own temporary folder, which is the tool's working directory and is
 * removed afterwards. The test writes its inputs there first, then runs the tool and at the end
 * looks for a stored ROM.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string output;
};

class RomTool : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "velkor_rom_tool_XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so it needs the string's own
        // buffer.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        std::ofstream(root_ / "portable.txt").put('\n'); // the program's folder is the current one
    }
    void TearDown() override { fs::remove_all(root_); }

    ToolRun run(const std::string& args) {
        // The shell splits args unquoted, so an empty string means no argument at all; stderr
        // joins stdout and both can be searched.
        const std::string command = "cd '" + root_.string() + "' && '" TOOL_PATH "' " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ToolRun result{-1, {}};
        std::array<char, 256> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            result.output.append(buffer.data(), n);
        }
        const int status = pclose(pipe);
        // A process that did not exit normally gives -1, which no expected status equals.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    void write_rom(const std::string& name, const std::string& internal_name) {
        std::vector<char> rom(1 << 20, 0x5C);
        const char header[] = {'\x80', '\x37', '\x12', '\x40'};
        std::copy(std::begin(header), std::end(header), rom.begin());
        std::copy(internal_name.begin(), internal_name.end(), rom.begin() + 0x20);
        std::ofstream(root_ / name, std::ios::binary).write(rom.data(), static_cast<std::streamsize>(rom.size()));
    }

    bool stored_anything() const {
        for (const auto& entry : fs::directory_iterator(root_)) {
            // The input other.z64.in has the extension .in, so it is not taken for a stored ROM.
            if (entry.path().extension() == ".z64") {
                return true;
            }
        }
        return false;
    }

    fs::path root_;
};

} // namespace

TEST_F(RomTool, ReportsTheCheckAndStoresNothingWrong) {
    write_rom("other.z64.in", "SOMETHING ELSE");
    // The name matches but the filler body does not, which yields the version error rather than
    // the wrong-game one.
    write_rom("version.n64", "GORVANDA");
    const struct {
        std::string args;
        int status;
        std::string text;
    } cases[] = {
        {"", 64, "Usage:"},
        {"missing.rom", 1, "Failed to open ROM file."},
        {"other.z64.in", 3, "This ROM is not the correct game."},
        {"version.n64", 5, "This ROM is the correct game, but the wrong version."},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.args << ": " << r.output;
    }
    EXPECT_FALSE(stored_anything());
}
