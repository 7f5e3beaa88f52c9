// Object ground and level steps.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;

} // namespace

// An object is special when its word at 0x20C equals the address that func_80277F50 returns for
// 0x13001850. The first case plants that same 0x80401850 and expects one placing call; the others
// plant 0x80400000 and expect none.
TEST(Group15_134, PuttingDown) {
    struct Case {
        bool special;
        uint32_t flags_190;
        float a;
        // True when a is nonzero and bit 0x10 of the word at 0x190 is clear. The object then takes
        // the third argument, 3, as its word at 0x14C; otherwise the planted 9 stays.
        bool state_set;
    };
    for (const Case c : {Case{true, 0, 40.0f, true}, Case{false, 0, 40.0f, true}, Case{false, 0x10, 40.0f, false},
                         Case{false, 0, 0.0f, false}}) {
        SCOPED_TRACE(c.special);
        gvda::testing::call_log().clear();
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80401850); });
        Fake<fn::func_8029F7D8> place;
        Fake<fn::func_802A05D4> clear;
        Fake<fn::func_8029F620> flag;
        Fake<fn::func_802A0234> move;
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0x20C, {c.special ? 0x80401850u : 0x80400000u});
        h.rdram.write_words(obj + 0x190, {c.flags_190});
        h.rdram.write_words(obj + 0x14C, {9});
        h.rdram.write_words(obj + 0x124, {5});
        h.rdram.write_f32(0x803377CC, 1.5f);
        h.rdram.write_f32(0x803377D0, 2.5f);
        h.float_args(c.a, 20.0f).args({0, 0, 3}).call(func_802A0380, {{obj + 0x124, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(resolve.calls()[0].a[0], 0x13001850u);
        ASSERT_EQ(place.calls().size(), c.special ? 1u : 0u);
        if (c.special) {
            EXPECT_EQ(place.calls()[0].f12, 1.5f);
            EXPECT_EQ(place.calls()[0].f14, 2.5f);
            // The third float arrives as raw bits in a2, because the MIPS o32 convention passes
            // just the first two leading floats in f12 and f14.
            EXPECT_EQ(place.calls()[0].a[2], 0x43A0C9DBu);
        }
        EXPECT_EQ(clear.calls().size(), 1u);
        EXPECT_EQ(flag.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0x124), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state_set ? 3u : 9u);
        ASSERT_EQ(move.calls().size(), 1u);
        // With bit 0x10 set, the 40.0 argument is replaced by 0.0 before the move, while 20.0 goes
        // through unchanged in each case.
        EXPECT_EQ(move.calls()[0].f12, c.state_set ? 40.0f : 0.0f);
        EXPECT_EQ(move.calls()[0].f14, 20.0f);
        // The move has to come last, after the word at 0x124 has been handled and the flag call
        // made.
        EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_802A0234);
    }
}

TEST(Group15_134, GroundHeight) {
    Fake<fn::func_80381900> floor([](uint8_t* rdram, velkor_context* ctx) {
        // The surface slot is a word of the caller's frame.
        EXPECT_EQ(gpr(ctx, reg::a3) % 4, 0u);
        EXPECT_LT(gpr(ctx, reg::a3), gvda::testing::stack_top);
        // A null surface does not stop the store: the height returned in f0 still lands in the
        // word at 0xE8.
        sw(rdram, gpr(ctx, reg::a3), 0);
        set_f32(ctx, 0, -40.5f);
    });
    Harness h;
    h.rdram.write_words(active_object, {obj});
    h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
    h.call(func_802A0604, {{obj + 0xE8, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0xE8), -40.5f);
    EXPECT_EQ(floor.calls()[0].f12, 1.0f);
    EXPECT_EQ(floor.calls()[0].f14, 2.0f);
    EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(3.0f));
}

// Bit 0x4 is dropped first. Any of the bits 0x78 then means "in the level", unless bit 0x10 is set
// and vy is above 5, which clears them and sets 0x1000. Bit 0x80 ends up set when none of 0x1,
// 0x2, 0x10 and 0x20 remains. For example 0x0014 with vy 6 loses 0x4 and 0x10, gains 0x1000, and
// with no ground bit left becomes 0x1080.
TEST(Group15_134, LevelStep) {
    struct Case {
        const char* name;
        uint32_t flags;
        float vy, y, ground, level;
        uint32_t flags_after;
        float y_after, vy_after;
        // The names are relative to the level, not the object: the "above" callee runs while y is
        // under the level, as with y 10 and level 12, and the "below" callee while y is over it
        // outside the level.
        int above_calls, below_calls;
        // The third argument, 4, reaches the level query just while the object is in the level;
        // outside it, 0 is passed.
        float second_level_arg;
    };
    // a = 2, b = 3, c = 4
    const Case cases[] = {
        {"rising out of the level", 0x0015, 6.0f, 10.0f, 0.0f, 5.0f, 0x1001, 10.0f, 6.0f, 0, 1, 0.0f},
        {"rising out of the level, off the ground", 0x0014, 6.0f, 10.0f, 0.0f, 5.0f, 0x1080, 10.0f, 6.0f, 0, 1, 0.0f},
        {"in the level, below it", 0x0028, 0.0f, 10.0f, 0.0f, 12.0f, 0x0020, 10.0f, 0.0f, 1, 0, 4.0f},
        {"in the level, under the ground", 0x0028, 0.0f, 10.0f, 11.0f, 5.0f, 0x0080, 11.0f, 0.0f, 0, 0, 4.0f},
        {"in the level, at its surface", 0x0043, 3.0f, 10.0f, 0.0f, 10.0f, 0x0013, 10.0f, 0.0f, 0, 0, 4.0f},
        {"rising at 5 stays in the level", 0x0011, 5.0f, 10.0f, 0.0f, 10.0f, 0x0011, 10.0f, 0.0f, 0, 0, 4.0f},
        {"in the level, at the ground", 0x0028, 0.0f, 10.0f, 10.0f, 5.0f, 0x0010, 5.0f, 0.0f, 0, 0, 4.0f},
        {"in the level, above its surface", 0x0043, 3.0f, 12.0f, 0.0f, 10.0f, 0x0013, 10.0f, 0.0f, 0, 0, 4.0f},
        {"out of the level, above it", 0x0001, 0.0f, 10.0f, 0.0f, 9.0f, 0x0001, 10.0f, 0.0f, 0, 1, 0.0f},
        {"out of the level, exactly at it", 0x0007, 0.0f, 10.0f, 0.0f, 10.0f, 0x0088, 10.0f, 0.0f, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A0D84> level([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.level); });
        Fake<fn::func_802A0AB0> above;
        Fake<fn::func_802A0BDC> below;
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0xEC, {c.flags});
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xE8, c.ground);
        h.float_args(2.0f, 3.0f).args({0, 0, f32_to_bits(4.0f)}).call(func_802A0E68, {{obj + 0xEC, 4}, {obj + 0xA4, 4}, {obj + 0xB0, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0xEC), c.flags_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(above.calls().size(), static_cast<size_t>(c.above_calls));
        EXPECT_EQ(below.calls().size(), static_cast<size_t>(c.below_calls));
        ASSERT_EQ(level.calls().size(), 1u);
        EXPECT_EQ(level.calls()[0].f12, 2.0f);
        EXPECT_EQ(level.calls()[0].f14, c.second_level_arg);
        for (const auto* calls : {&above.calls(), &below.calls()}) {
            for (const auto& call : *calls) {
                EXPECT_EQ(call.f12, 2.0f);
                EXPECT_EQ(call.f14, 3.0f);
            }
        }
    }
}
