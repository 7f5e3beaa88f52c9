// Object utility routines: distances, turning, spawning from descriptors, copies and small
// queries.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// This word holds the address of the current object, while the constants after it are themselves
// the addresses of objects or of the descriptor. They lie 0x1000 apart, more than the largest
// offset used in these tests, so data of one never lands in another.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t other = 0x80311000;
constexpr uint32_t child = 0x80312000;
constexpr uint32_t desc = 0x80313000;

void place(Harness& h, uint32_t o, float x, float y, float z) {
    h.rdram.write_f32(o + 0xA0, x);
    h.rdram.write_f32(o + 0xA4, y);
    h.rdram.write_f32(o + 0xA8, z);
}

} // namespace

TEST(Group15_132, HorizontalDistanceIgnoresHeight) {
    Harness h;
    // Here dx is -3 and dz is 4, which gives exactly 5. The height gap of 150 would push the
    // result past 150 if it were counted.
    place(h, obj, 1.0f, 100.0f, 2.0f);
    place(h, other, -2.0f, -50.0f, 6.0f);
    h.sets_float({0}).args({obj, other}).call(func_8029E27C);
    EXPECT_EQ(h.f0(), 5.0f);
}

TEST(Group15_132, BoundedTurnTakesTheShortWay) {
    struct Case {
        int16_t current, target, step, result;
    };
    // Angles are signed 16-bit values that wrap, so going from 0x7000 to -0x7000 is 0x2000 upward
    // rather than 0xE000 downward. A target exactly one step away is reached, as 0x10 to -0x10
    // with step 0x20 shows.
    const Case cases[] = {
        {0x7000, -0x7000, 0x100, 0x7100},     // upward through 0x8000
        {-0x7000, 0x7000, 0x100, -0x7100},    // downward through 0x8000
        {0, 0x50, 0x100, 0x50},               // within the step
        {0, 0x500, 0x100, 0x100},
        {0, -0x500, 0x100, -0x100},
        {0x10, -0x10, 0x20, -0x10},
        {0x1234, 0x1234, 0, 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Harness h;
        // The casts sign-extend negative angles to 32 bits, so -0x7000 is passed as 0xFFFF9000.
        h.sets({reg::v0})
            .args({static_cast<uint32_t>(c.current), static_cast<uint32_t>(c.target), static_cast<uint32_t>(c.step)})
            .call(func_8029E530);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.result);
    }
}

TEST(Group15_132, TurningTheActiveObjectKeepsTheChange) {
    struct Case {
        int32_t yaw;
        int16_t target, step;
        int32_t new_yaw, change;
        // Expected return value: 1 when the yaw did not move, which is not the same as having
        // arrived. With a step of 0 it is 1 although the target 0x3000 is still far off.
        uint32_t unchanged;
    };
    const Case cases[] = {
        {0x7000, -0x7000, 0x100, 0x7100, 0x100, 0},
        {0x00012000, 0x2000, 0x100, 0x2000, 0, 1}, // the angle is the low half
        {0x1000, 0x3000, 0, 0x1000, 0, 1},
        {0x1000, 0x0800, 0x100, 0x0F00, -0x100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0xC8, {static_cast<uint32_t>(c.yaw)});
        h.sets({reg::v0})
            .args({static_cast<uint32_t>(c.target), static_cast<uint32_t>(c.step)})
            .call(func_8029E5EC, {{obj + 0xC8, 4}, {obj + 0x118, 4}});
        // Compares the whole word, so 0x00012000 must come back as 0x2000: the upper half is
        // dropped even when the routine reports no turn.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC8)), c.new_yaw);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x118)), c.change);
        EXPECT_EQ(h.v0(), c.unchanged);
    }
}

TEST(Group15_132, YawBetweenObjectsPassesDzThenDx) {
    // The faked angle has a bit set above the low 16, which makes the narrowing visible:
    // 0x0001C000 keeps 0xC000, and that is -0x4000 as a signed 16-bit value.
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x0001C000); });
    Harness h;
    place(h, obj, 1.0f, 0.0f, 2.0f);
    place(h, other, 4.0f, 9.0f, -3.0f);
    h.sets({reg::v0}).args({obj, other}).call(func_8029E694);
    EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), -0x4000);
    ASSERT_EQ(angle.calls().size(), 1u);
    // Both differences are second object minus first: dz = -3 - 2 and dx = 4 - 1. Swapping the
    // objects or the two registers would give a different angle.
    EXPECT_EQ(angle.calls()[0].f12, -5.0f);
    EXPECT_EQ(angle.calls()[0].f14, 3.0f);
}

TEST(Group15_132, IntegerPlacement) {
    Harness h;
    // The coordinates arrive as integers and z counts with its low 16 bits only: 0x00017FFF
    // becomes 32767, while 0xFFFFFF9C is -100.
    h.args({obj, 0xFFFFFF9C, 250, 0x00017FFF}).call(func_8029E914, {{obj + 0xA0, 12}});
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), -100.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 250.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 32767.0f);
}

TEST(Group15_132, SpawningFromADescriptor) {
    struct Case {
        uint16_t flags;
        // Compared as a full 32-bit word. The random 0x9ABC therefore stays positive, whereas the
        // turned yaw of the 0x0040 row is stored as a negative number.
        int32_t yaw;    // expected +0xC8
        float height;   // expected +0xA4
        int offsets, moves;
    };
    // The child starts with yaw 0x1000 and height 7.0; the spread routine gives 96.5, the
    // random generator 0x9ABC, the level 321.0.
    const Case cases[] = {
        {0x0000, 0x1000, 7.0f, 0, 0},
        {0x0002, 0x9ABC, 7.0f, 0, 0},
        {0x0040, -28575, 7.0f, 0, 0}, // (0x1000 + 0x8000) as s16 = -28672, plus 96.5, toward zero
        {0x0080, 0x1000 + 96, 7.0f, 0, 0},
        {0x0020, 0x1000, 321.0f, 0, 0},
        {0x000C, 0x1000, 7.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Empties the shared log so that each row starts without the calls recorded by the row
        // before it.
        gvda::testing::call_log().clear();
        // Stands in for object creation and fills the child in before returning it, because the
        // spawn routine goes on to read and change these fields.
        Fake<fn::func_8029EDCC> make([](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, child + 0xC8, 0x1000);
            swc1(rdram, child + 0xA4, 7.0f);
            swc1(rdram, child + 0xA0, 11.0f);
            swc1(rdram, child + 0xA8, 13.0f);
            set_gpr(ctx, reg::v0, child);
        });
        Fake<fn::func_80383BB0> random16([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x9ABC); });
        Fake<fn::func_802A2F14> spread([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 96.5f); });
        Fake<fn::func_80381BA0> level([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 321.0f); });
        Fake<fn::func_802A308C> offsets;
        Fake<fn::func_802A2FC0> moves;
        // Three distinct fractions show which draw feeds which value. The modulo keeps the index
        // in range if the routine draws more often, so the count check below reports it instead of
        // a read past the array.
        float units[] = {0.25f, 0.5f, 0.75f};
        int drawn = 0;
        Fake<fn::func_80383CB4> unit([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, units[drawn++ % 3]); });
        Fake<fn::func_8029F404> scale;
        Harness h;
        // The flags are stored high byte first, and the last byte, 0x8A, is what creation receives
        // as its second argument.
        h.rdram.write(desc, {static_cast<uint8_t>(c.flags >> 8), static_cast<uint8_t>(c.flags), 0x00, 0x8A});
        // The second word is read as two halves: 0x0100 is the 256.0 given to the spread routine,
        // and 0x0005 is the 5.0 given to the offset and move routines.
        h.rdram.write_words(desc + 4, {0x13001234, 0x01000005});
        // Three pairs of base and range, each giving base + range * fraction: 10 + 4 * 0.25 = 11
        // for +0xB8, 20 + 8 * 0.5 = 24 for +0xB0, and 1 + 2 * 0.75 = 2.5 for the scale.
        h.rdram.plant_table<float>(desc + 0x0C, {10.0f, 4.0f, 20.0f, 8.0f, 1.0f, 2.0f});
        h.sets({reg::v0}).args({obj, desc}).call(func_8029EB04, {{child, 0x260}});
        EXPECT_EQ(h.v0(), child);
        ASSERT_EQ(make.calls().size(), 1u);
        EXPECT_EQ(make.calls()[0].a[0], obj);
        EXPECT_EQ(make.calls()[0].a[1], 0x8Au);
        EXPECT_EQ(make.calls()[0].a[2], 0x13001234u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(child + 0xC8)), c.yaw);
        EXPECT_EQ(h.rdram.f32(child + 0xA4), c.height);
        EXPECT_EQ(drawn, 3); // always three random numbers
        EXPECT_EQ(h.rdram.f32(child + 0xB8), 11.0f);
        EXPECT_EQ(h.rdram.f32(child + 0xB0), 24.0f);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].a[0], child);
        // The float travels in an integer register, so its raw bits have to be reinterpreted, not
        // converted.
        EXPECT_EQ(bits_to_f32(scale.calls()[0].a[1]), 2.5f);
        // Either of the two bits leads to one spread call; 0x0040 also adds a half turn to the yaw
        // first.
        if (c.flags & 0x00C0) {
            ASSERT_EQ(spread.calls().size(), 1u);
            EXPECT_EQ(spread.calls()[0].f12, 256.0f);
        }
        // The level is looked up at the child's own x and z, and the answer replaces its height of
        // 7.0.
        if (c.flags & 0x0020) {
            EXPECT_EQ(level.calls()[0].f12, 11.0f);
            EXPECT_EQ(level.calls()[0].f14, 13.0f);
        }
        ASSERT_EQ(offsets.calls().size(), static_cast<size_t>(c.offsets));
        ASSERT_EQ(moves.calls().size(), static_cast<size_t>(c.moves));
        if (c.offsets) {
            EXPECT_EQ(offsets.calls()[0].a[0], child);
            EXPECT_EQ(bits_to_f32(offsets.calls()[0].a[1]), 5.0f);
            EXPECT_EQ(bits_to_f32(moves.calls()[0].a[1]), 5.0f);
        }
    }
}

TEST(Group15_132, CopyAndFlagWrappers) {
    Fake<fn::func_8029F120> position;
    Fake<fn::func_8029F148> angles;
    Fake<fn::func_8029F620> flag;
    Harness h;
    h.args({child, obj}).call(func_8029F0E0);
    // The order of calls across two different fakes shows only in the common log: position first,
    // then angles, both with the same two arguments.
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callee, fn::func_8029F120);
    EXPECT_EQ(log[1].callee, fn::func_8029F148);
    for (const auto& call : log) {
        EXPECT_EQ(call.a[0], child);
        EXPECT_EQ(call.a[1], obj);
    }
    h.call(func_8029F820);
    EXPECT_EQ(flag.calls().size(), 1u);
}

TEST(Group15_132, ListNumberOfAScriptWord) {
    // With a top byte of zero the second byte is the list number, so 0x000C1234 gives 12. A
    // nonzero top byte gives 8 in both rows that have one, including 0x80000000 with its sign bit
    // set.
    for (const auto& [w, list] : std::vector<std::pair<uint32_t, uint32_t>>{
             {0x00FF0000, 0xFF}, {0x01000000, 8}, {0x000C1234, 12}, {0x80000000, 8}, {0, 0}}) {
        Harness h;
        h.rdram.write_words(desc, {w});
        h.sets({reg::v0}).args({desc}).call(func_8029F914);
        EXPECT_EQ(h.v0(), list) << w;
    }
}

TEST(Group15_132, NearestObjectQueryHandsOnTheResult) {
    // Writes a distance through the second argument, so the wrapper must supply a real address
    // there even though it returns only the object.
    Fake<fn::func_8029F9EC> find([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a1), 12.5f);
        set_gpr(ctx, reg::v0, 0x80314000);
    });
    Harness h;
    h.sets({reg::v0}).args({0x13000100}).call(func_8029F95C);
    EXPECT_EQ(h.v0(), 0x80314000u);
    ASSERT_EQ(find.calls().size(), 1u);
    EXPECT_EQ(find.calls()[0].a[0], 0x13000100u);
    EXPECT_LT(find.calls()[0].a[1], gvda::testing::stack_top); // a word in the frame
}

TEST(Group15_132, ForwardSpeedFromTheProduct) {
    struct Case {
        float a, b, player, result;
    };
    // The product 3 * 2 = 6 is kept while it exceeds the player's value. Once that value is equal
    // or larger, the result is twice the player's value, so 6 already gives 12.
    const Case cases[] = {{3.0f, 2.0f, 5.0f, 6.0f}, {3.0f, 2.0f, 6.0f, 12.0f}, {3.0f, 2.0f, 7.0f, 14.0f}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_f32(0x8033B1C4, c.player);
        h.float_args(c.a, c.b).call(func_8029FE00, {{obj + 0xB8, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.result) << c.player;
    }
}

TEST(Group15_132, LastAnimationFrameAndActionBit) {
    constexpr uint32_t header = 0x80315000;
    // The frame count is 30, so only frame 29 is the last one. Frame 30 gives 0, which shows a
    // test for equality with count - 1 and not for "at least".
    for (const auto& [frame, last] : std::vector<std::pair<uint16_t, uint32_t>>{{29, 1}, {30, 0}, {0, 0}}) {
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0x3C, {header});
        h.rdram.write(obj + 0x40, {static_cast<uint8_t>(frame >> 8), static_cast<uint8_t>(frame)});
        h.rdram.write(header + 0x08, {0, 30});
        h.sets({reg::v0}).call(func_8029FFA4);
        EXPECT_EQ(h.v0(), last) << frame;
    }
    // The result is normalized to 0 or 1 instead of returning the masked 0x800, and the second row
    // sets every bit but that one.
    for (const auto& [action, bit] : std::vector<std::pair<uint32_t, uint32_t>>{{0x00000800, 1}, {0xFFFFF7FF, 0}}) {
        Harness h;
        h.rdram.write_words(0x8033B17C, {action});
        h.sets({reg::v0}).call(func_802A0114);
        EXPECT_EQ(h.v0(), bit);
    }
}
