// Object behaviour routines, part A.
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

// Runs emulated object routines one at a time against a planted memory image and checks what they
// leave behind. A test swaps the routines called underneath for Fakes, plants the objects, writes
// the inputs it needs, makes the call through the Harness, then reads fields back by their byte
// offset from obj, peer or third. The same offsets recur throughout: +0x14C holds the state,
// +0x154 the timer and +0x68 the link to the parent. The arguments recorded by the fakes, and
// callee_order() where the sequence matters, cover the calls made on the way.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
// The faked spawn returns this address, so writes to a new object land here.
// LeavesAndRidesTheParent uses it instead as the parent's own parent.
constexpr uint32_t child = 0x80203000;
constexpr gvda::testing::Range whole_child{child, 0x260};

// func_8029F120's contract: a0 takes a1's position.
void copy_position(uint8_t* rdram, velkor_context* ctx) {
    // Moves x, y and z at +0xA0, +0xA4 and +0xA8 as raw words, so the float bits arrive unchanged.
    for (uint32_t i = 0; i < 12; i += 4) sw(rdram, gpr(ctx, reg::a0) + 0xA0 + i, lw(rdram, gpr(ctx, reg::a1) + 0xA0 + i));
}

} // namespace

TEST(Group18_106, HomeAboveTheOther) {
    Harness h;
    plant_objects(h);
    floats(h, peer + 0xA0, {40.0f, 100.0f, 60.0f});
    floats(h, obj + 0xA0, {10.0f, 5.0f, 20.0f}); // 30 and 40 from the new home
    h.call(func_802AB060, {whole_obj});
    EXPECT_EQ(h.rdram.f32(obj + 0x164), 40.0f);
    // The home takes the peer's x and z, and its height is 250 above the peer: 100 + 250 = 350.
    EXPECT_EQ(h.rdram.f32(obj + 0x168), 350.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x16C), 60.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 350.0f);
    // Offsets of 30 and 40 make a flat distance of 50, and the speed covers it in 23 steps. The
    // height is left out of the distance; the 345 between 5 and 350 would give a much larger
    // speed.
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 50.0f / 23.0f);
}

TEST(Group18_106, BurstOfSixPieces) {
    // One address is returned for all six spawns, so each piece overwrites the one before and only
    // the values of piece 5 can be read at the end.
    Fake<fn::func_8029EDCC> spawn(returns(child));
    Harness h;
    plant_objects(h);
    word(h, peer + 0xC8, 0x1000);
    for (uint32_t i = 0; i < 6; ++i) {
        // An entry is a pair of s16s: a heading offset, then the angle whose sine and cosine split
        // the speed. Entry 5 is {-0x500, 0x3400}.
        h.rdram.plant_table<int16_t>(0x8033022C + 4 * i, {static_cast<int16_t>(-0x100 * static_cast<int32_t>(i)), static_cast<int16_t>(0x2000 + 0x400 * i)});
        sine_at(h, 0x2000 + 0x400 * i, 0.1f * static_cast<float>(i), 1.0f - 0.15f * static_cast<float>(i));
    }
    h.call(func_802AC4A0, {whole_child});
    ASSERT_EQ(spawn.calls().size(), 6u);
    for (const Call& c : spawn.calls()) {
        EXPECT_EQ(c.a[0], obj);
        EXPECT_EQ(c.a[1], 138u);
        EXPECT_EQ(c.a[2], 0x13000ABCu);
    }
    // The last piece's values remain.
    EXPECT_EQ(s32_at(h, child + 0xC8), -0x500 + 0x1000 + 0x8000); // the table's heading is signed
    // The speed of 25 goes to +0xB0 by the sine, 12.5, and to +0xB8 by the cosine, about 6.25. The
    // expected values repeat the planted arithmetic so that they round the same way and compare
    // exactly.
    EXPECT_EQ(h.rdram.f32(child + 0xB0), 25.0f * (0.1f * 5.0f));
    EXPECT_EQ(h.rdram.f32(child + 0xB8), 25.0f * (1.0f - 0.15f * 5.0f));
}

TEST(Group18_106, RandomWaitThenStateTwo) {
    Fake<fn::func_80383CB4> random(randoms({0.5f}));
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 1);
    word(h, obj + 0x154, 0);
    h.call(func_802AD238, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xF4), 25);
    // The wait ends only once the timer has passed the drawn value: 25 stays in state 1 and 26
    // moves on to state 2.
    for (int32_t t : {25, 26}) {
        word(h, obj + 0x154, t);
        h.call(func_802AD238, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), t == 26 ? 2 : 1);
    }
    // The draw belongs to timer 0. The two later calls use the 25 kept at +0xF4; a new draw there
    // would move the limit during the wait.
    EXPECT_EQ(random.calls().size(), 1u);
}

TEST(Group18_106, ClearsTheParentBitAndSpawns) {
    Fake<fn::func_802AE45C> clear;
    Fake<fn::func_8029EDCC> spawn(returns(child));
    Harness h;
    plant_objects(h);
    h.call(func_802ADF98);
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802AE45C, fn::func_8029EDCC}));
    EXPECT_EQ(clear.calls()[0].a[0], 0x20000u);
    // The fourth argument is compared with itself, which leaves a3 unchecked while the other three
    // are compared in one go.
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{obj, 142, 0x13000D6C, spawn.calls()[0].a[3]}));
}

TEST(Group18_106, RidesItsParentThenRewards) {
    struct Case {
        int32_t state, timer, parent_state;
        uint32_t v, w;
        int32_t state_after;
        bool model;
        int16_t course; // an s16, as the course number is read elsewhere
    };
    // In state 0 a parent in state 3 moves the object to state 1, while parent state 2 leaves it
    // at 0. The model is set when the two returned masks share a bit: 0x6 and 0x2 do, 0x4 and 0x2
    // do not. Timer 5 skips the masks altogether. State 1 takes the removal path, and course -1
    // tests the sign.
    for (const Case& c : {Case{0, 0, 3, 0x6, 0x2, 1, true, 7}, Case{0, 0, 2, 0x4, 0x2, 0, false, 7}, Case{0, 5, 2, 0x6, 0x2, 0, false, 7},
                          Case{1, 5, 0, 0, 0, 1, false, 7}, Case{0, 0, 2, 0x6, 0x2, 0, true, -1}}) {
        Fake<fn::func_802A3F24> v(returns(c.v));
        Fake<fn::func_8027A1C8> w(returns(c.w));
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_8029F120> copy;
        Fake<fn::func_802A5228> copy_params;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A37AC> effect;
        Fake<fn::func_802AE0CC> burst;
        Fake<fn::func_802F2B88> reward;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, c.state);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x68, third);
        word(h, third + 0x14C, c.parent_state);
        word(h, obj + 0xD4, 0x100);
        half(h, 0x8032DDF4, 3);
        half(h, 0x8033BAC6, c.course);
        // A value found nowhere else in the setup, so the 123.0 in the reward's first argument
        // must have been read from this address.
        h.rdram.write_f32(0x803379D8, 123.0f);
        h.call(func_802AE908, {whole_obj});
        // The turn of 1024 is added in both states, even on the frame that removes the object.
        EXPECT_EQ(s32_at(h, obj + 0xD4), 0x100 + 1024);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(model.calls().size(), c.model ? 1u : 0u);
        if (c.model) {
            EXPECT_EQ(model.calls()[0].a[0], 121u);
        }
        if (c.state == 0) {
            ASSERT_EQ(copy.calls().size(), 1u);
            EXPECT_EQ(copy.calls()[0].a[0], obj);
            EXPECT_EQ(copy.calls()[0].a[1], third);
            EXPECT_EQ(copy_params.calls()[0].a[1], third);
            if (c.timer == 0) {
                EXPECT_EQ(v.calls()[0].a[0], 1u);
                EXPECT_EQ(w.calls()[0].a[0], 2u);
                // Course 7 gives 6, and -1 gives 0xFFFFFFFE. A halfword loaded without its sign
                // would give 0xFFFE instead.
                EXPECT_EQ(w.calls()[0].a[1], static_cast<uint32_t>(c.course - 1));
            } else {
                EXPECT_TRUE(v.calls().empty());
            }
        } else {
            ASSERT_EQ(remove.calls().size(), 1u);
            EXPECT_EQ(remove.calls()[0].a[0], obj);
            // The list is compared whole, so it also shows that neither the position copy nor the
            // model change runs in state 1.
            EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802A0568, fn::func_802A37AC, fn::func_802AE0CC,
                                                             fn::func_802F2B88}));
            ASSERT_EQ(burst.calls().size(), 1u);
            // The float comes after integer arguments, so the calling convention passes it in an
            // integer register, and its bit pattern is what gets compared.
            EXPECT_EQ(burst.calls()[0].a, (std::array<uint32_t, 4>{20, 138, bits(0.7f), 3}));
            ASSERT_EQ(reward.calls().size(), 1u);
            EXPECT_EQ(reward.calls()[0].f12, 123.0f);
            EXPECT_EQ(reward.calls()[0].f14, -1200.0f);
            // Only the first two floats travel in f12 and f14; the third arrives in a2 as bits.
            EXPECT_EQ(reward.calls()[0].a[2], bits(1300.0f));
        }
    }
}

// The step at +0x124 picks one action: 0 to 3 each have their own and 4 has none. The touch bit is
// handled apart from the step, so each step runs with and without it.
TEST(Group18_106, HeldPieceSteps) {
    for (int32_t step : {0, 1, 2, 3, 4}) {
        for (uint32_t touch : {0u, 0x400000u}) {
            Fake<fn::func_802B2824> s0;
            Fake<fn::func_8029F120> copy;
            Fake<fn::func_802A04C0> model;
            Fake<fn::func_802A01D8> hold;
            Fake<fn::func_802A0380> carry;
            Fake<fn::func_802A0474> drop;
            Fake<fn::func_802CA144> sound;
            Fake<fn::func_802A4440> throw_it;
            Harness h;
            plant_objects(h);
            word(h, obj + 0x124, step);
            // State 9 is a marker: it survives unless the routine writes the field, which only
            // step 3 does, with 1.
            word(h, obj + 0x14C, 9);
            // Bit 0x8000 is set on both passes, so the clearing checked at the end has something
            // to clear even without the touch bit. It also shows that 0x8000 alone starts no
            // throw.
            word(h, obj + 0x134, static_cast<int32_t>(touch | 0x8000));
            h.call(func_802B288C, {whole_obj});
            EXPECT_EQ(s0.calls().size(), step == 0 ? 1u : 0u);
            EXPECT_EQ(copy.calls().size(), step == 1 ? 1u : 0u);
            if (step == 1) {
                const std::vector<uint32_t> order = callee_order();
                ASSERT_GE(order.size(), 3u);
                // Only the first three calls are compared, because a touch adds the sound and the
                // throw to the same list.
                EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.begin() + 3),
                          (std::vector<uint32_t>{fn::func_8029F120, fn::func_802A04C0, fn::func_802A01D8}));
                EXPECT_EQ(copy.calls()[0].a[1], peer);
                EXPECT_EQ(model.calls()[0].a[0], 130u);
                EXPECT_EQ(hold.calls()[0].a[0], 0xFFFFFFFFu);
                EXPECT_EQ(hold.calls()[0].a[1], 0u);
            }
            ASSERT_EQ(carry.calls().size(), step == 2 ? 1u : 0u);
            if (step == 2) {
                EXPECT_EQ(carry.calls()[0].f12, 40.0f);
                EXPECT_EQ(carry.calls()[0].f14, 20.0f);
                // The two floats use up the first two argument slots, so the integer that follows
                // them is in a2. In the throw one float comes first, which puts its integer in a1.
                EXPECT_EQ(carry.calls()[0].a[2], 1u);
            }
            EXPECT_EQ(drop.calls().size(), step == 3 ? 1u : 0u);
            EXPECT_EQ(s32_at(h, obj + 0x14C), step == 3 ? 1 : 9);
            ASSERT_EQ(sound.calls().size(), touch ? 1u : 0u);
            ASSERT_EQ(throw_it.calls().size(), touch ? 1u : 0u);
            if (touch) {
                EXPECT_EQ(sound.calls()[0].a[0], 0x3041C081u);
                EXPECT_EQ(throw_it.calls()[0].f12, 46.0f);
                EXPECT_EQ(throw_it.calls()[0].a[1], 1u);
            }
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
        }
    }
}

TEST(Group18_106, ThrownPiece) {
    struct Case {
        float offset;
        uint32_t d8;
        uint32_t status;
        int32_t timer;
        uint32_t collected;
        float offset_after;
        uint32_t d8_after;
        bool stopped, checked, gone;
    };
    // The offset grows by 2 while below 26, so 25 becomes 27 and 26 stays. An angle with nonzero
    // low 16 bits goes to the next multiple of 0x800 and loses its upper half: 0x11234 gives
    // 0x1800 and 0x1 gives 0x800, while 0x10000 is kept. In the first row the nearness fake would
    // answer 1, yet nothing is removed.
    const Case cases[] = {
        {25.0f, 0x00010000, 0, 90, 1, 27.0f, 0x00010000, false, false, false},
        {26.0f, 0x00011234, 0x2, 91, 0, 26.0f, 0x00001800, true, true, false},
        {0.0f, 0x00000001, 0x1, 3, 1, 2.0f, 0x00000800, false, true, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A2320> move;
        Fake<fn::func_802A2348> physics;
        Fake<fn::func_802A05D4> solid;
        Fake<fn::func_802A1424> near(returns(c.collected));
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_8029EDCC> spawn(returns(child));
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xDC, c.offset);
        word(h, obj + 0xD8, static_cast<int32_t>(c.d8));
        word(h, obj + 0xD4, 0);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x68, third);
        floats(h, obj + 0xAC, {1.0f, 2.0f, 3.0f});
        h.call(func_802B2DAC, {whole_obj, {third + 0x134, 4}});
        ASSERT_GE(callee_order().size(), 2u);
        EXPECT_EQ(callee_order()[0], fn::func_802A2320);
        EXPECT_EQ(callee_order()[1], fn::func_802A2348);
        ASSERT_EQ(physics.calls().size(), 1u);
        EXPECT_EQ(physics.calls()[0].a[0], 78u);
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), c.offset_after);
        EXPECT_EQ(h.rdram.word(obj + 0xD8), c.d8_after);
        // Status 0x2 stops x and z, while status 0x1 leaves them moving even on the frame that
        // removes the piece.
        EXPECT_EQ(h.rdram.f32(obj + 0xAC), c.stopped ? 0.0f : 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB4), c.stopped ? 0.0f : 3.0f);
        EXPECT_EQ(s32_at(h, obj + 0xD4), 2048);
        EXPECT_EQ(solid.calls().size(), c.checked ? 1u : 0u);
        EXPECT_EQ(remove.calls().size(), c.gone ? 1u : 0u);
        ASSERT_EQ(spawn.calls().size(), c.gone ? 1u : 0u);
        if (c.gone) {
            EXPECT_EQ(near.calls()[0].a[0], obj);
            EXPECT_EQ(near.calls()[0].a[1], peer);
            // The parent learns of the pickup through its own +0x134, which is why that one word
            // is listed with the call.
            EXPECT_EQ(h.rdram.word(third + 0x134), 1u);
            EXPECT_EQ(spawn.calls()[0].a[1], 149u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13000A14u);
        }
    }
}

TEST(Group18_106, LeavesAndRidesTheParent) {
    for (int32_t t : {0, 1}) {
        Fake<fn::func_8029F120> copy;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        // Gives the parent a parent of its own, so that on timer 0 the object can be linked one
        // level up.
        word(h, third + 0x68, child);
        word(h, obj + 0x154, t);
        word(h, obj + 0x14C, 1);
        word(h, obj + 0xD4, 0x100);
        word(h, obj + 0xD8, 0x200);
        word(h, peer + 0xC8, 0x4000);
        sine_at(h, 0x4000, 1.0f, -0.5f);
        h.call(func_802B2F34, {whole_obj});
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(copy.calls()[0].a[0], obj);
        // The position still comes from the old parent at timer 0, although the link has moved to
        // the grandparent by the end of the call.
        EXPECT_EQ(copy.calls()[0].a[1], third);
        EXPECT_EQ(h.rdram.word(obj + 0x68), t == 0 ? child : third);
        EXPECT_EQ(s32_at(h, obj + 0x14C), t == 0 ? 2 : 1);
        if (t == 0) {
            // A forward speed of 3 is split along the peer's heading: 3 * 1.0 = 3 and 3 * -0.5 =
            // -1.5. The pair is no real sine and cosine, but its unequal values show up a swap.
            EXPECT_EQ(h.rdram.f32(obj + 0xAC), 3.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB4), -1.5f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 40.0f);
        }
        EXPECT_EQ(s32_at(h, obj + 0xD4), 0x100 + 512);
        EXPECT_EQ(s32_at(h, obj + 0xD8), 0x200 + 512);
    }
    for (int32_t flag : {0, 5}) {
        // This fake has to do the copy for real, since the routine adds 40 to the height it
        // brings: 70 + 40 = 110. Adding first would leave 70, and skipping the copy would leave
        // 50.
        Fake<fn::func_8029F120> copy(copy_position);
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        word(h, third + 0x88, flag);
        word(h, obj + 0x14C, 0);
        h.rdram.write_f32(obj + 0xA4, 10.0f);
        floats(h, third + 0xA0, {1.0f, 70.0f, 3.0f});
        h.call(func_802B3064, {whole_obj});
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(copy.calls()[0].a[0], obj);
        EXPECT_EQ(copy.calls()[0].a[1], third);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 110.0f); // 40 above the parent's copied height
        EXPECT_EQ(s32_at(h, obj + 0x14C), flag ? 1 : 0);
        EXPECT_EQ(s32_at(h, obj + 0xD4), 512);
        EXPECT_EQ(s32_at(h, obj + 0xD8), 512);
    }
}

TEST(Group18_106, ChildOnTheFloorForParameterTwo) {
    // Parameter 2 is the only one that spawns and returns 1; its neighbours 1 and 3 guard both
    // sides of the test.
    for (int32_t parameter : {2, 1, 3}) {
        Fake<fn::func_8029EDCC> spawn(returns(child));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, parameter);
        h.rdram.write_f32(obj + 0xE8, -70.0f);
        h.sets({reg::v0}).call(func_802B4184, {whole_child});
        EXPECT_EQ(h.v0(), parameter == 2 ? 1u : 0u);
        ASSERT_EQ(spawn.calls().size(), parameter == 2 ? 1u : 0u);
        if (parameter == 2) {
            EXPECT_EQ(spawn.calls()[0].a[1], 104u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x130011D0u);
            EXPECT_EQ(h.rdram.f32(child + 0xA4), -70.0f);
        }
    }
}

TEST(Group18_106, PendingPick) {
    for (int16_t pending : {0, 1}) {
        Harness h;
        plant_objects(h);
        half(h, 0x8033D2D2, pending);
        // The index 0x0013 picks entry 3, so the higher bits must be dropped before the table is
        // read.
        half(h, 0x8033D2D4, 0x0013);
        h.rdram.write(0x8033045C + 3, {0xFE});
        word(h, obj + 0x14C, 9);
        h.sets({reg::v0}).call(func_802B459C, {whole_obj, {0x8033D2D2, 2}});
        // The table byte 0xFE is signed and widens to -2, both in v0 and in the state. With
        // nothing pending the result is 0 and the state keeps its 9.
        EXPECT_EQ(h.v0(), pending ? 0xFFFFFFFEu : 0u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), pending ? -2 : 9);
        // Taking the pick clears the flag, so one request is served once.
        EXPECT_EQ(s16_at(h, 0x8033D2D2), 0);
    }
}

TEST(Group18_106, CirclingEffects) {
    struct Case {
        int32_t c;
        bool sound;
        float gravity;
        size_t effects;
        bool gone;
    };
    // Effects come on even timers up to 12, hence none at 3, 13 or 14. The sound plays at 0 and
    // 22, the hover runs through 21, the pull of -4 starts at 22, and removal waits until the
    // timer is above 300.
    for (const Case& k : {Case{0, true, 0.0f, 2, false}, Case{2, false, 0.0f, 2, false}, Case{3, false, 0.0f, 0, false}, Case{13, false, 0.0f, 0, false}, Case{12, false, 0.0f, 2, false},
                          Case{14, false, 0.0f, 0, false}, Case{22, true, -4.0f, 0, false}, Case{21, false, 0.0f, 0, false},
                          Case{301, false, -4.0f, 0, true}, Case{300, false, -4.0f, 0, false}}) {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8027F8B8> hover;
        std::vector<std::array<float, 3>> at;
        // The object itself is moved to each effect's place and put back afterwards, so its
        // position has to be noted at the moment of the call.
        Fake<fn::func_802AAE8C> effect([&at](uint8_t* rdram, velkor_context*) {
            at.push_back({lwc1(rdram, obj + 0xA0), lwc1(rdram, obj + 0xA4), lwc1(rdram, obj + 0xA8)});
        });
        Fake<fn::func_802B98D4> copy([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 12; i += 4) sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
        });
        Fake<fn::func_802A2644> move;
        Fake<fn::func_802A0568> remove;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, k.c);
        word(h, obj + 0x144, 1);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        h.rdram.plant_table<int16_t>(0x803305FC + 12, {-100, -200, 0x1000});
        half(h, 0x8033D2C2, 2);
        const int32_t a = 0x1000 + 512;
        // The two effects sit 5296 either side of angle 4608, and the angles wrap at 16 bits: 9904
        // on one side, and -688, which becomes 0xFD50, on the other.
        sine_at(h, static_cast<uint32_t>(a + 5296) & 0xFFFF, 0.5f, 0.25f);
        sine_at(h, static_cast<uint32_t>(a - 5296) & 0xFFFF, -0.5f, 0.75f);
        h.rdram.write_f32(0x80337B74, 66.0f);
        h.call(func_802B8024, {whole_obj});
        ASSERT_EQ(sound.calls().size(), k.sound ? 1u : 0u);
        if (k.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x31628081u);
        }
        EXPECT_EQ(hover.calls().size(), k.c > 21 ? 0u : 1u);
        if (k.c <= 21) {
            EXPECT_EQ(hover.calls()[0].a[0], 10u);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 8.0f);
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), k.gravity);
        ASSERT_EQ(effect.calls().size(), k.effects);
        if (k.effects) {
            // The radius shrinks by 290 every second frame: 1740 at timer 0, 1450 at 2, and 0 at
            // 12, where both effects meet at the centre.
            const float r = static_cast<float>(1740 - 290 * (k.c / 2));
            EXPECT_EQ(at[0][0], r * 0.5f - 100.0f);
            EXPECT_EQ(at[0][1], 66.0f);
            EXPECT_EQ(at[0][2], r * 0.25f - 200.0f);
            EXPECT_EQ(at[1][0], r * -0.5f - 100.0f);
            EXPECT_EQ(at[1][2], r * 0.75f - 200.0f);
            EXPECT_EQ(effect.calls()[0].a, (std::array<uint32_t, 4>{4, 0, bits(100.0f), effect.calls()[0].a[3]}));
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.0f); // put back
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 2.0f);
        }
        EXPECT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(remove.calls().size(), k.gone ? 1u : 0u);
    }
}

TEST(Group18_106, RandomLaunchAndBlink) {
    Fake<fn::func_80383CB4> random(randoms({0.99f, 0.5f}));
    Harness h;
    plant_objects(h);
    // An arbitrary bit pattern, so that the copy to +0xF4 is seen to keep each bit.
    word(h, obj + 0xAC, 0x12345678);
    h.call(func_802B9034, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xF0), 9);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 30.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 20.0f);
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x12345678u);
    EXPECT_EQ(s32_at(h, obj + 0xF8), 32);
    int lit = 0;
    // Frame numbers with the top bit set need an unsigned remainder. 0xFFFFFF00 leaves 40 and is
    // dark; as a signed number it is -256, which leaves -6 and would pass a test for 6 or less.
    for (uint32_t frame = 0xFFFFFF00; frame != 0xFFFFFF00 + 100; ++frame) {
        Harness k;
        plant_objects(k);
        word(k, 0x8032D5D4, static_cast<int32_t>(frame));
        k.call(func_802BB838, {whole_obj});
        const uint32_t expected = frame % 50 <= 6 ? 1u : 0u;
        EXPECT_EQ(k.rdram.word(obj + 0xF0), expected) << frame;
        lit += static_cast<int>(expected);
    }
    // 100 frames cover two periods of 50 with 7 lit frames in each, a count that checks the
    // formula in the loop as well.
    EXPECT_EQ(lit, 14);
}
