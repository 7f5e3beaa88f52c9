// Object routines at 0x802BBA3C-0x802BCDA8.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
constexpr uint32_t obj = 0x8033D488 + 0x260 * 15;
uint32_t bits(float f) { return f32_to_bits(f); }
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
// Unlike the helper in the other tests, this one plants neither a second object nor a timer. The
// state goes to +0x14C, which the tests below read back as the action.
void plant(Harness& h, uint32_t state = 0) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0x14C, {state});
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

TEST(Group13_152, ExchangeStates) {
    struct Case {
        uint16_t state;
        uint32_t answer;
        uint16_t next, flags;
        uint32_t sub_flags, action;
        std::vector<fn::Id> calls;
    };
    // An answer of 1 moves state 0 to 7, 7 to 3, and 4 to 5, while an answer of 0 leaves the state
    // where it is so the same call repeats next time. State 5 ignores the answer, returns to 0 and
    // clears the action word. The rest, including 8 and 0xFFFF, must change nothing and call
    // nothing.
    const Case cases[] = {
        {0, 1, 7, 0x00F1, 0x100, 9, {fn::func_8024CA68}},
        {0, 0, 0, 0x00F0, 0x100, 9, {fn::func_8024CA68}},
        {7, 1, 3, 0x00F0, 0x140, 9, {fn::func_802A4960}},
        {7, 0, 7, 0x00F0, 0x100, 9, {fn::func_802A4960}},
        {4, 1, 5, 0x00F0, 0x100, 9, {fn::func_802A4960, fn::func_8024CAF8, fn::func_80257640}},
        {4, 0, 4, 0x00F0, 0x100, 9, {fn::func_802A4960}},
        {5, 1, 0, 0x00F0, 0x100, 0, {}},
        {1, 1, 1, 0x00F0, 0x100, 9, {}}, {2, 1, 2, 0x00F0, 0x100, 9, {}}, {3, 1, 3, 0x00F0, 0x100, 9, {}},
        {6, 1, 6, 0x00F0, 0x100, 9, {}}, {8, 1, 8, 0x00F0, 0x100, 9, {}}, {0xFFFF, 1, 0xFFFF, 0x00F0, 0x100, 9, {}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8024CA68> talk([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        Fake<fn::func_802A4960> step([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        Fake<fn::func_8024CAF8> end;
        Fake<fn::func_80257640> release;
        Harness h;
        plant(h, 9);
        h.rdram.plant_table<uint16_t>(obj + 0x1AC, {c.state});
        // Bit 1 set beforehand for state 4, whose talk end clears it.
        h.rdram.plant_table<uint16_t>(obj + 0x1B2, {static_cast<uint16_t>(c.state == 4 ? 0x00F1 : 0x00F0)});
        h.rdram.write_words(obj + 0x190, {0x100});
        h.call(func_802BBA3C, {{obj + 0x1AC, 2}, {obj + 0x1B2, 2}, {obj + 0x190, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.half(obj + 0x1AC), c.next) << c.state;
        // The table's flags for state 4 describe the finished talk, with the low bit cleared. When
        // the answer is 0 the talk is still open, so the planted 0x00F1 must survive.
        const uint16_t flags = c.state == 4 && c.answer == 0 ? 0x00F1 : c.flags;
        EXPECT_EQ(h.rdram.half(obj + 0x1B2), flags) << c.state;
        EXPECT_EQ(h.rdram.word(obj + 0x190), c.sub_flags);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.action);
        // Comparing the whole call list fixes the order as well: in state 4 the step must report
        // completion before func_8024CAF8 and then func_80257640 run.
        EXPECT_EQ(callees(), c.calls) << c.state;
        if (!talk.calls().empty()) {
            EXPECT_EQ(talk.calls()[0].a[0], 2u);
        }
        if (!step.calls().empty()) {
            // States 7 and 4 share the same step routine and differ in two arguments: 2 and 100
            // for state 7, 18 and 101 for state 4.
            const uint32_t options = c.state == 4 ? 18 : 2, text = c.state == 4 ? 101 : 100;
            EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{2, options, text, 0}));
        }
        if (!release.calls().empty()) {
            EXPECT_EQ(release.calls()[0].a[0], 0u);
        }
    }
}

TEST(Group13_152, DistanceChecksAndTable) {
    // The limit is read from memory at 0x80337C54 and the comparison is strict, so exactly 500.0
    // keeps action 4.
    for (auto [distance, action] : {std::pair{499.5f, 1u}, {500.0f, 4u}}) {
        Harness h;
        plant(h, 4);
        h.rdram.write_f32(0x80337C54, 500.0f);
        h.rdram.write_f32(obj + 0x15C, distance);
        h.call(func_802BC4F4, {{obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), action);
    }
    // This check works the other way: the action changes to 3 only beyond 3200, and exactly 3200.0
    // keeps 4.
    for (auto [distance, action] : {std::pair{3200.5f, 3u}, {3200.0f, 4u}}) {
        Harness h;
        plant(h, 4);
        h.rdram.write_f32(obj + 0x15C, distance);
        h.rdram.write_words(obj + 0xC8, {0x80});
        h.rdram.write_words(obj + 0x118, {77});
        h.call(func_802BC590, {{obj + 0x14C, 4}, {obj + 0xC8, 4}, {obj + 0x118, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), action);
        // The turn step replaces the planted 77 and is added to the heading on both sides of the
        // distance limit. 0x80 - 256 is -128, stored as a full signed word with no wrap to 16
        // bits.
        EXPECT_EQ(h.rdram.word(obj + 0x118), static_cast<uint32_t>(-256));
        EXPECT_EQ(h.rdram.word(obj + 0xC8), static_cast<uint32_t>(0x80 - 256));
    }
    // The table run happens for both variants; variant 0 makes the extra call to func_803839CC.
    for (uint32_t variant : {0u, 1u}) {
        Fake<fn::func_802A3E30> run;
        Fake<fn::func_803839CC> visibility;
        Harness h;
        plant(h);
        h.rdram.write_words(obj + 0x144, {variant});
        h.call(func_802BC618);
        ASSERT_EQ(run.calls().size(), 1u);
        EXPECT_EQ(run.calls()[0].a[0], 0x80330830u);
        EXPECT_EQ(visibility.calls().size(), variant == 0 ? 1u : 0u);
    }
}

TEST(Group13_152, RowSpawner) {
    struct Case {
        uint32_t action;
        float distance;
        bool spawns;
        uint32_t next;
    };
    // Spawn nearer than 1000, leave farther than 1500.
    const Case cases[] = {{0, 999.5f, true, 1}, {0, 1000.0f, false, 0}, {1, 1500.5f, false, 2},
                          {1, 1500.0f, false, 1}, {2, 0.0f, false, 0}, {3, 0.0f, false, 3}};
    for (const Case& c : cases) {
        const uint32_t children[] = {0x8033D488 + 0x260 * 80, 0x8033D488 + 0x260 * 81, 0x8033D488 + 0x260 * 82};
        int next = 0;
        Fake<fn::func_8029EF64> spawn([&](uint8_t*, velkor_context* ctx) { returns(ctx, children[next++]); });
        Harness h;
        plant(h, c.action);
        h.rdram.write_f32(0x80337C58, 1000.0f);
        h.rdram.write_f32(0x80337C5C, 1500.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.call(func_802BC728, {{obj + 0x14C, 4}, {children[0], 0x260 * 3}});
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 3u : 0u);
        for (uint32_t i = 0; i < spawn.calls().size(); ++i) {
            // The row is centred on the spawner with offsets -300, 0 and 300. The subtraction is
            // done in signed arithmetic before the cast, so the first offset is the word
            // 0xFFFFFED4.
            EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{0, static_cast<uint32_t>(300 * static_cast<int>(i) - 300), 0, 0}));
            EXPECT_EQ(spawn.calls()[i].stack_words<3>(), (std::array<uint32_t, 3>{obj, 53, 0x13001E04}));
            // The children are told apart by the word at +0xF4, which must be 0x1000, 0x2000 and
            // 0x3000 in spawn order.
            EXPECT_EQ(h.rdram.word(children[i] + 0xF4), (i + 1) << 12);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next) << c.action << " " << c.distance;
    }
}

TEST(Group13_152, ContactMover) {
    // Contact bits 0x1 and 0x20 each remove the object. 0xCC sets 0x4, 0x8, 0x40 and 0x80 and must
    // leave it in place.
    for (auto [contacts, removed] : {std::pair{0x0u, false}, {0x1u, true}, {0x20u, true}, {0xCCu, false}}) {
        Fake<fn::func_802A0604> surface;
        // The velocity from the forward speed along the angle at +0xCA (sine and cosine tables).
        Fake<fn::func_802A1308> a([](uint8_t* rdram, velkor_context*) {
            // The halfword at +0xCA is the low half of the big-endian word at +0xC8. Dropping four
            // bits turns a 16-bit angle into one of 4096 entries, so the planted 0x1230 selects
            // entry 0x123.
            const uint32_t idx = lhu(rdram, obj + 0xCA) >> 4;
            swc1(rdram, obj + 0xAC, lwc1(rdram, obj + 0xB8) * lwc1(rdram, 0x80386000 + 4 * idx));
            swc1(rdram, obj + 0xB4, lwc1(rdram, obj + 0xB8) * lwc1(rdram, 0x80387000 + 4 * idx));
        });
        // The contact word is written during this call, so the routine has to test it afterwards;
        // a test made earlier would miss the contact.
        Fake<fn::func_802A0E68> fall([&](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0xEC, contacts); });
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant(h);
        h.rdram.write_f32(0x80337C60, -75.0f);
        h.rdram.write_f32(obj + 0xA0, 10.0f);
        h.rdram.write_f32(obj + 0xA8, 20.0f);
        h.rdram.write_f32(obj + 0xAC, 9.0f); // stale until the velocity step
        h.rdram.write_f32(obj + 0xB4, 9.0f);
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        h.rdram.write_words(obj + 0xC8, {0x1230});
        h.rdram.write_f32(0x80386000 + 4 * 0x123, 0.5f);
        h.rdram.write_f32(0x80387000 + 4 * 0x123, -0.25f);
        h.call(func_802BC898, {{obj + 0xA0, 12}, {obj + 0xAC, 12}, {obj + 0xEC, 4}, {obj + 0x74, 2}});
        // The fresh velocity is 3 x 0.5 = 1.5 and 3 x -0.25 = -0.75, which gives 11.5 and 19.25.
        // Moving before the velocity step would use the stale 9.0 and give 19 and 29.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 11.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 19.25f);
        ASSERT_EQ(fall.calls().size(), 1u);
        EXPECT_EQ(fall.calls()[0].f12, -4.0f);
        EXPECT_EQ(fall.calls()[0].f14, -75.0f);
        // The first two float arguments go in f12 and f14, and the third travels in a2 as raw
        // bits.
        EXPECT_EQ(fall.calls()[0].a[2], bits(2.0f));
        EXPECT_EQ(remove.calls().size(), removed ? 1u : 0u) << contacts;
        EXPECT_EQ(callees()[0], fn::func_802A0604);
        EXPECT_EQ(callees()[1], fn::func_802A1308);
    }
}

TEST(Group13_152, BurstChild) {
    constexpr uint32_t child = 0x8033D488 + 0x260 * 90;
    for (float last : {0.25f, 0.5f}) {
        // Four different draws pin the order in which they are used: forward speed, upward speed,
        // scale, then the chance of a sound. Swapping two draws in the routine would change at
        // least one result.
        const float draws[] = {0.5f, 0.25f, 0.125f, last};
        int draw = 0;
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        // The value has bits above the low sixteen, and its low half is negative as a signed
        // halfword. The child's heading must therefore be 0xC123 sign-extended, with the upper
        // 0x0001 lost.
        Fake<fn::func_80383BB0> random16([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x0001C123); });
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[draw++]); });
        Fake<fn::func_8029F3D0> scale;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant(h);
        h.rdram.write_f32(0x80337C64, 120.0f);
        h.rdram.write_f64(0x80337C68, 0.5);
        h.rdram.write_f32(child + 0xA4, 30.0f);
        h.call(func_802BC934, {{child, 0x260}});
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 144, 0x13001E4C}));
        // The planted 120.0 is added to the height the child already has, 30.0, and does not
        // replace it.
        EXPECT_EQ(h.rdram.f32(child + 0xA4), 150.0f);
        EXPECT_EQ(h.rdram.word(child + 0xC8), 0xFFFFC123u);
        EXPECT_EQ(h.rdram.f32(child + 0xB8), 0.5f * 40.0f + 20.0f);
        EXPECT_EQ(h.rdram.f32(child + 0xB0), 0.25f * 50.0f + 10.0f);
        ASSERT_EQ(scale.calls().size(), 1u);
        // The scale is 0.125 x 6 + 3 = 3.75, passed as raw bits for the three axes alike.
        const uint32_t s = bits(static_cast<float>(0.125 * 6.0 + 3.0));
        EXPECT_EQ(scale.calls()[0].a, (std::array<uint32_t, 4>{child, s, s, s}));
        // The sound needs a draw strictly below the double at 0x80337C68, so 0.25 plays it and 0.5
        // does not.
        ASSERT_EQ(sound.calls().size(), last < 0.5f ? 1u : 0u);
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x300C8081u);
        }
    }
}

TEST(Group13_152, Sway) {
    for (uint32_t heading : {0u, 5u}) {
        Fake<fn::func_802BCCE8> step;
        Harness h;
        plant(h);
        plant_sine_table(h);
        h.rdram.write_f32(0x80337C84, 6.5f);
        h.rdram.write_words(obj + 0xC8, {heading});
        h.rdram.write_words(obj + 0xD0, {0x99});
        // The upper half, 3, lies outside the 16-bit angle. It must be ignored in the table lookup
        // yet kept when the counter advances by 0x100.
        h.rdram.write_words(obj + 0xF4, {0x0003C400});
        h.call(func_802BCDA8, {{obj + 0xD0, 4}, {obj + 0xF4, 4}});
        ASSERT_EQ(step.calls().size(), heading != 0 ? 1u : 0u);
        // With a nonzero heading the routine hands over to the turn step and leaves both the sway
        // angle and its counter untouched.
        if (heading != 0) {
            EXPECT_EQ(step.calls()[0].f12, 6.5f);
            EXPECT_EQ(step.calls()[0].a[1], 256u);
            EXPECT_EQ(h.rdram.word(obj + 0xD0), 0x99u);
            EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x0003C400u);
        } else {
            // Entry 0xC40 has a sine of about -0.995, so the product is about -509.5. Conversion
            // cuts toward zero and stores -509, where rounding down would store -510; the check
            // for a negative product keeps that difference in play.
            const float product = h.rdram.f32(0x80386000 + 4 * (0xC400 >> 4)) * 512.0f;
            EXPECT_LT(product, 0.0f);
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD0)), static_cast<int32_t>(std::trunc(product)));
            EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x0003C500u);
        }
    }
}
