// What other stretches' service texts say of the transition, decal, surface, particle and object
// routines of this unit, checked against the routines.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::callees;

// "adds 1 to the u8 at 0x80330EC0 + kind; when it then equals a1, sets it and the s16 at
// 0x80330EC4 + kind x 2 to 0 and returns v0 = 1; otherwise v0 = 0"
TEST(Group16c_Contracts, TransitionCounter) {
    Harness h;
    h.rdram.write({0x80330EC0}, {0, 0, 4, 0});
    h.rdram.write({0x80330EC8}, {0x12, 0x34});
    h.args({2, 5}).sets({reg::v0}).call(func_802CB5C0, {{0x80330EC2, 1}, {0x80330EC8, 2}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.byte(0x80330EC2), 0u);
    EXPECT_EQ(h.rdram.half(0x80330EC8), 0u);
    h.args({2, 5}).sets({reg::v0}).call(func_802CB5C0, {{0x80330EC2, 1}, {0x80330EC8, 2}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.byte(0x80330EC2), 1u);
}

// "writes one 16-byte vertex ... its position turned by the angle that the s16 table at 0x80330EC4
// gives" (the slot in a2, as the defining text has it)
TEST(Group16c_Contracts, TransitionVertexTurnsByTheSlotAngle) {
    Harness h;
    sub16::plant_sine_table(h);
    h.rdram.write({0x80330EC4 + 2}, {0x40, 0x00});  // slot 1: a quarter turn
    Fake<fn::func_802D22C4> round{unit16c::round_half_away};
    Fake<fn::func_802D2210> vertex;
    h.args({0x80220000, 3, 1, 0x80210000}).stack_args({100, 50, 10, 20, 0, 0}).call(func_802CBFE8);
    ASSERT_EQ(vertex.calls().size(), 1u);
    EXPECT_EQ(vertex.calls()[0].a[2], 80u);  // 100 - 20
    EXPECT_EQ(vertex.calls()[0].a[3], 60u);  // 50 + 10
}

// "stack +0x18 = 1. Writes one vertex of a four-vertex shadow" and "places the grid offsets
// through func_802CD938 or func_802CD988"
TEST(Group16c_Contracts, DecalVertexPlacesItsGridOffsets) {
    for (uint32_t grid : {0u, 1u}) {
        Harness h;
        Fake<fn::func_802D22C4> round{unit16c::round_half_away};
        Fake<fn::func_802CD938> three;
        Fake<fn::func_802CD988> two;
        Fake<fn::func_802D2210> vertex;
        h.args({0x80250000, 2, f32_to_bits(1.0f), f32_to_bits(2.0f)}).stack_args({f32_to_bits(3.0f), 0x80, grid}).call(func_802CD9EC);
        EXPECT_EQ(three.calls().size(), grid == 0 ? 1u : 0u);
        EXPECT_EQ(two.calls().size(), grid == 1 ? 1u : 0u);
        ASSERT_EQ(vertex.calls().size(), 1u);
        EXPECT_EQ(vertex.calls()[0].stack[6], 0x80u);
    }
}

// "(a0 = layer byte): returns v0 = the address of the matrix used to place that background layer"
TEST(Group16c_Contracts, ScreenAreaProjectionReturnsItsMatrix) {
    Harness h;
    unit16c::FramePool pool(0x80380000, 1);
    Fake<fn::func_80324D74> ortho;
    h.args({1}).sets({reg::v0}).call(func_802CFC68);
    ASSERT_EQ(ortho.calls().size(), 1u);
    EXPECT_EQ(h.v0(), ortho.calls()[0].a[0]);
}

// "kind 10 with alternative 0 calls func_802D34FC, with alternative 1 func_802D36AC" (its kind-20
// pairing is the reverse of the defining text's, which holds: see the unit's note)
TEST(Group16c_Contracts, RippleStarterOfTypeTen) {
    for (uint8_t alternative : {0, 1}) {
        Harness h;
        h.rdram.write({0x80240007}, {alternative});
        h.rdram.write({0x8024006C}, {10});
        Fake<fn::func_802D34FC> first;
        Fake<fn::func_802D36AC> second;
        h.args({0x80240000, 0x80241234}).call(func_802D5AA0);
        EXPECT_EQ(first.calls().size(), alternative == 0 ? 1u : 0u);
        EXPECT_EQ(second.calls().size(), alternative == 1 ? 1u : 0u);
    }
}

// "allocates the shared vertex table from the pool at the word 0x8033B494 with func_80278C58,
// stores its address at 0x80361310, and fills its entries with values from func_802D3E6C"
TEST(Group16c_Contracts, PointHeightsUseTheSharedTable) {
    Harness h;
    h.rdram.write_words(0x8033B494, {0x80330000});
    h.rdram.write_words(0x80250000, {0x00010005, 0x00060001});
    Fake<fn::func_80278C58> alloc{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80260000); }};
    Fake<fn::func_802D3E6C> height{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 77); }};
    h.args({0x80240000, 0x80250000, 1}).call(func_802D3EE4, {{0x80361310, 4}, {0x80260000, 10}});
    EXPECT_EQ(alloc.calls()[0].a[0], 0x80330000u);
    EXPECT_EQ(h.rdram.word(0x80361310), 0x80260000u);
    EXPECT_EQ(h.rdram.half(0x80260004), 77u);
}

// "builds the list of drawing mode 1 ... with the lists 0x02017828 and 0x02017860, using
// func_802D4EDC, func_802D47D0 and func_802D3BEC"
TEST(Group16c_Contracts, RipplingListUsesItsTwoFixedLists) {
    Harness h;
    h.rdram.write_words(0x8024005C, {0x0D000100, 0x0D000200});
    Fake<fn::func_80277F50> seg{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80400000 + (gpr(x, reg::a0) & 0xFFFF)); }};
    unit16c::FramePool pool(0x80380000, 1);
    Fake<fn::func_802D4EDC> place;
    Fake<fn::func_802D47D0> mesh;
    Fake<fn::func_802D3BEC> advance;
    h.args({0x80240000}).sets({reg::v0}).call(func_802D5354, {{0x80380000 - 56, 56}});
    EXPECT_EQ(h.rdram.word(h.v0() + 12), 0x02017828u);
    EXPECT_EQ(h.rdram.word(h.v0() + 44), 0x02017860u);
    EXPECT_EQ(place.calls().size() + mesh.calls().size() + advance.calls().size(), 3u);
}

// "when the s8 at 0x80331750 is not 0, frees a non-zero a0 to the pool in the word at 0x8033B494
// with func_80278D74 and sets that s8 to 0"
TEST(Group16c_Contracts, ParticleReleaseFreesOnce) {
    Harness h;
    h.rdram.write({0x80331750}, {0xFF});
    h.rdram.write_words(0x8033B494, {0x80334440});
    Fake<fn::func_80278D74> release;
    h.args({0x80320000}).call(func_802DE0BC, {{0x80331750, 1}});
    h.args({0x80320000}).call(func_802DE0BC, {{0x80331750, 1}});
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], 0x80334440u);
    EXPECT_EQ(h.rdram.byte(0x80331750), 0u);
}

// "if n != 0: n += 1, then cur+0xF0 = 0 if n > 5, cur+0xF0 = 1 if n > 10, and if n > 15 cur+0xF0 = 0
// and n = 0 (the later tests win)"
TEST(Group16c_Contracts, BlinkCounter) {
    for (auto [n, look, after] : std::vector<std::array<int32_t, 3>>{{5, 0, 6}, {10, 1, 11}, {15, 0, 0}}) {
        Harness h;
        Object o(h, 2);
        o.s32(0xF4, n);
        h.args({o.at + 0xF4}).call(func_802E7324, {o.range()});
        EXPECT_EQ(o.s32(0xF0), look);
        EXPECT_EQ(o.s32(0xF4), after);
    }
}

// "state 1 sets +0xC4 = 1820 ... state 2 sets +0xC4 = 0 ... once the timer passes 60, sets bit 7
// (0x80) of the reference object's +0x134; state 0 calls func_802EA144; every state ends with
// func_802E9F60 at the object's position on entry"
TEST(Group16c_Contracts, RideMachine) {
    Harness h;
    Object o(h, 2);
    Object player(h, 0, false);
    h.rdram.write_words(0x80361158, {player.at});
    h.rdram.write_f32(0x80338574, -1e9f);
    player.s32(0x134, 0);
    o.s32(0x14C, 2);
    o.s32(0x154, 61);
    o.f32(0xA0, 5.0f);
    Fake<fn::func_802E9CF4> steer;
    Fake<fn::func_802E9D98> fly;
    Fake<fn::func_802E9F60> bounds;
    h.call(func_802EA258, {o.range(), player.range()});
    EXPECT_EQ(o.s32(0xC4), 0);
    EXPECT_EQ(player.s32(0x134), 0x80);
    EXPECT_EQ(bounds.calls()[0].f12, 5.0f);
}

// "+0x2C = r + the f64 at 0x803385C0 x sin(u16 at +0xF6) ... adds 5888 to +0xF4, +0xF8 and +0xFC"
TEST(Group16c_Contracts, RingPulse) {
    Harness h;
    sub16::plant_sine_table(h);
    h.rdram.write_f64(0x803385C0, 0.25);
    Object o(h, 2);
    o.s32(0xF4, 0x4000);
    h.float_args(1.0f).call(func_802EC3D0, {o.range()});
    EXPECT_EQ(o.f32(0x2C), 1.25f);
    EXPECT_EQ(o.s32(0xF4), 0x4000 + 5888);
}

// "s = single(double at 0x803385D0 * double(float(timer)) + double(+0x1AC)) is passed to
// func_802EC3D0; inactive once the timer passes 20; +0x17C drops by 10, 0 when negative"
TEST(Group16c_Contracts, PassedRing) {
    Harness h;
    h.rdram.write_f64(0x803385D0, 0.5);
    Object o(h, 2);
    o.s32(0x154, 21);
    o.s32(0x17C, 4);
    o.f32(0x1AC, 1.0f);
    Fake<fn::func_802EC3D0> pulse;
    h.call(func_802EC4E0, {o.range()});
    EXPECT_EQ(pulse.calls()[0].f12, 11.5f);
    EXPECT_EQ(o.s16(0x74), 0);
    EXPECT_EQ(o.s32(0x17C), 0);
}

// "0, 1, 2 -> v0 of func_80277F50 for 0x07011530, 0x070170A0, 0x070115C4; 3 -> 0x803326C4;
// 4 -> 0x80332718; other values leave it"
TEST(Group16c_Contracts, PathChoice) {
    Harness h;
    Object o(h, 2);
    o.s32(0x144, 4);
    h.call(func_802EEA7C, {o.range()});
    EXPECT_EQ(static_cast<uint32_t>(o.s32(0xFC)), 0x80332718u);
}

// "calls func_802AAE8C (0, 0, 690.0), spawns 30 objects through func_8029EDCC (the current object,
// 138, 0x13003BEC) ... +0xF4 = 3.0 and +0xE4 = f0 2.0 + 5.0, and sets +0x74 to 0"
TEST(Group16c_Contracts, FragmentBurst) {
    Harness h;
    Object o(h, 2);
    Object child(h, 3, false);
    Fake<fn::func_802AAE8C> effect;
    Fake<fn::func_8029EDCC> spawn{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, child.at); }};
    Fake<fn::func_80383CB4> random{[](uint8_t*, velkor_context* x) { set_f32(x, 0, 0.5f); }};
    Fake<fn::func_80383BB0> yaw;
    h.call(func_802F04A0, {o.range(), child.range()});
    EXPECT_EQ(effect.calls()[0].a[2], f32_to_bits(690.0f));
    EXPECT_EQ(spawn.calls().size(), 30u);
    EXPECT_EQ(child.f32(0xF4), 3.0f);
    EXPECT_EQ(child.f32(0xE4), 6.0f);
    EXPECT_EQ(o.s16(0x74), 0);
}

// "calls func_8027A0F4 with a0 = 0x10000, then func_8027A0A8 with 0x20000, 0x80000 or 0x40000 when
// the s16 at 0x8033BAC6 is 8, 10 or 12, and 0x20000 for any other value"
TEST(Group16c_Contracts, MarkerCollected) {
    Harness h;
    h.rdram.write({0x8033BAC6}, {0, 12});
    Fake<fn::func_8027A0F4> clear;
    Fake<fn::func_8027A0A8> set;
    h.call(func_802F21E0);
    EXPECT_EQ(clear.calls()[0].a[0], 0x10000u);
    EXPECT_EQ(set.calls()[0].a[0], 0x40000u);
}

// "calls func_802A05D4, func_8029F820 and func_8029F620, clears 0x10 of +0x02, +0x124 = 0, clears 8
// of +0x8C, +0xB8 = 40.0, +0xB0 = 20.0, +0xF4 = 1, +0xFC = 0, clears 0x200 of +0x74"
TEST(Group16c_Contracts, Release) {
    Harness h;
    Object o(h, 2);
    Fake<fn::func_802A05D4> a;
    Fake<fn::func_8029F820> b;
    Fake<fn::func_8029F620> c;
    h.call(func_802F6150, {o.range()});
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A05D4, fn::func_8029F820, fn::func_8029F620}));
    EXPECT_EQ(o.s16(0x02) & 0x10, 0);
    EXPECT_EQ(o.s32(0x8C) & 8, 0);
    EXPECT_EQ(o.s16(0x74) & 0x200, 0);
    EXPECT_EQ(o.f32(0xB8), 40.0f);
}

// "if (f32 at 0x80338A0C) < cur+0x2C: sound 0x503EA081, +0xF8 = 0, +0x14C = 2, +0xB8 = 20.0, and
// unless k is 3 or 4 +0xC8 = func_8029E694(other, cur); then func_802A04C0(191), func_8029EDCC(cur,
// 190, 0x13001F3C) and func_802A05B4(); otherwise func_802FB128()"
TEST(Group16c_Contracts, SizeBurst) {
    Harness h;
    h.rdram.write_f32(0x80338A0C, 1.0f);
    Object o(h, 2);
    o.f32(0x2C, 1.5f);
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8029E694> angle;
    Fake<fn::func_802A04C0> model;
    Fake<fn::func_8029EDCC> spawn;
    Fake<fn::func_802A05B4> off;
    h.args({3}).call(func_802FC414, {o.range()});
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802CA1E0, fn::func_802A04C0, fn::func_8029EDCC, fn::func_802A05B4}));
    EXPECT_EQ(o.s32(0x14C), 2);
}

// "when +0x178 is 3 and func_802A0008(30) allows, forward speed := 40.0; ... with func_802A0008(6)
// issues sound 0x30090081; then func_802A2C5C"
TEST(Group16c_Contracts, PathWalker) {
    Harness h;
    Object o(h, 2);
    o.s32(0x178, 3);
    Fake<fn::func_802A0008> at{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 1); }};
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802A2C5C> follow;
    Fake<fn::func_8029E530> approach;
    Fake<fn::func_8029E5EC> turn;
    Fake<fn::func_802FA900> roll;
    Fake<fn::func_802FA5D0> speed;
    Fake<fn::func_802A31E0> move;
    h.args({1}).call(func_8030A390, {o.range()});
    EXPECT_EQ(o.f32(0xB8), 40.0f);
    EXPECT_EQ(sound.calls()[0].a[0], 0x30090081u);
    EXPECT_EQ(follow.calls().size(), 1u);
}
