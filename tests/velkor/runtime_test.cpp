/*
 * Drives velkor::start through its whole life with fake graphics callbacks that only count their
 * calls. start blocks the thread that calls it, so a test first launches a helper thread that
 * waits for frames, runs an action and calls quit, and joins it once start has returned. The fakes
 * and the tests share file-scope counters, which the fixture resets, along with a temporary config
 * folder. Because a quit lasts for the life of the process, tests that call it run in a process of
 * their own.
 */
#include "velkor/game.h"
#include "velkor/heap.h"
#include "velkor/overlays.h"
#include "velkor/mod_api.h"
#include "velkor/mod_hooks.h"
#include "velkor/runtime.h"
#include "velkor/version.h"
#include "eventually.h"
#include "null_renderer_context.h"
#include "own_process.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

int gfx_created = 0;
int windows_created = 0;
// Atomic because the helper thread reads it while the loop is still counting. The other counters
// are read only after start has returned and need no such care.
std::atomic<int> frames{0};
ostrakern::gfx_callbacks::gfx_data_t gfx_seen_by_window = nullptr;
// Only its address is used: it serves as the graphics handle and as the window handle, so a test
// can recognise it when it comes back.
int gfx_token = 0;

ostrakern::gfx_callbacks::gfx_data_t fake_create_gfx() {
    ++gfx_created;
    return &gfx_token;
}
ostrakern::renderer::WindowHandle fake_create_window(ostrakern::gfx_callbacks::gfx_data_t gfx) {
    ++windows_created;
    gfx_seen_by_window = gfx;
    return {&gfx_token, 1};
}
void fake_update_gfx(ostrakern::gfx_callbacks::gfx_data_t) { ++frames; }

class RuntimeStart : public testing::Test {
protected:
    void SetUp() override {
        gfx_created = windows_created = 0;
        frames = 0;
        gfx_seen_by_window = nullptr;
        // mkdtemp replaces the X's in place, so it needs a writable string, and root_ is taken
        // from that string only after the call.
        std::string tmpl = (fs::temp_directory_path() / "velkor_start_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        velkor::set_config_path(root_);
        config_.gfx_callbacks = {fake_create_gfx, fake_create_window, fake_update_gfx};
        config_.renderer_callbacks.create_render_context = velkor::test::create_null_context;
        // Parses to {3, 4, 5, "-test"}, the value the first test expects back from
        // get_project_version after start.
        ASSERT_TRUE(velkor::Version::from_string("3.4.5-test", config_.project_version));
    }
    void TearDown() override { fs::remove_all(root_); }

    // On another thread, once the loop ran six frames: runs `action`, waits until `done` holds,
    // then quits.
    static std::thread later(std::function<void()> action, std::function<bool()> done = [] { return true; }) {
        // Both functions are captured by copy, since the parameters of later are gone by the time
        // the thread uses them. The waits use EXPECT rather than ASSERT so that a failed one still
        // reaches quit; without it start would not return and the test would hang.
        return std::thread([action, done] {
            EXPECT_TRUE(velkor::test::eventually([] { return frames > 5; })) << "the loop never ran six frames";
            action();
            EXPECT_TRUE(velkor::test::eventually(done)) << "what the action started never ended";
            velkor::quit();
        });
    }

    fs::path root_;
    // SetUp fills in the callbacks and the version; a test makes its own changes before it hands
    // this to start.
    velkor::StartConfig config_;
};

} // namespace

TEST_F(RuntimeStart, RunsTheLoopUntilQuitThenReturnsZero) {
    // The runtime's quit at the end stays for the process: the loop would not run again.
    VELKOR_TEST_IN_OWN_PROCESS();
    // The thread has to exist before start is called, because start holds this thread until the
    // quit arrives.
    std::thread quitter = later([] {});
    EXPECT_EQ(velkor::start(config_), 0);
    quitter.join();
    EXPECT_EQ(gfx_created, 1);
    EXPECT_EQ(windows_created, 1);
    // The handle made by the first callback must be the one passed on to the window callback.
    EXPECT_EQ(gfx_seen_by_window, &gfx_token);
    EXPECT_GT(frames, 5);
    EXPECT_TRUE(fs::is_directory(root_ / "mods"));
    EXPECT_TRUE(fs::is_directory(root_ / "mod_config"));
    EXPECT_EQ(velkor::get_project_version(), (velkor::Version{3, 4, 5, "-test"}));
}

TEST_F(RuntimeStart, ChecksStoredRomsAndRegistersTheHeapExports) {
    // The runtime's quit at the end stays for the process: the loop would not run again.
    VELKOR_TEST_IN_OWN_PROCESS();
    const std::string rom = "stored rom bytes";
    velkor::GameEntry good;
    good.rom_hash = XXH3_64bits(rom.data(), rom.size());
    good.display_name = "Good";
    good.game_id = "good.start.game";
    velkor::register_game(good);
    // The copy keeps the hash of the good ROM. The file stored for it below has one byte more,
    // "x", so its hash no longer matches: start is expected to mark it invalid and to delete the
    // file.
    velkor::GameEntry bad = good;
    bad.display_name = "Bad";
    bad.game_id = "bad.start.game";
    velkor::register_game(bad);
    std::ofstream(root_ / "good.start.game.z64", std::ios::binary) << rom;
    std::ofstream(root_ / "bad.start.game.z64", std::ios::binary) << rom << "x";

    std::thread quitter = later([] {});
    EXPECT_EQ(velkor::start(config_), 0);
    quitter.join();
    EXPECT_TRUE(velkor::is_rom_valid("good.start.game"));
    EXPECT_FALSE(velkor::is_rom_valid("bad.start.game"));
    EXPECT_FALSE(fs::exists(root_ / "bad.start.game.z64"));
    EXPECT_EQ(velkor::overlays::get_base_export("velkor_alloc"), velkor_alloc);
    EXPECT_EQ(velkor::overlays::get_base_export("velkor_free"), velkor_free);
}

TEST_F(RuntimeStart, RegistersTheModApiExports) {
    // The runtime's quit at the end stays for the process: the loop would not run again.
    VELKOR_TEST_IN_OWN_PROCESS();
    std::thread quitter = later([] {});
    EXPECT_EQ(velkor::start(config_), 0);
    quitter.join();
    const std::pair<const char*, velkor_func_t*> base[] = {
        {"velkor_free_config_string", velkor_free_config_string},
        {"velkor_get_save_file_path", velkor_get_save_file_path},
        {"velkor_get_mod_folder_path", velkor_get_mod_folder_path},
        {"velkorhook_get_return_s32", velkorhook_get_return_s32},
        {"velkorhook_get_return_u32", velkorhook_get_return_u32},
        {"velkorhook_get_return_ptr", velkorhook_get_return_ptr},
        {"velkorhook_get_return_s16", velkorhook_get_return_s16},
        {"velkorhook_get_return_u16", velkorhook_get_return_u16},
        {"velkorhook_get_return_s8", velkorhook_get_return_s8},
        {"velkorhook_get_return_u8", velkorhook_get_return_u8},
        {"velkorhook_get_return_s64", velkorhook_get_return_s64},
        {"velkorhook_get_return_u64", velkorhook_get_return_u64},
        {"velkorhook_get_return_float", velkorhook_get_return_float},
        {"velkorhook_get_return_double", velkorhook_get_return_double},
    };
    // The two export tables hold functions of different types, so a name must be found in its own
    // table and give null in the other.
    for (const auto& [name, func] : base) {
        EXPECT_EQ(velkor::overlays::get_base_export(name), func) << name;
        EXPECT_EQ(velkor::overlays::get_ext_base_export(name), nullptr) << name;
    }
    const std::pair<const char*, velkor::overlays::ext_base_export_t*> ext[] = {
        {"velkor_get_config_u32", velkor_get_config_u32},
        {"velkor_get_config_double", velkor_get_config_double},
        {"velkor_get_config_string", velkor_get_config_string},
        {"velkor_get_mod_version", velkor_get_mod_version},
        {"velkor_change_save_file", velkor_change_save_file},
        {"velkor_get_mod_file_path", velkor_get_mod_file_path},
        {"velkor_is_dependency_met", velkor_is_dependency_met},
    };
    for (const auto& [name, func] : ext) {
        EXPECT_EQ(velkor::overlays::get_ext_base_export(name), func) << name;
        EXPECT_EQ(velkor::overlays::get_base_export(name), nullptr) << name;
    }
}

TEST_F(RuntimeStart, AGivenWindowIsUsedWithoutCreatingOne) {
    // The runtime's quit at the end stays for the process: the loop would not run again.
    VELKOR_TEST_IN_OWN_PROCESS();
    int native = 0;
    // With a handle already in the config, the window callback must not be called, whatever the
    // handle points to.
    config_.window_handle = {&native, 77};
    std::thread quitter = later([] {});
    EXPECT_EQ(velkor::start(config_), 0);
    quitter.join();
    EXPECT_EQ(windows_created, 0);
}

TEST_F(RuntimeStart, QuitBeforeStartEndsAtOnce) {
    // A quit with no loop running stays for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    // No helper thread is needed: the quit is already pending, so start returns zero before a
    // single frame is counted.
    velkor::quit();
    EXPECT_EQ(velkor::start(config_), 0);
    EXPECT_EQ(frames, 0);
}

TEST_F(RuntimeStart, AStartWithoutAStoredRomIsRefusedAndTheLoopGoesOn) {
    // A requested start and a quit last for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    testing::internal::CaptureStderr();
    // The refused start leaves the runtime idle again.
    std::thread quitter = later([] { velkor::start_game("some.game", ""); }, [] { return !velkor::is_game_started(); });
    EXPECT_EQ(velkor::start(config_), 0);
    quitter.join();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error opening stored ROM! Please restart this program."),
              std::string::npos);
}

TEST_F(RuntimeStart, ModFoldersThatCannotBeMadeEndStartUpWithOne) {
    std::ofstream(root_ / "blocked") << "a file where the folder should be";
    // Replaces the path set by SetUp with a regular file, under which no folder can be created.
    // start gives up before the loop, so this test needs neither a quit nor a process of its own.
    velkor::set_config_path(root_ / "blocked");
    testing::internal::CaptureStderr();
    EXPECT_EQ(velkor::start(config_), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to create the mod folders"), std::string::npos);
}

TEST(RuntimeFlags, QuitCancelsAPendingStartOnly) {
    // Both flags are expected to be clear at first, which a quit from an earlier test in the same
    // process would spoil.
    VELKOR_TEST_IN_OWN_PROCESS();
    EXPECT_FALSE(velkor::is_game_started());
    EXPECT_FALSE(velkor::exit_requested());
    velkor::quit();
    EXPECT_TRUE(velkor::exit_requested());
    EXPECT_TRUE(velkor::is_game_started()); // cancelled counts as not idle
}
