// Player-aware object with state handlers, and render callbacks.
#include "object_test_kit.h"

#include <cmath>
#include <cstdlib>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// func_802A11A8 as its contract says.
struct AngleDifference {
    // The subtraction wraps to 16 bits, so the result is the shorter way round the circle. From
    // 0x1000 to -0x7000 the difference is -0x8000, whose absolute value does not fit an s16; it is
    // returned as 0x7FFF, the largest difference there is.
    Fake<fn::func_802A11A8> fake{[](uint8_t*, velkor_context* c) {
        const int16_t d = static_cast<int16_t>(static_cast<int16_t>(gpr(c, reg::a1)) - static_cast<int16_t>(gpr(c, reg::a0)));
        set_gpr(c, reg::v0, d == -0x8000 ? 0x7FFF : static_cast<uint32_t>(std::abs(d)));
    }};
};

} // namespace

TEST(Group14_154, WatchesThePlayerAtTheAnimationsEnd) {
    struct Case {
        uint32_t ended;
        float distance;
        int16_t player_yaw, angle;
        uint32_t want;
    };
    // The result is 1 only when the animation has ended, the player is nearer than 700.0 and the
    // two angles differ by more than 0x6000. Both limits are exclusive: 0x6000 and 700.0 fail. The
    // last row needs the wrapped difference, 0x7FFF, to pass.
    const Case cases[] = {
        {1, 699.0f, 0x6001, 0, 1},  {1, 699.0f, 0x6000, 0, 0}, {1, 700.0f, 0x7000, 0, 0},
        {0, 100.0f, 0x7000, 0, 0},  {1, 10.0f, -0x7000, 0x1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ended << " " << c.distance << " " << c.player_yaw);
        Fake<fn::func_802A05B4> solid;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029FF04> ended{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.ended); }};
        Fake<fn::func_8029FEA4> hold;
        AngleDifference diff;
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_words(O + 0x160, {static_cast<uint32_t>(c.angle)});
        h.rdram.write_words(player + 0xC8, {static_cast<uint32_t>(c.player_yaw)});
        // A leftover value, to show that +0xF8 is cleared in every row, whatever the result is.
        h.rdram.write_words(O + 0xF8, {0x1234});
        h.sets({reg::v0}).call(func_802B67D4, {object_pool});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(solid.calls().size(), 1u);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 17u);
        EXPECT_EQ(hold.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(O + 0xF8), 0u);
    }
}

TEST(Group14_154, SpinFromTheAngleToTheOrigin) {
    Harness h;
    setup(h);
    h.rdram.write_words(O + 0x110, {0x00004000}); // s16 +0x112 = 0x4000: a = 0xC000
    plant_sine(h, 0xC000, -0.5f);
    // The cosine table starts 0x1000 bytes after the sine table, which is 0x400 entries of 4 bytes
    // or a quarter turn. Sine and cosine get different sizes here so that swapping them would
    // show.
    h.rdram.plant_table<float>(0x80387000 + 4 * (0xC000 >> 4), {0.75f});
    // The upper half 0x1234 must be ignored: only the low 16 bits, 0xFF9C, count as the speed.
    h.args({child, 0x1234FF9C}).call(func_802B6E40, {object_pool}); // the s16 -100
    // The first word is speed times cosine, -100 x 0.75 = -75. The second is speed times sine with
    // the sign turned, -(-100 x -0.5) = -50.
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(child + 0x114)), -75);
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(child + 0x11C)), -50);
}

TEST(Group14_154, TimedDrive) {
    struct Case {
        int32_t timer;
        int32_t want_speed; // -1: table ended
    };
    // Rows {1, 3, 10}, {0, 2, 20}, {-1, 4, 30} (a kind below 0 counts up too), then the end.
    const Case cases[] = {{4, 15}, {9, 0}, {10, 0}, {15, 10}, {19, 18}, {20, 0}, {25, 20}, {30, -1}};
    // The third column is the timer value at which a row ends, itself excluded, and the second is
    // the change per frame. A kind above 0 counts down to the end: at timer 4, 3 x (10 - 4 - 1) =
    // 15, and at 9 it reaches 0. The other kinds count up from the row's start: at 19, 2 x (19 -
    // 10) = 18, and at 25, 4 x (25 - 20) = 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_8029F95C> find{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); }};
        Fake<fn::func_802B6E40> drive;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_8029FEA4> hold;
        Harness h;
        setup(h);
        // An end time of 0 closes the table, whatever the other two columns hold, so timer 30
        // finds no row.
        put_s16_rows<3>(h, 0x80330480, {{1, 3, 10}, {0, 2, 20}, {-1, 4, 30}, {5, 5, 0}});
        action(h, O, 5, c.timer);
        // Three equal words each at +0x114 and +0xD0 show that the end of the table clears the
        // first and third and leaves the middle one alone.
        h.rdram.write_words(O + 0x114, {7, 7, 7});
        h.rdram.write_words(O + 0xD0, {9, 9, 9});
        h.call(func_802B6EE0, {object_pool});
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x13001920u);
        ASSERT_EQ(drive.calls().size(), c.want_speed >= 0 ? 1u : 0u);
        if (c.want_speed >= 0) {
            EXPECT_EQ(drive.calls()[0].a[0], child);
            EXPECT_EQ(static_cast<int32_t>(drive.calls()[0].a[1]), c.want_speed);
            // A speed of 0 is still passed on to the drive call, but it makes no sound.
            ASSERT_EQ(sound.calls().size(), c.want_speed != 0 ? 1u : 0u);
            if (c.want_speed != 0) {
                EXPECT_EQ(sound.calls()[0].a[0], 0x41150001u);
                EXPECT_EQ(sound.calls()[0].a[1], child + 0x54);
            }
            EXPECT_EQ(h.rdram.word(O + 0x14C), 5u);
        } else {
            EXPECT_EQ(h.rdram.word(O + 0x14C), 0u);
            EXPECT_EQ(h.rdram.word(O + 0x114), 0u);
            EXPECT_EQ(h.rdram.word(O + 0x118), 7u);
            EXPECT_EQ(h.rdram.word(O + 0x11C), 0u);
            EXPECT_EQ(h.rdram.word(O + 0xD0), 0u);
            EXPECT_EQ(h.rdram.word(O + 0xD4), 9u);
            EXPECT_EQ(h.rdram.word(O + 0xD8), 0u);
        }
        EXPECT_EQ(hold.calls().size(), 1u);
        // The hold call must come last, after the drive and the sound or after the reset at the
        // table's end.
        EXPECT_EQ(call_log().back().callee, fn::func_8029FEA4);
    }
    // This fake sets no result, so the search finds no object. Timer 4 would otherwise drive at
    // 15; instead the action returns to 0 and the hold call is still made. No fakes for the drive
    // or the sound are installed.
    Fake<fn::func_8029F95C> none;
    Fake<fn::func_8029FEA4> hold;
    Harness h;
    setup(h);
    action(h, O, 5, 4);
    h.call(func_802B6EE0, {object_pool});
    EXPECT_EQ(h.rdram.word(O + 0x14C), 0u);
    EXPECT_EQ(hold.calls().size(), 1u);
}

TEST(Group14_154, FallenOrLanded) {
    struct Case {
        int32_t action;
        float y;
        uint32_t contact;
        int16_t kind;
        uint32_t want;
    };
    // Fallen means more than 1000.0 below the height at +0x168, so exactly -1000.0 does not count.
    // Landed needs contact bit 0x01 together with kind 1 or 10; contact 0x8 or kind 2 is not
    // enough. Actions 2 and 19 give 0 even when both conditions hold.
    const Case cases[] = {
        {0, -1000.5f, 0, 0, 1}, {0, -1000.0f, 0, 0, 0}, {2, -5000.0f, 1, 1, 0}, {19, -5000.0f, 1, 1, 0},
        {0, 0.0f, 1, 1, 1},     {0, 0.0f, 1, 10, 1},    {0, 0.0f, 0x8, 1, 0},   {0, 0.0f, 1, 2, 0},
        {0, -1000.5f, 1, 2, 1}, // fallen: the floor is not looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << c.y << " " << c.contact << " " << c.kind);
        Harness h;
        setup(h);
        action(h, O, c.action, 0);
        h.rdram.write_f32(O + 0xA4, c.y);
        h.rdram.write_f32(O + 0x168, 0.0f);
        h.rdram.write_words(O + 0xEC, {c.contact});
        put_s16(h, O + 0x1B8, c.kind);
        h.sets({reg::v0}).call(func_802B711C);
        EXPECT_EQ(h.v0(), c.want);
    }
}

TEST(Group14_154, CarriedByThePlayer) {
    struct Case {
        int16_t step;
        uint32_t ended;
        int16_t want_step;
    };
    // Step 0 moves on to 1 at once, step 1 waits for the animation's end, and step 2 stays where
    // it is even when the animation has ended.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{1, 1, 2}, Case{2, 1, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.step << " " << c.ended);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A01D8> start;
        Fake<fn::func_8029FF04> ended{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.ended); }};
        Fake<fn::func_8029F4B4> animation;
        Harness h;
        setup(h);
        // Only bit 0x20000 is taken out: 0x000A0003 becomes 0x00080003, with the other bits kept.
        h.rdram.write_words(O + 0xF4, {0x000A0003});
        // Memory is big-endian, so the step in the low half lands at +0x10E. The 0x7777 in the
        // high half lies at +0x10C, where the player's value must replace it.
        h.rdram.write_words(O + 0x10C, {static_cast<uint32_t>(0x7777'0000 | static_cast<uint16_t>(c.step))});
        h.rdram.write_words(O + 0xEC, {0xFF});
        // The upper halves differ from the lower ones to show the width of each copy. From +0xC4
        // and +0x118 only the low 16 bits are taken, while +0xC8 is copied as a whole word.
        h.rdram.write_words(player + 0xC4, {0x00011234, 0x00022000});
        h.rdram.write_words(player + 0x118, {0xFFFF8765});
        h.call(func_802B72D4, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0xF4), 0x00080003u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x9C)), -1);
        EXPECT_EQ(h.rdram.word(O + 0xEC), 0u);
        EXPECT_EQ(h.rdram.half(O + 0x10A), 0x1234u);
        EXPECT_EQ(h.rdram.half(O + 0x10C), 0x8765u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(O + 0x10E)), c.want_step);
        EXPECT_EQ(h.rdram.word(O + 0xC8), 0x00022000u);
        ASSERT_EQ(sound.calls().size(), c.step == 0 ? 1u : 0u);
        if (c.step == 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50050081u);
            ASSERT_EQ(start.calls().size(), 1u);
            EXPECT_EQ(start.calls()[0].a[0], 3u);
            EXPECT_EQ(start.calls()[0].a[1], 1u);
        }
        // Animation 2 starts exactly when step 1 gives way to step 2. Step 2 with an ended
        // animation must not start it again.
        ASSERT_EQ(animation.calls().size(), c.step == 1 && c.ended ? 1u : 0u);
        if (!animation.calls().empty()) {
            EXPECT_EQ(animation.calls()[0].a[0], 2u);
        }
    }
}

namespace {

// Replaces what the watcher calls, including its three held-state handlers, so that the tests see
// only which one was chosen. The angle to the origin is fixed at 0x2000, which the sight rows are
// built around.
struct WatcherFakes {
    AngleDifference diff;
    Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x2000); }};
    Fake<fn::func_802B71E4> idle;
    Fake<fn::func_802B72D4> carried;
    Fake<fn::func_802B7418> launched;
    Fake<fn::func_802A4F58> align;
};

} // namespace

TEST(Group14_154, SightBits) {
    struct Case {
        const char* name;
        int16_t yaw, to_player;
        float x, z, player_distance;
        uint32_t want_bits;
    };
    // The angle to the origin is 0x2000; sight distance 500.
    const Case cases[] = {
        {"nothing", -0x6000, 0x3000, 3000.0f, 4000.0f, 600.0f, 0x00},
        {"player in sight", 0x1000, 0x3000 - 1, 3000.0f, 4000.0f, 600.0f, 0x02 | 0x04},
        {"player just out of sight", 0x1000, 0x3000, 3000.0f, 4000.0f, 600.0f, 0x04},
        {"origin just out of sight", 0x5800, 0x5800, 3000.0f, 4000.0f, 600.0f, 0x02},
        {"near the origin", -0x6000, 0x3000, 600.0f, 799.0f, 600.0f, 0x10},
        {"at 1000 from the origin", -0x6000, 0x3000, 600.0f, 800.0f, 600.0f, 0x00},
        {"player near", -0x6000, 0x3000, 3000.0f, 4000.0f, 499.0f, 0x08},
        {"player at the sight distance", -0x6000, 0x3000, 3000.0f, 4000.0f, 500.0f, 0x00},
    };
    // Bit 0x02 looks at the angle alone: from yaw 0x1000 the player at 0x2FFF is 0x1FFF off and
    // seen, at 0x3000 he is 0x2000 off and not, and a distance of 600.0 does not matter. For bit
    // 0x04 the origin is 0x1000 off and seen, but at yaw 0x5800 it is 0x3800 off and not. Bit 0x08
    // needs a distance below 500.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatcherFakes fakes;
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0xA0, c.x);
        h.rdram.write_f32(O + 0xA8, c.z);
        h.rdram.write_words(O + 0xC8, {static_cast<uint32_t>(c.yaw)});
        // The low byte starts full, so old sight bits have to be cleared before the new ones are
        // set. The 0x30000 above them must stay.
        h.rdram.write_words(O + 0xF4, {0x300FF});
        h.rdram.write_f32(O + 0x15C, c.player_distance);
        h.rdram.write_words(O + 0x160, {static_cast<uint32_t>(c.to_player)});
        // A held state for which no handler is expected; the handlers have a test of their own
        // below.
        h.rdram.write_words(O + 0x124, {7});
        h.rdram.write_f32(0x80337B48, 500.0f);
        h.call(func_802B75A4, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0xF4), 0x30000u | c.want_bits);
        // The exact comparison works because the squares and their sums fit a float without
        // rounding. For z = 799 the sum is 998401, whose root is just below 1000 and sets bit
        // 0x10; for z = 800 the root is exactly 1000 and does not.
        EXPECT_EQ(h.rdram.f32(O + 0xFC), std::sqrt(c.x * c.x + c.z * c.z));
        ASSERT_EQ(fakes.angle.calls().size(), 1u);
        // Both coordinates are negated because the angle is the one from the object to the origin.
        EXPECT_EQ(fakes.angle.calls()[0].f12, -c.z);
        EXPECT_EQ(fakes.angle.calls()[0].f14, -c.x);
        EXPECT_EQ(h.rdram.half(O + 0x112), 0x2000u);
    }
}

TEST(Group14_154, HeldStateHandlersAndOpacity) {
    struct Case {
        int32_t held, action, opacity;
        int16_t target;
        int want_handler; // 0 idle, 1 carried, 2 launched, -1 none
        int32_t want_opacity;
    };
    // Opacity moves 20 per call towards the target and is limited to 0 and 255, not to the target
    // itself: 100 with target 110 becomes 120. So 250 + 20 stops at 255 and 10 - 20 stops at 0.
    // Action 4 leaves it alone. Held states 2 and 3 share the launched handler, and -1 and 4 run
    // none.
    const Case cases[] = {
        {0, 1, 250, 255, 0, 255},  {1, 1, 100, 50, 1, 80}, {2, 1, 10, 0, 2, 0},  {3, 1, 100, 110, 2, 120},
        {4, 1, 100, 100, -1, 100}, {0, 4, 100, 255, 0, 100}, {-1, 1, 0, 255, -1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.held << " " << c.action << " " << c.opacity << " " << c.target);
        WatcherFakes fakes;
        Harness h;
        setup(h);
        action(h, O, c.action, 0);
        h.rdram.write_words(O + 0x124, {static_cast<uint32_t>(c.held)});
        h.rdram.write_words(O + 0x17C, {static_cast<uint32_t>(c.opacity)});
        put_s16(h, O + 0x1AC, c.target);
        h.call(func_802B75A4, {object_pool});
        EXPECT_EQ(fakes.idle.calls().size(), c.want_handler == 0 ? 1u : 0u);
        EXPECT_EQ(fakes.carried.calls().size(), c.want_handler == 1 ? 1u : 0u);
        EXPECT_EQ(fakes.launched.calls().size(), c.want_handler == 2 ? 1u : 0u);
        EXPECT_EQ(fakes.align.calls().size(), 1u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x17C)), c.want_opacity);
    }
}

TEST(Group14_154, DrawingLayerCallback) {
    constexpr uint32_t node = 0x80309000, block = 0x80309100;
    struct Case {
        uint32_t mode;
        bool held;
        int32_t opacity;
        int16_t flag;
        uint32_t block;
        uint16_t want_flags;
        std::vector<uint32_t> want_words;
    };
    // The high byte of the flags is replaced, by 0x01 at opacity 255 and by 0x05 below it, while
    // the low byte 0xAB stays. The first word pair is written only for a non-zero flag; the
    // closing pair ends both lists. In the fourth row the allocation gives 0: nothing is written
    // and 0 is returned, but the flags have already changed.
    const Case cases[] = {
        {1, false, 255, 0, block, 0x01AB, {0xB8000000, 0}},
        {1, false, 254, 3, block, 0x05AB, {0xB6000000, 0x00020000, 0xB8000000, 0}},
        {1, true, 255, 1, block, 0x01AB, {0xB6000000, 0x00020000, 0xB8000000, 0}},
        {1, false, 100, 0, 0, 0x05AB, {}},
        {2, false, 255, 0, block, 0x77AB, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.held << " " << c.opacity << " " << c.flag);
        Fake<fn::func_80278F2C> take{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.block); }};
        Harness h;
        put_s16(h, node + 2, 0x77AB);
        h.rdram.write_words(0x8032DF00, {O});
        // The plain object gets opacity 255 and flag 0. In the held row that would give the short
        // list, so the longer one expected there shows that the held object was used.
        h.rdram.write_words(O + 0x17C, {255});
        put_s16(h, O + 0x1B2, 0);
        if (c.held) {
            // When the pointer at 0x8032DF04 is set, the object is taken from +0x1C of what it
            // points to, in place of the one at 0x8032DF00.
            h.rdram.write_words(0x8032DF04, {0x80309200});
            h.rdram.write_words(0x80309200 + 0x1C, {child});
        }
        const uint32_t o = c.held ? child : O;
        h.rdram.write_words(o + 0x17C, {static_cast<uint32_t>(c.opacity)});
        put_s16(h, o + 0x1B2, c.flag);
        h.args({c.mode, node, 0}).sets({reg::v0}).call(func_802B7D44, {{node, 4}, {block, 16}});
        EXPECT_EQ(h.v0(), c.want_words.empty() ? 0u : block);
        EXPECT_EQ(h.rdram.half(node + 2), c.want_flags);
        ASSERT_EQ(take.calls().size(), c.mode == 1 ? 1u : 0u);
        if (c.mode == 1) {
            // Sixteen bytes, room for both word pairs, are requested even when only the closing
            // pair is needed.
            EXPECT_EQ(take.calls()[0].a[0], 16u);
        }
        for (size_t i = 0; i < c.want_words.size(); ++i) {
            EXPECT_EQ(h.rdram.word(block + 4 * static_cast<uint32_t>(i)), c.want_words[i]) << i;
        }
    }
}

TEST(Group14_154, RideCounter) {
    struct Case {
        const char* name;
        uint32_t standing_on;
        int32_t q_action, q_184, q_held;
        uint32_t q_f4;
        int32_t flag, count, parameter;
        int16_t step;
        int32_t want_action, want_flag, want_count;
    };
    // Without the flag the count goes back to 0. A start needs +0x184 equal to 1, with action 3 or
    // held state 2, and the same call already counts, 5 to 6. Once set, the flag keeps the count
    // going without those conditions. With parameter 3 and step -5, a count of 31 goes on and 32
    // leads to action 2.
    const Case cases[] = {
        {"thrown off while standing", O, 13, 0, 0, 0x10000, 0, 5, 2, 0, 2, 0, 0},
        {"standing without the bit", O, 13, 0, 0, 0x8000, 0, 5, 2, 0, 7, 0, 0},
        {"someone else stands", child, 13, 0, 0, 0x10000, 0, 5, 2, 0, 7, 0, 0},
        {"started by the action", 0, 3, 1, 0, 0, 0, 5, 2, 0, 7, 1, 6},
        {"started by the held state", 0, 1, 1, 2, 0, 0, 5, 2, 0, 7, 1, 6},
        {"not started without +0x184", 0, 3, 2, 0, 0, 0, 5, 2, 0, 7, 0, 0},
        {"counting ends", 0, 1, 0, 0, 0, 1, 31, 3, -5, 2, 1, 32},
        {"at the end count", 0, 1, 0, 0, 0, 1, 30, 3, -5, 7, 1, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        setup(h);
        const uint32_t q = parent;
        // The ridden object is reached through the pointer at +0xF8, and the count is the word
        // right after it, at +0xFC.
        h.rdram.write_words(O + 0xF8, {q, static_cast<uint32_t>(c.count)});
        action(h, O, 7, 0);
        h.rdram.write_words(O + 0x150, {static_cast<uint32_t>(c.flag)});
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        put_s16(h, 0x8033D2CC, c.step);
        h.rdram.write_words(q + 0x214, {c.standing_on});
        action(h, q, c.q_action, 0);
        h.rdram.write_words(q + 0x184, {static_cast<uint32_t>(c.q_184)});
        h.rdram.write_words(q + 0x124, {static_cast<uint32_t>(c.q_held)});
        h.rdram.write_words(q + 0xF4, {c.q_f4});
        h.call(func_802B7EF0, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_action);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x150)), c.want_flag);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xFC)), c.want_count);
    }
}
