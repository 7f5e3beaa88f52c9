/*
 * Checks the window size query against a real SDL window and the null renderer's fixed answers and
 * call counts.
 */
#include "velkor/runtime.h"
#include "velkorui/renderer.h"
#include "velkorui/ui.h"

#include <gtest/gtest.h>

#include "null_renderer_context.h"

TEST(UiCore, WindowSizeComesFromSdl) {
    // Starting at -1 shows that the zeros are written by the call when no window is set.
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
    // Cleared before the window is destroyed, so the library is not left with a pointer to a dead
    // window.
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
    // The second call makes this counter differ from the other two, so a mix-up between them would
    // show.
    context->process_display_list(ostrakern::OSTask{});
    context->present_vi_frame();
    // The factory returns a base type; the cast reaches the counters that only the null renderer
    // has.
    auto& null_context = static_cast<velkor::test::NullRendererContext&>(*context);
    EXPECT_TRUE(null_context.developer_mode());
    EXPECT_EQ(null_context.calls().process_display_list, 2u);
    EXPECT_EQ(null_context.calls().present_vi_frame, 1u);
    EXPECT_EQ(null_context.calls().apply_graphics_config, 1u);
}
