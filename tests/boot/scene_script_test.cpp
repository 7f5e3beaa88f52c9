// The boot scene's node-layout and behaviour scripts run through the real interpreters and every
// handler their tables name, with the engine segment's functions loaded at their game addresses:
// no fake stands between the units that a boot joins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <span>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "boot_engine.h"
#include "boot_scene.h"
#include "game_test_kit.h"
#include "velkor/overlays.h"

namespace {

using namespace gvda;
namespace boot = gvda::boot;

constexpr uint32_t segment_table = 0x8033B400;
constexpr uint32_t scene_base = 0x80240000; // where the test loads the scene segment
constexpr uint32_t pool = 0x80250000;
constexpr uint32_t pool_space = 0x80260000;

uint32_t direct(uint32_t offset) { return scene_base + offset; }
uint32_t segmented(uint32_t offset) { return uint32_t(boot::scene::segment) << 24 | offset; }

// RDRAM with the scene segment at `scene_base` (segment 0x14), the three handler tables in the
// engine segment and a node pool of 4 KiB.
struct Scene {
    gvda::testing::Rdram rdram;
    gvda::testing::Context ctx;
    boot::EngineFunctions engine;

    Scene() {
        const std::vector<uint8_t> segment = boot::scene_segment();
        rdram.write(scene_base, segment);
        rdram.write_words(segment_table + 4 * uint32_t(boot::scene::segment), {scene_base & 0x1FFFFFFF});
        boot::place_engine_data(rdram.data());
        rdram.write_words(pool, {0x1000, 0, pool_space, pool_space});
    }

    // Runs the node-layout script at `offset` of the scene segment; the root it built.
    uint32_t layout(uint32_t offset) {
        set_gpr(ctx.get(), reg::a0, pool);
        set_gpr(ctx.get(), reg::a1, segmented(offset));
        func_8037E0B4(rdram.data(), ctx.get());
        return gpr(ctx.get(), reg::v0);
    }
    uint16_t type(uint32_t node) { return rdram.half(node); }
    // The children of `parent`, in ring order from its first child.
    std::vector<uint32_t> children(uint32_t parent) {
        std::vector<uint32_t> out;
        const uint32_t first = rdram.word(parent + 0x10);
        for (uint32_t n = first; n != 0 && out.size() < 8;) {
            out.push_back(n);
            n = rdram.word(n + 8);
            if (n == first) break;
        }
        return out;
    }
    std::vector<int16_t> triple(uint32_t at) {
        return {int16_t(rdram.half(at)), int16_t(rdram.half(at + 2)), int16_t(rdram.half(at + 4))};
    }
};

// The handlers that the function-table manifest gives for the table at `table`.
std::set<std::string> manifest_handlers(const std::string& table) {
    std::ifstream in(std::string(GVDA_MANIFEST_DIR) + "/function_tables.tsv");
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        std::istringstream cells(line);
        std::string at, dispatcher, handler;
        if (cells >> at >> dispatcher >> handler && at == table) names.insert(handler);
    }
    return names;
}

std::set<std::string> names_of(const std::vector<uint32_t>& handlers) {
    std::set<std::string> names;
    for (size_t op = handlers[0] != 0 ? 0 : 1; op < handlers.size(); ++op) {
        char name[16];
        std::snprintf(name, sizeof(name), "func_%08X", handlers[op]);
        names.insert(name);
    }
    return names;
}

TEST(BootScene, TablesHoldEachHandlerOnceAndTheScriptTablesAllOfThem) {
    // A command or node-layout script that runs into zeros ends in the function lookup's fatal
    // error; opcode 0 of the object script names the behaviour's object list.
    const struct {
        const char* table;
        std::vector<uint32_t> handlers;
        uint32_t opcode_0;
        bool all; // every handler the manifest gives for the table
    } cases[] = {
        {"8038B810", boot::layout_handlers(), 0, true},
        {"8038B8B8", boot::command_handlers(), 0, true},
        {"8038B9B0", boot::object_handlers(), 0x8038503C, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::set<std::string> ours = names_of(c.handlers), listed = manifest_handlers(c.table);
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(c.handlers[0], c.opcode_0);
        // No opcode without a handler, none twice.
        EXPECT_EQ(ours.size(), c.handlers.size() - (c.opcode_0 != 0 ? 0 : 1));
        EXPECT_TRUE(std::includes(listed.begin(), listed.end(), ours.begin(), ours.end()));
        if (c.all) {
            EXPECT_EQ(ours, listed);
        }
    }
}

TEST(BootScene, EveryHandlerOfTheTablesIsAFunctionOfTheEngineSegment) {
    Scene s;
    ASSERT_GT(s.engine.count(), 0u);
    for (const auto& handlers : {boot::layout_handlers(), boot::command_handlers(), boot::object_handlers()}) {
        for (size_t op = handlers[0] != 0 ? 0 : 1; op < handlers.size(); ++op) {
            EXPECT_NE(velkor::overlays::exchange_loaded_function(static_cast<int32_t>(handlers[op]), nullptr), nullptr)
                << std::hex << "opcode " << op << " handler 0x" << handlers[op];
        }
    }
}

TEST(BootScene, AreaLayoutBuildsItsTreeThroughTheRealHandlers) {
    Scene s;
    const uint32_t root = s.layout(boot::scene::area_layout_offset);
    ASSERT_NE(root, 0u);
    EXPECT_EQ(s.type(root), 1u);
    EXPECT_EQ(s.rdram.half(root + 0x1E), 2u); // the root's slot count: n + 2

    // root { ortho { camera { translation with the list } translation (10, 20, 30) } plain }
    const std::vector<uint32_t> top = s.children(root);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(s.type(top[0]), 2u);
    EXPECT_EQ(s.type(top[1]), 10u);
    const std::vector<uint32_t> under_ortho = s.children(top[0]);
    ASSERT_EQ(under_ortho.size(), 2u);
    EXPECT_EQ(s.type(under_ortho[0]), 276u);
    EXPECT_EQ(s.type(under_ortho[1]), 22u);
    EXPECT_EQ(s.triple(under_ortho[1] + 0x18), (std::vector<int16_t>{10, 20, 30}));
    EXPECT_EQ(s.rdram.word(under_ortho[1] + 0x14), 0u);
    const std::vector<uint32_t> under_camera = s.children(under_ortho[0]);
    ASSERT_EQ(under_camera.size(), 1u);
    EXPECT_EQ(s.type(under_camera[0]), 22u);
    EXPECT_EQ(s.rdram.word(under_camera[0] + 0x14), segmented(boot::scene::display_list_offset));
    EXPECT_TRUE(s.children(top[1]).empty());

    // The camera fills the first slot; the run ends at the outermost return with both depths 0.
    EXPECT_EQ(s.rdram.word(s.rdram.word(0x8038BCAC)), under_ortho[0]);
    EXPECT_EQ(int16_t(s.rdram.half(0x8038BD78)), 0);
    EXPECT_EQ(int16_t(s.rdram.half(0x8038BD7A)), 0);
    EXPECT_EQ(s.rdram.word(0x8038BD80), 0u);
}

TEST(BootScene, ModelLayoutIsOnePlainNodeHoldingTheList) {
    Scene s;
    const uint32_t root = s.layout(boot::scene::model_layout_offset);
    ASSERT_NE(root, 0u);
    EXPECT_EQ(s.type(root), 10u);
    const std::vector<uint32_t> under = s.children(root);
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(s.type(under[0]), 22u);
    EXPECT_EQ(s.rdram.word(under[0] + 0x14), segmented(boot::scene::display_list_offset));
}

constexpr uint32_t object = 0x80280000;
constexpr uint32_t current_object = 0x80361160;

// An object record as the spawner leaves it for the behaviour at `offset` of the scene segment,
// and the current object.
void spawned(Scene& s, uint32_t offset) {
    s.rdram.write_words(object + 0x1A0, {0xFFFFFFFF});      // no holder
    s.rdram.write_words(object + 0x9C, {0xFFFFFFFF});       // out of the overlap pass
    s.rdram.write(object + 0x74, {0x01, 0x01});             // active
    s.rdram.write_words(object + 0x1CC, {direct(offset)});
    s.rdram.write_words(current_object, {object});
}

// The game address of the word after the first `opcode` command of `script` (at `offset`).
uint32_t after(const std::vector<uint32_t>& script, uint32_t offset, uint8_t opcode) {
    const auto at = std::find_if(script.begin(), script.end(), [&](uint32_t w) { return w >> 24 == opcode; });
    return direct(offset) + 4 * uint32_t(at - script.begin() + 1);
}

// The behaviour names list 2 and takes part in the overlap pass, stores 5 in variable 0 once,
// then each frame adds 2.0 to variable 6 (the x position) and 1 to variable 0 and ends the frame
// at its endless loop's end.
TEST(BootScene, BehaviourMovesTheObjectEachFrame) {
    constexpr uint32_t controller_copy = 0x8032D5EC;
    constexpr uint32_t stick_record = 0x80281000;
    const struct {
        uint32_t frames;
        int16_t stick_x;
        float x;
        int32_t counter;
        int32_t yaw; // from 1000
    } cases[] = {
        {1, 0, 2.0f, 6, 1000}, {2, 40, 4.0f, 7, 600}, {30, -10, 60.0f, 35, 2500},
        {3, 9, 6.0f, 8, 1000}, {3, -9, 6.0f, 8, 1000}, // the stick's dead zone turns nothing
    };
    for (const auto& c : cases) {
        Scene s;
        spawned(s, boot::scene::behaviour_offset);
        s.rdram.write_words(object + boot::scene::movement_yaw, {1000});
        s.rdram.write_words(controller_copy, {stick_record});
        s.rdram.write_words(stick_record, {uint32_t(uint16_t(c.stick_x)) << 16});
        for (uint32_t f = 0; f < c.frames; ++f) func_80385C00(s.rdram.data(), s.ctx.get());
        EXPECT_EQ(int32_t(s.rdram.word(object + boot::scene::movement_yaw)), c.yaw) << c.frames << " " << c.stick_x;
        EXPECT_EQ(bits_to_f32(s.rdram.word(object + 0xA0)), c.x) << c.frames;
        EXPECT_EQ(int32_t(s.rdram.word(object + 0x88)), c.counter) << c.frames;
        EXPECT_EQ(s.rdram.word(object + 0x8C), 0u) << c.frames; // the flag word asks for no service
        EXPECT_EQ(s.rdram.word(object + 0x9C), 0u) << c.frames; // in the overlap pass
        EXPECT_EQ(s.rdram.word(object + 0x154), c.frames) << c.frames;
        EXPECT_EQ(s.rdram.word(object + 0x1D0), 1u) << c.frames; // the loop start, pushed once
        EXPECT_EQ(s.rdram.word(object + 0x1CC),
                  after(boot::scene::behaviour(), boot::scene::behaviour_offset, boot::object::forever))
            << c.frames;
    }
}

// The ender stays active through its wait and makes itself inactive in the frame after it, the
// pass whose release walk frees it.
TEST(BootScene, EnderEndsItselfInTheFrameAfterItsWait) {
    Scene s;
    spawned(s, boot::scene::ender_behaviour_offset);
    for (uint32_t frame = 1; frame <= boot::scene::ender_end_pass + 2; ++frame) {
        func_80385C00(s.rdram.data(), s.ctx.get());
        EXPECT_EQ(s.rdram.word(object + 0x9C), 0u) << frame; // in the overlap pass
        EXPECT_EQ(s.rdram.half(object + 0x74) == 0, frame >= boot::scene::ender_end_pass) << frame;
    }
}

// The engine's routines read the angle tables of the image: the arctangent of a direction comes
// back within the table's step of its angle, and the point at a distance in a direction has the
// sine and cosine of its angles.
TEST(BootScene, AngleTablesGiveTheEngineRoutinesTheirAngles) {
    Scene s;
    constexpr double turn = 65536.0;
    for (const int32_t angle : {0, 0x1000, 0x2000, 0x2AAA, 0x4000, 0x5555, 0x8000, 0x9000, 0xC000, 0xEEEE}) {
        const double radians = 2.0 * std::numbers::pi * angle / turn;
        set_f32(s.ctx.get(), 12, float(250.0 * std::cos(radians)));
        set_f32(s.ctx.get(), 14, float(250.0 * std::sin(radians)));
        func_8037A9A8(s.rdram.data(), s.ctx.get());
        EXPECT_LE(std::abs(int16_t(gpr(s.ctx.get(), reg::v0) - angle)), 2) << std::hex << angle;
    }

    constexpr uint32_t origin = 0x80282000, destination = 0x80282010;
    s.rdram.write_f32(origin, 1.0f);
    s.rdram.write_f32(origin + 4, 2.0f);
    s.rdram.write_f32(origin + 8, 3.0f);
    const struct {
        uint16_t pitch, yaw;
    } cases[] = {{0, 0}, {0, 0x4000}, {0x2000, 0x8000}, {0xE000, 0x1230}, {0x4000, 0x0FF0}};
    for (const auto& c : cases) {
        set_gpr(s.ctx.get(), reg::a0, origin);
        set_gpr(s.ctx.get(), reg::a1, destination);
        set_gpr(s.ctx.get(), reg::a2, f32_to_bits(100.0f));
        set_gpr(s.ctx.get(), reg::a3, c.pitch);
        s.rdram.write_words(gvda::testing::stack_top + 0x10, {c.yaw});
        func_8037A788(s.rdram.data(), s.ctx.get());
        const double pitch = 2.0 * std::numbers::pi * c.pitch / turn, yaw = 2.0 * std::numbers::pi * c.yaw / turn;
        SCOPED_TRACE(::testing::Message() << std::hex << c.pitch << " " << c.yaw);
        EXPECT_NEAR(s.rdram.f32(destination), 1.0 + 100.0 * std::cos(pitch) * std::sin(yaw), 1e-4);
        EXPECT_NEAR(s.rdram.f32(destination + 4), 2.0 + 100.0 * std::sin(pitch), 1e-4);
        EXPECT_NEAR(s.rdram.f32(destination + 8), 3.0 + 100.0 * std::cos(pitch) * std::cos(yaw), 1e-4);
    }
}

// The image's segment-2 block, expanded by the game's expander, holds a display list that ends
// at once at every place the game code calls in the segment.
TEST(BootScene, SharedSegmentExpandsToListsThatEndAtOnce) {
    Scene s;
    constexpr uint32_t block = 0x80290000, expanded = 0x802B0000;
    const boot::Image image = boot::scene_image();
    const auto rom =
        std::span(image.data()).subspan(boot::rom::shared_data, boot::rom::shared_data_end - boot::rom::shared_data);
    s.rdram.write(block, rom);
    set_gpr(s.ctx.get(), reg::a0, block);
    set_gpr(s.ctx.get(), reg::a1, expanded);
    func_8027F4E0(s.rdram.data(), s.ctx.get());
    const std::vector<uint32_t> lists = boot::shared::display_lists();
    EXPECT_EQ(s.rdram.word(block + 4), (lists.back() & 0xFFFFFF) + 8); // the expanded size ends with the last
    for (uint32_t list : lists) {
        EXPECT_EQ(s.rdram.word(expanded + (list & 0xFFFFFF)), 0xB8000000u) << std::hex << list;
        EXPECT_EQ(s.rdram.word(expanded + (list & 0xFFFFFF) + 4), 0u) << std::hex << list;
    }
}

} // namespace
