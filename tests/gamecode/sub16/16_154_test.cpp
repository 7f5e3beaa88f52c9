// Carried-object dispatcher, rising bubbles and small spawners.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Checks a carried object's dispatcher, a lid, rising bubbles and small spawners, each by one call
// per case. ObjectKit publishes the object and the player through globals, links the parent into
// the object and places the object at (10, 20, 30). Fakes replace the helpers, and some of them
// alter the object so that the order of reads and writes becomes visible. Tests then compare the
// object's fields and the arguments of the recorded calls.
constexpr uint32_t object = 0x80300000;
constexpr uint32_t parent = 0x80300400;
constexpr uint32_t player = 0x80300800;

const std::initializer_list<Range> changes = {{object, 0x260}};

struct ObjectKit {
    Harness h;
    ObjectKit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361158, {player});
        // The parent is reached through the object's word at 0x68; the lid measures its distance
        // from there, not from the object itself.
        h.rdram.write_words(object + 0x68, {parent});
        h.rdram.write_f32(object + 0xA0, 10.0f);
        h.rdram.write_f32(object + 0xA4, 20.0f);
        h.rdram.write_f32(object + 0xA8, 30.0f);
    }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float f(uint32_t offset) { return h.rdram.f32(object + offset); }
};

// Reads the log shared by all fakes, so a test has to clear it right before the call or earlier
// entries would be listed too.
std::vector<fn::Id> order() {
    std::vector<fn::Id> out;
    for (const auto& c : call_log()) out.push_back(c.callee);
    return out;
}

} // namespace

TEST(Group16_154, TheCarryDispatcherByCarryState) {
    struct Case {
        int32_t carry;
        std::vector<fn::Id> calls;
        float y;
    };
    // Carry states 2 and 3 are handled alike, while 4 and -1 call no handler and still get the
    // common updates checked below.
    const std::vector<Case> cases = {
        {0, {fn::func_802A7FBC}, 20.0f},
        {1, {fn::func_802A01D8}, 20.0f},
        {2, {fn::func_802A0380, fn::func_802A05B4}, 25.0f}, // back on its floor at 5, then 20 up
        {3, {fn::func_802A0380, fn::func_802A05B4}, 25.0f},
        {4, {}, 20.0f},
        {-1, {}, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carry);
        ObjectKit k;
        k.h.rdram.write_words(object + 0x124, {static_cast<uint32_t>(c.carry)});
        k.h.rdram.write_words(object + 0x134, {0x00FF00FF});
        k.h.rdram.write_words(object + 0x190, {0x00000011});
        Fake<fn::func_802A7FBC> free_state;
        Fake<fn::func_802A01D8> carried;
        // Moves the object to y 5 so that the order shows: adding 20 after the release gives 25,
        // whereas adding it to the old height would give 40.
        Fake<fn::func_802A0380> release{[](uint8_t* r, velkor_context*) { swc1(r, lw(r, 0x80361160) + 0xA4, 5.0f); }};
        Fake<fn::func_802A05B4> set9c;
        call_log().clear();
        k.h.call(func_802A8064, changes);
        EXPECT_EQ(order(), c.calls);
        // Bit 4 is added to the existing 0x11, giving 0x15, and the word at 0x134 is cleared, both
        // for every carry state.
        EXPECT_EQ(k.word(0x190), 0x15);
        EXPECT_EQ(k.word(0x134), 0);
        EXPECT_EQ(k.f(0xA4), c.y);
        if (c.carry == 1) {
            EXPECT_EQ(carried.calls()[0].a[0], 6u);
            EXPECT_EQ(carried.calls()[0].a[1], 1u);
        }
        if (c.carry == 2) {
            EXPECT_EQ(release.calls()[0].f12, 20.0f);
            EXPECT_EQ(release.calls()[0].f14, 50.0f);
            // The two floats in f12 and f14 also use up the first two argument slots, so the
            // integer that follows arrives in a2.
            EXPECT_EQ(release.calls()[0].a[2], 4u);
        }
    }
}

TEST(Group16_154, TheSetUpWithAChild) {
    ObjectKit k;
    k.h.rdram.write_words(object + 0xC8, {0x1234});
    Fake<fn::func_802A04C0> model;
    // The number is drawn once, but 0x4321 leaves no trace at 0xC8: that word goes from 0x1234 to
    // 0.
    Fake<fn::func_80383BB0> random{[](uint8_t*, velkor_context* c) { sub16::returns_v0(c, 0x4321); }};
    Fake<fn::func_8029EF64> spawn{[](uint8_t*, velkor_context* c) { sub16::returns_v0(c, 0x80305000); }};
    k.h.call(func_802A816C, changes);
    ASSERT_EQ(model.calls().size(), 1u);
    EXPECT_EQ(model.calls()[0].a[0], 101u);
    EXPECT_EQ(random.calls().size(), 1u);
    EXPECT_EQ(k.word(0xC8), 0);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[0], 0u);
    EXPECT_EQ(static_cast<int16_t>(spawn.calls()[0].a[1]), 0);
    EXPECT_EQ(static_cast<int16_t>(spawn.calls()[0].a[2]), 97);
    EXPECT_EQ(static_cast<int16_t>(spawn.calls()[0].a[3]), -77);
    // The seven arguments overflow the four registers; object, model and script address are read
    // from the stack.
    EXPECT_EQ(spawn.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{object, 102, 0x1300029C}));
}

TEST(Group16_154, ThePostPushesThePlayerOut) {
    ObjectKit k;
    Fake<fn::func_802A390C> push;
    k.h.call(func_802A81E8, changes);
    ASSERT_EQ(push.calls().size(), 1u);
    EXPECT_EQ(push.calls()[0].f12, 200.0f);
    EXPECT_EQ(push.calls()[0].f14, 200.0f);
}

TEST(Group16_154, TheLidOpensAQuarterTurn) {
    struct Case {
        int32_t state, timer, pitch;
        float distance;
        int32_t state_after, pitch_after;
        bool spawns;
    };
    // The pitch drops by 1024 first and is compared afterwards, strictly: -0x3C00 becomes -0x4000
    // and stays in state 1, -0x3C01 becomes -0x4001 and moves to state 2. From 0 it takes 16
    // frames to reach -0x4000 and a 17th to pass it. The spawn and the sound belong to timer 0 of
    // state 1.
    const Case cases[] = {
        {0, 5, 0, 299.5f, 1, 0, false},         {0, 5, 0, 300.0f, 0, 0, false},
        {1, 0, 0, 0.0f, 1, -1024, true},        {1, 3, -0x3C00, 0.0f, 1, -0x4000, false},
        {1, 3, -0x3FFF, 0.0f, 2, -0x43FF, false}, {2, 3, 7, 0.0f, 2, 7, false},
        {1, 3, -0x3C01, 0.0f, 2, -0x4001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.timer << " " << c.pitch);
        ObjectKit k;
        k.h.rdram.write_words(object + 0x14C, {static_cast<uint32_t>(c.state), 0, static_cast<uint32_t>(c.timer)});
        k.h.rdram.write_words(object + 0xD0, {static_cast<uint32_t>(c.pitch)});
        // The distance is returned in f0; 299.5 opens the lid and 300.0 does not.
        Fake<fn::func_8029E2F8> distance{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); }};
        Fake<fn::func_8029EF64> spawn;
        Fake<fn::func_8031EB00> sound;
        k.h.call(func_802A821C, changes);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.word(0xD0), c.pitch_after);
        if (c.state == 0) {
            ASSERT_EQ(distance.calls().size(), 1u);
            EXPECT_EQ(distance.calls()[0].a[0], parent);
            EXPECT_EQ(distance.calls()[0].a[1], player);
        }
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        ASSERT_EQ(sound.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(static_cast<int16_t>(spawn.calls()[0].a[1]), 0);
            EXPECT_EQ(static_cast<int16_t>(spawn.calls()[0].a[2]), -80);
            EXPECT_EQ(static_cast<int16_t>(spawn.calls()[0].a[3]), 120);
            EXPECT_EQ(spawn.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{object, 168, 0x130003BC}));
            EXPECT_EQ(sound.calls()[0].a[0], 0x31228081u);
            EXPECT_EQ(sound.calls()[0].a[1], object + 0x54);
        }
    }
}

TEST(Group16_154, TheBubbleSetUpDrawsItsWobbleSteps) {
    ObjectKit k;
    // The second value is 2047 / 2048, the largest multiple of 1 / 2048 below 1. Two values are
    // queued, so a third draw would read from an empty vector.
    std::vector<float> randoms = {0.5f, 0.99951171875f};
    Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* c) {
        set_f32(c, 0, randoms.front());
        randoms.erase(randoms.begin());
    }};
    Fake<fn::func_802CA1E0> sound;
    k.h.call(func_802A8630, changes);
    // A step is 2048 plus the draw times 2048: 0.5 gives 1024 + 2048 = 3072 and the second draw
    // 4095, so the two tests pin a range of 2048 to 4095.
    EXPECT_EQ(k.word(0xFC), 1024 + 2048);
    EXPECT_EQ(k.word(0x100), 2047 + 2048);
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x300B0081u);
}

TEST(Group16_154, TheBubbleRisesAndBurstsPastTheWater) {
    struct Case {
        float water;
        int32_t timer;
        bool bursts;
    };
    // The new height of 25 is compared with the water strictly: 24.5 bursts and 25.0 does not. On
    // timer 0 the bubble survives even above the water, and a level of -11000 bursts it from timer
    // 1 on.
    for (const Case& c : {Case{24.5f, 3, true}, Case{25.0f, 3, false}, Case{24.5f, 0, false}, Case{-11000.0f, 1, true}}) {
        SCOPED_TRACE(::testing::Message() << c.water << " " << c.timer);
        ObjectKit k;
        k.h.rdram.write_words(object + 0x154, {static_cast<uint32_t>(c.timer)});
        Fake<fn::func_80381BA0> water{[&](uint8_t* r, velkor_context* ctx) {
            EXPECT_EQ(lwc1(r, object + 0xA4), 20.0f); // read before the rise
            set_f32(ctx, 0, c.water);
        }};
        // Shifts x to 11 so that a water lookup made after the drift would show; the lookup has to
        // receive the old x of 10.
        Fake<fn::func_802A308C> drift{[](uint8_t* r, velkor_context* ctx) { swc1(r, gpr(ctx, reg::a0) + 0xA0, 11.0f); }};
        Fake<fn::func_802A8A38> wobble;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_8029EE24> burst;
        call_log().clear();
        k.h.call(func_802A8BC0, changes);
        ASSERT_EQ(water.calls().size(), 1u);
        EXPECT_EQ(water.calls()[0].f12, 10.0f);
        EXPECT_EQ(water.calls()[0].f14, 30.0f);
        EXPECT_EQ(k.f(0xA4), 25.0f);
        ASSERT_EQ(drift.calls().size(), 1u);
        EXPECT_EQ(drift.calls()[0].a[0], object);
        EXPECT_EQ(drift.calls()[0].a[1], f32_to_bits(4.0f));
        EXPECT_EQ(wobble.calls().size(), 1u);
        ASSERT_EQ(remove.calls().size(), c.bursts ? 1u : 0u);
        ASSERT_EQ(burst.calls().size(), c.bursts ? 1u : 0u);
        if (c.bursts) {
            EXPECT_EQ(remove.calls()[0].a[0], object);
            EXPECT_EQ(burst.calls()[0].a, (std::array<uint32_t, 4>{5, 0, object, 165}));
            // The script address is the fifth argument and therefore lies on the stack.
            EXPECT_EQ(burst.calls()[0].stack[0], 0x13002D28u);
        }
    }
}

// Here the bubble rises by the same 5, drifts and wobbles, but never asks for the water level, so
// the log holds just two calls.
TEST(Group16_154, TheRiseOnly) {
    ObjectKit k;
    Fake<fn::func_802A308C> drift;
    Fake<fn::func_802A8A38> wobble;
    call_log().clear();
    k.h.call(func_802A8C88, changes);
    EXPECT_EQ(k.f(0xA4), 25.0f);
    EXPECT_EQ(order(), (std::vector<fn::Id>{fn::func_802A308C, fn::func_802A8A38}));
}

TEST(Group16_154, Spawners) {
    struct Case {
        int16_t room;
        uint32_t flags;
        bool spawns;
    };
    // Rooms 15 and 7 spawn when bit 0 of the flags is set; 0xFFFFFFFE has the other bits and
    // fails. 0x010F has 15 in its low byte yet doesn't match, so the room is compared as a full
    // halfword.
    for (const Case& c : {Case{15, 1, true}, Case{7, 0xFFFFFFFF, true}, Case{15, 0xFFFFFFFE, false}, Case{8, 1, false}, Case{0, 1, false},
                          Case{0x010F, 1, false}}) {
        SCOPED_TRACE(::testing::Message() << c.room << " " << c.flags);
        ObjectKit k;
        k.h.rdram.write({0x80361250}, {static_cast<uint8_t>(static_cast<uint16_t>(c.room) >> 8), static_cast<uint8_t>(c.room)});
        k.h.rdram.write_words(0x8032D5D4, {c.flags});
        Fake<fn::func_8029EDCC> spawn;
        k.h.call(func_802A8CDC, changes);
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            // The a3 slot is filled from the call itself, which leaves the whole-array comparison
            // resting on the first three registers.
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{object, 164, 0x1300046C, spawn.calls()[0].a[3]}));
        }
    }
    ObjectKit k;
    Fake<fn::func_8029EDCC> spawn;
    // The second spawner runs without a room or flags being set up by the test, and makes its
    // three identical spawns in a single call.
    k.h.call(func_802A8D48, changes);
    ASSERT_EQ(spawn.calls().size(), 3u);
    for (const auto& c : spawn.calls()) {
        EXPECT_EQ(c.a[0], object);
        EXPECT_EQ(c.a[1], 164u);
        EXPECT_EQ(c.a[2], 0x13000400u);
    }
}
