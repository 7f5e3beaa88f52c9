// Object behaviour routines, part B.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Drives a second group of object routines through the same steps of faking callees, planting
// objects, calling and reading memory back. Many tests are tables of cases placed on either side
// of a limit, such as a distance, a timer or a height, so a comparison that changes from below to
// at-or-below makes a row fail. Fakes and Harness are built anew for each row, which keeps
// recorded calls and memory from leaking into the next. Where a routine draws random numbers, the
// fake supplies fixed ones and the fields derived from them are compared exactly.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
constexpr uint32_t child = 0x80203000;

} // namespace

TEST(Group18_107, NewStateOnFrameTwenty) {
    // Frame 19 must neither change the state nor ask for a new one; on frame 20 the state becomes
    // whatever the callee returns, here 6.
    for (int32_t t : {19, 20}) {
        Fake<fn::func_802A3A88> next(returns(6));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, t);
        word(h, obj + 0x14C, 2);
        h.call(func_802BDC7C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), t == 20 ? 6 : 2);
        EXPECT_EQ(next.calls().size(), t == 20 ? 1u : 0u);
    }
}

TEST(Group18_107, WaitsAndPlaysItsMusicByDistance) {
    struct Case {
        float distance;
        uint32_t ready;
        int32_t flag;
        int32_t state, flag_after;
        bool music, stop;
    };
    // Below 400 the ready check decides on state 3. From 400 up to 1000 a flag of 1 starts the
    // music and is cleared. From 1000 on a flag of 0 stops the music and is set again. The last
    // row has the flag already at 1, so the stop is not repeated on each distant frame.
    for (const Case& c : {Case{399.0f, 1, 1, 3, 1, false, false}, Case{399.0f, 0, 1, 0, 1, false, false}, Case{400.0f, 1, 1, 0, 0, true, false},
                          Case{999.0f, 0, 1, 0, 0, true, false}, Case{1000.0f, 0, 0, 0, 1, false, true}, Case{1000.0f, 0, 1, 0, 1, false, false}}) {
        Fake<fn::func_802A05D4> solid;
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802A19C8> hit;
        Fake<fn::func_802A19F0> hurt;
        Fake<fn::func_802BE49C> ready(returns(c.ready));
        Fake<fn::func_80321E48> music;
        Fake<fn::func_80321F48> stop;
        Fake<fn::func_802BDE10> last;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        word(h, obj + 0xF4, c.flag);
        // A nonzero word, so that the clearing of +0x180 can be seen.
        word(h, obj + 0x180, 0x1234);
        h.call(func_802BDEEC, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x130), 0x8000);
        EXPECT_EQ(anim.calls()[0].a[0], 8u);
        EXPECT_EQ(hit.calls()[0].f12, 250.0f);
        EXPECT_EQ(hit.calls()[0].f14, 200.0f);
        EXPECT_EQ(hurt.calls()[0].f12, 150.0f);
        EXPECT_EQ(hurt.calls()[0].f14, 100.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x180), 0u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.flag_after);
        ASSERT_EQ(music.calls().size(), c.music ? 1u : 0u);
        if (c.music) {
            EXPECT_EQ(music.calls()[0].a, (std::array<uint32_t, 4>{11, 0, 255, 1000}));
        }
        ASSERT_EQ(stop.calls().size(), c.stop ? 1u : 0u);
        if (c.stop) {
            EXPECT_EQ(stop.calls()[0].a[0], 50u);
        }
        // Whatever the distance did, this callee ends the frame.
        EXPECT_EQ(callee_order().back(), fn::func_802BDE10);
    }
}

TEST(Group18_107, ShrinksToNothing) {
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8029F430> scale;
    Fake<fn::func_802BE0B8> last;
    Fake<fn::func_802A5524> gone;
    Harness h;
    plant_objects(h);
    // The shrink step is read from memory as a double, so the test has to plant it.
    h.rdram.write_f64(0x80337CA0, 0.3);
    word(h, obj + 0x154, 0);
    word(h, obj + 0x14C, 6);
    std::vector<float> scales;
    // One Harness serves all six frames because the scale at +0xF8 carries over from call to call;
    // only the timer is rewritten.
    for (int t = 0; t < 6; ++t) {
        word(h, obj + 0x154, t);
        h.call(func_802BE150, {whole_obj});
        scales.push_back(h.rdram.f32(obj + 0xF8));
    }
    // Each step subtracts in double and rounds to float when stored. The expected chain does the
    // same, since a chain kept in double could differ in the last bit.
    const float s1 = static_cast<float>(1.0 - 0.3);
    const float s2 = static_cast<float>(static_cast<double>(s1) - 0.3);
    const float s3 = static_cast<float>(static_cast<double>(s2) - 0.3);
    const float s4 = static_cast<float>(static_cast<double>(s3) - 0.3);
    // The scale is tested before the next step is taken, so the values run 0.7, 0.4, 0.1 and then
    // -0.2 for one frame, and only after that 0.
    EXPECT_EQ(scales, (std::vector<float>{s1, s2, s3, s4, 0.0f, 0.0f}));
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x50744081u);
    // Frames 4 and 5 both find nothing left to shrink, and the callee runs on both.
    EXPECT_EQ(gone.calls().size(), 2u);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 7);
    ASSERT_EQ(scale.calls().size(), 6u);
    EXPECT_EQ(scale.calls()[0].f12, s1);
    EXPECT_EQ(last.calls().size(), 6u);
    // Each frame sizes the object before its last step.
    const std::vector<uint32_t> order = callee_order();
    // The list spans all six frames, so its last two entries belong to the final one.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], fn::func_8029F430);
    EXPECT_EQ(order.back(), fn::func_802BE0B8);
}

TEST(Group18_107, WalksNearHomeAndTakesAPartner) {
    struct Case {
        uint32_t near;
        int32_t sub;
        float home;
        uint32_t found;
        float dist;
        int32_t ready;
        int32_t sub_after;
        float speed;
        uint32_t anim;
        bool turned, taken;
    };
    // The two home limits differ, which stops the object from switching back and forth: going out
    // it changes to 1 above 800, and coming back to 0 below 700. Speed and animation follow the
    // value held at the start of the frame, so the first row still stands still. A partner must be
    // nearer than 300 and ready; 299 is taken and 300 is not.
    const Case cases[] = {
        {1, 1, 699.0f, 0, 0.0f, 0, 0, 0.0f, 3, false, false},
        {1, 1, 700.0f, 0, 0.0f, 0, 1, 0.0f, 3, false, false},
        {1, 0, 801.0f, 0, 0.0f, 0, 1, 10.0f, 0, true, false},
        {1, 0, 800.0f, third, 299.0f, 1, 0, 10.0f, 0, true, true},
        {0, 0, 0.0f, third, 300.0f, 1, 0, 0.0f, 3, false, false},
        {0, 0, 0.0f, third, 10.0f, 0, 0, 0.0f, 3, false, false},
    };
    for (const Case& c : cases) {
        const float dist = c.dist;
        const uint32_t found = c.found;
        // The distance comes back through the pointer in a1 and the object found in v0, so the
        // fake must fill in both.
        Fake<fn::func_8029F9EC> find([found, dist](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a1), dist);
            set_gpr(ctx, reg::v0, found);
        });
        Fake<fn::func_8029FC9C> near(returns(c.near));
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802A15AC> home(f0_is(c.home));
        Fake<fn::func_8029E5EC> turn;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x150, c.sub);
        word(h, obj + 0x160, 0x4321);
        word(h, obj + 0x14C, 0);
        word(h, third + 0x124, c.ready);
        // Taking a partner writes one word in the partner itself, its +0x88, so that word is
        // listed beside the object.
        h.call(func_802BEDEC, {whole_obj, {third + 0x88, 4}});
        EXPECT_EQ(find.calls()[0].a[0], 0x130020E8u);
        EXPECT_EQ(near.calls()[0].a[0], 0x130020E0u);
        EXPECT_EQ(near.calls()[0].a[1], bits(1000.0f));
        EXPECT_EQ(s32_at(h, obj + 0x150), c.sub_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        ASSERT_EQ(anim.calls().size(), 1u);
        EXPECT_EQ(anim.calls()[0].a[0], c.anim);
        ASSERT_EQ(turn.calls().size(), c.turned ? 1u : 0u);
        if (c.turned) {
            EXPECT_EQ(turn.calls()[0].a[0], 0x4321u);
            EXPECT_EQ(turn.calls()[0].a[1], 1024u);
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.taken ? 1 : 0);
        EXPECT_EQ(h.rdram.word(third + 0x88), c.taken ? 1u : 0u);
        // The link to the partner, its mark at +0x88 and the new state change together or not at
        // all.
        EXPECT_EQ(h.rdram.word(obj + 0x6C), c.taken ? third : 0u);
    }
}

TEST(Group18_107, SmallStateSetters) {
    for (uint32_t held : {0u, 1u}) {
        Fake<fn::func_802A0154> check(returns(held));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 5);
        h.call(func_802BF424, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), held ? 3 : 5);
        // When held, +0x100 ends up with 5, the same number as the state planted before the call,
        // and the state itself becomes 3.
        EXPECT_EQ(s32_at(h, obj + 0x100), held ? 5 : 0);
    }
    struct Case {
        int16_t mode;
        float dy;
        int32_t state;
    };
    // The height difference has to exceed 2000, so exactly 2000 leaves state 4 alone, and in mode
    // 20 even 5000 does nothing.
    for (const Case& c : {Case{1, 2000.5f, 2}, Case{1, 2000.0f, 4}, Case{20, 5000.0f, 4}}) {
        Harness h;
        plant_objects(h);
        half(h, 0x8032DDF8, c.mode);
        // Both heights are raised by 10 to show that the difference is what counts. The peer's
        // height alone would be 2010 in the second row and would pass.
        h.rdram.write_f32(peer + 0xA4, c.dy + 10.0f);
        h.rdram.write_f32(obj + 0xA4, 10.0f);
        word(h, obj + 0x14C, 4);
        h.call(func_802BFEB8, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
    }
    for (velkor_func_t* f : {func_802BFF20, func_802C0BC4}) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 4);
        h.call(f, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
    }
}

TEST(Group18_107, GroupSpawnByParameter) {
    struct Case {
        int32_t parameter;
        float threshold, distance;
        int16_t mode;
        uint32_t model, count, animations;
        bool spawns;
    };
    // Even parameters spawn 20 and odd ones 5; 0 and 1 use model 185, 2 and 3 model 103. The
    // distance must be below the threshold, so 500 against 500 fails, but mode 20 ignores it and
    // spawns at 900. Parameter 4 spawns nothing in any case, not even in mode 20.
    const Case cases[] = {
        {0, 500.0f, 499.0f, 1, 185, 20, 0x0301C2B0, true},  {1, 500.0f, 500.0f, 1, 185, 5, 0x0301C2B0, false},
        {1, 500.0f, 900.0f, 20, 185, 5, 0x0301C2B0, true},  {2, 100.0f, 50.0f, 1, 103, 20, 0x0600E264, true},
        {3, 100.0f, 50.0f, 1, 103, 5, 0x0600E264, true},    {4, 100.0f, 50.0f, 20, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029EDCC> spawn(returns(child));
        Fake<fn::func_8029F59C> animations;
        Fake<fn::func_802A2FC0> place;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, c.parameter);
        word(h, obj + 0x14C, 0);
        half(h, 0x8032DDF8, c.mode);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // The mask keeps parameter 4 inside the four thresholds by planting its value in entry 0.
        h.rdram.write_f32(0x80337CC8 + 4 * static_cast<uint32_t>(c.parameter & 3), c.threshold);
        h.call(func_802BFCD8, {whole_obj, {child + 0x144, 4}});
        ASSERT_EQ(spawn.calls().size(), c.spawns ? c.count : 0u) << c.parameter;
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.spawns ? 1 : 0);
        // Without a spawn the records are empty, and indexing them below would read past their
        // end.
        if (!c.spawns) {
            continue;
        }
        EXPECT_EQ(spawn.calls()[0].a[1], c.model);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x13002178u);
        // The children inherit the group's parameter. All of them share one address here, so this
        // reads the last one written.
        EXPECT_EQ(s32_at(h, child + 0x144), c.parameter);
        EXPECT_EQ(animations.calls()[0].a, (std::array<uint32_t, 4>{child, c.animations, 0, animations.calls()[0].a[3]}));
        EXPECT_EQ(place.calls()[0].a[0], child);
        EXPECT_EQ(place.calls()[0].a[1], bits(700.0f));
        const std::vector<uint32_t> order = callee_order();
        ASSERT_GE(order.size(), 3u);
        // A child is spawned, given its animations and then placed before the next one is made;
        // the first three calls show the pattern.
        EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.begin() + 3),
                  (std::vector<uint32_t>{fn::func_8029EDCC, fn::func_8029F59C, fn::func_802A2FC0}));
    }
}

TEST(Group18_107, VerticalFollow) {
    struct Case {
        int16_t mode;
        float y, distance_to_target;
        int32_t k;
        bool follows;
        float step;
        float parent_y = 1000.0f, margin = 50.0f;
    };
    // parent at 1000, margin 50: band (850, 2050). The last two: at 2^27 the bounds summed left to
    // right are 134217632 (0x4CFFFFF4) and 134218720 (0x4D00003E), the y in each; the 100 or 1000
    // and the margin summed first give 134217624 (0x4CFFFFF3) and 134218736 (0x4D00003F).
    for (const Case& c : {Case{1, 851.0f, 0.0f, 3, true, 3.0f}, Case{1, 850.0f, 0.0f, 3, false, 0.0f}, Case{1, 2049.0f, 0.0f, 3, true, 3.0f},
                          Case{1, 2050.0f, 0.0f, 3, false, 0.0f}, Case{20, 0.0f, 500.5f, 3, true, 10.0f}, Case{20, 0.0f, 500.0f, 3, true, 3.0f},
                          Case{1, 134217632.0f, 0.0f, 3, false, 0.0f, 134217728.0f, 1.0f},
                          Case{1, 134218720.0f, 0.0f, 3, false, 0.0f, 134217728.0f, 1.0f}}) {
        // Returns the row's distance whatever it is given, so the 500 limit can be tested without
        // matching heights. The argument is checked separately at the end.
        Fake<fn::func_802A3634> abs_fake(f0_is(c.distance_to_target));
        Fake<fn::func_8029E494> follow(f0_is(-5.0f));
        Harness h;
        plant_objects(h);
        half(h, 0x8032DDF8, c.mode);
        word(h, obj + 0x68, third);
        h.rdram.write_f32(third + 0xA4, c.parent_y);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xF8, 77.0f);
        h.rdram.write_f32(obj + 0x10C, c.margin);
        // The step goes in as the integer 3 and must reach the follow routine as the float 3.0.
        h.args({static_cast<uint32_t>(c.k)}).call(func_802BFF68, {whole_obj});
        ASSERT_EQ(follow.calls().size(), c.follows ? 1u : 0u) << c.y;
        if (c.follows) {
            EXPECT_EQ(follow.calls()[0].f12, c.y);
            EXPECT_EQ(follow.calls()[0].f14, 77.0f);
            EXPECT_EQ(follow.calls()[0].a[2], bits(c.step));
            // The height takes whatever the follow routine returns; -5 lies far from the inputs,
            // so a height computed in any other way would show.
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), -5.0f);
        }
        if (c.mode == 20) {
            EXPECT_EQ(abs_fake.calls()[0].f12, c.y - 77.0f);
        }
    }
}

TEST(Group18_107, SwimTowardAndAway) {
    struct Case {
        velkor_func_t* f;
        int32_t t;
        float y, ceiling, other_y;
        float distance;
        float y_after;
        uint32_t steps; // 0 = no follow
        int32_t state;
        float speed = 4.75f; // +0xB8, raised by 0.5 while below +0x108 (5.0)
    };
    // The two routines share one table because their height handling is alike. The ceiling of 300
    // holds the object 50 below it, so 260 is pulled down to 250 with no follow step that frame.
    // In the row with the peer at -50 the difference is 310, over 300, and the height ends at 249.
    const Case cases[] = {
        {func_802C00B4, 5, 100.0f, 300.0f, 0.0f, 500.0f, 100.0f, 2, 0},   // |d| < 500: 2 steps
        {func_802C00B4, 10, 100.0f, 300.0f, 0.0f, 500.0f, 100.0f, 2, 0},  // from frame 10 the slower rate
        {func_802C00B4, 5, 100.0f, 300.0f, 0.0f, 449.0f, 100.0f, 2, 2},   // within 150 of its distance +0x104
        {func_802C00B4, 5, 100.0f, 300.0f, 600.0f, 500.0f, 100.0f, 4, 0}, // |d| = 500: far
        {func_802C00B4, 5, 260.0f, 300.0f, 0.0f, 100.0f, 250.0f, 0, 2},   // under the ceiling; close: state 2
        {func_802C00B4, 5, 260.0f, 300.0f, -50.0f, 100.0f, 249.0f, 0, 2}, // d over 300: one lower
        {func_802C0348, 5, 100.0f, 300.0f, 0.0f, 1000.0f, 100.0f, 2, 1},  // far: state 1
        {func_802C0348, 5, 100.0f, 300.0f, 0.0f, 1000.0f - 0.5f, 100.0f, 2, 0},
        {func_802C0348, 19, 100.0f, 300.0f, 0.0f, 500.0f, 100.0f, 2, 0},
        {func_802C0348, 20, 100.0f, 300.0f, 0.0f, 500.0f, 100.0f, 2, 0, 5.0f}, // the slower rate; at the limit
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029F514> anim;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802BFF68> follow;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_80383CB4> random(f0_is(0.5f));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.t);
        word(h, obj + 0x14C, 0);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xF4, c.ceiling);
        h.rdram.write_f32(peer + 0xA4, c.other_y);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0xFC, 30.0f);
        h.rdram.write_f32(obj + 0x104, 300.0f); // close below 450
        h.rdram.write_f32(obj + 0x110, 499.5f); // far beyond 999.5
        h.rdram.write_f32(obj + 0x108, 5.0f);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        word(h, obj + 0x160, 0x1000);
        word(h, obj + 0x100, 0x300);
        h.call(c.f, {whole_obj});
        // The height aimed at is the peer's plus the 30 at +0xFC, but the far test uses the peer's
        // own height: 100 against 600 is exactly 500, which already takes the larger step.
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.other_y + 30.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        ASSERT_EQ(follow.calls().size(), c.steps ? 1u : 0u);
        if (c.steps) {
            EXPECT_EQ(follow.calls()[0].a[0], c.steps);
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        ASSERT_EQ(turn.calls().size(), 1u);
        ASSERT_EQ(anim.calls().size(), 1u);
        EXPECT_EQ(anim.calls()[0].a[0], 0u);
        if (c.f == func_802C0348) {
            // Moving away turns toward the opposite of the angle at +0x160: 0x1000 + 0x8000 =
            // 0x9000. The turning rate is the object's own from +0x100, whereas the approaching
            // routine uses a fixed 1024.
            EXPECT_EQ(turn.calls()[0].a[0], 0x9000u);
            EXPECT_EQ(turn.calls()[0].a[1], 0x300u);
            EXPECT_EQ(anim.calls()[0].a[1], bits(c.t < 20 ? 4.0f : 1.0f));
            // The limit is tested before the raise and the result is not cut back, so 4.75 becomes
            // 5.25 although the limit is 5. A speed already at 5 stays there.
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed < 5.0f ? c.speed + 0.5f : c.speed);
        } else {
            EXPECT_EQ(turn.calls()[0].a[0], 0x1000u);
            EXPECT_EQ(turn.calls()[0].a[1], 1024u);
            EXPECT_EQ(anim.calls()[0].a[1], bits(c.t < 10 ? 2.0f : 1.0f));
        }
        // These rows start at timer 5 or later. A draw here would replace the planted distances
        // and speeds partway through the movement.
        EXPECT_TRUE(random.calls().empty());
    }
    // First frames draw their random values.
    {
        Fake<fn::func_8029F514> anim;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802BFF68> follow;
        Fake<fn::func_80383CB4> random(randoms({0.5f, 0.25f, 0.5f}));
        Harness h;
        plant_objects(h);
        half(h, 0x8032DDF8, 20);
        // A ceiling this high keeps the height limit from playing any part in the first-frame
        // checks.
        h.rdram.write_f32(obj + 0xF4, 1000.0f);
        h.call(func_802C00B4, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 4.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), 175.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x104), 450.0f);
    }
    // The speed limit r · 4 + 8 + 5 left to right: for r = 0.96185845 it is 0x4186C78C; 8 + 5 first
    // gives 0x4186C78B.
    for (const auto& [third, limit] : {std::pair{0.5f, 15.0f}, std::pair{0.9618584513664246f, 16.847434997558594f}}) {
        Fake<fn::func_8029F514> anim;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802BFF68> follow;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_80383CB4> random(randoms({0.5f, 0.25f, third}));
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xF4, 1000.0f);
        h.call(func_802C0348, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0x110), 150.0f);
        EXPECT_EQ(s32_at(h, obj + 0x100), 1280);
        EXPECT_EQ(h.rdram.f32(obj + 0x108), limit);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x30090081u);
        EXPECT_EQ(anim.calls()[0].a[1], bits(4.0f));
    }
}

TEST(Group18_107, RandomStart) {
    Fake<fn::func_8029F514> anim;
    Fake<fn::func_80383CB4> random(randoms({0.99f, 0.5f, 0.25f}));
    Fake<fn::func_8029F430> scale;
    Harness h;
    plant_objects(h);
    h.rdram.write_f64(0x80337CE0, 0.4);
    h.rdram.write_f64(0x80337CE8, 0.8);
    h.call(func_802C06A8, {whole_obj});
    EXPECT_EQ(anim.calls()[0].a[1], bits(1.0f));
    EXPECT_EQ(s16_at(h, obj + 0x40), 27);
    EXPECT_EQ(h.rdram.f32(obj + 0x10C), 150.0f);
    ASSERT_EQ(scale.calls().size(), 1u);
    // The third draw sets the scale: 0.8 + 0.4 * 0.25 = 0.9. The sum is worked out in double and
    // rounded to float once, at the end.
    EXPECT_EQ(scale.calls()[0].f12, static_cast<float>(0.8 + 0.4 * 0.25));
    EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
}

TEST(Group18_107, CirclesNearHome) {
    struct Case {
        float home, distance, luck;
        uint32_t touched;
        int32_t state;
        bool new_target;
    };
    // Beyond 800 from home the object picks a new angle, so 801 does and 800 does not. State 2
    // needs a distance below 200 together with luck below 0.5; 200 fails the one and 0.5 the
    // other. A touch bit of 0x8000 gives state 2 by itself, even at 999.
    for (const Case& c : {Case{801.0f, 199.0f, 0.49f, 0, 2, true}, Case{800.0f, 200.0f, 0.49f, 0, 0, false}, Case{0.0f, 199.0f, 0.5f, 0, 0, false},
                          Case{0.0f, 999.0f, 0.9f, 0x8000, 2, false}}) {
        Fake<fn::func_802C0C0C> follow;
        Fake<fn::func_802A15AC> home(f0_is(c.home));
        Fake<fn::func_802A2748> home_angle(returns(0x7777));
        Fake<fn::func_8029E5EC> turn;
        Harness h;
        plant_objects(h);
        // Frame 3 is past the opening draw, so the planted luck stays in place.
        word(h, obj + 0x154, 3);
        h.rdram.write_f32(obj + 0xA4, 0.0f);
        h.rdram.write_f32(obj + 0xF4, 1000.0f);
        h.rdram.write_f32(peer + 0xA4, 600.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0x108, c.luck);
        word(h, obj + 0x134, static_cast<int32_t>(c.touched));
        word(h, obj + 0x160, 0x1111);
        h.call(func_802C0D44, {whole_obj});
        ASSERT_EQ(follow.calls().size(), 1u);
        EXPECT_EQ(follow.calls()[0].a[0], 4u); // |d| = 600
        EXPECT_EQ(s32_at(h, obj + 0x160), c.new_target ? 0x7777 : 0x1111);
        ASSERT_EQ(turn.calls().size(), 1u);
        // The new angle is stored before the turn, so the object already heads home on the frame
        // that finds it too far out.
        EXPECT_EQ(turn.calls()[0].a[0], c.new_target ? 0x7777u : 0x1111u); // toward the angle kept at +0x160
        EXPECT_EQ(turn.calls()[0].a[1], 256u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
    }
    // The first frame draws the speed (r x 2 + 2) and the luck +0x108, which the close test reads.
    Fake<fn::func_80383CB4> random(randoms({0.75f, 0.25f}));
    Fake<fn::func_802C0C0C> follow;
    Fake<fn::func_802A15AC> home(f0_is(0.0f));
    Fake<fn::func_8029E5EC> turn;
    Harness h;
    plant_objects(h);
    word(h, obj + 0x154, 0);
    h.rdram.write_f32(obj + 0xF4, 1000.0f);
    h.rdram.write_f32(obj + 0x15C, 199.0f);
    // A luck just above 1 would fail the close test. State 2 can therefore come only from the 0.25
    // drawn in this same call, which shows that the draw happens before the test.
    word(h, obj + 0x108, 0x3F800001);
    h.call(func_802C0D44, {whole_obj});
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 3.5f);
    EXPECT_EQ(h.rdram.f32(obj + 0x108), 0.25f);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 2); // unlucky and close
}

TEST(Group18_107, SpawnByKey) {
    constexpr uint32_t table = 0x80206000;
    struct Case {
        uint32_t key;
        bool spawns;
        uint32_t model, behaviour, parameter_word, flags;
    };
    // Only the low byte of the key counts, so 0xFF42 finds entry 0x42. The first entry also adds
    // flag 0x4000, the second leaves the flags alone. Neither failing key changes the object.
    for (const Case& c : {Case{0x41, true, 122, 0x13001111, 0x07000001, 0x4010}, Case{0xFF42, true, 50, 0x13002222, 0x09000001, 0x0010},
                          Case{0x44, false, 0, 0, 0x00000001, 0x0010}, Case{0x63, false, 0, 0, 0x00000001, 0x0010}}) {
        Fake<fn::func_8029EDCC> spawn(returns(child));
        Harness h;
        plant_objects(h);
        // An entry has eight bytes: the key, a zero, the byte for the top of +0x188, the model and
        // a four-byte behaviour address. Key 0x63 ends the list, so 0x44 behind it must not be
        // found, and asking for 0x63 itself spawns nothing.
        h.rdram.write(table, {0x41, 0, 7, 122, 0x13, 0x00, 0x11, 0x11, 0x42, 0, 9, 50, 0x13, 0x00, 0x22, 0x22, 0x63, 0, 0, 0, 0, 0, 0, 0,
                              0x44, 0, 1, 1, 0x13, 0, 0, 0});
        word(h, obj + 0x188, 1);
        word(h, obj + 0x8C, 0x10);
        word(h, peer + 0xC8, 0x2468);
        h.args({table, c.key}).call(func_802C17BC, {whole_obj, {child, 0x260}});
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        // Only the top byte is replaced: 1 becomes 0x07000001, with the lower three bytes kept.
        EXPECT_EQ(h.rdram.word(obj + 0x188), c.parameter_word);
        EXPECT_EQ(h.rdram.word(obj + 0x8C), c.flags);
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a[0], obj);
            EXPECT_EQ(spawn.calls()[0].a[1], c.model);
            EXPECT_EQ(spawn.calls()[0].a[2], c.behaviour);
            EXPECT_EQ(h.rdram.f32(child + 0xB0), 20.0f);
            EXPECT_EQ(h.rdram.f32(child + 0xB8), 3.0f);
            // The new object takes the peer's heading, so it flies off the way the peer faces.
            EXPECT_EQ(s32_at(h, child + 0xC8), 0x2468);
        }
    }
    // A key listed twice spawns once, from its first entry.
    Fake<fn::func_8029EDCC> spawn(returns(child));
    Harness h;
    plant_objects(h);
    // The second entry differs in its model, behaviour and parameter byte, so a search that ran on
    // would show up as model 50 or as 0x09 at the top of +0x188.
    h.rdram.write(table, {0x41, 0, 7, 122, 0x13, 0x00, 0x11, 0x11, 0x41, 0, 9, 50, 0x13, 0x00, 0x22, 0x22, 0x63, 0, 0, 0, 0, 0, 0, 0});
    word(h, obj + 0x188, 1);
    h.args({table, 0x41}).call(func_802C17BC, {whole_obj, {child, 0x260}});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[1], 122u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x13001111u);
    EXPECT_EQ(h.rdram.word(obj + 0x188), 0x07000001u);
}
