/*
 * Checks the host functions that game patches call through a register context, with arguments in
 * a0 or f12 and results in v0 or f0. The option values and the display provider behind them belong
 * to the whole process, so tests that set a provider take it away again at their end.
 */
#include "velkor/patch_symbols.h"

#include <gtest/gtest.h>

#include "own_process.h"

namespace patches = velkor::patches;

namespace {

// Calls with a fresh context and no guest memory, so it suits only functions that work on
// registers alone.
uint64_t call_v0(velkor_func_t* fn, uint64_t a0 = 0) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[velkor::reg::a0] = a0;
    fn(nullptr, &ctx);
    return ctx.gpr[velkor::reg::v0];
}

// The provider takes no arguments, so a test hands it the wanted display through this variable
// before each call.
patches::DisplayState current_display;
patches::DisplayState provide_display() { return current_display; }

} // namespace

// Runs first in its process: the values before any option callback has run.
TEST(PatchSymbols, InitialOptionValuesAreTheDefaults) {
    // The values are the process's: initial only before a test sets them.
    VELKOR_TEST_IN_OWN_PROCESS();
    // The defaults are the results that option value 1 gives in the next test: 4 for the level of
    // detail and 4 for the draw distance.
    EXPECT_EQ(call_v0(velkor_get_input_lag_reduced), 1u);
    EXPECT_EQ(call_v0(velkor_get_level_of_detail), 4u);
    EXPECT_EQ(call_v0(velkor_get_draw_distance_scale), 4u);
}

TEST(PatchSymbols, OptionValuesGiveTheGamesScales) {
    struct Case {
        uint32_t value;
        uint64_t level_of_detail;
        uint64_t draw_distance;
    };
    // Value 2 is where the two scales part, 0 against 1. The out-of-range value 7 gives the same
    // results as 0.
    const Case cases[] = {{0, 1, 1}, {1, 4, 4}, {2, 0, 1}, {7, 1, 1}};
    for (const Case& c : cases) {
        patches::set_level_of_detail(c.value);
        patches::set_draw_distance(c.value);
        EXPECT_EQ(call_v0(velkor_get_level_of_detail), c.level_of_detail) << c.value;
        EXPECT_EQ(call_v0(velkor_get_draw_distance_scale), c.draw_distance) << c.value;
    }
    patches::set_input_lag_reduced(false);
    EXPECT_EQ(call_v0(velkor_get_input_lag_reduced), 0u);
    patches::set_input_lag_reduced(true);
    EXPECT_EQ(call_v0(velkor_get_input_lag_reduced), 1u);
}

TEST(PatchSymbols, AspectRatios) {
    struct Case {
        patches::DisplayState display;
        float game_ratio;
        float target;
        float hud;
    };
    const float r = 1.3333334f;
    // The wide window has the ratio 2560 / 1080 = 2.3703704. With it the last display field picks
    // the HUD ratio: 0 the game's, 1 16:9 (1.7777778), 2 the window's.
    const Case cases[] = {
        {{2560, 1080, 1, 1}, r, 2.3703704f, 1.7777778f},
        {{2560, 1080, 1, 0}, r, 2.3703704f, r},
        {{2560, 1080, 1, 2}, r, 2.3703704f, 2.3703704f},
        {{1600, 1200, 1, 1}, r, r, r},            // the window is the game's ratio
        {{2560, 1080, 0, 2}, r, r, r},            // original mode keeps the game's ratio
        {{2560, 0, 1, 1}, r, r, r},               // minimised
        {{0, 1080, 1, 2}, r, r, r},
        {{1920, 1080, 1, 1}, 2.5f, 2.5f, 2.5f},   // never narrower than the game
    };
    patches::set_display_state_provider(provide_display);
    for (const Case& c : cases) {
        current_display = c.display;
        velkor_context ctx;
        velkor::init_context(&ctx);
        velkor::set_f32(&ctx, velkor::reg::f12, c.game_ratio);
        velkor_get_target_aspect_ratio(nullptr, &ctx);
        EXPECT_FLOAT_EQ(velkor::get_f32(&ctx, velkor::reg::f0), c.target)
            << c.display.window_width << "x" << c.display.window_height;
        // Reuses the context: the game's ratio must still be in f12 after the first call, and f0
        // is overwritten.
        velkor_get_hud_aspect_ratio(nullptr, &ctx);
        EXPECT_FLOAT_EQ(velkor::get_f32(&ctx, velkor::reg::f0), c.hud)
            << c.display.window_width << "x" << c.display.window_height << " hud " << c.display.hud_ratio_mode;
    }
    // Without a provider the state reads as a window of width 0, which the cases above treat like
    // a minimised one.
    patches::set_display_state_provider(nullptr);
    EXPECT_EQ(patches::get_display_state().window_width, 0);
}

TEST(PatchSymbols, ScreenBorderIsDroppedOnlyInExpandMode) {
    patches::set_display_state_provider(provide_display);
    // The third field is the mode. In mode 1 the border becomes 0; in mode 0 the size passed in a0
    // comes back unchanged.
    current_display = {1920, 1080, 1, 0};
    EXPECT_EQ(call_v0(velkor_get_screen_border_size, 12), 0u);
    current_display = {1920, 1080, 0, 0};
    EXPECT_EQ(call_v0(velkor_get_screen_border_size, 12), 12u);
    patches::set_display_state_provider(nullptr);
}
