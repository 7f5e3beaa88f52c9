/*
 * Checks the program's callbacks one area at a time: window size and creation, thread names, audio
 * output, game registration, the boot request and the choice of microcode. Simple functions are
 * driven by tables or single calls, while the window and audio tests start SDL and shut it down
 * themselves. The sound tab and the handled boot flag last as long as the process, so the two
 * tests that touch them run in a process of their own.
 */
#include "app_callbacks.h"
#include "supported_games.h"

#include "gvda/generated.h"
#include "velkor/game.h"
#include "velkor/mod_context.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "own_process.h"
#include "velkorui/menus.h"

TEST(WindowSize, AcceptsOnlyTwoWholeNumbersInRange) {
    struct Case {
        const char* text;
        bool ok;
        int width, height;
    } cases[] = {
        {"800x600", true, 800, 600},     {"1x1", true, 1, 1},          {"16384x16384", true, 16384, 16384},
        {"abc", false, 0, 0},            {"", false, 0, 0},            {"800", false, 0, 0},
        {"800x", false, 0, 0},           {"x600", false, 0, 0},        {"0x600", false, 0, 0},
        {"800x0", false, 0, 0},          {"16385x600", false, 0, 0},   {"-800x600", false, 0, 0},
        {"800x-600", false, 0, 0},       {"800x600x2", false, 0, 0},   {"800 x600", false, 0, 0},
        {"800x600 ", false, 0, 0},       {"+800x600", false, 0, 0},    {"99999999999x1", false, 0, 0},
        {"800X600", false, 0, 0},        {"8e2x600", false, 0, 0},
    };
    for (const Case& c : cases) {
        // A refused text must leave both outputs alone. No accepted size can be -1, so a
        // half-parsed text such as 800x, which has a good width, would show here as w = 800.
        int w = -1, h = -1;
        EXPECT_EQ(gvda::parse_window_size(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.width) << c.text;
            EXPECT_EQ(h, c.height) << c.text;
        } else {
            EXPECT_EQ(w, -1) << c.text;
            EXPECT_EQ(h, -1) << c.text;
        }
    }
}

TEST(WindowCreation, UsesTheRequestedSizeWithoutVulkanFlags) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ostrakern::renderer::WindowHandle handle = gvda::create_window(nullptr);
    auto* window = static_cast<SDL_Window*>(handle.window);
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Gorvanda: Velkored");
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_VULKAN, 0u);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_GT(handle.thread_id, 0);
    gvda::destroy_window();

    // The size is read when a window is created, so it is set between destroy and create; the
    // window above got the default of 1600 x 1200.
    gvda::set_requested_window_size(640, 480);
    window = static_cast<SDL_Window*>(gvda::create_window(nullptr).window);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    gvda::destroy_window();
    gvda::set_requested_window_size(1600, 1200); // the size asked for stays for the process
    SDL_Quit();
}

TEST(GameThreadNames, FollowTheThreadRole) {
    struct Case {
        uint32_t id;
        int32_t priority;
        const char* name;
    } cases[] = {
        {0, 254, "[Game] VIMGR"}, {0, 150, "[Game] PIMGR"}, {0, 10, "[Game] 0"},   {1, 0, "[Game] IDLE"},
        {3, 10, "[Game] MAIN"},   {4, 20, "[Game] SOUND"},  {5, 10, "[Game] GAMELOOP"}, {2, 10, "[Game] 2"},
        {42, 254, "[Game] 42"},
    };
    // In this table the priority matters for id 0: 254 and 150 pick the two managers and 10 falls
    // back to the number. Id 42 with priority 254 keeps its number.
    for (const Case& c : cases) {
        EXPECT_EQ(gvda::get_game_thread_name(c.id, c.priority), c.name) << c.id << "/" << c.priority;
    }
}

TEST(AudioOutput, RemainingFramesAndQueuePressure) {
    // The first argument counts 8 per output frame, and 1/60 s is taken off before scaling to the
    // input rate: 6480 / 8 - 800 = 10. For 32000, 96000 / 8 - 800 = 11200, times 2 / 3 is 7466.7,
    // which gives 7467. Less than 1/60 s gives 0 and does not wrap.
    EXPECT_EQ(gvda::frames_remaining(0, 48000, 48000), 0u);
    EXPECT_EQ(gvda::frames_remaining(6400, 48000, 48000), 0u);
    EXPECT_EQ(gvda::frames_remaining(6480, 48000, 48000), 10u);
    EXPECT_EQ(gvda::frames_remaining(96000, 32000, 48000), 7467u);
    // One step for each full tenth of a second: 4799 is just short of 4800 and gives 0, while
    // 14400 gives 3.
    EXPECT_EQ(gvda::decimation_shift(0, 48000), 0u);
    EXPECT_EQ(gvda::decimation_shift(4799, 48000), 0u);
    EXPECT_EQ(gvda::decimation_shift(4800, 48000), 1u);
    EXPECT_EQ(gvda::decimation_shift(48000 * 3 / 10, 48000), 3u);
    // A stalled device never yields a shift past the cap.
    EXPECT_EQ(gvda::decimation_shift(48000ull * 3600, 48000), gvda::max_decimation_shift);
}

TEST(AudioOutput, QueuesConvertedSamplesOnTheDummyDevice) {
    // The sound tab stays registered for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    velkorui::config::create_sound_tab("Sound");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    gvda::open_audio_output();
    gvda::set_frequency(32000);
    std::vector<int16_t> samples(1066, 1000);
    gvda::queue_samples(samples.data(), uint32_t(samples.size()));
    // The first queue adds 1/60 s of silence ahead of the data.
    EXPECT_GT(gvda::get_frames_remaining(), 0u);
    gvda::close_audio_output();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(SupportedGames, TheOneGameAndItsRegistration) {
    ASSERT_EQ(gvda::supported_games().size(), 1u);
    const velkor::GameEntry& game = gvda::supported_games()[0];
    EXPECT_EQ(game.rom_hash, 0x8a90daa33e09a265ull);
    EXPECT_EQ(game.internal_name, "GORVANDA");
    EXPECT_EQ(game.game_id, "gvda.n64.us.1.0");
    EXPECT_EQ(game.mod_game_id, "gvda");
    EXPECT_EQ(game.save_type, velkor::SaveType::Eep4k);
    EXPECT_EQ(game.entrypoint_address, 0xFFFFFFFF80246000ull);
    EXPECT_EQ(game.entrypoint, &func_80246000);
    // Both lookups are checked, by game_id and by mod_game_id. The list of mod games must hold one
    // entry, which works because the launcher test registers in another process.
    gvda::register_supported_games();
    EXPECT_EQ(velkor::get_game_entry("gvda.n64.us.1.0")->display_name, "Gorvanda");
    EXPECT_EQ(velkor::mods::mod_context().registered_games(), std::vector<std::string>{"gvda"});
}

TEST(Launcher, BootWithoutAValidRomStaysInTheLauncherOnce) {
    // The launcher handles the boot flag once per process.
    VELKOR_TEST_IN_OWN_PROCESS();
    gvda::register_supported_games();
    gvda::set_boot_flag(true);
    testing::internal::CaptureStderr();
    gvda::on_launcher_update(nullptr);
    // The second update must add nothing: the captured text has to equal one single line.
    gvda::on_launcher_update(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "--boot: no valid stored ROM, staying in the launcher\n");
}

TEST(RspMicrocode, AudioTasksGetTheAudioMicrocode) {
    ostrakern::OSTask task{};
    task.type = ostrakern::task_type_audio;
    EXPECT_EQ(gvda::get_rsp_microcode(&task), &aspMain_run);
    // A type without microcode gives null, and its number goes into the message.
    task.type = 7;
    testing::internal::CaptureStderr();
    EXPECT_EQ(gvda::get_rsp_microcode(&task), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown task: 7\n");
}
