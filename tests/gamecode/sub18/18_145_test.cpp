// Region trigger, guide object and linked-list owner search.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Object record as start and length for the trigger and guide tests; the list test names single
// words instead.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

// func_8029E530's contract.
} // namespace

// func_80303A20 calls func_80257640 only while the other object's position is inside a box. The
// tested limits are all exclusive: x between -544 and 500, y above 800, z between -2000 and -177.
// Each refused row breaks a single limit, except the one at x 499, which is refused for y at
// exactly 800.
TEST(Group18_145, BoxTrigger) {
    struct Case {
        float x, y, z;
        uint32_t started;
        bool asked;
        int32_t state;
    };
    // x bound 500
    for (const Case& c : {Case{0.0f, 801.0f, -1000.0f, 1, true, 1}, Case{-544.0f, 801.0f, -1000.0f, 1, false, 0},
                          Case{499.0f, 800.0f, -1000.0f, 1, false, 0}, Case{500.0f, 900.0f, -1000.0f, 1, false, 0},
                          Case{0.0f, 900.0f, -2000.0f, 1, false, 0}, Case{0.0f, 900.0f, -177.0f, 1, false, 0},
                          Case{0.0f, 900.0f, -178.0f, 2, true, 0}}) {
        Fake<fn::func_80257640> handover(returns(c.started));
        Harness h;
        plant_objects(h);
        floats(h, peer + 0xA0, {c.x, c.y, c.z});
        // Only the upper x limit is planted; the test sets no memory for the other limits.
        h.rdram.write_f32(0x80338B1C, 500.0f);
        h.call(func_80303A20, {whole_obj});
        // Being asked is not enough: answer 1 moves the object to state 1, while answer 2 leaves
        // it in state 0.
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.x << " " << c.y << " " << c.z;
        ASSERT_EQ(handover.calls().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(handover.calls()[0].a[0], 2u);
        }
    }
}

// The same callee as in BoxTrigger, read the other way round: here answer 1 keeps the object
// waiting in state 1 and answer 2 places it and moves it to state 2.
TEST(Group18_145, GuideAppears) {
    for (uint32_t r : {1u, 2u}) {
        Fake<fn::func_80257640> handover(returns(r));
        Fake<fn::func_8029EFFC> child;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 1);
        h.call(func_80303B08, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), r == 2 ? 2 : 1);
        ASSERT_EQ(child.calls().size(), r == 2 ? 1u : 0u);
        if (r == 2) {
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1800.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 2400.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), -2400.0f);
            EXPECT_EQ(s32_at(h, obj + 0xC4), 0x4000);
            // Starting speed, and next to it the distance that func_80303C14 shortens by 50 with a
            // request.
            EXPECT_EQ(h.rdram.f32(obj + 0xF8), 60.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xFC), 1000.0f);
            EXPECT_EQ(child.calls()[0].a, (std::array<uint32_t, 4>{1, 0, 0, 0}));
            // The first stack value is a float, so it is compared as bits; the parent comes
            // second.
            EXPECT_EQ(child.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{bits(2.0f), obj, 142, 0x13004988}));
        }
    }
}

// func_80303C14 picks a pitch and a yaw target, then turns and moves. When leaving, it speeds up
// by 3 toward fixed angles. At speed 0 it keeps its angles and waits for the exchange to answer 1.
// Otherwise it faces the other object when farther than 2500 and leads it when nearer, with a
// request and more speed below 1000.
TEST(Group18_145, GuideFlight) {
    struct Case {
        int32_t leaving;
        float speed, distance;
        uint32_t exchanged;
        int32_t other_angle;
        int32_t heading;
        // Arguments are compared as raw 32-bit registers, hence the casts: -0x3000 arrives as
        // 0xFFFFD000.
        uint32_t pitch_target, yaw_target;
        float speed_after;
        int32_t leaving_after;
        bool gone, request;
    };
    // vanish beyond 3000; wait beyond 2500; pitch C4 0x100, heading C8 as given, toward other 0x2000, D0 from the fake 0x0123
    const Case cases[] = {
        {1, 30.0f, 3001.0f, 0, 0, 0x2100, static_cast<uint32_t>(-0x3000), static_cast<uint32_t>(-0x6000), 33.0f, 1, true, false},
        {1, 30.0f, 3000.0f, 0, 0, 0x2100, static_cast<uint32_t>(-0x3000), static_cast<uint32_t>(-0x6000), 33.0f, 1, false, false},
        {0, 0.0f, 100.0f, 1, 0, 0x2100, 0x100, 0x2100, 0.0f, 1, false, false},
        {0, 0.0f, 100.0f, 0, 0, 0x2100, 0x100, 0x2100, 0.0f, 0, false, false},
        {0, 10.0f, 2501.0f, 0, 0, 0x2100, 0x100, 0x2000, 10.0f, 0, false, false},
        {0, 10.0f, 2500.0f, 0, 0, 0x2100, 0x0123, 0x2000 + (0x4000 - 0x0400), 10.0f, 0, false, false}, // not beyond: leads
        {0, 10.0f, 999.0f, 0, 0, 0x2100, 0x0123, 0x2000 + (0x4000 - 0x0400), 11.0f, 0, false, true},
        {0, 10.0f, 999.0f, 0, 0, 0x1F00, 0x0123, static_cast<uint32_t>(0x2000 - (0x4000 - 0x0400)), 11.0f, 0, false, true},
        {0, 10.0f, 999.0f, 0, 0, 0x2000, 0x0123, 0x2000 + (0x4000 - 0x0400), 11.0f, 0, false, true}, // facing: 0 is not negative
        {0, 10.0f, 999.0f, 0, 0, 0xA100, 0x0123, static_cast<uint32_t>(0x2000 - (0x4000 - 0x0400)), 11.0f, 0, false, true}, // 0x8100 as s16
        {0, 10.0f, 499.0f, 0, 0x2000 + 0x7000, 0x2100, 0x0123, 0x2000 + (0x4000 - 0x0400), 11.0f, 0, false, true}, // 0x7000: not past it
        {0, 10.0f, 499.0f, 0, 0x2000 + 0x7001, 0x2100, 0x0123, 0x2000 + (0x4000 - 0x0400), 6.0f, 0, false, true},
        {0, 10.0f, 500.0f, 0, 0x2000 + 0x7001, 0x2100, 0x0123, 0x2000 + (0x4000 - 0x0400), 11.0f, 0, false, true}, // not below 500
        {0, 10.0f, 1000.0f, 0, 0, 0x2100, 0x0123, 0x2000 + (0x4000 - 0x0400), 10.0f, 0, false, false},
    };
    // The side of the lead follows the sign of heading - 0x2000, taken as 16 bits. Heading 0x2100
    // gives +0x100 and the target 0x2000 + 0x3C00 = 0x5C00; heading 0x1F00 gives -0x100 and the
    // target 0x2000 - 0x3C00 = -0x1C00.
    for (const Case& c : cases) {
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802FA4C4> vertical(returns(0x0123));
        Fake<fn::func_802FA544> approach(approach_f32);
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A4BE4> exchange(returns(c.exchanged));
        // This angle is taken off the quarter turn 0x4000, which leaves the 0x3C00 used in the yaw
        // targets.
        Fake<fn::func_8037A9A8> angle(returns(0x0400));
        Fake<fn::func_803219AC> request;
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_8029E530> rate(turn_angle);
        Fake<fn::func_802FA660> turn_pitch;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802FA1F8> split;
        Fake<fn::func_802A2644> move;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x100, c.leaving);
        h.rdram.write_f32(obj + 0xF8, c.speed);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0xFC, 300.0f);
        word(h, obj + 0xC4, 0x100);
        word(h, obj + 0xC8, c.heading);
        word(h, obj + 0x160, 0x2000);
        word(h, peer + 0xD4, c.other_angle);
        // The turn calls below expect 2000 and 100, so both values have risen by 100 before they
        // are passed on.
        half(h, obj + 0x1AC, 1900);
        half(h, obj + 0x1AE, 0);
        h.rdram.write_f32(0x80338B20, 3000.0f);
        h.rdram.write_f32(0x80338B24, 2500.0f);
        h.call(func_80303C14, {whole_obj});
        EXPECT_EQ(sound.calls()[0].a[0], 0x60028001u);
        EXPECT_EQ(vertical.calls()[0].f12, 120.0f);
        EXPECT_EQ(vertical.calls()[0].a[1], 0u);
        EXPECT_EQ(s32_at(h, obj + 0xD0), 0x0123);
        EXPECT_EQ(s32_at(h, obj + 0xD4), 0x2000);
        EXPECT_EQ(remove.calls().size(), c.gone ? 1u : 0u);
        for (const Call& e : exchange.calls()) { // the exchange turns toward the other object first
            EXPECT_EQ(e.a, (std::array<uint32_t, 4>{2, 1, 162, 34}));
        }
        EXPECT_EQ(s32_at(h, obj + 0x100), c.leaving_after);
        // Below 500 with the other object's angle more than 0x7000 off, the speed ends at 6
        // instead of 11; both conditions are needed.
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.speed_after) << c.distance;
        ASSERT_EQ(request.calls().size(), c.request ? 1u : 0u);
        if (c.request) {
            EXPECT_EQ(request.calls()[0].a, (std::array<uint32_t, 4>{0, 0x0F22, 0, request.calls()[0].a[3]}));
            EXPECT_EQ(s32_at(h, obj + 0x104), 1);
            EXPECT_EQ(h.rdram.f32(obj + 0xFC), 250.0f);
            // The angle still uses the 300 held on entry, although +0xFC ends at 250. At distance
            // 999 the second value is 699.
            EXPECT_EQ(angle.calls()[0].f12, 300.0f);
            EXPECT_EQ(angle.calls()[0].f14, c.distance - 300.0f);
        }
        EXPECT_EQ(turn_pitch.calls()[0].a[0], c.pitch_target);
        EXPECT_EQ(turn_pitch.calls()[0].a[1], 2000u);
        EXPECT_EQ(s16_at(h, obj + 0x1AC), 2000);
        EXPECT_EQ(turn.calls()[0].a[0], c.yaw_target) << c.distance << " " << c.heading;
        EXPECT_EQ(turn.calls()[0].a[1], 100u);
        // The split gets the speed already changed in this call, for example 33 and not 30 when
        // leaving.
        EXPECT_EQ(split.calls()[0].f12, c.speed_after);
        // The movement also runs in the row where the object has just been removed.
        EXPECT_EQ(move.calls().size(), 1u);
    }
}

// func_803041A0 walks a ring through +0x60 and links the active objects of one kind through +0x68.
// Each match points back to the one before it and the last is returned, so the chain runs in
// reverse: d, then a, then 0.
TEST(Group18_145, ChainsTheActiveObjectsOfAKind) {
    constexpr uint32_t heads = 0x80220000, a = 0x80221000, b = 0x80222000, c = 0x80223000, d = 0x80224000;
    // Sets the top bit, so argument 0x13001000 is compared with the planted kinds as 0x93001000.
    Fake<fn::func_80277F50> seg([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) | 0x80000000u); });
    Fake<fn::func_8029F914> list_number(returns(3));
    Harness h;
    word(h, 0x803610E8, heads);
    // List heads lie 104 bytes apart, and the list number 3 from the fake gives heads + 312.
    const uint32_t head = heads + 3 * 104;
    word(h, head + 0x60, a);
    for (auto [o, next, kind, active] : {std::tuple{a, b, 0x93001000u, 1}, std::tuple{b, c, 0x93002000u, 1}, std::tuple{c, d, 0x93001000u, 0},
                                         std::tuple{d, head, 0x93001000u, 1}}) {
        word(h, o + 0x60, static_cast<int32_t>(next));
        word(h, o + 0x20C, static_cast<int32_t>(kind));
        half(h, o + 0x74, active);
        // A marker, so that an untouched link can be told from one set to 0.
        word(h, o + 0x68, 0x5555);
    }
    // Just the links of a and d are named, the two words this walk rewrites.
    h.sets({reg::v0}).args({0x13001000}).call(func_803041A0, {{a + 0x68, 4}, {d + 0x68, 4}});
    EXPECT_EQ(list_number.calls()[0].a[0], 0x93001000u);
    EXPECT_EQ(h.v0(), d);
    EXPECT_EQ(h.rdram.word(a + 0x68), 0u);
    EXPECT_EQ(h.rdram.word(d + 0x68), a);
    EXPECT_EQ(h.rdram.word(b + 0x68), 0x5555u);
    EXPECT_EQ(h.rdram.word(c + 0x68), 0x5555u); // inactive: kept
    // An empty list gives 0; a broken ring ends at the object count.
    Harness e;
    word(e, 0x803610E8, heads);
    // An empty list is a head linked to itself.
    word(e, head + 0x60, head);
    e.sets({reg::v0}).args({0x13001000}).call(func_803041A0);
    EXPECT_EQ(e.v0(), 0u);
    Harness r;
    word(r, 0x803610E8, heads);
    word(r, head + 0x60, a);
    word(r, a + 0x60, b);
    // a and b point at each other and never lead back to the head, so comparing with the head
    // alone would loop forever.
    word(r, b + 0x60, a);
    r.sets({reg::v0}).args({0x13001000}).call(func_803041A0);
    EXPECT_EQ(r.v0(), 0u);
    // A next link of 0 ends the walk.
    Harness z;
    word(z, 0x803610E8, heads);
    word(z, head + 0x60, a);
    word(z, a + 0x60, 0);
    word(z, a + 0x20C, static_cast<int32_t>(0x93001000u));
    half(z, a + 0x74, 1);
    z.sets({reg::v0}).args({0x13001000}).call(func_803041A0, {{a + 0x68, 4}});
    // The object that holds the zero link is still chained and returned.
    EXPECT_EQ(z.v0(), a);
    EXPECT_EQ(z.rdram.word(a + 0x68), 0u);
}
