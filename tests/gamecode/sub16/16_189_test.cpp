// Object behaviours at 0x80304FD4-0x80306F48.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <deque>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The three records lie 0x400 bytes apart, so the 0x260 bytes of the object that a call may change
// never reach the parent or the player.
constexpr uint32_t object = 0x80300000;
constexpr uint32_t parent = 0x80300400;
constexpr uint32_t player = 0x80300800;

// The regions a call is expected to change: the object itself and the record at 0x80332A48 that
// func_803062A8 patches. Parent and player are left out because the behaviours only read them. A
// test whose fake writes elsewhere passes its own list.
const std::initializer_list<Range> changes = {{object, 0x260}, {0x80332A48, 0x10}};

// Builds the memory the behaviours start from: 0x80361160 points to the current object, 0x80361158
// to the player, and the object's +0x68 to its parent. The accessors take offsets from the object,
// so they keep reading the first object even after a fake has changed the current one.
struct Kit {
    Harness h;
    Kit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361158, {player});
        h.rdram.write_words(object + 0x68, {parent});
    }
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    int16_t half(uint32_t offset) { return static_cast<int16_t>(h.rdram.half(object + offset)); }
};

} // namespace

// State 0 runs func_80304E28, state 1 runs func_80304F74 and state 2 runs neither. func_802FB938
// is called once whatever the state, with the state word from +0x14C as its second argument.
TEST(Group16_189, TheThrownPieceByState) {
    struct Case {
        int32_t state;
        bool held, flies;
    };
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
        Kit k;
        k.w(0x14C, c.state);
        Fake<fn::func_802FB938> interact;
        Fake<fn::func_80304E28> held;
        Fake<fn::func_80304F74> flies;
        k.h.call(func_80304FD4, changes);
        ASSERT_EQ(interact.calls().size(), 1u);
        EXPECT_EQ(interact.calls()[0].a[0], 0x803329A8u);
        EXPECT_EQ(interact.calls()[0].a[1], static_cast<uint32_t>(c.state));
        EXPECT_EQ(held.calls().size(), c.held ? 1u : 0u);
        EXPECT_EQ(flies.calls().size(), c.flies ? 1u : 0u);
    }
}

// The cases fit a parameter whose bits 16-19 give k and bits 20-21 give the kind. 0x00250000 gives
// k 5 and kind 2. 0x00B30000 gives k 3 and kind 3, because only the low two bits of 0xB count.
// 0x12000000 gives 0 for both, so the top byte plays no part.
TEST(Group16_189, TheSetUpFromTheParameter) {
    struct Case {
        uint32_t parameter;
        int16_t kind, k;
    };
    for (const Case& c : {Case{0x00250000, 2, 5}, Case{0x00B30000, 3, 3}, Case{0x12000000, 0, 0}, Case{0x001F0000, 1, 15}}) {
        SCOPED_TRACE(c.parameter);
        Kit k;
        k.w(0x188, static_cast<int32_t>(c.parameter));
        k.h.rdram.write({object + 0x74}, {0xFF, 0xF7}); // every activity bit but bit 3
        k.w(0xC8, 0x2345);
        k.f(0x30, 1.0f);
        // the first table has four words before the second begins
        for (uint32_t i = 0; i < 4; ++i) k.h.rdram.write_words(0x803329CC + 4 * i, {0x07000000 + i});
        for (uint32_t i = 0; i < 16; ++i) k.h.rdram.write_words(0x803329DC + 4 * i, {0x08000000 + i});
        // Setting the top bit makes a converted address distinct from the raw table word: entry 2
        // of the first table, 0x07000002, must arrive at +0x218 as 0x87000002. A store of the
        // unconverted word would fail.
        Fake<fn::func_80277F50> address{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, gpr(x, reg::a0) | 0x80000000); }};
        k.h.call(func_80305100, changes);
        EXPECT_EQ(k.half(0x1B0), c.kind);
        // The stored value is one below the kind and is signed, so kind 0 leaves -1.
        EXPECT_EQ(k.half(0x1AC), c.kind - 1);
        EXPECT_EQ(k.h.rdram.word(object + 0x218), 0x87000000u + static_cast<uint32_t>(c.kind));
        EXPECT_EQ(k.h.rdram.word(object + 0xFC), 0x88000000u + static_cast<uint32_t>(c.k));
        // This one is signed too: k 0 gives -4 and k 15 gives 11.
        EXPECT_EQ(k.half(0x1AE), c.k - 4);
        EXPECT_EQ(k.word(0x144), 0x2345);
        // Only kind 2 doubles the float at +0x30; the other kinds leave the 1.0 planted above.
        EXPECT_EQ(k.real(0x30), c.kind == 2 ? 2.0f : 1.0f);
    }
    // With bit 3 of the halfword at +0x74 already set, the set-up does not run again. The
    // parameter would give kind 2, so a kind still at 0 and no address conversion show that the
    // call stopped early.
    Kit k;
    k.h.rdram.write({object + 0x74}, {0x00, 0x09});
    k.w(0x188, 0x00250000);
    Fake<fn::func_80277F50> address;
    k.h.call(func_80305100, changes);
    EXPECT_TRUE(address.calls().empty());
    EXPECT_EQ(k.half(0x1B0), 0);
}

TEST(Group16_189, TheSetUpReadsTheCurrentObjectAgainAfterEachAddress) {
    // A callee may change the current object; the stores after it go to the new one.
    constexpr uint32_t other = 0x80301000;
    Kit k;
    k.w(0x188, 0x00250000); // k = 5, kind 2
    // Only the entries this parameter selects are planted: word 2 of the first table at +8 and
    // word 5 of the second at +20.
    k.h.rdram.write_words(0x803329CC + 8, {0x07000002});
    k.h.rdram.write_words(0x803329DC + 20, {0x08000005});
    Fake<fn::func_80277F50> address{[](uint8_t* r, velkor_context* x) {
        sw(r, 0x80361160, other);
        sub16::returns_v0(x, gpr(x, reg::a0) | 0x80000000);
    }};
    // The fake itself writes the current-object pointer, so that word and the second object join
    // the allowed changes.
    k.h.call(func_80305100, {{object, 0x260}, {other, 0x260}, {0x80361160, 4}});
    ASSERT_EQ(address.calls().size(), 2u);
    EXPECT_EQ(k.h.rdram.word(other + 0x218), 0x87000002u);
    // The first conversion has already switched objects, so even the first of the two address
    // stores must miss the old object.
    EXPECT_EQ(k.h.rdram.word(object + 0x218), 0u);
    EXPECT_EQ(k.h.rdram.word(other + 0xFC), 0x88000005u);
}

// The new speed is speed + cos(toward) * distance * factor, limited to 50 either way. The factor
// is 0.5 when the push opposes the speed and 0.25 otherwise. For example 4 + 1 * 8 * 0.25 = 6, 4 -
// 8 * 0.5 = 0, and 49 + 40 * 0.25 = 59 is cut to 50.
TEST(Group16_189, TheTiltingPlatformUnderThePlayer) {
    struct Case {
        float speed, distance;
        int32_t toward; // +0x160 - yaw
        float speed_after;
        bool sound;
    };
    // cos(0) = 1, cos(0x8000) = -1; against 0.5, along 0.25
    const Case cases[] = {
        {4.0f, 8.0f, 0, 6.0f, false},        {4.0f, 8.0f, 0x8000, 0.0f, false}, {-12.5f, 8.0f, 0, -8.5f, true},
        {49.0f, 40.0f, 0, 50.0f, true},      {-49.0f, 40.0f, 0x8000, -50.0f, true},
        {10.0f, 8.0f, 0, 12.0f, false}, // the sound only above 10
        {0.0f, 8.0f, 0, 2.0f, false},   // s * speed of 0 is not against
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.toward);
        Kit k;
        sub16::plant_sine_table(k.h);
        k.h.rdram.write_f32(0x80338B80, 0.5f);
        k.h.rdram.write_f32(0x80338B84, 0.25f);
        k.w(0xD0, 100);
        k.f(0xF4, c.speed);
        k.w(0xC8, 0x1000);
        // The yaw is deliberately not 0, so the result depends on the difference between +0x160
        // and the yaw and not on either angle alone.
        k.w(0x160, 0x1000 + c.toward);
        k.f(0x15C, c.distance);
        // The player's +0x214 naming this object is what selects the pushed branch; the next test
        // puts another address there and gets the spring.
        k.h.rdram.write_words(player + 0x214, {object});
        Fake<fn::func_802A3634> absolute{[](uint8_t*, velkor_context* x) { set_f32(x, 0, std::fabs(get_f32(x, 12))); }};
        Fake<fn::func_802CA190> sound;
        // The fake really clamps with the bounds it is handed, so the two cases that end at 50 and
        // -50 also check those bounds.
        Fake<fn::func_802FA2BC> clamp{[](uint8_t* r, velkor_context* x) {
            const uint32_t at = gpr(x, reg::a0);
            const float lo = bits_to_f32(gpr(x, reg::a1)), hi = bits_to_f32(gpr(x, reg::a2));
            swc1(r, at, std::clamp(lwc1(r, at), lo, hi));
        }};
        k.h.call(func_80305C90, changes);
        // The angle moves by the speed from before the push, cut toward zero: -12.5 takes 100 to
        // 88.
        EXPECT_EQ(k.word(0xD0), 100 + static_cast<int32_t>(c.speed));
        // The sound is also judged on the old speed. -12.5 plays it although the speed ends at
        // -8.5, and 10 stays silent although it ends at 12.
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x400B0001u);
        }
        EXPECT_EQ(k.real(0xF4), c.speed_after);
        ASSERT_EQ(clamp.calls().size(), 1u);
        EXPECT_EQ(clamp.calls()[0].a[0], object + 0xF4);
    }
}

// With the player elsewhere, the angle still advances by the speed, but func_802FAC18 then
// receives the addresses of angle and speed, and the clamp of the other branch is not used.
TEST(Group16_189, TheTiltingPlatformSpringsBackWithoutThePlayer) {
    Kit k;
    k.w(0xD0, -700);
    k.f(0xF4, -3.75f);
    k.h.rdram.write_words(player + 0x214, {0x80305000});
    Fake<fn::func_802A3634> absolute{[](uint8_t*, velkor_context* x) { set_f32(x, 0, std::fabs(get_f32(x, 12))); }};
    Fake<fn::func_802FAC18> spring;
    Fake<fn::func_802FA2BC> clamp;
    k.h.call(func_80305C90, changes);
    EXPECT_EQ(k.word(0xD0), -703); // the integer part of -3.75
    ASSERT_EQ(spring.calls().size(), 1u);
    // The spring gets pointers to +0xD0 and +0xF4 so it can update both in place. Its fifth and
    // sixth arguments go on the stack.
    EXPECT_EQ(spring.calls()[0].a, (std::array<uint32_t, 4>{object + 0xD0, object + 0xF4, 0, f32_to_bits(6.0f)}));
    EXPECT_EQ(spring.calls()[0].stack[0], f32_to_bits(3.0f));
    EXPECT_EQ(spring.calls()[0].stack[1], f32_to_bits(3.0f));
    EXPECT_TRUE(clamp.calls().empty());
}

// Three arguments are cut to their low bytes and stored at bytes 3, 5 and 6 of the record: 0x1AB
// becomes 0xAB. The distinct filler bytes show that the other five stay as they were.
TEST(Group16_189, TheBurstRecord) {
    Harness h;
    h.rdram.write_words(0x80332A48, {0x11223344, 0x55667788});
    Fake<fn::func_802A32AC> burst;
    h.args({0x1AB, 0x2CD, 0x3EF}).call(func_803062A8, changes);
    EXPECT_EQ(h.rdram.read(0x80332A48, 8), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xAB, 0x55, 0xCD, 0xEF, 0x88}));
    ASSERT_EQ(burst.calls().size(), 1u);
    EXPECT_EQ(burst.calls()[0].a[0], 0x80332A48u);
}

// The rider copies its parent's position but sits at most 500 above the parent's +0xE8 level. With
// a level of 100, a height of 700 becomes 600, while 300 and the exact limit of 600 are kept.
TEST(Group16_189, TheRiderOfItsParent) {
    struct Case {
        float y, floor;
        float y_after;
    };
    for (const Case& c : {Case{300.0f, 100.0f, 300.0f}, Case{700.0f, 100.0f, 600.0f}, Case{600.0f, 100.0f, 600.0f}}) {
        Kit k;
        k.h.rdram.write_f32(parent + 0xA4, c.y);
        k.h.rdram.write_f32(parent + 0xE8, c.floor);
        // Copies the three position words at +0xA0, +0xA4 and +0xA8, so a height that needs no
        // limit has the same value as the parent's.
        Fake<fn::func_8029F120> position{[](uint8_t* r, velkor_context* x) {
            for (uint32_t i = 0; i < 12; i += 4) sw(r, gpr(x, reg::a0) + 0xA0 + i, lw(r, gpr(x, reg::a1) + 0xA0 + i));
        }};
        Fake<fn::func_8029F3A8> scale;
        Fake<fn::func_802A0568> remove;
        k.h.call(func_803068C0, changes);
        EXPECT_EQ(position.calls()[0].a[0], object);
        EXPECT_EQ(position.calls()[0].a[1], parent);
        EXPECT_EQ(k.real(0xA4), c.y_after);
        EXPECT_EQ(scale.calls()[0].a[1], parent);
        EXPECT_TRUE(remove.calls().empty());
    }
    // Parent state 3 removes the rider, and the call must end before any position is copied.
    Kit k;
    k.h.rdram.write_words(parent + 0x14C, {3});
    Fake<fn::func_802A0568> remove;
    Fake<fn::func_8029F120> position;
    k.h.call(func_803068C0, changes);
    EXPECT_EQ(remove.calls().size(), 1u);
    EXPECT_TRUE(position.calls().empty());
}

// In a running frame the rate first changes sign if it has the same sign as the angle, then rate *
// step is added to the speed and the speed to the angle. From rate 2, angle 10, speed 4 and step
// 0.5 this gives rate -2, speed 3 and angle 13. A pause counts down and freezes the swing.
TEST(Group16_189, TheSwingingObject) {
    struct Case {
        const char* what;
        int16_t mode;
        float rate, angle, speed, step;
        int32_t pause, sound_count;
        std::deque<uint32_t> randoms;
        float rate_after, angle_after, speed_after, step_after;
        int32_t pause_after, sound_after;
        bool sound;
    };
    // A speed that lands on exactly 0 is a rest: -1 + 2 * 0.5 = 0 leaves the angle alone and sets
    // the sound count to 15 plus the new pause, so the pause of 17 gives 32. Mode 2 also draws a
    // new step there; mode 3 freezes even the two counters.
    const std::vector<Case> cases = {
        {"swinging", 0, 2.0f, -10.0f, 4.0f, 0.5f, 0, 0, {}, 2.0f, -5.0f, 5.0f, 0.5f, 0, 0, false},
        {"the rate turns against the angle", 0, 2.0f, 10.0f, 4.0f, 0.5f, 0, 0, {}, -2.0f, 13.0f, 3.0f, 0.5f, 0, 0, false},
        {"paused", 0, 2.0f, 10.0f, 4.0f, 0.5f, 3, 0, {}, 2.0f, 10.0f, 4.0f, 0.5f, 2, 0, false},
        {"no turn at angle 0", 0, 2.0f, 0.0f, 4.0f, 0.5f, 0, 0, {}, 2.0f, 5.0f, 5.0f, 0.5f, 0, 0, false},
        {"the stop sound", 0, 2.0f, 10.0f, 4.0f, 0.5f, 3, 1, {}, 2.0f, 10.0f, 4.0f, 0.5f, 2, 0, true},
        {"at rest in mode 0", 0, 2.0f, -10.0f, -1.0f, 0.5f, 0, 0, {}, 2.0f, -10.0f, 0.0f, 0.5f, 0, 15, false},
        // A step whose every byte is set: the rest test reads the speed's own word, not one across it.
        {"at rest, a step of 0.3", 0, 2.0f, -10.0f, -0.6f, 0.3f, 0, 0, {}, 2.0f, -10.0f, 0.0f, 0.3f, 0, 15, false},
        {"at rest in mode 2, a pause", 2, 2.0f, -10.0f, -1.0f, 0.5f, 0, 0, {4, 6}, 2.0f, -10.0f, 0.0f, 13.0f, 17, 32, false},
        {"at rest in mode 2, no pause", 2, 2.0f, -10.0f, -1.0f, 0.5f, 0, 0, {3, 7}, 2.0f, -10.0f, 0.0f, 42.0f, 0, 15, false},
        {"mode 3 holds", 3, 2.0f, 10.0f, 4.0f, 0.5f, 3, 1, {}, 2.0f, 10.0f, 4.0f, 0.5f, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit k;
        // The mode is a big-endian halfword, so its value goes in the second byte.
        k.h.rdram.write({0x80361258}, {0, static_cast<uint8_t>(c.mode)});
        k.f(0xF4, c.rate);
        k.f(0xF8, c.angle);
        k.f(0xFC, c.speed);
        k.f(0x100, c.step);
        k.w(0x104, c.pause);
        k.w(0x108, c.sound_count);
        // The fake removes each number it returns, so it works on a copy of the constant case.
        std::deque<uint32_t> randoms = c.randoms;
        Fake<fn::func_80383BB0> random{[&](uint8_t*, velkor_context* x) {
            sub16::returns_v0(x, randoms.front());
            randoms.pop_front();
        }};
        Fake<fn::func_802FA964> range{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 17); }};
        Fake<fn::func_802CA1E0> sound;
        k.h.call(func_80306D38, changes);
        EXPECT_EQ(k.real(0xF4), c.rate_after);
        EXPECT_EQ(k.real(0xF8), c.angle_after);
        EXPECT_EQ(k.real(0xFC), c.speed_after);
        EXPECT_EQ(k.real(0x100), c.step_after);
        EXPECT_EQ(k.word(0x104), c.pause_after);
        EXPECT_EQ(k.word(0x108), c.sound_after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30380081u);
        }
        // The whole-number angle at +0xD8 is refreshed in the paused and mode 3 cases as well,
        // where the swing itself does not move.
        EXPECT_EQ(k.word(0xD8), static_cast<int32_t>(c.angle_after));
        // Entries left over would mean that the behaviour drew fewer random numbers than the case
        // expects.
        EXPECT_TRUE(randoms.empty());
        if (!range.calls().empty()) {
            EXPECT_EQ(range.calls()[0].a[0], 5u);
            EXPECT_EQ(range.calls()[0].a[1], 30u);
        }
    }
}

TEST(Group16_189, TheRiderOfItsParentReadsTheParentAgainAfterThePositionCopy) {
    // A callee may change the current object; the height and the scale then follow the new one's parent.
    constexpr uint32_t other = 0x80301000, other_parent = 0x80301400;
    Kit k;
    k.h.rdram.write_words(parent + 0x14C, {0});
    k.h.rdram.write_f32(parent + 0xA4, 300.0f);
    k.h.rdram.write_f32(parent + 0xE8, 50.0f);
    k.h.rdram.write_words(other + 0x68, {other_parent});
    k.h.rdram.write_f32(other_parent + 0xE8, 100.0f);
    // Nothing is copied here, so the height checked below can come only from the behaviour's own
    // store.
    Fake<fn::func_8029F120> position{[](uint8_t* r, velkor_context*) { sw(r, 0x80361160, other); }};
    Fake<fn::func_8029F3A8> scale;
    k.h.call(func_803068C0, {{object, 0x260}, {other, 0x260}, {0x80361160, 4}});
    // The height above the level is taken from the old parent before the copy, 300 - 50 = 250, and
    // is then added to the new parent's level of 100.
    EXPECT_EQ(k.h.rdram.f32(other + 0xA4), 350.0f);
    ASSERT_EQ(scale.calls().size(), 1u);
    EXPECT_EQ(scale.calls()[0].a[0], other);
    EXPECT_EQ(scale.calls()[0].a[1], other_parent);
}
