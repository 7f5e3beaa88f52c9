#pragma once
// Screenshots of an X display through xwd and the image converter, for tests of what a window
// shows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace velkor::test {

/// True when both screenshot tools are installed.
inline bool can_take_screenshots() {
    return std::system("command -v xwd >/dev/null 2>&1 && command -v convert >/dev/null 2>&1") == 0;
}

/// The root window of `display` as packed 8-bit RGB rows; empty when a tool is missing or fails.
struct Screenshot {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

inline Screenshot take_screenshot(const std::string& display) {
    Screenshot shot;
    const std::string grab = "DISPLAY='" + display + "' xwd -root -silent | convert xwd:- ";
    if (FILE* pipe = popen((grab + "-format '%w %h' info:").c_str(), "r")) {
        if (fscanf(pipe, "%u %u", &shot.width, &shot.height) != 2) shot.width = shot.height = 0;
        pclose(pipe);
    }
    if (shot.width == 0 || shot.height == 0) return shot;
    FILE* pipe = popen((grab + "-depth 8 rgb:-").c_str(), "r");
    if (pipe == nullptr) return shot;
    shot.rgb.resize(size_t(shot.width) * shot.height * 3);
    const size_t got = fread(shot.rgb.data(), 1, shot.rgb.size(), pipe);
    pclose(pipe);
    if (got != shot.rgb.size()) shot.rgb.clear();
    return shot;
}

/// A PNG file as packed 8-bit RGB rows, through the image converter; empty when it cannot be read.
inline Screenshot read_png(const std::string& path) {
    Screenshot image;
    if (FILE* pipe = popen(("convert '" + path + "' -format '%w %h' info:").c_str(), "r")) {
        if (fscanf(pipe, "%u %u", &image.width, &image.height) != 2) image.width = image.height = 0;
        pclose(pipe);
    }
    if (image.width == 0 || image.height == 0) return image;
    FILE* pipe = popen(("convert '" + path + "' -depth 8 rgb:-").c_str(), "r");
    if (pipe == nullptr) return image;
    image.rgb.resize(size_t(image.width) * image.height * 3);
    if (fread(image.rgb.data(), 1, image.rgb.size(), pipe) != image.rgb.size()) image.rgb.clear();
    pclose(pipe);
    return image;
}

/// Writes the picture as a PNG file through the image converter; false when that fails.
inline bool write_png(const std::string& path, const Screenshot& image) {
    const std::string command = "convert -size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                " -depth 8 rgb:- '" + path + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) return false;
    const size_t put = fwrite(image.rgb.data(), 1, image.rgb.size(), pipe);
    return pclose(pipe) == 0 && put == image.rgb.size();
}

/// Pixels brighter than near-black.
inline size_t lit_pixels(const Screenshot& shot) {
    size_t lit = 0;
    for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3) lit += (shot.rgb[i] | shot.rgb[i + 1] | shot.rgb[i + 2]) > 16;
    return lit;
}

/// Pixels that differ between two screenshots of one size by more than `tolerance` in a channel.
inline size_t differing_pixels(const Screenshot& a, const Screenshot& b, int tolerance = 8) {
    if (a.rgb.size() != b.rgb.size()) return SIZE_MAX;
    size_t differing = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        bool differs = false;
        for (size_t c = 0; c < 3; c++) differs |= std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > tolerance;
        differing += differs;
    }
    return differing;
}

} // namespace velkor::test
