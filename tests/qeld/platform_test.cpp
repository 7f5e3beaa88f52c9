// Platform services: thread names and priorities, libraries, render hooks, application paths
// and file dialogs over the desktop's chooser.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include <velkor/platform/thread.h>

#include "eventually.h"
#include "qeld/file_dialog.h"
#include "qeld/platform.h"
#include "temp_folder.h"

namespace QELD::test {
namespace {

TEST(ThreadHelpers, NamesReadBack) {
    for (const char* name : {"QELD Present", "QELD Buffer", "QELD Workload"}) {
        // Each name is set in a short-lived thread, which leaves the test runner's own name alone.
        // Linux keeps at most 15 characters of a thread name; the longest here has 13.
        std::thread([name] {
            setCurrentThreadName(name);
            EXPECT_EQ(velkor::platform::get_current_thread_name(), name);
        }).join();
    }
}

TEST(ThreadHelpers, PriorityTableAndItsUse) {
    // A higher index means a higher priority and so a lower nice value, from 19 at index 0 to -10
    // at index 5. Indexes 6 to 9 give the neutral 0.
    const int expected[] = {19, 10, 5, 0, -5, -10, 0, 0, 0, 0};
    for (uint32_t index = 0; index < 10; index++) {
        EXPECT_EQ(threadPriorityNiceValue(index), expected[index]) << index;
    }
    // Lowering is always allowed; the thread's own nice value changes, not the process's.
    const int processNice = getpriority(PRIO_PROCESS, 0);
    std::thread([] {
        EXPECT_TRUE(setCurrentThreadPriority(1));
        errno = 0;
        EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))), 10);
    }).join();
    // On Linux, PRIO_PROCESS with id 0 means the calling thread, so this reads the main thread
    // again and shows that the worker's change to 10 stayed in the worker.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), processNice);
}

TEST(DynamicLibraries, NoneAreNeededHere) {
    EXPECT_TRUE(dynamicLibraryTable().empty());
    // With an empty table there is nothing that could fail, so loading succeeds.
    EXPECT_TRUE(loadDynamicLibraries());
    EXPECT_FALSE(rendererModuleFolder().empty());
}

TEST(DynamicLibraries, MissingRequiredLibraryFailsWithItsPath) {
    testing::internal::CaptureStderr();
    // The second member marks a library as required. One missing required library fails the whole
    // call, while a missing optional one neither fails it nor prints its name.
    const bool loaded = loadDynamicLibraries({{"libqeld-missing.so", true}, {"libqeld-optional.so", false}}, "/nowhere/");
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_NE(output.find("/nowhere/libqeld-missing.so"), std::string::npos) << output;
    EXPECT_EQ(output.find("libqeld-optional.so"), std::string::npos) << output;
    EXPECT_TRUE(loadDynamicLibraries({{"libqeld-optional.so", false}}, "/nowhere/"));
}

TEST(RenderHooks, StoredAndReturned) {
    int calls = 0;
    setRenderHooks([&](vlarn::RenderInterface*, vlarn::RenderDevice*) { calls += 1; },
                   [&](vlarn::RenderCommandList*, vlarn::RenderFramebuffer*) { calls += 10; }, [&] { calls += 100; });
    setRenderHookDeviceReset([&](vlarn::RenderInterface*, vlarn::RenderDevice*) { calls += 1000; });
    // Each hook adds its own power of ten, so 1 + 10 + 100 + 1000 = 1111 shows that each ran
    // exactly once; a hook run twice would leave a 2 in its digit.
    getRenderHookInit()(nullptr, nullptr);
    getRenderHookDraw()(nullptr, nullptr);
    getRenderHookDeinit()();
    getRenderHookDeviceReset()(nullptr, nullptr);
    EXPECT_EQ(calls, 1111);
    // The stored hooks hold references to the local counter, so they must be cleared before this
    // test returns.
    setRenderHooks(nullptr, nullptr, nullptr);
    setRenderHookDeviceReset(nullptr);
    EXPECT_FALSE(getRenderHookDraw());
}

TEST(ApplicationPaths, EmptyBaseChangesNothing) {
    ApplicationPaths paths;
    paths.setup("/data/app");
    EXPECT_EQ(paths.gamesPath, "/data/app/games");
    EXPECT_EQ(paths.configurationPath, "/data/app/qeld.json");
    EXPECT_EQ(paths.imguiSettingsPath, "/data/app/qeld-imgui.ini");
    EXPECT_EQ(paths.logPath, "/data/app/qeld.log");
    EXPECT_FALSE(paths.isEmpty());
    // An empty base only makes isEmpty true; the paths from the earlier setup stay. Code that
    // needs to know whether a base is set must ask isEmpty and not look at the paths.
    paths.setup("");
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_EQ(paths.configurationPath, "/data/app/qeld.json");
    EXPECT_EQ(paths.logPath, "/data/app/qeld.log");
}

TEST(ApplicationPaths, LocalAppDataHonoursXdgDataHome) {
    const char* saved = getenv("XDG_DATA_HOME");
    // The values are copied into strings because a later setenv may invalidate what getenv
    // returned.
    const std::string previous = saved ? saved : "";
    const char* savedHome = getenv("HOME");
    const std::string previousHome = savedHome ? savedHome : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(localAppDataPath("GorvandaVelkored"), "/xdg/data/GorvandaVelkored");
    setenv("XDG_DATA_HOME", "relative", 1); // not absolute: ignored
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(localAppDataPath("GorvandaVelkored"), "/home/someone/.local/share/GorvandaVelkored");
    // An unset variable is unset again rather than set to empty. The checks above are EXPECTs, so
    // this restoring runs even when one of them fails.
    if (saved) setenv("XDG_DATA_HOME", previous.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (savedHome) setenv("HOME", previousHome.c_str(), 1); else unsetenv("HOME");
}

TEST(FileDialogs, ChooserArguments) {
    EXPECT_EQ(fileDialogArguments(FileDialogKind::PickFolder, {}),
              (std::vector<std::string>{"--file-selection", "--directory"}));
    // The comma-separated extensions become space-separated patterns, so "png,jpg" turns into
    // "*.png *.jpg", with one argument per filter.
    EXPECT_EQ(fileDialogArguments(FileDialogKind::Open, {{"Images", "png,jpg"}, {"Presets", "json"}}),
              (std::vector<std::string>{"--file-selection", "--file-filter=Images | *.png *.jpg",
                                        "--file-filter=Presets | *.json"}));
    EXPECT_EQ(fileDialogArguments(FileDialogKind::Save, {}),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite"}));
    // A newline separates the chosen paths, so names with spaces come back whole.
    EXPECT_EQ(fileDialogArguments(FileDialogKind::OpenMultiple, {{"Mods", "zip"}}),
              (std::vector<std::string>{"--file-selection", "--multiple", "--separator=\n",
                                        "--file-filter=Mods | *.zip"}));
}

// A stand-in chooser on PATH: records its arguments, waits for the test's go-ahead file, then
// prints a path (exit 0) or cancels (exit 1).
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = getenv("PATH");
        savedPath = path ? path : "";
        const char* display = getenv("DISPLAY");
        savedDisplay = display ? display : "";
        hadDisplay = display != nullptr;
        setenv("PATH", (folder.path().string() + ":" + savedPath).c_str(), 1);
        setenv("DISPLAY", ":99", 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        if (hadDisplay) setenv("DISPLAY", savedDisplay.c_str(), 1); else unsetenv("DISPLAY");
    }
    // The result stands between single quotes in the script, so it may contain spaces and newlines
    // but no single quote. It is printed even with a failing exit code, which lets a test show
    // that the code decides.
    void writeChooser(const std::string& result, int exitCode) {
        const std::filesystem::path script = folder.path() / "zenity";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$@\" > '" << (folder.path() / "args").string() << "'\n"
                              << "while [ ! -e '" << (folder.path() / "go").string() << "' ]; do sleep 0.01; done\n"
                              << "printf '%s\\n' '" << result << "'\n"
                              << "exit " << exitCode << "\n";
        // The stream above is a temporary and is closed by now; Linux refuses to run a script that
        // is still open for writing.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    // Gives an empty string when the chooser never ran, since the file does not exist then.
    std::string arguments() {
        std::ifstream in(folder.path() / "args");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Tests that open a dialog on their own thread must call this first, or the chooser would wait
    // for a file that nobody creates.
    void release() { std::ofstream(folder.path() / "go") << ""; }

    TempFolder folder;
    std::string savedPath, savedDisplay;
    bool hadDisplay = false;
};

TEST_F(FileDialogTest, ChosenFileIsReturnedAndTheFlagIsSetMeanwhile) {
    writeChooser("/games/My Rom.z64", 0);
    auto dialog = std::async(std::launch::async, [] { return openFile({{"ROM", "z64,n64"}}); });
    // An EXPECT and not an ASSERT: returning early would skip release, and the future's destructor
    // would then wait forever for the blocked dialog.
    EXPECT_TRUE(velkor::test::eventually([] { return isFileDialogOpen(); })) << "the open flag was never set";
    release();
    EXPECT_EQ(dialog.get(), "/games/My Rom.z64");
    EXPECT_FALSE(isFileDialogOpen());
    EXPECT_EQ(arguments(), "--file-selection\n--file-filter=ROM | *.z64 *.n64\n");
}

TEST_F(FileDialogTest, CancelledDialogReturnsNothingAndClearsTheFlag) {
    writeChooser("/ignored", 1);
    release();
    EXPECT_TRUE(saveFile({}).empty());
    EXPECT_FALSE(isFileDialogOpen());
    EXPECT_EQ(arguments(), "--file-selection\n--save\n--confirm-overwrite\n");
}

TEST_F(FileDialogTest, SeveralChosenFilesComeBackInTheChoosersOrder) {
    writeChooser("/mods/b.zip\n/mods/a mod.zip", 0);
    release();
    EXPECT_EQ(openFiles({}), (std::vector<std::filesystem::path>{"/mods/b.zip", "/mods/a mod.zip"}));
    // The separator argument is itself a newline, and the script ends each argument with another,
    // hence two at the end.
    EXPECT_EQ(arguments(), "--file-selection\n--multiple\n--separator=\n\n");
}

TEST_F(FileDialogTest, AnOverrideAnswersInPlaceOfTheChooser) {
    writeChooser("/from-the-chooser", 0);
    release();
    std::vector<FileDialogKind> asked;
    setFileDialogOverride([&](FileDialogKind kind) {
        asked.push_back(kind);
        return std::vector<std::filesystem::path>{"/answer"};
    });
    EXPECT_EQ(openFile({}), "/answer");
    EXPECT_EQ(openFiles({}), (std::vector<std::filesystem::path>{"/answer"}));
    // Clearing the override sends the last call to the real path again, and no reference to the
    // local list outlives the test.
    setFileDialogOverride(nullptr);
    EXPECT_EQ(asked, (std::vector<FileDialogKind>{FileDialogKind::Open, FileDialogKind::OpenMultiple}));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "args")) << "the chooser never ran";
    EXPECT_EQ(openFile({}), "/from-the-chooser");
}

TEST_F(FileDialogTest, NoDisplayMeansNoDialog) {
    writeChooser("/chosen", 0);
    release();
    // TearDown restores DISPLAY, but the fixture does not save WAYLAND_DISPLAY, so this test puts
    // that one back itself.
    unsetenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const std::string savedWayland = wayland ? wayland : "";
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(pickFolder().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "args"));
    if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

TEST_F(FileDialogTest, NoChooserInstalledMeansNoDialog) {
    // Replaces the whole search path, so an installed chooser can't be found either. The open flag
    // must also end up clear when nothing could be started.
    setenv("PATH", "/nonexistent-folder", 1);
    EXPECT_TRUE(pickFolder().empty());
    EXPECT_FALSE(isFileDialogOpen());
}

} // namespace
} // namespace QELD::test
