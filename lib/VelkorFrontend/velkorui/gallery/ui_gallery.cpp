// ui_gallery: every control of the interface in its normal, hover, focus and disabled states.
//
//   ui_gallery [--out DIR] [--time MS] [--assets DIR]
//   ui_gallery --window [--frames N] [--shots DIR] [--assets DIR]
//
// Draws the gallery without a window and writes DIR/gallery.png and one DIR/<control>.png per
// row (default DIR "gallery"), with the interface's clock at MS milliseconds (default 1000).
// With --window it shows the gallery in a window on Vulkan for N frames (default 600), and with
// --shots writes what the window shows after the first two frames. The assets folder (default:
// the program's) holds the icons and fonts.
#include "gallery_window.h"
#include "headless_gallery.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "png_image.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    fs::path out = "gallery";
    fs::path assets = VELKOR_GALLERY_ASSETS_DIR;
    long long time_ms = 1000;
    bool window = false;
    int frames = 600;
    fs::path shots;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--window") {
            window = true;
        } else if (argument == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (argument == "--shots" && i + 1 < argc) {
            shots = argv[++i];
        } else if (argument == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (argument == "--time" && i + 1 < argc) {
            time_ms = std::atoll(argv[++i]);
        } else if (argument == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else {
            std::fprintf(stderr, "usage: ui_gallery [--out DIR] [--time MS] [--assets DIR]\n"
                                 "       ui_gallery --window [--frames N] [--shots DIR] [--assets DIR]\n");
            return 2;
        }
    }
    std::error_code ec;
    out = fs::absolute(out);
    if (!shots.empty()) {
        shots = fs::absolute(shots);
        fs::create_directories(shots, ec);
    } else if (!window) {
        fs::create_directories(out, ec);
    }
    assets = fs::absolute(assets);
    if (!fs::is_directory(assets / "icons")) {
        std::fprintf(stderr, "ui_gallery: %s holds no icons\n", assets.string().c_str());
        return 1;
    }
    // The interface finds "assets" in the working folder.
    fs::current_path(assets.parent_path());
    if (window) return velkorui::gallery::run_window(shots, frames);

    velkorui::gallery::HeadlessGallery gallery(time_ms * 1'000'000);
    if (!gallery.fonts_loaded()) std::fprintf(stderr, "ui_gallery: a font of %s is missing\n", assets.string().c_str());
    gallery.frame();
    gallery.frame();
    int failures = 0;
    const auto write = [&](const std::string& name, const velkorui::gallery::Picture& picture) {
        const std::string path = (out / (name + ".png")).string();
        if (!docui::testing::WritePng(path, picture.width, picture.height, picture.rgba)) {
            std::fprintf(stderr, "ui_gallery: could not write %s\n", path.c_str());
            ++failures;
        }
    };
    write("gallery", gallery.picture());
    for (const velkorui::gallery::Row& row : gallery.rows()) write(row.name, gallery.crop(row));
    gallery.show_modal();
    gallery.frame();
    gallery.frame();
    write("settings_modal", gallery.picture());
    std::printf("ui_gallery: %zu controls, %zu elements, written to %s\n", gallery.rows().size(),
                velkorui::gallery::count_elements(gallery.context().get_root_element()), out.string().c_str());
    return failures == 0 ? 0 : 1;
}
