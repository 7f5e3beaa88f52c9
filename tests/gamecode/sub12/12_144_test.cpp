// Effect slot routines.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t slots = 0x80300000;

// Points the routines' slot table at a local array of 56-byte slots. Byte 0 is the active flag,
// byte 1 a filler and the halfword at 2 a signed age.
struct Slots : Harness {
    Slots() { rdram.write_words(0x80361400, {slots}); }
    void slot(uint32_t i, uint8_t active, int16_t age) {
        // The filler 0x77 beside the flag exposes a flag written as a halfword, which would
        // overwrite it.
        rdram.write(slots + 56 * i, {active, 0x77});
        rdram.plant_table<int16_t>(slots + 56 * i + 2, {age});
    }
    uint8_t active(uint32_t i) { return rdram.byte(slots + 56 * i); }
    int16_t age(uint32_t i) { return static_cast<int16_t>(rdram.half(slots + 56 * i + 2)); }
};

} // namespace

// An inactive slot within the live count is seeded and activated on either frame. Active slots age
// on even frames only; one whose age passes 8 is freed with its age set to 0.
TEST(Group12_144, KindTwelveStep) {
    for (uint32_t frame : {10u, 11u}) {
        Fake<fn::func_802E0120> seed;
        Fake<fn::func_80383CB4> random([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.25f); });
        Fake<fn::func_8031EB00> sound;
        Slots h;
        h.rdram.write_words(0x8032D5D4, {frame});
        h.rdram.write_words(0x8036143C, {4});
        h.slot(0, 0, 5);
        h.slot(1, 1, 7);
        h.slot(2, 1, 8);
        h.slot(3, 1, 20);
        // Being inactive, this slot would be seeded if the loop ran past the count of 4; the
        // single seed call and its inactive flag rule that out.
        h.slot(4, 0, 0); // past the live count
        h.args({0x80310000}).call(func_802E048C, {{slots, 56 * 5}});
        ASSERT_EQ(seed.calls().size(), 1u);
        EXPECT_EQ(seed.calls()[0].a[0], 0u);
        EXPECT_EQ(seed.calls()[0].a[1], 0x80310000u);
        EXPECT_EQ(h.active(0), 1u);
        // The seed routine is a fake that writes nothing, so the unchanged 5 shows that the step
        // does not age a slot it has just activated.
        EXPECT_EQ(h.age(0), 5);
        const bool even = frame % 2 == 0;
        EXPECT_EQ(h.age(1), even ? 8 : 7); // 8 is not above 8: still live
        EXPECT_EQ(h.active(1), 1u);
        EXPECT_EQ(h.active(2), even ? 0u : 1u); // 9 frees it in the same step
        EXPECT_EQ(h.age(2), even ? 0 : 8);
        EXPECT_EQ(h.age(3), even ? 0 : 20);
        EXPECT_EQ(h.active(4), 0u);
        EXPECT_TRUE(sound.calls().empty());
        EXPECT_EQ(h.rdram.byte(slots + 56 + 1), 0x77u);
    }
}

TEST(Group12_144, KindTwelveSoundByTheRandomDraw) {
    struct Case {
        float r;
        bool sound;
    };
    // The sound plays for draws from 0.5 up to but not including 0.5625, one sixteenth of the unit
    // range. Times 16, the four draws are 8, 8.9984, 9 and 7.9984.
    for (const Case& c : {Case{0.5f, true}, Case{0.5624f, true}, Case{0.5625f, false}, Case{0.4999f, false}}) {
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.r); });
        Fake<fn::func_8031EB00> sound;
        Slots h;
        // With no live slots there is nothing to seed, so the single fixed draw decides the sound
        // alone.
        h.rdram.write_words(0x8036143C, {0});
        h.args({0x80310000}).call(func_802E048C);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << c.r;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x300D0081u);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        }
    }
}

TEST(Group12_144, SlotTest) {
    struct Case {
        int32_t height, value;
        uint32_t expected;
    };
    // Pivot height 400: the limit is 300; a pivot of -400 (a signed halfword): -500.
    struct Pivot {
        int16_t pivot;
        Case c;
    };
    // A slot passes when its height is at least the pivot less 100 and its value is at least 10.
    // Read as unsigned, a pivot of -400 would be 65136, and a height of -500 would then fail.
    const Pivot cases[] = {{400, {299, 50, 0}},   {400, {300, 10, 1}},  {400, {300, 9, 0}},  {400, {1000, -5, 0}},
                           {400, {1000, 10, 1}},  {-400, {-500, 10, 1}}, {-400, {-501, 10, 0}}};
    for (const auto& [pivot, c] : cases) {
        Slots h;
        h.rdram.plant_table<int16_t>(0x8036142A, {pivot});
        h.rdram.write_words(slots + 56 * 2 + 0x14, {static_cast<uint32_t>(c.value)});
        h.rdram.write_words(slots + 56 * 2 + 0x1C, {static_cast<uint32_t>(c.height)});
        h.args({2}).sets({reg::v0}).call(func_802E08A8);
        EXPECT_EQ(h.v0(), c.expected) << c.height << " " << c.value;
    }
}

TEST(Group12_144, StepDispatchAndCorners) {
    struct Case {
        uint32_t kind;
        fn::Id step;
        int16_t x, y;
    };
    // Kinds 10 and 15 lie just outside the handled range, with fn::count marking that no step is
    // expected. For the handled kinds the corners are (x, 0, 0), (0, y, 0) and (-x, 0, 0), with y
    // one and a half times x.
    const Case cases[] = {{11, fn::func_802DFE80, 50, 75},
                          {12, fn::func_802E048C, 100, 150},
                          {13, fn::func_802E0934, 40, 60},
                          {14, fn::func_802E0EB8, 40, 60},
                          {15, fn::count, 0, 0},
                          {10, fn::count, 0, 0}};
    constexpr uint32_t c1 = 0x80320000, c2 = 0x80320010, c3 = 0x80320020;
    for (const Case& c : cases) {
        Fake<fn::func_802DFE80> k11;
        Fake<fn::func_802E048C> k12;
        Fake<fn::func_802E0934> k13;
        Fake<fn::func_802E0EB8> k14;
        Harness h;
        // The nines make the zero coordinates visible as real writes, and let the outside kinds
        // show that the first corner is left alone.
        for (uint32_t at : {c1, c2, c3}) h.rdram.plant_table<int16_t>(at, {9, 9, 9});
        // The range 0x26 runs from c1 to the end of c3: 0x20 plus three halfwords.
        h.args({c.kind, 0x80330000, c1, c2}).stack_args({c3}).call(func_802E1414, {{c1, 0x26}});
        // One log covers the four fakes, so a size of 1 also excludes a second step routine being
        // called.
        const auto& log = gvda::testing::call_log();
        if (c.step == fn::count) {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(h.rdram.half(c1), 9u);
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].callee, c.step);
        if (c.kind <= 12) {
            EXPECT_EQ(log[0].a[0], 0x80330000u);
        }
        auto triple = [&](uint32_t at) {
            return std::vector<int16_t>{static_cast<int16_t>(h.rdram.half(at)), static_cast<int16_t>(h.rdram.half(at + 2)),
                                        static_cast<int16_t>(h.rdram.half(at + 4))};
        };
        EXPECT_EQ(triple(c1), (std::vector<int16_t>{c.x, 0, 0}));
        EXPECT_EQ(triple(c2), (std::vector<int16_t>{0, c.y, 0}));
        EXPECT_EQ(triple(c3), (std::vector<int16_t>{static_cast<int16_t>(-c.x), 0, 0}));
    }
}

TEST(Group12_144, LiveCountForKindsThirteenAndFourteen) {
    for (uint32_t kind : {12u, 13u, 14u, 15u}) {
        Harness h;
        // The count is stored as a signed halfword and must be widened with its sign into the
        // word: -3 becomes 0xFFFFFFFD, where an unsigned load would give 0x0000FFFD.
        h.rdram.plant_table<int16_t>(0x8036142E, {-3});
        h.rdram.write_words(0x8036143C, {77});
        h.args({kind}).call(func_802E1ED8, {{0x8036143C, 4}});
        // The word keeps its 77 for kinds 12 and 15, on either side of the two that replace it.
        EXPECT_EQ(h.rdram.word(0x8036143C), kind == 13 || kind == 14 ? 0xFFFFFFFDu : 77u) << kind;
    }
}
