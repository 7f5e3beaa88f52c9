#include "velkor/runtime.h"
#include "velkorui/menus.h"
#include "velkorui/renderer.h"
#include "velkorui/ui.h"

#include <gtest/gtest.h>

#include "null_renderer_context.h"

TEST(Menus, LauncherInitRunsOnceAndUpdateEveryFrame) {
    int inits = 0, updates = 0;
    velkorui::register_launcher_init_callback([&](velkorui::LauncherMenu& launcher) {
        ++inits;
        launcher.init_game_options_menu("gvda")->add_exit_option();
    });
    velkorui::register_launcher_update_callback([&](velkorui::LauncherMenu& launcher) {
        ++updates;
        EXPECT_EQ(launcher.game_options_menus().size(), 1u);
    });
    for (int frame = 0; frame < 3; ++frame) {
        velkorui::update_launcher();
    }
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(updates, 3);
}

TEST(UiCore, WindowSizeComesFromSdl) {
    int w = -1, h = -1;
    velkorui::get_window_size(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 640, 360, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    velkorui::set_main_window(window);
    velkorui::get_window_size(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    velkorui::set_main_window(nullptr);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

TEST(NullRenderer, IsReadyAndCountsWhatItIsAsked) {
    auto context = velkor::test::create_null_context(nullptr, {}, true);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->is_ready());
    EXPECT_EQ(context->get_setup_result(), 0u);
    EXPECT_EQ(context->get_graphics_api(), 0u);
    EXPECT_TRUE(context->apply_graphics_config({}, {}));
    EXPECT_EQ(context->get_refresh_rate(), 60);
    EXPECT_EQ(context->get_resolution_factor(), 1.0f);
    context->process_display_list(ostrakern::OSTask{});
    context->process_display_list(ostrakern::OSTask{});
    context->present_vi_frame();
    auto& null_context = static_cast<velkor::test::NullRendererContext&>(*context);
    EXPECT_TRUE(null_context.developer_mode());
    EXPECT_EQ(null_context.calls().process_display_list, 2u);
    EXPECT_EQ(null_context.calls().present_vi_frame, 1u);
    EXPECT_EQ(null_context.calls().apply_graphics_config, 1u);
}
