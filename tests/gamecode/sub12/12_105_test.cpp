// Player state routines: one-shot sounds, action changes, input flags and per-frame copies.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t area = 0x80301000;
constexpr uint32_t camera = 0x80302000;
constexpr uint32_t pad = 0x8033AF90;
constexpr uint32_t copy94 = 0x80303000;
constexpr uint32_t copy98 = 0x80304000;

// A player whose pointers lead to separate areas of game memory, so that the routines under test
// can follow them and each store can be told apart.
struct Player : PlayerHarness {
    Player() {
        // Six consecutive words from +0x88: the body, an unused zero, the area at +0x90, the two
        // copy targets at +0x94 and +0x98, and the pad at +0x9C.
        rdram.write_words(player + 0x88, {body, 0, area, copy94, copy98, pad});
        // The camera is reached through the area, not from the player directly.
        rdram.write_words(area + 0x24, {camera});
    }
    void flags(uint32_t f) { rdram.write_words(player + 4, {f}); }
    uint32_t flags() { return rdram.word(player + 4); }
};

} // namespace

TEST(Group12_105, OneShotSoundPerFlagBit) {
    struct Case {
        uint32_t flags, mask;
        bool queued;
        uint32_t after;
    };
    // The mask bit remembers that the sound was played: 0x1 becomes 0x40001, and with the bit set
    // nothing is queued. A mask of 0 has no bit to remember, so the sound is queued and the flags
    // stay 0x5.
    const Case cases[] = {{0x1, 0x40000, true, 0x40001}, {0x40001, 0x40000, false, 0x40001}, {0x5, 0, true, 0x5}};
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> queue;
        Player h;
        h.flags(c.flags);
        h.args({player, 0x24178081, c.mask}).call(func_80251120, {{player + 4, 4}});
        ASSERT_EQ(queue.calls().size(), c.queued ? 1u : 0u);
        if (c.queued) {
            EXPECT_EQ(queue.calls()[0].a[0], 0x24178081u);
            // The second argument is an address inside the body record, not a copy of what lies
            // there.
            EXPECT_EQ(queue.calls()[0].a[1], body + 0x54);
        }
        EXPECT_EQ(h.flags(), c.after);
    }
}

TEST(Group12_105, TerrainSoundsSwapUnderStateFlagFour) {
    struct Case {
        velkor_func_t* func;
        fn::Id callee;
        uint32_t swapped;
    };
    // The first two routines share a callee but swap in different sounds; the third swaps in the
    // same sound as the second and hands it to the other callee.
    const Case cases[] = {{func_802514AC, fn::func_80251310, 0x04299081},
                          {func_80251574, fn::func_80251310, 0x042B9081},
                          {func_802515D8, fn::func_80251444, 0x042B9081}};
    for (const Case& c : cases) {
        for (uint32_t flags : {0x0u, 0x4u}) {
            Fake<fn::func_80251310> plain;
            Fake<fn::func_80251444> once;
            Player h;
            h.flags(flags);
            h.args({player, 0x24008081}).call(c.func);
            const auto& log = gvda::testing::call_log();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].callee, c.callee);
            // Comparing a[3] with itself leaves the fourth argument unchecked. The same device is
            // used further down for callees checked on three arguments.
            EXPECT_EQ(log[0].a, (std::array<uint32_t, 4>{player, flags ? c.swapped : 0x24008081u, 1, log[0].a[3]}));
        }
    }
}

TEST(Group12_105, ActionChangeReleasesTheHeldObjectFirst) {
    Fake<fn::func_8024C894> release([](uint8_t*, velkor_context* ctx) {
        // Spoiling a0 to a3 proves that the routine kept its own copies: the change must still get
        // the player, the action and 7 after the release has run.
        for (int r = reg::a0; r <= reg::a3; ++r) set_gpr(ctx, r, 0xDEAD0000u + r); // argument registers are not kept
    });
    Fake<fn::func_80252CF4> change(returns_one);
    Player h;
    h.args({player, 0x0C400201, 7}).sets({reg::v0}).call(func_80253178);
    EXPECT_EQ(h.v0(), 1u);
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callee, fn::func_8024C894);
    EXPECT_EQ(log[0].a[0], player);
    EXPECT_EQ(log[1].a, (std::array<uint32_t, 4>{player, 0x0C400201, 7, log[1].a[3]}));
}

TEST(Group12_105, CameraAndMusicFollowUps) {
    struct Case {
        uint32_t action;
        uint8_t mode;
        std::vector<fn::Id> calls;
        std::vector<uint32_t> modes; // a1 of each camera switch
    };
    // In the first row the first switch turns mode 3 into 5, yet a second switch is still
    // expected. Action 0x440 leaves mode 8 but not mode 4, and 0x2440, which adds bit 0x2000,
    // stays in mode 8.
    const Case cases[] = {
        {0x0C000227, 3, {fn::func_80248CE8, fn::func_80286188, fn::func_80286188}, {0xFFFFFFFF, 5}},
        {0x0C000203, 0, {fn::func_80248CE8}, {}},
        {0x00000440, 8, {fn::func_80286188}, {5}},
        {0x00002440, 8, {}, {}},
        {0x00000440, 4, {}, {}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80248CE8> music;
        // The switch changes the camera record's mode (-1: back to the one at +0x01).
        Fake<fn::func_80286188> mode([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t k = gpr(ctx, reg::a0);
            const uint32_t to = gpr(ctx, reg::a1) == 0xFFFFFFFF ? lbu(rdram, k + 1) : gpr(ctx, reg::a1);
            sb(rdram, k, static_cast<uint8_t>(to));
        });
        Player h;
        h.action(c.action);
        // The second byte is the mode to go back to; its value 5 is what the follow-up switches
        // must pass.
        h.rdram.write(camera, {c.mode, 5});
        h.rdram.plant_table<uint16_t>(0x8033C848, {0xFFFF});
        h.args({player}).call(func_802521A0, {{0x8033C848, 2}, {camera, 1}});
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), c.calls.size()) << std::hex << c.action;
        for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].callee, c.calls[i]);
        for (size_t i = 0; i < c.modes.size(); ++i) {
            EXPECT_EQ(mode.calls()[i].a, (std::array<uint32_t, 4>{camera, c.modes[i], 1, mode.calls()[i].a[3]}));
        }
        if (!music.calls().empty()) {
            EXPECT_EQ(music.calls()[0].a[0], 2u);
        }
        // Action 0x0C000227 clears one flag, 0x2000; starting from 0xFFFF shows that the other
        // bits are kept.
        EXPECT_EQ(h.rdram.half(0x8033C848), c.action == 0x0C000227 ? 0xDFFFu : 0xFFFFu);
    }
}

TEST(Group12_105, TurnAwayFromTheSlope) {
    // A speed of 0 takes the path that skips the vector work, so both the new speed and the new
    // heading are checked by different rules below.
    for (float speed : {20.0f, 0.0f}) {
        Fake<fn::func_80323A50> root(sqrt_f12);
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, 0x0800);
            for (int r = reg::a0; r <= reg::a3; ++r) set_gpr(ctx, r, 0xDEAD0000u + r); // argument registers are not kept
        });
        Fake<fn::func_80253178> change(returns_one);
        Player h;
        // The routine reads its sines and cosines from a table in game memory, so the table has to
        // be there before the call.
        plant_sine_table(h);
        h.rdram.plant_table<int16_t>(player + 0x2E, {-0x7000});
        h.rdram.plant_table<int16_t>(player + 0x74, {0x1000});
        h.rdram.write_f32(player + 0x54, speed);
        h.args({player}).sets({reg::v0}).call(func_8025229C, {{body + 0x110, 4}, {player + 0x2C, 4}, {player + 0x54, 4}});
        EXPECT_EQ(h.v0(), 1u);
        // The slope angle 0x9000 is stored here as a sign-extended word.
        EXPECT_EQ(h.rdram.word(body + 0x110), 0xFFFF9000u);
        EXPECT_EQ(change.calls()[0].a, (std::array<uint32_t, 4>{player, 0x03000885, 0, change.calls()[0].a[3]}));
        if (speed > 0.0f) {
            // L = 0x1000 - 0x8000 = 0x9000; D = -0x7000 - L = 0: X = 0, Z = 20 * 0.75.
            EXPECT_EQ(h.rdram.f32(player + 0x54), 15.0f);
            EXPECT_EQ(angle.calls()[0].f12, 15.0f);
            EXPECT_EQ(angle.calls()[0].f14, 0.0f);
            // The heading is L plus the angle the fake returned: 0x9000 + 0x0800 = 0x9800.
            EXPECT_EQ(h.rdram.half(player + 0x2E), 0x9800u);
        } else {
            EXPECT_TRUE(root.calls().empty());
            // Without speed there is no angle to add, so the heading is L itself.
            EXPECT_EQ(h.rdram.half(player + 0x2E), 0x9000u);
            EXPECT_EQ(h.rdram.f32(player + 0x54), 0.0f);
        }
    }
}

TEST(Group12_105, TurnAwayScalesTheCosineStepAfterTheProduct) {
    Fake<fn::func_80323A50> root(sqrt_f12);
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_80253178> change(returns_one);
    Player h;
    plant_sine_table(h);
    h.rdram.plant_table<int16_t>(player + 0x74, {0x1000});  // L = 0x9000
    h.rdram.plant_table<int16_t>(player + 0x2E, {-0x6000}); // D = 0x1000: sine and cosine differ
    // At this speed the two orders of multiplication round differently in the last bit, which is
    // why the results are compared as bit patterns.
    h.rdram.write_f32(player + 0x54, 31.1f);
    h.args({player}).call(func_8025229C, {{body + 0x110, 4}, {player + 0x2C, 4}, {player + 0x54, 4}});
    ASSERT_EQ(angle.calls().size(), 1u);
    // Z = (speed * cosine) * 0.75; speed * (cosine * 0.75) gives 0x41AC655A.
    EXPECT_EQ(f32_to_bits(angle.calls()[0].f12), 0x41AC655Bu);
    // The sine part is not scaled by 0.75; that factor belongs to Z alone.
    EXPECT_EQ(f32_to_bits(angle.calls()[0].f14), 0x413E6C5Cu); // X = speed * sine
}

TEST(Group12_105, IdleAfterTheCameraRestore) {
    // The word at +0x7C chooses the action: zero gives 0x04000440, a held object gives 0x00000442.
    for (uint32_t held : {0u, 0x80305000u}) {
        Fake<fn::func_80286188> mode;
        Fake<fn::func_8037897C> clear;
        Fake<fn::func_80252CF4> change(returns_one);
        Player h;
        h.rdram.write(camera, {2, 6});
        h.rdram.write_words(player + 0x7C, {held});
        h.args({player}).sets({reg::v0}).call(func_802533E4);
        EXPECT_EQ(h.v0(), 1u);
        // The 6 comes from the camera's second byte, not from its current mode, 2.
        EXPECT_EQ(mode.calls()[0].a, (std::array<uint32_t, 4>{camera, 6, 1, mode.calls()[0].a[3]}));
        EXPECT_EQ(clear.calls()[0].a, (std::array<uint32_t, 4>{player + 0x32, 0, 0, 0}));
        EXPECT_EQ(change.calls()[0].a[1], held ? 0x00000442u : 0x04000440u);
        EXPECT_EQ(change.calls()[0].a[2], 0u);
    }
}

TEST(Group12_105, InputFlagsFromTheButtons) {
    struct Case {
        uint16_t pressed, held;
        uint8_t blocked, a_frames, b_frames;
        uint16_t input;
        uint8_t a_after, b_after;
    };
    // A press of 0x8000 sets 0x0082 and restarts the first counter, so 7 becomes 0; a press of
    // 0x4000 does so for the second. An idle counter goes up by one and stops at 255. In the third
    // row the blocked byte suppresses the 0xE000 flags and the second restart, so 254 becomes 255
    // although the button was pressed.
    const Case cases[] = {
        {0x8000, 0x8000, 0, 7, 7, 0x0082, 0, 8},
        {0x6000, 0x2000, 0, 7, 7, 0xE000, 8, 0},
        {0xE000, 0xE000, 1, 7, 254, 0x0082, 0, 255},
        {0x0000, 0x0000, 0, 255, 255, 0x0000, 255, 255},
    };
    for (const Case& c : cases) {
        Player h;
        // The pad keeps the held buttons at +0x10 and the newly pressed ones at +0x12, the reverse
        // of the order in the table above.
        h.rdram.plant_table<uint16_t>(pad + 0x10, {c.held, c.pressed});
        h.rdram.plant_table<uint16_t>(player + 2, {0});
        h.rdram.write(player + 0x28, {c.a_frames, c.b_frames});
        h.rdram.write(player + 0xB4, {c.blocked});
        h.args({player}).call(func_80253838, {{player + 2, 2}, {player + 0x28, 2}});
        EXPECT_EQ(h.rdram.half(player + 2), c.input);
        EXPECT_EQ(h.rdram.byte(player + 0x28), c.a_after);
        EXPECT_EQ(h.rdram.byte(player + 0x29), c.b_after);
    }
}

TEST(Group12_105, PerFrameCopies) {
    for (uint32_t flags : {0u, 0x2000000u}) {
        Player h;
        h.flags(flags);
        h.action(0x0C400201);
        h.rdram.plant_table<int16_t>(player + 0x2C, {1, 2, 3});
        h.rdram.plant_table<float>(player + 0x3C, {4.0f, 5.0f, 6.0f});
        // The first target holds the action at +0, three floats from +4 and three half-words from
        // +0x10; the second gets the action alone.
        h.args({player}).call(func_802542B4, {{copy94, 0x18}, {copy98, 4}});
        EXPECT_EQ(h.rdram.word(copy98), 0x0C400201u);
        EXPECT_EQ(h.rdram.word(copy94), 0x0C400201u);
        // The six bytes are the three half-words, which are copied whatever the flag says.
        EXPECT_EQ(h.rdram.read(copy94 + 0x10, 6), h.rdram.read(player + 0x2C, 6));
        // Flag 0x2000000 replaces the position with zeros, so 4.0 and 6.0 both become 0.0 in the
        // copy while the player keeps its own values.
        EXPECT_EQ(h.rdram.f32(copy94 + 4), flags ? 0.0f : 4.0f);
        EXPECT_EQ(h.rdram.f32(copy94 + 0xC), flags ? 0.0f : 6.0f);
    }
}

TEST(Group12_105, CountdownWithSequenceCuesAndBlinkMask) {
    struct Case {
        uint16_t countdown;
        uint32_t action, flags;
        uint64_t mask;
        uint16_t after;
        uint32_t flags_after, result;
        bool stopped, faded;
    };
    // The count drops first, and the new value picks the mask bit: 61 becomes 60 and tests bit 60.
    // A set bit takes 0xE out of the returned copy, and 0x10 too when bit 0 is clear, so 0x1F
    // gives 0x11 but 0x1E gives 0. The stored flags lose these bits when the count reaches 0.
    // Arriving at 60 starts the fade; going from 60 to 59 does not.
    const Case cases[] = {
        {0, 0, 0x1F, ~0ull, 0, 0x1F, 0x1F, false, false},
        {1, 0, 0x1E, 0x1, 0, 0x00, 0x00, true, false},          // bits 0xE gone, and 0x10 with them
        {1, 0, 0x1F, 0x0, 0, 0x11, 0x1F, true, false},          // bit 0 of the mask clear: the copy keeps all
        {61, 0x20001306, 0x1F, 0x0, 61, 0x1F, 0x1F, false, false},
        {61, 0x00000440, 0x1F, 1ull << 60, 60, 0x1F, 0x11, false, true},
        {100, 0x00000440, 0x1E, 1ull << 63, 99, 0x1E, 0x1E, false, false},
        {64, 0x00000440, 0x1E, 1ull << 63, 63, 0x1E, 0x00, false, false},
        {65, 0x00000440, 0x1E, 0x1, 64, 0x1E, 0x1E, false, false}, // 64 is not below 64: no bit is tested
        {61, 0x20001305, 0x1F, 0x0, 61, 0x1F, 0x1F, false, false}, // the other three holding actions
        {61, 0x00001308, 0x1F, 0x0, 61, 0x1F, 0x1F, false, false},
        {61, 0x00001371, 0x1F, 0x0, 61, 0x1F, 0x1F, false, false},
        {60, 0x20001305, 0x1F, 0x0, 59, 0x1F, 0x1F, false, false}, // at 60 or less it counts on
    };
    for (const Case& c : cases) {
        Fake<fn::func_80249448> stop;
        Fake<fn::func_80249404> fade;
        Player h;
        h.rdram.plant_table<uint16_t>(player + 0xB6, {c.countdown});
        h.action(c.action);
        h.flags(c.flags);
        // The 64-bit mask is stored with its upper word first, so bits 32 to 63 lie at the lower
        // address.
        h.rdram.write_words(0x8032DAE0, {static_cast<uint32_t>(c.mask >> 32), static_cast<uint32_t>(c.mask)});
        h.args({player}).sets({reg::v0}).call(func_802543E8, {{player + 0xB6, 2}, {player + 4, 4}});
        EXPECT_EQ(h.rdram.half(player + 0xB6), c.after) << c.countdown;
        EXPECT_EQ(h.flags(), c.flags_after) << c.countdown;
        // The returned flags can differ from the stored ones in both directions: blinking hides
        // bits in the result alone, while the last frame may return bits already cleared in
        // memory.
        EXPECT_EQ(h.v0(), c.result) << c.countdown;
        EXPECT_EQ(stop.calls().size(), c.stopped ? 1u : 0u);
        EXPECT_EQ(fade.calls().size(), c.faded ? 1u : 0u);
    }
}
