#pragma once
// For tests that start the real renderer, and with it the interface: the interface reads its
// "assets" folder from the working folder, and the build assembles that folder beside the
// program (VELKOR_UI_ASSETS_DIR, defined by the test's target).
#include <filesystem>

namespace velkor::test {

/// Makes folder/assets a link to the program's assets.
inline void link_ui_assets(const std::filesystem::path& folder) {
    std::filesystem::create_directory_symlink(VELKOR_UI_ASSETS_DIR, folder / "assets");
}

} // namespace velkor::test
