#include "qeld/file_dialog.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <velkor/platform/host.h>

extern char** environ;

namespace QELD {

namespace {

std::atomic<int> fileDialogOpenFlag{0};

// The override with its lock. Never destroyed, as the choosers below.
struct Override {
    std::mutex mutex;
    FileDialogOverride answer;
};
Override& dialogOverride() {
    static auto* current = new Override;
    return *current;
}

// The chooser processes started and not yet reaped. A chooser is reaped only under the mutex,
// so that a pid in the set always names that chooser. Never destroyed: a chooser's thread may
// reap it while the program ends.
struct Choosers {
    std::mutex mutex;
    std::set<pid_t> running;
};
Choosers& choosers() {
    static auto* all = new Choosers;
    return *all;
}

// Waits for the chooser to exit, then reaps it; its exit status.
int reapChooser(pid_t child) {
    siginfo_t info{};
    while (waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    int status = 0;
    std::lock_guard lock(choosers().mutex);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    choosers().running.erase(child);
    return status;
}

// Signals every chooser still running.
void signalChoosers(int signal) {
    std::lock_guard lock(choosers().mutex);
    for (pid_t child : choosers().running) kill(child, signal);
}

// Whether every chooser has exited (reaped or not), looking for up to the time; true when all have.
bool choosersEnded(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    auto exited = [](pid_t child) {
        siginfo_t info{};
        return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
    };
    while (true) {
        {
            std::lock_guard lock(choosers().mutex);
            if (std::all_of(choosers().running.begin(), choosers().running.end(), exited)) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool displayAvailable() {
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

bool chooserInstalled() {
    const char* path = getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        if (access((folder + "/zenity").c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Runs the chooser and returns the paths it prints, one a line; none when it was cancelled.
std::vector<std::filesystem::path> runChooser(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        fprintf(stderr, "QELD: unable to open a file dialog (%s).\n", strerror(errno));
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    std::vector<char*> argv;
    std::string program = "zenity";
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    int spawned;
    {
        // Registered before fileDialogQuit can look, so that no chooser outlives it.
        std::lock_guard lock(choosers().mutex);
        spawned = posix_spawnp(&child, "zenity", &actions, nullptr, argv.data(), environ);
        if (spawned == 0) choosers().running.insert(child);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        fprintf(stderr, "QELD: unable to open a file dialog (%s).\n", strerror(spawned));
        return {};
    }
    std::string output;
    char buffer[512];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof(buffer))) != 0) {
        if (count < 0) {
            if (errno == EINTR) continue;
            break;
        }
        output.append(buffer, size_t(count));
    }
    close(pipeEnds[0]);
    const int status = reapChooser(child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::filesystem::path> paths;
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty()) paths.emplace_back(line);
    }
    return paths;
}

std::vector<std::filesystem::path> runDialog(FileDialogKind kind, const std::vector<FileFilter>& filters) {
    FileDialogOverride answer;
    {
        std::lock_guard lock(dialogOverride().mutex);
        answer = dialogOverride().answer;
    }
    fileDialogOpenFlag = 1;
    std::vector<std::filesystem::path> result;
    if (answer) {
        result = answer(kind);
    } else if (displayAvailable() && chooserInstalled()) {
        result = runChooser(fileDialogArguments(kind, filters));
    }
    fileDialogOpenFlag = 0;
    return result;
}

std::filesystem::path runSingleDialog(FileDialogKind kind, const std::vector<FileFilter>& filters) {
    std::vector<std::filesystem::path> paths = runDialog(kind, filters);
    return paths.empty() ? std::filesystem::path() : std::move(paths.front());
}

} // namespace

bool isFileDialogOpen() { return fileDialogOpenFlag.load() != 0; }

// The chooser is a separate program: nothing to set up in this process.
void fileDialogInit() {}

void fileDialogQuit() {
    signalChoosers(SIGTERM);
    if (choosersEnded(std::chrono::seconds(2))) return;
    // A chooser that does not go when asked is killed.
    signalChoosers(SIGKILL);
    choosersEnded(std::chrono::seconds(2));
}

std::vector<std::string> fileDialogArguments(FileDialogKind kind, const std::vector<FileFilter>& filters) {
    std::vector<std::string> arguments = {"--file-selection"};
    if (kind == FileDialogKind::PickFolder) {
        arguments.push_back("--directory");
        return arguments;
    }
    if (kind == FileDialogKind::Save) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    if (kind == FileDialogKind::OpenMultiple) {
        // One path a line, as the single dialogs print theirs.
        arguments.push_back("--multiple");
        arguments.push_back("--separator=\n");
    }
    for (const FileFilter& filter : filters) {
        std::string text = filter.name + " |";
        std::stringstream extensions(filter.pattern);
        std::string extension;
        while (std::getline(extensions, extension, ',')) {
            if (!extension.empty()) text += " *." + extension;
        }
        arguments.push_back("--file-filter=" + text);
    }
    return arguments;
}

std::filesystem::path pickFolder() { return runSingleDialog(FileDialogKind::PickFolder, {}); }
std::filesystem::path openFile(const std::vector<FileFilter>& filters) {
    return runSingleDialog(FileDialogKind::Open, filters);
}
std::filesystem::path saveFile(const std::vector<FileFilter>& filters) {
    return runSingleDialog(FileDialogKind::Save, filters);
}
std::vector<std::filesystem::path> openFiles(const std::vector<FileFilter>& filters) {
    return runDialog(FileDialogKind::OpenMultiple, filters);
}

void setFileDialogOverride(FileDialogOverride answer) {
    std::lock_guard lock(dialogOverride().mutex);
    dialogOverride().answer = std::move(answer);
}

void ApplicationPaths::setup(const std::filesystem::path& base) {
    basePath = base;
    if (base.empty()) return;
    gamesPath = base / "games";
    configurationPath = base / "qeld.json";
    imguiSettingsPath = base / "qeld-imgui.ini";
    logPath = base / "qeld.log";
}

std::filesystem::path localAppDataPath(const std::string& name) {
    return velkor::platform::user_app_data_folder(name);
}

} // namespace QELD
