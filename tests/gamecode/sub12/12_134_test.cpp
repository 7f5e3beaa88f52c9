// Object support routines and debug-display switches.
#include "game_test_kit.h"
#include "gvda/records.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The routines here reach their object through the pointer stored at this address, so a test that
// needs an object writes current into it before the call.
constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t current = 0x80300000;
constexpr uint32_t table = 0x80310000;

} // namespace

TEST(Group12_134, AnimationFrameSounds) {
    struct Case {
        const char* name;
        int16_t kind;
        int8_t first, second;
        int16_t frame;
        uint32_t requests;
        std::vector<uint32_t> frames_asked;
    };
    // Kind 1 is the one that asks for frames. A negative frame number turns its test off, so -1
    // with 3 asks about frame 3 alone. The two tests are independent: 6 and 6 both match and give
    // two requests.
    const Case cases[] = {
        {"first frame", 1, 0, 9, 0, 1, {0, 9}},
        {"second frame", 1, 4, 9, 9, 1, {4, 9}},
        {"same frame twice", 1, 6, 6, 6, 2, {6, 6}},
        {"no first test", 1, -1, 3, 3, 1, {3}},
        {"no tests", 1, -1, -128, 0, 0, {}},
        {"kind 2", 2, 0, 9, 0, 0, {}},
        {"kind 0", 0, 0, 9, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Harness h;
        std::vector<uint32_t> asked;
        const int16_t frame = c.frame;
        // The fake reports a match just for the case's frame and records the order of the
        // questions, so a skipped test shows as a missing entry and not merely as a missing sound.
        Fake<fn::func_802A0008> at_frame([&](uint8_t*, velkor_context* ctx) {
            asked.push_back(gpr(ctx, reg::a0));
            set_gpr(ctx, reg::v0, static_cast<int16_t>(gpr(ctx, reg::a0)) == frame ? 1 : 0);
        });
        Fake<fn::func_802CA1E0> sound;
        h.rdram.write_words(current_pointer, {current});
        // Index 2 selects the third entry. Entries are 8 bytes, so it starts at table + 16: a half
        // word for the kind, two signed frame bytes, then the sound word at + 20.
        h.rdram.write_words(current + 0x178, {2});
        h.rdram.plant_table<int16_t>(table + 16, {c.kind});
        h.rdram.write(table + 18, {static_cast<uint8_t>(c.first), static_cast<uint8_t>(c.second)});
        h.rdram.write_words(table + 20, {0x30440081});
        h.args({table}).call(func_802CA040);
        EXPECT_EQ(asked, c.frames_asked) << c.name;
        ASSERT_EQ(sound.calls().size(), c.requests) << c.name;
        for (const auto& call : sound.calls()) EXPECT_EQ(call.a[0], 0x30440081u);
    }
}

TEST(Group12_134, SecondFrameIsReadAfterTheFirstRequest) {
    Harness h;
    Fake<fn::func_802A0008> at_frame([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    // Writing 0xFF over the second frame byte makes it -1, which disables that test. Had the
    // routine loaded both frames before its first request, frame 2 would still match and a second
    // request would follow.
    Fake<fn::func_802CA1E0> sound([](uint8_t* rdram, velkor_context*) { sb(rdram, table + 3, 0xFF); });
    h.rdram.write_words(current_pointer, {current});
    h.rdram.write_words(current + 0x178, {0});
    h.rdram.plant_table<int16_t>(table, {1});
    h.rdram.write(table + 2, {1, 2});
    h.args({table}).call(func_802CA040, {{table, 8}});
    EXPECT_EQ(sound.calls().size(), 1u); // the request turned the second test off
}

TEST(Group12_134, SoundCarrierChild) {
    constexpr uint32_t child = 0x80320000;
    Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
    Harness h;
    h.rdram.write_words(current_pointer, {current});
    h.args({0x302E2081}).call(func_802CA144, {{child + 0xF4, 4}});
    ASSERT_EQ(spawn.calls().size(), 1u);
    // The fourth element repeats the recorded value, so the comparison pins the first three
    // arguments: the parent object, a zero and the third word.
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{current, 0, 0x1300229C, spawn.calls()[0].a[3]}));
    EXPECT_EQ(h.rdram.word(child + 0xF4), 0x302E2081u);
}

TEST(Group12_134, MappingOntoTheVolumeRange) {
    struct Case {
        float x;
        int32_t expected;
    };
    // Thresholds planted at 200 and 3000.
    const Case cases[] = {{199.0f, 127}, {200.0f, 8},   {1000.0f, 60}, {1500.0f, 92},
                          {3000.0f, 188}, {3000.5f, 0}, {-1e30f, 127},
                          // Single precision in the order given: in double the first gives 11; with
                          // 64.0 / 1000.0 folded into one factor the second gives 113.
                          {bits_to_f32(0x4379FFFF), 12}, {bits_to_f32(0x44E483FF), 112}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(0x80337E14, 200.0f);
        h.rdram.write_f32(0x80337E18, 3000.0f);
        h.float_args(c.x).sets({reg::v0}).call(func_802CA2D4);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.expected) << c.x;
    }
}

TEST(Group12_134, EmptyRoutinesAndTheZeroTime) {
    Harness h;
    h.call(func_802CA380);
    h.call(func_802CA3A0);
    // Both registers are checked because o32 returns a 64-bit value in the pair v0 and v1.
    h.sets({reg::v0, reg::v1}).call(func_802CA3B0);
    EXPECT_EQ(h.ctx->gpr[reg::v0], 0u);
    EXPECT_EQ(h.ctx->gpr[reg::v1], 0u);
}

TEST(Group12_134, LabelledValuePrintIsGated) {
    struct Case {
        uint8_t suppress;
        uint32_t flags;
        bool printed;
    };
    // Bit 0 of the flag word opens the gate, so 3 prints and 2 does not. A nonzero suppress byte
    // closes it even when that bit is set.
    for (const Case& c : {Case{0, 1, true}, Case{0, 3, true}, Case{0, 2, false}, Case{1, 1, false}}) {
        Fake<fn::func_802CA460> print;
        Harness h;
        h.rdram.write(0x80330E98, {c.suppress});
        h.rdram.write_words(0x8033D260, {c.flags});
        h.args({0x80338000, 0xFFFFFFF6}).call(func_802CA618);
        ASSERT_EQ(print.calls().size(), c.printed ? 1u : 0u);
        if (c.printed) {
            EXPECT_EQ(print.calls()[0].a[0], 0x80361290u);
            EXPECT_EQ(print.calls()[0].a[1], 0x80338000u);
            EXPECT_EQ(print.calls()[0].a[2], 0xFFFFFFF6u);
        }
    }
}

TEST(Group12_134, DebugFlagsAreSetUpOnce) {
    for (uint8_t mode : {0, 1}) {
        Harness h;
        h.rdram.write(0x8032D58C, {mode});
        h.rdram.write_words(0x8033D260, {0xFF});
        // The second word lands at 0x8033D278. Its low half is planted as zero because the routine
        // clears just the upper two bytes there, yet the full word is expected to read 0.
        h.rdram.write_words(0x8033D274, {0xFF, 0xFFFF0000});
        const std::initializer_list<gvda::testing::Range> changes = {
            {0x80330E90, 1}, {0x8033D260, 4}, {0x8033D274, 4}, {0x8033D278, 2}};
        h.call(func_802CABAC, changes);
        EXPECT_EQ(h.rdram.byte(0x80330E90), 1u);
        EXPECT_EQ(h.rdram.word(0x8033D260), mode ? 2u : 0u);
        EXPECT_EQ(h.rdram.word(0x8033D274), 0u);
        EXPECT_EQ(h.rdram.word(0x8033D278), 0u);
        // A set-up that ran twice would replace this 7 with 0 or 2. The byte at 0x80330E90, now 1,
        // has to stop the second call before it stores anything.
        h.rdram.write_words(0x8033D260, {7});
        const std::vector<uint8_t> before = h.rdram.bytes();
        h.call(func_802CABAC, changes);
        EXPECT_EQ(h.rdram.bytes(), before);
    }
}

TEST(Group12_134, DebugPagesAndTheCellPrint) {
    for (uint8_t page : {0, 1, 2, 3, 4}) {
        Fake<fn::func_802CA8E8> p1;
        Fake<fn::func_802CA6D0> p2;
        Fake<fn::func_802CA94C> p3;
        Harness h;
        h.rdram.write(0x80330E94, {page});
        h.call(func_802CB1C0);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), page >= 1 && page <= 3 ? 1u : 0u);
        if (!log.empty()) {
            // Pages count from 1, so page - 1 indexes the list. Pages 0 and 4 do not get here, as
            // their log is empty.
            const fn::Id expected[] = {fn::func_802CA8E8, fn::func_802CA6D0, fn::func_802CA94C};
            EXPECT_EQ(log[0].callee, expected[page - 1]);
        }
    }
    Fake<fn::func_80381F08> cells;
    Harness h;
    h.rdram.write_words(0x80361158, {current});
    // The print takes the first and third floats, x at +0xA0 and z at +0xA8. The 77 between them
    // would expose a routine that passed the height instead.
    h.rdram.plant_table<float>(current + 0xA0, {-1500.0f, 77.0f, 2500.5f});
    h.call(func_802CA918);
    ASSERT_EQ(cells.calls().size(), 1u);
    EXPECT_EQ(cells.calls()[0].f12, -1500.0f);
    EXPECT_EQ(cells.calls()[0].f14, 2500.5f);
}
