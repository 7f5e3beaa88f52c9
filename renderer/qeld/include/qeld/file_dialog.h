#pragma once
// File dialogs for the inspector and the preset editor, and the renderer's own file paths.
// Dialogs run the desktop's "zenity" chooser when it is installed and a display exists;
// otherwise they return nothing, as a cancelled dialog does.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QELD {

/// A filter: a display name and comma-separated extensions ("png,jpg").
struct FileFilter {
    std::string name;
    std::string pattern;
};

/// True while a dialog is open; event filters read it.
bool isFileDialogOpen();

void fileDialogInit();
/// Ends every chooser process still open and returns once each is gone; their dialogs answer
/// nothing chosen.
void fileDialogQuit();

/// The chosen folder or file; empty when cancelled, failed or without a display.
std::filesystem::path pickFolder();
std::filesystem::path openFile(const std::vector<FileFilter>& filters);
std::filesystem::path saveFile(const std::vector<FileFilter>& filters);
/// The chosen files in the chooser's order; empty when cancelled, failed or without a display.
std::vector<std::filesystem::path> openFiles(const std::vector<FileFilter>& filters);

/// The chooser's arguments for a dialog (exposed for tests).
enum class FileDialogKind { PickFolder, Open, Save, OpenMultiple };
std::vector<std::string> fileDialogArguments(FileDialogKind kind, const std::vector<FileFilter>& filters);

/// Answers every dialog in place of the chooser while set (tests): the chosen paths, none for a
/// cancel. An empty function gives the chooser back.
using FileDialogOverride = std::function<std::vector<std::filesystem::path>(FileDialogKind kind)>;
void setFileDialogOverride(FileDialogOverride answer);

struct ApplicationPaths {
    std::filesystem::path basePath;
    std::filesystem::path gamesPath;
    std::filesystem::path configurationPath;
    std::filesystem::path imguiSettingsPath;
    std::filesystem::path logPath;

    /// Stores `base`; when it is not empty, each path becomes base / its fixed name ("games",
    /// "qeld.json", "qeld-imgui.ini", "qeld.log"). An empty base changes none of them.
    void setup(const std::filesystem::path& base);
    bool isEmpty() const { return basePath.empty(); }
};

/// The user's application-data folder ($XDG_DATA_HOME, else ~/.local/share) joined with
/// `name`; empty when no such folder is known.
std::filesystem::path localAppDataPath(const std::string& name);

} // namespace QELD
