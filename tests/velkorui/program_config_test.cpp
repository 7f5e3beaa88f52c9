/*
 * Checks how the application finds its folders and identity, and how work reaches the interface
 * thread. The folder tests run in a temporary working directory, because the result depends on
 * that directory, an environment variable and the program id. The dialog tests replace the system
 * chooser with an override and collect the callbacks by running the posted work themselves.
 * Identity and override are shared by the whole process, so the tests set them to what they need.
 */
#include "eventually.h"
#include "velkorui/ui.h"

#include "qeld/file_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <fstream>
#include <stdexcept>

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Compared in full, so a change to the wording of either message has to be made here too.
const char kNoName[] = "Program name has not been set. Run velkorui::programconfig::set_program_name(...) first.";
const char kNoId[] = "Program ID has not been set. Run velkorui::programconfig::set_program_id(...) first.";

// Only a std::runtime_error is turned into text; an exception of another type leaves the function
// and fails the test. The fixed text at the end makes a missing throw show up as a plain mismatch.
template <typename F> std::string thrown_text(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

class AppFolder : public testing::Test {
protected:
    void SetUp() override {
        // Saved before the change, so that TearDown can leave the temporary folder before folder_
        // is destroyed and removes it.
        previous_ = fs::current_path();
        fs::current_path(root_);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        velkorui::programconfig::set_program_id("GorvandaVelkored");
    }
    void TearDown() override {
        fs::current_path(previous_);
    }
    velkor::test::TempFolder folder_{"velkorui"};
    // Refers into folder_, which must therefore stay declared above it.
    const fs::path& root_ = folder_.path();
    fs::path previous_;
};

} // namespace

TEST_F(AppFolder, IsTheCurrentFolderInPortableMode) {
    std::ofstream("portable.txt") << "";
    EXPECT_EQ(velkorui::get_app_folder_path(), root_);
    // An empty id counts as not set. Portable mode never needs it, whereas the per-user path below
    // throws without it.
    velkorui::programconfig::set_program_id("");
    EXPECT_EQ(velkorui::get_app_folder_path(), root_) << "also with no program id";
}

TEST_F(AppFolder, IsThePerUserFolderOtherwise) {
    EXPECT_EQ(velkorui::get_app_folder_path(), root_ / "data" / "GorvandaVelkored");
    velkorui::programconfig::set_program_id("");
    EXPECT_EQ(thrown_text([] { velkorui::get_app_folder_path(); }), kNoId);
}

TEST_F(AppFolder, AssetsLieInTheAssetsFolderOfTheWorkingDirectory) {
    EXPECT_EQ(velkorui::get_asset_path("velkor.rcss"), fs::path("assets/velkor.rcss"));
    EXPECT_EQ(fs::absolute(velkorui::get_asset_path("velkor.rcss")), root_ / "assets" / "velkor.rcss");
}

TEST(ProgramIdentity, ReadingItBeforeItIsSetThrows) {
    // Other tests may have set both values already, so they are emptied first to get the unset
    // state whatever the order of the tests.
    velkorui::programconfig::set_program_name("");
    velkorui::programconfig::set_program_id("");
    EXPECT_EQ(thrown_text([] { velkorui::programconfig::get_program_name(); }), kNoName);
    EXPECT_EQ(thrown_text([] { velkorui::programconfig::get_program_id(); }), kNoId);
    velkorui::programconfig::set_program_name("Gorvanda: Velkored");
    velkorui::programconfig::set_program_id("GorvandaVelkored");
    EXPECT_EQ(velkorui::programconfig::get_program_name(), "Gorvanda: Velkored");
    EXPECT_EQ(velkorui::programconfig::get_program_id(), "GorvandaVelkored");
}

// Runs the posted UI work until `calls` holds `count` entries; false when it never does.
static bool deliver(const std::vector<std::string>& calls, size_t count) {
    // Each poll runs the posted work on this thread, so the callbacks fill calls here and no lock
    // is needed. An extra call also ends the wait and is caught when the caller compares the whole
    // list.
    return velkor::test::eventually([&] {
        velkorui::run_posted_ui_work();
        return calls.size() >= count;
    });
}

TEST(FileDialogs, TheCallbackGetsTheChoiceOnceAsUiWork) {
    std::vector<fs::path> answer;
    // The override reads answer by reference, possibly while this thread goes on, so each new
    // answer is set only after the previous call has been delivered.
    QELD::setFileDialogOverride([&](QELD::FileDialogKind) { return answer; });
    std::vector<std::string> calls;
    auto one = [&](bool chosen, const fs::path& path) {
        calls.push_back((chosen ? "true " : "false ") + path.string());
    };
    auto several = [&](bool chosen, const std::list<fs::path>& paths) {
        std::string call = chosen ? "true" : "false";
        for (const fs::path& path : paths) call += " " + path.string();
        calls.push_back(call);
    };
    answer = {"/roms/game.z64"};
    velkorui::open_file_dialog(one);
    // Nothing is called on the opening thread.
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(deliver(calls, 1));
    answer = {"/mods/b.zip", "/mods/a.zip"};
    velkorui::open_file_dialog_multiple(several);
    ASSERT_TRUE(deliver(calls, 2));
    // No paths stands for a cancelled chooser. The single form then reports false with an empty
    // path, hence "false " with a trailing space below, and the multiple form reports an empty
    // list.
    answer = {};
    velkorui::open_file_dialog(one);
    ASSERT_TRUE(deliver(calls, 3));
    velkorui::open_file_dialog_multiple(several);
    ASSERT_TRUE(deliver(calls, 4));
    // Leaves time for a wrongly repeated callback to be posted, which the run below would then add
    // to the list.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    velkorui::run_posted_ui_work();
    QELD::setFileDialogOverride(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"true /roms/game.z64", "true /mods/b.zip /mods/a.zip", "false ",
                                               "false"}));
}

TEST(FileDialogs, AnOpenChooserDoesNotBlockTheCaller) {
    std::promise<void> release;
    // A shared future can be copied into the lambda, which a plain future cannot, so the override
    // stays copyable.
    std::shared_future<void> released = release.get_future().share();
    QELD::setFileDialogOverride([released](QELD::FileDialogKind) {
        released.wait();
        return std::vector<fs::path>{"/roms/late.z64"};
    });
    std::vector<std::string> calls;
    velkorui::open_file_dialog([&](bool chosen, const fs::path& path) {
        calls.push_back((chosen ? "true " : "false ") + path.string());
    });
    // The caller is back while the chooser still waits for its answer.
    velkorui::run_posted_ui_work();
    EXPECT_TRUE(calls.empty());
    // The chooser must be released before deliver(), which would otherwise wait for an answer that
    // cannot come.
    release.set_value();
    EXPECT_TRUE(deliver(calls, 1));
    QELD::setFileDialogOverride(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"true /roms/late.z64"});
}

TEST(UiWork, RunsInPostingOrderAndWorkPostedByWorkWaitsForTheNextRun) {
    std::vector<int> order;
    velkorui::post_ui_work([&] { order.push_back(1); });
    velkorui::post_ui_work([&] {
        order.push_back(2);
        // Posted while a run is in progress. That run ends with {1, 2}, so work that keeps posting
        // itself cannot hold one run forever.
        velkorui::post_ui_work([&] { order.push_back(3); });
    });
    velkorui::run_posted_ui_work();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    velkorui::run_posted_ui_work();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}
