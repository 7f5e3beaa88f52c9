// Debris launcher, wobbling shapes, piece fountain and bouncing pieces.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <cstring>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The four blocks start at least 0x400 bytes apart, while the tests let 0x260 bytes of each
// change, so they cannot overlap: object ends at 0x80300260, well below parent at 0x80300400. A
// write through the wrong base therefore lands in a different block.
constexpr uint32_t object = 0x80300000;
constexpr uint32_t parent = 0x80300400;
constexpr uint32_t player = 0x80300800;
constexpr uint32_t child = 0x80301000;

// Address and length pairs handed to each call as the memory it may change. As a namespace-scope
// initializer_list it keeps its backing array alive for the whole run, so it can be passed again
// and again.
const std::initializer_list<Range> changes = {{object, 0x260}, {parent, 0x260}, {player, 0x260}, {child, 0x260}};

// Tests build a new Kit for each case, so planted fields do not leak from one table row into the
// next.
struct Kit {
    Harness h;
    Kit() {
        // The routines take no object argument here; they find the current object through the
        // pointer at 0x80361160 and the player through 0x80361158. The parent is reached from the
        // object itself, at offset 0x68.
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361158, {player});
        h.rdram.write_words(object + 0x68, {parent});
    }
    // Negative values are stored as their two's complement word, and word() casts back, so -128
    // survives the round trip.
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    // Unlike w and f, this takes an absolute address, because the doubles it plants are constants
    // outside the object.
    void d(uint32_t at, double v) { h.rdram.write_f64(at, v); }
};

} // namespace

TEST(Group16_158, TheDebrisLauncher) {
    Kit k;
    // Big-endian signed halfwords: 0xFFEC is 0xFFEC - 0x10000 = -20, and 0x0028 is 40.
    k.h.rdram.write(0x80330354, {0xFF, 0xEC, 0xFF, 0xE2, 0xFF, 0xFD, 0x00, 0x28}); // -20, -30, -3, 40
    // Returning child makes the launcher's later writes land in a block the test can inspect,
    // which is why child is among the permitted ranges.
    Fake<fn::func_8029EEB8> spawn{[](uint8_t*, velkor_context* c) { sub16::returns_v0(c, child); }};
    Fake<fn::func_802A2FC0> spread;
    k.h.call(func_802AE394, changes);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{object, 150, 0x13002528, f32_to_bits(1.0f)}));
    // The four table values differ, so this also proves which goes where: first to 0xB8, second to
    // 0xB0, third to 0xE4, and the fourth on to the spread call as a float.
    EXPECT_EQ(k.h.rdram.f32(child + 0xB8), -20.0f);
    EXPECT_EQ(k.h.rdram.f32(child + 0xB0), -30.0f);
    EXPECT_EQ(k.h.rdram.f32(child + 0xE4), -3.0f);
    ASSERT_EQ(spread.calls().size(), 1u);
    EXPECT_EQ(spread.calls()[0].a[0], child);
    EXPECT_EQ(spread.calls()[0].a[1], f32_to_bits(40.0f));
}

TEST(Group16_158, ClearingTheParentsBits) {
    Kit k;
    // The mask 0x00028000 holds bits 0x20000 and 0x8000. Removing them from 0x0003C0F0 leaves
    // 0x10000 + 0x4000 + 0xF0 = 0x000140F0, so neighbouring bits must survive.
    k.h.rdram.write_words(parent + 0xE0, {0x0003C0F0});
    k.h.args({0x00028000}).call(func_802AE45C, changes);
    EXPECT_EQ(k.h.rdram.word(parent + 0xE0), 0x000140F0u);
}

TEST(Group16_158, ThePulsingAndTheSwingingShapes) {
    struct Case {
        int32_t phase;
        double s;
    };
    // A full turn is 0x10000, so 0x4000 is a quarter turn. 0x14000 gives the same sine as 0x4000,
    // but the stored phase is not wrapped: it becomes 0x14080.
    for (const Case& c : {Case{0, 0.0}, Case{0x4000, 1.0}, Case{0xC000, -1.0}, Case{0x14000, 1.0}}) {
        SCOPED_TRACE(c.phase);
        Kit k;
        sub16::plant_sine_table(k.h);
        k.w(0xF4, c.phase);
        k.d(0x803379E0, 0.3);
        k.d(0x803379E8, 0.7);
        k.h.call(func_802AEBC8, changes);
        // Adding 1 shifts the sine to 0..2, so the result runs from 0.7 to 0.7 + 0.3 x 2 = 1.3.
        // The sum is formed in double and narrowed once, at the store.
        EXPECT_EQ(k.real(0x30), static_cast<float>(0.7 + 0.3 * (c.s + 1.0)));
        EXPECT_EQ(k.word(0xF4), c.phase + 128);
    }
    {
        // in double: 0.45 + 1.3 x (sin(0x1000) + 1) is 0x400FD6DA; in single precision 0x400FD6D9
        Kit k;
        sub16::plant_sine_table(k.h);
        k.w(0xF4, 0x1000);
        k.d(0x803379E0, 1.3);
        k.d(0x803379E8, 0.45);
        k.h.call(func_802AEBC8, changes);
        // The two candidates are adjacent floats, so the bits are compared exactly; a tolerance
        // would accept both.
        EXPECT_EQ(k.h.rdram.word(object + 0x30), 0x400FD6DAu);
    }
    // The swing is centred on zero and reaches 70 either way. Its phase step of 2048 completes a
    // turn in 32 calls, against 512 calls for the pulse's step of 128.
    for (const Case& c : {Case{0x4000, 1.0}, Case{0xC000, -1.0}}) {
        Kit k;
        sub16::plant_sine_table(k.h);
        k.w(0xF4, c.phase);
        Fake<fn::func_8029F430> scale;
        k.h.call(func_802AEEA4, changes);
        EXPECT_EQ(scale.calls()[0].f12, 5.0f);
        EXPECT_EQ(k.real(0xB8), static_cast<float>(70.0 * c.s));
        EXPECT_EQ(k.word(0xF4), c.phase + 2048);
    }
}

TEST(Group16_158, TheFountainStartsNearThePlayer) {
    struct Case {
        int16_t level, gate;
        float distance;
        bool starts;
    };
    // The distance limit is strict: 1999.5 starts, 2000.0 does not. The two rows at level 4 are
    // both near enough, so they show the gate alone deciding; at level 5 the fountain starts with
    // the gate at 0.
    for (const Case& c : {Case{5, 0, 1999.5f, true}, Case{5, 0, 2000.0f, false}, Case{4, 0, 10.0f, false}, Case{4, 1, 10.0f, true}}) {
        SCOPED_TRACE(::testing::Message() << c.level << " " << c.gate << " " << c.distance);
        Kit k;
        // Both values are read as big-endian halfwords, so the small number goes in the second
        // byte.
        k.h.rdram.write({0x8032DDF8}, {0, static_cast<uint8_t>(c.level)});
        k.h.rdram.write({0x80361264}, {0, static_cast<uint8_t>(c.gate)});
        k.f(0x15C, c.distance);
        k.h.call(func_802AF1E8, changes);
        EXPECT_EQ(k.word(0x14C), c.starts ? 1 : 0);
    }
}

TEST(Group16_158, TheFountainThrowsOnePiecePerFrame) {
    struct Case {
        int32_t variant, timer;
        uint32_t model;
        float speed;
        int32_t count, state_after;
    };
    // The count stays at 15 through timer 60 and then falls by one per frame: 75 - 61 = 14, 75 -
    // 73 = 2, 75 - 74 = 1. Reaching 1 moves the fountain to its resting state 2. Variant 1 changes
    // the model, variant 2 the speed.
    const Case cases[] = {
        {0, 0, 144, 95.0f, 15, 1},  {1, 59, 145, 95.0f, 15, 1}, {2, 60, 144, 50.0f, 15, 1},
        {0, 61, 144, 95.0f, 14, 1}, {0, 73, 144, 95.0f, 2, 1},  {0, 74, 144, 95.0f, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.variant << " " << c.timer);
        Kit k;
        k.w(0x14C, 1);
        k.w(0x154, c.timer);
        k.w(0x144, c.variant);
        Fake<fn::func_8029EF64> spawn{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, child); }};
        Fake<fn::func_802CA190> sound;
        k.h.call(func_802AF1E8, changes);
        EXPECT_EQ(k.word(0x110), c.count);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        ASSERT_EQ(spawn.calls().size(), 1u);
        // The spawn call has seven arguments. The first four travel in registers and the other
        // three on the stack, so they are checked separately.
        EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(c.variant), 0, 0, 0}));
        EXPECT_EQ(spawn.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{object, c.model, 0x13001124}));
        EXPECT_EQ(k.h.rdram.f32(child + 0xB8), c.speed);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x60048001u);
    }
}

TEST(Group16_158, TheFountainRestsSixtyFramesAndTheTurningVariant) {
    // Resting ends strictly after 60: timer 60 stays in state 2, and 61 returns to state 0, where
    // the start conditions are tested again.
    for (int32_t t : {60, 61}) {
        Kit k;
        k.w(0x14C, 2);
        k.w(0x154, t);
        k.h.call(func_802AF1E8, changes);
        EXPECT_EQ(k.word(0x14C), t > 60 ? 0 : 2);
    }
    Kit k;
    k.w(0x14C, 2);
    k.w(0xC8, 0x100);
    // The fountain routine is itself replaced here, so this checks just the turn (0x100 - 0x80 =
    // 0x80) and that the shared fountain code is run once afterwards.
    Fake<fn::func_802AF1E8> fountain;
    k.h.call(func_802AF3FC, changes);
    EXPECT_EQ(k.word(0xC8), 0x80);
    EXPECT_EQ(k.word(0x118), -128);
    EXPECT_EQ(fountain.calls().size(), 1u);
}

TEST(Group16_158, TheBouncingPiece) {
    struct Case {
        int32_t state, timer, collision;
        int32_t state_after;
        size_t removed;
        float vy, vx;
    };
    // Bit 0x01 takes state 0 to state 1. In state 1 the wall bits 0x02, 0x10 and 0x40 remove the
    // piece, but not until the timer passes 100; the same bits do nothing in state 0. Past 300 the
    // piece is removed in either state.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 30.0f, -1.0f},     {0, 5, 1, 1, 0, -1.0f, -1.0f},   {0, 5, 0x52, 0, 0, -1.0f, -1.0f},
        {1, 0, 0, 1, 0, 50.0f, 30.0f},     {1, 100, 0x02, 1, 0, -1.0f, -1.0f}, {1, 101, 0x10, 1, 1, -1.0f, -1.0f},
        {1, 101, 0x01, 1, 0, -1.0f, -1.0f}, {0, 301, 0, 0, 1, -1.0f, -1.0f},  {1, 301, 0x40, 1, 2, -1.0f, -1.0f},
        {0, 300, 0, 0, 0, -1.0f, -1.0f},   {1, 101, 0x40, 1, 1, -1.0f, -1.0f}, // 300 frames live; 0x40 alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.timer << " " << c.collision);
        Kit k;
        k.w(0x14C, c.state);
        k.w(0x154, c.timer);
        k.w(0xEC, c.collision);
        k.w(0x134, 0x1234);
        // -1.0 marks both speeds as untouched. They change just at timer 0: state 0 sets 0xB0 to
        // 30, state 1 sets 0xB0 to 50 and 0xB8 to 30.
        k.f(0xB0, -1.0f);
        k.f(0xB8, -1.0f);
        k.h.rdram.write({object + 0x74}, {0x00, 0x01});
        Fake<fn::func_802A2320> walls;
        Fake<fn::func_80383CB4> random{[](uint8_t*, velkor_context* x) { set_f32(x, 0, 0.79f); }};
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A2348> motion;
        k.h.call(func_802AF448, changes);
        // 0x0001 becomes 0x0401: bit 0x400 is added and the bit already there is kept.
        EXPECT_EQ(k.h.rdram.half(object + 0x74), 0x0401u);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        // The wall test and the lifetime test are independent, so state 1 at timer 301 with 0x40
        // asks for removal twice. The routine also carries on after a removal, as the checks below
        // show.
        EXPECT_EQ(remove.calls().size(), c.removed);
        for (const auto& call : remove.calls()) EXPECT_EQ(call.a[0], object);
        EXPECT_EQ(k.real(0xB0), c.vy);
        EXPECT_EQ(k.real(0xB8), c.vx);
        if (c.state == 0 && c.timer == 0) {
            EXPECT_EQ(k.word(0xF0), 7);
        }
        EXPECT_EQ(motion.calls()[0].a[0], 78u);
        EXPECT_EQ(k.word(0x134), 0);
        EXPECT_EQ(walls.calls().size(), 1u);
    }
}

TEST(Group16_158, TheRisingPiece) {
    for (int32_t t : {0, 4}) {
        Kit k;
        k.w(0x154, t);
        k.w(0xC8, 0x100);
        k.w(0x118, 0x40);
        k.f(0xB0, 3.0f);
        k.f(0xA4, 10.0f);
        k.f(0x2C, 1.25f);
        Fake<fn::func_80383CB4> random{[](uint8_t*, velkor_context* x) { set_f32(x, 0, 0.3f); }};
        Fake<fn::func_80383BB0> random16{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xBEEF); }};
        k.h.call(func_802AFA0C, changes);
        if (t == 0) {
            EXPECT_EQ(k.real(0xB8), static_cast<float>(static_cast<double>(0.3f) * 2.0 + 0.5));
            // The random yaw replaces the old 0x100 before the turn rate is added, giving 0xBF2F.
            // The value has bit 15 set, so sign-extending it would give a negative yaw.
            EXPECT_EQ(k.word(0xC8), 0xBEEF + 0x40);
            EXPECT_EQ(k.real(0xB0), 8.0f);
            EXPECT_EQ(k.real(0xF4), 1.25f);
            // The starting speed is set before the move in the same call: 10 + 8 = 18, not 10 + 3.
            // Later calls use the stored speed, hence 13 at timer 4.
            EXPECT_EQ(k.real(0xA4), 18.0f);
        } else {
            EXPECT_EQ(k.word(0xC8), 0x140);
            EXPECT_EQ(k.real(0xA4), 13.0f);
        }
    }
}

TEST(Group16_158, TheRisingPieceReadsTheCurrentObjectAgainAfterACallee) {
    // A callee may change the current object; the steps after it work on the new one.
    Kit k;
    k.w(0x154, 0);
    k.f(0xA4, 10.0f);
    k.f(0x2C, 1.25f);
    k.h.rdram.write_words(child + 0x154, {0});
    k.h.rdram.write_f32(child + 0x2C, 0.75f);
    k.h.rdram.write_f32(child + 0xA4, 40.0f);
    Fake<fn::func_80383CB4> random{[](uint8_t* r, velkor_context* x) {
        sw(r, 0x80361160, child);
        set_f32(x, 0, 0.3f);
    }};
    Fake<fn::func_80383BB0> random16{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xBEEF); }};
    // The pointer word is listed because the fake overwrites it. Parent and player are left out,
    // since this routine has no reason to write them.
    k.h.call(func_802AFA0C, {{object, 0x260}, {child, 0x260}, {0x80361160, 4}});
    EXPECT_EQ(k.h.rdram.f32(child + 0xF4), 0.75f);
    // 40 + 8 = 48 shows both the speed and the move applied to the new object. A pointer held from
    // before the call would have raised the old one to 18 instead.
    EXPECT_EQ(k.h.rdram.f32(child + 0xA4), 48.0f);
    EXPECT_EQ(k.real(0xA4), 10.0f);
}

TEST(Group16_158, TheMarkerFollowsThePlayerWhileItsFlagHolds) {
    struct Case {
        int32_t timer;
        uint32_t flags;
        bool child, ends;
    };
    // 0xF7FF is every low bit except 0x800, so that one bit decides whether the marker lives. With
    // it held, timers 1 and 3 spawn a child and timer 0 does not.
    for (const Case& c : {Case{0, 0x800, false, false}, Case{1, 0x800, true, false}, Case{3, 0xFFFF, true, false}, Case{2, 0xF7FF, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.flags);
        Kit k;
        k.w(0x154, c.timer);
        k.h.rdram.write_words(player + 0xF4, {c.flags});
        k.h.rdram.write_words(parent + 0xE0, {0x0000FFFF});
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_8029E8BC> offset;
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802AFBF8, changes);
        EXPECT_EQ(scale.calls()[0].f12, 2.0f);
        ASSERT_EQ(spawn.calls().size(), c.child ? 1u : 0u);
        if (c.child) {
            // The fourth word is compared with itself, so the check covers the first three
            // arguments only.
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{object, 148, 0x13001214, spawn.calls()[0].a[3]}));
        }
        ASSERT_EQ(offset.calls().size(), 1u);
        EXPECT_EQ(offset.calls()[0].a[0], object);
        EXPECT_EQ(static_cast<int32_t>(offset.calls()[0].a[1]), 40);
        EXPECT_EQ(static_cast<int32_t>(offset.calls()[0].a[2]), -120);
        EXPECT_EQ(offset.calls()[0].a[3], 0u);
        EXPECT_EQ(remove.calls().size(), c.ends ? 1u : 0u);
        for (const auto& call : remove.calls()) EXPECT_EQ(call.a[0], object); // the marker, not its parent
        // The player's link at 0x6C holds the marker while it lives and is zeroed when it ends, so
        // it does not keep pointing at a removed object. The parent loses just bit 0x800: 0xFFFF
        // becomes 0xF7FF.
        EXPECT_EQ(k.h.rdram.word(player + 0x6C), c.ends ? 0u : object);
        EXPECT_EQ(k.h.rdram.word(parent + 0xE0), c.ends ? 0x0000F7FFu : 0x0000FFFFu);
    }
}
