// Pelbo's object interactions.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t m = 0x8033B170;
// Slot 0 is the object that m + 0x88 points to in the tests that need it. The other two slots keep
// the object handled and a second candidate apart from it.
const uint32_t pelbo = object_at(0);
const uint32_t obj = object_at(1);
const uint32_t other = object_at(2);



} // namespace

// The helper receives the z difference first and the x difference second: 27.5 - 20 = 7.5 and 4 -
// 10 = -6. The height 99 plays no part. The sign-extended result must come back as it is.
TEST(Group13_105, AngleToAnObject) {
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFFC000); });
    Harness h;
    h.rdram.plant_table<float>(m + 0x3C, {10, 0, 20});
    h.rdram.plant_table<float>(obj + 0xA0, {4, 99, 27.5f});
    h.sets({reg::v0}).args({m, obj}).call(func_8024C16C);
    EXPECT_EQ(h.v0(), 0xFFFFC000u);
    EXPECT_EQ(angle.calls()[0].f12, 7.5f);
    EXPECT_EQ(angle.calls()[0].f14, -6.0f);
}

// The object is compared with the address resolved from 0x13000708. Only when its + 0x20C matches
// does func_8024934C run, and it has to run before the link to 0x1300346C.
TEST(Group13_105, DropTheHeldObject) {
    for (bool carried : {true, false}) {
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80401000); });
        Fake<fn::func_8024934C> carried_end;
        Fake<fn::func_8029E1B0> link;
        Harness h;
        constexpr uint32_t drop = 0x80300000;
        h.rdram.write_words(m + 0x7C, {obj});
        h.rdram.write_words(m + 0x98, {drop});
        // Only x and z of this point are used. The height comes from m + 0x40, so the object ends
        // at -5, 77, 6 and not at height 0.
        h.rdram.plant_table<float>(drop + 0x18, {-5, 0, 6});
        h.rdram.write_f32(m + 0x40, 77);
        write_s16(h, m + 0x2E, -0x100);
        h.rdram.write_words(obj + 0x20C, {carried ? 0x80401000u : 0x80402000u});
        h.args({m}).call(func_8024C6C0, {{m + 0x7C, 4}, {obj + 0xA0, 12}, {obj + 0xC8, 4}});
        std::vector<fn::Id> expected = {fn::func_80277F50, fn::func_8029E1B0};
        if (carried) {
            expected.insert(expected.begin() + 1, fn::func_8024934C);
        }
        EXPECT_EQ(callees(), expected);
        EXPECT_EQ(resolve.calls()[0].a[0], 0x13000708u);
        EXPECT_EQ(link.calls()[0].a[0], obj);
        EXPECT_EQ(link.calls()[0].a[1], 0x1300346Cu);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), -5.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 77.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 6.0f);
        // The halfword angle -0x100 is widened to a signed word, which gives 0xFFFFFF00.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xFFFFFF00u);
        EXPECT_EQ(h.rdram.word(m + 0x7C), 0u);
    }
    // With nothing held the routine makes no calls and writes nothing.
    Harness h;
    h.args({m}).call(func_8024C6C0);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

TEST(Group13_105, TouchingObjectOfAType) {
    struct Case {
        int16_t count;
        uint32_t type, found;
    };
    // The count limits the search: with count 1 the second object is not found although its
    // pointer is there. The count is signed, so -3 means none; read as unsigned it would be 65533
    // and the first object would match.
    const Case cases[] = {{2, 0x40, other}, {2, 0x10, obj}, {1, 0x40, 0}, {0, 0x10, 0}, {-3, 0x10, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(m + 0x88, {pelbo});
        write_s16(h, pelbo + 0x76, c.count);
        h.rdram.write_words(pelbo + 0x78, {obj, other});
        h.rdram.write_words(obj + 0x130, {0x10});
        h.rdram.write_words(other + 0x130, {0x40});
        h.sets({reg::v0}).args({m, c.type}).call(func_8024CBFC);
        EXPECT_EQ(h.v0(), c.found);
    }
}

TEST(Group13_105, BounceOffAnObject) {
    Fake<fn::func_8031EB00> sound;
    Harness h;
    h.rdram.write_words(m + 0x88, {pelbo});
    h.rdram.write_words(m + 0x04, {0x00000111});
    h.rdram.write_f32(obj + 0xA4, 40);
    h.rdram.write_f32(obj + 0x1FC, 2.5f);
    // After two integer arguments a float travels in a general register, so it is passed as its
    // bit pattern.
    h.args({m, obj, f32_to_bits(30)}).call(func_8024D0B4, {{m + 0x04, 4}, {m + 0x40, 4}, {m + 0x4C, 4}});
    // The new height is the object's height plus its + 0x1FC value, 40 + 2.5. The third argument
    // becomes the value at m + 0x4C, and bit 0x100 leaves the flags word.
    EXPECT_EQ(h.rdram.f32(m + 0x40), 42.5f);
    EXPECT_EQ(h.rdram.f32(m + 0x4C), 30.0f);
    EXPECT_EQ(h.rdram.word(m + 0x04), 0x11u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x0459B081u);
    EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
}

TEST(Group13_105, ThrownBack) {
    // The first value is the action this routine sets itself. When it is already current, the call
    // returns 0 and touches nothing, so being thrown back does not restart.
    for (uint32_t action : {0x010208B8u, 0x0C400201u, 0x000004A8u}) {
        // Drops the held object; in action 0x04A8 clears the used object's +0x134 and stamps its +0x110.
        Fake<fn::func_8024C894> drop([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t p = gpr(ctx, reg::a0);
            if (lw(rdram, p + 0x0C) == 0x04A8) {
                sw(rdram, lw(rdram, p + 0x80) + 0x134, 0);
                sw(rdram, lw(rdram, p + 0x80) + 0x110, lw(rdram, 0x8032D5D4));
            }
        });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802521A0> view;
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        h.rdram.write_words(m + 0x0C, {action});
        h.rdram.write_words(m + 0x88, {pelbo});
        h.rdram.write_words(obj + 0xC8, {0x00016000});
        h.rdram.write_words(0x80336410, {0x41200000});
        h.rdram.write_words(m + 0x80, {obj}); // the used object before: this one, cleared first when in 0x04A8
        h.rdram.write_words(0x8032D5D4, {77});
        h.sets({reg::v0}).args({m, 0x4, obj}).call(func_8024E9D0, {{m + 0x2E, 2}, {m + 0x4C, 4}, {m + 0x54, 4}, {m + 0x78, 12},
                                                                   {m + 0xC4, 4}, {obj + 0x110, 4}, {obj + 0x134, 4}});
        if (action == 0x010208B8) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8024C894, fn::func_8031EB00, fn::func_802521A0, fn::func_80252CF4}));
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0x8000u);
        EXPECT_EQ(h.rdram.word(m + 0x78), obj);
        EXPECT_EQ(h.rdram.word(m + 0x80), obj);
        // The new facing is the object's angle turned by half a circle and cut to 16 bits: 0x16000
        // + 0x8000 = 0x1E000, which leaves 0xE000.
        EXPECT_EQ(h.rdram.half(m + 0x2E), 0xE000u);
        // The word at 0x80336410 is copied over unchanged.
        EXPECT_EQ(h.rdram.word(m + 0xC4), 0x41200000u);
        EXPECT_EQ(h.rdram.f32(m + 0x54), -24.0f);
        EXPECT_EQ(h.rdram.f32(m + 0x4C), 12.0f);
        EXPECT_EQ(sound.calls()[0].a[0], 0x2410C081u);
        EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
        EXPECT_EQ(drop.calls()[0].a[0], m);
        EXPECT_EQ(view.calls()[0].a[0], m);
        EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, 0x010208B8, 0}));
    }
}

TEST(Group13_105, HitOrTouch) {
    struct Case {
        uint32_t direction, taken_by_d998, sub_flags;
        uint32_t result;
        bool hit, flag;
    };
    // Direction 2 knocks back and marks the object with 0xC001. Direction 4 asks func_8024D998
    // instead, and a result of 1 from it ends the call with 1. The byte at 0x8033B270 is set only
    // if the object was not taken that way and its sub_flags lack bit 2.
    const Case cases[] = {{2, 0, 0, 0, true, true}, {2, 0, 2, 0, true, false}, {4, 1, 0, 1, false, false},
                          {4, 0, 0, 0, false, true}, {4, 0, 2, 0, false, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8024C1D8> direction([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.direction); });
        Fake<fn::func_8024D72C> knock_back;
        Fake<fn::func_8024D998> d998([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.taken_by_d998); });
        Harness h;
        h.rdram.write_words(obj + 0x190, {c.sub_flags});
        // Both the object's + 0x134 and the flag byte are listed for every case, even where one of
        // them stays 0.
        h.sets({reg::v0}).args({m, 8, obj}).call(func_8024F4AC, {{obj + 0x134, 4}, {0x8033B270, 1}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(obj + 0x134), c.hit ? 0xC001u : 0u);
        EXPECT_EQ(knock_back.calls().size(), c.hit ? 1u : 0u);
        EXPECT_EQ(d998.calls().size(), c.hit ? 0u : 1u);
        if (c.hit) {
            EXPECT_EQ(knock_back.calls()[0].a[0], m);
            EXPECT_EQ(knock_back.calls()[0].a[1], c.direction);
        } else {
            EXPECT_EQ(d998.calls()[0].a[0], m);
            EXPECT_EQ(d998.calls()[0].a[1], obj);
        }
        EXPECT_EQ(h.rdram.byte(0x8033B270), c.flag ? 1u : 0u);
        EXPECT_EQ(a3(direction.calls()[0]), (std::array<uint32_t, 3>{m, obj, direction.calls()[0].a[2]}));
    }
}

TEST(Group13_105, HitFromTheDirections) {
    // 0x80 and 0x01 both push the object and knock back. Only 0x80 goes on to func_8024D130, and
    // 0x40 ends after the direction check with result 0.
    for (uint32_t v : {0x80u, 0x01u, 0x40u}) {
        Fake<fn::func_8024C1D8> direction([v](uint8_t*, velkor_context* ctx) { returns(ctx, v); });
        Fake<fn::func_8024C51C> push;
        Fake<fn::func_8024D72C> knock_back;
        Fake<fn::func_8024D130> special;
        Harness h;
        h.sets({reg::v0}).args({m, 8, obj}).call(func_8024F5CC, {{m + 0x78, 4}});
        if (v == 0x40) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_8024C1D8});
            continue;
        }
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.rdram.word(m + 0x78), obj);
        EXPECT_EQ(push.calls()[0].a[0], obj);
        EXPECT_EQ(push.calls()[0].a[1], v);
        EXPECT_EQ(knock_back.calls()[0].a[0], m);
        EXPECT_EQ(knock_back.calls()[0].a[1], v);
        EXPECT_EQ(special.calls().size(), v == 0x80 ? 1u : 0u);
    }
}

TEST(Group13_105, ObjectKinds) {
    struct Case {
        uint32_t kind, action;
        uint16_t timer_before, timer_after;
        uint32_t music;
        bool through_action;
    };
    // The timer is raised, never lowered: 0 becomes 600 for kind 2 and 10 becomes 1800 for kind 8,
    // but 700 stays for kind 4. Kind 1 leaves the timer alone and has no music. Kind 0 and action
    // 0x010208B8 are refused.
    const Case cases[] = {
        {2, 0x0C000201, 0, 600, 1038, false},   {4, 0x0C000201, 700, 700, 1039, false}, {8, 0x00400000, 10, 1800, 1038, true},
        {1, 0x04000440, 5, 5, 0, true},         {0, 0x0C000201, 5, 5, 0, false},         {2, 0x010208B8, 5, 5, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8024BFF0> kind([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.kind); });
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80249398> music;
        Harness h;
        h.rdram.write_words(m + 0x04, {0x00000131});
        h.rdram.write_words(m + 0x0C, {c.action});
        h.rdram.write_words(m + 0x88, {pelbo});
        h.rdram.plant_table<uint16_t>(m + 0xB6, {c.timer_before});
        h.sets({reg::v0}).args({m, 0x10, obj}).call(func_8024FB30, {{m + 0x04, 4}, {m + 0x78, 4}, {m + 0xB6, 2}, {obj + 0x134, 4}});
        ASSERT_EQ(kind.calls().size(), 1u);
        EXPECT_EQ(kind.calls()[0].a[0], obj); // the kind of the object at a2
        const bool taken = c.kind != 0 && c.action != 0x010208B8;
        EXPECT_EQ(h.v0(), taken ? 1u : 0u);
        if (!taken) {
            EXPECT_EQ(h.rdram.word(m + 0x04), 0x131u);
            continue;
        }
        // Bits 0x10 and 0x20 are both cleared first, leaving 0x101 of 0x131, and just one of them
        // is set again. Kind 2 gives 0x113. Kind 8, which goes through the action 0x133D, gives
        // 0x129.
        EXPECT_EQ(h.rdram.word(m + 0x04), 0x101u | c.kind | (c.through_action ? 0x20u : 0x10u)) << c.kind;
        EXPECT_EQ(h.rdram.half(m + 0xB6), c.timer_after);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0x8000u);
        EXPECT_EQ(h.rdram.word(m + 0x78), obj);
        ASSERT_EQ(sound.calls().size(), 2u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x701EFF81u);
        EXPECT_EQ(sound.calls()[1].a[0], 0x240C8081u);
        EXPECT_EQ(set_action.calls().size(), c.through_action ? 1u : 0u);
        if (c.through_action) {
            EXPECT_EQ(set_action.calls()[0].a[1], 0x133Du);
        }
        ASSERT_EQ(music.calls().size(), c.music != 0 ? 1u : 0u);
        if (c.music != 0) {
            EXPECT_EQ(music.calls()[0].a[0], c.music);
        }
    }
}

TEST(Group13_105, PickUpOrPushAway) {
    struct Case {
        uint32_t sub_flags, direction, f7a8, cb58, behaviour;
        uint32_t result;
        std::vector<fn::Id> calls;
    };
    // The paths are tried in order. With sub_flags 0x100 the direction can end in a knock back,
    // with 0x4 func_8024F7A8 may take over, and then comes the pick-up. Sub_flags 0x200 rules out
    // the pick-up even when func_8024CB58 allows it. The object is then pushed away, unless its
    // behaviour is 0x13001850.
    const Case cases[] = {
        {0x100, 0x4, 0, 1, 0, 0, {fn::func_80277FA8, fn::func_8024C1D8, fn::func_8024C51C, fn::func_8024D72C}},
        {0x100, 0x1, 0, 1, 0, 1, {fn::func_80277FA8, fn::func_8024C1D8, fn::func_8024CB58}},
        {0x4, 0, 1, 1, 0, 1, {fn::func_80277FA8, fn::func_8024F7A8}},
        {0x4, 0, 0, 0, 0, 0, {fn::func_80277FA8, fn::func_8024F7A8, fn::func_8024CB58, fn::func_8024D578}},
        {0x200, 0, 0, 1, 0, 0, {fn::func_80277FA8, fn::func_8024CB58, fn::func_8024D578}},
        {0x200, 0, 0, 1, 0x13001850, 0, {fn::func_80277FA8, fn::func_8024CB58}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80277FA8> segmented([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.behaviour); });
        Fake<fn::func_8024C1D8> direction([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.direction); });
        Fake<fn::func_8024C51C> push;
        Fake<fn::func_8024D72C> knock_back;
        Fake<fn::func_8024F7A8> f7a8([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.f7a8); });
        Fake<fn::func_8024CB58> possible([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.cb58); });
        Fake<fn::func_8024D578> away;
        Harness h;
        h.rdram.write_words(obj + 0x190, {c.sub_flags});
        h.rdram.write_words(obj + 0x20C, {0x80401234});
        h.rdram.plant_table<uint16_t>(m + 0x02, {0x0001});
        h.sets({reg::v0}).args({m, 0x2, obj}).call(func_8024FD2C, {{m + 0x02, 2}, {m + 0x78, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(callees(), c.calls);
        // The behaviour is translated before any path is chosen, so this is the first call in
        // every list.
        EXPECT_EQ(segmented.calls()[0].a[0], 19u);
        EXPECT_EQ(segmented.calls()[0].a[1], 0x80401234u);
        if (!knock_back.calls().empty()) {
            EXPECT_EQ(push.calls().at(0).a[0], obj);
            EXPECT_EQ(push.calls().at(0).a[1], c.direction);
            EXPECT_EQ(knock_back.calls()[0].a[0], m);
            EXPECT_EQ(knock_back.calls()[0].a[1], c.direction);
        }
        if (!f7a8.calls().empty()) {
            EXPECT_EQ(a3(f7a8.calls()[0]), (std::array<uint32_t, 3>{m, 2, obj}));
        }
        if (!away.calls().empty()) {
            EXPECT_EQ(a3(away.calls()[0]), (std::array<uint32_t, 3>{m, obj, f32_to_bits(-14.0f)}));
        }
        // Result 1 has two sources. When func_8024F7A8 took over, the input word and m + 0x78 must
        // stay as they were; a pick-up adds bit 0x0800 to the input and records the object.
        const bool picked = c.result == 1 && c.cb58 == 1 && f7a8.calls().empty();
        EXPECT_EQ(h.rdram.half(m + 0x02), picked ? 0x0801u : 0x0001u);
        EXPECT_EQ(h.rdram.word(m + 0x78), picked ? obj : 0u);
    }
}

TEST(Group13_105, TakeWithinAQuarterTurn) {
    struct Case {
        uint16_t input;
        uint32_t allowed;
        int32_t difference;
        bool taken;
        int16_t facing = 0x1000;
    };
    // The difference is cut to s16: facing -0x7000 and angle 0x7000 lie 0x2000 apart.
    const Case cases[] = {{0x0002, 1, 0x4000, true}, {0x2000, 1, -0x4000, true}, {0x0002, 1, 0x4001, false},
                          {0x0002, 1, -0x4001, false}, {0x0002, 0, 0, false}, {0x0001, 1, 0, false},
                          {0x0002, 1, 0xE000, true, -0x7000}, {0x0002, 1, -0xE000, true, 0x7000}};
    for (const Case& c : cases) {
        Fake<fn::func_8024FE6C> allowed([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.allowed); });
        // Returns an angle that lies the wanted difference from the facing: 0x1000 and 0x4000 give
        // 0x5000. For -0x7000 and 0xE000 it gives 0x7000, so the plain difference 0xE000 has to
        // wrap to -0x2000 to be accepted.
        Fake<fn::func_8024C16C> angle([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.facing + c.difference)); });
        Fake<fn::func_8024D578> away;
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        write_s16(h, m + 0x2E, c.facing);
        h.sets({reg::v0}).args({m, obj}).call(func_80250098, {{m + 0x78, 12}, {obj + 0x134, 4}});
        EXPECT_EQ(h.v0(), c.taken ? 1u : 0u) << c.difference;
        // Pushing away by -10 happens in every case, taken or not.
        EXPECT_EQ(a3(away.calls()[0]), (std::array<uint32_t, 3>{m, obj, f32_to_bits(-10.0f)}));
        EXPECT_EQ(set_action.calls().size(), c.taken ? 1u : 0u);
        // The angle is worked out only once the input and func_8024FE6C both agree, so a refusal
        // there must leave it uncalled.
        EXPECT_EQ(angle.calls().size(), (c.input & 0x2002) != 0 && c.allowed != 0 ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0x8000u);
            EXPECT_EQ(h.rdram.word(m + 0x78), obj);
            // The object is recorded at both + 0x78 and + 0x80, before or after the action is set;
            // only the result is checked.
            EXPECT_EQ(h.rdram.word(m + 0x80), obj);
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, 0x130A, 0}));
            EXPECT_EQ(allowed.calls()[0].a[1], 1u);
        }
    }
}
