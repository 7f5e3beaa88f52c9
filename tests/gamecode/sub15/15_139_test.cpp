// Lifting objects, timed spawners and scaled puffs.
#include "game_test_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The two pointer words lead to separate blocks: obj, its parent, a child and the primary object
// lie 0x1000 bytes apart, so the offsets used here do not overlap. Tests plant links and state,
// run a routine, then check fields in these blocks and the arguments recorded by the fakes.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t parent = 0x80311000;
constexpr uint32_t child = 0x80312000;
constexpr uint32_t primary = 0x80313000;

// Links the objects and sets what the routines branch on: parent pointer at +0x68, variant at
// +0x144, action at +0x14C and timer at +0x154. It must run before the call; tests then write
// further fields on top.
Harness& with_active(Harness& h, int32_t action, int32_t timer, int32_t variant = 0) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(primary_object, {primary});
    h.rdram.write_words(obj + 0x68, {parent});
    h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(variant)});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action)});
    h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
    return h;
}

void plant_sine(Harness& h) {
    // 4096 entries make a full turn and the other 1024 add a quarter, so a cosine can be read 1024
    // entries after the sine without wrapping. A 16-bit angle divided by 16 gives the entry:
    // 0x4000 is entry 1024.
    std::vector<float> table(5120);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0));
    }
    // Pins the two entries behind the exact comparisons in the spiral test, where angle 0 must
    // give 0.0 and 50.0 with no rounding.
    table[1024] = 1.0f;
    table[0] = 0.0f;
    h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
}

} // namespace

TEST(Group15_139, RisingUnderThePrimaryObject) {
    struct Case {
        const char* name;
        int32_t timer;
        uint32_t standing;
        float y, vy, top, reach, primary_y;
        int32_t kind, action_after;
        float y_after;
        bool lifted;
    };
    // The top is tested after the speed is added: 195 + 5 = 200 equals it and stays in action 7,
    // while 196 + 5 = 201 is put back to 200 and leaves. On leaving, kind 1 goes to action 3. Kind
    // 0 goes to 2 when the primary object is at 250, below the reach of 300, and to 3 when it is
    // at 350.
    const Case cases[] = {
        {"rising", 3, 0, 100.0f, 5.0f, 200.0f, 0, 0, 0, 7, 105.0f, false},
        {"reaches the top exactly", 3, 0, 195.0f, 5.0f, 200.0f, 0, 0, 0, 7, 200.0f, false},
        {"past the top, kind 1", 3, 0, 196.0f, 5.0f, 200.0f, 0, 0, 1, 3, 200.0f, false},
        {"past the top, primary below the reach", 3, 0, 196.0f, 5.0f, 200.0f, 300.0f, 250.0f, 0, 2, 200.0f, false},
        {"past the top, primary above the reach", 3, 0, 196.0f, 5.0f, 200.0f, 300.0f, 350.0f, 0, 3, 200.0f, false},
        {"first frame with the primary on it", 0, 1, 100.0f, 5.0f, 200.0f, 0, 0, 0, 7, 105.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802A3CFC> standing([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.standing); });
        Fake<fn::func_802AD8BC> lift;
        // This fake does not change the speed at +0xB0, so the expected heights are simply the
        // start plus 5.0, limited by the top.
        Fake<fn::func_8029E3E8> approach;
        Harness h;
        with_active(h, 7, c.timer);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0xF8, c.top);
        h.rdram.write_f32(obj + 0xFC, c.reach);
        h.rdram.write_words(obj + 0x100, {static_cast<uint32_t>(c.kind)});
        h.rdram.write_f32(primary + 0xA4, c.primary_y);
        h.call(func_802ADA4C, {{obj + 0xA4, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(sound.calls()[0].a[0], 0x40020001u);
        // Comparing the fourth register with itself leaves it unchecked; the address, 10.0 and 2.0
        // are what the test fixes.
        EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{obj + 0xB0, f32_to_bits(10.0f), f32_to_bits(2.0f), approach.calls()[0].a[3]}));
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), static_cast<uint32_t>(c.action_after));
        EXPECT_EQ(lift.calls().size(), c.lifted ? 1u : 0u);
    }
}

TEST(Group15_139, HeldStill) {
    // Action 5 is kept when either query returns nonzero and changes to 0 when both return 0. The
    // speed is cleared in all three rows.
    for (const auto& [action_bit, standing, action_after] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
             {0, 0, 0}, {1, 0, 5}, {0, 1, 5}}) {
        Fake<fn::func_802A50FC> a;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A0114> bit([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, action_bit); });
        Fake<fn::func_802A3CFC> on([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, standing); });
        Harness h;
        with_active(h, 5, 0);
        h.rdram.write_f32(obj + 0xB0, 3.0f);
        h.call(func_802ADD70, {{obj + 0xB0, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        EXPECT_EQ(a.calls()[0].a[0], 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x306B8081u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), action_after);
    }
}

// The scale is base + (speed - offset) * timer / 100. Variant 0 has base 1 and offset 20: (30 -
// 20) * 10 / 100 + 1 = 2.0. Variant 2 has base 2 and offset 6: 24 * 10 / 100 + 2 = 4.4. A speed
// below the offset shrinks the puff, as with variant 4: -12 * 3 / 100 + 1 = 0.64. At timer 0 the
// base remains.
TEST(Group15_139, PuffScaleAndLifetime) {
    struct Case {
        int32_t variant, timer;
        float speed;
        float scale;
        int32_t parent_life;
        bool ends;
    };
    // lifetime divisor 2.0: variant 3 lives half as long
    const Case cases[] = {
        {2, 0, 30.0f, 2.0f, 50, false},
        {0, 0, 30.0f, 1.0f, 50, false},
        {0, 10, 30.0f, static_cast<float>(static_cast<double>((30.0f - 20.0f) * 10.0f) / 100.0 + 1.0), 9, true},
        {2, 10, 30.0f, static_cast<float>(static_cast<double>((30.0f - 6.0f) * 10.0f) / 100.0 + 2.0), 10, false},
        {3, 10, 20.0f, 1.0f, 19, true},
        {4, 3, 8.0f, static_cast<float>(static_cast<double>((8.0f - 20.0f) * 3.0f) / 100.0 + 1.0), 50, false},
        // The product rounded in single, then widened: (49.23 - 20) x 3 gives 0x3FF03E43; formed in double
        // it would give 0x3FF03E42.
        {0, 3, 49.23f, bits_to_f32(0x3FF03E43), 50, false},
    };
    // The life at the parent's +0x110 is an exclusive limit: timer 10 goes on with a life of 10
    // and ends with 9. Variant 3 halves it first, 19 / 2 = 9.5, so timer 10 ends it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant * 100 + c.timer);
        Fake<fn::func_80383CB4> unit([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.75f); });
        Fake<fn::func_802A2FC0> spread;
        // Sets the floor height at +0xE8 to 0.0, which makes the variant 3 height 0 + 25 * 1.0 =
        // 25.0 in place of the planted 10.0.
        Fake<fn::func_802A0604> ground([](uint8_t* rdram, velkor_context*) { swc1(rdram, obj + 0xE8, 0.0f); });
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A2644> step;
        Fake<fn::func_802A0568> end;
        Harness h;
        with_active(h, 0, c.timer, c.variant);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.rdram.write_f32(obj + 0xA4, 10.0f);
        h.rdram.write_words(parent + 0x110, {static_cast<uint32_t>(c.parent_life)});
        h.rdram.write_words(0x80337A20, {0x40000000, 0}); // 2.0
        h.rdram.write_words(obj + 0x134, {0xFF});
        h.call(func_802AEF1C, {{obj + 0xA4, 0x200}});
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, c.scale);
        if (c.timer == 0) {
            // The 7 rests on the fixed 0.75 from the unit fake, which keeps an otherwise varying
            // result repeatable.
            EXPECT_EQ(h.rdram.word(obj + 0xF0), 7u);
            EXPECT_EQ(spread.calls()[0].a[1], f32_to_bits(10.0f));
        }
        EXPECT_EQ(end.calls().size(), c.ends ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
        if (c.variant == 3) {
            EXPECT_EQ(h.rdram.f32(obj + 0x1FC), 200.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x208), 150.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 25.0f); // lifted to the floor + 25 * s
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        }
        // Variant 4 does without the shared step and adds its speed to the height itself: 10.0 +
        // 8.0 = 18.0.
        EXPECT_EQ(step.calls().size(), c.variant == 4 ? 0u : 1u);
        if (c.variant == 4) {
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 18.0f);
        }
    }
}

TEST(Group15_139, SpawnerOnApproach) {
    struct Case {
        int32_t action, timer;
        float distance;
        int32_t wait;
        int32_t action_after;
        float child_scale; // NaN: no child
    };
    // Action 0 starts below a distance of 2000, not at 2000 itself. Action 1 makes a child with
    // scale 5 - timer / 2; at timer 11 that is -0.5, and the child is still made although the
    // action moves to 2. Action 2 lasts 100 frames plus the wait at +0xF4: with 50, timer 150
    // stays and 151 returns to action 0.
    const Case cases[] = {
        {0, 5, 1999.0f, 0, 1, NAN}, {0, 5, 2000.0f, 0, 0, NAN},   {1, 0, 0, 0, 1, 5.0f},
        {1, 10, 0, 0, 1, 0.0f},     {1, 11, 0, 0, 2, -0.5f},     {2, 150, 0, 50, 2, NAN},
        {2, 151, 0, 50, 0, NAN},    {2, 0, 0, 0, 2, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action * 1000 + c.timer);
        Fake<fn::func_8029EDCC> make([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
        Fake<fn::func_8029F3D0> scale;
        Fake<fn::func_802A05F0> first;
        Fake<fn::func_80383CB4> unit([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.42f); });
        Harness h;
        with_active(h, c.action, c.timer);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.wait)});
        h.call(func_802AF5F8, {{obj + 0x14C, 4}, {obj + 0xF4, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), static_cast<uint32_t>(c.action_after));
        if (std::isnan(c.child_scale)) {
            EXPECT_TRUE(make.calls().empty());
        } else {
            EXPECT_EQ(make.calls()[0].a[1], 144u);
            EXPECT_EQ(make.calls()[0].a[2], 0x13001184u);
            const uint32_t s = f32_to_bits(c.child_scale);
            EXPECT_EQ(scale.calls()[0].a, (std::array<uint32_t, 4>{child, s, s, s}));
            EXPECT_EQ(first.calls().size(), c.timer == 0 ? 1u : 0u);
        }
        if (c.action == 2 && c.timer == 0) {
            // The wait is drawn at timer 0 of action 2: 0.42 from the fake becomes 42 and replaces
            // the planted 0.
            EXPECT_EQ(h.rdram.word(obj + 0xF4), 42u);
        }
    }
}

TEST(Group15_139, SpiralChildren) {
    // Zeroes the child's position on each spawn, so the coordinates read later are the offsets the
    // routine added. Both calls reuse this one block, so the first child's checks must come before
    // the second call.
    Fake<fn::func_8029EDCC> make([](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 3; ++i) {
            swc1(rdram, child + 0xA0 + 4 * i, 0.0f);
        }
        set_gpr(ctx, reg::v0, child);
    });
    Harness h;
    plant_sine(h);
    with_active(h, 0, 0);
    // These words fill +0xF4, the spawn counter, then +0xF8 and +0xFC, the turn per child. Counter
    // times turn gives the angle: 0 for the first child, 0x4000 for the second.
    h.rdram.write_words(obj + 0xF4, {0, 0, 0x4000});
    h.rdram.write_f32(obj + 0x100, 50.0f);
    h.rdram.write_f32(obj + 0x104, 1.5f);
    h.rdram.write_f32(obj + 0x108, 2.5f);
    h.args({0x10065, 0x13002000}).call(func_802B0244, {{child, 0x260}, {obj + 0xF4, 4}});
    // The spawn call receives 0x65; the 0x10000 part of the first argument is not passed on.
    EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{obj, 0x65, 0x13002000, make.calls()[0].a[3]}));
    EXPECT_EQ(h.rdram.word(child + 0xC8), 0u);
    EXPECT_EQ(h.rdram.f32(child + 0xA0), 0.0f);
    EXPECT_EQ(h.rdram.f32(child + 0xA4), 0.0f);
    // At angle 0 the radius of 50.0 from +0x100 lies wholly on this axis. A quarter turn later it
    // is found at +0xA0.
    EXPECT_EQ(h.rdram.f32(child + 0xA8), 50.0f);
    // The two values cross over: +0x104 goes to the child's +0x110, and +0x108 to its +0x10C.
    EXPECT_EQ(h.rdram.f32(child + 0x110), 1.5f);
    EXPECT_EQ(h.rdram.f32(child + 0x10C), 2.5f);
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 1u);
    h.args({0x65, 0x13002000}).call(func_802B0244, {{child, 0x260}, {obj + 0xF4, 4}});
    EXPECT_EQ(h.rdram.word(child + 0xC8), 0x4000u); // turned by +0xFC
    EXPECT_EQ(h.rdram.f32(child + 0xA4), 100.0f);   // 100.0 higher
    EXPECT_FLOAT_EQ(h.rdram.f32(child + 0xA0), 50.0f);
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 2u);
}

TEST(Group15_139, WatchedSpawnerSetUpAndDispatch) {
    for (const int32_t variant : {0, 1, 2, 3, 4}) {
        Fake<fn::func_8029F430> scale;
        Harness h;
        with_active(h, 0, 0, variant);
        // 99 and the 7s below are markers. The 7s must become 1 and 0 for every variant, while 99
        // survives for variants 3 and 4, which leave the count alone.
        h.rdram.write_words(obj + 0x198, {99});
        h.rdram.write_words(obj + 0xF0, {7, 7});
        h.call(func_802B1714, {{obj + 0xF0, 8}, {obj + 0x198, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0xF0), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), 0u);
        const uint32_t counts[] = {0, 3, 5, 99, 99};
        EXPECT_EQ(h.rdram.word(obj + 0x198), counts[variant]);
        ASSERT_EQ(scale.calls().size(), variant == 3 ? 1u : 0u);
        if (variant == 3) {
            EXPECT_EQ(scale.calls()[0].f12, 1.5f);
        }
        // The second call runs on the memory the set-up left behind, and these fakes show where it
        // goes: variant 0 to the first, variants 1 to 4 to the other.
        Fake<fn::func_802B17F4> watched;
        Fake<fn::func_802B19D8> other;
        h.call(func_802B1AE0);
        EXPECT_EQ(watched.calls().size(), variant == 0 ? 1u : 0u);
        EXPECT_EQ(other.calls().size(), variant == 0 ? 0u : 1u);
    }
}

TEST(Group15_139, WatchedSpawner) {
    struct Case {
        const char* name;
        int32_t action, timer;
        uint32_t child_word;
        int32_t child_action;
        uint32_t far, contact;
        int32_t action_after;
        bool finds_child;
    };
    // Action 0 moves to 1 when the child's own action is 2. Action 1 falls back to 0 when far
    // away, or goes on to 2 on a contact. Action 2 returns to 0 once the child's action is 0. The
    // child keeps its action at +0x14C, the same offset as obj.
    const std::vector<Case> cases = {
        {"finds its child", 0, 3, 0, 1, 0, 0, 0, true},
        {"the child is in action 2", 0, 3, child, 2, 0, 0, 1, false},
        {"far away", 1, 3, child, 2, 1, 0, 0, false},
        {"a contact", 1, 3, child, 2, 0, 1, 2, false},
        {"the child came back", 2, 3, child, 0, 0, 0, 0, false},
        {"the child is away", 2, 3, child, 1, 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A34A4> set_up;
        Fake<fn::func_802A04C0> hitbox;
        Fake<fn::func_8029F66C> a;
        Fake<fn::func_802A05B4> b;
        Fake<fn::func_8029F95C> find([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
        Fake<fn::func_8029F620> c1;
        Fake<fn::func_8029F694> c2;
        Fake<fn::func_802A05D4> d;
        Fake<fn::func_802A36A4> distance([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.far); });
        Fake<fn::func_802A51AC> contact([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.contact); });
        Fake<fn::func_802A37AC> e;
        Fake<fn::func_802AE0CC> debris;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_803839CC> last;
        Harness h;
        with_active(h, c.action, c.timer);
        h.rdram.write_words(obj + 0xF4, {c.child_word});
        h.rdram.write_words(child + 0x14C, {static_cast<uint32_t>(c.child_action)});
        h.rdram.write_words(obj + 0x134, {0xFF});
        h.call(func_802B17F4, {{obj + 0x14C, 4}, {obj + 0xF4, 4}, {obj + 0x134, 4}});
        EXPECT_EQ(set_up.calls()[0].a[1], 0x803303B0u);
        EXPECT_EQ(hitbox.calls()[0].a[0], 130u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), static_cast<uint32_t>(c.action_after));
        // The search runs when +0xF4 is 0 and its result is stored there. Rows that plant the
        // pointer expect no search, so the stored child is reused.
        EXPECT_EQ(find.calls().size(), c.finds_child ? 1u : 0u);
        if (c.finds_child) {
            EXPECT_EQ(find.calls()[0].a[0], 0x130014ACu);
            EXPECT_EQ(h.rdram.word(obj + 0xF4), child);
        }
        if (c.action == 1) {
            EXPECT_EQ(distance.calls()[0].a[0], 360u);
            EXPECT_EQ(last.calls().size(), 1u);
            // contact is 0 or 1 and so doubles as the expected number of debris calls. The sound
            // is checked just in the contact row.
            ASSERT_EQ(debris.calls().size(), c.contact);
            if (c.contact) {
                EXPECT_EQ(debris.calls()[0].a, (std::array<uint32_t, 4>{30, 138, f32_to_bits(3.0f), 4}));
                EXPECT_EQ(sound.calls()[0].a[0], 0x3041C081u);
            }
        }
        if (c.action == 2) {
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
        }
    }
}

TEST(Group15_139, ParentLinks) {
    Fake<fn::func_802AE45C> clear;
    Fake<fn::func_802A32AC> puffs;
    Fake<fn::func_8029F0E0> copy;
    Harness h;
    with_active(h, 0, 0);
    // Both routines run on one harness. The second passes on the parent it reads from obj +0x68,
    // so that link must be planted first.
    h.call(func_802AE48C);
    EXPECT_EQ(clear.calls()[0].a[0], 0x10000u);
    EXPECT_EQ(puffs.calls()[0].a[0], 0x8033035Cu);
    h.call(func_802AECA8);
    EXPECT_EQ(copy.calls()[0].a[0], obj);
    EXPECT_EQ(copy.calls()[0].a[1], parent);
}
