/*
 * Checks the renderer's process-wide settings: the callbacks, the graphics configuration, and the
 * exit when a mandatory callback is absent.
 */
#include "ostrakern/ostrakern.h"
#include "ostrakern/renderer_context.h"

#include <gtest/gtest.h>

#include <string>

#include "own_process.h"

TEST(GraphicsApiName, BuiltInNamesUnlessTheApplicationNamesThem) {
    // No names of an earlier run's application.
    ostrakern::renderer::set_callbacks({});
    // 7 stands for a value without a built-in name, which gets a placeholder text.
    const std::pair<uint32_t, std::string> cases[] = {
        {0, "Auto"}, {1, "D3D12"}, {2, "Vulkan"}, {3, "Metal"}, {7, "[Unknown graphics API]"},
    };
    for (const auto& [api, name] : cases) {
        EXPECT_EQ(ostrakern::renderer::get_graphics_api_name(api), name);
    }
    ostrakern::renderer::callbacks_t callbacks;
    callbacks.get_graphics_api_name = [](uint32_t api) { return "api " + std::to_string(api); };
    ostrakern::renderer::set_callbacks(callbacks);
    EXPECT_EQ(ostrakern::renderer::get_graphics_api_name(2), "api 2");
    // The callbacks outlast this test, which has no process of its own, so they are cleared for
    // whatever runs next.
    ostrakern::renderer::set_callbacks({});
}

TEST(GraphicsConfig, StartsZeroedAndKeepsACopyOfWhatWasSet) {
    // The configuration is the process's: zeroed only before anything set it.
    VELKOR_TEST_IN_OWN_PROCESS();
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().api_option, 0);
    ostrakern::renderer::GraphicsConfig config;
    config.developer_mode = true;
    config.api_option = 2;
    config.rr_manual_value = 144;
    ostrakern::renderer::set_graphics_config(config);
    // Changing the local object after the call must not reach the stored one, which still reads 2
    // below.
    config.api_option = 1;
    const ostrakern::renderer::GraphicsConfig stored = ostrakern::renderer::get_graphics_config();
    EXPECT_TRUE(stored.developer_mode);
    EXPECT_EQ(stored.api_option, 2);
    EXPECT_EQ(stored.rr_manual_value, 144);
}

TEST(CreateRenderContextDeathTest, WithoutTheCallbackReportsAndExitsWithOne) {
    // The threadsafe style runs the test binary afresh for the child, instead of going on from a
    // fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends and spells out the location, `renderer_context:37`, so
    // a change to the wording or to that number fails the test.
    EXPECT_EXIT(ostrakern::renderer::create_render_context(nullptr, {}, false), testing::ExitedWithCode(1),
                "^\\[Error\\] The mandatory render callback `create_render_context` was not registered\n"
                "Exiting with exit status '1'\\. Function create_render_context, at file renderer_context:37\n$");
}
