// What other stretches rely on from this unit's object routines.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Record 44 of a table of 0x260-byte records that begins at 0x8033D488: 0x260 * 44 = 0x6880, which
// gives 0x80343D08. The object routines below take no object argument, so each test that uses this
// address first writes it to current_object.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 44;
uint32_t bits(float f) { return f32_to_bits(f); }
} // namespace

// The shake at the current object's position: func_8027F9F0(a0, x, y, z).
TEST(Group13cContracts, ShakeAtObject) {
    // Two kinds are run so that a routine passing a constant, not its own argument, would fail.
    for (uint32_t kind : {1u, 3u}) {
        Fake<fn::func_8027F9F0> shake;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.plant_table<float>(obj + 0xA0, {-4.5f, 8.25f, 16.0f});
        h.args({kind}).call(func_802A50FC);
        ASSERT_EQ(shake.calls().size(), 1u);
        // The coordinates reach the callee as raw words in integer argument registers, so the
        // comparison is made on float bit patterns. Three different values show up any swap of x,
        // y and z.
        EXPECT_EQ(shake.calls()[0].a, (std::array<uint32_t, 4>{kind, bits(-4.5f), bits(8.25f), bits(16.0f)}));
    }
}

// Flag resets and stores the callers read back.
TEST(Group13cContracts, StoresCallersReadBack) {
    Harness h;
    h.rdram.write_words(current_object, {obj});
    // 0x0F must become 0x05: bits 0x0A are cleared while the planted bits 0x05 survive.
    h.rdram.write_words(0x8033D480, {0x0F});
    // Two bytes written high byte first make the halfword 0x0021. Only bit 0x20 may go, leaving
    // 0x01.
    h.rdram.write(obj + 0x74, {0x00, 0x21});
    // Each pair after the routine is an address and a byte count. Here they cover exactly the two
    // fields checked next.
    h.call(func_802A5498, {{0x8033D480, 4}, {obj + 0x74, 2}});
    EXPECT_EQ(h.rdram.word(0x8033D480), 0x05u);
    EXPECT_EQ(h.rdram.half(obj + 0x74), 0x01u);
    // The same harness is kept, so current_object still holds obj, and that address is what must
    // be stored.
    h.call(func_802C53CC, {{0x8032DF30, 4}});
    EXPECT_EQ(h.rdram.word(0x8032DF30), obj);
    h.call(func_802C6328, {{obj + 0xD8, 4}});
    // Words are read back unsigned, so the cast is needed to compare with a negative number:
    // -15360 is stored as 0xFFFFC400.
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD8)), -15360);
}

// The shake of mode 1 only when the object is nearer than the constant.
TEST(Group13cContracts, NearShake) {
    // The second number is the expected count of calls: 10 is under the planted limit of 1000 and
    // shakes once, 2000 is over it and does not shake.
    for (auto [distance, calls] : {std::pair{10.0f, 1u}, {2000.0f, 0u}}) {
        Fake<fn::func_802A50FC> shake;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        // The limit is read from memory, so the test has to plant it before the call.
        h.rdram.write_f32(0x80337C90, 1000.0f);
        h.rdram.write_f32(obj + 0x15C, distance);
        h.call(func_802BD8D0);
        ASSERT_EQ(shake.calls().size(), calls);
        // The first recorded call may only be read when one is expected; with none the list is
        // empty.
        if (calls != 0) {
            EXPECT_EQ(shake.calls()[0].a[0], 1u);
        }
    }
}

// The random offset lies in [-2000, -1000] or [1000, 2000) for any random number in [0, 1)
// (a random number of 0 gives -2000 by the steps).
TEST(Group13cContracts, RandomOffsetRange) {
    // Sixteenths from 0 to 15/16 are exact in binary and never reach 1, which keeps the input
    // inside the range the routine is promised.
    for (int i = 0; i < 16; ++i) {
        const float r = static_cast<float>(i) / 16.0f;
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, r); });
        Harness h;
        h.sets({reg::v0}).call(func_802DFE00);
        // The result has to be read as signed, otherwise the negative half of the range would
        // appear as huge positive numbers.
        const int32_t v = static_cast<int32_t>(h.v0());
        EXPECT_TRUE((v >= -2000 && v <= -1000) || (v >= 1000 && v < 2000)) << r << " " << v;
    }
}

// The interaction description installed and a hit cleared.
TEST(Group13cContracts, PathObjectHitbox) {
    Fake<fn::func_802A34A4> install;
    Harness h;
    h.rdram.write_words(current_object, {obj});
    // A nonzero word is planted so that the clearing can be seen.
    h.rdram.write_words(obj + 0x134, {0x8001});
    h.call(func_802F0B7C, {{obj + 0x134, 4}});
    ASSERT_EQ(install.calls().size(), 1u);
    EXPECT_EQ(install.calls()[0].a[0], obj);
    EXPECT_EQ(install.calls()[0].a[1], 0x80332764u);
    EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
}

// The sinking states of the rolling pick-ups as their callers take them.
TEST(Group13cContracts, PickUpSinkingStates) {
    // One call's input and result: offset is the expected +0xDC after starting from 100, pitched
    // means +0xD0 becomes 8192, and removed means the halfword at +0x74 drops to 0.
    struct Case {
        uint32_t state;
        int32_t timer;
        float offset;
        bool pitched, removed;
    };
    // One call lowers the offset by 1 in states 10 and 12, 3 in state 11 and 6 in state 13. State
    // 10 no longer sinks or pitches at timer 25, while states 12 and 13 remove the object there;
    // state 13 at timer 5 sinks but stays.
    const Case cases[] = {{10, 5, 99.0f, true, false},  {10, 25, 100.0f, false, false}, {11, 5, 97.0f, true, false},
                          {12, 25, 99.0f, false, true}, {13, 25, 94.0f, true, true},    {13, 5, 94.0f, true, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802F1A10> floor_kind;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        // Three words in a row: the state at +0x14C, 0 at +0x150 and the timer at +0x154.
        h.rdram.write_words(obj + 0x14C, {c.state, 0, static_cast<uint32_t>(c.timer)});
        h.rdram.write(obj + 0x74, {0, 1});
        h.rdram.write_f32(obj + 0xDC, 100.0f);
        h.call(func_802F1BB8, {{obj + 0xDC, 4}, {obj + 0xD0, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), c.offset) << c.state;
        EXPECT_EQ(h.rdram.word(obj + 0xD0), c.pitched ? 8192u : 0u) << c.state;
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.removed ? 0u : 1u) << c.state;
        // Exactly one entry is expected on every pass, so the recorded calls must not carry over
        // from one case to the next.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802F1A10}));
    }
    Harness h;
    h.rdram.write_words(current_object, {obj});
    h.call(func_802F3CC8, {{obj + 0xC4, 4}, {obj + 0xE4, 4}, {obj + 0x170, 8}});
    // As a signed word this is -16384.
    EXPECT_EQ(h.rdram.word(obj + 0xC4), 0xFFFFC000u);
    EXPECT_EQ(h.rdram.f32(obj + 0xE4), 3.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x170), 1.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x174), 1.0f);
}

// State 2 of its caller: +0x13C rises by 4.0 up to 51.0, then state 0.
TEST(Group13cContracts, RisesToFiftyOne) {
    // 40 + 4 = 44 stays below the limit and keeps state 2. 49 + 4 would be 53, so the value is
    // held at 51 and the state returns to 0.
    for (auto [from, to] : {std::pair{40.0f, 44.0f}, {49.0f, 51.0f}}) {
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0x14C, {2});
        h.rdram.write(0x803327A4, {1});
        h.rdram.write_f32(obj + 0x13C, from);
        h.call(func_802F4CE0, {{obj + 0x13C, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0x13C), to);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), to == 51.0f ? 0u : 2u);
    }
}

// Hit bytes (left, centre, right): the centre or both sides bounce back; a side's push without a
// component along the motion moves the object, one with it bounces back.
TEST(Group13cContracts, PushByHitSides) {
    constexpr uint32_t hits = 0x80410040, left = 0x80410000, right = 0x80410010;
    // lx and lz are the left side's push; x and z are the position expected afterwards. The right
    // side's push is zero throughout.
    struct Case {
        uint32_t code;
        uint8_t l, c, r;
        float lx, lz;
        bool bounces;
        float x, z;
    };
    // With code 1 a push of (5, 0) moves the object, but (5, 2) bounces because of its z part.
    // With code 3 a push of (0, 6) moves it, so z does not count as along the motion there. Code 4
    // with (-3, 6) bounces.
    const Case cases[] = {{1, 0, 1, 0, 0.0f, 0.0f, true, 0.0f, 0.0f}, {3, 1, 0, 1, 0.0f, 0.0f, true, 0.0f, 0.0f},
                          {1, 1, 0, 0, 5.0f, 0.0f, false, 5.0f, 0.0f}, {1, 1, 0, 0, 5.0f, 2.0f, true, 0.0f, 0.0f},
                          {3, 1, 0, 0, 0.0f, 6.0f, false, 0.0f, 6.0f}, {4, 1, 0, 0, -3.0f, 6.0f, true, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        Fake<fn::func_802F5010> bounce;
        Fake<fn::func_802E5208> within([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write(hits, {c.l, c.c, c.r});
        h.rdram.plant_table<float>(left, {c.lx, 0.0f, c.lz});
        h.rdram.plant_table<float>(right, {0.0f, 0.0f, 0.0f});
        h.args({c.code, hits, left}).stack_args({right}).call(func_802F5068, {{obj + 0xA0, 12}});
        ASSERT_EQ(bounce.calls().size(), c.bounces ? 1u : 0u) << c.code;
        if (c.bounces) {
            EXPECT_EQ(bounce.calls()[0].a[0], c.code);
        }
        // After a bounce the position must still be 0, as the replaced bounce routine moves
        // nothing. Otherwise it equals the push itself, since the object starts from 0.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.x);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.z);
    }
}

// The states and the reset of the moving object as its caller reads them.
TEST(Group13cContracts, MovingObjectStatesAndReset) {
    // State 7 matches none of the handled numbers and shows that the final routine runs even then.
    for (uint32_t state : {0u, 100u, 101u, 7u}) {
        Fake<fn::func_802F5E44> step;
        Fake<fn::func_802E5B18> sink;
        Fake<fn::func_802EAF84> end;
        Fake<fn::func_802F5F48> timeout;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0x14C, {state});
        h.rdram.write_words(obj + 0xF4, {1});
        h.rdram.write(obj + 0x74, {0, 1});
        h.call(func_802F6014, {{obj + 0x74, 2}});
        std::vector<fn::Id> expected;
        if (state == 0) {
            expected.push_back(fn::func_802F5E44);
        } else if (state == 100) {
            expected.push_back(fn::func_802E5B18);
        } else if (state == 101) {
            expected.push_back(fn::func_802EAF84);
            EXPECT_EQ(a3(end.calls()[0]), (std::array<uint32_t, 3>{130, 0x13004218, 3000}));
        }
        // Added last for every state: func_802F5F48 must follow the state's own routine, even
        // after state 101 has cleared +0x74.
        expected.push_back(fn::func_802F5F48);
        EXPECT_EQ(callees(), expected) << state;
        EXPECT_EQ(h.rdram.half(obj + 0x74), state == 101 ? 0u : 1u);
    }
    Fake<fn::func_802A05D4> a;
    Fake<fn::func_8029F620> b;
    Fake<fn::func_802A0474> c;
    Harness h;
    h.rdram.write_words(current_object, {obj});
    // All bits are set beforehand, so 0xFFEF proves that bit 0x10 alone is cleared.
    h.rdram.write(obj + 0x02, {0xFF, 0xFF});
    h.call(func_802F60D8, {{obj + 0x02, 2}, {obj + 0x124, 4}, {obj + 0xF4, 4}, {obj + 0xFC, 4}});
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A05D4, fn::func_8029F620, fn::func_802A0474}));
    EXPECT_EQ(h.rdram.half(obj + 0x02), 0xFFEFu);
    EXPECT_EQ(h.rdram.word(obj + 0x124), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 1u);
    EXPECT_EQ(h.rdram.word(obj + 0xFC), 0u);
}

// States 0 and 3 of func_802F8AB4: forward speed 0 and a pick of state 1 or 2 when the primary
// object comes near; the ground contact of state 3 with its child on bit 2.
TEST(Group13cContracts, StandAndLandStates) {
    // A pick of 2 leads to state 1, while 0xFFFFFFFF, which is -1 when signed, leads to state 2.
    for (uint32_t pick : {2u, 0xFFFFFFFFu}) {
        Fake<fn::func_802E4E90> motion([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        // Answering 1 reports the primary object as near, which the pick depends on.
        Fake<fn::func_802E5208> within([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_802F85E0> choose([&](uint8_t*, velkor_context* ctx) { returns(ctx, pick); });
        Fake<fn::func_8029F464> animate;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_f32(obj + 0xB8, 4.0f);
        h.call(func_802F8760, {{obj + 0xB8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), pick == 2 ? 1u : 2u);
        EXPECT_EQ(motion.calls().size(), 1u);
    }
    // 5 has bits 0 and 2 set and spawns the child; 1 has bit 0 alone and does not. Both go on to
    // state 2 and copy +0xD4 to +0xC8.
    for (uint32_t flags : {5u, 1u}) {
        Fake<fn::func_802E4E90> motion([&](uint8_t*, velkor_context* ctx) { returns(ctx, flags); });
        // The child is given the next record, 0x260 further on, so writes to its fields cannot
        // land on the fields of obj checked below.
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, obj + 0x260); });
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0xD4, {0x1234});
        h.call(func_802F8988, {{obj + 0x40, 2}, {obj + 0x14C, 4}, {obj + 0x8C, 4}, {obj + 0xC8, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), 2u);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1234u);
        ASSERT_EQ(spawn.calls().size(), flags == 5 ? 1u : 0u);
        if (flags == 5) {
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13002D7Cu);
        }
    }
}

// The set-up state of func_80302154: a block of 80, four 20-byte records of position and two
// angles, frame counter -1, the parts spawned with script 0x130048E0.
TEST(Group13cContracts, LinkedPartsSetUp) {
    // A fixed block address lets the test find the records afterwards.
    Fake<fn::func_80278C58> alloc([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80480000); });
    Fake<fn::func_802A2ED4> clear;
    Fake<fn::func_8029EF64> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Fake<fn::func_8029F694> show;
    Harness h;
    h.rdram.write_words(current_object, {obj});
    h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
    h.rdram.write_words(obj + 0xD0, {0x11, 0x22});
    h.call(func_803014CC, {{0x80480000, 80}, {obj + 0xF8, 4}, {obj + 0x40, 2}, {obj + 0x14C, 4}});
    EXPECT_EQ(alloc.calls()[0].a[1], 80u);
    // Records lie 20 bytes apart, so the fourth starts at +60 and ends at the block's 80. In each,
    // +4 is the y coordinate, and +0xE holds the low half of the word planted at obj + 0xD4.
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(h.rdram.f32(0x80480000 + 20 * i + 4), 2.0f);
        EXPECT_EQ(h.rdram.half(0x80480000 + 20 * i + 0xE), 0x22u);
    }
    EXPECT_EQ(h.rdram.half(obj + 0x40), 0xFFFFu);
    // Stops the test before the first call is read from an empty list.
    ASSERT_FALSE(spawn.calls().empty());
    EXPECT_EQ(spawn.calls()[0].stack[2], 0x130048E0u);
}

// The effect record at 0x80332984: bytes 3 and 6 from a0 and a1, then the burst through it.
TEST(Group13cContracts, EffectRecordBytes) {
    Fake<fn::func_802A32AC> burst;
    Harness h;
    // Both arguments are wider than a byte, so the stored 0xFF and 0xAA show that only the low 8
    // bits are kept.
    h.args({0x1FF, 0x2AA}).call(func_80304474, {{0x80332987, 1}, {0x8033298A, 1}});
    EXPECT_EQ(h.rdram.byte(0x80332987), 0xFFu);
    EXPECT_EQ(h.rdram.byte(0x8033298A), 0xAAu);
    ASSERT_EQ(burst.calls().size(), 1u);
    EXPECT_EQ(burst.calls()[0].a[0], 0x80332984u);
}

// Behaviour loops by action number: states 0-2, actions 0-1 unless bit 3 of +0x74, actions 0-4.
TEST(Group13cContracts, BehaviourLoops) {
    using V = std::vector<fn::Id>;
    // The last state with a handler and the first one past it, where nothing may be called.
    for (uint32_t state : {2u, 3u}) {
        Fake<fn::func_80300DD4> two;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0x14C, {state});
        h.call(func_80300E40);
        EXPECT_EQ(callees(), state == 2 ? V{fn::func_80300DD4} : V{});
    }
    // 0x0009 is 0x0001 with bit 3 added. That bit must hold back both the handler and the change
    // to +0xD4.
    for (uint16_t active : {0x0001, 0x0009}) {
        Fake<fn::func_8030BDF8> one;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0x14C, {1});
        write_s16(h, obj + 0x74, static_cast<int16_t>(active));
        h.rdram.write_words(obj + 0xC8, {0x5000});
        h.call(func_8030BFD0, {{obj + 0xD4, 4}});
        EXPECT_EQ(callees(), active == 1 ? V{fn::func_8030BDF8} : V{});
        // One pass leaves +0xD4 at 0x1000, short of the 0x5000 planted at +0xC8.
        EXPECT_EQ(h.rdram.word(obj + 0xD4), active == 1 ? 0x1000u : 0u);
    }
    // Again the upper edge: 4 still has a handler, 5 has none.
    for (uint32_t state : {4u, 5u}) {
        Fake<fn::func_8030E9E0> four;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0x14C, {state});
        h.call(func_8030EA9C);
        EXPECT_EQ(callees(), state == 4 ? V{fn::func_8030E9E0} : V{});
    }
}
