#include "velkorui/ui.h"

#include "qeld/file_dialog.h"

namespace fs = std::filesystem;

namespace velkorui {

void open_file_dialog(std::function<void(bool chosen, const fs::path& path)> callback) {
    const fs::path path = QELD::openFile({});
    callback(!path.empty(), path);
}

void open_file_dialog_multiple(std::function<void(bool chosen, const std::list<fs::path>& paths)> callback) {
    const std::vector<fs::path> chosen = QELD::openFiles({});
    const std::list<fs::path> paths(chosen.begin(), chosen.end());
    callback(!paths.empty(), paths);
}

} // namespace velkorui
