// Player state changes and motion routines.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
// An object record of 0x260 bytes. The player record reaches it through the pointer that
// plant_animation stores at ps + 0x88.
constexpr uint32_t body = 0x8033D488;
constexpr gvda::testing::Range player_area{ps, 0xC8};
constexpr gvda::testing::Range body_area{body, 0x260};

// Returns the requested code with an extra bit, so 0x40 becomes 0x00800040. The stored code then
// shows whether the setter kept the group routine's result or its own argument.
void substitute(uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, gpr(c, reg::a1) | 0x00800000); }

} // namespace

// The bits under 0x1C0 choose the group. Groups 0x40, 0x80, 0xC0 and 0x100 pass through a routine
// that may replace the code; the others are stored as asked. From flags 0x00070001 the bits
// 0x00030000 are cleared in every row, while 0x00040000 survives only if the old code has 0x800.
TEST(Group16_105, StateSetterByGroup) {
    struct Case {
        uint32_t old_code, new_code;
        fn::Id entry; // fn::count: none
        uint32_t stored, flags_after;
    } cases[] = {
        {0x0800, 0x00000001, fn::count, 0x00000001, 0x00040001},      // group 0x000: stored as asked
        {0x0000, 0x00000140, fn::count, 0x00000140, 0x00000001},      // old code lacks 0x800
        {0x0000, 0x00000180, fn::count, 0x00000180, 0x00000001},
        {0x0800, 0x000001C0, fn::count, 0x000001C0, 0x00040001},
        {0x0800, 0x00000040, fn::func_802529E4, 0x00800040, 0x00040001},
        {0x0800, 0x00000080, fn::func_80252460, 0x00800080, 0x00040001},
        {0x0800, 0x000000C0, fn::func_80252BD4, 0x008000C0, 0x00040001},
        {0x0800, 0x00000100, fn::func_80252C18, 0x00800100, 0x00040001},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802529E4> g40(substitute);
        Fake<fn::func_80252460> g80(substitute);
        Fake<fn::func_80252BD4> gc0(substitute);
        Fake<fn::func_80252C18> g100(substitute);
        Harness h;
        // The words are the flags at 0x04, an unchecked word at 0x08, the current code at 0x0C and
        // a stale previous code at 0x10, which the old current code must overwrite.
        h.rdram.write_words(ps + 4, {0x00070001, 0, c.old_code, 0x1234});
        // Two nonzero halfwords at 0x18 and an old argument at 0x1C, so that a missing reset or
        // store would show.
        h.rdram.write_words(ps + 0x18, {0x00050006, 0x99});
        h.args({ps, c.new_code, 0x77}).sets({reg::v0}).call(func_80252CF4, {player_area});
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.rdram.word(ps + 0x0C), c.stored) << std::hex << c.new_code;
        EXPECT_EQ(h.rdram.word(ps + 0x10), c.old_code);
        EXPECT_EQ(h.rdram.word(ps + 0x04), c.flags_after) << std::hex << c.new_code;
        EXPECT_EQ(h.rdram.word(ps + 0x18), 0u); // sub-state and counter
        EXPECT_EQ(h.rdram.word(ps + 0x1C), 0x77u);
        if (c.entry == fn::count) {
            EXPECT_TRUE(call_log().empty());
        } else {
            // The group routine gets the code as requested; the extra bit appears only in what is
            // stored afterwards.
            ASSERT_EQ(call_log().size(), 1u);
            EXPECT_EQ(call_log()[0].callee, c.entry);
            EXPECT_EQ(call_log()[0].a[0], ps);
            EXPECT_EQ(call_log()[0].a[1], c.new_code);
            EXPECT_EQ(call_log()[0].a[2], 0x77u);
        }
    }
}

// Asking for the current code takes no shortcut: it also becomes the previous code, and the
// halfwords at 0x18 return to 0.
TEST(Group16_105, SameStateAgainStillResets) {
    Harness h;
    h.rdram.write_words(ps + 0x0C, {0x0800});
    h.rdram.write_words(ps + 0x18, {0x00050006});
    h.args({ps, 0x0800, 0}).call(func_80252CF4, {player_area});
    EXPECT_EQ(h.rdram.word(ps + 0x10), 0x0800u);
    EXPECT_EQ(h.rdram.word(ps + 0x18), 0u);
}

// A fall of 11 or more replaces the requested code by 0x476, or by 0x477 when the word at 0x7C is
// nonzero, without asking func_80251E24. Below that, a nonzero answer from func_80251E24 leads to
// func_8025229C instead of the setter, and a zero answer lets the request through.
TEST(Group16_105, LandingAwareSetter) {
    struct Case {
        float fallen;
        uint32_t held, steep;
        std::vector<fn::Id> calls;
        // The code expected at the setter; the last row leaves it unused because the setter is not
        // called there.
        uint32_t code;
    } cases[] = {
        {11.0f, 0, 0, {fn::func_80252CF4}, 0x476},
        {12.0f, 0x80300000, 0, {fn::func_80252CF4}, 0x477},
        {10.9f, 0, 0, {fn::func_80251E24, fn::func_80252CF4}, 0x0C400201},
        {10.9f, 0, 1, {fn::func_80251E24, fn::func_8025229C}, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set;
        Fake<fn::func_80251E24> steep([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.steep); });
        Fake<fn::func_8025229C> slide;
        Harness h;
        h.rdram.write_f32(ps + 0xC0, c.fallen);
        h.rdram.write_words(ps + 0x7C, {c.held});
        h.args({ps, 0x0C400201, 5}).sets({reg::v0}).call(func_802530A0);
        EXPECT_EQ(h.v0(), 1u);
        std::vector<fn::Id> seen;
        for (const auto& call : call_log()) {
            seen.push_back(call.callee);
            EXPECT_EQ(call.a[0], ps) << call.callee;
        }
        // Comparing the whole list checks the order too: the slope question has to come before the
        // routine it selects.
        EXPECT_EQ(seen, c.calls);
        if (!set.calls().empty()) {
            EXPECT_EQ(set.calls()[0].a[1], c.code);
            // The caller's argument 5 travels only with the caller's own code; a landing code gets
            // 0.
            EXPECT_EQ(set.calls()[0].a[2], c.code == 0x0C400201 ? 5u : 0u);
        }
    }
}

// The rows drop one bit at a time to show the priority: 0x0002 wins in 0x000F, then 0x0004 in
// 0x000D, then 0x0001 in 0x0009, and 0x0008 counts only when those three are clear. 0xFFF0 shows
// that the upper twelve bits start nothing.
TEST(Group16_105, InputEventsChooseTheState) {
    struct Case {
        uint16_t input;
        uint32_t code;
    } cases[] = {{0x000F, 0x03000880}, {0x000D, 0x0100088C}, {0x0009, 0x04000440}, {0x0008, 0x50}, {0xFFF0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.write(ps + 2, {static_cast<uint8_t>(c.input >> 8), static_cast<uint8_t>(c.input)});
        h.args({ps}).sets({reg::v0}).call(func_80253218);
        EXPECT_EQ(h.v0(), c.code != 0 ? 1u : 0u);
        if (c.code == 0) {
            EXPECT_TRUE(set.calls().empty());
            continue;
        }
        ASSERT_EQ(set.calls().size(), 1u);
        EXPECT_EQ(set.calls()[0].a[0], ps);
        EXPECT_EQ(set.calls()[0].a[1], c.code);
        EXPECT_EQ(set.calls()[0].a[2], 0u);
    }
}

TEST(Group16_105, ForwardSpeedAlongTheFacing) {
    for (float speed : {8.0f, -8.0f}) {
        Harness h;
        h.rdram.write(ps + 0x2E, {0x20, 0x00}); // an eighth of a turn
        // sine and cosine of the table told apart
        h.rdram.write_f32(0x80386000 + 4 * 0x200, 0.6f);
        // The cosine is read from the sine table a quarter turn on, 1024 of 4096 entries. Angle
        // 0x2000 gives index 0x2000 >> 4 = 0x200, so the cosine sits at 0x600.
        h.rdram.write_f32(0x80386000 + 4 * (0x200 + 1024), 0.8f);
        // The vertical speed lies between the two horizontal components at 0x48 and 0x50 and must
        // keep its value.
        h.rdram.write_f32(ps + 0x4C, 3.0f);
        h.args({ps, f32_to_bits(speed)}).call(func_80251708, {player_area});
        EXPECT_EQ(h.rdram.f32(ps + 0x54), speed);
        // The components at 0x58 and 0x5C are repeated as velocity at 0x48 and 0x50. A speed of -8
        // keeps its sign and gives about -4.8 and -6.4, with the facing unchanged.
        EXPECT_EQ(h.rdram.f32(ps + 0x58), speed * 0.6f);
        EXPECT_EQ(h.rdram.f32(ps + 0x5C), speed * 0.8f);
        EXPECT_EQ(h.rdram.f32(ps + 0x48), speed * 0.6f);
        EXPECT_EQ(h.rdram.f32(ps + 0x50), speed * 0.8f);
        EXPECT_EQ(h.rdram.f32(ps + 0x4C), 3.0f);
    }
}

namespace {

constexpr uint32_t bank = 0x80250000, buffer = 0x80260000;

// Links player, bank and animation record, and puts the body at frame 3 of animation `playing`.
// The record holds its flags at 0, start frame 10 at 4, end frame 40 at 8 and two offsets at 0x0C
// and 0x10. The body's record pointer at 0x3C is left for the caller to plant.
void plant_animation(Harness& h, int16_t flags, int16_t playing) {
    h.rdram.write_words(ps + 0x88, {body});
    h.rdram.write_words(ps + 0xA0, {bank});
    h.rdram.write(ps + 0xB0, {0xFF, 0xF0});
    h.rdram.write_words(bank + 8, {buffer});
    h.rdram.write(buffer, {static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags), 0, 0, 0, 10, 0, 0, 0, 40});
    h.rdram.write_words(buffer + 0x0C, {0x100, 0x200});
    h.rdram.write(body + 0x38, {static_cast<uint8_t>(playing >> 8), static_cast<uint8_t>(playing)});
    h.rdram.write_words(body + 0x44, {0x00030000, 0x11111111});
    h.rdram.write(body + 0x40, {0, 3});
}

} // namespace

// Frames are 16.16 fixed point, so the step 0x8000 is half a frame. Flag 0x0004 starts exactly at
// 10, even together with 0x0002. Flag 0x0002 alone starts one step later, at 10.5, and no flag one
// step earlier, at 9.5, whose whole frame is 9.
TEST(Group16_105, AnimationStartByTheRecordFlags) {
    struct Case {
        int16_t flags;
        uint32_t loaded;
        int32_t frame_fixed;
    } cases[] = {
        {0x0004, 1, 10 << 16}, {0x0006, 0, 10 << 16}, {0x0002, 1, (10 << 16) + 0x8000}, {0x0000, 0, (10 << 16) - 0x8000},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80279084> load([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.loaded); });
        Harness h;
        plant_animation(h, c.flags, 7);
        h.args({ps, 12, 0x8000}).sets({reg::v0}).call(func_80250B04, {body_area, {buffer, 0x20}});
        ASSERT_EQ(load.calls().size(), 1u);
        EXPECT_EQ(load.calls()[0].a[0], bank);
        EXPECT_EQ(load.calls()[0].a[1], 12u);
        // Only a fresh load turns the offsets into physical addresses: 0x80260000 + 0x100 becomes
        // 0x00260100. Without a load they must stay untouched, since a second pass would add the
        // buffer address again.
        EXPECT_EQ(h.rdram.word(buffer + 0x0C), c.loaded ? ((buffer + 0x100) & 0x1FFFFFFF) : 0x100u);
        EXPECT_EQ(h.rdram.word(buffer + 0x10), c.loaded ? ((buffer + 0x200) & 0x1FFFFFFF) : 0x200u);
        EXPECT_EQ(h.rdram.half(body + 0x38), 12u);
        EXPECT_EQ(h.rdram.word(body + 0x3C), buffer);
        EXPECT_EQ(h.rdram.half(body + 0x3A), 0xFFF0u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(body + 0x44)), c.frame_fixed);
        // The halfword at 0x40 is the whole part of the fixed-point frame, and the same number is
        // returned.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body + 0x40)), c.frame_fixed >> 16);
        EXPECT_EQ(h.rdram.word(body + 0x48), 0x8000u);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.frame_fixed >> 16);
    }
}

// With animation 12 already playing, the frame stays at 3 instead of restarting at 10, so a state
// can request its animation every frame and still change its speed.
TEST(Group16_105, AnimationAlreadyPlayingOnlyTakesTheNewStep) {
    Fake<fn::func_80279084> load([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Harness h;
    plant_animation(h, 0x0004, 12);
    h.args({ps, 12, 0x20000}).sets({reg::v0}).call(func_80250B04, {body_area});
    EXPECT_EQ(h.rdram.word(body + 0x44), 0x00030000u);
    EXPECT_EQ(h.rdram.half(body + 0x40), 3u);
    EXPECT_EQ(h.rdram.word(body + 0x48), 0x20000u);
    EXPECT_EQ(h.v0(), 3u);
}

// The test is frame + 2 >= 40: 37 gives 39 and is not the end, 38 gives 40 and is. Frame 41 shows
// that passing the mark also counts, not just hitting it.
TEST(Group16_105, AnimationEndIsTwoFramesBeforeTheLast) {
    for (auto [frame, expected] : {std::pair{37, 0u}, std::pair{38, 1u}, std::pair{41, 1u}}) {
        Harness h;
        plant_animation(h, 0, 12);
        // The end frame is read through this pointer, which plant_animation does not set.
        h.rdram.write_words(body + 0x3C, {buffer});
        h.rdram.write(body + 0x40, {0, static_cast<uint8_t>(frame)});
        h.args({ps}).sets({reg::v0}).call(func_8025097C);
        EXPECT_EQ(h.v0(), expected) << frame;
    }
}

// Depth is water height - 80 - y. Above 800 asks for camera mode 3, below 400 for mode 8, and both
// limits are strict: y = 120 gives exactly 800 and changes nothing. Code bit 0x4000 asks for mode
// 4 instead, here at a depth of 620 where other codes ask for none. A mode already set is not
// asked for again.
TEST(Group16_105, WaterDepthCameraAndSurfacing) {
    constexpr uint32_t area = 0x80270000, camera = 0x80271000;
    struct Case {
        const char* what;
        uint32_t code;
        uint8_t mode;
        float y;
        int16_t pitch;
        std::vector<uint32_t> modes;
        // Expects flag 0x20 at ps + 8. It needs y more than 160 below the surface, or a pitch
        // under -2048, and code bit 0x1000 suppresses it without stopping the camera change.
        bool surfacing;
        // Read as unsigned, -500 would be 65036, and the last row would count as deep instead of
        // 20 deep.
        int16_t water = 1000;
    } cases[] = {
        {"not under water", 0x000000C0 ^ 0xC0, 0, -5000, 0, {}, false},
        {"deep", 0x000000C0, 0, -5000, 0, {3}, true},
        {"deep, mode 3 already", 0x000000C0, 3, -5000, 0, {}, true},
        {"shallow", 0x000000C0, 0, 850, 0, {8}, false},
        {"between", 0x000000C0, 0, 300, 0, {}, true},
        {"pitched down near the surface", 0x000000C0, 8, 900, -2049, {}, true},
        {"metal", 0x000040C0, 0, 300, 0, {4}, true},
        {"metal, mode 4", 0x000040C0, 4, 300, 0, {}, true},
        {"intangible", 0x000010C0, 0, -5000, 0, {3}, false},
        {"group 0x1C0 is not under water", 0x000001C0, 0, -5000, 0, {}, false},
        {"800 deep", 0x000000C0, 0, 120, 0, {}, true},
        {"400 deep", 0x000000C0, 0, 520, 0, {}, true},
        {"160 below the surface", 0x000000C0, 8, 840, 0, {}, false},
        {"pitched at -2048", 0x000000C0, 8, 900, -2048, {}, false},
        // the water height is signed: 20 deep under a surface at -500
        {"shallow under a negative surface", 0x000000C0, 0, -600, 0, {8}, false, -500},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80286188> mode;
        Harness h;
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write(ps + 0x76, {static_cast<uint8_t>(static_cast<uint16_t>(c.water) >> 8), static_cast<uint8_t>(c.water)});
        h.rdram.write_f32(ps + 0x40, c.y);
        h.rdram.write(ps + 0x2C, {static_cast<uint8_t>(c.pitch >> 8), static_cast<uint8_t>(c.pitch)});
        h.rdram.write_words(ps + 0x90, {area});
        h.rdram.write_words(area + 0x24, {camera});
        // The current mode is the camera's first byte, reached from the player through the area
        // record.
        h.rdram.write(camera, {c.mode});
        h.args({ps}).call(func_80253EC0, {{ps + 8, 4}});
        std::vector<uint32_t> modes;
        for (const auto& call : mode.calls()) {
            EXPECT_EQ(call.a[0], camera);
            EXPECT_EQ(call.a[2], 1u);
            modes.push_back(call.a[1]);
        }
        EXPECT_EQ(modes, c.modes) << c.what;
        EXPECT_EQ(h.rdram.word(ps + 8), c.surfacing ? 0x20u : 0u) << c.what;
    }
}
