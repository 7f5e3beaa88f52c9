// The renderer context's pure parts: the graphics settings as the renderer's configuration, the
// resolution scale, and the texture-pack actions with their drain.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "fake_render.h"
#include "qeld/shaderlib/shader_library.h"
#include "temp_folder.h"
#include "velkor/config.h"
#include "velkorui/qeld_context.h"
#include "velkorui/ui_context.h"

namespace velkorui::renderer {
namespace {

using Config = QELD::UserConfiguration;
namespace fs = std::filesystem;

// Checks three kinds of plain functions against expected values: the mapping from numbered menu
// options to QELD's configuration, the scale worked out from that configuration and a height, and
// the handling of texture packs. The pack functions put actions in a queue shared by the whole
// process, and drain() hands them to apply_texture_pack_actions, which updates the fixture's two
// sets and reloads its cache. Whatever a test leaves queued would reach the next one, so each pack
// test ends with a drain. The HD option tests catch message boxes through a hook in place of
// showing them.
TEST(ContextMapping, GraphicsSettingsToTheRenderersConfiguration) {
    struct ResolutionCase {
        int32_t res, ds;
        Config::Resolution resolution;
        double multiplier;
        int32_t downsample;
    };
    // For Manual the expected multiplier is the option's own scale times the downsampling, and a
    // downsampling of 0 counts as 1. With res 1 and ds 2 that is 2 x 2 = 4.0, with a downsample of
    // 2. The window's integer scale ignores ds, so ds 4 still expects 1.
    const ResolutionCase resolutions[] = {
        {0, 0, Config::Resolution::Manual, 1.0, 1},
        {0, 4, Config::Resolution::Manual, 4.0, 4},
        {1, 0, Config::Resolution::Manual, 2.0, 1},
        {1, 2, Config::Resolution::Manual, 4.0, 2},
        {2, 4, Config::Resolution::WindowIntegerScale, 7.0, 1},
    };
    for (const ResolutionCase& c : resolutions) {
        ostrakern::renderer::GraphicsConfig graphics;
        graphics.res_option = c.res;
        graphics.ds_option = c.ds;
        Config config;
        // A value no Manual row expects: it shows that Manual overwrites the multiplier, while the
        // last row, at the window's scale, must leave 7.0 as it was.
        config.resolutionMultiplier = 7.0;
        map_graphics_config(graphics, config, false);
        EXPECT_EQ(config.resolution, c.resolution) << c.res << " " << c.ds;
        EXPECT_EQ(config.resolutionMultiplier, c.multiplier) << c.res << " " << c.ds;
        EXPECT_EQ(config.downsampleMultiplier, c.downsample) << c.res << " " << c.ds;
        EXPECT_EQ(config.displayBuffering, 1);
    }
    const std::pair<int32_t, Config::AspectRatio> aspects[] = {
        {0, Config::AspectRatio::Original}, {1, Config::AspectRatio::Manual}, {2, Config::AspectRatio::Expand}};
    for (const auto& [hr, expected] : aspects) {
        ostrakern::renderer::GraphicsConfig graphics;
        graphics.hr_option = hr;
        Config config;
        // Starts away from 16:9, so the check for option 1 passes only if the mapping wrote the
        // target itself.
        config.extAspectTarget = 1.0;
        map_graphics_config(graphics, config, false);
        EXPECT_EQ(config.extAspectRatio, expected) << hr;
        if (hr == 1) {
            EXPECT_EQ(config.extAspectTarget, 16.0 / 9.0);
        }
    }
    const std::pair<int32_t, Config::InternalColorFormat> formats[] = {{0, Config::InternalColorFormat::Automatic},
                                                                       {1, Config::InternalColorFormat::High},
                                                                       {2, Config::InternalColorFormat::Standard}};
    for (const auto& [hpfb, expected] : formats) {
        ostrakern::renderer::GraphicsConfig graphics;
        graphics.hpfb_option = hpfb;
        Config config;
        map_graphics_config(graphics, config, false);
        EXPECT_EQ(config.internalColorFormat, expected) << hpfb;
    }
}

// The last argument of map_graphics_config decides whether the API is taken. With false, option 2
// (Vulkan) must leave the fresh configuration at Automatic, while the other options are copied in
// the same call.
TEST(ContextMapping, TheApiOnlyAtCreationAndTheDirectCopies) {
    ostrakern::renderer::GraphicsConfig graphics;
    graphics.api_option = 2;
    graphics.ar_option = 2;
    graphics.msaa_option = 3;
    graphics.rr_option = 2;
    graphics.rr_manual_value = 144;
    Config config;
    map_graphics_config(graphics, config, false);
    EXPECT_EQ(config.graphicsAPI, Config::GraphicsAPI::Automatic);
    EXPECT_EQ(config.aspectRatio, Config::AspectRatio::Manual);
    EXPECT_EQ(config.antialiasing, Config::Antialiasing::MSAA8X);
    EXPECT_EQ(config.refreshRate, Config::RefreshRate::Manual);
    EXPECT_EQ(config.refreshRateTarget, 144);
    // Option 4 has no API of its own and falls back to Automatic.
    const std::pair<int32_t, Config::GraphicsAPI> apis[] = {{0, Config::GraphicsAPI::Automatic},
                                                           {1, Config::GraphicsAPI::D3D12},
                                                           {2, Config::GraphicsAPI::Vulkan},
                                                           {3, Config::GraphicsAPI::Metal},
                                                           {4, Config::GraphicsAPI::Automatic}};
    // The same config goes through every row, so each result must replace the one before: the
    // final Automatic has to overwrite the Metal left by option 3.
    for (const auto& [option, expected] : apis) {
        graphics.api_option = option;
        map_graphics_config(graphics, config, true);
        EXPECT_EQ(config.graphicsAPI, expected) << option;
    }
}

// At the window's integer scale the height is divided by 240 and rounded up, with 1 as the least:
// 241 gives 2, exactly 240 gives 1, 1080 (4.5) gives 5, and 0 gives 1 rather than 0. Manual
// returns its multiplier and Original returns 1, whatever the height.
TEST(ContextMapping, ResolutionScale) {
    Config config;
    config.resolution = Config::Resolution::WindowIntegerScale;
    EXPECT_EQ(resolution_scale(config, 241), 2.0f);
    EXPECT_EQ(resolution_scale(config, 240), 1.0f);
    EXPECT_EQ(resolution_scale(config, 0), 1.0f);
    EXPECT_EQ(resolution_scale(config, 1080), 5.0f);
    config.resolution = Config::Resolution::Manual;
    config.resolutionMultiplier = 3.0;
    EXPECT_EQ(resolution_scale(config, 241), 3.0f);
    config.resolution = Config::Resolution::Original;
    EXPECT_EQ(resolution_scale(config, 1080), 1.0f);
}

/// A texture cache on the recording backend.
struct RecordedTextureCache {
    // The order of these members matters: the workers take the device's address and the cache
    // takes the addresses of both workers and the library. Members are built from the top down and
    // destroyed from the bottom up, so the cache goes before anything it points to.
    QELD::test::FakeDevice device;
    vlarn::RenderWorker direct{&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker copy{&device, "Texture Copy", vlarn::RenderCommandListType::COPY};
    QELD::ShaderLibrary library{false, false};
    QELD::TextureCache cache{&direct, &copy, 1, &library};
};

/// Packs in folders of a temporary folder, one per mod id.
class TexturePacks : public testing::Test {
protected:
    // Creates the folder on request, so a test can name any mod id without preparing it. Asking
    // again for an existing folder does no harm.
    fs::path pathOf(const std::string& id) {
        const fs::path path = folder.path() / id;
        fs::create_directories(path);
        return path;
    }
    // Applies what has been queued since the last call. The result tells whether there was
    // anything to do: it is false when nothing was queued.
    bool drain() {
        return apply_texture_pack_actions(enabled, disabledSecondary, cache,
                                          [this](const std::string& id) { return pathOf(id); });
    }
    // Keeps the cache's own order, which the tests compare, and checks on the way that each
    // entry's path is the folder pathOf gives for its id.
    std::vector<std::string> loadedIds() {
        std::vector<std::string> ids;
        for (const TexturePackEntry& entry : cache.loadedDirectories()) {
            EXPECT_EQ(entry.dirOrZipPath, folder.path() / entry.modId);
            ids.push_back(entry.modId);
        }
        return ids;
    }

    // Declared first and so destroyed last: the folders stay on disk until the cache below is
    // gone.
    velkor::test::TempFolder folder{"texture_packs"};
    std::unordered_set<std::string> enabled;
    std::unordered_set<std::string> disabledSecondary;
    RecordedTextureCache recorded;
    QELD::TextureCache& cache = recorded.cache;
};

TEST_F(TexturePacks, EnableDisableEnableBeforeOneDrainLoadsOnce) {
    // Needs an empty queue at the start, so this also fails if an earlier test left an action
    // behind.
    EXPECT_FALSE(drain());
    velkor::config::Config plain;
    // The schema has no HD option and the value is empty, so nothing switches the layer off and
    // the pack loads on the enable alone.
    queue_texture_pack_enable("a", plain.get_config_schema(), {});
    queue_texture_pack_disable("a");
    queue_texture_pack_enable("a", plain.get_config_schema(), {});
    EXPECT_TRUE(drain());
    // The three actions come down to their end state, with one entry for "a" and not two.
    EXPECT_EQ(loadedIds(), std::vector<std::string>({"a"}));
    EXPECT_FALSE(drain());

    // The HD option's value switches the layer: an enum at 0 leaves the pack out, a true bool keeps it.
    velkor::config::Config hdEnum;
    hdEnum.add_enum_option(hd_texture_pack_option_id, "HD", "", {{0, "off", "Off"}, {1, "on", "On"}}, 0);
    queue_texture_pack_enable("b", hdEnum.get_config_schema(), uint32_t(0));
    velkor::config::Config hdBool;
    hdBool.add_bool_option(hd_texture_pack_option_id, "HD", "", false);
    // The option's default is false but the value passed is true, and the pack loads: the value
    // handed over decides, not the schema's default.
    queue_texture_pack_enable("c", hdBool.get_config_schema(), true);
    EXPECT_TRUE(drain());
    EXPECT_EQ(loadedIds(), std::vector<std::string>({"a", "c"}));
    // "b" is held back by this set, not forgotten as a pack. That is why switching its layer on is
    // enough to load it below, without a second enable.
    EXPECT_EQ(disabledSecondary, std::unordered_set<std::string>({"b"}));
    secondary_enable_texture_pack("b");
    EXPECT_TRUE(drain());
    EXPECT_EQ(loadedIds(), std::vector<std::string>({"a", "b", "c"}));
}

TEST_F(TexturePacks, OrderListFirstThenTheOthersSortedAndASecondaryOffLeavesThePackOut) {
    // Fills the set directly, past the queue. This alone would not make a drain reload; the
    // actions queued below do.
    enabled = {"zeta", "alpha", "mid", "beta", "off"};
    disabledSecondary = {};
    secondary_disable_texture_pack("off");
    // "absent" is not enabled, so its place in the list is skipped. "mid" and "zeta" come first as
    // listed, then "alpha" and "beta" by name.
    set_texture_pack_order(std::vector<std::string>{"mid", "absent", "zeta"});
    EXPECT_TRUE(drain());
    EXPECT_EQ(loadedIds(), std::vector<std::string>({"mid", "zeta", "alpha", "beta"}));
    // An update alone reloads in the current order.
    set_texture_pack_order(std::vector<std::string>{"beta"});
    // The new list replaces the old one: "mid" and "zeta" lose their places and are sorted with
    // the rest behind "beta".
    EXPECT_TRUE(drain());
    EXPECT_EQ(loadedIds(), std::vector<std::string>({"beta", "alpha", "mid", "zeta"}));
    trigger_texture_pack_update();
    EXPECT_TRUE(drain());
    EXPECT_EQ(loadedIds(), std::vector<std::string>({"beta", "alpha", "mid", "zeta"}));
    // A new texture cache (after a device-loss restart) gets the packs again without an action.
    RecordedTextureCache replacement;
    EXPECT_TRUE(apply_texture_pack_actions(enabled, disabledSecondary, replacement.cache,
                                           [this](const std::string& id) { return pathOf(id); }, true));
    // Five packs are enabled and "off" is still held back by its layer, which leaves four.
    EXPECT_EQ(replacement.cache.loadedDirectories().size(), 4u);
    // None enabled clears.
    enabled.clear();
    // Clearing the set queues nothing, so without this the drain would return false and the old
    // packs would stay loaded.
    trigger_texture_pack_update();
    EXPECT_TRUE(drain());
    EXPECT_TRUE(loadedIds().empty());
}

TEST_F(TexturePacks, FourProducersAgainstTheDrain) {
    std::atomic<bool> producing{true};
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; t++) {
        // Takes t by value, since the loop changes it while the thread runs. The threads touch
        // just the queueing functions, never the fixture's sets or cache, which belong to the
        // thread that drains.
        producers.emplace_back([t] {
            const std::string id = "mod" + std::to_string(t);
            for (int i = 0; i < 200; i++) {
                secondary_disable_texture_pack(id);
                secondary_enable_texture_pack(id);
                // True at i = 0, 50, 100 and 150, so each thread also replaces the order four
                // times amid its 400 layer switches.
                if (i % 50 == 0) set_texture_pack_order(std::vector<std::string>{id});
            }
        });
    }
    // Joining happens on a thread of its own so that the test's thread can keep draining while the
    // producers queue.
    std::thread done([&] {
        for (auto& producer : producers) producer.join();
        producing = false;
    });
    enabled = {"mod0", "mod1", "mod2", "mod3"};
    while (producing) drain();
    done.join();
    // Actions queued after the loop's last drain are still waiting when producing turns false;
    // this one picks them up.
    drain();
    // Every producer ended on an enable of its HD layer.
    EXPECT_TRUE(disabledSecondary.empty());
    std::vector<std::string> ids = loadedIds();
    // The order left behind belongs to whichever producer set it last: "mod2" would give mod2,
    // mod0, mod1, mod3. Sorting takes that chance out of the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, std::vector<std::string>({"mod0", "mod1", "mod2", "mod3"}));
}

// At namespace scope because the hook is a free function, which has no fixture object to write to.
std::vector<std::string> g_messages;
// Stores a copy as a std::string, so the text need not outlive the call.
void recordMessage(const char* text) { g_messages.push_back(text); }

/// Records one test's message boxes from an empty list; the hook goes even when an assertion
/// ends the test early.
class HdTexturePackOption : public testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        velkorui::set_message_box_hook(recordMessage);
    }
    void TearDown() override {
        velkorui::set_message_box_hook(nullptr);
        g_messages.clear();
    }
};

TEST_F(HdTexturePackOption, KindsAndValueCounts) {
    const std::string prefix = std::string("Mod has the special config option id for enabling an HD texture pack (\"") +
                               hd_texture_pack_option_id + "\"), but the config option ";
    velkor::config::Config none;
    // A schema without the HD option passes, unlike a single option with another id, which the
    // later test expects to be refused.
    EXPECT_TRUE(check_hd_texture_pack_option(none.get_config_schema(), true));
    velkor::config::Config boolean;
    boolean.add_bool_option(hd_texture_pack_option_id, "HD", "", false);
    EXPECT_TRUE(check_hd_texture_pack_option(boolean.get_config_schema(), true));
    velkor::config::Config two;
    two.add_enum_option(hd_texture_pack_option_id, "HD", "", {{0, "off", "Off"}, {1, "on", "On"}}, 0);
    EXPECT_TRUE(check_hd_texture_pack_option(two.get_config_schema(), true));
    EXPECT_TRUE(g_messages.empty());

    velkor::config::Config three;
    three.add_enum_option(hd_texture_pack_option_id, "HD", "", {{0, "off", "Off"}, {1, "on", "On"}, {2, "x", "X"}}, 0);
    // Given a whole schema, false does not silence this message: an enum with the wrong number of
    // values is reported all the same. The string option below is refused silently with false and
    // reported with true.
    EXPECT_FALSE(check_hd_texture_pack_option(three.get_config_schema(), false));
    // Stops the test here if nothing was recorded, as reading element 0 of an empty list is
    // undefined.
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], prefix + "doesn't have exactly 2 values.");

    velkor::config::Config text;
    text.add_string_option(hd_texture_pack_option_id, "HD", "", "");
    EXPECT_FALSE(check_hd_texture_pack_option(text.get_config_schema(), false));
    // Still the one message from the enum above: this refusal added none.
    EXPECT_EQ(g_messages.size(), 1u);
    EXPECT_FALSE(check_hd_texture_pack_option(text.get_config_schema(), true));
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[1], prefix + "is not an enum.");
}

TEST_F(HdTexturePackOption, OneOptionIsAcceptedOnlyAsTheHdOptionAndReportedOnlyAsThat) {
    const std::string prefix = std::string("Mod has the special config option id for enabling an HD texture pack (\"") +
                               hd_texture_pack_option_id + "\"), but the config option ";
    velkor::config::Config config;
    config.add_bool_option("fast", "Fast", "", false);
    config.add_string_option("title", "Title", "", "");
    config.add_bool_option(hd_texture_pack_option_id, "HD", "", false);
    velkor::config::Config two;
    two.add_enum_option(hd_texture_pack_option_id, "HD", "", {{0, "off", "Off"}, {1, "on", "On"}}, 0);
    velkor::config::Config three;
    three.add_enum_option(hd_texture_pack_option_id, "HD", "", {{0, "a", "A"}, {1, "b", "B"}, {2, "c", "C"}}, 0);
    velkor::config::Config text;
    text.add_string_option(hd_texture_pack_option_id, "HD", "", "");
    struct Case {
        const velkor::config::ConfigOption& option;
        bool report;
        bool accepted;
        const char* message; // null: none shown
    };
    // "fast" is a bool, a kind the HD option may have, yet it is refused for its id, and neither
    // it nor "title" gives a message even with report on. For a single option, report false also
    // silences the value count, so the three-value enum appears once with each setting.
    const Case cases[] = {
        {config.get_option_by_id("fast"), true, false, nullptr},
        {config.get_option_by_id("title"), true, false, nullptr},
        {config.get_option_by_id(hd_texture_pack_option_id), true, true, nullptr},
        {two.get_option_by_id(hd_texture_pack_option_id), true, true, nullptr},
        {three.get_option_by_id(hd_texture_pack_option_id), false, false, nullptr},
        {three.get_option_by_id(hd_texture_pack_option_id), true, false, "doesn't have exactly 2 values."},
        {text.get_option_by_id(hd_texture_pack_option_id), false, false, nullptr},
        {text.get_option_by_id(hd_texture_pack_option_id), true, false, "is not an enum."},
    };
    for (const Case& c : cases) {
        // SetUp empties the list once per test, not per row, so a message from one row would
        // otherwise count against the next.
        g_messages.clear();
        EXPECT_EQ(check_hd_texture_pack_option(c.option, c.report), c.accepted) << c.option.id << " " << c.report;
        if (c.message == nullptr) {
            EXPECT_TRUE(g_messages.empty()) << c.option.id;
        } else {
            // Comparing the whole list demands exactly one message as well as the right text.
            EXPECT_EQ(g_messages, std::vector<std::string>{prefix + c.message});
        }
    }
}

} // namespace
} // namespace velkorui::renderer
