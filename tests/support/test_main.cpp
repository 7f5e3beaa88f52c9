// Test entry point: every test process runs headless unless the caller says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VELKOR_NO_MESSAGE_BOX", "1", 0);
    // Programs under test keep the renderer's settings out of the user's data folder.
    setenv("XDG_DATA_HOME", (std::filesystem::temp_directory_path() / "velkor_test_data_home").c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
