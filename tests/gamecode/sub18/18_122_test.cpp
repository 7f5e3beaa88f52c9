// Wall and obstacle turns, defeat handling and interaction response dispatch.
#include "object_fixture.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;

namespace {

// The heading tests pass out_at in a0 as the place for the new heading. They fill that word with
// 0x99 first, so a heading that was written can be told from a word that was left alone.
constexpr uint32_t out_at = 0x80203000;
constexpr uint32_t description = 0x80205000;
constexpr uint32_t reactions = 0x80205100;
constexpr uint32_t toucher = 0x80206000;

// func_802A11A8's contract: |(s16)(a1 - a0)|, -0x8000 giving 0x7FFF.
void angle_size(uint8_t*, velkor_context* ctx) {
    // The cast to s16 wraps the difference at a full turn of 0x10000, so the shorter way round is
    // measured. With a0 = 0xF000 and a1 = 0x1000 the result is 0x2000, not 0xE000.
    const int32_t d = static_cast<int16_t>(gpr(ctx, reg::a1) - gpr(ctx, reg::a0));
    // A plain abs of -0x8000 would give 0x8000, which reads as negative again in 16 bits, so this
    // one value is capped at 0x7FFF.
    set_gpr(ctx, reg::v0, d == -0x8000 ? 0x7FFF : static_cast<uint32_t>(std::abs(d)));
}

// func_802A34A4's contract: the first call for an object (bit 0x40000000 of +0x8C clear) sets the bit
// and copies the description's word +0, s8 +5, hit count s8 +6 and piece count s8 +7; every call sets
// the radii from the scales. Its call of func_802A05D4 is left out: no caller here reads +0x9C.
void describe_object(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t d = gpr(ctx, reg::a1);
    const uint32_t flags = lw(rdram, o + 0x8C);
    // A test that plants its own hit or piece count must set this bit beforehand if it uses this
    // fake. Otherwise the first call replaces the planted values with the bytes of the
    // description.
    if ((flags & 0x40000000) == 0) {
        sw(rdram, o + 0x8C, flags | 0x40000000);
        sw(rdram, o + 0x130, lw(rdram, d));
        // lbu fills the upper bits with zeros, so the inner s8 cast is needed to keep the sign.
        // Byte 0xFE becomes -2 and is stored as 0xFFFFFFFE, not as 254.
        sw(rdram, o + 0x180, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(lbu(rdram, d + 5)))));
        sw(rdram, o + 0x184, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(lbu(rdram, d + 6)))));
        sw(rdram, o + 0x198, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(lbu(rdram, d + 7)))));
    }
    const float sx = lwc1(rdram, o + 0x2C), sy = lwc1(rdram, o + 0x30);
    swc1(rdram, o + 0x1F8, sx * static_cast<float>(lh(rdram, d + 8)));
    swc1(rdram, o + 0x1FC, sy * static_cast<float>(lh(rdram, d + 0xA)));
    swc1(rdram, o + 0x200, sx * static_cast<float>(lh(rdram, d + 0xC)));
    swc1(rdram, o + 0x204, sy * static_cast<float>(lh(rdram, d + 0xE)));
    // This factor is an unsigned byte, while the four above are signed halves, so 0xFF counts as
    // 255 here.
    swc1(rdram, o + 0x208, sy * static_cast<float>(lbu(rdram, d + 4)));
}

// The callees of the defeat sequence; the object is set up so that a defeat ends in func_802A0568.
struct Defeat {
    Fake<fn::func_802A37DC> effect_and_sound;
    Fake<fn::func_802A37AC> effect;
    // The call returns an object pointer, so the fake hands back the planted object `third` for
    // the code under test to go on with.
    Fake<fn::func_8029EDCC> remains{returns(third)};
    Fake<fn::func_802A1B8C> fragments;
    Fake<fn::func_802A0568> deactivate;
    Fake<fn::func_8029F6BC> hide;
    Fake<fn::func_802A05B4> overlap_off;
    // This looks at one of the two endings only. A defeat that ends in func_8029F6BC and
    // func_802A05B4, as in the last row of the defeat test, would report false here.
    bool happened() const { return !deactivate.calls().empty(); }
};

// Two objects touching: the current one at (0, 0, 0) with radius 10, the toucher at (20, 0, 0) with 30.
void plant_contact(Harness& h) {
    // +0x76 holds the number of contacts and +0x78 the first pointer. Tests that want no contact
    // set the count back to 0 and leave the pointer in place, so the code has to go by the count.
    half(h, obj + 0x76, 1);
    h.rdram.write_words(obj + 0x78, {toucher});
    floats(h, obj + 0xA0, {0.0f, 5.0f, 0.0f});
    floats(h, toucher + 0xA0, {20.0f, 6.0f, 0.0f});
    h.rdram.write_f32(obj + 0x1F8, 10.0f);
    h.rdram.write_f32(toucher + 0x1F8, 30.0f);
    // The table entry for angle 0x4000, a quarter turn, is planted so that the whole push falls on
    // x and none on z. It has to match the angle that the faked func_8037A9A8 returns.
    sine_at(h, 0x4000, 0.0f, 1.0f);
}

} // namespace

TEST(Group18_122, SeparationLeavesTouchingObjectsTheirSummedRadiiApart) {
    Harness h;
    plant_objects(h);
    plant_contact(h);
    Fake<fn::func_8037A9A8> atan(returns(0x4000));
    Fake<fn::func_802A11A8> size(angle_size);
    // A zero a0 means that no heading is wanted. The objects are still moved apart, but
    // func_802A11A8 is not asked and v0 stays 0.
    h.args({0}).sets({reg::v0});
    h.call(func_802FADD4, {{obj + 0xA0, 12}, {toucher + 0xA0, 12}});
    ASSERT_EQ(atan.calls().size(), 1u);
    // The x difference goes in f12 and the z difference in f14. The home radius check further down
    // passes z first, so the two callers must not be given the same argument order.
    EXPECT_EQ(atan.calls()[0].f12, 20.0f);
    EXPECT_EQ(atan.calls()[0].f14, 0.0f);
    // Contact point at 5 (1 : 3), each object its radius from it.
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), -5.0f);
    // The contact point is 20 * 10 / (10 + 30) = 5 along x. The toucher goes to 5 + 30 = 35 and
    // the current object to 5 - 10 = -5, which leaves them 40 apart, the sum of the radii.
    EXPECT_EQ(h.rdram.f32(toucher + 0xA0), 35.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 0.0f);
    EXPECT_EQ(h.rdram.f32(toucher + 0xA8), 0.0f);
    // The heights differ by 1 but take no part: separation works on x and z, and y keeps its
    // planted value.
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 5.0f);
    EXPECT_TRUE(size.calls().empty());
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group18_122, SeparationReflectsTheHeadingOnlyTowardAnObjectAhead) {
    struct Case {
        int32_t heading;
        uint32_t out, v0;
    };
    // Contact direction 0x4000: heading 0x1000 is 0x3000 off, so out = (s16)(0x8000 - 0x1000 + 0x8000).
    const Case cases[] = {{0x1000, 0xFFFFF000, 1}, {0x0000, 0x99, 0}, {0x7000, 0xFFFF9000, 1}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        plant_contact(h);
        word(h, obj + 0xC8, c.heading);
        word(h, out_at, 0x99);
        Fake<fn::func_8037A9A8> atan(returns(0x4000));
        Fake<fn::func_802A11A8> size(angle_size);
        h.args({out_at}).sets({reg::v0});
        h.call(func_802FADD4, {{obj + 0xA0, 12}, {toucher + 0xA0, 12}, {out_at, 4}});
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].a[0], static_cast<uint32_t>(c.heading));
        EXPECT_EQ(size.calls()[0].a[1], 0x4000u);
        EXPECT_EQ(h.rdram.word(out_at), c.out) << c.heading;
        EXPECT_EQ(h.v0(), c.v0) << c.heading;
    }
}

TEST(Group18_122, SeparationNeedsAContactThatIsNotTheReferenceObject) {
    // Each pass blocks the separation for one reason. With the flag set, the one contact is itself
    // the reference object; without it, the count is 0 although +0x78 still points at the toucher.
    for (const bool with_reference : {false, true}) {
        Harness h;
        plant_objects(h, obj, with_reference ? toucher : peer);
        plant_contact(h);
        if (!with_reference) {
            half(h, obj + 0x76, 0);
        }
        Fake<fn::func_8037A9A8> atan(returns(0x4000));
        h.args({out_at}).sets({reg::v0});
        h.call(func_802FADD4);
        EXPECT_TRUE(atan.calls().empty());
        EXPECT_EQ(h.v0(), 0u);
    }
}

TEST(Group18_122, NewHeadingAtWallEdgeOrObject) {
    struct Case {
        uint32_t status;
        bool contact;
        uint32_t out, v0;
    };
    // The rows fix the order of the tests. Status bit 0x200 wins over 0x400, as the 0x600 row
    // shows, and the contact is used when neither is set. With 0x400 alone the object turns half
    // round: 0x9000 + 0x8000 = 0x11000, which is 0x1000 in 16 bits.
    const Case cases[] = {
        {0x200, false, 0xFFFFF123, 1}, {0x600, false, 0xFFFFF123, 1}, {0x400, false, 0x1000, 1},
        {0x000, true, 0xFFFFF000, 1},  {0x000, false, 0x99, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        plant_contact(h);
        if (!c.contact) {
            // The contact is removed in the wall and edge rows, so their heading cannot come from
            // the reflection off the toucher.
            half(h, obj + 0x76, 0);
        }
        h.rdram.write_words(obj + 0xEC, {c.status});
        // 0x1000 is the heading whose reflection was worked out above as 0xFFFFF000, so the
        // contact row must give that same value.
        word(h, obj + 0xC8, c.status == 0x400 ? 0x9000 : 0x1000);
        word(h, out_at, 0x99);
        Fake<fn::func_802A3268> mirror(returns(0xFFFFF123));
        Fake<fn::func_8037A9A8> atan(returns(0x4000));
        Fake<fn::func_802A11A8> size(angle_size);
        h.args({out_at}).sets({reg::v0});
        h.call(func_802FB01C, {{obj + 0xA0, 12}, {toucher + 0xA0, 12}, {out_at, 4}});
        EXPECT_EQ(h.rdram.word(out_at), c.out) << std::hex << c.status;
        EXPECT_EQ(h.v0(), c.v0) << std::hex << c.status;
        EXPECT_EQ(mirror.calls().size(), (c.status & 0x200) != 0 ? 1u : 0u);
    }
}

TEST(Group18_122, TurnAfterSeparationReportsWhileStillTurning) {
    // func_8029E5EC returns 1 once the heading is reached. func_802FB0CC reports the opposite, 1
    // while there is still turning to do, so its callers can keep the result as a flag.
    for (const uint32_t reached : {0u, 1u}) {
        Harness h;
        plant_objects(h);
        plant_contact(h);
        Fake<fn::func_8037A9A8> atan(returns(0x4000));
        Fake<fn::func_8029E5EC> turn(returns(reached));
        Fake<fn::func_802A11A8> size(angle_size);
        // Both arguments are cut to signed halves before they are passed on. 0xC000 arrives as
        // 0xFFFFC000, and 0x00010200 loses its upper half and arrives as 0x200.
        h.args({0x0000C000, 0x00010200}).sets({reg::v0});
        h.call(func_802FB0CC, {{obj + 0xA0, 12}, {toucher + 0xA0, 12}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), -5.0f); // separated first
        EXPECT_TRUE(size.calls().empty());         // separation only: no reflected heading is asked for
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0xFFFFC000u);
        EXPECT_EQ(turn.calls()[0].a[1], 0x200u);
        EXPECT_EQ(h.v0(), reached == 0 ? 1u : 0u);
    }
}

TEST(Group18_122, DefeatPlaysSpawnsAndRemovesOnceNoHitsRemain) {
    struct Case {
        int32_t hits, sound, fragments;
        std::vector<uint32_t> order;
        std::vector<std::vector<uint32_t>> arguments; // the a0.. that each call must receive
    };
    // The float travels in integer register a2 after two integer arguments, so the log holds its
    // bit pattern, 0x41A00000 for 20.0, and the comparison is made on bits.
    const uint32_t f20 = bits(20.0f);
    // One remaining hit stops everything, while 0 and -1 both let the sequence run. A +0x1C4 of 0
    // selects the default 0x502C8081, and a positive value is passed on as it is. A piece count of
    // -1 adds the func_8029EDCC object and drops the second func_802A1B8C call; counts 3 and 0
    // make that call twice.
    const Case cases[] = {
        {1, 0, 3, {}, {}},
        {0, 0, 3, {fn::func_802A37DC, fn::func_802A1B8C, fn::func_802A1B8C, fn::func_802A0568},
         {{0x502C8081}, {obj, 3, f20}, {obj, 3, f20}, {obj}}},
        {0, 0x50000081, -1, {fn::func_802A37DC, fn::func_8029EDCC, fn::func_802A1B8C, fn::func_802A0568},
         {{0x50000081}, {obj, 118, 0x13000830}, {obj, 0xFFFFFFFF, f20}, {obj}}},
        {-1, -5, 0, {fn::func_802A37AC, fn::func_802A1B8C, fn::func_802A1B8C, fn::func_8029F6BC, fn::func_802A05B4},
         {{}, {obj, 0, f20}, {obj, 0, f20}, {}, {}}},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x184, c.hits);
        word(h, obj + 0x1C4, c.sound);
        word(h, obj + 0x198, c.fragments);
        Defeat defeat;
        h.call(func_802FB128);
        // This must be an ASSERT. The loop below indexes the log by the number of expected calls
        // and would run past its end if fewer had been made.
        ASSERT_EQ(callee_order(), c.order) << c.hits << " " << c.sound;
        const auto& log = gvda::testing::call_log();
        for (size_t i = 0; i < c.arguments.size(); ++i) {
            // Only the listed registers are compared, so an empty row checks that the call was
            // made but not what it received.
            for (size_t a = 0; a < c.arguments[i].size(); ++a) {
                EXPECT_EQ(log[i].a[a], c.arguments[i][a]) << "call " << i << " a" << a;
            }
        }
    }
}

TEST(Group18_122, DefeatNowClearsTheHitCountFirst) {
    Harness h;
    plant_objects(h);
    // With 4 hits left the defeat sequence would do nothing, so the defeat seen below depends on
    // the count being cleared before it runs.
    word(h, obj + 0x184, 4);
    Defeat defeat;
    h.call(func_802FB254, {{obj + 0x184, 4}});
    EXPECT_EQ(s32_at(h, obj + 0x184), 0);
    EXPECT_TRUE(defeat.happened());
}

TEST(Group18_122, KnockedAwayUpForKinds2And5) {
    struct Case {
        uint32_t k;
        int32_t state;
        float speed, vertical;
    };
    // Kinds 2 and 5 trade forward speed for height, 20 against 50 upward, and enter state 101.
    // Kinds 1 and 3 get 50 forward and 30 upward in state 100. The state matters later, because
    // the knocked step applies its time limit in state 101 but not in state 100.
    const Case cases[] = {{2, 101, 20.0f, 50.0f}, {5, 101, 20.0f, 50.0f}, {1, 100, 50.0f, 30.0f}, {3, 100, 50.0f, 30.0f}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        // With every bit set beforehand, the expected 0xFFFFFFF7 proves that bit 0x8 is cleared
        // and that no other flag is lost.
        h.rdram.write_words(obj + 0x8C, {0xFFFFFFFF});
        Fake<fn::func_8029E694> away(returns(0xFFFF9000));
        h.args({c.k});
        h.call(func_802FB288, {{obj + 0x14C, 4}, {obj + 0xB8, 4}, {obj + 0xB0, 4}, {obj + 0x8C, 4}, {obj + 0xC8, 4}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.k;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vertical);
        EXPECT_EQ(h.rdram.word(obj + 0x8C), 0xFFFFFFF7u);
        ASSERT_EQ(away.calls().size(), 1u);
        // The angle is taken from the reference object to this one, so the heading it gives points
        // away from the reference object. With the arguments swapped the object would fly toward
        // it.
        EXPECT_EQ(away.calls()[0].a[0], peer);
        EXPECT_EQ(away.calls()[0].a[1], obj);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xFFFF9000u);
    }
}

TEST(Group18_122, SquashedPlaysItsSoundAndEntersState102) {
    Harness h;
    plant_objects(h);
    Fake<fn::func_802CA1E0> sound;
    h.call(func_802FB3A0, {{obj + 0x14C, 4}});
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x50308081u);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 102);
}

TEST(Group18_122, FallAndContactCheck) {
    struct Case {
        uint32_t status;
        float acceleration; // +0xE4; +0x174 is 4.0
        float floor, distance;
        bool floor_asked, defeated;
        uint32_t sound;
        uint32_t v0;
    };
    // Position (7, 150, 9).
    const Case cases[] = {
        {0x40, -4.0f, 300.0f, 0.0f, true, true, 0, 1},     // 150 below the floor: not below 150
        {0x40, -4.0f, 299.5f, 0.0f, true, false, 0, 0},    // 149.5
        {0x40, -3.5f, 900.0f, 0.0f, false, false, 0, 0},   // still rising
        {0x48, -5.0f, 100.0f, 199.0f, true, false, 0, 0},  // the fall test comes first
        {0x800, 0.0f, 0.0f, 0.0f, false, true, 0, 1},
        {0x08, 0.0f, 0.0f, 199.0f, false, false, 0x50324081, 0},
        {0x08, 0.0f, 0.0f, 200.0f, false, false, 0x5029A081, 0},
        {0x00, 0.0f, 0.0f, 0.0f, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.write_words(obj + 0xEC, {c.status});
        floats(h, obj + 0xA0, {7.0f, 150.0f, 9.0f});
        h.rdram.write_f32(obj + 0xE4, c.acceleration);
        h.rdram.write_f32(obj + 0x174, 4.0f);
        h.rdram.write_f32(obj + 0x128, c.distance);
        Defeat defeat;
        Fake<fn::func_80381BA0> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        Fake<fn::func_802CA1E0> sound;
        h.sets({reg::v0});
        h.call(func_802FB3DC);
        ASSERT_EQ(floor.calls().size(), c.floor_asked ? 1u : 0u) << std::hex << c.status;
        if (c.floor_asked) {
            // The floor lookup receives x and z. The height of 150 is left out and is compared
            // with the result afterwards.
            EXPECT_EQ(floor.calls()[0].f12, 7.0f);
            EXPECT_EQ(floor.calls()[0].f14, 9.0f);
        }
        EXPECT_EQ(defeat.happened(), c.defeated) << std::hex << c.status;
        ASSERT_EQ(sound.calls().size(), c.sound != 0 ? 1u : 0u);
        if (c.sound != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        }
        EXPECT_EQ(h.v0(), c.v0) << std::hex << c.status;
    }
}

TEST(Group18_122, InteractionResponseFlowBeforeTheTable) {
    struct Case {
        uint32_t status, bits;
        int32_t state; // a1; the object is in state 3 with timer 9
        uint32_t bits_after;
        int32_t state_after, timer_after;
        uint32_t v0;
    };
    // Bit 0x8000 marks an interaction and the low byte holds its kind. With 0x2000 also set, the
    // object takes the state in a1 and shows no reaction. A defeat by the fall check returns
    // before the word is cleared, so the first row keeps 0x8001.
    const Case cases[] = {
        {0x800, 0x8001, 3, 0x8001, 3, 9, 1},     // defeated by the fall check
        {0x000, 0x20FF, 3, 0, 3, 9, 0},          // no interaction: only cleared
        {0x000, 0x0000, 3, 0, 3, 9, 0},
        {0x000, 0xA005, 5, 0, 5, 0, 0},          // a state change
        {0x000, 0xA005, 3, 0, 3, 9, 0},          // the same state keeps its timer
    };
    // Both functions share this opening part. They differ in what follows: func_802FB518 looks the
    // reaction up in a table, while func_802FB938 defeats the object for any kind.
    for (velkor_func_t* func : {func_802FB518, func_802FB938}) {
        for (const Case& c : cases) {
            Harness h;
            plant_objects(h);
            h.rdram.write_words(obj + 0xEC, {c.status});
            h.rdram.write_words(obj + 0x134, {c.bits});
            word(h, obj + 0x14C, 3);
            word(h, obj + 0x154, 9);
            // Code 1 means defeat for all five kinds. If one of the 0xA005 rows reached the table
            // by mistake, the defeat would show up in the check below.
            h.rdram.write(reactions, {1, 1, 1, 1, 1});
            Defeat defeat;
            h.rdram.write_words(obj + 0x8C, {0x40000000}); // described before
            Fake<fn::func_802A34A4> describe(describe_object);
            h.args({description, static_cast<uint32_t>(c.state), reactions}).sets({reg::v0});
            h.call(func, {{obj + 0x134, 4}, {obj + 0x14C, 4}, {obj + 0x154, 4}});
            ASSERT_FALSE(describe.calls().empty());
            // The description must be applied first, since the fall check that follows reads the
            // hit count that it may have set.
            EXPECT_EQ(gvda::testing::call_log()[0].callee, fn::func_802A34A4);
            EXPECT_EQ(describe.calls()[0].a[0], obj);
            EXPECT_EQ(describe.calls()[0].a[1], description);
            EXPECT_EQ(h.rdram.word(obj + 0x134), c.bits_after) << std::hex << c.bits;
            EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after);
            EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
            EXPECT_EQ(defeat.happened(), c.status == 0x800);
            EXPECT_EQ(h.v0(), c.v0);
        }
    }
}

TEST(Group18_122, InteractionResponseAppliesTheDescriptionBeforeTheFallCheck) {
    // The object still holds 3 hits from before; the first description gives `hits` and 2 pieces, and a
    // deadly floor (0x800) then defeats only when no hits remain.
    for (velkor_func_t* func : {func_802FB518, func_802FB938}) {
        for (uint8_t hits : {uint8_t{0}, uint8_t{1}}) {
            Harness h;
            plant_objects(h);
            h.rdram.write_words(obj + 0xEC, {0x800});
            h.rdram.write_words(obj + 0x134, {0x8001});
            // If the fall check ran before the description, these 3 hits would still be in place
            // and the object would survive in both passes.
            word(h, obj + 0x184, 3);
            // The second word holds bytes +4 to +7: 0x0A, 0xFE, the hit count and 2 pieces. For
            // hits = 1 it is 0x0AFE0102.
            h.rdram.write_words(description, {0x00000011, 0x0AFE0002u | (uint32_t{hits} << 8)});
            h.rdram.write(reactions, {1});
            Defeat defeat;
            Fake<fn::func_802A34A4> describe(describe_object);
            h.args({description, 3, reactions}).sets({reg::v0});
            h.call(func, {{obj + 0x8C, 4}, {obj + 0x130, 4}, {obj + 0x180, 8}, {obj + 0x198, 4}});
            EXPECT_EQ(h.v0(), 1u);
            EXPECT_EQ(s32_at(h, obj + 0x184), hits);
            EXPECT_EQ(defeat.happened(), hits == 0) << int(hits);
            if (hits == 0) {
                ASSERT_EQ(defeat.fragments.calls().size(), 2u);
                EXPECT_EQ(defeat.fragments.calls()[0].a[1], 2u);
            }
        }
    }
}

TEST(Group18_122, InteractionResponseTableSelectsTheReaction) {
    struct Case {
        uint8_t code;
        std::vector<uint32_t> reaction; // callees after the description and the fall check
        int32_t state_after;            // from 3
        int32_t fragments_after;        // from 4
    };
    // Codes 0, 9 and 255 lie outside the range that has a reaction and leave the object as it was.
    // Codes 3 and 8 both squash it, but 8 also sets the piece count to -1, which in the defeat
    // test selects the sequence with the func_8029EDCC object.
    const Case cases[] = {
        {0, {}, 3, 4},
        {9, {}, 3, 4},
        {255, {}, 3, 4},
        {1, {fn::func_802A37DC, fn::func_802A1B8C, fn::func_802A1B8C, fn::func_802A0568}, 3, 4},
        {2, {fn::func_8029E694}, 101, 4},
        {3, {fn::func_802CA1E0}, 102, 4},
        {4, {fn::func_802FC414}, 3, 4},
        {5, {fn::func_8031126C}, 3, 4},
        {6, {fn::func_803020E4}, 3, 4},
        {7, {fn::func_802FF94C}, 3, 4},
        {8, {fn::func_802CA1E0}, 102, -1},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.write_words(obj + 0x134, {0x8005});
        word(h, obj + 0x14C, 3);
        word(h, obj + 0x198, 4);
        // Kind 5 reads entry 4, since the kinds count from 1 and the table from 0. The 0xEE around
        // it has no reaction, so an index that is one off would fail the rows that expect one.
        h.rdram.write(reactions, {0xEE, 0xEE, 0xEE, 0xEE, c.code, 0xEE});
        Defeat defeat;
        h.rdram.write_words(obj + 0x8C, {0x40000000}); // described before
        Fake<fn::func_802A34A4> describe(describe_object);
        Fake<fn::func_8029E694> away(returns(0x4000));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802FC414> large;
        Fake<fn::func_8031126C> stop;
        Fake<fn::func_803020E4> stunned;
        Fake<fn::func_802FF94C> state1;
        h.args({description, 3, reactions}).sets({reg::v0});
        h.call(func_802FB518,
               {{obj + 0x134, 4}, {obj + 0x14C, 4}, {obj + 0x198, 4}, {obj + 0xB0, 12}, {obj + 0x8C, 4}, {obj + 0xC8, 4}});
        std::vector<uint32_t> order = callee_order();
        ASSERT_FALSE(order.empty());
        // The description is checked in the test above. With no status bits set the fall check
        // makes no recorded call, so what remains is the reaction itself.
        order.erase(order.begin()); // the description
        EXPECT_EQ(order, c.reaction) << int(c.code);
        if (c.code == 2) { // kind 5 knocks up: state 101
            EXPECT_EQ(away.calls()[0].a[0], peer);
            EXPECT_EQ(away.calls()[0].a[1], obj);
        }
        if (c.code == 4) {
            EXPECT_EQ(large.calls()[0].a[0], 5u);
        }
        if (c.code == 3 || c.code == 8) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50308081u);
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after) << int(c.code);
        EXPECT_EQ(s32_at(h, obj + 0x198), c.fragments_after) << int(c.code);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
        // The kind is returned even for codes that have no reaction, so the result tells the
        // caller that an interaction took place, not that it had an effect.
        EXPECT_EQ(h.v0(), 5u);
    }
}

TEST(Group18_122, SimpleInteractionResponseDefeatsOnAnyKind) {
    Harness h;
    plant_objects(h);
    h.rdram.write_words(obj + 0x134, {0x8007});
    Defeat defeat;
    h.rdram.write_words(obj + 0x8C, {0x40000000}); // described before
    Fake<fn::func_802A34A4> describe(describe_object);
    h.args({description, 3}).sets({reg::v0});
    h.call(func_802FB938, {{obj + 0x134, 4}});
    EXPECT_TRUE(defeat.happened());
    EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    EXPECT_EQ(h.v0(), 7u);
}

TEST(Group18_122, HomeRadiusCheck) {
    struct Case {
        float x, z;          // the object's position (home at the origin)
        float other_z;       // the reference object's position (0, 0, other_z)
        bool heads_home;
        float distance_after; // +0x15C, 1.0 when untouched
        float y = 0.0f;
        float other_x = 0.0f, other_y = 0.0f;
    };
    // Radius 60; planted: 0x803389E4 = 5000, 0x803389E8 = 7000.
    const Case cases[] = {
        {30.0f, 80.0f, 0.0f, true, 5000.0f},  // 85.4 away
        {36.0f, 48.0f, 70.0f, false, 7000.0f}, // exactly 60: inside; the other is 70 away
        {36.0f, 48.0f, 60.0f, false, 1.0f},    // both at the radius
        // x² + y² + z² left to right is 0x45610001, just past 60²; y² + z² first gives 0x45610000
        {-56.519371032714844f, 19.711490631103516f, 0.0f, true, 5000.0f, -4.12528133392334f},
        // the same sums for the reference object: 0x45610001 is past 60², 0x45610000 is not
        {0.0f, 0.0f, 19.711490631103516f, false, 7000.0f, 0.0f, -56.519371032714844f, -4.12528133392334f},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.plant_table<float>(0x803389E4, {5000.0f, 7000.0f});
        floats(h, obj + 0xA0, {c.x, c.y, c.z});
        floats(h, obj + 0x164, {0.0f, 0.0f, 0.0f});
        floats(h, peer + 0xA0, {c.other_x, c.other_y, c.other_z});
        h.rdram.write_f32(obj + 0x15C, 1.0f);
        // 0x1111 marks an angle that was not written. Only the branch that sends the object home
        // may replace it; the 7000 branch changes +0x15C alone.
        h.rdram.write_words(obj + 0x160, {0x1111});
        // The root must keep single precision for the last two rows. The root of 0x45610001 rounds
        // to the next float above 60, so one unit in the last place of the sum decides the branch.
        Fake<fn::func_80323A50> sqrt_fake(root);
        Fake<fn::func_8037A9A8> atan(returns(0xFFFF9000));
        h.float_args(60.0f);
        h.call(func_802FBAB4, {{obj + 0x15C, 8}});
        ASSERT_EQ(atan.calls().size(), c.heads_home ? 1u : 0u);
        if (c.heads_home) {
            // Home is at the origin, so the differences from the object to home are -z and -x,
            // with z passed first.
            EXPECT_EQ(atan.calls()[0].f12, -c.z);
            EXPECT_EQ(atan.calls()[0].f14, -c.x);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x160), c.heads_home ? 0xFFFF9000u : 0x1111u);
        EXPECT_EQ(h.rdram.f32(obj + 0x15C), c.distance_after) << c.x << " " << c.other_z;
    }
}

TEST(Group18_122, KnockedStepDefeatsOnLandingOrAfterEightFrames) {
    struct Case {
        uint32_t status;
        int32_t state, timer;
        uint32_t animation;
        bool defeated;
    };
    // Status bits 0x1 and 0x800 each end the flight at once, while none of the bits in 0x584 does,
    // even at timer 99. The time limit belongs to state 101 and is passed at 9, not at 8. In state
    // 100 a timer of 9 changes nothing.
    const Case cases[] = {
        {0x001, 100, 0, 0, true},   {0x800, 100, 0, 0, true},   {0x584, 100, 99, 0, false},
        {0x000, 101, 9, 0x80210000, true}, {0x000, 101, 8, 0, false}, {0x000, 100, 9, 0, false},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.write_words(obj + 0xEC, {c.status});
        word(h, obj + 0x14C, c.state);
        word(h, obj + 0x154, c.timer);
        h.rdram.write_words(obj + 0x3C, {c.animation});
        Defeat defeat;
        Fake<fn::func_802A2320> move;
        Fake<fn::func_8029FEA4> hold;
        Fake<fn::func_802A2348> physics;
        h.call(func_802FB6E8);
        const auto order = callee_order();
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order.front(), fn::func_802A2320);
        // The physics step comes last even when the object was defeated earlier in the same step.
        EXPECT_EQ(order.back(), fn::func_802A2348);
        EXPECT_EQ(physics.calls()[0].a[0], static_cast<uint32_t>(-78));
        EXPECT_EQ(hold.calls().size(), c.animation != 0 ? 1u : 0u);
        EXPECT_EQ(defeat.happened(), c.defeated) << std::hex << c.status << " " << c.state << " " << c.timer;
    }
}

TEST(Group18_122, SquashedStepStretchesXAndZWhenYArrives) {
    struct Case {
        float scale_y;
        int32_t timer;
        float scale_y_after, stretched;
        bool defeated;
    };
    // Base scale 2, planted factors 0.5 and 0.125: target 1.0, step 0.25; x and z start at 9.
    const Case cases[] = {{1.25f, 16, 1.0f, 3.0f, true}, {1.25f, 15, 1.0f, 3.0f, false}, {2.0f, 99, 1.75f, 9.0f, false}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.plant_table<float>(0x803389DC, {0.5f, 0.125f});
        floats(h, obj + 0x2C, {9.0f, c.scale_y, 9.0f});
        h.rdram.write_f32(obj + 0xB8, 12.0f);
        word(h, obj + 0x154, c.timer);
        Defeat defeat;
        Fake<fn::func_802A2320> move;
        Fake<fn::func_8029FEA4> hold;
        Fake<fn::func_802A2348> physics;
        h.float_args(2.0f);
        h.call(func_802FB778, {{obj + 0x2C, 12}, {obj + 0xB8, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0x30), c.scale_y_after) << c.scale_y;
        EXPECT_EQ(h.rdram.f32(obj + 0x2C), c.stretched);
        EXPECT_EQ(h.rdram.f32(obj + 0x34), c.stretched);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(defeat.happened(), c.defeated);
        EXPECT_TRUE(hold.calls().empty());
        ASSERT_EQ(physics.calls().size(), 1u);
        EXPECT_EQ(physics.calls()[0].a[0], static_cast<uint32_t>(-78));
        EXPECT_EQ(callee_order().front(), fn::func_802A2320);
    }
}

TEST(Group18_122, HitStatesRunOnlyFrom100) {
    struct Case {
        int32_t state;
        uint32_t v0;
        bool stepped;   // func_802A2320 ran
        bool squashed;  // the squash step ran (forward speed cleared)
    };
    // Below 100 the function does nothing and returns 1, so the caller can go on with its own
    // states. From 100 it returns 0. State 103 turns overlap off like the others but has no step
    // of its own.
    const Case cases[] = {{99, 1, false, false}, {100, 0, true, false}, {101, 0, true, false}, {102, 0, true, true},
                          {103, 0, false, false}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.plant_table<float>(0x803389DC, {0.5f, 0.125f});
        word(h, obj + 0x14C, c.state);
        h.rdram.write_f32(obj + 0x30, 1.25f);
        // A speed of 12.0 and a y scale of 1.25 tell the steps apart: the squash step clears the
        // speed and brings the scale to 1.0, while the knocked step leaves both alone.
        h.rdram.write_f32(obj + 0xB8, 12.0f);
        word(h, obj + 0x184, 1); // no defeat in these steps
        Fake<fn::func_802A05B4> overlap_off;
        Fake<fn::func_802A2320> move;
        Fake<fn::func_8029FEA4> hold;
        Fake<fn::func_802A2348> physics;
        h.float_args(2.0f).sets({reg::v0});
        h.call(func_802FB87C, {{obj + 0x2C, 12}, {obj + 0xB8, 4}});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(overlap_off.calls().size(), c.state >= 100 ? 1u : 0u) << c.state;
        EXPECT_EQ(move.calls().size(), c.stepped ? 1u : 0u) << c.state;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.squashed ? 0.0f : 12.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x30), c.squashed ? 1.0f : 1.25f);
        if (c.state >= 100) {
            EXPECT_EQ(callee_order().front(), fn::func_802A05B4);
        }
    }
}

TEST(Group18_122, WaitsThirtyFramesBeforeTheNextState) {
    struct Case {
        int32_t timer;
        int32_t state_after;
        uint32_t v0;
        std::vector<uint32_t> order;
    };
    // At 31 the wait is over: state 6 is set, 1 is returned and the physics step is skipped for
    // that frame. At 30 the object still waits, and the frame ends with the physics step.
    const Case cases[] = {
        {31, 6, 1, {fn::func_802A2320, fn::func_8029FEA4}},
        {30, 3, 0, {fn::func_802A2320, fn::func_8029FEA4, fn::func_802A2348}},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 3);
        word(h, obj + 0x154, c.timer);
        Fake<fn::func_802A2320> move;
        Fake<fn::func_8029FEA4> hold;
        Fake<fn::func_802A2348> physics;
        h.args({6}).sets({reg::v0});
        h.call(func_802FBA40, {{obj + 0x14C, 4}});
        EXPECT_EQ(callee_order(), c.order);
        if (!physics.calls().empty()) {
            EXPECT_EQ(physics.calls()[0].a[0], static_cast<uint32_t>(-78));
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(h.v0(), c.v0);
    }
}
