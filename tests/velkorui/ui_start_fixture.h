#pragma once
// The UI started through its registered hooks in a temporary working folder whose "assets"
// hold the program's style sheet and, unless a test leaves them out, its fonts.
#include "velkorui/config_tabs.h"
#include "velkorui/render_hooks.h"
#include "velkorui/ui.h"
#include "velkorui/ui_context.h"

#include "qeld/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace velkorui::test {

namespace fs = std::filesystem;

inline constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
inline constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

/// The fonts the program registers, once per process.
inline void register_program_fonts() {
    static const bool registered = [] {
        register_primary_font("VelkorSans-Regular.ttf", "DejaVu Sans");
        register_extra_font("VelkorSans-Bold.ttf");
        return true;
    }();
    (void)registered;
}

/// Every message box text since the last clear.
inline std::vector<std::string>& message_boxes() {
    static std::vector<std::string> texts;
    return texts;
}
inline void record_message_box(const char* text) { message_boxes().push_back(text); }

/// A fresh working folder; the previous one comes back on destruction.
class WorkingFolder {
public:
    WorkingFolder() : previous_(fs::current_path()) {
        std::string tmpl = (fs::temp_directory_path() / "velkorui_start_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
        fs::current_path(path_);
    }
    ~WorkingFolder() {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

    /// assets/velkor.rcss from the program's own, and with fonts the four font files.
    void add_assets(bool fonts) const {
        fs::create_directories(path_ / "assets");
        fs::copy_file(VELKOR_RCSS_PATH, path_ / "assets" / "velkor.rcss");
        if (!fonts) return;
        fs::create_symlink(kRegularFont, path_ / "assets" / "VelkorSans-Regular.ttf");
        fs::create_symlink(kBoldFont, path_ / "assets" / "VelkorSans-Bold.ttf");
        fs::create_symlink(kEmojiFont, path_ / "assets" / "NotoColorEmoji.ttf");
        fs::create_symlink(kCjkFont, path_ / "assets" / "wqy-microhei.ttc");
    }

private:
    fs::path previous_;
    fs::path path_;
};

/// Calls the init and deinit hooks that register_render_hooks gave the renderer; the
/// configurations are loaded first, once per process, as the start-up does.
inline void run_init_hook(vlarn::RenderInterface* render_interface, vlarn::RenderDevice* device) {
    if (!config::is_loaded()) config::finalize();
    register_render_hooks();
    QELD::getRenderHookInit()(render_interface, device);
}
inline void run_deinit_hook() { QELD::getRenderHookDeinit()(); }

} // namespace velkorui::test
