#pragma once
#include <filesystem>

namespace velkorui::gallery {

/// Shows the gallery in a window through the UI render interface on Vulkan for `frames` frames,
/// the clock stepping 375 ms a frame from 1 s; with shots not empty, writes what the window shows
/// after each of the first two frames as shots/window_1.png and window_2.png. 0 on success, else
/// an exit status (3 no window or display, 4 no device, 5 a failed frame or screenshot).
int run_window(const std::filesystem::path& shots, int frames);

} // namespace velkorui::gallery
