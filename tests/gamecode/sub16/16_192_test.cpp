// Object behaviours at 0x8030CD30-0x8030DFC4.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The two objects lie 0x400 apart and each span used below is 0x260 long, so a write to one cannot
// be taken for a write to the other.
constexpr uint32_t object = 0x80300000;
constexpr uint32_t child = 0x80300400;

// Handed to the calls below as the memory they may touch: both objects and the two words at
// 0x80361460. Every address these tests check for a write falls inside it, so a new check
// elsewhere needs a new span.
const std::initializer_list<Range> changes = {{object, 0x260}, {child, 0x260}, {0x80361460, 8}};

// The functions under test get no object argument; they find it through the word at 0x80361160, so
// the constructor has to fill that in before any call.
struct Kit {
    Harness h;
    Kit() { h.rdram.write_words(0x80361160, {object}); }
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    // The cast gives the halfword its sign, which the check for -32 in +0x1AE relies on. Where the
    // unsigned value is wanted, the test reads rdram.half directly.
    int16_t half(uint32_t offset) { return static_cast<int16_t>(h.rdram.half(object + offset)); }
};

} // namespace

// Runs func_8030CD30 once with a child returned and once with null. The spawn call must be the
// same both times; only the writes into the child depend on the result.
TEST(Group16_192, TheChildSpawner) {
    for (uint32_t made : {child, 0u}) {
        Kit k;
        // Nonzero marks in the fields the spawner fills, so that after a null result the test can
        // tell that they were left alone.
        k.h.rdram.write_words(child + 0xF4, {0x11, 0x22, 0x33});
        k.h.rdram.write_words(child + 0xC4, {0x44});
        Fake<fn::func_8029EFFC> spawn{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, made); }};
        // The upper halves are filled on purpose, as only the low 16 bits of the three coordinates
        // may be passed on: 0xABCD0010 arrives as 0x0010 and 0xFFFFFFE0 as 0xFFE0.
        k.h.args({0xABCD0010, 0xFFFFFFE0, 0x00010030, f32_to_bits(1.5f)})
            .stack_args({77, 0x55, 0x66, 0x1234F000})
            .call(func_8030CD30, changes);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{1, 0x0010, 0xFFE0, 0x0030}));
        EXPECT_EQ(spawn.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{f32_to_bits(1.5f), object, 77, 0x13005158}));
        if (made) {
            EXPECT_EQ(k.h.rdram.word(child + 0xF4), 0x55u);
            EXPECT_EQ(k.h.rdram.word(child + 0xF8), 0x66u);
            // The value 77 is used twice: as an argument of the spawn call and again in the
            // child's +0xFC.
            EXPECT_EQ(k.h.rdram.word(child + 0xFC), 77u);
            // The last stack argument is cut to 16 bits and sign-extended, so 0x1234F000 becomes
            // 0xFFFFF000.
            EXPECT_EQ(k.h.rdram.word(child + 0xC4), 0xFFFFF000u);
        } else {
            EXPECT_EQ(k.h.rdram.word(child + 0xF4), 0x11u);
            EXPECT_EQ(k.h.rdram.word(child + 0xC4), 0x44u);
        }
    }
}

// The upper half of +0x188 picks a word from the table at 0x80332C6C: 0x00020100 gives index 2 and
// so 0xA2. If that half is zero, +0x8C, +0x184 and +0x198 keep their seeds 1, 9 and 7. Otherwise
// +0x8C gains 0x4000 and +0x184 becomes 1.
TEST(Group16_192, TheSetUp) {
    struct Case {
        uint32_t parameter;
        uint32_t kind;
        bool counted;
        int32_t mode;
    };
    for (const Case& c : {Case{0x0000FFFF, 0xA0, false, 7}, Case{0x00020100, 0xA2, true, 0}, Case{0x000100FF, 0xA1, true, 2},
                          Case{0x00010000, 0xA1, true, 2}}) {
        SCOPED_TRACE(c.parameter);
        Kit k;
        k.w(0x188, static_cast<int32_t>(c.parameter));
        k.w(0x8C, 0x1);
        k.w(0x184, 9);
        k.w(0x198, 7);
        for (uint32_t i = 0; i < 3; ++i) k.h.rdram.write_words(0x80332C6C + 4 * i, {0xA0 + i});
        // Both words start nonzero because the set-up must clear them in every case, including the
        // one that leaves the object's own counters alone.
        k.h.rdram.write_words(0x80361460, {5, 6});
        Fake<fn::func_802A34A4> hitbox;
        k.h.call(func_8030CDDC, changes);
        EXPECT_EQ(k.h.rdram.word(object + 0xF4), c.kind);
        // The same address that func_8030D2F0 passes to func_802FB938 in the hit test below, so
        // the two expectations belong together.
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x80332C5Cu);
        EXPECT_EQ(k.word(0x8C), c.counted ? 0x4001 : 0x1);
        EXPECT_EQ(k.word(0x184), c.counted ? 1 : 9);
        EXPECT_EQ(k.word(0x198), c.mode);
        EXPECT_EQ(k.h.rdram.word(0x80361460), 0u);
        EXPECT_EQ(k.h.rdram.word(0x80361464), 0u);
    }
}

// A hit takes one from +0x184 and puts the state back to 0. The animation call is made only while
// the count has not gone below zero: 1 to 0 animates, 0 to -1 does not.
TEST(Group16_192, TheHitCounter) {
    struct Case {
        uint32_t hit;
        int32_t hits, has_model;
        int32_t hits_after;
        uint32_t live_after;
        bool animates, resets;
    };
    // The rows with no hits left differ only in +0xFC. When it is nonzero, the count at 0x80361460
    // drops from 5 to 4; when it is zero, the count stays at 5.
    const Case cases[] = {
        {0, 1, 1, 1, 5, false, false}, {1, 1, 1, 0, 5, true, true}, {1, 0, 1, -1, 4, false, true}, {1, 0, 0, -1, 5, false, true},
        {2, 1, 1, 0, 5, true, true}, // an interaction result of 2 (the status's low byte) is a hit too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hit << " " << c.hits << " " << c.has_model);
        Kit k;
        k.w(0x14C, 1);
        k.f(0xF8, 1.25f);
        k.w(0x184, c.hits);
        k.w(0xFC, c.has_model);
        k.h.rdram.write_words(0x80361460, {5});
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8030CEC0> zero;
        Fake<fn::func_8030D140> one;
        Fake<fn::func_802FB938> interact{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.hit); }};
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802A05B4> set9c;
        k.h.call(func_8030D2F0, changes);
        EXPECT_EQ(scale.calls()[0].f12, 1.25f);
        EXPECT_EQ(one.calls().size(), 1u);
        // The hit sets the state to 0 in this same call, but the handler for state 0 must not run
        // until a later one.
        EXPECT_TRUE(zero.calls().empty());
        EXPECT_EQ(interact.calls()[0].a[0], 0x80332C5Cu);
        EXPECT_EQ(interact.calls()[0].a[1], 1u);
        EXPECT_EQ(k.word(0x184), c.hits_after);
        EXPECT_EQ(k.h.rdram.word(0x80361460), c.live_after);
        EXPECT_EQ(anim.calls().size(), c.animates ? 1u : 0u);
        EXPECT_EQ(k.word(0x14C), c.resets ? 0 : 1);
        EXPECT_EQ(set9c.calls().size(), c.resets ? 1u : 0u);
        // Every hit leaves these two values, whether or not any hits remain, and a frame without a
        // hit leaves the state at 1.
        if (c.resets) {
            EXPECT_EQ(k.word(0x100), 10);
            EXPECT_EQ(k.real(0x104), 8000.0f);
        }
    }
}

// Pins the frame of func_8030D598: scale from +0x2C first, one handler for state 0 or 1, and
// func_802A2348 last. State 2 has no handler, yet the calls around it still happen.
TEST(Group16_192, TheWalkerFrame) {
    for (int32_t state : {0, 1, 2}) {
        Kit k;
        k.w(0x14C, state);
        k.f(0x2C, 0.75f);
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A2320> walls;
        Fake<fn::func_8030D42C> zero;
        Fake<fn::func_8030D4D4> one;
        Fake<fn::func_802A2348> motion;
        // Empties the log so that the front and back checks below speak of this call alone.
        call_log().clear();
        k.h.call(func_8030D598, changes);
        EXPECT_EQ(scale.calls()[0].f12, 0.75f);
        EXPECT_EQ(k.real(0xDC), 40.0f);
        EXPECT_EQ(zero.calls().size(), state == 0 ? 1u : 0u);
        EXPECT_EQ(one.calls().size(), state == 1 ? 1u : 0u);
        EXPECT_EQ(motion.calls()[0].a[0], 78u);
        EXPECT_EQ(call_log().front().callee, fn::func_8029F430);
        EXPECT_EQ(call_log().back().callee, fn::func_802A2348);
    }
}

namespace {

// The toward fake captures this, so a kit has to stay where it was built. It reads turned_pitch
// when called, which lets a test set the value after construction.
struct CircleKit : Kit {
    int32_t turned_pitch = 0;
    // Writes the pitch into +0xC4 as the turn would, so the test can choose a value beyond the
    // limit and watch the caller cut it back.
    Fake<fn::func_802FA4C4> toward{[this](uint8_t* r, velkor_context*) { sw(r, object + 0xC4, static_cast<uint32_t>(turned_pitch)); }};
    Fake<fn::func_8029E5EC> yaw;
    Fake<fn::func_802FA660> level;
    Fake<fn::func_8030DA14> zero;
    Fake<fn::func_8030DB38> one;
    Fake<fn::func_8029F430> scale;
    Fake<fn::func_802FB938> interact;
    CircleKit() {
        // The circling sums look up sines in a table in memory, so it must be in place before
        // func_8030DC70 runs.
        sub16::plant_sine_table(h);
        f(0x164, 1000.0f);
        f(0x168, 2000.0f);
        f(0x16C, 3000.0f);
        w(0xC8, 0x100);
        w(0x160, 0x4444);
    }
};

} // namespace

// Below a distance of 800 the object turns to the player and its pitch is held within 8192 either
// way: 9000 becomes 8192, -9000 becomes -8192, and 4000 passes unchanged. Exactly 800 counts as
// far, where the pitch is levelled and the yaw grows by 200.
TEST(Group16_192, TheCirclerTurnsTowardANearPlayer) {
    struct Case {
        float distance;
        int32_t turned;
        int32_t pitch;
    };
    for (const Case& c : {Case{799.5f, 9000, 8192}, Case{799.5f, -9000, -8192}, Case{799.5f, 4000, 4000}, Case{800.0f, 0, 77}}) {
        SCOPED_TRACE(::testing::Message() << c.distance << " " << c.turned);
        CircleKit k;
        k.f(0x15C, c.distance);
        k.w(0xC4, 77);
        k.turned_pitch = c.turned;
        k.h.call(func_8030DC70, changes);
        EXPECT_EQ(k.word(0x1C4), 0x5072C081);
        const bool near = c.distance < 800.0f;
        ASSERT_EQ(k.toward.calls().size(), near ? 1u : 0u);
        if (near) {
            EXPECT_EQ(k.toward.calls()[0].f12, 120.0f);
            EXPECT_EQ(k.toward.calls()[0].a[1], 2000u);
            EXPECT_EQ(k.yaw.calls()[0].a[0], 0x4444u);
            EXPECT_EQ(k.yaw.calls()[0].a[1], 2000u);
            // The yaw turn goes through the fake, so an unchanged +0xC8 shows that the steady 200
            // step is not added as well.
            EXPECT_EQ(k.word(0xC8), 0x100);
        } else {
            EXPECT_EQ(k.level.calls()[0].a[0], 0u);
            EXPECT_EQ(k.level.calls()[0].a[1], 512u);
            EXPECT_EQ(k.word(0xC8), 0x100 + 200);
        }
        EXPECT_EQ(k.word(0xC4), c.pitch);
        // The pitch is copied to +0xD0 on both branches, and after the limit has been applied: a
        // turn to 9000 leaves 8192 here too.
        EXPECT_EQ(k.word(0xD0), c.pitch);
        EXPECT_EQ(k.zero.calls().size(), 1u);
        EXPECT_EQ(k.interact.calls()[0].a[0], 0x80332C84u);
    }
}

TEST(Group16_192, TheCirclersPlaceAndSwell) {
    struct Case {
        uint16_t around, sway;
        int32_t length;
        uint32_t frame;
        float x, y, z;
        int16_t swell;
        float scale;
    };
    // frame * 4000 & 0xFFFF: frame 0 -> cos 1; the angles 0 and 0x4000
    const Case cases[] = {
        {0x0000, 0x4000, 100, 0, 1100.0f, 2008.0f, 3000.0f, 766, 1.0f},
        {0x4000, 0x0000, 200, 0, 1000.0f, 2008.0f, 3100.0f, 1000, 1.066f},
        {0x8000, 0x8000, 400, 0, 900.0f, 2008.0f, 3000.0f, 666, 1.0f},
        {0x0000, 0x0000, 167, 0, 1100.0f, 2008.0f, 3000.0f, 1000, 1.0f},
        {0x0000, 0x4000, 100, 5, 1100.0f, 1997.2817f, 3000.0f, 766, 1.0f},  // 20000: cos -0.340
        {0x0000, 0x4000, 100, 17, 1100.0f, 2007.7778f, 3000.0f, 766, 1.0f}, // 68000 cut to 2464
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.around << " " << c.length);
        CircleKit k;
        // Far beyond 800, so the turn toward the player stays out of these cases.
        k.f(0x15C, 5000.0f);
        k.w(0x100, c.around);
        k.w(0x104, c.sway);
        k.w(0x108, c.length);
        // Only the low half may count: 0x10 + 180 gives 196 in +0x1B0, whatever the upper half
        // holds.
        k.w(0xF4, 0x7FFF0010);
        k.h.rdram.write_words(0x8032D5D4, {c.frame});
        k.h.call(func_8030DC70, changes);
        EXPECT_NEAR(k.real(0xA0), c.x, 1e-3);
        EXPECT_NEAR(k.real(0xA4), c.y, 1e-3);
        EXPECT_NEAR(k.real(0xA8), c.z, 1e-3);
        EXPECT_EQ(k.half(0x1AE), -32);
        EXPECT_EQ(k.h.rdram.half(object + 0x1B0), (0x0010 + 180) & 0xFFFF);
        EXPECT_EQ(k.half(0x1B2), c.swell);
        EXPECT_FLOAT_EQ(k.real(0xF8), c.scale);
        EXPECT_FLOAT_EQ(k.scale.calls()[0].f12, c.scale);
    }
    // bit 3 of the activity flags stops it all
    CircleKit k;
    // Written as two bytes in the console's big-endian order, so the halfword reads 0x0008.
    k.h.rdram.write({object + 0x74}, {0x00, 0x08});
    k.h.call(func_8030DC70, changes);
    EXPECT_TRUE(k.interact.calls().empty());
    // Still 0 although a running frame stores 0x5072C081 here, so the flag has to be tested before
    // that first write.
    EXPECT_EQ(k.word(0x1C4), 0);
}
