// Two object behaviours: the opacity ramps and the rising, spinning spawner.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <bit>
#include <sstream>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;
// The gap of 0x400 keeps the two 0x260-byte ranges passed to a call apart: the object's ends at
// 0x80300260.
constexpr uint32_t child = 0x80300400;
constexpr uint32_t rise_at = 0x80336F54;

// Each Kit starts a fresh Harness and stores the object's address at 0x80361160, so a case
// inherits nothing from the one before.
struct Kit {
    Harness h;
    Kit() { h.rdram.write_words(0x80361160, {object}); }
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    // Takes an absolute address, unlike w and word, which add their offset to object; passing a
    // bare 0xA4 here would miss the object.
    void f(uint32_t at, float v) { h.rdram.write_f32(at, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t at) { return h.rdram.f32(at); }
    void call(velkor_func_t* fn) { h.call(fn, {{object, 0x260}, {child, 0x260}}); }
};

// Comparing bit patterns demands the exact float result, and also lets a float argument be checked
// where the fake records it as an integer word.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

} // namespace

TEST(Group16_127, TheOpacityRampsSwitchTheActionAtTheirEnds) {
    struct Case {
        bool up;
        int32_t opacity, opacity_after, action_after;
    };
    // The step is 6 and the end is tested by equality after it: 249 + 6 = 255 sets action 1, while
    // 255 goes on to 261 with the action left at 7. Downwards, 87 - 6 = 81 sets action 0, and 81
    // goes on to 75. Nothing clamps the value.
    const Case cases[] = {
        {true, 249, 255, 1}, {true, 243, 249, 7}, {true, 255, 261, 7}, {true, 81, 87, 7},
        {false, 87, 81, 0},  {false, 93, 87, 7},  {false, 81, 75, 7},  {false, 255, 249, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.up << " " << c.opacity);
        Kit k;
        k.w(0x17C, c.opacity);
        // 7 is neither 0 nor 1, so an action left alone can be told from one that a ramp set.
        k.w(0x110, 7);
        k.call(c.up ? func_802767B8 : func_80276804);
        EXPECT_EQ(k.word(0x17C), c.opacity_after);
        EXPECT_EQ(k.word(0x110), c.action_after);
    }
}

TEST(Group16_127, EachRampReachesTheOtherEndIn29Frames) {
    Kit k;
    k.w(0x17C, 81);
    k.w(0x110, 2);
    // 81 + 29 * 6 = 255, so the steps land exactly on the end that the equality test needs;
    // another start or step size could jump over it.
    for (int frame = 1; frame <= 29; ++frame) {
        k.call(func_802767B8);
        EXPECT_EQ(k.word(0x110), frame == 29 ? 1 : 2) << frame;
    }
    EXPECT_EQ(k.word(0x17C), 255);
    k.w(0x110, 3);
    for (int frame = 1; frame <= 29; ++frame) {
        k.call(func_80276804);
        EXPECT_EQ(k.word(0x110), frame == 29 ? 0 : 3) << frame;
    }
    EXPECT_EQ(k.word(0x17C), 81);
}

TEST(Group16_127, AChildIsPlaced100UnitsOutAndCounterTimes10Lower) {
    struct Case {
        uint32_t offset;
        int32_t counter;
        uint16_t angle;
    };
    // counter 3: 30720; with 0x8000 added 63488; counter -1 wraps below 0; 7 * 10240 = 71680 wraps past 65536.
    const Case cases[] = {{0, 3, 30720}, {0x8000, 3, 63488}, {0, -1, 55296}, {0x8000, 7, 38912}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " " << c.counter);
        Kit k;
        sub16::plant_sine_table(k.h);
        k.w(0x10C, c.counter);
        k.f(object + 0xA0, 10.25f);
        k.f(object + 0xA4, -3.5f);
        k.f(object + 0xA8, 7.75f);
        k.f(child + 0xA0, 999.0f);
        k.f(child + 0xA4, 999.0f);
        k.f(child + 0xA8, 999.0f);
        // the child starts at its parent's position
        Fake<fn::func_8029EDCC> spawn{[](uint8_t* r, velkor_context* x) {
            const uint32_t parent = gpr(x, reg::a0);
            for (uint32_t at : {0xA0u, 0xA4u, 0xA8u}) sw(r, child + at, lw(r, parent + at));
            sub16::returns_v0(x, child);
        }};
        // The angle offset is the function's only argument and has to be set before the call,
        // since Kit::call passes none.
        k.h.args({c.offset});
        k.call(func_80276AA0);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], object);
        EXPECT_EQ(spawn.calls()[0].a[1], 0u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x13002AF0u);
        // The low 4 bits of the angle are dropped, giving 4096 table entries per turn: 30720 >> 4
        // = 1920. The second table starts 0x1000 bytes, or 1024 entries, later, which is a quarter
        // turn and turns the sine into a cosine.
        const float s = k.real(0x80386000 + 4 * (c.angle >> 4));
        const float co = k.real(0x80387000 + 4 * (c.angle >> 4));
        EXPECT_EQ(bits(k.real(child + 0xA0)), bits(10.25f + 100.0f * s));
        EXPECT_EQ(bits(k.real(child + 0xA8)), bits(7.75f + 100.0f * co));
        // The counter is signed here too: -1 puts the child 10 units higher, at 6.5.
        EXPECT_EQ(k.real(child + 0xA4), -3.5f - static_cast<float>(c.counter) * 10.0f);
    }
}

TEST(Group16_127, TheSpawnerBySteps) {
    struct Case {
        const char* name;
        int32_t step, counter;
        int32_t step_after, counter_after;
        const char* calls;
        float scale; // the scale given in step 0
    };
    // Step 0 scales by the counter as it was before the increment, so 29 gives 1.08 on the frame
    // that ends the rise. Steps 0 and 1 end from counter 29, step 2 from 20, and each resets the
    // counter. Step 3 has no successor: its counter runs on, and the removal happens at 50 only,
    // not again at 51.
    const Case cases[] = {
        {"rise from 0", 0, 0, 0, 1, "scale ", 0.5f},
        {"rise, 28", 0, 28, 0, 29, "scale ", 28.0f / 50.0f + 0.5f},
        {"rise ends", 0, 29, 1, 0, "scale ", 29.0f / 50.0f + 0.5f},
        {"spin, 28", 1, 28, 1, 29, "", 0},
        {"spin ends", 1, 29, 2, 0, "sound:701EFF81 hide ", 0},
        {"burst, 19", 2, 19, 2, 20, "spawn spawn ", 0},
        {"burst ends", 2, 20, 3, 0, "spawn spawn ", 0},
        {"wait, 49", 3, 49, 3, 50, "", 0},
        {"wait ends", 3, 50, 3, 51, "remove ", 0},
        {"after the end", 3, 51, 3, 52, "", 0},
        {"no such step", 4, 5, 4, 5, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit k;
        sub16::plant_sine_table(k.h);
        k.w(0x108, c.step);
        k.w(0x10C, c.counter);
        k.w(0x110, 100);
        k.w(0xC8, 0x1000);
        k.f(object + 0xA4, 40.0f);
        k.f(rise_at, 2.75f);
        // All the fakes append to this one string, so it checks the order of calls as well as
        // their number; the sound must come before the hide.
        std::string calls;
        Fake<fn::func_8029F404> scale{[&](uint8_t*, velkor_context*) { calls += "scale "; }};
        Fake<fn::func_8031EB00> sound{[&](uint8_t*, velkor_context* x) {
            calls += "sound:" + (std::stringstream() << std::hex << std::uppercase << gpr(x, reg::a0)).str() + " ";
            EXPECT_EQ(gpr(x, reg::a1), object + 0x54);
        }};
        Fake<fn::func_8029F6BC> hide{[&](uint8_t*, velkor_context*) { calls += "hide "; }};
        Fake<fn::func_8029EDCC> spawn{[&](uint8_t*, velkor_context* x) {
            calls += "spawn ";
            sub16::returns_v0(x, child);
        }};
        Fake<fn::func_802A0568> remove{[&](uint8_t*, velkor_context* x) {
            calls += "remove ";
            EXPECT_EQ(gpr(x, reg::a0), object);
        }};
        k.call(func_80276CCC);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(k.word(0x108), c.step_after);
        EXPECT_EQ(k.word(0x10C), c.counter_after);
        // The speed gains 96 in every step, even in the unknown step 4, which leaves its counter
        // alone.
        EXPECT_EQ(k.word(0x110), 196);
        const bool spins = c.step == 0 || c.step == 1;
        // The yaw takes the speed already raised in this frame, 196 and not 100. 0x1000 + 196
        // stays positive as 16 bits, so no wrap sound mixes into the calls.
        EXPECT_EQ(k.word(0xC8), spins ? 0x1000 + 196 : 0x1000);
        EXPECT_EQ(k.real(object + 0xA4), c.step == 0 ? 42.75f : 40.0f);
        if (c.step == 0) {
            ASSERT_EQ(scale.calls().size(), 1u);
            EXPECT_EQ(scale.calls()[0].a[0], object);
            EXPECT_EQ(scale.calls()[0].a[1], bits(c.scale));
        }
    }
}

TEST(Group16_127, TheBurstPlacesItsTwoChildrenOnOppositeSides) {
    Kit k;
    sub16::plant_sine_table(k.h);
    k.w(0x108, 2);
    k.w(0x10C, 2);
    k.w(0x110, 9216);
    const uint32_t second = child + 0x260;
    std::vector<uint32_t> children = {child, second};
    size_t next = 0;
    // This fake copies no position, so the children start from 0 and the expected values below
    // carry no parent term. The first spawn gets child, the second its neighbour.
    Fake<fn::func_8029EDCC> spawn{[&](uint8_t*, velkor_context* x) {
        ASSERT_LT(next, children.size());
        sub16::returns_v0(x, children[next++]);
    }};
    // The two children lie back to back, so one range of 0x4C0, twice 0x260, covers both;
    // Kit::call would cover only the first.
    k.h.call(func_80276CCC, {{object, 0x260}, {child, 0x4C0}});
    ASSERT_EQ(spawn.calls().size(), 2u);
    // Counter 2: the angles 20480 and 20480 + 0x8000; 20 units lower.
    EXPECT_EQ(k.real(child + 0xA0), 100.0f * k.real(0x80386000 + 4 * (20480 >> 4)));
    EXPECT_EQ(k.real(second + 0xA0), 100.0f * k.real(0x80386000 + 4 * ((20480 + 0x8000) >> 4)));
    EXPECT_EQ(k.real(second + 0xA8), 100.0f * k.real(0x80387000 + 4 * ((20480 + 0x8000) >> 4)));
    EXPECT_EQ(k.real(child + 0xA4), -20.0f);
    EXPECT_EQ(k.real(second + 0xA4), -20.0f);
    EXPECT_EQ(k.word(0x10C), 3);
    EXPECT_EQ(k.word(0x110), 9216); // at the top speed it stays
}

TEST(Group16_127, TheWrapSoundComparesTheYawAsSigned16Bits) {
    struct Case {
        int32_t yaw, speed;
        bool sound;
        int32_t speed_after;
    };
    // The sound plays when the new yaw, cut to signed 16 bits, is below the old one. The limit of
    // 9216 is checked before the addition, so 9215 still gains 96 and ends above it at 9311.
    const Case cases[] = {
        {0x7F00, 0x200, true, 0x260},            // 0x7F00 -> 0x8160: positive to negative
        {-0x100, 0x200, false, 0x260},           // -256 -> 352
        {0x17F00, 0x200, true, 0x260},           // as s32 the yaw grows, as s16 it wraps
        {0x7FFF - 9215 - 96, 9215, false, 9311}, // just below the top speed: +96, ends at 0x7FFF
        {0x7FFF - 9215 - 95, 9215, true, 9311},  // one more: 0x8000
        {0x7000, 9216, true, 9216},
        {0x100, -0x200, true, -0x1A0},           // a signed speed below the top: +96, and the yaw falls
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.yaw << " " << c.speed);
        Kit k;
        k.w(0x108, 1);
        // Counter 3 keeps the spin far from its end, whose own sound would otherwise be counted
        // here.
        k.w(0x10C, 3);
        k.w(0x110, c.speed);
        k.w(0xC8, c.yaw);
        Fake<fn::func_8031EB00> sound;
        k.call(func_80276CCC);
        EXPECT_EQ(k.word(0x110), c.speed_after);
        // The yaw is stored uncut: 0x17F00 becomes 0x18160, and only the comparison uses 16 bits.
        EXPECT_EQ(k.word(0xC8), c.yaw + c.speed_after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30160091u);
            EXPECT_EQ(sound.calls()[0].a[1], object + 0x54);
        }
    }
}
