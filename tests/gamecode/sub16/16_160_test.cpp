// Rider released by its parent, leaping carrier and two one-line handlers.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;
constexpr uint32_t parent = 0x80300400;
constexpr uint32_t player = 0x80300800;

// Parent and player are left out, so the rider and the carrier may read them but not write to
// them. The extra word at 0x8033CBC8 is the one the carrier sets when it lands.
const std::initializer_list<Range> changes = {{object, 0x260}, {0x8033CBC8, 4}};

struct Kit {
    Harness h;
    // These two fakes last as long as the Kit, so each test here has scaling and sounds covered.
    // Members are destroyed in reverse order, so they go before the harness.
    Fake<fn::func_8029F430> scale;
    Fake<fn::func_802CA1E0> sound;
    Kit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361158, {player});
        h.rdram.write_words(object + 0x68, {parent});
    }
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    // Returns the sound numbers in the order played, so a single comparison checks which sounds,
    // how many and in what order.
    std::vector<uint32_t> sounds() {
        std::vector<uint32_t> out;
        for (const auto& c : sound.calls()) out.push_back(c.a[0]);
        return out;
    }
};

} // namespace

TEST(Group16_160, TheRiderWaitsForItsParentsSignal) {
    // -1 is included because any nonzero signal releases the rider, not just 1 or a positive
    // value.
    for (int32_t signal : {0, 1, -1}) {
        SCOPED_TRACE(signal);
        Kit k;
        k.h.rdram.write_words(parent + 0x88, {static_cast<uint32_t>(signal)});
        // -5.0 marks the speed as untouched: it must still be there while the rider is waiting,
        // and 60 must replace it on release.
        k.f(0xB0, -5.0f);
        Fake<fn::func_802A34A4> hitbox;
        Fake<fn::func_802A05B4> set9c;
        Fake<fn::func_803220F0> music;
        Fake<fn::func_8029F0E0> follow;
        k.h.call(func_802B29B8, changes);
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x80330410u);
        EXPECT_EQ(set9c.calls().size(), 1u);
        EXPECT_EQ(k.scale.calls()[0].f12, 1.0f);
        EXPECT_EQ(k.word(0x14C), signal ? 1 : 0);
        EXPECT_EQ(k.real(0xB0), signal ? 60.0f : -5.0f);
        EXPECT_EQ(music.calls().size(), signal ? 1u : 0u);
        // Following and release exclude each other. On the frame of the signal the rider already
        // stops being placed on its parent.
        ASSERT_EQ(follow.calls().size(), signal ? 0u : 1u);
        if (!signal) {
            EXPECT_EQ(follow.calls()[0].a[0], object);
            EXPECT_EQ(follow.calls()[0].a[1], parent);
        }
    }
}

TEST(Group16_160, TheRiderRunsToAWallLeavingATrail) {
    struct Case {
        int32_t collision;
        bool landed_sound;
        int32_t state_after;
    };
    // Bit 0x01 plays the landing sound, and 0x02, 0x10 and 0x40 end the run. 0x53 is all four
    // together, so both effects occur in one frame; 0x2C is 0x20 + 0x08 + 0x04 and causes neither.
    for (const Case& c : {Case{0, false, 1}, Case{1, true, 1}, Case{0x02, false, 2}, Case{0x53, true, 2}, Case{0x2C, false, 1},
                          Case{0x10, false, 2}, Case{0x40, false, 2}}) { // each wall bit alone
        SCOPED_TRACE(c.collision);
        Kit k;
        k.w(0x14C, 1);
        k.w(0xEC, c.collision);
        k.w(0xD0, 5);
        k.w(0xD4, 6);
        k.w(0xD8, 7);
        Fake<fn::func_802A34A4> hitbox;
        Fake<fn::func_802A2320> walls;
        Fake<fn::func_802A2348> motion;
        Fake<fn::func_8029EDCC> trail;
        k.h.call(func_802B29B8, changes);
        EXPECT_EQ(k.word(0xD0), 0);
        // The middle word must survive while its two neighbours are zeroed, so a routine that
        // cleared all three angles in one sweep would fail here.
        EXPECT_EQ(k.word(0xD4), 6);
        EXPECT_EQ(k.word(0xD8), 0);
        EXPECT_EQ(walls.calls().size(), 1u);
        EXPECT_EQ(static_cast<int32_t>(motion.calls()[0].a[0]), -78);
        // The trail piece is spawned on the frame that hits a wall as well, since it does not
        // depend on the collision bits.
        ASSERT_EQ(trail.calls().size(), 1u);
        EXPECT_EQ(trail.calls()[0].a[0], object);
        EXPECT_EQ(trail.calls()[0].a[1], 0u);
        EXPECT_EQ(trail.calls()[0].a[2], 0x13002AF0u);
        EXPECT_EQ(k.sounds(), c.landed_sound ? std::vector<uint32_t>{0x305E0081} : std::vector<uint32_t>{});
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}

TEST(Group16_160, TheRiderWaitsForThePlayerThenForFrame101) {
    for (uint32_t touch : {0u, 1u}) {
        Kit k;
        k.w(0x14C, 2);
        Fake<fn::func_802A34A4> hitbox;
        Fake<fn::func_802A05D4> clear9c;
        Fake<fn::func_802A1424> touched{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, touch); }};
        k.h.call(func_802B29B8, changes);
        EXPECT_EQ(touched.calls()[0].a[0], object);
        EXPECT_EQ(touched.calls()[0].a[1], player);
        EXPECT_EQ(k.word(0x14C), touch ? 3 : 2);
        EXPECT_EQ(clear9c.calls().size(), 1u);
    }
    // The wait lasts through timer 100, and 101 moves the rider on to state 4.
    for (int32_t t : {100, 101}) {
        Kit k;
        k.w(0x14C, 3);
        k.w(0x154, t);
        Fake<fn::func_802A34A4> hitbox;
        k.h.call(func_802B29B8, changes);
        EXPECT_EQ(k.word(0x14C), t >= 101 ? 4 : 3);
    }
    for (int32_t s : {4, 5}) {
        Kit k;
        k.w(0x14C, s);
        Fake<fn::func_802A34A4> hitbox;
        call_log().clear();
        k.h.call(func_802B29B8, changes);
        // States 4 and 5 make a single call and leave the state alone: no motion, sound or trail
        // is left to run.
        EXPECT_EQ(call_log().size(), 1u);
        EXPECT_EQ(k.word(0x14C), s);
    }
}

TEST(Group16_160, TheCarrierSpinsUp) {
    for (int32_t t : {0, 70, 71}) {
        SCOPED_TRACE(t);
        Kit k;
        k.w(0x154, t);
        // Timer 0 begins with no spin, as on a carrier that has just started, and the later rows
        // begin above the settling value so that one step can be seen.
        k.w(0x118, t == 0 ? 0 : 2048);
        k.w(0xD4, 100);
        Fake<fn::func_8029E96C> angles;
        Fake<fn::func_802B2BC8> rings;
        k.h.call(func_802B329C, changes);
        ASSERT_EQ(angles.calls().size(), t == 0 ? 1u : 0u);
        if (t == 0) {
            EXPECT_EQ(angles.calls()[0].a, (std::array<uint32_t, 4>{object, 0, 0, 0}));
            EXPECT_EQ(k.sounds(), (std::vector<uint32_t>{0x8057FF91}));
        }
        // The state changes strictly after 70, and the rings are still updated on that frame.
        EXPECT_EQ(k.word(0x14C), t > 70 ? 1 : 0);
        ASSERT_EQ(rings.calls().size(), 1u);
        EXPECT_EQ(rings.calls()[0].a[0], 3u);
        EXPECT_EQ(rings.calls()[0].a[1], 200u);
        EXPECT_EQ(rings.calls()[0].a[2], 80u);
        EXPECT_EQ(static_cast<int32_t>(rings.calls()[0].a[3]), -60);
        // the spin settles by 256 down to 1024
        const int32_t spin = t == 0 ? 1024 : 1792;
        EXPECT_EQ(k.word(0x118), spin);
        // The angle is advanced by the spin after it has settled, not before: 2048 - 256 = 1792,
        // so 100 becomes 1892 rather than 2148.
        EXPECT_EQ(k.word(0xD4), 100 + spin);
        EXPECT_EQ(k.scale.calls()[0].f12, 2.0f);
        EXPECT_EQ(k.real(0xDC), 110.0f);
    }
}

TEST(Group16_160, TheCarriersLeap) {
    struct Case {
        int32_t timer, sub;
        float y, vy;
        int32_t sub_after, state_after;
        float y_after;
        bool lands;
    };
    // home height 1000
    const Case cases[] = {
        {0, 0, 900.0f, 80.0f, 1, 1, 1000.0f, false},  {5, 0, 1000.0f, 80.0f, 0, 1, 1000.0f, false},
        {5, 1, 1100.0f, 40.0f, 1, 1, 1100.0f, false}, {5, 1, 1199.0f, -1.0f, 1, 2, 1200.0f, true},
        {5, 1, 1200.0f, -1.0f, 1, 1, 1200.0f, false}, {5, 1, 1199.0f, 0.0f, 1, 1, 1199.0f, false},
        {5, 0, 1100.0f, -1.0f, 0, 1, 1100.0f, false}, // falling before the first bounce: no landing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.sub << " " << c.y << " " << c.vy);
        Kit k;
        k.w(0x14C, 1);
        k.w(0x150, c.sub);
        k.w(0x154, c.timer);
        k.w(0x118, 1024);
        k.w(0x134, 0x55);
        k.f(0x168, 1000.0f);
        k.f(0xA4, c.y);
        k.f(0xB0, c.vy);
        k.f(0xB8, 7.0f);
        Fake<fn::func_8029000C> sequence;
        // The vector is checked inside the fake, while the call is running, because its contents
        // matter just at that moment. The result 79 is then expected at 0x108.
        Fake<fn::func_802B3134> aim{[](uint8_t* r, velkor_context* x) {
            EXPECT_EQ(lwc1(r, gpr(x, reg::a0)), 0.0f);
            EXPECT_EQ(lwc1(r, gpr(x, reg::a0) + 4), 0.0f);
            EXPECT_EQ(lwc1(r, gpr(x, reg::a0) + 8), 0.0f);
            sub16::returns_v0(x, 79);
        }};
        // With the move faked the height does not change by itself, so a different y_after can
        // come just from the routine setting the height.
        Fake<fn::func_802A2644> move;
        Fake<fn::func_802B3250> stop;
        Fake<fn::func_80257640> release;
        Fake<fn::func_802B2BC8> rings;
        k.h.call(func_802B329C, changes);
        if (c.timer == 0) {
            EXPECT_EQ(sequence.calls()[0].a[0], 173u);
            EXPECT_EQ(sequence.calls()[0].a[1], object);
            EXPECT_EQ(aim.calls()[0].a[1], object + 0xA0);
            // The float arguments follow pointers, so they are passed in integer registers and
            // compared as bits.
            EXPECT_EQ(aim.calls()[0].a[2], f32_to_bits(80.0f));
            EXPECT_EQ(aim.calls()[0].a[3], f32_to_bits(-2.0f));
            EXPECT_EQ(k.word(0x108), 79);
        } else {
            EXPECT_TRUE(aim.calls().empty());
        }
        EXPECT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(k.word(0x150), c.sub_after);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.real(0xA4), c.y_after);
        EXPECT_EQ(stop.calls().size(), c.lands ? 1u : 0u);
        ASSERT_EQ(release.calls().size(), c.lands ? 1u : 0u);
        if (c.lands) {
            EXPECT_EQ(release.calls()[0].a[0], 0u);
        }
        // The test plants nothing here, so the 0 expected for the other rows relies on the harness
        // memory starting at zero.
        EXPECT_EQ(k.h.rdram.word(0x8033CBC8), c.lands ? 1u : 0u);
        // Landing clears the old status. State 2 removes the carrier on bit 0x8000, so one left
        // over from the flight would remove it on its first landed frame.
        EXPECT_EQ(k.word(0x134), c.lands ? 0 : 0x55);
        if (c.sub == 0 && c.sub_after == 1) {
            EXPECT_EQ(k.real(0xB0), 60.0f);
            EXPECT_EQ(k.real(0xB8), 0.0f);
        }
        EXPECT_EQ(rings.calls().size(), 1u);
        // The first row is both the start and a bounce, so it must give both sounds with the leap
        // first. The bounce and the landing share one sound.
        std::vector<uint32_t> want;
        if (c.timer == 0) want.push_back(0x30730081);
        if ((c.sub == 0 && c.sub_after == 1) || c.lands) want.push_back(0x30740081);
        EXPECT_EQ(k.sounds(), want);
    }
}

TEST(Group16_160, TheLandedCarrierGoesWhenHit) {
    // 0x7FFF is every lower bit without 0x8000, which proves that this single bit decides. Without
    // it the status is left as it was, not cleared.
    for (int32_t status : {0x8000, 0x7FFF}) {
        Kit k;
        k.w(0x14C, 2);
        k.w(0x134, status);
        k.w(0x118, 1024);
        Fake<fn::func_802A05D4> clear9c;
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802B329C, changes);
        EXPECT_EQ(clear9c.calls().size(), 1u);
        EXPECT_EQ(remove.calls().size(), status == 0x8000 ? 1u : 0u);
        for (const auto& call : remove.calls()) EXPECT_EQ(call.a[0], object);
        EXPECT_EQ(k.word(0x134), status == 0x8000 ? 0 : 0x7FFF);
        // 1024 is where the spin settles, so a further step must not take it lower.
        EXPECT_EQ(k.word(0x118), 1024);
    }
}

// One handler copies the yaw at 0xC8 to 0xF8 and the other resets the state to 0. They touch
// different fields, so one Kit serves both.
TEST(Group16_160, OneLineHandlers) {
    Kit k;
    k.w(0xC8, 0x1234);
    k.w(0x14C, 5);
    k.h.call(func_802B3810, changes);
    EXPECT_EQ(k.word(0xF8), 0x1234);
    k.h.call(func_802B3B08, changes);
    EXPECT_EQ(k.word(0x14C), 0);
}

TEST(Group16_160, TheRiderReadsItsParentAfterItsCallees) {
    // A callee may change the current object; the signal then comes from the new one's parent.
    constexpr uint32_t other = 0x80301000, other_parent = 0x80301400;
    Kit k;
    k.h.rdram.write_words(parent + 0x88, {0});
    k.h.rdram.write_words(other + 0x68, {other_parent});
    k.h.rdram.write_words(other_parent + 0x88, {1});
    Fake<fn::func_802A34A4> hitbox;
    // The switch happens before the signal is read. The old parent's signal is 0, so a pointer
    // held from earlier would make the rider follow instead of being released.
    Fake<fn::func_802A05B4> set9c{[](uint8_t* r, velkor_context*) { sw(r, 0x80361160, other); }};
    Fake<fn::func_803220F0> music;
    Fake<fn::func_8029F0E0> follow;
    // Neither parent is listed: the rider reads the signal but does not reset it, unlike a routine
    // that consumes its parent's command.
    k.h.call(func_802B29B8, {{object, 0x260}, {other, 0x260}, {0x80361160, 4}});
    EXPECT_EQ(k.h.rdram.word(other + 0x14C), 1u);
    EXPECT_EQ(k.h.rdram.f32(other + 0xB0), 60.0f);
    EXPECT_TRUE(follow.calls().empty());
}
