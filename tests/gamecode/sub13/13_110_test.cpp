// Pelbo's action steps on a climbable object.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The three routines tested here take this record. The first compares two heights held in it and
// marks bit 0x2000 at 0x08, the second moves pelbo along the pole or changes the action, and the
// third starts a fall. The pole is reached through 0x80 and pelbo through 0x88.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
const uint32_t pole = object_at(1);
// These blocks lie 0x100 apart, so the few fields planted in one cannot overlap the next. The step
// reaches the view through the area, and the stick straight from the record.
constexpr uint32_t area = 0x80300000;
constexpr uint32_t view = 0x80300100;
constexpr uint32_t stick = 0x80300200;

// The answer is the same whatever comes in, so the argument has to be checked separately.
void resolve_body(uint8_t*, velkor_context* ctx) { returns(ctx, 0x80402AA4); }

} // namespace

TEST(Group13_110, HighUpOnTheClimbableObject) {
    struct Case {
        uint32_t script;
        int16_t level;
        float height;
        uint32_t marked;
    };
    const Case cases[] = {{0x80402AA4, 8, 250.5f, 0x2000}, {0x80402AA4, 8, 250, 0}, {0x80402AA4, 5, 100.5f, 0x2000},
                          {0x80402AA4, 5, 100, 0},         {0x80402AA8, 5, 900, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80277F50> resolve(resolve_body);
        Harness h;
        h.rdram.write_words(m + 0x08, {1});
        h.rdram.write_words(m + 0x80, {pole});
        h.rdram.write_words(pole + 0x20C, {c.script});
        write_s16(h, 0x8032DDF8, c.level);
        // The stored height is absolute. 300 less the base of 50 is 250 and gives no mark; a
        // routine that ignored the base would see 300 and set it.
        h.rdram.write_f32(m + 0x40, 50 + c.height);
        h.rdram.write_f32(m + 0x70, 50);
        h.args({m}).call(func_8025DD70, {{m + 0x08, 4}});
        EXPECT_EQ(h.rdram.word(m + 0x08), 1 | c.marked) << c.level << " " << c.height;
        EXPECT_EQ(resolve.calls()[0].a[0], 0x13002AA4u);
    }
}

// A value of 255 at 0xAE leaves with -2 at 0x54, input 2 leaves with the facing turned round
// (0x3000 + 0x8000 = 0xB000), and a stick below 8 changes the action as well. If none of these
// holds the step moves and returns 0.
TEST(Group13_110, MoveAlongTheClimbableObject) {
    struct Case {
        int16_t value;
        uint16_t input;
        float stick_y;
        uint32_t action;
        uint32_t stuck;
        uint16_t facing_after;
    };
    // View direction 0x4000, facing 0x3000; the approach returns half the difference.
    const Case cases[] = {
        {255, 0, 20, 0x010208B6, 0, 0x3000}, {256, 2, 20, 0x03000886, 0, 0xB000}, {256, 0, 7.9f, 0x08100340, 0, 0x3000},
        {256, 0, 8, 0, 0, 0x3800},           {256, 0, 16, 0, 1, 0x3800},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80277F50> resolve(resolve_body);
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        // The gap 0x4000 - 0x3000 = 0x1000 goes in and 0x800 comes back, so the new facing is
        // 0x4000 - 0x800 = 0x3800.
        Fake<fn::func_8037A860> approach([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) / 2); });
        Fake<fn::func_8025DF04> step([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.stuck); });
        Fake<fn::func_80250B04> animation;
        Fake<fn::func_8025DE1C> after;
        Harness h;
        write_s16(h, m + 0xAE, c.value);
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        write_s16(h, m + 0x2E, 0x3000);
        h.rdram.write_words(m + 0x80, {pole});
        h.rdram.write_words(m + 0x88, {pelbo});
        h.rdram.write_words(m + 0x90, {area});
        h.rdram.write_words(m + 0x9C, {stick});
        h.rdram.write_words(area + 0x24, {view});
        write_s16(h, view + 0x02, 0x4000);
        h.rdram.write_f32(stick + 0x08, c.stick_y);
        // The 3 is there to be cleared, and the 100 to grow by an eighth of the stick: 101 for a
        // stick of 8, 102 for 16.
        h.rdram.plant_table<float>(pelbo + 0x10C, {3, 100});
        h.sets({reg::v0}).args({m}).call(func_8025E5A8, {{m + 0x2E, 2}, {m + 0x54, 4}, {pelbo + 0x10C, 8}, {m + 0x08, 4}});
        EXPECT_EQ(h.v0(), c.action != 0 ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(m + 0x2E), c.facing_after);
        if (c.action != 0) {
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, c.action, 0}));
            EXPECT_EQ(resolve.calls().size(), c.action == 0x08100340 ? 0u : 1u); // the height check ran
            if (c.action == 0x010208B6) {
                EXPECT_EQ(h.rdram.f32(m + 0x54), -2.0f);
            }
            continue;
        }
        EXPECT_EQ(h.rdram.f32(pelbo + 0x110), 100 + c.stick_y * 0.125f);
        EXPECT_EQ(h.rdram.f32(pelbo + 0x10C), 0.0f);
        EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{0x1000, 0, 1024, 1024}));
        EXPECT_EQ(step.calls()[0].a[1], 0u);
        // A nonzero answer from func_8025DF04 skips the animation, yet the position and facing
        // still change.
        if (c.stuck == 0) {
            // The third argument grows with the stick: 8 * 16384 = 0x20000.
            EXPECT_EQ(a3(animation.calls()[0]), (std::array<uint32_t, 3>{m, 5, static_cast<uint32_t>(c.stick_y * 16384)}));
            EXPECT_EQ(after.calls()[0].a[1], 1u);
        } else {
            EXPECT_TRUE(animation.calls().empty());
        }
    }
}

// Input 4 hands over to func_8025F384 and returns its 1, with no sound and no fall call. Without
// it the step makes both calls, writes 1 at 0x1C and returns 0.
TEST(Group13_110, StartAFall) {
    for (uint16_t input : {4, 0}) {
        Fake<fn::func_8025F384> let_go([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_80251120> sound;
        Fake<fn::func_8025F644> fall;
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {input});
        h.sets({reg::v0}).args({m}).call(func_8025FA64, {{m + 0x1C, 4}});
        if (input != 0) {
            EXPECT_EQ(h.v0(), 1u);
            EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_8025F384});
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(a3(sound.calls()[0]), (std::array<uint32_t, 3>{m, 0x2408C081, 0x20000}));
        EXPECT_EQ(a3(fall.calls()[0]), (std::array<uint32_t, 3>{m, 28, 0x0800034B}));
        EXPECT_EQ(h.rdram.word(m + 0x1C), 1u);
    }
}
